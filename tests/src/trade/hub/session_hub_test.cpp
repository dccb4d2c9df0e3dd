#include "hub_dealer_fixture.h"

#include "trade/hub/hub_device_report.h"
#include "trade/hub/hub_small_handlers.h"
#include "app/config/config.h"
#include "data/server_clock.h"
#include "platform/profile_ini.h"
#include "libs/gateway/ack_commands.h"
#include "libs/protocol/command_codes.h"
#include "libs/protocol/frame_codec.h"
#include "libs/protocol/record_codec.h"
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QScopeGuard>
#include <QSslServer>
#include <QSslSocket>
#include <QThread>

#include <atomic>
#include <map>
#include <memory>

namespace {

// Passes the hub's trade link through to the dealer and counts the frames the
// hub sends, by command: the dealer itself stops reading at the first logout.
class CountingTradeRelay {
public:
    CountingTradeRelay(const QSslConfiguration& serverTls, const QByteArray& dealerCertificate, quint16 dealerPort)
    {
        server_.setSslConfiguration(serverTls);
        QObject::connect(&server_, &QSslServer::pendingConnectionAvailable, [=, this] {
            while (QTcpSocket* hub = server_.nextPendingConnection())
                Relay(hub, dealerCertificate, dealerPort);
        });
        server_.listen(QHostAddress::LocalHost, 0);
    }
    HubHost Host() const { return {QStringLiteral("127.0.0.1"), server_.serverPort()}; }
    int Sent(uint16_t code) const { return sent_.count(code) ? sent_.at(code) : 0; }
    int hubLinksClosed() const { return hubLinksClosed_; }

private:
    void Relay(QTcpSocket* hub, const QByteArray& dealerCertificate, quint16 dealerPort)
    {
        auto* dealer = new QSslSocket(hub);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates({QSslCertificate(dealerCertificate)});
        dealer->setSslConfiguration(tls);
        auto early = std::make_shared<QByteArray>();  // what the hub sent before the dealer's link was up
        auto reader = std::make_shared<protocol::FrameReader>();
        auto fromHub = [this, hub, dealer, early, reader] {
            const QByteArray bytes = hub->readAll();
            reader->append(bytes);
            protocol::Frame frame;
            while (reader->next(frame) == protocol::FrameReader::Result::kFrame)
                ++sent_[frame.code];
            if (dealer->isEncrypted())
                dealer->write(bytes);
            else
                early->append(bytes);
        };
        QObject::connect(hub, &QTcpSocket::readyRead, hub, fromHub);
        QObject::connect(hub, &QTcpSocket::disconnected, hub, [this, hub, dealer, fromHub] {
            fromHub();
            ++hubLinksClosed_;
            dealer->disconnectFromHost();
            hub->deleteLater();
        });
        QObject::connect(dealer, &QSslSocket::encrypted, dealer, [dealer, early] {
            dealer->write(*early);
            early->clear();
        });
        QObject::connect(dealer, &QSslSocket::readyRead, dealer, [hub, dealer] { hub->write(dealer->readAll()); });
        QObject::connect(dealer, &QSslSocket::disconnected, hub, [hub] { hub->disconnectFromHost(); });
        dealer->connectToHostEncrypted(QStringLiteral("127.0.0.1"), dealerPort);
    }

    std::map<uint16_t, int> sent_;
    int hubLinksClosed_ = 0;
    QSslServer server_;  // last: its sockets go before what their handlers count into
};

TEST_F(HubAgainstDealer, ALoggedInResetSendsOneLogout)
{
    QSslConfiguration tls;
    ASSERT_NO_FATAL_FAILURE(DealerTls(&tls));
    CountingTradeRelay relay(tls, certificate_, server_->ports().trade);
    hub_->SetTradeHosts({relay.Host()});
    hub_->StartLogin(false);
    ASSERT_TRUE(WaitFor([&] { return hub_->sessionState(0) == LoggedIn; })) << view_.StepsText();
    hub_->LogoutAndReset();
    ASSERT_TRUE(WaitFor([&] { return relay.hubLinksClosed() == 1; }));
    EXPECT_EQ(relay.Sent(protocol::kCmdUserLogout2), 1);
}

// Closing both sessions leaves nothing of the last pass or the last end: the
// login window idle, no connect attempt counted, no server end.
TEST_F(HubAgainstDealer, ClosingBothSessionsForgetsTheLoginStateTheTriesAndTheServersEnd)
{
    LogIn();
    core_->ForceLogout(account_, 1);
    ASSERT_TRUE(WaitFor([&] { return hub_->serverEnded(); }));
    ASSERT_EQ(hub_->endReason(), 2);
    hub_->StartLogin(true);  // the login window's cancel
    EXPECT_FALSE(hub_->serverEnded());
    EXPECT_EQ(hub_->endReason(), 0);

    LogIn();
    ASSERT_NE(hub_->loginUiState(), 0);
    ASSERT_EQ(hub_->connectTries(0), 1);
    hub_->LogoutAndReset();
    EXPECT_EQ(hub_->loginUiState(), 0);
    EXPECT_EQ(hub_->connectTries(0), 0);
}

// Servers chosen in the speed test: the login window hears of the reset
// before the new login starts.
TEST_F(HubAgainstDealer, ChosenServersLogInAgainAfterTheLoginWindowHeardOfTheReset)
{
    LogIn();
    HubSmallHandlers handlers(hub_.get());
    view_.uiStates.clear();
    handlers.ReconnectWithChosenServers(false);
    EXPECT_TRUE(view_.uiStates.empty());
    EXPECT_EQ(hub_->sessionState(0), LoggedIn);

    handlers.ReconnectWithChosenServers(true);
    ASSERT_GE(view_.uiStates.size(), 2u);
    EXPECT_EQ(view_.uiStates[0], 0);
    EXPECT_EQ(view_.uiStates[1], 1);
    EXPECT_TRUE(WaitFor([&] { return hub_->sessionState(0) == LoggedIn; })) << view_.StepsText();
}

TEST_F(HubAgainstDealer, LogsInKeepsAliveAndLogsOut)
{
    hub_->SetTradeHosts({DealerHost()});
    hub_->StartLogin(false);
    ASSERT_TRUE(WaitFor([&] { return hub_->autoRelogin(); }));
    EXPECT_EQ(hub_->sessionState(0), LoggedIn);
    const std::vector<std::tuple<int, int, int>> expected = {{-1, 0, 0}, {0, 2, 0}, {0, 3, 0}, {0, 5, 0}, {0, 6, 0}};
    EXPECT_EQ(view_.steps, expected);
    ASSERT_TRUE(WaitFor([&] { return hub_->lastKeepAliveAnswer(0) != 0; }));

    hub_->LogoutAndReset();
    EXPECT_EQ(hub_->sessionState(0), Idle);
    EXPECT_EQ(hub_->lastKeepAliveAnswer(0), 0u);
}

TEST_F(HubAgainstDealer, RotatesFromTheStartHostAndStopsAfterOnePass)
{
    const HubHost closed2{QStringLiteral("127.0.0.1"), ClosedPort()};
    const HubHost closed3{QStringLiteral("127.0.0.1"), ClosedPort()};
    // Dealer as host 1: the third attempt logs in.
    hub_->SetTradeHosts({DealerHost(), closed2, closed3}, 2);
    hub_->StartLogin(false);
    ASSERT_TRUE(WaitFor([&] { return hub_->autoRelogin(); }));
    EXPECT_EQ(hub_->hostIndex(), 1);

    // Nothing usable: one pass, then the login ends.
    hub_->StartLogin(true);
    EXPECT_FALSE(hub_->autoRelogin());
    view_.steps.clear();
    hub_->SetTradeHosts({{QStringLiteral("0.0.0.0"), 0}, closed2, {QStringLiteral("127.0.0.1"), 70000}}, 2);
    hub_->StartLogin(false);
    ASSERT_TRUE(WaitFor([&] { return view_.HasStep(0, 4, 1); }));
    EXPECT_EQ(hub_->sessionState(0), Idle);
    EXPECT_EQ(std::count(view_.steps.begin(), view_.steps.end(), std::make_tuple(0, 2, 0)), 1);
}

TEST_F(HubAgainstDealer, ComesBackAfterADroppedConnection)
{
    hub_->SetTradeHosts({DealerHost()});
    hub_->StartLogin(false);
    ASSERT_TRUE(WaitFor([&] { return hub_->autoRelogin(); }));
    view_.steps.clear();
    core_->DropConnections(account_);
    ASSERT_TRUE(WaitFor([&] { return view_.HasStep(0, 13, 0); }));
    EXPECT_EQ(hub_->reloginButtonText(), 12024);
    EXPECT_EQ(hub_->sessionState(0), Idle);
    ASSERT_TRUE(WaitFor([&] { return hub_->sessionState(0) == LoggedIn && view_.HasStep(0, 6, 0); }));
}

TEST_F(HubAgainstDealer, ACancelStopsTheReloginCountdown)
{
    HubTimings t;
    t.countdownStepMs = 40;  // five steps: 200 ms
    MakeHub(t);
    LogIn();
    view_.steps.clear();
    core_->DropConnections(account_);
    ASSERT_TRUE(WaitFor([&] { return view_.HasStep(0, 13, 0); }));
    hub_->StartLogin(true);
    EXPECT_FALSE(hub_->autoRelogin());
    QDeadlineTimer settle(600);
    WaitFor([&] { return settle.hasExpired(); });
    EXPECT_FALSE(view_.HasStep(0, 2, 0));
    EXPECT_EQ(hub_->sessionState(0), Idle);
}

TEST_F(HubAgainstDealer, AnUpdateThatDisablesTheAccountOnlyUpdatesIt)
{
    LogIn();
    ASSERT_EQ(tradeData_.GetCurrentAccount().AccID, account_);
    ASSERT_EQ(tradeData_.GetCurrentAccount().Enable, 1);
    ASSERT_TRUE(core_->SetAccountEnabled(account_, false));
    ASSERT_TRUE(WaitFor([&] { return tradeData_.GetCurrentAccount().Enable == 0; }));
    EXPECT_EQ(hub_->sessionState(0), LoggedIn);
    EXPECT_TRUE(gui_.backToLogin.empty());
}

TEST_F(HubAgainstDealer, RefusedLoginsEndWithoutARelogin)
{
    const QString password = view_.password;
    const struct {
        const char* what;
        bool disable;
        int result;
    } cases[] = {{"wrong password", false, 1}, {"account disabled", true, 2}};
    for (const auto& c : cases) {
        view_.steps.clear();
        view_.password = c.disable ? password : QStringLiteral("wrong");
        ASSERT_TRUE(core_->SetAccountEnabled(account_, !c.disable));
        hub_->SetTradeHosts({DealerHost()});
        hub_->StartLogin(false);
        ASSERT_TRUE(WaitFor([&] { return view_.HasStep(0, 7, c.result); })) << c.what;
        EXPECT_EQ(hub_->reloginButtonText(), 12027) << c.what;
        EXPECT_TRUE(hub_->reloginButtonVisible()) << c.what;
        EXPECT_EQ(hub_->sessionState(0), Idle) << c.what;
        EXPECT_FALSE(hub_->autoRelogin()) << c.what;
    }
}

// A login information refused after a real login: result 5 counts down to a
// new login; 36 ends the session for good, with neither countdown nor button.
TEST_F(HubAgainstDealer, RefusedLoginInformationCountsDownUnlessTheServerEndedTheSession)
{
    const struct {
        uint8_t result;
        bool relogin;
    } cases[] = {{5, true}, {36, false}};
    for (const auto& c : cases) {
        ASSERT_NO_FATAL_FAILURE(LogIn());
        view_.steps.clear();
        QMR7_USERLOGININFO info;
        info.result = c.result;
        info.account.AccID = account_;
        protocol::Frame frame;
        frame.code = protocol::kCmdUserLoginInfo;
        frame.body = protocol::EncodeRecord(info);
        std::unique_ptr<CQmr7AckCmd> cmd = DecodeServerCommand(frame);
        ASSERT_TRUE(cmd);
        tradeData_.PushCommand(cmd.release());
        platform::SendWindowMessage(hub_.get(), platform::msg::TradeQueue);
        EXPECT_TRUE(view_.HasStep(0, 7, c.result));
        EXPECT_EQ(hub_->sessionState(0), Idle);
        EXPECT_EQ(hub_->autoRelogin(), c.relogin);
        EXPECT_EQ(hub_->reloginButtonVisible(), c.relogin) << int(c.result);
        EXPECT_EQ(view_.HasStep(0, 13, 0), c.relogin) << int(c.result);
        if (c.relogin) {
            EXPECT_EQ(hub_->reloginButtonText(), 12021);
            EXPECT_EQ(hub_->reloginCountdown(), 10);
            hub_->StartLogin(true);
        } else {
            WaitFor([] { return false; }, 200);  // twenty countdown steps: nothing starts
            EXPECT_EQ(hub_->sessionState(0), Idle);
        }
    }
}

// What a closed connection queued and the hub had not handled yet goes with
// it: a login information drained after a reset must not log the hub in again.
TEST_F(HubAgainstDealer, AResetDropsWhatTheClosedConnectionQueued)
{
    ASSERT_NO_FATAL_FAILURE(LogIn());
    QMR7_USERLOGININFO info;
    info.account.AccID = account_;
    protocol::Frame frame;
    frame.code = protocol::kCmdUserLoginInfo;
    frame.body = protocol::EncodeRecord(info);
    std::unique_ptr<CQmr7AckCmd> cmd = DecodeServerCommand(frame);
    ASSERT_TRUE(cmd);
    tradeData_.PushCommand(cmd.release());
    hub_->LogoutAndReset();
    EXPECT_EQ(tradeData_.QueuedCommandCount(), 0u);
    platform::SendWindowMessage(hub_.get(), platform::msg::TradeQueue);
    EXPECT_EQ(hub_->sessionState(0), Idle);
}

TEST_F(HubAgainstDealer, ForcedLogoutsGoBackToLoginWithTheirTextButNotForAGuest)
{
    const struct {
        uint32_t reason;
        int text;
    } cases[] = {{1, 26012}, {2, 26012}, {3, 62576}, {7, 60027}};
    for (const auto& c : cases) {
        gui_.backToLogin.clear();
        LogIn();
        core_->ForceLogout(account_, c.reason);
        ASSERT_TRUE(WaitFor([&] { return !gui_.backToLogin.empty(); })) << c.reason;
        EXPECT_EQ(gui_.backToLogin, std::vector<int>{c.text});
        EXPECT_FALSE(hub_->autoRelogin());
        EXPECT_EQ(hub_->sessionState(0), Idle);
        EXPECT_EQ(hub_->endReason(), 2);
    }

    guest_ = true;
    gui_.backToLogin.clear();
    LogIn();
    core_->ForceLogout(account_, 1);
    QDeadlineTimer settle(300);
    WaitFor([&] { return settle.hasExpired(); });
    EXPECT_TRUE(gui_.backToLogin.empty());
}

TEST_F(HubAgainstDealer, SessionDiesOnlyAfterThreeMinutesWithoutAnAnswer)
{
    // Keep-alives only when the test fires the timer; the login's own one
    // answers at a tick just before the 32-bit wrap.
    HubTimings t;
    t.keepAliveMs = 3600000;
    t.countdownStepMs = 10;
    MakeHub(t);
    std::atomic<uint32_t> now{0xFFFFFFF0u};
    hub_->SetTickSource([&] { return now.load(); });
    LogIn();
    ASSERT_TRUE(WaitFor([&] { return hub_->lastKeepAliveAnswer(0) == 0xFFFFFFF0u; }));

    now = 0xFFFFFFF0u + 179999u;
    hub_->OnTimer(CPelmoraDlg::kTimerKeepAlive0);
    ASSERT_TRUE(WaitFor([&] { return hub_->lastKeepAliveAnswer(0) == now.load(); }));
    EXPECT_EQ(hub_->sessionState(0), LoggedIn);

    view_.steps.clear();
    const uint32_t answered = now;
    now = answered + 180000u;
    hub_->OnTimer(CPelmoraDlg::kTimerKeepAlive0);
    ASSERT_TRUE(WaitFor([&] { return view_.HasStep(0, 13, 0); }));
    EXPECT_EQ(hub_->sessionState(0), Idle);
}

TEST_F(HubAgainstDealer, ConnectAnswerOfACancelledLoginIsNeverHandled)
{
    hub_->SetTradeHosts({DealerHost()});
    hub_->StartLogin(false);
    hub_->StartLogin(true);
    QDeadlineTimer settle(400);
    WaitFor([&] { return settle.hasExpired(); });
    EXPECT_FALSE(view_.HasStep(0, 3, 0));
    EXPECT_EQ(hub_->sessionState(0), Idle);
}

TEST_F(HubAgainstDealer, TheLogHoldsTheConnectLineButNoSecret)
{
    QTemporaryDir logDir;
    platform::SetDataDirForTesting(logDir.path());
    ASSERT_TRUE(QDir(logDir.path()).mkdir(QStringLiteral("log")));
    ASSERT_TRUE(SetLogFileName(QStringLiteral("hub.txt")));
    const QString path = GetLogFilePath();
    const int level = GetLogLevel();
    SetLogLevel(4);
    // The in-process dealer's own lines land in the same log.
    InstallQtMessageLog();
    LogIn();
    const QString token = hub_->sessionToken();
    hub_->LogoutAndReset();
    qInstallMessageHandler(nullptr);
    SetLogLevel(level);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray log = f.readAll();
    EXPECT_TRUE(log.contains("Connect IP:127.0.0.1 Port:")) << log.constData();
    EXPECT_TRUE(log.contains("Reset."));
    EXPECT_FALSE(log.contains(view_.password.toUtf8()));
    // The dealer sends a new random token at each login.
    ASSERT_EQ(token.size(), 32);
    EXPECT_FALSE(log.contains(token.toUtf8()));
    LogIn();
    EXPECT_NE(hub_->sessionToken(), token);
}

TEST_F(HubAgainstDealer, MessageSessionWaitsForTheTokenAndRetriesWithoutTouchingTrade)
{
    LogIn();
    // The shown main window connects the message session itself.
    ASSERT_TRUE(WaitFor([&] { return hub_->download().mainWindowShown; }, 20000));
    QByteArray token;
    const HubHost closed{QStringLiteral("127.0.0.1"), ClosedPort()};
    const HubHost message{QStringLiteral("127.0.0.1"), server_->ports().message};

    // A failed pass over two hosts: countdown, then a new pass at the next host.
    hub_->SetMessageHosts({closed, message}, 1);
    hub_->SetWebTokenSource([&] { return WebLoginToken{1700000000, token}; });
    token = "refused";
    hub_->ConnectMessageServer();
    ASSERT_TRUE(WaitFor([&] { return hub_->sessionState(1) == Connected; }));
    EXPECT_EQ(hub_->hostIndex(), 1);  // the trade host is untouched

    // A refused login closes the message session and retries; the right
    // token then logs in.
    ASSERT_TRUE(WaitFor([&] { return hub_->sessionState(1) == Idle; }));
    token = core_->IssueWebToken(account_);
    ASSERT_TRUE(WaitFor([&] { return hub_->sessionState(1) == LoggedIn; }, 10000));
    EXPECT_EQ(hub_->sessionState(0), LoggedIn);

    // No token yet: connected and waiting, logged in once it is stored.
    hub_->CloseSession(1);
    token.clear();
    hub_->SetMessageHosts({message});
    hub_->ConnectMessageServer();
    ASSERT_TRUE(WaitFor([&] { return hub_->sessionState(1) == Connected; }));
    QDeadlineTimer settle(100);
    WaitFor([&] { return settle.hasExpired(); });
    EXPECT_EQ(hub_->sessionState(1), Connected);
    token = core_->IssueWebToken(account_);
    ASSERT_TRUE(WaitFor([&] { return hub_->sessionState(1) == LoggedIn; }));
    ASSERT_TRUE(WaitFor([&] { return hub_->lastKeepAliveAnswer(1) != 0; }));
    EXPECT_EQ(hub_->sessionState(0), LoggedIn);
    EXPECT_TRUE(hub_->autoRelogin());
}

// A message connect asked for while the hub's news of the previous
// connection still waits in its queue (the main window shown during a pass):
// the news is the old connection's, and the new one logs in.
TEST_F(HubAgainstDealer, AMessageConnectAskedAgainIgnoresTheOldConnectionsQueuedNews)
{
    LogIn();
    ASSERT_TRUE(WaitFor([&] { return hub_->download().mainWindowShown; }, 20000));
    QSslConfiguration tls;
    ASSERT_NO_FATAL_FAILURE(DealerTls(&tls));
    // A server with the dealer's certificate on a thread of its own, so the
    // handshake ends while this thread, the hub's, does not run its loop.
    QThread serverThread;
    serverThread.start();
    auto* standIn = new QSslServer;
    standIn->moveToThread(&serverThread);
    std::atomic<bool> handshaken{false};
    quint16 port = 0;
    QMetaObject::invokeMethod(standIn, [&] {
        standIn->setSslConfiguration(tls);
        QObject::connect(standIn, &QSslServer::pendingConnectionAvailable, standIn, [&] {
            while (standIn->hasPendingConnections())
                standIn->nextPendingConnection();
            handshaken = true;
        });
        if (standIn->listen(QHostAddress::LocalHost, 0))
            port = standIn->serverPort();
    }, Qt::BlockingQueuedConnection);
    const auto stopServer = qScopeGuard([&] {
        QMetaObject::invokeMethod(standIn, [standIn] { delete standIn; }, Qt::BlockingQueuedConnection);
        serverThread.quit();
        serverThread.wait();
    });
    ASSERT_NE(port, 0);

    const QByteArray token = core_->IssueWebToken(account_);
    hub_->SetWebTokenSource([&] { return WebLoginToken{1700000000, token}; });
    hub_->SetMessageHosts({{QStringLiteral("127.0.0.1"), port}});
    hub_->ConnectMessageServer();
    QDeadlineTimer handshake(10000);
    while (!handshaken && !handshake.hasExpired())
        QThread::msleep(5);
    ASSERT_TRUE(handshaken);
    QThread::msleep(200);  // the gateway's news of it reaches the hub's queue

    hub_->SetMessageHosts({{QStringLiteral("127.0.0.1"), server_->ports().message}});
    hub_->ConnectMessageServer();
    // Well inside the login time-out: a login sent on the old connection's
    // news would wait for it.
    EXPECT_TRUE(WaitFor([&] { return hub_->sessionState(1) == LoggedIn; }, 10000));
}

// Without the web token the message session stays connected for it, past
// the login time-out, logs the wait once however often it waits, and logs
// in once the token is there.
TEST_F(HubAgainstDealer, MessageSessionWaitsForTheTokenPastTheLoginTimeOutAndLogsTheWaitOnce)
{
    HubTimings t;
    t.loginTimeoutMs = 1500;
    MakeHub(t);
    QTemporaryDir logDir;
    platform::SetDataDirForTesting(logDir.path());
    ASSERT_TRUE(QDir(logDir.path()).mkdir(QStringLiteral("log")));
    ASSERT_TRUE(SetLogFileName(QStringLiteral("hub.txt")));
    const int level = GetLogLevel();
    SetLogLevel(1);
    LogIn();
    ASSERT_TRUE(WaitFor([&] { return hub_->download().mainWindowShown; }, 20000));
    QByteArray token;
    hub_->SetWebTokenSource([&] { return WebLoginToken{1700000000, token}; });
    hub_->SetMessageHosts({{QStringLiteral("127.0.0.1"), server_->ports().message}});
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);
        hub_->CloseSession(1);
        hub_->ConnectMessageServer();
        ASSERT_TRUE(WaitFor([&] { return hub_->sessionState(1) == Connected; }));
        QDeadlineTimer past(t.loginTimeoutMs + 1000);
        WaitFor([&] { return past.hasExpired(); }, 10000);
        EXPECT_EQ(hub_->sessionState(1), Connected);
    }
    token = core_->IssueWebToken(account_);
    EXPECT_TRUE(WaitFor([&] { return hub_->sessionState(1) == LoggedIn; }));
    SetLogLevel(level);
    QFile f(GetLogFilePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().count("waiting for the web login's token"), 1);
    hub_.reset();
    platform::SetDataDirForTesting({});
}

TEST_F(HubAgainstDealer, AHeldLoginRotatesClosingEachConnectionAndGivesUpAfterAPass)
{
    HubTimings t;
    t.loginTimeoutMs = 300;
    t.countdownStepMs = 10;
    MakeHub(t);
    // A server with the dealer's certificate that never answers the login.
    QSslConfiguration tls;
    ASSERT_NO_FATAL_FAILURE(DealerTls(&tls));
    QSslServer held;
    held.setSslConfiguration(tls);
    int accepted = 0;
    QObject::connect(&held, &QSslServer::pendingConnectionAvailable, [&] {
        while (held.hasPendingConnections()) {
            held.nextPendingConnection();
            ++accepted;
        }
    });
    ASSERT_TRUE(held.listen(QHostAddress::LocalHost, 0));
    const HubHost h{QStringLiteral("127.0.0.1"), held.serverPort()};
    hub_->SetTradeHosts({h, h, h});
    hub_->StartLogin(false);
    ASSERT_TRUE(WaitFor([&] { return view_.HasStep(0, 9, 0); }));
    EXPECT_EQ(std::count(view_.steps.begin(), view_.steps.end(), std::make_tuple(0, 5, 0)), 3);
    EXPECT_EQ(accepted, 3);
    EXPECT_EQ(hub_->sessionState(0), Idle);
    EXPECT_FALSE(hub_->reloginButtonVisible());  // not logged in before: no countdown
}

}  // namespace

TEST(DeviceReport, BodyKeepsQuotesAndBackslashesInsideTheirStrings)
{
    const QByteArray body = BuildDeviceReportBody(QStringLiteral("138\"x"), QStringLiteral("a\\b"), QStringLiteral("123"));
    EXPECT_EQ(body, QByteArray(R"({"appName":"com.tebo.global","appVersion":"123","deviceType":"Zeva",)"
                               R"("loginname":"a\\b","phone":"138\"x"})"));
}

TEST_F(HubAgainstDealer, AfterTheLoginTheDeviceReportGoesOnceAndTheClocksRun)
{
    std::vector<std::pair<QString, QByteArray>> sent;
    hub_->SetDeviceReportTarget([] { return QStringLiteral("https://log.test/public/app/updateImei"); },
                                QStringLiteral("100"));
    hub_->SetDeviceReportSender([&](const QString& url, const QByteArray& body) { sent.emplace_back(url, body); });
    // An unknown proxy kind is a direct connection, not a failed one.
    hub_->SetProxySource([] { return HubProxySettings{7, QStringLiteral("127.0.0.1"), 1, {}, QStringLiteral("pw")}; });
    LogIn();
    ASSERT_TRUE(WaitFor([&] { return !sent.empty(); }));
    QCoreApplication::processEvents();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, QStringLiteral("https://log.test/public/app/updateImei"));
    EXPECT_TRUE(sent[0].second.contains(R"("appVersion":"100")")) << sent[0].second.constData();
    EXPECT_FALSE(sent[0].second.contains(view_.password.toUtf8()));

    hub_->OnTimer(CPelmoraDlg::kTimerServerTimePoll);
    ASSERT_TRUE(WaitFor([&] { return tradeData_.GetLatestServerTime() != 0; }));
    hub_->OnTimer(CPelmoraDlg::kTimerServerClock);
    EXPECT_NEAR(static_cast<double>(hub_->serverTimeMs()), static_cast<double>(GetServerTimeNow() * 1000), 1000.0);
    EXPECT_GT(hub_->serverTimeMs(), int64_t{1600000000} * 1000);
}

// The per-user list fails: the environment's list (with its trusted
// certificate named in the file) is tried once; when it fails too the
// first login ends.
TEST_F(HubAgainstDealer, BackupListIsTriedOnceAfterThePerUserListFails)
{
    QTemporaryDir install;
    platform::SetInstallDirForTesting(install.path());
    platform::SetDataDirForTesting(install.path());
    ASSERT_TRUE(QDir(install.path()).mkpath(QStringLiteral("config/u1")));
    const QString userList = install.filePath(QStringLiteral("config/u1/rurid.ini"));
    const QString envList = install.filePath(QStringLiteral("config/ruriddemo.ini"));
    const QString game = QStringLiteral("QVGAMESVR");
    platform::WriteProfileString(game, QStringLiteral("count"), QStringLiteral("1"), userList);
    platform::WriteProfileString(game, QStringLiteral("host1"), QStringLiteral("127.0.0.1"), userList);
    platform::WriteProfileString(game, QStringLiteral("port1"), QString::number(ClosedPort()), userList);
    platform::WriteProfileString(game, QStringLiteral("count"), QStringLiteral("1"), envList);
    platform::WriteProfileString(game, QStringLiteral("host1"), QStringLiteral("127.0.0.1"), envList);
    platform::WriteProfileString(game, QStringLiteral("port1"), QString::number(server_->ports().trade), envList);
    platform::WriteProfileString(QStringLiteral("TLS"), QStringLiteral("cafile"), QStringLiteral("dealer.pem"), envList);
    QFile pem(install.filePath(QStringLiteral("dealer.pem")));
    ASSERT_TRUE(pem.open(QIODevice::WriteOnly));
    pem.write(certificate_);
    pem.close();

    CConfig config;
    config.m_strUserName = QStringLiteral("u1");
    config.m_bDemo = 1;
    hub_ = std::make_unique<CPelmoraDlg>(&tradeData_, &view_, HubTimings{});  // no certificate but the file's
    hub_->SetConfig(&config);
    hub_->ReadServerCount();
    hub_->StartLogin(false);
    ASSERT_TRUE(WaitFor([&] { return !view_.typeStates.empty(); }));
    EXPECT_TRUE(config.m_bBackupListInUse);
    EXPECT_TRUE(config.m_bAllServersFailed);
    EXPECT_FALSE(view_.HasStep(0, 4, 1));
    hub_->StartLogin(false);  // the login window starts again
    ASSERT_TRUE(WaitFor([&] { return hub_->autoRelogin(); }));
    hub_->LogoutAndReset();

    // The backup list fails as well: no second switch, the login ends
    // without the step a dropped login would report.
    platform::WriteProfileString(game, QStringLiteral("port1"), QString::number(ClosedPort()), envList);
    hub_->ReadServerCount();
    view_.steps.clear();
    hub_->StartLogin(false);
    ASSERT_TRUE(WaitFor([&] { return view_.uiStates.size() >= 3 && hub_->sessionState(0) == Idle; }));
    EXPECT_EQ(view_.typeStates.size(), 1u);
    EXPECT_FALSE(view_.HasStep(0, 4, 1));
    platform::SetInstallDirForTesting({});
    platform::SetDataDirForTesting({});
}
