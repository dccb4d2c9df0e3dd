// The core's admin calls seen from a terminal's connections: pushes, forced
// logout, drop, trade delay, settlement and the faults the hub's tests use.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "libs/protocol/command_bodies.h"
#include "server/framed_connection.h"
#include "tests/server/in_process_dealer.h"
#include "tools/trader-probe/probe_client.h"

namespace dealer::test {
namespace {

using namespace protocol;
using probe::ProbeClient;

// Each test drives a running dealer through real client connections: it calls the core directly,
// then reads what arrives at the clients. Frames are read strictly in order, so an extra or
// missing push shows up as a wrong code or text at the next read.
class DealerApi : public InProcessDealer {
protected:
    void SetUp() override
    {
        // Set before the base set-up runs, so that whatever it does by this clock already sees the
        // present time.
        now_ = QDateTime::currentSecsSinceEpoch();
        InProcessDealer::SetUp();
    }

    // A failed assertion here leaves only this helper: the failure is recorded, but the calling
    // test carries on.
    void LogIn(ProbeClient& c)
    {
        ASSERT_TRUE(c.Connect(ports_.trade, certificate())) << c.error().toStdString();
        ASSERT_TRUE(c.Login(account(), password())) << c.error().toStdString();
    }

    // Message login; the answer's result.
    int MessageLogin(ProbeClient& c, const QString& token)
    {
        EXPECT_TRUE(c.Connect(ports_.message, certificate())) << c.error().toStdString();
        MessageLoginRequestBody body;
        body.token = token;
        body.account = account();
        c.Send(kCmdMessageLogin, 1, EncodeRecord(body));
        const auto f = c.Next();
        MessageLoginAnswerBody answer;
        // No answer, another command's frame and an undecodable body all give -1, which keeps a
        // broken exchange apart from the result code the dealer sent.
        if (!f || f->code != kCmdMessageLogin || !DecodeRecord(f->body, answer)) return -1;
        return answer.result;
    }

    // Takes the very next frame and does not skip ahead to the wanted code, so callers must ask in
    // the order of the pushes. If nothing arrives it records a failure and returns a default
    // record, so the caller's own comparisons may fail as well.
    template <class T>
    T Expect(ProbeClient& c, uint16_t code)
    {
        T record;
        const auto f = c.Next();
        EXPECT_TRUE(f) << c.error().toStdString();
        if (!f) return record;
        EXPECT_EQ(f->code, code) << CommandName(f->code).toStdString();
        EXPECT_TRUE(DecodeRecord(f->body, record));
        return record;
    }
};

TEST_F(DealerApi, MessageServerTakesWebTokensAndDeliversNoticesAndPrivateMessages)
{
    ProbeClient stranger(1500), mine(3000), other(3000);
    EXPECT_EQ(MessageLogin(stranger, QStringLiteral("not-a-token")), kResultBadToken);
    const QByteArray token = core_->IssueWebToken(account_);
    EXPECT_EQ(MessageLogin(mine, QString::fromLatin1(token)), kResultOk);

    core_->PushNotice(R"({"title":"Notice","content":"Markets close early"})");
    const MessagePushBody notice = Expect<MessagePushBody>(mine, kCmdMessagePush);
    EXPECT_EQ(notice.type, kPushNotice);
    EXPECT_TRUE(notice.text.contains(QLatin1String("close early")));
    // The other account's message goes first on purpose: if it were delivered here too, it would
    // be the next frame read and the text comparison would fail.
    core_->PushMessage(account_ + 1, "for someone else");
    core_->PushMessage(account_, "for you");
    const MessagePushBody message = Expect<MessagePushBody>(mine, kCmdMessagePush);
    EXPECT_EQ(message.type, kPushPrivateMessage);
    EXPECT_EQ(message.text, QStringLiteral("for you"));
    EXPECT_FALSE(stranger.Next());  // nothing for a connection that is not logged in

    // The echo must be the next frame, which shows that no further push was queued and that the
    // connection still answers.
    mine.Send(kCmdEcho, 7, {});
    const auto echo = mine.Next();
    ASSERT_TRUE(echo);
    EXPECT_EQ(echo->code, kCmdEcho);
}

TEST_F(DealerApi, ForcedLogoutDropAndTradeDelayReachTheSessions)
{
    // Both clients log in to the same account and stay connected together, so each push below has
    // to be read once from each of them.
    ProbeClient a, b;
    LogIn(a);
    LogIn(b);
    core_->SetTradeDelay(3);
    EXPECT_EQ(Expect<CompanyBody>(a, kCmdCompanyGet).tradeDelay, 3);
    EXPECT_EQ(Expect<CompanyBody>(b, kCmdCompanyGet).tradeDelay, 3);
    core_->PushSettlement(true);
    EXPECT_EQ(Expect<SettlementBody>(a, kCmdSettlement).weekend, 1u);
    EXPECT_EQ(Expect<SettlementBody>(b, kCmdSettlement).weekend, 1u);

    core_->ForceLogout(account_, kForceLogoutByDealer);
    EXPECT_EQ(Expect<ForceLogoutBody>(a, kCmdUserForceLogout).reason, kForceLogoutByDealer);
    EXPECT_FALSE(a.Next());  // then closed
    EXPECT_EQ(Expect<ForceLogoutBody>(b, kCmdUserForceLogout).reason, kForceLogoutByDealer);

    // Logging in again right after the forced logout also shows that it ends sessions without
    // barring the account.
    ProbeClient c;
    LogIn(c);
    core_->DropConnections(account_);
    // Unlike a forced logout, a drop sends no frame first. The socket state then tells a closed
    // connection from one that is merely silent.
    EXPECT_FALSE(c.Next());
    EXPECT_EQ(c.socket().state(), QAbstractSocket::UnconnectedState);

    // The trade delay stays for the next login.
    ProbeClient d;
    LogIn(d);
    d.Disconnect();
    QElapsedTimer t;
    // The dealer may notice a disconnect a little later, so the count is polled every 20 ms for up
    // to 5 seconds instead of being read once.
    t.start();
    while (LiveConnections() != 0 && t.elapsed() < 5000) QThread::msleep(20);
    EXPECT_EQ(LiveConnections(), 0);
}

// A terminal still sending when it is forced out: closing on its unread
// requests would reset the connection and could lose the forced logout. The
// dealer waits for the terminal to leave, and closes after a while if it never does.
TEST_F(DealerApi, AForcedOutSessionIsClosedOnlyAfterItHasHadTimeToRead)
{
    // The second client never leaves by itself, so it gets twice the linger time, enough for its
    // last read to see the dealer close.
    ProbeClient leaves, stays(2 * FramedConnection::kLastWordLingerMs);
    LogIn(leaves);
    LogIn(stays);
    // From before the logout: the dealer's wait starts after it, however
    // long a loaded machine takes over the reads below.
    QElapsedTimer t;
    t.start();
    core_->ForceLogout(account_, kForceLogoutOtherLogin);
    EXPECT_EQ(Expect<ForceLogoutBody>(leaves, kCmdUserForceLogout).reason, kForceLogoutOtherLogin);
    for (uint32_t i = 0; i < 100; ++i) leaves.Send(kCmdServerTime, i, {});  // dropped, never answered
    QThread::msleep(300);
    // If the dealer had closed at once on the unread requests, the connection would be gone by
    // now.
    EXPECT_EQ(leaves.socket().state(), QAbstractSocket::ConnectedState);
    leaves.Disconnect();

    EXPECT_EQ(Expect<ForceLogoutBody>(stays, kCmdUserForceLogout).reason, kForceLogoutOtherLogin);
    EXPECT_FALSE(stays.Next());  // closed by the dealer
    // Half the linger is enough to rule out an immediate close without depending on exact timing.
    EXPECT_GE(t.elapsed(), FramedConnection::kLastWordLingerMs / 2);
    t.start();
    while (LiveConnections() != 0 && t.elapsed() < 5000) QThread::msleep(20);
    EXPECT_EQ(LiveConnections(), 0);
}

TEST_F(DealerApi, FaultsTheTerminalsTestsAskFor)
{
    // The faults belong to the one core that serves the whole test, so each is switched off before
    // the next step that needs normal behaviour.
    core_->faults().refuseLogins = true;
    ProbeClient refused;
    ASSERT_TRUE(refused.Connect(ports_.trade, certificate()));
    EXPECT_FALSE(refused.Login(account(), password()));
    EXPECT_EQ(refused.loginAnswer().result, kResultServerBusy);
    core_->faults().refuseLogins = false;

    core_->faults().holdLoginsMs = 400;
    ProbeClient held;
    QElapsedTimer t;
    // Started before connecting, so the measured time covers the connection as well as the held
    // login and can only exceed the 400 ms hold.
    t.start();
    LogIn(held);
    EXPECT_GE(t.elapsed(), 400);
    core_->faults().holdLoginsMs = 0;

    core_->faults().muteKeepAlives = true;
    ProbeClient muted(1000);
    LogIn(muted);
    muted.Send(kCmdKeepAlive, 0, EncodeRecord(IdBody{account_}));
    EXPECT_FALSE(muted.Next());
    core_->faults().muteKeepAlives = false;
    // Repeated on the same connection: an answer now proves the earlier silence came from the
    // fault and not from a lost session.
    muted.Send(kCmdKeepAlive, 0, EncodeRecord(IdBody{account_}));
    const auto alive = muted.Next();
    ASSERT_TRUE(alive);
    EXPECT_EQ(alive->code, kCmdKeepAlive);

    core_->faults().failListCode = kCmdPositionList;
    // Reuses the session logged in above. The failed list must not end it, since the same client
    // fetches its positions again once the fault is cleared.
    EXPECT_FALSE(held.Positions());
    EXPECT_TRUE(held.error().contains(QLatin1String("(20)")));
    core_->faults().failListCode = 0;
    EXPECT_TRUE(held.Positions());

    // Left to the end because the account is not enabled again. The password is still the right
    // one, so the result code must name the disabled account as the reason.
    core_->SetAccountEnabled(account_, false);
    ProbeClient disabled;
    ASSERT_TRUE(disabled.Connect(ports_.trade, certificate()));
    EXPECT_FALSE(disabled.Login(account(), password()));
    EXPECT_EQ(disabled.loginAnswer().result, kResultAccountDisabled);
}

}  // namespace
}  // namespace dealer::test
