#pragma once
// A terminal installation for a login end to end against a dealer: the
// built pictures and texts, the shipped configuration with the demo lists
// naming the dealer's ports and trusting the certificate it published; the
// login dialog with the trade module's messages and its completion recorded,
// the application's login service over it and the trading module's set-up
// with the login relay. Shared by the login's end-to-end test and benchmark.
#include "app/gui/app_services.h"
#include "login/login_dialog.h"
#include "login/trade_login_relay.h"
#include "platform/profile_ini.h"
#include "server/dealer_secrets.h"
#include "server/dealer_server.h"
#include "trade/hub/trading_module.h"
#include "trade/store/trade_data.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <vector>

namespace loginflow {

// The dealer's published client files (certificate, keys) in installDir,
// and its server lists naming the dealer's ports: the demo lists, the market
// servers and the start log's sink. False with a reason.
inline bool PointInstallationAtDealer(const QString& installDir, const QString& dealerDataDir,
                                      const dealer::DealerPorts& ports, QString* error)
{
    const QDir install(installDir);
    if (!dealer::PublishClientFiles(dealerDataDir, installDir, error))
        return false;
    const QString servers = install.filePath("config/ruriddemo.ini");
    const QString market = install.filePath("config/demo/kdatadown.ini");
    const bool written =
        platform::WriteProfileString("QVGAMESVR", "port1", QString::number(ports.trade), servers) &&
        platform::WriteProfileString("QVMARKETSVR", "port1", QString::number(ports.message), servers) &&
        platform::WriteProfileString("TLS", "cafile", "config/demo/dealer_cert.pem", servers) &&
        // The web services (web login, notices and messages) of this dealer.
        platform::WriteProfileString("NEWS", "redirect", QStringLiteral("https://127.0.0.1:%1").arg(ports.web), servers) &&
        // The report pages: the web login's ticket names them, and the dealer gives tickets for its own pages only.
        platform::WriteProfileString("NEWS", "redirectReport",
                                     QStringLiteral("https://127.0.0.1:%1/reports").arg(ports.web), servers) &&
        platform::WriteProfileString("stocksvr", "port1", QString::number(ports.quote), market) &&
        platform::WriteProfileString("stocksvr", "port2", QString::number(ports.history), market) &&
        // The click takes the log level of the environment shown: the detail lines in both.
        platform::WriteProfileString("log", "client_loglevel", "4", market) &&
        platform::WriteProfileString("log", "client_loglevel", "4", install.filePath("config/real/kdatadown.ini")) &&
        // The start log and the statistics go to this dealer's sinks, never to a fixed port.
        platform::WriteProfileString("log", "Url", QStringLiteral("https://127.0.0.1:%1").arg(ports.web),
                                     install.filePath("config/ziver.ini")) &&
        platform::WriteProfileString("risk", "host", QStringLiteral("https://127.0.0.1:%1/stats").arg(ports.web),
                                     install.filePath("config/ziver.ini")) &&
        // The phone-account centre (account linking, real-account registration) is this dealer's too.
        platform::WriteProfileString("PhoneAccount", "CenterUrl",
                                     QStringLiteral("https://127.0.0.1:%1/center").arg(ports.web),
                                     install.filePath("config/ziver.ini")) &&
        platform::WriteProfileString("PhoneAccount", "WebUrl",
                                     QStringLiteral("https://127.0.0.1:%1/account").arg(ports.web),
                                     install.filePath("config/ziver.ini"));
    if (!written)
        *error = QStringLiteral("cannot write the server lists");
    return written;
}

// Fills installDir; false with a reason.
inline bool MakeLoginInstallation(const QString& installDir, const QString& dealerDataDir,
                                  const dealer::DealerPorts& ports, QString* error)
{
    const QString tree = QStringLiteral(TRADER_INSTALL_TREE "/");
    const QDir install(installDir);
    for (const char* entry : {"img", "res", "linking.gif", "linking2.gif"}) {
        if (!QFile::link(tree + entry, install.filePath(entry))) {
            *error = QStringLiteral("cannot link %1").arg(entry);
            return false;
        }
    }
    for (const char* file : {"config/ziver.ini", "config/rurid.ini", "config/ruridreal.ini", "config/ruriddemo.ini",
                             "config/demo/rurid.ini", "config/demo/kdatadown.ini", "config/real/rurid.ini",
                             "config/real/kdatadown.ini", "config/custom.ini", "config/gamename.xml"}) {
        const QString target = install.filePath(file);
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(tree + file, target)) {
            *error = QStringLiteral("cannot copy %1").arg(file);
            return false;
        }
    }
    return PointInstallationAtDealer(installDir, dealerDataDir, ports, error);
}

// The trading module as the terminal sets it up, with the login relay.
inline TradingModuleSetup LoginModuleSetup(ITradeModuleUi* ui)
{
    TradingModuleSetup setup;
    setup.tradeData = GetTradeData();
    setup.config = GetConfig();
    setup.ui = ui;
    setup.makeLoginWindow = [] { return std::make_unique<CLoginDlg>(); };
    setup.prepareHub = [](CPelmoraDlg& hub) { hub.ReadServerCount(); };
    return setup;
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
    void OnLoginCompleted() override
    {
        ++completions;
        if (handOver)
            CDlgLogin::OnLoginCompleted();
    }
    std::vector<Progress> progress;
    int completions = 0;
    bool handOver = false;  // the real completion runs after the count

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

}  // namespace loginflow
