#pragma once
// A login end to end: the offscreen login dialog, the trading module with its
// login relay and the main frame's market-data source, on a throw-away
// installation whose demo lists name the in-process dealer's ephemeral ports
// and whose demo server file trusts the certificate the dealer published.
#include "app/common/login_user.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/gui/morante_app.h"
#include "data/market_data_app_service.h"
#include "app/gui/app_services.h"
#include "app/log/log_writer.h"
#include "data/market_data_interface.h"
#include "data/market_stores.h"
#include "fixtures/config/fixture.h"
#include "../gui/login_dialog_fixture.h"
#include "libs/controls/new_combo_box.h"
#include "login/explorer.h"
#include "login/login_dialog.h"
#include "login/login_disclaimer.h"
#include "login/login_windows.h"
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
#include "tests/support/login_end_to_end.h"
#include "ui/controls/png_button.h"
#include "ui/controls/skin_button.h"
#include "ui/controls/skin_edit_menu.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTest>
#include <QThread>

namespace loginflow {

using logintest::Pump;
using logintest::WaitUntil;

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

        SetTradingModuleSetup(LoginModuleSetup(&m_tradeWindows));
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
        QString error;
        ASSERT_TRUE(MakeLoginInstallation(Install(""), m_dealerDir.path(), m_server->ports(), &error))
            << error.toStdString();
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

// The login handed over to the workspace: the frame created, the
// application object and the market-data service registered.
class LoginHandOverFixture : public LoginFlowFixture {
protected:
    void SetUp() override
    {
        LoginFlowFixture::SetUp();
        ASSERT_TRUE(m_frame.CreateFrame());
        GetAppServices().marketData = &m_market;
        m_app = std::make_unique<CMoranteApp>();
        m_dialog->handOver = true;
        CExplorer::SetWebViewsEnabled(false);  // the disclaimer's page is not looked at here
    }
    void TearDown() override
    {
        ResetLoginWindowsForTesting();
        CExplorer::SetWebViewsEnabled(true);
        m_app.reset();
        GetAppServices().marketData = nullptr;
        LoginFlowFixture::TearDown();
        DestroyUserUsageHabit();
    }
    // A new user's first login stops at the disclaimer: tick "do not show
    // again" and agree. False when it did not come.
    bool AgreeToDisclaimer(int timeoutMs = 30000)
    {
        auto shown = [] {
            CDlgLoginSM* disclaimer = GetLoginWindows()->PeekLoginSMDlg();
            return disclaimer && disclaimer->isVisible();
        };
        if (!WaitUntil(shown, timeoutMs))
            return false;
        CDlgLoginSM* disclaimer = GetLoginWindows()->PeekLoginSMDlg();
        QTest::mouseClick(disclaimer->NoShowAgainBox(), Qt::LeftButton);
        QTest::mouseClick(disclaimer->AgreeButton(), Qt::LeftButton);
        return true;
    }

    MarketDataAppService m_market;
    std::unique_ptr<CMoranteApp> m_app;
};

}  // namespace loginflow
