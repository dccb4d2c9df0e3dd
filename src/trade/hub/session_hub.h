#pragma once
// The session hub: owns the gateway session, logs in to the trade server with
// host rotation, keeps the session alive and logs in again after a loss.
// A model object on the UI thread; the gateway's handler calls only post to it.
#include "trade/hub/hub_shell_calls.h"
#include "trade/hub/hub_trade_views.h"
#include "trade/hub/product_trade_rule.h"
#include "trade/hub/pushed_notices.h"
#include "trade/hub/trade_notice_center.h"
#include "trade/hub/trade_summary_file.h"

#include "libs/gateway/session_handler.h"
#include "libs/protocol/command_bodies.h"
#include "libs/gateway/vuzov_session.h"
#include "platform/id_timers.h"
#include "platform/window_message.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CTradeData;
class CQmr7AckCmd;
class ITestServerPerformance;
class TradeProduct;
struct MarketInfo;

// The one margin rule of a position row: lots to hundredths times the
// symbol's margin per lot (its holiday margin on a holiday).
double CalcPositionMargin(const QMR7_CHICANG_INDENT& row);
class CConfig;

// Where the download of the trade lists stands for the current login.
struct HubDownloadState {
    protocol::QMR7_GROUP_LIST_VERSION_ITEM listVersion{};
    bool listDownload = false;  // the hub itself requests the next group-list page
    bool symbolListComplete = false;
    bool tradeTimeListComplete = false;
    bool symbolsLoaded = false;
    bool positionsLoaded = false;
    bool ordersLoaded = false;
    bool dealsLoaded = false;
    bool positionRowsFilled = false;
    bool orderRowsFilled = false;
    bool dealRowsFilled = false;
    bool mainWindowShown = false;
    bool listRequestFailed = false;
    bool symbolsFromCache = false;
    bool tradeTimesFromCache = false;
};

enum SessionState : int { Idle = 0, Connecting = 1, Connected = 2, LoggedIn = 3 };

// Periods and limits of the hub; tests scale them down.
struct HubTimings {
    int loginTimeoutMs = 15000;
    int keepAliveMs = 10000;
    int countdownStepMs = 1000;  // one step of the re-login and message-retry countdowns
    uint32_t deadAfterMs = 180000;
    int marketClockMs = 500;      // market-data clock to the trade window
    int serverTimePollMs = 30000;  // server-time request
    int serverClockMs = 500;       // serverTimeMs from the trade clock
    int deviceReportDelayMs = 10;
};

// The proxy of the trade and message links, read before every connect.
// Types: 0 none, 1 SOCKS5, 2 HTTP; anything else connects directly.
struct HubProxySettings {
    int type = 0;
    QString host;
    int port = 0;
    QString user;
    QString password;
};

// The web login's token for the message server; empty until the web login ran.
struct WebLoginToken {
    int64_t time = 0;
    QByteArray token;
};

struct HubHost {
    QString host;
    int port = 0;
};

// What the hub reports to the trading module's login window.
class IHubLoginView {
public:
    virtual ~IHubLoginView() = default;
    virtual void SetLoginStep(int connection, int step, int code) = 0;
    virtual void SetLoginUiState(int state) = 0;
    virtual QString AccountText() const = 0;
    virtual QString PasswordText() const = 0;
    // The phone number while the phone login is chosen, else empty.
    virtual QString PhoneLoginNumber() const { return {}; }
    // Restarts the login window's login state machine (after the switch to
    // the backup server list).
    virtual void OnTypeStates(int state) { (void)state; }
    // The account and password of the login windows (an account switch).
    virtual void SetLoginFields(const QString& account, const QString& password) { (void)account, (void)password; }
    // What the hub's status box shows while idle, and the last login UI state.
    virtual QString StatusText() const { return {}; }
    virtual int UiState() const { return 0; }
};

// The trading module's windows as the hub drives them; built by the
// module's GUI, a recording stand-in in tests.
class IHubGui {
public:
    virtual ~IHubGui() = default;
    virtual void CloseTradeWindows() = 0;
    virtual void CloseTradePane() = 0;
    // Back to the login window with a message of the text library.
    virtual void BackToLogin(int textId) = 0;
    // The trade window's whole-second clock, in milliseconds.
    virtual void SetSvrTime(uint64_t ms) { (void)ms; }
    // The trade window with one sorted tile per product, shown once the lists are in.
    virtual void ShowTradeWindow() {}
};

// The first network adapter's hardware address as "XX-XX-XX-XX-XX-XX";
// empty when none can be read.
QString GetMacAddressText();

class CPelmoraDlg : public platform::MessageWindow<QObject> {
public:
    // Message numbers the hub receives.
    static constexpr uint32_t kStartLogin = platform::WM_USER + 401;
    static constexpr uint32_t kConnect0 = platform::WM_USER + 404;
    static constexpr uint32_t kDisconnect0 = platform::WM_USER + 405;
    static constexpr uint32_t kLogin0 = platform::WM_USER + 406;
    static constexpr uint32_t kKickOut = platform::WM_USER + 407;
    static constexpr uint32_t kConnect1 = platform::WM_USER + 441;
    static constexpr uint32_t kDisconnect1 = platform::WM_USER + 442;
    static constexpr uint32_t kLogin1 = platform::WM_USER + 443;

    // Timer ids.
    static constexpr int kTimerMarketClock = 100;
    static constexpr int kTimerServerTimePoll = 101;
    static constexpr int kTimerServerClock = 103;
    static constexpr int kTimerLoginTimeout = 200;
    static constexpr int kTimerRelogin = 203;
    static constexpr int kTimerKeepAlive0 = 204;
    static constexpr int kTimerKeepAlive1 = 205;
    static constexpr int kTimerMessageRetry = 206;
    static constexpr int kTimerTokenWait = 301;
    static constexpr int kTimerDeviceReport = 310;
    static constexpr int kMessageRetrySeconds = 30;

    CPelmoraDlg(CTradeData* tradeData, IHubLoginView* loginView, HubTimings timings = {});
    CTradeData* TradeData() const { return tradeData_; }
    ~CPelmoraDlg() override;

    // Injectable time and chance, so tests need not wait.
    void SetTickSource(std::function<uint32_t()> tick) { tick_ = std::move(tick); }
    void SetRandomSource(std::function<int()> random) { random_ = std::move(random); }
    void SetTrustedCertificates(const QByteArray& pem) { trustedPem_ = pem; }
    void SetGui(IHubGui* gui) { gui_ = gui; }
    // The workspace's part of the trade views (replacing the previous one);
    // later parts (the order windows) join and leave through Add/Remove.
    void SetTradeViews(IHubTradeViews* views);
    void AddTradeViews(IHubTradeViews* part) { viewParts_.Add(part); }
    void RemoveTradeViews(IHubTradeViews* part) { viewParts_.Remove(part); }
    IHubTradeViews& TradeViews() { return viewParts_; }
    // A skin change: every part's trade windows, then the shell's (mini mode).
    void RefreshTradeDialogsSkin();
    void SetShellCalls(IHubShellCalls* shell) { shell_ = shell ? shell : &noShell_; }
    IHubShellCalls& ShellCalls() const { return *shell_; }
    // Messages the hub itself does not handle (the small handlers); the hook
    // returns true when it took the message.
    void SetMessageHook(std::function<bool(const platform::WindowMessage&)> hook) { messageHook_ = std::move(hook); }
    // Where pushed notices go (msg::PushNotice) and which closes their popups (msg::ClosePopupNotice).
    void SetPushedNotices(PushedNoticeCenter* center) { pushedNotices_ = center; }
    // Takes the answers of the real/demo logic (the account linking).
    void SetAccountLinking(class HubAccountLinking* linking) { linking_ = linking; }
    // Runs once the workspace is shown after a download.
    void SetWorkspaceShownHook(std::function<void()> hook) { workspaceShown_ = std::move(hook); }
    // Takes the live schedule's download answers (msg::DownloadDone).
    void SetLiveSchedule(class LiveProgrammeSchedule* schedule) { liveSchedule_ = schedule; }
    // Ends the session for another account: logout, reset, back to the login window.
    void ReturnToLoginWindow();
    // Set by the real/demo switch before its login; the completed download
    // then finishes the switch instead of recording the login.
    void SetSwitchingAccount(bool on) { switchingAccount_ = on; }
    // Switches the trade login to another account of the user: bReal 1 the
    // real account, 0 the demo account.
    void SwitchLoginEx(int bReal, const QString& account, const QString& password);
    // The switch itself: kind 0 real, 1 demo.
    void SwitchLogin(int kind, const QString& account, const QString& password);
    // What the demo-switch message does while the user has no real account
    // (phone, uuid, skip-question value): the real-account page.
    void SetNoRealAccountHandler(std::function<void(const QString&, const QString&, int)> handler)
    {
        noRealAccount_ = std::move(handler);
    }
    bool switchingAccount() const { return switchingAccount_; }
    const HubDownloadState& download() const { return download_; }
    TradeNoticeCenter& notices() { return *notices_; }
    // The order dialogs' rules per display name; emptied by the login
    // information and the reset.
    const ProductTradeRuleMap& tradeRules() const { return tradeRules_; }
    // The close dialog's deviation switch (on at start): off with a quick
    // close mode, closes carry deviation 0 and keep no Band.
    bool deviationSwitch() const { return deviationSwitch_; }
    void SetDeviationSwitch(bool on) { deviationSwitch_ = on; }
    // Seconds the order dialogs wait before they send, as the dealer set it.
    int tradeDelaySeconds() const { return tradeDelaySeconds_; }
    // The list cache lives in the local store; without one every list is downloaded.
    void SetListCache(class CClientStore* store) { listCache_ = store; }
    // The configuration: server lists, the backup list, the trusted
    // certificate and the company id. Without one the hosts come from
    // SetTradeHosts and no backup list exists.
    void SetConfig(CConfig* config) { config_ = config; }
    void SetProxySource(std::function<HubProxySettings()> source) { proxy_ = std::move(source); }
    // Where the device report goes; the default reads the configuration files.
    void SetDeviceReportTarget(std::function<QString()> url, QString version);
    // Sends the device report; the default posts it on a worker thread.
    void SetDeviceReportSender(std::function<void(const QString& url, const QByteArray& body)> send)
    {
        deviceReportSend_ = std::move(send);
    }
    // Reads both server lists of the configuration and chooses the start hosts.
    void ReadServerCount();
    // A new login with a full download of every trade list.
    void ReloadAllLists();
    // The trade server's time in milliseconds, renewed by timer 103.
    int64_t serverTimeMs() const { return serverTimeMs_; }
    // True while the built-in guest login is in use: forced logouts are ignored.
    void SetGuestLoginFlag(std::function<bool()> isGuest) { isGuest_ = std::move(isGuest); }
    QString sessionToken() const { return sessionToken_; }
    uint32_t accountId() const { return accountId_; }
    int endReason() const { return endReason_; }
    bool serverEnded() const { return serverEnded_; }
    // The trade server list; the pass starts at `startIndex` (1-based).
    void SetTradeHosts(std::vector<HubHost> hosts, int startIndex = 1);
    void SetMessageHosts(std::vector<HubHost> hosts, int startIndex = 1);
    // The speed-test library (the library's own instance by default; it may
    // supply none). Connected once the configuration is set; a finished test
    // of the trade servers replaces the configuration's result list.
    void SetSpeedTestSource(std::function<ITestServerPerformance*()> source) { speedTestSource_ = std::move(source); }
    void InitSpeedTest();
    platform::LRESULT OnSpeedTestResult(platform::LPARAM serverKind);
    void ShutDownSpeedTest();
    void SetWebTokenSource(std::function<WebLoginToken()> source) { webToken_ = std::move(source); }
    // Runs at every connect of the trade link, before its login: the web
    // message cache is cleared and the web login that gives the token starts.
    void SetTradeConnectHook(std::function<void()> hook) { tradeConnected_ = std::move(hook); }
    void SetDemo(bool demo) { demo_ = demo; }
    // Starts a pass over the message hosts.
    void ConnectMessageServer();
    int messageRetryCountdown() const { return msgReconnectCountdown_; }

    CVuZovSession* session() const { return session_.get(); }
    int sessionState(int connection) const { return sessionState_[connection]; }
    bool autoRelogin() const { return autoRelogin_; }
    int reloginCountdown() const { return reloginCountdown_; }
    int hostIndex() const { return hostIndex_[0]; }
    uint32_t lastKeepAliveAnswer(int connection) const { return lastKeepAliveAnswer_[connection].load(); }
    int reloginButtonText() const { return reloginButtonText_; }
    bool reloginButtonVisible() const { return reloginButtonVisible_; }

    // Quote hook: the notices of the market-data stores (WM_USER+1).
    void OnDataUpdate(int code, int64_t lParam);
    // The current quote of one product (code id), or of all products (0).
    void UpdateProductQuotes(int32_t codeId);
    // Prices, rows, summaries, margins and totals once the lists or the
    // dictionary are complete.
    void FirstReqTick();
    void LinkPositionRowsToProducts();

    // The trade summary file and the last trade result text the order
    // dialogs set before a trade is written.
    void SetTradeSummaryFile(TradeSummaryFile file) { tradeSummary_ = std::move(file); }
    bool IsTradeSummaryEnabled() { return tradeSummary_.IsTradeSummaryEnabled(); }
    void ClearTradeSummary() { tradeSummary_.ClearTradeSummary(); }
    void AppendTradeSummary(const QString& text, bool withTime) { tradeSummary_.AppendTradeSummary(text, withTime); }
    void SetTradeResultText(const QString& text) { tradeResultText_ = text; }
    const QString& tradeResultText() const { return tradeResultText_; }
    void WriteTradeDynamics();

    // The exit's record of this session in the account's local store: the
    // account session id (the token's digest, never the token), the account
    // and the server time the session began. False when the store refused it.
    bool SaveHandInfo();

    void StartLogin(bool cancel);
    void OnReloginButton() { StartLogin(false); }
    void LogoutAndReset();
    // The frame's re-login: the reconnect timer stops and the login window's
    // state is handed on.
    void KillReloginTimer() { timers_.Kill(kTimerRelogin); }
    int loginUiState() const { return loginUiState_; }
    // Hands loginUiState to the login window (only 0 to 3 are passed on).
    void PassLoginUiState();
    int connectTries(int connection) const { return connectTries_[connection]; }
    void CloseSession(int connection);
    void CloseBothSessions();
    void ResetTradeSession();
    void OnTimer(int id);

    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;

private:
    class Handler;
    struct Posted;

    void ConnectHost(int connection);
    bool NextHost(int connection);
    void OnConnect(int connection, bool ok);
    void OnDisconnect(int connection);
    void OnLogin(int connection, int result, const LoginAnswerBlock* block);
    void AllHostsFailed(bool dropped);
    void LoadTrustedCertificates();
    void StartClockTimers();
    void SendDeviceReport();
    void StartRandomRelogin();
    void StartFixedRelogin();
    void DrainServerCommands();
    void OnMessageConnect(bool ok);
    void MessageSessionLost();
    bool SendMessageLogin();
    void OnUserLoginInfo(const class CUserLoginInfoAckCmd& cmd);
    void OnKickOut(int connection, int code);
    void OnSwitchLoginMessage(const platform::WindowMessage& m);
    // The switched account's display habits, at its login information.
    void RestoreSwitchedAccountHabits();
    void OnAccountCommand(const CQmr7AckCmd& cmd, bool disabledEnds);
    // A refused login: reset, then a countdown or the login button, neither
    // when the server ended the session for good.
    void RefuseLogin(int result, bool endsWithoutRelogin = false);
    // Data commands of the trade server (orders, positions, deals, lists).
    void HandleDataCommand(CQmr7AckCmd& cmd);
    void OnGroupListVersion(const class CGroupListVersionAckCmd& cmd);
    void OnGroupSymbolPage(class CQmr7AckCmd& cmd);
    void OnGroupTradeTimePage(class CQmr7AckCmd& cmd);
    void SaveSymbolList();
    void SaveTradeTimeList();
    void LoadAllSymbol(const std::vector<QMR7_DATA_SYMBOL>& list, bool finished);
    void ApplySymbol(QMR7_DATA_SYMBOL symbol, bool notify);
    void RemoveSymbol(uint32_t id);
    void ShowMainWindow();
    void FinishAccountSwitch();
    void FillPositionRows();
    void FillOrderRows();
    void FillDealRows();
    void OnOrderAdded(const QMR7_DATA_ORDER& order);
    void OnOrderUpdated(const QMR7_DATA_ORDER& order);
    void OnOrderCancelled(uint32_t id, const QMR7_DATA_ORDER& order, bool bySystem);
    void OnOrderSystem(uint32_t id, int result, const QString& comment);
    void OnPositionAdded(const _st_Data2_Pos& position);
    void OnPositionUpdated(const _st_Data2_Pos& position, uint32_t seq);
    void OnPositionClosed(const _st_Data2_Pos& position);
    void OnPositionChanged(const _st_Data2_Pos& position);
    void OnDealAdded(const QMR7_DATA_DEAL& deal, uint32_t requestId, bool balance);
    void OnSimpleResponse(const protocol::QMR7_SIMPLE_RESPONSE& r);
    void UpdateOrderLine(const QMR7_DATA_ORDER& order, int action);
    void UpdatePositionLine(const _st_Data2_Pos& position, int action);
    void ObserveMarketStores();
    TradePanelCellReader PanelCells() const;
    void FirstQuotes();
    void SendProductQuote(TradeProduct& product, const MarketInfo& quote, int32_t codeId);
    // Profits and summary of one product's rows; the sum of their net profits.
    double RecalcProductPositions(TradeProduct* product, double* marginOut, bool addToTotals, bool withMargins);
    void RecalcPositionsOnQuote(TradeProduct* product, uint32_t quoteCodeId);
    std::unique_ptr<QMR7_CHICANG_INDENT> MakePositionRow(const _st_Data2_Pos& position) const;
    void CloseTradeWindows();
    uint32_t Tick() const { return tick_(); }

    CTradeData* tradeData_;
    IHubLoginView* loginView_;
    HubTimings timings_;
    std::unique_ptr<Handler> handler_;
    std::unique_ptr<CVuZovSession> session_;
    platform::IdTimers timers_;
    std::function<uint32_t()> tick_;
    std::function<int()> random_;
    QByteArray trustedPem_;
    IHubGui* gui_ = nullptr;
    TradeViewsComposite viewParts_;
    IHubTradeViews* baseViews_ = nullptr;
    IHubTradeViews* views_ = &viewParts_;
    IHubShellCalls noShell_;
    IHubShellCalls* shell_ = &noShell_;
    std::function<bool(const platform::WindowMessage&)> messageHook_;
    PushedNoticeCenter* pushedNotices_ = nullptr;
    class HubAccountLinking* linking_ = nullptr;
    std::function<void()> workspaceShown_;
    class LiveProgrammeSchedule* liveSchedule_ = nullptr;
    bool switchingAccount_ = false;
    std::function<void(const QString&, const QString&, int)> noRealAccount_;
    HubDownloadState download_;
    std::unique_ptr<TradeNoticeCenter> notices_;
    ProductTradeRuleMap tradeRules_;
    bool deviationSwitch_ = true;
    int tradeDelaySeconds_ = 0;
    TradeSummaryFile tradeSummary_;
    QString tradeResultText_;
    class CClientStore* listCache_ = nullptr;
    CConfig* config_ = nullptr;
    // The configuration set, else the process's (switch and speed test).
    CConfig* ConfigOrGlobal() const;
    std::function<HubProxySettings()> proxy_;
    std::function<QString()> deviceReportUrl_;
    QString deviceReportVersion_;
    std::function<void(const QString&, const QByteArray&)> deviceReportSend_;
    int64_t serverTimeMs_ = 0;
    std::function<bool()> isGuest_;
    QString sessionToken_;
    uint32_t accountId_ = 0;
    uint32_t groupId_ = 0;

    std::vector<HubHost> hosts_[2];
    std::function<ITestServerPerformance*()> speedTestSource_;
    ITestServerPerformance* speedTest_ = nullptr;
    std::function<WebLoginToken()> webToken_;
    std::function<void()> tradeConnected_;
    // The wait for the web token was logged; again only after a login was sent.
    bool tokenWaitLogged_ = false;
    bool demo_ = false;
    int msgReconnectCountdown_ = 0;
    int hostIndex_[2] = {1, 1};
    int connectTries_[2] = {0, 0};
    int sessionState_[2] = {Idle, Idle};
    std::atomic<uint32_t> generation_[2] = {0, 0};
    std::atomic<uint32_t> lastKeepAliveAnswer_[2] = {0, 0};
    bool autoRelogin_ = false;
    int reloginCountdown_ = 0;
    int loginUiState_ = 0;
    int reloginButtonText_ = 0;
    bool reloginButtonVisible_ = false;
    bool serverEnded_ = false;
    int endReason_ = 0;
    uint32_t userId_ = 0;
};
