// The login dialog's state machine: from the trade login through the
// frame's market-data server test, the binding of the market-data libraries
// and the quote server's connection to the dictionary, with the failure
// states, their texts and the automatic re-login.
#include "login/login_dialog.h"

#include "app/config/config.h"
#include "app/gui/app_services.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "data/market_data_interface.h"
#include "data/market_stores.h"
#include "formula/store/formular_store.h"
#include "libs/controls/new_combo_box.h"
#include "libs/marketdata/login_server_list.h"
#include "libs/speedtest/server_in_use.h"
#include "libs/speedtest/speed_test.h"
#include "libs/speedtest/speed_test_servers.h"
#include "login/real_demo_logic.h"
#include "platform/notice_codes.h"
#include "trade/hub/trading_module.h"
#include "ui/controls/skin_edit_menu.h"

#include <QCheckBox>

namespace {

constexpr int kTextLoggingIn = 33656;           // module
constexpr int kTextMarketConnectFailed = 33659;  // module
constexpr int kTextTradeServersFailed = 33661;   // module
constexpr int kTextDictionaryTimeout = 33799;    // module
constexpr int kTextMarketLoginRefused = 50130;   // module
constexpr int kTextReloginGaveUp = 33730;        // module
constexpr int kTextMarketTimeout = 10171;        // library

// Market-data login results shown to the user.
constexpr platform::LPARAM kRefusedAccount = -4147;
constexpr platform::LPARAM kRefusedUser = -4116;

IMainFrameService* MainFrame() { return GetAppServices().mainFrame; }

}  // namespace

void CDlgLogin::ResetMainFrameData()
{
    if (IMainFrameService* frame = MainFrame())
        frame->ResetData();
}

int CDlgLogin::OnTypeStates(int state)
{
    switch (state) {
    case 0: {
        // Every login passes here, the hub's account switch too: the
        // formulas loaded from now on are this user's.
        formula::SetFormularUserFolder(GetConfig()->GetUserName());
        if (m_nStartIndex > m_nTradeServerCount)
            return 1;  // no trade server: nothing starts, nothing is shown
        SetStatusText(LoadLangString(kTextLoggingIn));
        ShowProgress(true);
        CRealDemoLogic& logic = CRealDemoLogic::Instance();
        const QString account = logic.GetAccount();
        WriteLogText(1, QStringLiteral("[login]: OnTypeStates StartLinkSrv Pelmora::start acc=%1,phone=%2,bloginbyphone=%3")
                            .arg(account, QString::fromStdString(MaskPhone(logic.GetPhone().toStdString())))
                            .arg(logic.GetLoginMode()));
        IMainFrameService* frame = MainFrame();
        QWidget* main = frame ? frame->MainWindow() : nullptr;
        const QString environment = GetConfig()->m_bDemo ? QStringLiteral("Demo") : QStringLiteral("Real");
        OpenTradeSession(this, account, logic.GetPassword(), main, true, environment);
        break;
    }
    case 6:
        ShowProgress(false);
        m_timers.Kill(kTimerMarketTestWait);
        SetStatusText(LoadLangString(kTextMarketConnectFailed));
        WriteLog(4, "ERR: connect market server.");
        ResetMainFrameData();
        break;
    case 7:
        m_timers.Kill(kTimerMarketTestWait);
        m_timers.Set(kTimerDictionaryWait, m_timings.dictionaryWaitMs);
        WriteLog(1, "Success connect market server, start get init information...");
        break;
    case 8:
        ShowProgress(false);
        m_timers.Kill(kTimerMarketTestWait);
        ResetMainFrameData();
        SetStatusText(LoadTextRes(kTextMarketTimeout));
        WriteLog(1, "ERR: connect market server timeout.");
        break;
    case 9:
        ShowProgress(false);
        m_timers.Kill(kTimerDictionaryWait);
        SetStatusText(LoadLangString(kTextDictionaryTimeout));
        WriteLog(1, "ERR: load dictionary timeout.");
        ResetMainFrameData();
        break;
    case 13:
        SetStatusText(LoadLangString(kTextTradeServersFailed));
        ShowProgress(false);
        break;
    default:
        break;
    }
    return 1;
}

void CDlgLogin::KillLoginTimers()
{
    m_timers.Kill(kTimerDictionaryWait);
    m_timers.Kill(kTimerMarketTestWait);
}

void CDlgLogin::OnTradeModuleStatus(int code, platform::LPARAM value, const QString* text)
{
    switch (code) {
    case 0:
        break;  // progress texts are the relay's own
    case 1:
        ShowProgress(false);
        SetStatusText(text ? *text : QString());
        break;
    case 2: {
        CState* state = GetState();
        if (state->m_nTradeReconnect == 1) {
            state->m_nTradeReconnect = 0;  // a reconnect: the market data stands
            break;
        }
        if (value != 0) {
            WriteLog(1, "Start test market server....");
            m_timers.Set(kTimerMarketTestWait, m_timings.marketTestWaitMs);
            if (IMainFrameService* frame = MainFrame()) {
                frame->SetDataSourceRetry(false);
                frame->ConnectDataSource(0);
            }
        } else {
            ShowProgress(false);
            ResetMainFrameData();
            m_bRemember = true;
            m_pAccount->update();
            m_pPassword->update();
        }
        break;
    }
    case 3:
        if (value == 0) {
            WriteLog(1, "Set trade server reconnect state!!!");
            GetState()->m_nTradeReconnect = 1;
        }
        GetState()->SetTradeLoginState(static_cast<int>(value));
        break;
    default:
        break;
    }
}

QByteArray CDlgLogin::BuildServerBlock(const std::vector<DataSourceServer>& servers)
{
    IMainFrameService* frame = MainFrame();
    std::vector<marketdata::ServerEntry> entries;
    entries.reserve(servers.size());
    for (const DataSourceServer& s : servers) {
        const int length = static_cast<int>(s.host.size());
        WriteLogText(4, QStringLiteral("ip(%1) Length(%2).").arg(s.host).arg(length));
        marketdata::ServerEntry entry{s.kind, QString(), s.port};
        if (static_cast<size_t>(length) < marketdata::kServerHostUnits) {
            entry.host = s.host;
            if (frame)
                frame->SetQuoteServerText(s.host);
            WriteLogText(4, QStringLiteral("OK ip(%1) port(%2).").arg(s.host).arg(s.port));
        }
        entries.push_back(std::move(entry));
    }
    if (!entries.empty())
        SetServerInUse(1, entries.front().host, entries.front().port);
    return marketdata::BuildLoginServerList(GetConfig()->m_bDemo != 0, entries);
}

void CDlgLogin::OnMarketServersTested(int code)
{
    if (code == 3) {
        OnLoginCompleted();
        return;
    }
    if (code != 2)
        return;
    IMainFrameService* frame = MainFrame();
    const std::vector<DataSourceServer> servers = frame ? frame->DataSourceServers() : std::vector<DataSourceServer>{};
    if (servers.empty()) {
        if (m_nMarketRetry == 0) {
            m_nMarketRetry = 1;
            if (frame) {
                frame->SetDataSourceRetry(false);
                frame->ConnectDataSource(1);
            }
            return;
        }
        SetStatusText(LoadLangString(kTextMarketConnectFailed));
        ShowProgress(false);
        WriteLog(4, "ERR: test connect market server.");
        ResetMainFrameData();
        return;
    }
    // Binds both libraries the first time, restarts them on a worker later.
    GetDataInterface()->Initialize(BuildServerBlock(servers));
}

void CDlgLogin::UseChosenMarketServer(const QString& host, int port)
{
    IMainFrameService* frame = MainFrame();
    std::vector<DataSourceServer> rest = frame ? frame->DataSourceServers() : std::vector<DataSourceServer>{};
    // Before the first login nothing is tested yet. The chosen server serves
    // quotes or history, not both: alone it would leave the other library
    // with no server of its kind, so the installation's list follows it.
    if (rest.empty()) {
        for (const SpeedTestServer& s : ReadSpeedTestServers(kSpeedTestMarketServers, GetConfig()->m_bDemo != 0, QString(), 0))
            rest.push_back({1, s.host, s.port});
    }
    std::vector<DataSourceServer> servers{{1, host, port}};
    for (const DataSourceServer& s : rest) {
        if (s.host != host || s.port != port)
            servers.push_back(s);
    }
    GetDataInterface()->Initialize(BuildServerBlock(servers));
}

void CDlgLogin::OnDataNotice(int code, platform::LPARAM value)
{
    using namespace platform::notice;
    switch (code) {
    case ServerStateChanged:
        if (!isVisible())
            break;  // the workspace handles a lost quote server
        if (GetState()->m_nQuoteState == kQuoteLost) {
            OnTypeStates(6);
        } else if ((GetState()->m_nQuoteState == kQuoteAcceptsLogin || GetState()->m_nQuoteState == kQuoteLoggedIn) &&
                   m_timers.IsActive(kTimerMarketTestWait)) {
            // On loopback the quote login follows the connection before this
            // notice is read: logged in counts as connected. Only the wait
            // for the market test moves on, so a later change never starts
            // another dictionary wait.
            OnTypeStates(7);
        }
        break;
    case ServerRefusedLogin:
        if (value != kRefusedAccount && value != kRefusedUser)
            break;
        WriteLog(4, "ERR: login market server.");
        SetStatusText(QStringLiteral("%1-%2)").arg(LoadLangString(kTextMarketLoginRefused),
                                                   QString::number(-static_cast<int64_t>(value), 16)));
        ShowProgress(false);
        ResetMainFrameData();
        break;
    case LanguageChanged:
        m_strStatus.clear();
        ReloadTexts();
        break;
    case DictionaryReady:
        m_timers.Kill(kTimerDictionaryWait);
        GetData()->Init();
        OnLoginCompleted();
        break;
    case ServerStateReported:
        if (GetState()->m_nQuoteState == kQuoteLoggedIn) {
            GetDataInterface()->SendPushCodes(false);
        } else if (GetState()->m_nQuoteState == kQuoteAcceptsLogin &&
                   !GetDataInterface()->Subscriptions().GetLiveCodes().empty()) {
            GetDataInterface()->SendPushCodes(false);
        }
        break;
    default:
        break;
    }
}

void CDlgLogin::OnTimer(int id)
{
    switch (id) {
    case kTimerDictionaryWait:
        // Ends the attempt at its first expiry: a login whose dictionary
        // never came must not spin on with the button disabled.
        OnTypeStates(9);
        break;
    case kTimerMarketTestWait:
        OnTypeStates(8);
        break;
    case kTimerRelogin:
        m_timers.Kill(kTimerRelogin);
        OnReloginTick();
        break;
    case kTimerStartLog:
        OnStartLogTimer();
        break;
    default:
        break;
    }
}

void CDlgLogin::OnArmRelogin() { m_timers.Set(kTimerRelogin, m_timings.reloginDelayMs); }

void CDlgLogin::OnReloginTick()
{
    if (m_nReloginAttempts < kMaxReloginAttempts) {
        OnTypeStates(0);
        ++m_nReloginAttempts;
        return;
    }
    GetState()->m_nTradeReconnect = 0;
    if (IMainFrameService* frame = MainFrame())
        frame->PostNetBreak(kTextReloginGaveUp);
}
