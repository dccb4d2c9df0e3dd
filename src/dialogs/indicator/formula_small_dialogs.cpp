/*
 * Lets the user tick a formula's usable periods, type its password, or read and edit one of its
 * texts. The caller fills a dialog first, through SetFlags, m_strExpected or SetText, runs it, and
 * reads the result once it is accepted. The first two use Qt layouts and stay open when OK finds
 * the input unacceptable. The third has fixed rectangles and skinned buttons, whose presses arrive
 * as window messages.
 */
#include "dialogs/indicator/formula_small_dialogs.h"

#include "app/color/color_manager.h"
#include "app/gui/morante_app.h"
#include "app/lang/lang_public.h"
#include "dialogs/indicator/plain_dialog_buttons.h"
#include "platform/colorref_qcolor.h"
#include "platform/paint/fonts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kPeriodsTitle = 4075, kPeriodsNoneChecked = 4709;
constexpr int kPasswordTitle = 4156, kPasswordLabel = 4157, kPasswordWrong = 4728;
constexpr int kNotesTitle = 4074, kExplanationTitle = 4078;
constexpr int kTextOk = 4649, kTextCancel = 2062;

// The period captions' text ids, in the order of the checks.
constexpr int kPeriodCaptionFirst = 70410;

// The viewer's client area: the edit above, the buttons at its lower right.
constexpr int kTextClientWidth = 420, kTextClientHeight = 300;
// The three rectangles leave a margin of 10 in the 420 by 300 client area: the edit and the second
// button both end at x 410, and the buttons end at y 290.
const QRect kTextEditRect(10, 10, 400, 244);
const QRect kTextOkSlot(220, 264, 90, 26);
const QRect kTextCancelSlot(320, 264, 90, 26);

}  // namespace

CKlineDlgCanUsedPeriod::CKlineDlgCanUsedPeriod(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("usablePeriods"));
    setModal(true);
    setWindowTitle(LoadLangString(kPeriodsTitle));
    auto* grid = new QGridLayout;
    for (int i = 0; i < kPeriodCount; ++i) {
        // One index ties together the caption id, the object name and the flag byte: check 5 has
        // caption 70415 and flag byte 5, and sits in row 2, column 1 of the grid.
        m_checks[i] = new QCheckBox(LoadLangString(kPeriodCaptionFirst + i), this);
        m_checks[i]->setObjectName(QStringLiteral("period%1").arg(kCheckIds[i]));
        grid->addWidget(m_checks[i], i / 2, i % 2);
    }
    const PlainDialogButtons okCancel = MakePlainDialogButtons(this, LoadLangString(kTextOk), LoadLangString(kTextCancel));
    m_pOk = okCancel.ok;
    m_pCancel = okCancel.cancel;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(PlainButtonRow(okCancel));
    // The dialog takes the size its contents ask for and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(m_pOk, &QPushButton::clicked, this, [this] { OnOK(); });
}

// The pointer must lead to at least kPeriodCount bytes; neither it nor the length is checked here
// or in GetFlags.
void CKlineDlgCanUsedPeriod::SetFlags(const uint8_t* flags)
{
    for (int i = 0; i < kPeriodCount; ++i)
        m_checks[i]->setChecked(flags[i] != 0);
}

// Flags are normalised on the way out: a byte of 5 given to SetFlags comes back as 1 if its box
// was left checked.
void CKlineDlgCanUsedPeriod::GetFlags(uint8_t* flags) const
{
    for (int i = 0; i < kPeriodCount; ++i)
        flags[i] = m_checks[i]->isChecked() ? 1 : 0;
}

// Accepts at the first checked box. With none checked a message is shown and the dialog stays, so
// an accepted result has at least one period.
void CKlineDlgCanUsedPeriod::OnOK()
{
    for (QCheckBox* check : m_checks)
        if (check->isChecked()) {
            accept();
            return;
        }
    ShowMessageBox(LoadLangString(kPeriodsNoneChecked), 0, this);
}

CDialogGSGLMM::CDialogGSGLMM(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formulaPassword"));
    setModal(true);
    setWindowTitle(LoadLangString(kPasswordTitle));
    m_pLabel = new QLabel(LoadLangString(kPasswordLabel), this);
    m_pEdit = new QLineEdit(this);
    m_pEdit->setObjectName(QStringLiteral("password"));
    m_pEdit->setEchoMode(QLineEdit::Password);
    m_pEdit->setMinimumWidth(220);
    const PlainDialogButtons okCancel =
        MakePlainDialogButtons(this, LoadLangString(kTextOk), LoadLangString(kTextCancel));
    m_pOk = okCancel.ok;
    m_pCancel = okCancel.cancel;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pLabel);
    layout->addWidget(m_pEdit);
    layout->addLayout(PlainButtonRow(okCancel));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(m_pOk, &QPushButton::clicked, this, [this] { OnOK(); });
    m_pEdit->setFocus();
}

// The comparison is exact, so case and blanks count. After a mismatch the typed text stays and the
// edit gets the focus back for another try.
void CDialogGSGLMM::OnOK()
{
    if (m_pEdit->text() == m_strExpected) {
        accept();
        return;
    }
    ShowMessageBox(LoadLangString(kPasswordWrong), 0, this);
    m_pEdit->setFocus();
}

CDialogLOGGSSM::CDialogLOGGSSM(QWidget* parent) : platform::MessageWindow<QDialog>(parent)
{
    setObjectName(QStringLiteral("formulaText"));
    setModal(true);
    m_font = paint::MakeFont(QStringLiteral("宋体"), 13);
    m_pEdit = new QPlainTextEdit(this);
    m_pEdit->setObjectName(QStringLiteral("text"));
    m_pEdit->setGeometry(kTextEditRect);
    m_ok.Create(LoadLangString(kTextOk), kTextOkSlot, this, kOkId, kOkMessage);
    m_cancel.Create(LoadLangString(kTextCancel), kTextCancelSlot, this, kCancelId, kCancelMessage);
    m_ok.setObjectName(QStringLiteral("ok"));
    m_cancel.setObjectName(QStringLiteral("cancel"));
    for (CPngButtonEx* button : {&m_ok, &m_cancel})
        ApplyPngButtonSkin(&m_font, button);
    setFixedSize(kTextClientWidth, kTextClientHeight);
    // The defaults are read-only with the notes' title; a caller wanting something else calls the
    // setters after construction.
    SetReadOnly(1);
    SetTitleSwitch(0);
}

CDialogLOGGSSM::~CDialogLOGGSSM() = default;

// Setting the plain text also clears the document's modified state, which OnWindowMessage relies
// on to tell whether the user changed anything.
void CDialogLOGGSSM::SetText(const QString& text)
{
    m_strText = text;
    m_pEdit->setPlainText(text);
}

// Only the value 1 locks the text; 0 or 2 alike make it editable.
void CDialogLOGGSSM::SetReadOnly(int readOnly)
{
    m_pEdit->setReadOnly(readOnly == 1);
}

void CDialogLOGGSSM::SetTitleSwitch(int title)
{
    setWindowTitle(LoadLangString(title == 1 ? kExplanationTitle : kNotesTitle));
}

// On OK the text is stored before accept, so that Text() is current when the caller continues. The
// edit would return "a\r\nb" as "a\nb", hence the modified test. Cancel leaves m_strText as
// SetText left it.
platform::LRESULT CDialogLOGGSSM::OnWindowMessage(const platform::WindowMessage& m)
{
    switch (m.message) {
    case kOkMessage:
        // An untouched text goes back exactly as it came (line ends included).
        if (m_pEdit->document()->isModified())
            m_strText = m_pEdit->toPlainText();
        accept();
        return 1;
    case kCancelMessage: reject(); return 1;
    default: return 0;
    }
}

void CDialogLOGGSSM::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), platform::ToQColor(GetColorManager()->GetColor(CLR_DIALOG_BACK)));
}
