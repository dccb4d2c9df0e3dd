/*
 * Edits the text, font and colour of a text drawing in one modal dialog. The constructor seeds the
 * edit and the members from the values passed in; the font button runs the common picker, which
 * updates the members. OK only accepts, so the caller has to read Values() afterwards, which
 * combines the live edit text with the stored font and colour.
 */
#include "dialogs/indicator/input_text_dialog.h"

#include "app/lang/lang_public.h"
#include "dialogs/indicator/common_dialogs.h"
#include "dialogs/indicator/plain_dialog_buttons.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kInputTextTitle = 5009, kInputTextOk = 4649, kInputTextCancel = 2062, kInputTextFont = 50277;

}  // namespace

CInputText::CInputText(const DrawTextDialogValues& values, QWidget* parent)
    : QDialog(parent), m_font(values.font), m_colour(values.colour)
{
    setObjectName(QStringLiteral("inputText"));
    setModal(true);
    setWindowTitle(LoadLangString(kInputTextTitle));
    m_pEdit = new QLineEdit(values.text, this);
    m_pEdit->setObjectName(QStringLiteral("text"));
    m_pEdit->setMinimumWidth(260);
    m_pFont = new QPushButton(LoadLangString(kInputTextFont), this);
    m_pFont->setObjectName(QStringLiteral("font"));
    // Kept out of the auto-default buttons, so Return goes to OK rather than opening the font
    // picker.
    m_pFont->setAutoDefault(false);
    const PlainDialogButtons okCancel =
        MakePlainDialogButtons(this, LoadLangString(kInputTextOk), LoadLangString(kInputTextCancel));
    m_pOk = okCancel.ok;
    m_pCancel = okCancel.cancel;

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pFont);
    buttons->addStretch(1);
    buttons->addWidget(m_pOk);
    buttons->addWidget(m_pCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pEdit);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_pFont, &QPushButton::clicked, this, [this] { OnFont(); });
    connect(m_pOk, &QPushButton::clicked, this, &QDialog::accept);
    m_pEdit->setFocus();
}

DrawTextDialogValues CInputText::Values() const
{
    DrawTextDialogValues values;
    values.text = m_pEdit->text();
    values.font = m_font;
    values.colour = m_colour;
    return values;
}

void CInputText::OnFont()
{
    // The picker works on local copies, so a cancelled choice leaves both members as they were.
    LogFontRecord font = m_font;
    COLORREF colour = m_colour;
    if (!PickFontAndColour(this, font, colour))
        return;
    m_font = font;
    m_colour = colour;
}
