/*
 * Runs the server speed tests and takes the workspace back to the login when the connection
 * breaks. ConnectDataSource and ConnectDataSourceBackup start a test; the library answers later
 * with a kSpeedTestDone message, on which OnSpeedTestResult collects the results, keeps the
 * servers and tells the login. A break travels from PostNetBreak as a kNetBreak message to
 * OnNetBreakProcess, then through ShowReLoginDlg to ResetData. m_library is borrowed or owned, as
 * m_ownLibrary records.
 */
#include "shell/main_frame_data_source.h"

#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "data/market_data_interface.h"
#include "data/market_stores.h"
#include "login/server_list_markers.h"
#include "trade/hub/trading_module.h"

#include <list>

namespace {

ILoginDialogService* Login() { return GetAppServices().login; }

// The user's own server lists are tested only while the configuration centre named them.
QString TestUserName()
{
    CConfig* config = GetConfig();
    return GetServerListMarkers().userServerList ? config->GetUserName() : QString();
}

}  // namespace

MainFrameDataSource::MainFrameDataSource(ITestServerPerformance* library) : m_library(library)
{
    setObjectName(QStringLiteral("mainFrameDataSource"));
    // A library passed in is borrowed: it is neither initialised nor released here, and the
    // destructor only stops its test.
    if (!m_library) {
        m_library = GetTestServerPerformanceInterface(this);
        m_ownLibrary = true;
        m_library->Init();
    }
    m_library->SetNotifyWindow(this, kSpeedTestDone);
}

MainFrameDataSource::~MainFrameDataSource()
{
    if (m_ownLibrary) {
        m_library->Uninit();
        ReleaseTestServerPerformanceInterface(m_library);
    } else {
        m_library->StopTest();
    }
}

// The text goes in as an argument, not as the format, so a percent sign in it is printed as it is.
void MainFrameDataSource::OnSpeedTestLog(int level, const char* text) { WriteLog(level, "%s", text); }

// Both test starters call this first, because OnSpeedTestResult appends to m_servers and old
// entries would otherwise mix with new ones.
void MainFrameDataSource::ResetDataSourceList()
{
    m_servers.clear();
    m_library->StopTest();
}

void MainFrameDataSource::ConnectDataSource(int serverIndex)
{
    ResetDataSourceList();
    m_library->SetServerIndex(serverIndex);
    m_nServerIndex = serverIndex;
    m_library->SetDemo(GetConfig()->m_bDemo ? 1 : 0);
    m_library->SetUserName(TestUserName());
    std::list<ServerSpeedResult> none;
    m_library->TestServers(kSpeedTestStart, kSpeedTestMarketServers, none);
}

void MainFrameDataSource::ConnectDataSourceBackup(int serverIndex)
{
    ResetDataSourceList();
    m_library->SetServerIndex(serverIndex);
    m_library->SetTestOption(1);
    m_library->SetUserName(TestUserName());
    std::list<ServerSpeedResult> none;
    m_library->TestServers(kSpeedTestStart, kSpeedTestTradeServers, none);
}

void MainFrameDataSource::OnSpeedTestResult(int kind)
{
    std::list<ServerSpeedResult> results;
    m_library->TestServers(kSpeedTestCollect, kind, results);
    CConfig* config = GetConfig();
    if (kind == kSpeedTestMarketServers) {
        if (!results.empty()) {
            // With answers A up, B down, C up, the list becomes A, C and B is only logged. With
            // all three down it becomes A, B, C, in the order reported.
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
            return;  // the retry timer's next round tests again
        }
        if (m_bRetry) {
            // With m_bSkipReconnect set or no quote server known, the round ends here: m_servers
            // is filled, but the old connection stays and the login is not told.
            if (GetState()->m_bSkipReconnect || m_strQuoteServer.isEmpty())
                return;
            GetState()->OnServerState(5, 1, 0);
            WriteLog(1, "Test speed over, begin connect server!");
            GetDataInterface()->InformExit();
        }
        if (ILoginDialogService* login = Login()) {
            if (!results.empty())
                login->PostServerTestDone();
            else
                login->OnTypeStates(6);
        }
        return;
    }
    if (kind != kSpeedTestTradeServers)
        return;
    // Only the first result is kept, and both fields are written before the hub and the login are
    // told.
    if (!results.empty()) {
        config->m_strSavedTradeHost = results.front().host;
        config->m_nSavedTradePort = static_cast<uint16_t>(results.front().port);
        if (CPelmoraDlg* hub = TradingModule().hub.get())
            hub->ReadServerCount();
        if (ILoginDialogService* login = Login())
            login->OnTypeStates(0);
        WriteLog(1, "Test speed over, begin connect server!");
    } else if (GetServerListMarkers().backupList) {
        // Cleared before the login is told, so unless the marker is set again the next empty trade
        // result takes the last branch, after which TestUserName gives an empty name.
        GetServerListMarkers().backupList = false;
        if (ILoginDialogService* login = Login())
            login->OnTypeStates(13);
    } else {
        GetServerListMarkers().userServerList = false;
    }
}

void MainFrameDataSource::ResetData()
{
    WriteLog(4, "CMainFrame::ResetData()");
    if (ILoginDialogService* login = Login())
        login->KillLoginTimers();
    if (CPelmoraDlg* hub = TradingModule().hub.get())
        hub->LogoutAndReset();
    GetState()->Clear();
    GetData()->Clear();
    GetDataInterface()->InformExit();
    ResetDataSourceList();
}

void MainFrameDataSource::ShowReLoginDlg(const QString& message)
{
    WriteLogText(4, QStringLiteral("ShowReLoginDlg %1").arg(message));
    ResetData();
    if (m_hideFrame)
        m_hideFrame();
    if (ILoginDialogService* login = Login())
        login->ShowForReLogin(message, GetConfig()->m_bDemo);
}

void MainFrameDataSource::PostNetBreak(int textId)
{
    // Posted rather than called, so the logout runs from the message queue and not inside the
    // caller that reported the break.
    platform::PostWindowMessage(this, kNetBreak, static_cast<platform::WPARAM>(textId), 0);
}

void MainFrameDataSource::OnNetBreakProcess(int textId)
{
    WriteLog(4, "OnNetBreakProcess");
    const QString text = LoadLangString(textId);
    TradingModuleState& module = TradingModule();
    // A module with a hub must also have its login window. LogoutAndReset runs a second time when
    // ShowReLoginDlg calls ResetData, so it has to bear being repeated.
    if (module.hub) {
        module.loginWindow->SetLoginStep(-1, 1, 0);
        module.hub->LogoutAndReset();
        // Idle: the login dialog must not take the module's last state for a new login.
        module.loginWindow->SetLoginUiState(0);
    }
    WriteLog(1, "MainFrm NetBreakProcess ");
    ShowReLoginDlg(text);
}

platform::LRESULT MainFrameDataSource::OnWindowMessage(const platform::WindowMessage& m)
{
    switch (m.message) {
    case kSpeedTestDone:
        OnSpeedTestResult(static_cast<int>(m.lParam));
        return 0;
    case kNetBreak:
        OnNetBreakProcess(static_cast<int>(m.wParam));
        return 0;
    default:
        return 0;
    }
}
