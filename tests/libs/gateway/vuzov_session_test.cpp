/*
 * Drives a gateway session over loopback TLS against a scripted dealer and checks what it reports.
 * The fixture starts the peer first, then opens the session and gives it its queue and trusted
 * certificate before a test connects. Slot 0 carries the trade connection and slot 1 the message
 * connection. Outcomes are read from the handler's text events, the last login block and the
 * command queue. The peer and the proxies live on the test thread, so they make progress while
 * WaitFor or Settle runs events.
 */
#include "libs/gateway/vuzov_session.h"

#include "gateway_fixture.h"
#include "test_dealer_peer.h"
#include "test_proxy.h"

#include <gtest/gtest.h>

#include <QHostAddress>

using namespace protocol;

namespace {

// Made once per process and shared by the tests. It names the loopback address because the session
// compares the host it connects to with the certificate.
const TestCertificate& DealerCertificate()
{
    static const TestCertificate cert =
        MakeTestCertificate(QStringLiteral("dealer"), QStringLiteral("IP:127.0.0.1,DNS:localhost"));
    return cert;
}

// The session is declared after the handler, queue and peer, so it is destroyed before them.
class GatewaySession : public ::testing::Test {
protected:
    void SetUp() override { Start(DealerCertificate(), DealerCertificate().certificatePem); }

    // The served and the trusted certificate are separate arguments so that a test can make them
    // disagree.
    void Start(const TestCertificate& served, const QByteArray& trusted)
    {
        peer = std::make_unique<TestDealerPeer>(served);
        // Port 0 lets the system pick a free port, which Connect reads back from the peer.
        ASSERT_TRUE(peer->listen(QHostAddress::LocalHost, 0));
        session = CVuZovSession::Open(&handler);
        session->SetTradeData(&tradeData);
        ASSERT_TRUE(session->SetTrustedCertificates(trusted));
    }

    // Also called in the middle of a test before a new Start, so it must work more than once. The
    // session is null if Start failed before opening it.
    void TearDown() override
    {
        if (session)
            session->Close();
        CGroupSymbolListAckCmd::FreeList();
        CGroupTradeTimeListAckCmd::FreeList();
    }

    void Connect(int index, const QString& host = QStringLiteral("127.0.0.1"))
    {
        session->Connect(index, host, peer->serverPort(), PROXY_NONE, {}, 0, {}, {});
    }

    // Returns true for any login answer, including a refusal. It clears neither the events nor
    // lastBlock, so a test that logs in again must do so first, or the waits end on old data.
    bool ConnectAndLogin(const QString& password = QLatin1String(TestDealerPeer::kPassword))
    {
        Connect(0);
        if (!WaitFor([&] { return handler.Has(QStringLiteral("connected 0")); }))
            return false;
        QMR7_USERLOGIN login;
        login.account = QStringLiteral("80001");
        login.password = password;
        session->Login2(login);
        return WaitFor([&] { return handler.lastBlock != nullptr; });
    }

    RecordingHandler handler;
    QueueTradeData tradeData;
    std::unique_ptr<TestDealerPeer> peer;
    std::unique_ptr<CVuZovSession> session;
};

TEST_F(GatewaySession, LogsInAndReceivesTheLoginBundleInOrder)
{
    ASSERT_TRUE(ConnectAndLogin());
    EXPECT_TRUE(handler.Has(QStringLiteral("logininfo 0 0")));
    EXPECT_EQ(handler.lastBlock->user.texts[0], QStringLiteral("80001"));
    EXPECT_EQ(handler.lastBlock->account.GetBalance(), 1000.0);
    // The trade login is told through slot 7 only.
    EXPECT_FALSE(handler.Has(QStringLiteral("login 0 0")));

    session->InitLoginInfo();
    // The peer sends nine frames, and each must arrive as one queued command.
    ASSERT_TRUE(WaitFor([&] { return tradeData.Size() == 9; }));
    std::vector<uint16_t> codes;
    for (const auto& c : tradeData.Drain())
        codes.push_back(c->code());
    EXPECT_EQ(codes, (std::vector<uint16_t>{0x1309, 0x1204, 0x130A, 0x1404, 0x2304, 0x1C05, 0x1224, 0x1218, 0x100D}));
    // The server time is handed to SetServerTime in addition to being queued as the last command.
    EXPECT_EQ(tradeData.serverTime, 1700000000);
    EXPECT_TRUE(handler.Has(QStringLiteral("queued")));

    session->KeepLive(501);
    ASSERT_TRUE(WaitFor([&] { return handler.Has(QStringLiteral("keepalive 0")); }));
    // A keep-alive answer is told to the handler and must not enter the command queue.
    EXPECT_EQ(tradeData.Size(), 0u);
}

TEST_F(GatewaySession, WrongPasswordIsToldThroughTheLoginInformationSlot)
{
    ASSERT_TRUE(ConnectAndLogin(QStringLiteral("wrong")));
    EXPECT_TRUE(handler.Has(QStringLiteral("logininfo 0 1")));
    EXPECT_EQ(handler.lastBlock->result, 1);
    // The space in the prefix matters: "logininfo 0 1" does not begin with "login ", so this
    // catches OnLoginResult events alone.
    for (const QString& e : handler.Events())
        EXPECT_FALSE(e.startsWith(QStringLiteral("login "))) << e.toStdString();
}

TEST_F(GatewaySession, PeerNotVerifiedFailsTheConnect)
{
    // The first certificate replaces the dealer's in the trusted set, so the chain check must
    // fail. The second is both served and trusted but names another host, so the name check has to
    // fail by itself.
    const TestCertificate other = MakeTestCertificate(QStringLiteral("other"), QStringLiteral("IP:127.0.0.1"));
    const TestCertificate elsewhere = MakeTestCertificate(QStringLiteral("elsewhere"), QStringLiteral("DNS:elsewhere.test"));
    const struct {
        const char* what;
        const TestCertificate* served;
        QByteArray trusted;
        QString host;
    } cases[] = {
        {"certificate not trusted", &DealerCertificate(), other.certificatePem, QStringLiteral("127.0.0.1")},
        {"host name not in the certificate", &elsewhere, elsewhere.certificatePem, QStringLiteral("127.0.0.1")},
        {"nobody listening", &DealerCertificate(), DealerCertificate().certificatePem, QString()},
    };
    for (const auto& c : cases) {
        // SetUp has already started a pair, so it is closed before each case starts its own. The
        // events are cleared after the close, so nothing from the old session can satisfy the
        // waits.
        TearDown();
        handler.Clear();
        Start(*c.served, c.trusted);
        if (c.host.isEmpty()) {
            // Read before close(), because serverPort() returns 0 once the server no longer
            // listens.
            const quint16 port = peer->serverPort();
            peer->close();
            session->Connect(0, QStringLiteral("127.0.0.1"), port, PROXY_NONE, {}, 0, {}, {});
        } else {
            Connect(0, c.host);
        }
        EXPECT_TRUE(WaitFor([&] { return handler.Has(QStringLiteral("failed 0")); })) << c.what;
        EXPECT_FALSE(handler.Has(QStringLiteral("connected 0"))) << c.what;
        EXPECT_FALSE(peer->ReceivedCode(kCmdUserLogin)) << c.what;
    }
}

TEST_F(GatewaySession, PagedSymbolListIsGatheredAndTheBufferDecodesAgain)
{
    ASSERT_TRUE(ConnectAndLogin());
    uint32_t offset = 0;
    std::vector<QMR7_DATA_SYMBOL> all;
    // Five symbols in pages of two need three rounds, with offsets 0, 2 and 4. The limit of 10
    // stops the loop if the finished flag never comes.
    for (int page = 0; page < 10; ++page) {
        session->GetGroupSymbolList(0, 3, offset);
        ASSERT_TRUE(WaitFor([&] { return tradeData.Size() == 1; }));
        // PopCommand gives up ownership, so the command is wrapped at once.
        std::unique_ptr<CQmr7AckCmd> command(tradeData.PopCommand());
        ASSERT_EQ(command->code(), kCmdGroupSymbolList);
        auto& list = static_cast<CGroupSymbolListAckCmd&>(*command);
        ASSERT_TRUE(list.Depack());
        std::vector<QMR7_DATA_SYMBOL> items;
        // GetList yields the rows of this page, while Depack adds them to the static buffer; both
        // results are compared after the loop.
        ASSERT_TRUE(list.GetList(items));
        all.insert(all.end(), items.begin(), items.end());
        offset = list.GetNextOffset();
        if (list.GetFinished())
            break;
    }
    ASSERT_EQ(all.size(), TestDealerPeer::kSymbolTotal);
    EXPECT_EQ(all[4], TestDealerPeer::Symbol(4));
    EXPECT_EQ(CGroupSymbolListAckCmd::m_s_uRevSize, TestDealerPeer::kSymbolTotal);
    EXPECT_EQ(CGroupSymbolListAckCmd::m_s_uAllSize, TestDealerPeer::kSymbolTotal);

    // The buffer as the list cache keeps it: length at 50, count at 58, total at 62.
    const unsigned char* buffer = CGroupSymbolListAckCmd::m_s_pList;
    ASSERT_NE(buffer, nullptr);
    auto u32At = [&](int at) {
        ByteReader r(reinterpret_cast<const char*>(buffer) + at, 4);
        return r.u32();
    };
    const uint32_t length = u32At(50);
    EXPECT_EQ(u32At(58), TestDealerPeer::kSymbolTotal);
    EXPECT_EQ(u32At(62), TestDealerPeer::kSymbolTotal);
    // Copied before FreeList, because the buffer belongs to the static list.
    const QByteArray saved(reinterpret_cast<const char*>(buffer), length);
    CGroupSymbolListAckCmd::FreeList();

    // Decodes from the saved bytes with the static buffer already freed, as after a restart, so
    // the result cannot lean on the download.
    CGroupSymbolListAckCmd cached(0);
    ASSERT_TRUE(cached.DecodeEx(reinterpret_cast<const unsigned char*>(saved.constData()), length));
    std::vector<QMR7_DATA_SYMBOL> again;
    ASSERT_TRUE(cached.GetList(again));
    EXPECT_EQ(again, all);
    EXPECT_EQ(CGroupSymbolListAckCmd::m_s_uAllSize, TestDealerPeer::kSymbolTotal);
}

TEST_F(GatewaySession, ForcedLogoutAndDropAreReported)
{
    ASSERT_TRUE(ConnectAndLogin());
    // Last() is null until the peer has recorded a finished handshake.
    ASSERT_TRUE(WaitFor([&] { return peer->Last() != nullptr; }));
    peer->Send(peer->Last(), kCmdUserForceLogout, 0, ForceLogoutBody{501, kForceLogoutOtherLogin});
    // A forced logout the client did not ask for arrives as a command in the queue, with its
    // reason.
    ASSERT_TRUE(WaitFor([&] { return tradeData.Size() == 1; }));
    std::unique_ptr<CQmr7AckCmd> command(tradeData.PopCommand());
    ASSERT_EQ(command->code(), kCmdUserForceLogout);
    EXPECT_EQ(static_cast<CUserForceLogoutAckCmd&>(*command).GetReason(), kForceLogoutOtherLogin);

    // Drops the connection from the dealer's side without a logout, which the handler must be told
    // about.
    peer->Last()->abort();
    EXPECT_TRUE(WaitFor([&] { return handler.Has(QStringLiteral("disconnected 0")); }));
}

TEST_F(GatewaySession, MalformedFramesCloseTheConnection)
{
    // The first case is written as raw bytes to break the frame itself. The other three are
    // properly encoded frames whose body does not fit the code, so they get past the framing and
    // must be rejected later.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"oversized length", QByteArray::fromHex("ffffff7f0117000000000000")},
        {"body not matching its code", EncodeFrame(kCmdPositionAdd, 0, QByteArray(10, 'x'))},
        {"keep-alive with a body", EncodeFrame(kCmdKeepAlive, 0, QByteArray(1, 'x'))},
        {"login answer with a short body", EncodeFrame(kCmdLoginAnswer, 0, QByteArray(3, '\0'))},
    };
    for (const auto& c : cases) {
        // Without this the "connected 0" of the previous round would end the wait inside
        // ConnectAndLogin at once.
        handler.Clear();
        ASSERT_TRUE(ConnectAndLogin()) << c.what;
        // Cleared again, so the "disconnected 0" awaited below comes from after this login.
        handler.Clear();
        ASSERT_TRUE(WaitFor([&] { return peer->Last() != nullptr; }));
        peer->Last()->write(c.bytes);
        EXPECT_TRUE(WaitFor([&] { return handler.Has(QStringLiteral("disconnected 0")); })) << c.what;
        // A malformed frame must not leave a command behind.
        EXPECT_EQ(tradeData.Size(), 0u) << c.what;
        // ConnectAndLogin waits for a non-null block, so the next round has to start without one.
        handler.lastBlock.reset();
    }
}

TEST_F(GatewaySession, DisconnectSendsTheQueuedLogoutThenSaysNothingMore)
{
    ASSERT_TRUE(ConnectAndLogin());
    session->LogOut2(9001, 1);
    session->Disconnect(0);
    // Anything recorded before this point is dropped; from here on the handler must stay silent
    // while the logout is still on its way.
    handler.Clear();
    ASSERT_TRUE(WaitFor([&] { return peer->ReceivedCode(kCmdUserLogout2); }));
    // The socket closes after the logout; that is not told to the handler.
    Settle(300);
    EXPECT_TRUE(handler.Events().isEmpty()) << handler.Events().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(tradeData.Size(), 0u);
}

// The terminal's exit logs out, disconnects and closes the session in one go:
// the logout still reaches the dealer although the library thread ends.
TEST_F(GatewaySession, CloseRightAfterDisconnectStillDeliversTheLogout)
{
    ASSERT_TRUE(ConnectAndLogin());
    session->LogOut2(9001, 1);
    session->Disconnect(0);
    // No wait stands between the logout and Close, so the session itself has to send what is
    // queued before it ends. The peer reads the frame later, when WaitFor runs its events.
    session->Close();
    EXPECT_TRUE(WaitFor([&] { return peer->ReceivedCode(kCmdUserLogout2); }));
}

TEST_F(GatewaySession, ConnectOnAnOpenConnectionReplacesIt)
{
    ASSERT_TRUE(ConnectAndLogin());
    // The first "connected 0" has to go, or the wait below would not show that the second
    // connection was made.
    handler.Clear();
    Connect(0);
    ASSERT_TRUE(WaitFor([&] { return handler.Has(QStringLiteral("connected 0")); }));
    // Gives a late "disconnected 0" from the replaced socket time to appear; the comparison of the
    // whole list would then fail.
    Settle(200);
    // The first socket's end is not reported: only the new connection speaks.
    EXPECT_EQ(handler.Events(), QStringList{QStringLiteral("connected 0")});
}

TEST_F(GatewaySession, CloseStopsEveryHandlerCall)
{
    ASSERT_TRUE(ConnectAndLogin());
    ASSERT_TRUE(WaitFor([&] { return peer->Last() != nullptr; }));
    // The QPointer turns null if the peer's socket is deleted, which is checked before it is used
    // below.
    QPointer<QSslSocket> peerSide = peer->Last();
    // Leaves a request under way, so Close has to cope with answers that may still arrive.
    session->InitLoginInfo();
    session->Close();
    // Events up to the return of Close are allowed, so they are dropped here and the checks cover
    // what follows.
    handler.Clear();
    if (peerSide) {
        peer->Send(peerSide.data(), kCmdServerTime, 0, ServerTimeBody{5});
        peerSide->abort();
    }
    Settle(300);
    EXPECT_TRUE(handler.Events().isEmpty());
    // Calls after Close do nothing.
    session->KeepLive(1);
    // The peer is still listening, so a session that acted on this call would report either a
    // connect or a failure.
    Connect(0);
    Settle(100);
    EXPECT_TRUE(handler.Events().isEmpty());
}

TEST_F(GatewaySession, ConnectsThroughSocks5AndHttpProxies)
{
    const struct {
        TestProxy::Kind kind;
        PROXY_TYPE type;
    } cases[] = {{TestProxy::Kind::kSocks5, PROXY_SOCKS5}, {TestProxy::Kind::kHttp, PROXY_HTTP}};
    for (const auto& c : cases) {
        TestProxy proxy(c.kind);
        ASSERT_TRUE(proxy.listen(QHostAddress::LocalHost, 0));
        // Both are reset because the waits in this round would otherwise be met by the login of
        // the previous one.
        handler.Clear();
        handler.lastBlock.reset();
        session->Connect(0, QStringLiteral("127.0.0.1"), peer->serverPort(), c.type, QStringLiteral("127.0.0.1"),
                         proxy.serverPort(), QStringLiteral("proxy-user"), QStringLiteral("proxy-pass"));
        ASSERT_TRUE(WaitFor([&] { return handler.Has(QStringLiteral("connected 0")); })) << static_cast<int>(c.type);
        // Shows that the connection went through the proxy and that the proxy was asked for the
        // dealer's address and port.
        EXPECT_EQ(proxy.seenTarget, QStringLiteral("127.0.0.1:%1").arg(peer->serverPort()));
        // The HTTP proxy does not record a user, so the name can be compared for SOCKS5 only.
        if (c.kind == TestProxy::Kind::kSocks5) {
            EXPECT_EQ(proxy.seenUser, QStringLiteral("proxy-user"));
        }
        QMR7_USERLOGIN login;
        // The account is left empty, since the peer compares the password alone.
        login.password = QLatin1String(TestDealerPeer::kPassword);
        session->Login2(login);
        ASSERT_TRUE(WaitFor([&] { return handler.lastBlock != nullptr; }));
        EXPECT_EQ(handler.lastBlock->result, 0);
        // Disconnects before the proxy goes out of scope at the end of the round.
        session->Disconnect(0);
    }
}

TEST_F(GatewaySession, MessageConnectionLogsInKeepsAliveAndReceivesPushes)
{
    Connect(1);
    ASSERT_TRUE(WaitFor([&] { return handler.Has(QStringLiteral("connected 1")); }));
    // The peer answers an unknown token with 21. The second login uses the same connection, so a
    // refusal must leave it open.
    session->LoginMsgSvr(1, 1700000000, "bad-token", "80001", "1", "Demo");
    ASSERT_TRUE(WaitFor([&] { return handler.Has(QStringLiteral("login 1 21")); }));
    session->LoginMsgSvr(1, 1700000000, TestDealerPeer::kWebToken, "80001", "1", "Demo");
    ASSERT_TRUE(WaitFor([&] { return handler.Has(QStringLiteral("login 1 0")); }));
    session->Keepalive(1);
    ASSERT_TRUE(WaitFor([&] { return handler.Has(QStringLiteral("keepalive 1")); }));
    // The dealer pushes this unasked, and the type appears as 2 in the event. The Chinese text
    // checks that non-ASCII characters survive the trip.
    peer->Send(peer->Last(), kCmdMessagePush, 0, MessagePushBody{kPushPrivateMessage, QStringLiteral("你好")});
    EXPECT_TRUE(WaitFor([&] { return handler.Has(QStringLiteral("push 2 你好")); }));
}

}  // namespace
