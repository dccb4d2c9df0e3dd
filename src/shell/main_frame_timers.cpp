/*
 * Runs the frame's periodic work and its server speed tests from timer ticks and posted messages.
 * Store notices, finished tests and net breaks come in through OnWindowMessage. ConnectDataSource
 * and ConnectDataSourceBackup start a test; its result is read later by OnSpeedTestResult, which
 * fills m_servers or saves the trade server and tells the login dialog. While m_bRetry is set, an
 * empty market test arms timer 207 instead of reaching the dialog.
 */
#include "shell/main_frame_timers.h"

#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "data/market_data_interface.h"
#include "data/market_stores.h"
#include "login/server_list_markers.h"
#include "platform/notice_codes.h"
#include "trade/hub/trading_module.h"
#include "trade/store/trade_data.h"

#include <QWidget>

#include <list>

namespace {

ILoginDialogService* FrameTimersLogin() { return GetAppServices().login; }

// The user's own server lists are tested only while the configuration centre named them.
QString FrameTimersTestUserName()
{
    return GetServerListMarkers().userServerList ? GetConfig()->GetUserName() : QString();
}

// Entries come from server lists on disk: an unusable host or port is never handed on.
bool FrameTimersUsableEntry(const ServerSpeedResult& r)
{
    // The longest host that passes has 1023 units, since 1024 is refused. The port bound also lets
    // OnSpeedTestResult narrow the port to 16 bits without loss.
    if (r.host.isEmpty() || r.host.size() >= MainFrameTimers::kMaxHostUnits || r.port < 1 || r.port > 65535) {
        WriteLogText(3, QStringLiteral("ERR: DataSource entry skipped, host length(%1) port(%2).")
                            .arg(r.host.size())
                            .arg(r.port));
        return false;
    }
    return true;
}

}  // namespace

// Finds the latest 04:05 at or before now and asks whether it lies after previous. With a day
// starting at 864000 the instant is 878700: a step from 878670 to 878730 is due, the next one from
// 878730 to 878790 is not. A clock that stands still or runs back is not due.
bool DayClearDue(uint32_t previous, uint32_t now)
{
    if (previous == 0 || now <= previous)
        return false;
    // The latest clearing instant at or before now.
    int64_t instant = int64_t(now) / 86400 * 86400 + MainFrameTimers::kDayClearSecond;
    // Before 04:05 the latest instant is yesterday's. The signed 64-bit type keeps the subtraction
    // and the comparison right even below zero.
    if (instant > now)
        instant -= 86400;
    return instant > previous;
}

MainFrameTimers::MainFrameTimers(ITestServerPerformance* library) : m_library(library), m_clock(&GetMarketTimeNow)
{
    setObjectName(QStringLiteral("mainFrameTimers"));
    if (!m_library) {
        m_library = GetTestServerPerformanceInterface(this);
        m_ownLibrary = true;
        m_library->Init();
    }
    m_library->SetNotifyWindow(this, kSpeedTestDone);
}

// A library made here is shut down before it is released; a passed-in one belongs to the caller
// and only has its test stopped.
MainFrameTimers::~MainFrameTimers()
{
    if (m_ownLibrary) {
        m_library->Uninit();
        ReleaseTestServerPerformanceInterface(m_library);
    } else {
        m_library->StopTest();
    }
}

void MainFrameTimers::Start()
{
    StartDayClear();
    GetState()->AddObserver(this);
    GetLangPublic()->AddObserver(this);
    GetConfig()->AddObserver(this);
    GetTradeData()->AddObserver(this);
    m_timers.Kill(kTimerPostQuotes);
    m_timers.Set(kTimerPostQuotes, kPostQuotesMs);
}

void MainFrameTimers::StartDayClear()
{
    m_lastClockCheck = m_clock ? m_clock() : 0;
    m_timers.Set(kTimerDayClear, kDayClearMs);
}

// m_lastClockCheck only moves forward between starts, so a clock set back that passes 04:05 again
// does not clear twice. If the clock gave 0 at the start, the first non-zero reading is only
// recorded.
void MainFrameTimers::CheckDayClear()
{
    const uint32_t now = m_clock ? m_clock() : 0;
    if (now == 0)
        return;
    // A tick that comes late still clears; the instant passed once clears once.
    if (DayClearDue(m_lastClockCheck, now))
        GetData()->ClearDetailByKind(4);
    if (now > m_lastClockCheck)
        m_lastClockCheck = now;
}

void MainFrameTimers::OnTimer(int id)
{
    switch (id) {
    case kTimerPostQuotes:
        GetData()->MarketData().PostChangedMarkets();
        break;
    case kTimerDayClear:
        CheckDayClear();
        break;
    case kTimerDataSourceRetry:
        // Not stopped here: while no server answers the test runs again every 20 s.
        m_bRetry = true;
        ConnectDataSource(m_nServerIndex);
        break;
    default:
        break;
    }
}

platform::LRESULT MainFrameTimers::OnDataUpdate(int code, platform::LPARAM value)
{
    switch (code) {
    // This also brings the quote flush back after an empty market test stopped it.
    case platform::notice::ConfigChanged:
        m_timers.Kill(kTimerPostQuotes);
        m_timers.Set(kTimerPostQuotes, kPostQuotesMs);
        break;
    case platform::notice::ServerStateChanged: {
        const int quote = GetState()->m_nQuoteState;
        // State 4 counts as lost at any time, state 2 only while not logged in. A visible login
        // dialog suppresses the net break.
        const bool lost = quote == 4 || (quote == 2 && GetConfig()->m_bLoggedIn == 0);
        ILoginDialogService* login = FrameTimersLogin();
        if (lost && !(login && login->IsVisible()))
            PostNetBreak(kTextQuoteLinkLost);
        break;
    }
    case platform::notice::LanguageChanged:
        if (m_onLanguage)
            m_onLanguage();
        break;
    case platform::notice::MarketSourceLost:
        WriteLogText(3, QStringLiteral("data src state disconnected from(%1).").arg(value));
        if (GetState()->m_nQuoteState != 1) {
            m_bRetry = true;
            ConnectDataSource(m_nServerIndex);
        }
        break;
    default:
        break;
    }
    return -1;
}

void MainFrameTimers::OnSpeedTestLog(int level, const char* text) { WriteLog(level, "%s", text); }

void MainFrameTimers::ResetDataSourceList()
{
    m_servers.clear();
    m_library->StopTest();
}

// The old list and any running test go first, so m_servers starts empty for this test. The index
// is kept for the repeats made by timer 207 and MarketSourceLost.
void MainFrameTimers::ConnectDataSource(int serverIndex)
{
    ResetDataSourceList();
    m_library->SetServerIndex(serverIndex);
    m_nServerIndex = serverIndex;
    m_library->SetDemo(GetConfig()->m_bDemo ? 1 : 0);
    m_library->SetUserName(FrameTimersTestUserName());
    std::list<ServerSpeedResult> none;
    m_library->TestServers(kSpeedTestStart, kSpeedTestMarketServers, none);
}

// Leaves m_nServerIndex alone, so a market retry keeps the index of the last ConnectDataSource
// call.
void MainFrameTimers::ConnectDataSourceBackup(int serverIndex)
{
    ResetDataSourceList();
    m_library->SetServerIndex(serverIndex);
    m_library->SetTestOption(1);
    m_library->SetUserName(FrameTimersTestUserName());
    std::list<ServerSpeedResult> none;
    m_library->TestServers(kSpeedTestStart, kSpeedTestTradeServers, none);
}

void MainFrameTimers::OnSpeedTestResult(int kind)
{
    std::list<ServerSpeedResult> tested;
    m_library->TestServers(kSpeedTestCollect, kind, tested);
    std::list<ServerSpeedResult> results;
    for (ServerSpeedResult& r : tested) {
        // Filtering comes before the empty checks, so a test whose entries are all unusable counts
        // as one that found no server.
        if (FrameTimersUsableEntry(r))
            results.push_back(std::move(r));
    }
    ILoginDialogService* login = FrameTimersLogin();
    if (kind == kSpeedTestMarketServers) {
        if (!results.empty()) {
            // Used only when no entry connected: of three entries with one connected, m_servers
            // gets that one; with none connected it gets all three.
            std::vector<DataSourceServer> setAside;
            for (const ServerSpeedResult& r : results) {
                if (r.connected == 1) {
                    m_servers.push_back({1, r.host, r.port});
                } else {
                    WriteLogText(3, QStringLiteral("ERR: DataSource ip(%1) port(%2).").arg(r.host).arg(r.port));
                    setAside.push_back({1, r.host, r.port});
                }
            }
            // Unreachable servers are still tried, last.
            if (m_servers.empty())
                m_servers = std::move(setAside);
        } else if (m_bRetry) {
            m_timers.Set(kTimerDataSourceRetry, kRetryMs);
            return;
        }
        // m_bRetry stays set after a successful retry; SetRetry is what clears it.
        if (m_bRetry) {
            m_timers.Kill(kTimerDataSourceRetry);
            if (GetState()->m_bSkipReconnect || m_strQuoteServer.isEmpty())
                return;
            GetState()->OnServerState(5, 1, 0);
            WriteLog(1, "Test speed over, begin connect server!");
            GetDataInterface()->InformExit();
        }
        if (!results.empty()) {
            if (login)
                login->PostServerTestDone();
        } else {
            if (login)
                login->OnTypeStates(6);
            m_timers.Kill(kTimerPostQuotes);
        }
        return;
    }
    if (kind != kSpeedTestTradeServers)
        return;
    if (!results.empty()) {
        CConfig* config = GetConfig();
        config->m_strSavedTradeHost = results.front().host;
        config->m_nSavedTradePort = static_cast<uint16_t>(results.front().port);
        if (CPelmoraDlg* hub = TradingModule().hub.get())
            hub->ReadServerCount();
        if (login)
            login->OnTypeStates(0);
        WriteLog(1, "Test speed over, begin connect server!");
        return;
    }
    // No trade server answered: the login dialog is told either way, never left waiting.
    if (GetServerListMarkers().backupList)
        GetServerListMarkers().backupList = false;
    else
        GetServerListMarkers().userServerList = false;
    // One failure drops one marker: with both set, the first clears backupList and the next
    // userServerList, after which FrameTimersTestUserName gives an empty name.
    if (login)
        login->OnTypeStates(13);
}

// Timer 206 stays off until StartDayClear runs again, while the quote flush is not stopped here.
// m_bRetry, the server index and the quote server text are not reset either.
void MainFrameTimers::ResetData()
{
    WriteLog(4, "CMainFrame::ResetData()");
    ILoginDialogService* login = FrameTimersLogin();
    if (login)
        login->KillLoginTimers();
    m_timers.Kill(kTimerDayClear);
    if (CPelmoraDlg* hub = TradingModule().hub.get())
        hub->LogoutAndReset();
    GetState()->Clear();
    GetData()->Clear();
    GetConfig()->m_bLoggedIn = 0;
    GetDataInterface()->InformExit();
    m_timers.Kill(kTimerDataSourceRetry);
    ResetDataSourceList();
    if (login && login->IsVisible()) {
        if (QWidget* dialog = login->Window())
            dialog->setFocus();
    }
}

void MainFrameTimers::PostNetBreak(int textId)
{
    // The QPointer turns null when the target window is destroyed; the break then goes to this
    // object and its handler.
    QObject* target = m_netBreakTarget ? m_netBreakTarget.data() : static_cast<QObject*>(this);
    platform::PostWindowMessage(target, kNetBreak, static_cast<platform::WPARAM>(textId), 0);
}

platform::LRESULT MainFrameTimers::OnWindowMessage(const platform::WindowMessage& m)
{
    switch (m.message) {
    case platform::msg::Notify:
        return OnDataUpdate(static_cast<int>(m.wParam), m.lParam);
    case kSpeedTestDone:
        OnSpeedTestResult(static_cast<int>(m.lParam));
        return 0;
    case kNetBreak:
        if (m_onNetBreak)
            m_onNetBreak(static_cast<int>(m.wParam));
        return 0;
    default:
        return 0;
    }
}
