#pragma once
// The login window on a throw-away installation (the built pictures and
// texts, a client configuration of the test's own) and data folder, with an
// in-memory secret store, a recorded message box and a recording link launcher.

#include "app/desktop/link_opener.h"
#include "app/gui/app_services.h"
#include "fixtures/config/fixture.h"
#include "login/login_dialog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QThread>

#include <functional>
#include <memory>
#include <vector>

namespace logintest {

// Records the question and answers with a set result (1 Yes, 2 No).
class RecordingMessageBox : public IMessageBoxService {
public:
    int DoModal(const QString& text, const QString& caption, uint32_t style, QWidget*, const QString&,
                const QString&) override
    {
        texts.push_back(text);
        captions.push_back(caption);
        styles.push_back(style);
        return answer;
    }
    int answer = 2;
    std::vector<QString> texts, captions;
    std::vector<uint32_t> styles;
};

// The dialog with its login and close entries recorded.
class RecordingLoginDialog : public CDlgLogin {
public:
    using CDlgLogin::CDlgLogin;
    void OnLoginClick(int code) override { loginCodes.push_back(code); }
    void OnCancel() override { ++cancels; }
    std::vector<int> loginCodes;
    int cancels = 0;
};

inline void Pump(int ms = 0)
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    for (int waited = 0; waited < ms; waited += 5) {
        QThread::msleep(5);
        QCoreApplication::processEvents();
    }
}

// Pumps until done() holds or the time is up; done()'s last answer.
inline bool WaitUntil(const std::function<bool()>& done, int ms = 3000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        Pump(5);
    return done();
}

// Input where the window system would deliver it: the child under the point.
inline QWidget* TargetAt(QWidget* window, QPoint pos, QPoint& local)
{
    QWidget* target = window->childAt(pos);
    if (!target)
        target = window;
    local = target->mapFrom(window, pos);
    return target;
}

inline void Move(QWidget* window, QPoint pos)
{
    QPoint local;
    QWidget* target = TargetAt(window, pos, local);
    QMouseEvent e(QEvent::MouseMove, local, target->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &e);
}

inline void Click(QWidget* window, QPoint pos)
{
    Move(window, pos);
    QPoint local;
    QWidget* target = TargetAt(window, pos, local);
    const QPoint global = target->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
    Pump();
}

class LoginDialogFixture : public configtest::ConfigFixture {
protected:
    void SetUp() override
    {
        ConfigFixture::SetUp();
        const QString tree = QStringLiteral(TRADER_INSTALL_TREE "/");
        for (const char* entry : {"img", "res", "linking.gif", "linking2.gif"})
            ASSERT_TRUE(QFile::link(tree + entry, Install(entry))) << entry;
        for (const char* file : {"config/ziver.ini", "config/ruridreal.ini", "config/ruriddemo.ini"})
            Put(file, configtest::ReadText(tree + file));
        SetClientValue("login-text", "static-phone", "账号或手机号");
        SetClientValue("login-text", "static-phone2", "賬號或手機號碼");
        SetClientValue("guest", "account", "900000001");
        SetClientValue("log", "Url", "");  // no start log to a fixed port
        for (const char* section : {"URL", "URL2", "URL3"}) {
            SetServerValue(section, "RegReal", "https://dealer.example/open-real");
            SetServerValue(section, "ForgetPwd", "https://dealer.example/forgot");
        }
        GetLangPublic()->SetLanguage(0);
        GetAppServices().messageBox = &m_box;
        SetLinkLauncherForTesting([this](const QString& link) {
            m_opened.push_back(link);
            return true;
        });
    }
    void TearDown() override
    {
        m_dialog.reset();
        SetLinkLauncherForTesting({});
        GetAppServices().messageBox = nullptr;
        ConfigFixture::TearDown();
    }
    void SetClientValue(const char* section, const char* key, const QString& value)
    {
        platform::WriteProfileString(section, key, value, Install("config/ziver.ini"));
    }
    void SetServerValue(const char* section, const char* key, const QString& value)
    {
        platform::WriteProfileString(section, key, value, Install("config/ruridreal.ini"));
    }
    // Remembered accounts: name, remember flag, last time; a password goes to
    // the secret store for every entry that has one.
    struct Account {
        QString name;
        int check;
        QString lastTime;
        QString password;
    };
    void PutAccounts(const std::vector<Account>& accounts, int count = -1)
    {
        QByteArray ini = "[account]\ncount=" + QByteArray::number(count < 0 ? int(accounts.size()) : count) + "\n";
        int i = 0;
        for (const Account& a : accounts) {
            const QByteArray n = QByteArray::number(++i);
            ini += "name" + n + "=" + a.name.toUtf8() + "\ncheck" + n + "=" + QByteArray::number(a.check) +
                   "\nlasttime" + n + "=" + a.lastTime.toUtf8() + "\n";
            if (!a.password.isEmpty())
                m_secrets->Store("account/" + a.name, a.password);
        }
        PutData("UserData/User.ini", ini);
    }
    RecordingLoginDialog& Open(LoginDialogStyle style)
    {
        m_dialog = std::make_unique<RecordingLoginDialog>(style);
        m_dialog->OnInitDialog();
        m_dialog->show();
        Pump();
        return *m_dialog;
    }
    QPoint Centre(int region) const { return m_dialog->Regions()[region].ToQRect().center(); }

    RecordingMessageBox m_box;
    std::vector<QString> m_opened;
    std::unique_ptr<RecordingLoginDialog> m_dialog;
};

}  // namespace logintest
