/*
 * Asks for a block name in a small modal box and lets it through only when it is well formed and
 * not in use. Typing passes through OnTextEdited, which caps the length; confirming passes through
 * OnConfirm, which runs CheckName and either shows the reason and stays open or records the name
 * and accepts. CheckName and IsQuoteListTab are static, so the same rules can be applied without
 * opening the dialog.
 */
#include "dialogs/settings/block_name_dlg.h"

#include "app/gui/app_services.h"
#include "app/gui/morante_app.h"
#include "app/lang/lang_public.h"
#include "data/market_stores.h"
#include "dialogs/indicator/plain_dialog_buttons.h"
#include "dialogs/settings/settings_window_rules.h"
#include "platform/paint/fonts.h"
#include "shell/business_views.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kBlockNameTextNewTitle = 50034, kBlockNameTextRenameTitle = 50035, kBlockNameTextLabel = 50116;
constexpr int kBlockNameTextOk = 4649, kBlockNameTextCancel = 50118;
constexpr int kBlockNameTextBadCharacters = 50032, kBlockNameTextNameTaken = 50033;

bool IsBlockNameCharacter(QChar c)
{
    // Works on UTF-16 units: both halves of a surrogate pair are above 0x80 and pass. Space,
    // underscore and the other ASCII punctuation fail.
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u > 0x80;
}

}  // namespace

CDlgEditBlockName::CDlgEditBlockName(QWidget* parent, int mode, const QString& oldName)
    : QDialog(parent), m_nMode(mode), m_strOldName(oldName)
{
    setObjectName(QStringLiteral("blockName"));
    setModal(true);
    setFont(paint::MakeFont(QStringLiteral("宋体"), 13));
    setWindowTitle(LoadLangString(mode == Rename ? kBlockNameTextRenameTitle : kBlockNameTextNewTitle));

    m_pLabel = new QLabel(LoadLangString(kBlockNameTextLabel), this);
    m_pLabel->setObjectName(QStringLiteral("label"));
    m_pLabel->setGeometry(14, 20, 76, 22);
    m_pEdit = new QLineEdit(this);
    m_pEdit->setObjectName(QStringLiteral("name"));
    m_pEdit->setGeometry(92, 19, 150, 24);
    if (mode == Rename)
        m_pEdit->setText(oldName);
    // textEdited reports only the user's edits, so the setText in OnTextEdited does not call back
    // into it.
    connect(m_pEdit, &QLineEdit::textEdited, this, [this](const QString& text) { OnTextEdited(text); });

    const PlainDialogButtons buttons =
        MakePlainDialogButtons(this, LoadLangString(kBlockNameTextOk), LoadLangString(kBlockNameTextCancel));
    m_pOk = buttons.ok;
    m_pCancel = buttons.cancel;
    m_pOk->setGeometry(60, 62, 82, 26);
    m_pCancel->setGeometry(158, 62, 82, 26);
    connect(m_pOk, &QPushButton::clicked, this, [this] { OnConfirm(); });
    setFixedSize(260, 100);
    CentreOverOwner(this);
}

void CDlgEditBlockName::OnTextEdited(const QString& text)
{
    if (text.size() <= kMaxLength)
        return;
    // With a surrogate pair in units 11 and 12 (counted from 0), unit 11 is its high half, so n
    // drops to 11 and the whole pair goes.
    qsizetype n = kMaxLength;
    if (text.at(n - 1).isHighSurrogate())
        --n;  // never half a character
    m_pEdit->setText(text.left(n));
    m_pEdit->setCursorPosition(int(n));
}

bool CDlgEditBlockName::IsQuoteListTab(const QString& name)
{
    IBusinessWnd* active = ActiveBusinessWnd();
    if (!active || active->GetType() != BusinessWindowType::QuoteList)
        return false;
    auto* list = dynamic_cast<IQuoteListWnd*>(active);
    return list && list->HasTab(name);
}

int CDlgEditBlockName::CheckName(const QString& name, int mode, const QString& oldName)
{
    for (QChar c : name)
        if (!IsBlockNameCharacter(c))
            return kBlockNameTextBadCharacters;
    // Has to come before the lookup below, where a block still stored under its old name would
    // count as taken.
    if (mode == Rename && name == oldName)
        return 0;
    if (GetData()->ZiXuan().HasBlock(name) || IsQuoteListTab(name))
        return kBlockNameTextNameTaken;
    return 0;
}

void CDlgEditBlockName::OnConfirm()
{
    const QString name = m_pEdit->text();
    if (const int text = CheckName(name, m_nMode, m_strOldName)) {
        ShowMessageBox(LoadLangString(text), 0, this);
        m_pEdit->setFocus();
        return;
    }
    // Set only on success, so GetBlockName stays empty after a cancel.
    m_strName = name;
    accept();
}
