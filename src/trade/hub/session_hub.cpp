// Connect, login, rotation over the trade hosts, keep-alive and re-login.
#include "trade/hub/session_hub.h"

#include "trade/hub/hub_account_linking.h"
#include "trade/hub/hub_device_report.h"
#include "trade/hub/hub_server_list.h"
#include "trade/hub/hub_small_handlers.h"
#include "trade/hub/live_schedule.h"
#include "trade/hub/trading_module.h"
#include "trade/store/interface_symbol.h"
#include "trade/store/trade_data.h"
#include "trade/store/trade_setting_defaults.h"

#include "app/common/login_user.h"
#include "app/config/config.h"
#include "app/crypto/digest.h"
#include "app/http/http_client.h"
#include "app/lang/lang_public.h"
#include "libs/clientstore/client_store.h"
#include "data/server_clock.h"

#include "app/log/log_writer.h"
#include "libs/gateway/ack_commands.h"
#include "libs/protocol/command_codes.h"
#include "libs/speedtest/server_in_use.h"
#include "libs/speedtest/speed_test.h"
#include "platform/clock.h"
#include "platform/notice_codes.h"

#include <QDateTime>
#include <QMetaObject>
#include <QFile>
#include <QNetworkInterface>
#include <QRandomGenerator>

#include <utility>

namespace {
// Host names longer than this (UTF-8) are not usable.
constexpr int kHostByteLimit = 259;
// Relogin button captions.
constexpr int kTextReloginRandom = 12024;
constexpr int kTextReloginFixed = 12021;
constexpr int kTextLogin = 12027;
// The gateway's error, shown with its code.
constexpr int kTextSessionError = 60751;

bool UsableHost(const HubHost& h)
{
    return h.host != QLatin1String("0.0.0.0") && !h.host.isEmpty() && h.port >= 1 && h.port <= 65535 &&
           h.host.toUtf8().size() <= kHostByteLimit;
}
}  // namespace

QString GetMacAddressText()
{
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        if (i.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        const QString a = i.hardwareAddress();
        // Seventeen characters are six hex pairs with their separators, so other address lengths
        // are passed over. The first match wins: 0a:1b:2c:3d:4e:5f becomes 0A-1B-2C-3D-4E-5F.
        // Without a match the login carries an empty text.
        if (a.size() == 17 && a != QLatin1String("00:00:00:00:00:00"))
            return a.toUpper().replace(QLatin1Char(':'), QLatin1Char('-'));
    }
    return {};
}

// What a gateway callback carries to the UI thread: the connection's
// generation at post time, so news of a closed connection is dropped.
struct CPelmoraDlg::Posted : platform::MessagePayload {
    uint32_t generation = 0;
    int result = 0;
    // Belongs to the message; OnLogin borrows it for the length of its call and must not keep the
    // pointer.
    std::unique_ptr<LoginAnswerBlock> block;
};

// Turns the gateway's callbacks into messages to the hub, so that states, timers and views change
// in OnWindowMessage on the UI thread. What it uses of the hub directly is the tick source and the
// per-connection generation and answer time, which are read and written through load and store.
class CPelmoraDlg::Handler : public IVuZovSessionHandler {
public:
    explicit Handler(CPelmoraDlg* hub) : hub_(hub) {}

    // The lParam is 0 for success and 1 for failure; OnWindowMessage turns it into OnConnect's ok
    // flag.
    void OnConnected(int index) override { Post(index == 0 ? kConnect0 : kConnect1, index, 0); }
    void OnConnectFailed(int index) override { Post(index == 0 ? kConnect0 : kConnect1, index, 1); }
    void OnDisconnected(int index) override { Post(index == 0 ? kDisconnect0 : kDisconnect1, index, 0); }
    // The user sees it as the message box's text; formatted on the UI thread,
    // where the texts live.
    void OnError(int code) override
    {
        WriteLog(1, "Session error %d", code);
        // The lambda runs later and captures the hub rather than this handler. With the hub as the
        // context object, Qt drops the call if the hub is destroyed first.
        CPelmoraDlg* hub = hub_;
        QMetaObject::invokeMethod(
            hub,
            [hub, code] {
                // "%x": a negative code shows as its 32-bit pattern.
                const QString text = QStringLiteral("%1 %2")
                                         .arg(LoadTextRes(kTextSessionError))
                                         .arg(static_cast<uint32_t>(code), 0, 16);
                platform::PostWindowMessage(hub, kHubShowText, 0, 0,
                                            std::make_unique<platform::ValuePayload<QString>>(text));
            },
            Qt::QueuedConnection);
    }
    void OnLoginResult(int index, uint8_t result) override
    {
        // No block goes along. On the trade connection OnLogin ignores a bare 0 and waits for the
        // answer with a block; on the message connection a bare 0 completes the login.
        Post(index == 0 ? kLogin0 : kLogin1, index, 0, result);
    }
    // Keep-alive answers are not queued: the answer time is kept here.
    void OnKeepAliveAnswered(int index) override
    {
        // The keep-alive timer compares this time with the current tick to find a dead connection.
        if (index >= 0 && index < 2)
            hub_->lastKeepAliveAnswer_[index].store(hub_->Tick());
    }
    // The commands themselves wait in the trade store; this message just makes DrainServerCommands
    // fetch them.
    void OnCommandsQueued() override { platform::PostWindowMessage(hub_, platform::msg::TradeQueue); }
    void OnLoginInfo(int index, int result, std::unique_ptr<LoginAnswerBlock> block) override
    {
        Post(index == 0 ? kLogin0 : kLogin1, index, 0, result, std::move(block));
    }
    void OnPushMessage(int type, const QString& text) override
    {
        platform::PostWindowMessage(hub_, platform::msg::PushNotice, static_cast<platform::WPARAM>(type), 0,
                                    std::make_unique<platform::ValuePayload<QByteArray>>(text.toUtf8()));
    }

private:
    void Post(uint32_t message, int index, platform::LPARAM lParam, int result = 0,
              std::unique_ptr<LoginAnswerBlock> block = {})
    {
        if (index < 0 || index > 1)
            return;
        auto p = std::make_unique<Posted>();
        // CloseSession raises this number. A message posted under 3 and handled after the close
        // finds 4 and is dropped by OnWindowMessage.
        p->generation = hub_->generation_[index].load();
        p->result = result;
        p->block = std::move(block);
        platform::PostWindowMessage(hub_, message, static_cast<platform::WPARAM>(index), lParam, std::move(p));
    }
    CPelmoraDlg* hub_;
};

CPelmoraDlg::CPelmoraDlg(CTradeData* tradeData, IHubLoginView* loginView, HubTimings timings)
    : tradeData_(tradeData),
      loginView_(loginView),
      timings_(timings),
      handler_(std::make_unique<Handler>(this)),
      timers_([this](int id) { OnTimer(id); }),
      tick_([] { return platform::TickCount(); }),
      random_([] { return static_cast<int>(QRandomGenerator::global()->bounded(1 << 15)); })
{
    // handler_ is created in the initializer list, so it exists before the session receives its
    // raw pointer.
    session_ = CVuZovSession::Open(handler_.get());
    session_->SetTradeData(tradeData_);
    // The local clock in milliseconds serves until the server clock timer first overwrites it.
    serverTimeMs_ = QDateTime::currentSecsSinceEpoch() * 1000;
    deviceReportSend_ = SendDeviceReportInBackground;
    notices_ = std::make_unique<TradeNoticeCenter>(tradeData_);
    notices_->RegisterWindow(this);
    ObserveMarketStores();
}

void CPelmoraDlg::SetDeviceReportTarget(std::function<QString()> url, QString version)
{
    deviceReportUrl_ = std::move(url);
    deviceReportVersion_ = std::move(version);
}

CConfig* CPelmoraDlg::ConfigOrGlobal() const { return config_ ? config_ : GetConfig(); }

void CPelmoraDlg::ReadServerCount()
{
    // Without a configuration set on the hub, the host lists handed over before stay in use.
    if (!config_)
        return;
    const std::vector<HubHost> trade = ReadTradeHosts(config_->GetTradeServerListPath());
    std::vector<HubHost> message = ReadMessageHosts(config_->GetServerIniPath());
    const int start = ChooseStartServer(trade, config_->GetSavedTradeHost(), config_->m_nSavedTradePort, random_);
    // Host positions count from 1. With 3 hosts and a random 7 the start is 7 % 3 + 1 = 2; an
    // empty list takes 1, which also avoids a division by zero.
    const int messageStart = message.empty() ? 1 : (random_() & 0x7fff) % static_cast<int>(message.size()) + 1;
    for (int c = 0; c < 2; ++c) {
        // This resets the bookkeeping and disconnects nothing. AllHostsFailed therefore closes the
        // trade session before it calls here, since CloseSession does not disconnect a connection
        // already marked Idle.
        sessionState_[c] = Idle;
        connectTries_[c] = 0;
    }
    SetTradeHosts(trade, start);
    SetMessageHosts(std::move(message), messageStart);
}

// The environment's certificate file, read before every connect so an
// edited file counts at the next attempt.
void CPelmoraDlg::LoadTrustedCertificates()
{
    if (config_) {
        const QString path = config_->GetTrustedCaFile();
        if (!path.isEmpty()) {
            // A pipe or a device in the file's place must neither block the
            // login nor fill the memory.
            if (std::optional<QByteArray> pem = ReadTrustedCertificateFile(path))
                trustedPem_ = std::move(*pem);
        }
    }
    // When the file could not be read, trustedPem_ still holds what an earlier read gave, and that
    // is passed on again.
    if (!trustedPem_.isEmpty())
        session_->SetTrustedCertificates(trustedPem_);
}

bool CPelmoraDlg::SaveHandInfo()
{
    CClientStore* store = listCache_ ? listCache_ : CClientStore::GetInstance();
    // The store receives the MD5 text of the token instead of the token itself, and an empty text
    // when there is no token.
    const QString session = sessionToken_.isEmpty() ? QString() : Md5HexString(sessionToken_);
    return store->SaveUserHandInfo(session, static_cast<int>(accountId_),
                                   static_cast<int>(tradeData_->GetFirstServerTime())) != 0;
}

void CPelmoraDlg::ReloadAllLists()
{
    // In a running session the StartLogin below returns at once, because the state is not Idle
    // yet. The posted disconnect then reaches OnDisconnect, whose countdown starts the login that
    // loads the lists anew.
    platform::PostWindowMessage(this, kDisconnect0, 0);
    reloginButtonVisible_ = false;
    StartLogin(false);
    WriteLog(1, "Request all indent list.");
}

CPelmoraDlg::~CPelmoraDlg()
{
    ShutDownSpeedTest();
    timers_.KillAll();
    // The session holds the raw pointer to handler_, so it is closed here, while the members still
    // exist.
    session_->Close();
}

void CPelmoraDlg::SetTradeHosts(std::vector<HubHost> hosts, int startIndex)
{
    // Counted before the move, which takes the entries out of hosts. A start outside 1 to count
    // falls back to 1, also for an empty list; ConnectHost then treats that position as unusable.
    const int count = static_cast<int>(hosts.size());
    hosts_[0] = std::move(hosts);
    hostIndex_[0] = (startIndex >= 1 && startIndex <= count) ? startIndex : 1;
}

void CPelmoraDlg::SetMessageHosts(std::vector<HubHost> hosts, int startIndex)
{
    const int count = static_cast<int>(hosts.size());
    hosts_[1] = std::move(hosts);
    hostIndex_[1] = (startIndex >= 1 && startIndex <= count) ? startIndex : 1;
}

platform::LRESULT CPelmoraDlg::OnWindowMessage(const platform::WindowMessage& m)
{
    // The wParam is a connection number just for the connection messages; others carry a flag, a
    // type or even a pointer in it. That is why the range is tested only together with a Posted
    // payload.
    const int connection = static_cast<int>(m.wParam);
    const auto* posted = dynamic_cast<const Posted*>(m.payload);
    // Messages the hub posts to itself, such as the disconnect after a keep-alive time-out, have
    // no Posted payload and skip the generation test.
    if (posted && (connection < 0 || connection > 1 || posted->generation != generation_[connection].load()))
        return 0;  // from a connection closed since
    switch (m.message) {
    case kStartLogin:
        StartLogin(m.wParam == 1);
        return 0;
    case kConnect0:
    case kConnect1:
        OnConnect(connection, m.lParam == 0);
        return 0;
    case kDisconnect0:
    case kDisconnect1:
        OnDisconnect(connection);
        return 0;
    case kLogin0:
    case kLogin1:
        OnLogin(connection, posted ? posted->result : 0, posted ? posted->block.get() : nullptr);
        return 0;
    case kKickOut:
        OnKickOut(connection, static_cast<int>(m.lParam));
        return 0;
    case platform::msg::SpeedTestResult:
        return OnSpeedTestResult(m.lParam);
    case platform::msg::TradeQueue:
        DrainServerCommands();
        return 0;
    case platform::msg::Notify:
        OnDataUpdate(static_cast<int>(m.wParam), static_cast<int64_t>(m.lParam));
        return 0;
    case platform::msg::PushNotice:
        if (const auto* text = dynamic_cast<const platform::ValuePayload<QByteArray>*>(m.payload); text && pushedNotices_)
            pushedNotices_->OnPushNotice(static_cast<int>(m.wParam), text->value.toStdString());
        return 0;
    case platform::msg::ClosePopupNotice:
        if (pushedNotices_)
            pushedNotices_->OnClosePopup(static_cast<int64_t>(m.wParam));
        return 0;
    case platform::msg::SwitchLoginReal:
    case platform::msg::SwitchLoginDemo:
        OnSwitchLoginMessage(m);
        return 0;
    case platform::msg::TradeNotice:
        // The notice travels as a pointer inside wParam, so it has to stay alive until this case
        // is done; a 0 is ignored.
        if (const auto* item = reinterpret_cast<const TradeNoticeItem*>(m.wParam)) {
            if (GetLogLevel() >= 3)  // the line is built only when it is written
                WriteLogText(3, QStringLiteral("Trade notice %1: %2").arg(item->TitleIn(0), item->TextIn(0)));
            views_->OnTradeNotice(*item);
        }
        return 0;
    case platform::msg::HubLayoutRefresh:
        RestoreTradePanelPlace();
        return 0;
    case platform::msg::DownloadDone:
        if (liveSchedule_ && m.wParam == 1)
            liveSchedule_->OnListReady(static_cast<int>(m.lParam));
        return 0;
    default:
        // Account linking gets the first chance at messages not handled above, and the hook sees
        // those it did not take.
        if (linking_ && linking_->OnMessage(m))
            return 0;
        if (messageHook_)
            messageHook_(m);
        return 0;
    }
}

void CPelmoraDlg::StartLogin(bool cancel)
{
    if (cancel) {
        loginView_->SetLoginStep(-1, 1, 0);
        WriteLog(1, "Reset.");
        CloseTradeWindows();
        CloseBothSessions();
        ResetTradeSession();
        autoRelogin_ = false;
        timers_.Kill(kTimerRelogin);
        // CloseBothSessions has set the state to 0 by now, so the view is told 0.
        loginView_->SetLoginUiState(loginUiState_);
        return;
    }
    // A login under way or already done is left alone; a restart has to close the session first.
    if (sessionState_[0] != Idle)
        return;
    // The first login of a run comes without a reset before it.
    CDlgTradeSetting::LoadSettings(*tradeData_);
    serverEnded_ = false;
    endReason_ = 0;
    timers_.Kill(kTimerRelogin);
    timers_.Kill(kTimerMessageRetry);
    reloginButtonVisible_ = false;
    loginUiState_ = 1;
    loginView_->SetLoginUiState(loginUiState_);
    loginView_->SetLoginStep(-1, 0, 0);
    // The current host counts as the first try. NextHost adds one for each further host, so a pass
    // over 3 hosts ends when the count reaches 4.
    connectTries_[0] = 1;
    sessionState_[0] = Connecting;
    ConnectHost(0);
}

// Connects the current host; an unusable entry counts as a failed connect.
void CPelmoraDlg::ConnectHost(int connection)
{
    const int count = static_cast<int>(hosts_[connection].size());
    const int index = hostIndex_[connection];
    if (index < 1 || index > count || !UsableHost(hosts_[connection][index - 1])) {
        WriteLog(1, "Unusable server entry %d skipped", index);
        // OnConnect ignores news in any state but Connecting, so the state is set before the
        // failure is reported. OnConnect then comes back here for the next host; the rising try
        // count ends this recursion after one pass of the list.
        sessionState_[connection] = Connecting;
        OnConnect(connection, false);
        return;
    }
    const HubHost& h = hosts_[connection][index - 1];
    sessionState_[connection] = Connecting;
    LoadTrustedCertificates();
    HubProxySettings proxy = proxy_ ? proxy_() : HubProxySettings{};
    if (proxy.type < PROXY_NONE || proxy.type > PROXY_HTTP || proxy.port < 0 || proxy.port > 65535) {
        WriteLog(1, "Proxy type %d unknown: connecting directly", proxy.type);
        // The reset also drops the proxy's host, port, user and password, so nothing of the
        // unusable setting reaches the connect below.
        proxy = {};
    }
    WriteLog(1, "Connect IP:%s Port:%d!", h.host.toUtf8().constData(), h.port);
    session_->Connect(connection, h.host, static_cast<uint16_t>(h.port), static_cast<PROXY_TYPE>(proxy.type),
                      proxy.host, static_cast<uint16_t>(proxy.port), proxy.user, proxy.password);
    proxy.password.fill(QLatin1Char('\0'));
    if (connection == 0)
        loginView_->SetLoginStep(0, 2, 0);
}

// Moves to the next host of the pass; false once every host was tried.
bool CPelmoraDlg::NextHost(int connection)
{
    const int count = static_cast<int>(hosts_[connection].size());
    // Wraps around the list, whose positions count from 1. With 3 hosts and a start at 2 the pass
    // tries 2, 3 and 1; the next call returns false with the position back at 2, where a later
    // pass begins.
    hostIndex_[connection] = count > 0 ? hostIndex_[connection] % count + 1 : 1;
    ++connectTries_[connection];
    return connectTries_[connection] <= count;
}

void CPelmoraDlg::OnConnect(int connection, bool ok)
{
    // A late or repeated connect answer finds another state and is dropped.
    if (sessionState_[connection] != Connecting)
        return;
    WriteLog(3, "OnConnect socket=%d, nCode=%d", connection, ok ? 0 : 1);
    if (connection == 1) {
        OnMessageConnect(ok);
        return;
    }
    if (ok) {
        sessionState_[connection] = Connected;
        loginView_->SetLoginStep(0, 3, 0);
        QMR7_USERLOGIN login;
        const QString phone = loginView_->PhoneLoginNumber();
        if (phone.isEmpty()) {
            login.account = loginView_->AccountText();
        } else {
            // A phone login uses the number with the prefix 86 as the account and gives the same
            // text as the phone account.
            login.loginType = kLoginTypePhone;
            login.account = QStringLiteral("86") + phone;
            login.phoneAccount = login.account;
        }
        login.password = loginView_->PasswordText();
        login.mac = GetMacAddressText();
        // The configuration's company is copied into the store first, because the login record
        // below reads it from there. A text that is not a number gives 0.
        if (config_)
            tradeData_->SetCompanyId(config_->GetCompanyId().toInt());
        login.companyId = static_cast<uint32_t>(tradeData_->GetCompanyId());
        login.time = QDateTime::currentSecsSinceEpoch();
        tradeData_->SetLoginAccount(login.account);
        tradeData_->SetPassword(login.password);
        session_->Login2(login);
        login.password.fill(QLatin1Char('\0'));
        // From here until the login answer the state stays Connected, which is how the time-out
        // recognises a login that hangs. OnLogin or OnUserLoginInfo stops the timer.
        timers_.Set(kTimerLoginTimeout, timings_.loginTimeoutMs);
        loginView_->SetLoginStep(0, 5, 0);
        if (tradeConnected_)
            tradeConnected_();
        return;
    }
    WriteLog(1, "OnConnect Fail! socket=%d", connection);
    // Brings the connection back to Idle and raises its generation, so remaining news of the
    // failed host cannot be taken for the next one's.
    CloseSession(connection);
    if (NextHost(connection)) {
        ConnectHost(connection);
        return;
    }
    AllHostsFailed(false);
}

void CPelmoraDlg::ConnectMessageServer()
{
    timers_.Kill(kTimerMessageRetry);
    // A connection still under way is given up first: news of it already
    // queued must not pass for the new connection's.
    CloseSession(1);
    connectTries_[1] = 1;
    ConnectHost(1);
}

void CPelmoraDlg::OnMessageConnect(bool ok)
{
    if (ok) {
        sessionState_[1] = Connected;
        timers_.Kill(kTimerMessageRetry);
        // Without the web token the session waits for it, without a time-out:
        // the wait is the web login's, not the message server's.
        if (!SendMessageLogin()) {
            // Logs the wait once, although the timer asks again at each step; SendMessageLogin
            // clears the mark when a token has come.
            if (!std::exchange(tokenWaitLogged_, true))
                WriteLog(1, "Message server: waiting for the web login's token");
            timers_.Set(kTimerTokenWait, timings_.countdownStepMs);
        }
        return;
    }
    WriteLog(1, "OnConnect Fail! socket=%d", 1);
    CloseSession(1);
    if (NextHost(1)) {
        ConnectHost(1);
        return;
    }
    // The pass failed: a new one after the countdown, whatever the trade session does.
    connectTries_[1] = 0;
    // Counted down by one at each timer step; at 0 OnTimer calls ConnectMessageServer, which
    // begins a pass with the try count at 1.
    msgReconnectCountdown_ = kMessageRetrySeconds;
    timers_.Set(kTimerMessageRetry, timings_.countdownStepMs);
}

// False while the web login has no token yet.
bool CPelmoraDlg::SendMessageLogin()
{
    const WebLoginToken t = webToken_ ? webToken_() : WebLoginToken{};
    if (t.token.isEmpty())
        return false;
    session_->LoginMsgSvr(1, t.time, t.token, loginView_->AccountText().toUtf8(),
                          QByteArray::number(tradeData_->GetCompanyId()),
                          demo_ ? QByteArrayLiteral("demo") : QByteArrayLiteral("real"));
    tokenWaitLogged_ = false;
    // A silent message server counts as a refused login.
    timers_.Set(kTimerLoginTimeout + 1, timings_.loginTimeoutMs);
    return true;
}

// Loss, refused or silent login of the message session: the trade session
// is left alone and a new pass follows while it is logged in.
void CPelmoraDlg::MessageSessionLost()
{
    CloseSession(1);
    connectTries_[1] = 0;
    msgReconnectCountdown_ = kMessageRetrySeconds;
    timers_.Kill(kTimerMessageRetry);
    if (sessionState_[0] == LoggedIn)
        timers_.Set(kTimerMessageRetry, timings_.countdownStepMs);
}

// `dropped`: the last host's connection dropped during the login rather
// than failing to connect.
void CPelmoraDlg::AllHostsFailed(bool dropped)
{
    if (config_) {
        config_->m_bAllServersFailed = true;
        // A failed pass over the backup list ends here. LogoutAndReset leaves autoRelogin_ as it
        // was, so it can still decide between a countdown and the plain failure step.
        if (config_->m_bBackupListInUse) {
            LogoutAndReset();
            loginView_->SetLoginUiState(loginUiState_);
            if (autoRelogin_)
                StartRandomRelogin();
            else if (dropped)
                loginView_->SetLoginStep(0, 4, 1);
            return;
        }
        if (config_->m_bBackupListAllowed) {
            // The switch to the backup list happens once: with this flag set, the next failed pass
            // takes the branch above. This branch reads the hosts and informs the view, but
            // connects nothing itself.
            config_->m_bBackupListInUse = true;
            CloseSession(0);
            ReadServerCount();
            loginView_->OnTypeStates(0);
            WriteLog(1, "Login With backini!");
            return;
        }
    }
    if (autoRelogin_) {
        // Both callers have closed the trade connection, so it is Idle, as the relogin timer
        // requires before it counts.
        StartRandomRelogin();
        return;
    }
    LogoutAndReset();
    loginView_->SetLoginUiState(loginUiState_);
    loginView_->SetLoginStep(0, 4, 1);
}

void CPelmoraDlg::OnDisconnect(int connection)
{
    if (connection != 0) {
        MessageSessionLost();
        return;
    }
    WriteLog(1, "CPelmoraDlg::OnDisconnect!");
    // These lists belong to the command classes rather than to the hub, so closing the session
    // would not empty them and the next login would find them still filled.
    CGroupSymbolListAckCmd::FreeList();
    CGroupTradeTimeListAckCmd::FreeList();
    // OnUserLoginInfo sets this flag once an account is in. When it is set, the loss ends a
    // session and a countdown follows; when it is not, the connection dropped during a first login
    // and the next host is tried.
    if (autoRelogin_) {
        WriteLog(1, "Reset.");
        CloseTradeWindows();
        CloseBothSessions();
        ResetTradeSession();
        // Idle: the login dialog then knows the next logged-in state is a
        // reconnect, which needs no new market-data test.
        loginUiState_ = 0;
        loginView_->SetLoginUiState(loginUiState_);
        StartRandomRelogin();
        return;
    }
    CloseSession(0);
    if (NextHost(0)) {
        sessionState_[0] = Connecting;
        ConnectHost(0);
        return;
    }
    AllHostsFailed(true);
}

void CPelmoraDlg::OnLogin(int connection, int result, const LoginAnswerBlock* block)
{
    // A login answer counts while the connection waits for one. A second accepted answer finds
    // LoggedIn and is dropped.
    if (sessionState_[connection] != Connected)
        return;
    if (connection == 0 && !block && result == 0)
        return;  // a bare accepted result says nothing on the trade connection
    // The account and login record are stored before the result is looked at, so a refused login
    // updates them too.
    if (connection == 0 && block) {
        tradeData_->UpdateAccountFromItem(&block->account);
        tradeData_->UpdateLoginRecord(&block->user);
    }
    timers_.Kill(kTimerLoginTimeout + connection);
    if (result == 0) {
        sessionState_[connection] = LoggedIn;
        timers_.Set(kTimerKeepAlive0 + connection, timings_.keepAliveMs);
        if (connection != 0)
            return;
        loginView_->SetLoginStep(0, 6, 0);
        if (const int i = hostIndex_[0] - 1; i >= 0 && i < static_cast<int>(hosts_[0].size()))
            SetServerInUse(kSpeedTestTradeServers, hosts_[0][i].host, hosts_[0][i].port);  // speed tests mark it current
        // The block cannot be null here: on the trade connection a result of 0 without one has
        // returned at the top.
        WriteLog(2, "OnLogin id(%u) ret(%d) len(%d)", block->id, result, 1177);
        tradeData_->ClearAll();
        session_->InitLoginInfo();
        return;
    }
    if (connection != 0) {
        MessageSessionLost();
        return;
    }
    RefuseLogin(result);
}

void CPelmoraDlg::RefuseLogin(int result, bool endsWithoutRelogin)
{
    loginView_->SetLoginStep(0, 7, result);
    WriteLog(1, "Reset.");
    CloseTradeWindows();
    CloseBothSessions();
    ResetTradeSession();
    loginView_->SetLoginUiState(loginUiState_);
    if (endsWithoutRelogin)
        return;  // the server ended it for good: no countdown, no button
    // The reset above does not clear this flag. A refused automatic login thus counts down to
    // another try, while a refused first login leaves the user a login button.
    if (autoRelogin_)
        StartFixedRelogin();
    else {
        reloginButtonText_ = kTextLogin;
        reloginButtonVisible_ = true;
    }
}

void CPelmoraDlg::SetTradeViews(IHubTradeViews* views)
{
    // The base views must stay first in the list, so the parts are taken out and added again
    // behind the new base. With A, X, Y in the list and B as the new base, the result is B, X, Y.
    // Parts() is copied first, as the loop removes entries.
    std::vector<IHubTradeViews*> later = viewParts_.Parts();
    for (IHubTradeViews* part : later)
        viewParts_.Remove(part);
    if (views)
        viewParts_.Add(views);
    for (IHubTradeViews* part : later)
        if (part != baseViews_)
            viewParts_.Add(part);
    baseViews_ = views;
}

void CPelmoraDlg::RefreshTradeDialogsSkin()
{
    views_->ApplyTradeSkin();
    shell_->RefreshTradeDialogsSkin();
}

void CPelmoraDlg::CloseTradeWindows()
{
    if (gui_)
        gui_->CloseTradeWindows();
    shell_->ClearAccountSwitched();
}

void CPelmoraDlg::StartRandomRelogin()
{
    // Gives 5 to 20 steps; a random 37 gives 37 % 16 + 5 = 10. Clients cut off at the same moment
    // therefore tend to come back at different times.
    reloginCountdown_ = (random_() & 0x7fff) % 16 + 5;
    timers_.Set(kTimerRelogin, timings_.countdownStepMs);
    reloginButtonText_ = kTextReloginRandom;
    reloginButtonVisible_ = true;
    loginView_->SetLoginStep(0, 13, 0);
}

void CPelmoraDlg::StartFixedRelogin()
{
    reloginCountdown_ = 10;
    timers_.Set(kTimerRelogin, timings_.countdownStepMs);
    reloginButtonText_ = kTextReloginFixed;
    reloginButtonVisible_ = true;
    loginView_->SetLoginStep(0, 13, 0);
}

void CPelmoraDlg::OnKickOut(int connection, int code)
{
    WriteLog(1, "Notify KickOut .code=%d", code);
    if (connection == 0)
        loginView_->SetLoginStep(0, 11, 0);
    WriteLog(1, "Reset.");
    CloseTradeWindows();
    CloseBothSessions();
    ResetTradeSession();
    autoRelogin_ = false;
    // These two are set after CloseBothSessions, which clears both of them.
    serverEnded_ = true;
    endReason_ = code != 0 ? 2 : 0;
    loginUiState_ = 0;
    loginView_->SetLoginUiState(loginUiState_);
    // With autoRelogin_ off no countdown runs, so the button is the user's way back in.
    reloginButtonText_ = kTextLogin;
    reloginButtonVisible_ = true;
    if (gui_)
        gui_->BackToLogin(code == 1 || code == 2 ? 26012 : code == 3 ? 62576 : 60027);
}

void CPelmoraDlg::DrainServerCommands()
{
    // Brackets the whole drain: the destructor ends the batch on every way out of the function.
    struct DigitsBatch {
        CTradeData* store;
        explicit DigitsBatch(CTradeData* s) : store(s) { store->BeginDigitsBatch(); }
        ~DigitsBatch() { store->EndDigitsBatch(); }
    } batch(tradeData_);
    while (CQmr7AckCmd* raw = tradeData_->PopCommand()) {
        // The popped command belongs to this loop and is freed at the end of its round, so
        // handlers must copy what they want to keep.
        std::unique_ptr<CQmr7AckCmd> cmd(raw);
        // Position and order updates leave every product's digits as they were.
        switch (cmd->code()) {
        case protocol::kCmdPositionAdd:
        case protocol::kCmdPositionUpdate:
        case protocol::kCmdOrderAdd:
        case protocol::kCmdOrderUpdate:
        case protocol::kCmdOrderCancel:
            break;
        default:
            tradeData_->ForgetBatchDigits();
        }
        switch (cmd->code()) {
        case protocol::kCmdUserLoginInfo:
            OnUserLoginInfo(static_cast<const CUserLoginInfoAckCmd&>(*cmd));
            break;
        case protocol::kCmdUserAccountList: {
            std::vector<QMR7_ACCOUNT_INFO> list;
            // When the list cannot be read, the accounts already stored stay as they are.
            if (static_cast<const CUserAccountListAckCmd&>(*cmd).GetList(list)) {
                for (const QMR7_ACCOUNT_INFO& a : list)
                    WriteLog(3, "CMD_USER_ACCOUNT_LIST account=%u group=%u", a.AccID, a.GroupID);
                tradeData_->SetAccountList(std::move(list));
            }
            break;
        }
        case protocol::kCmdAccountGet:
        case protocol::kCmdAccountUpdate:
            // The flag is true for the get answer alone: there a disabled current account ends the
            // session, whereas an update just stores the change.
            OnAccountCommand(*cmd, cmd->code() == protocol::kCmdAccountGet);
            break;
        case protocol::kCmdUserLogout:
        case protocol::kCmdUserLogout2: {
            const auto& c = static_cast<const CUserLogoutAckCmd&>(*cmd);
            // The comment is the server's text: passed as data, never as a format.
            WriteLogText(1, QStringLiteral("%1 , ret = %2, comment = %3.")
                                .arg(QLatin1String(cmd->code() == protocol::kCmdUserLogout ? "CMD_USER_LOGOUT"
                                                                                          : "CMD_USER_LOGOUT2"))
                                .arg(c.GetRet())
                                .arg(c.GetComment()));
            break;
        }
        case protocol::kCmdUserForceLogout: {
            // A guest session ignores the forced logout altogether and stays connected.
            if (isGuest_ && isGuest_())
                break;
            const auto& c = static_cast<const CUserForceLogoutAckCmd&>(*cmd);
            WriteLog(1, "CMD_USER_FORCE_LOGOUT, UserID = %u, Reason = %u ", c.GetUserID(), c.GetReason());
            // Closing the open session also empties the command queue, so the loop finds none of
            // the old account's commands after this one.
            OnKickOut(0, static_cast<int>(c.GetReason()));
            if (gui_)
                gui_->CloseTradePane();
            break;
        }
        case protocol::kCmdServerTime: {
            const int64_t time = static_cast<const CServerTimeAckCmd&>(*cmd).GetServerTime();
            WriteLog(3, "CMD_SERVER_GET_TIME(0x%x) , time = %lld . ", cmd->code(), static_cast<long long>(time));
            tradeData_->SetTradeServerClock(time);
            tradeData_->SetServerTime(time);
            SetTradeServerTime(time);  // the hub's clock; 0 leaves it alone
            break;
        }
        case protocol::kCmdKeepAlive:
            // The same time as in the handler's callback, for an answer that arrives as a queued
            // command.
            lastKeepAliveAnswer_[0].store(Tick());
            break;
        case protocol::kCmdCompanyGet: {
            const auto& c = static_cast<const CCompanyGetAckCmd&>(*cmd);
            WriteLog(3, "CMD_COMPANY_GET id(0x%x), ID=%d .", cmd->code(), static_cast<int>(c.GetCompanyID()));
            tradeDelaySeconds_ = c.GetTradeDelay();
            GetLoginUser()->tradeDelay = static_cast<uint8_t>(c.GetTradeDelay());
            break;
        }
        default:
            HandleDataCommand(*cmd);
            break;
        }
    }
}

void CPelmoraDlg::OnUserLoginInfo(const CUserLoginInfoAckCmd& cmd)
{
    QMR7_USERLOGININFO info;
    cmd.GetInfo(info);
    // Everything gathered for the previous login goes before the result is known, so a refused
    // login leaves no old lists, rules or download marks either.
    CGroupSymbolListAckCmd::FreeList();
    CGroupTradeTimeListAckCmd::FreeList();
    tradeRules_.clear();
    download_.listDownload = false;
    download_.symbolListComplete = false;
    download_.tradeTimeListComplete = false;
    if (listCache_)
        listCache_->InitTradeInfo(config_ ? config_->GetServerIniPath() : QString());
    // The token is a secret: never logged.
    WriteLogText(1, QStringLiteral("CMD_USER_LOGIN_INFO result=%1 id=%2 account=%3 group=%4 comment=%5")
                        .arg(info.result)
                        .arg(info.id)
                        .arg(info.account.AccID)
                        .arg(info.account.GroupID)
                        .arg(info.comment));
    // One report per login information: OnTimer stops this timer at its first tick.
    timers_.Set(kTimerDeviceReport, timings_.deviceReportDelayMs);
    tradeData_->SetCurrentAccount(info.account);
    // Keeps at most the first 32 characters; the store and SaveHandInfo work with this shortened
    // token.
    sessionToken_ = info.token.left(32);
    tradeData_->SetAccountSessionId(sessionToken_);
    accountId_ = info.account.AccID;
    groupId_ = info.account.GroupID;
    views_->ResetPanel();
    shell_->ClearStatusBarNotice();
    // The environment is settled by now: the strip's demo/real button follows it.
    if (switchingAccount_)
        RestoreSwitchedAccountHabits();
    else
        shell_->UpdateAccountModeText();
    // The frame takes the account's scheme as the dialogs did. The habits
    // are the account's after a switch or in a running workspace; a first
    // login's hidden frame gets it from the completion, which reads them.
    if (switchingAccount_ || shell_->MainFrameVisible())
        shell_->ApplyColorScheme();
    timers_.Kill(kTimerLoginTimeout);
    if (info.result != 0) {
        if (info.result == 14 && accountId_ != 0)
            session_->LogOut2(tradeData_->FindAccountInList(accountId_), tradeData_->GetCompanyId());
        // Result 36 ends the session without a relogin: the flag is turned off, and the second
        // argument of RefuseLogin suppresses both countdown and button. Other refusals leave
        // autoRelogin_ alone, so they may count down again.
        if (info.result == 36) {
            session_->LogOut2(tradeData_->FindAccountInList(accountId_), tradeData_->GetCompanyId());
            autoRelogin_ = false;
            serverEnded_ = false;
            endReason_ = 0;
        }
        RefuseLogin(info.result, info.result == 36);
        return;
    }
    tradeData_->ClearTradeLists();
    // The list versions are carried over the reset, unlike in ResetTradeSession, which drops them
    // with the rest of the download state.
    const protocol::QMR7_GROUP_LIST_VERSION_ITEM versions = download_.listVersion;
    download_ = {};
    download_.listVersion = versions;
    userId_ = info.login.userId;
    // From here on a lost trade connection leads to an automatic relogin instead of a try at the
    // next host.
    autoRelogin_ = true;
    sessionState_[0] = LoggedIn;
    timers_.Set(kTimerKeepAlive0, timings_.keepAliveMs);
    // The first keep-alive goes out at once; the timer would send it one interval later.
    session_->KeepLive(userId_);
}

void CPelmoraDlg::OnAccountCommand(const CQmr7AckCmd& cmd, bool disabledEnds)
{
    // The get and the update answer are two classes: cast to the one that came.
    QMR7_ACCOUNT_INFO account;
    if (cmd.code() == protocol::kCmdAccountUpdate)
        static_cast<const CAccountUpdateAckCmd&>(cmd).GetInfo(account);
    else
        static_cast<const CAccountGetAckCmd&>(cmd).GetInfo(account);
    tradeData_->SetAccount(&account);
    // Tells whether the answer concerns the account in use; other accounts are stored without a
    // kick-out or a notification.
    const bool current = tradeData_->UpdateCurrentAccount(&account);
    WriteLog(3, "%s account=%u enable=%u", disabledEnds ? "CMD_ACCOUNT_GET" : "CMD_ACCOUNT_UPDATE", account.AccID,
             account.Enable);
    if (disabledEnds && current && account.Enable == 0) {
        OnKickOut(0, 2);
        if (gui_)
            gui_->CloseTradePane();
    }
    // The value was taken before a possible kick-out, so observers hear of the change even when
    // the session has just ended.
    if (current)
        tradeData_->NotifyObservers(platform::notice::TradeAccountUpdated, 0);
}

void CPelmoraDlg::OnTimer(int id)
{
    switch (id) {
    case kTimerMarketClock:
        if (gui_)
            gui_->SetSvrTime(static_cast<uint64_t>(GetMarketTimeNow()) * 1000u);
        return;
    case kTimerServerTimePoll:
        session_->GetServerTime(0);
        return;
    case kTimerServerClock:
        serverTimeMs_ = GetServerTimeNow() * 1000;
        return;
    case kTimerDeviceReport:
        // Timers go on ticking until they are killed, so a single shot has to stop itself.
        timers_.Kill(kTimerDeviceReport);
        SendDeviceReport();
        return;
    case kTimerLoginTimeout:
        if (sessionState_[0] != Connected)
            return;
        // A held login: close it before trying the next host.
        CloseSession(0);
        // The login answer stayed out on every host of the pass. A countdown follows if an account
        // was in before; otherwise the user has to start again.
        if (!NextHost(0)) {
            WriteLog(4, " CPelmoraDlg::OnTimer DestroySocket");
            loginView_->SetLoginStep(0, 9, 0);
            if (autoRelogin_)
                StartFixedRelogin();
            return;
        }
        // CloseSession stopped this timer while the state was Connected, so it is set again for
        // the next host. A tick that comes while that host is still connecting does nothing.
        timers_.Set(kTimerLoginTimeout, timings_.loginTimeoutMs);
        ConnectHost(0);
        return;
    case kTimerLoginTimeout + 1:
        if (sessionState_[1] == Connected)
            MessageSessionLost();
        return;
    case kTimerTokenWait:
        // The connection was lost or has moved on since the wait began, so there is nothing left
        // to send the token to.
        if (sessionState_[1] != Connected) {
            timers_.Kill(kTimerTokenWait);
            return;
        }
        if (SendMessageLogin())
            timers_.Kill(kTimerTokenWait);
        return;
    case kTimerMessageRetry:
        if (--msgReconnectCountdown_ <= 0) {
            timers_.Kill(kTimerMessageRetry);
            ConnectMessageServer();
        }
        return;
    case kTimerRelogin:
        if (sessionState_[0] != Idle)
            return;
        timers_.Kill(kTimerRelogin);
        // A countdown of 10 starts the login at the tenth tick. The timer is set again in any
        // case, but its ticks return above while the connection is not Idle.
        if (--reloginCountdown_ == 0)
            StartLogin(false);
        timers_.Set(kTimerRelogin, timings_.countdownStepMs);
        return;
    case kTimerKeepAlive0:
    case kTimerKeepAlive1: {
        const int i = id - kTimerKeepAlive0;
        if (i == 0)
            session_->KeepLive(userId_);
        else
            session_->Keepalive(1);
        const uint32_t last = lastKeepAliveAnswer_[i].load();
        // A 0 means no answer since the connection was opened, so the time-out applies from the
        // first answer on. CloseSession puts the 0 back, which keeps an old answer time from
        // ending a new connection.
        if (last != 0 && platform::TickElapsed(last, Tick()) >= timings_.deadAfterMs) {
            WriteLog(4, "KEEPALIVE timeout DestroySocket");
            platform::PostWindowMessage(this, i == 0 ? kDisconnect0 : kDisconnect1, static_cast<platform::WPARAM>(i));
        }
        return;
    }
    default:
        return;
    }
}

void CPelmoraDlg::CloseSession(int connection)
{
    // The state at entry decides which timers run and whether a logout is due; the field itself
    // becomes Idle only at the end.
    const int state = sessionState_[connection];
    if (state == LoggedIn)
        timers_.Kill(kTimerKeepAlive0 + connection);
    if (state == Connected)
        timers_.Kill(kTimerLoginTimeout + connection);
    if (connection == 1)
        timers_.Kill(kTimerTokenWait);
    if (state == LoggedIn && connection == 0)  // the server hears of the logout before the link goes
        session_->LogOut2(tradeData_->FindAccountInList(accountId_), static_cast<uint32_t>(tradeData_->GetCompanyId()));
    if (state != Idle) {
        // Disconnecting before the generation rises means that whatever the session posts on the
        // way still has the old number and is dropped.
        session_->Disconnect(connection);
        // Everything the old connection posted carries the old generation.
        ++generation_[connection];
        // What it queued and was not handled yet goes with it (a late login
        // information would log the hub in again).
        if (connection == 0)
            while (tradeData_->PopCommandOwned()) {
            }
    }
    sessionState_[connection] = Idle;
    lastKeepAliveAnswer_[connection].store(0);
}

void CPelmoraDlg::StartClockTimers()
{
    timers_.Set(kTimerMarketClock, timings_.marketClockMs);
    timers_.Set(kTimerServerClock, timings_.serverClockMs);
    timers_.Set(kTimerServerTimePoll, timings_.serverTimePollMs);
}

void CPelmoraDlg::SendDeviceReport()
{
    QString url;
    QString version = deviceReportVersion_;
    // A target set on the hub wins over the one read from the settings. An empty address in either
    // case means that no report is sent.
    if (deviceReportUrl_) {
        url = deviceReportUrl_();
    } else {
        const DeviceReportTarget t = ReadDeviceReportTarget();
        url = t.url;
        version = t.version;
    }
    if (url.isEmpty() || !deviceReportSend_)
        return;
    const TradeLoginRecord& r = tradeData_->GetLoginRecord();
    deviceReportSend_(url, BuildDeviceReportBody(r.texts44[2], r.texts20[0], version));
}

void CPelmoraDlg::CloseBothSessions()
{
    timers_.Kill(kTimerMarketClock);
    timers_.Kill(kTimerServerTimePoll);
    timers_.Kill(kTimerServerClock);
    timers_.Kill(kTimerRelogin);
    timers_.Kill(kTimerMessageRetry);
    timers_.Kill(kTimerTokenWait);
    // Callers pass this state on to the login view themselves after the call; nothing is shown
    // from here.
    loginUiState_ = 0;
    // The keep-alive and login timers are not in the list above because CloseSession stops them
    // according to each connection's state.
    CloseSession(0);
    CloseSession(1);
    connectTries_[0] = connectTries_[1] = 0;
    serverEnded_ = false;
    endReason_ = 0;
}

// Has to run after CloseBothSessions: the logout sent there looks up accountId_ in the store's
// account list, and this method clears both.
void CPelmoraDlg::ResetTradeSession()
{
    userId_ = 0;
    switchingAccount_ = false;
    // Drops the list versions too, so the next login starts from the default ones.
    download_ = {};
    tradeRules_.clear();
    tradeDelaySeconds_ = 0;
    notices_->Clear();
    sessionToken_.fill(QLatin1Char('\0'));
    sessionToken_.clear();
    accountId_ = 0;
    groupId_ = 0;
    lastKeepAliveAnswer_[0].store(0);
    lastKeepAliveAnswer_[1].store(0);
    // Nothing of the old account may stay for the next one.
    GetInterfaceSymbol()->Clear();
    tradeData_->ClearAll();
    tradeData_->Reset();
    // The user's trade settings again, or a new user's defaults.
    CDlgTradeSetting::LoadSettings(*tradeData_);
    views_->UpdateAccountDialog();
}

void CPelmoraDlg::LogoutAndReset()
{
    WriteLog(1, "Reset.");
    CloseTradeWindows();
    CloseBothSessions();  // a logged-in session's logout goes out there, once
    ResetTradeSession();
}

void CPelmoraDlg::PassLoginUiState()
{
    // Values outside 0 to 3 are held back, and the view keeps the state it had.
    if (loginUiState_ >= 0 && loginUiState_ <= 3)
        loginView_->SetLoginUiState(loginUiState_);
}
