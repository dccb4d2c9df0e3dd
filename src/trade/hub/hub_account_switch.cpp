// The switch between the user's real and demo account: log the old one out,
// reset everything it owned, make the new one the current user and start its
// login. Its completion is FinishAccountSwitch once the new lists are in.
#include "trade/hub/account_switch_request.h"
#include "trade/hub/real_demo_logic.h"
#include "trade/hub/session_hub.h"
#include "trade/store/trade_data.h"

#include "app/color/color_manager.h"
#include "app/common/login_user.h"
#include "app/config/client_config.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/log/log_writer.h"
#include "data/data_settings.h"
#include "data/market_data_interface.h"
#include "libs/clientstore/client_store.h"
#include "libs/gateway/ack_commands.h"
#include "libs/speedtest/speed_test.h"

void CPelmoraDlg::OnSwitchLoginMessage(const platform::WindowMessage& m)
{
    const auto* request = dynamic_cast<const SwitchLoginRequest*>(m.payload);
    if (!request)
        return;
    RealDemoSwitchState& state = GetRealDemoSwitchState();
    if (m.message == platform::msg::SwitchLoginReal) {
        SwitchLoginEx(request->real, request->account, request->password);
        state.statusWord[0] = 0;
        return;
    }
    if (state.pendingNoRealAccount) {
        const int skip = state.skipQuestion;
        state.pendingNoRealAccount = false;
        state.skipQuestion = 0;
        if (noRealAccount_)
            noRealAccount_(request->phone, request->uuid, skip);
    } else {
        SwitchLoginEx(request->real, request->account, request->password);
    }
    state.statusWord[1] = 0;
}

void CPelmoraDlg::SwitchLoginEx(int bReal, const QString& account, const QString& password)
{
    WriteLogText(1, QStringLiteral("SwitchLoginEx: . bReal=%1, account=%2").arg(bReal ? 1 : 0).arg(account));
    SwitchLogin(bReal ? 0 : 1, account, password);
    switchingAccount_ = true;
}

void CPelmoraDlg::SwitchLogin(int kind, const QString& account, const QString& password)
{
    CConfig* config = ConfigOrGlobal();
    RealDemoSwitchState& state = GetRealDemoSwitchState();

    // The old account: its settings saved, logged out (closing the session
    // sends the logout), everything it owned reset.
    if (session_)
        config->SaveUserConfig();
    GetState()->SetTradeLoginState(0);
    autoRelogin_ = false;
    loginUiState_ = 3;
    loginView_->SetLoginUiState(loginUiState_);
    notices_->Clear();
    loginView_->SetLoginStep(-1, 1, 0);
    LogoutAndReset();
    timers_.Kill(kTimerRelogin);
    // Both links are closed by now: only what a lost link leaves behind goes.
    // A disconnect handled as during a login would connect the next host.
    CGroupSymbolListAckCmd::FreeList();
    CGroupTradeTimeListAckCmd::FreeList();
    OnDisconnect(1);

    // Market data: the libraries stop and the next use binds them afresh.
    DeleteDataInterface();
    GetState()->m_nTradeReconnect = 0;
    GetData()->Clear();

    // The new account's environment.
    const bool demo = kind == 1;
    const QString environment = demo ? QStringLiteral("Demo") : QStringLiteral("Real");
    config->m_nLoginType =
        !demo && state.phoneLoginMode != 0 ? config->m_nPhoneLoginType : config->m_nAccountLoginType;
    const IRealDemoLogic* requests = GetRealDemoLogic();
    state.SetCurrentLogin(requests ? requests->GetPhone() : QString(), account, password, demo ? 0 : 1,
                          state.phoneLoginMode);
    // Each environment names its own trusted certificate.
    config->SetEnvironment(demo);
    demo_ = demo;
    // The hub's speed test probes the new environment's servers.
    if (speedTest_)
        speedTest_->SetDemo(demo ? 1 : 0);
    // The kept configuration values are read again with the environment.
    GetClientConfig()->ReloadConfigValues();
    ReloadDataSettings();
    LoadTrustedCertificates();
    GetLoginUser()->environmentName = environment;
    // The password in the form the configuration keeps: in memory, never in a file.
    QString error;
    if (!config->SetCurrentUser(account, password, config->m_nRemember, &error))
        WriteLogText(1, QStringLiteral("SwitchLogin: account not usable as the current user: %1").arg(error));
    // The new environment's (and user's) servers: the new login must not go
    // to the old environment's hosts.
    ReadServerCount();

    loginView_->SetLoginFields(account, password);
    autoRelogin_ = true;

    // The local store of the new account before its login reads from it.
    CClientStore* store = listCache_ ? listCache_ : CClientStore::GetInstance();
    store->CloseDb();
    store->OpenDb(account);

    loginView_->OnTypeStates(0);
}

void CPelmoraDlg::RestoreSwitchedAccountHabits()
{
    CConfig* config = ConfigOrGlobal();
    CUserUsageHabit* habit = GetUserUsageHabit();
    int theme = habit->m_nTheme;
    int chartMode = habit->m_nChartMode;
    int colorMode = habit->m_nUpDownColorMode;
    if (habit->HasChartMode())
        habit->LoadDefaultMode(theme, chartMode, colorMode);
    habit->SetChartMode(chartMode);
    habit->SetTheme(theme);
    habit->SetUpDownColorMode(colorMode);
    const int skin = theme != 0 ? 1 : 0;
    config->m_nSkin = skin;
    GetColorManager()->m_nSkin = skin;
    if (shell_->MainFrameVisible())
        shell_->ApplyDefaultPageLayout();
    shell_->SetAccountSwitched();
    shell_->UpdateAccountModeText();

    autoRelogin_ = false;
    habit->LoadRiskNoticeNoShowAgain();
    habit->LoadDefaultMode(habit->m_nTheme, habit->m_nChartMode, habit->m_nUpDownColorMode);
    config->LoadUserSettings();  // the hot keys with the rest
    // The message link belongs to the old account: a new one for this.
    OnDisconnect(1);
    timers_.Kill(kTimerMessageRetry);
    if (!hosts_[1].empty())
        ConnectMessageServer();
}
