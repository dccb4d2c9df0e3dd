/*
 * Answers the login service calls with one plain window that has no input fields. GetLoginDlg
 * creates the window on first use, and ResetForShow and Show act on it only if it exists.
 * ApplyUrlLogin records a link's fields in the service itself and hands the account name to an
 * existing window.
 */
#include "login/login_dialog_standin.h"

#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"

#include <QLabel>
#include <QVBoxLayout>

LoginWindowStandIn::LoginWindowStandIn(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("loginStandIn"));
    m_title = new QLabel(this);
    QFont big = m_title->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    m_title->setFont(big);
    m_note = new QLabel(this);
    m_note->setWordWrap(true);
    m_account = new QLabel(this);
    m_account->setObjectName(QStringLiteral("linkAccount"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(m_note);
    layout->addWidget(m_account);
    layout->addStretch();
    resize(420, 220);
    Retranslate();
}

// Rebuilds the texts from the current language and the stored name, so it can be repeated after a
// language switch. An empty name clears the account line.
void LoginWindowStandIn::Retranslate()
{
    setWindowTitle(LoadLangString(90105) + QStringLiteral(" - ") + LoadLangString(90101));
    m_title->setText(LoadLangString(90101));
    m_note->setText(LoadLangString(90102));
    m_account->setText(m_loginName.isEmpty() ? QString() : FormatLangText(LoadLangString(90104), {m_loginName}));
}

void LoginWindowStandIn::SetAccount(const QString& loginName)
{
    m_loginName = loginName;
    Retranslate();
}

// The window has no parent to delete it. If it is already gone, the QPointer holds null and the
// delete does nothing.
LoginDialogStandIn::~LoginDialogStandIn() { delete m_window.data(); }

QWidget* LoginDialogStandIn::GetLoginDlg(QWidget*)
{
    // A window of its own: the hidden main frame must not hide it.
    if (!m_window)
        m_window = new LoginWindowStandIn;
    return m_window;
}

void LoginDialogStandIn::ResetForShow()
{
    if (m_window)
        m_window->hide();
}

void LoginDialogStandIn::Show()
{
    if (!m_window)
        return;
    // The language may have changed while the window was hidden.
    m_window->Retranslate();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void LoginDialogStandIn::ApplyUrlLogin(const QString& language, const QString& accountType, const QString& loginName,
                                       const QString& password)
{
    ++m_applyCount;
    m_language = language;
    // Stored in lower case, so "Demo" and "DEMO" both end up as "demo".
    m_accountType = accountType.toLower();
    m_loginName = loginName;
    m_password = password;
    // Any language but simplified Chinese switches to traditional Chinese.
    if (language.compare(QLatin1String("zh_CN"), Qt::CaseInsensitive) != 0)
        GetLangPublic()->SetLanguage(1);
    WriteLogText(1, QStringLiteral("login: link account applied"));
    // Comes after the language switch because SetAccount also reloads the window's texts.
    if (m_window)
        m_window->SetAccount(loginName);
}
