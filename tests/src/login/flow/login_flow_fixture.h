#pragma once
// A login end to end: the offscreen login dialog, the trading module with its
// login relay and the main frame's market-data source, on a throw-away
// installation whose demo lists name the in-process dealer's ephemeral ports
// and whose demo server file trusts the certificate the dealer published.
#include "app/common/login_user.h"
#include "app/config/config.h"
#include "app/gui/app_services.h"
#include "app/log/log_writer.h"
#include "data/market_data_interface.h"
#include "data/market_stores.h"
#include "fixtures/config/fixture.h"
#include "libs/controls/new_combo_box.h"
#include "login/login_dialog.h"
#include "login/real_demo_logic.h"
#include "login/trade_login_relay.h"
#include "platform/profile_ini.h"
#include "server/dealer_secrets.h"
#include "server/dealer_server.h"
#include "server/dealing_core.h"
#include "shell/main_frame_service.h"
#include "trade/gui/trade_module_windows.h"
#include "trade/hub/trading_module.h"
#include "trade/store/trade_data.h"
#include "tests/support/in_process_dealer.h"
#include "ui/controls/skin_edit_menu.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QThread>

namespace loginflow {

inline void Pump(int ms = 0)
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    for (int waited = 0; waited < ms; waited += 5) {
        QThread::msleep(5);
        QCoreApplication::processEvents();
    }
}

inline bool WaitUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        Pump(5);
    return done();
}

// The login dialog with the trade module's messages and the completion recorded.
class RecordedLoginDialog : public CDlgLogin {
public:
    using CDlgLogin::CDlgLogin;
    struct Progress {
        int code;
        platform::LPARAM value;
        bool operator==(const Progress&) const = default;
    };
    void OnLoginCompleted() override { ++completions; }
    std::vector<Progress> progress;
    int completions = 0;

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        if (m.message == platform::msg::LoginProgress)
            progress.push_back({int(m.wParam), m.lParam});
        return CDlgLogin::OnWindowMessage(m);
    }
};

// The application's login service over the recorded dialog.
class RecordedLoginService : public ILoginDialogService {
public:
    explicit RecordedLoginService(RecordedLoginDialog* dialog) : m_dialog(dialog) {}
    QWidget* GetLoginDlg(QWidget*) override { return m_dialog; }
    void ResetForShow() override { m_dialog->ShowProgress(false); }
    void Show() override { m_dialog->show(); }
    void ApplyUrlLogin(const QString& l, const QString& t, const QString& n, const QString& p) override
    {
        m_dialog->PrefillFromLink(l, t, n, p);
    }
    void KillLoginTimers() override { m_dialog->KillLoginTimers(); }
    bool IsVisible() override { return m_dialog->isVisible(); }
    void ShowForReLogin(const QString& message, int demo) override
    {
        reLogins.push_back(message);
        m_dialog->SetDemoSelected(demo);
        m_dialog->show();
        m_dialog->ShowProgress(false);
        m_dialog->SetStatusText(message);
    }
    void OnTypeStates(int state) override { m_dialog->OnTypeStates(state); }
    void PostServerTestDone() override
    {
        platform::PostWindowMessage(m_dialog, CDlgLogin::kMarketServersTestedMessage, 2, 0);
    }
    QWidget* Window() override { return m_dialog; }
    std::vector<QString> reLogins;

private:
    RecordedLoginDialog* m_dialog;
};

class LoginFlowFixture : public configtest::ConfigFixture {
protected:
    void SetUp() override
    {
        ConfigFixture::SetUp();
        ASSERT_TRUE(m_dealerDir.isValid());
        QByteArray password;
        ASSERT_NO_FATAL_FAILURE(StartInProcessDealer(m_dealerDir.path(), m_core, m_server, &m_account, &password));
        m_password = QString::fromUtf8(password);
        ASSERT_NO_FATAL_FAILURE(MakeInstallation());
        QDir().mkpath(Data("log"));
        ASSERT_TRUE(SetLogFileName(QStringLiteral("flow.txt")));
        SetLogLevel(4);
        GetLangPublic()->SetLanguage(0);
        GetState()->Clear();
        GetState()->m_bDataEnabled = 1;
        GetState()->m_nTradeReconnect = 0;

        TradingModuleSetup setup;
        setup.tradeData = GetTradeData();
        setup.config = GetConfig();
        setup.ui = &m_tradeWindows;
        setup.makeLoginWindow = [] { return std::make_unique<CLoginDlg>(); };
        setup.prepareHub = [](CPelmoraDlg& hub) { hub.ReadServerCount(); };
        SetTradingModuleSetup(std::move(setup));
        m_tradeWindows.SetModalBoxes(false);

        m_dialog = std::make_unique<RecordedLoginDialog>(LoginDialogStyle::Classic);
        m_service = std::make_unique<RecordedLoginService>(m_dialog.get());
        GetAppServices().login = m_service.get();
        GetAppServices().mainFrame = &m_frame;
        m_dialog->OnInitDialog();
        m_dialog->show();
        Pump();
    }
    void TearDown() override
    {
        DestroyTradingModule();
        SetTradingModuleSetup({});
        DeleteDataInterface();
        GetAppServices().login = nullptr;
        GetAppServices().mainFrame = nullptr;
        GetLoginUser()->notifyWindow = nullptr;
        m_dialog.reset();
        CRealDemoLogic::DestroyInstance();
        DestroyData();
        m_server.reset();
        m_core.reset();
        ConfigFixture::TearDown();
    }

    void MakeInstallation()
    {
        const QString tree = QStringLiteral(TRADER_INSTALL_TREE "/");
        for (const char* entry : {"img", "res", "linking.gif", "linking2.gif"})
            ASSERT_TRUE(QFile::link(tree + entry, Install(entry))) << entry;
        for (const char* file : {"config/ziver.ini", "config/rurid.ini", "config/ruridreal.ini", "config/ruriddemo.ini",
                                 "config/demo/rurid.ini", "config/demo/kdatadown.ini", "config/real/rurid.ini",
                                 "config/real/kdatadown.ini", "config/custom.ini", "config/gamename.xml"})
            Put(file, configtest::ReadText(tree + file));
        QString error;
        ASSERT_TRUE(dealer::PublishClientFiles(m_dealerDir.path(), Install(""), &error)) << error.toStdString();
        const dealer::DealerPorts ports = m_server->ports();
        const QString demoServers = Install("config/ruriddemo.ini");
        Set("QVGAMESVR", "port1", QString::number(ports.trade), demoServers);
        Set("QVMARKETSVR", "port1", QString::number(ports.message), demoServers);
        Set("TLS", "cafile", QStringLiteral("config/demo/dealer_cert.pem"), demoServers);
        const QString marketServers = Install("config/demo/kdatadown.ini");
        Set("stocksvr", "port1", QString::number(ports.quote), marketServers);
        Set("stocksvr", "port2", QString::number(ports.history), marketServers);
        // The click takes the log level of the environment shown: the detail lines in both.
        Set("log", "client_loglevel", QStringLiteral("4"), marketServers);
        Set("log", "client_loglevel", QStringLiteral("4"), Install("config/real/kdatadown.ini"));
    }
    static void Set(const char* section, const char* key, const QString& value, const QString& path)
    {
        ASSERT_TRUE(platform::WriteProfileString(section, key, value, path));
    }

    // Types the account and password and presses Enter in the password edit.
    void TypeAndEnter(const QString& account, const QString& password)
    {
        m_dialog->AccountCombo()->setEditText(account);
        m_dialog->PasswordEdit()->setText(password);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(m_dialog->PasswordEdit(), &press);
        Pump();
    }
    QString Account() const { return QString::number(m_account); }
    QString LogText() const { return QString::fromUtf8(configtest::ReadText(GetLogFilePath())); }

    QTemporaryDir m_dealerDir;
    std::unique_ptr<dealer::DealerCore> m_core;
    std::unique_ptr<dealer::DealerServer> m_server;
    uint32_t m_account = 0;
    QString m_password;
    TradeModuleWindows m_tradeWindows;
    MainFrameService m_frame;
    std::unique_ptr<RecordedLoginDialog> m_dialog;
    std::unique_ptr<RecordedLoginService> m_service;
};

}  // namespace loginflow
