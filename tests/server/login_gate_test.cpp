// The login gate's own limits, without a dealer around it.
#include "server/login_gate.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace dealer {
namespace {

// Password checks held until released (each then costing `costMs`), so an
// admitted one stays in progress, and the wait for their answers.
struct HeldChecks {
    std::atomic<bool> release{true};
    unsigned long costMs = 0;
    std::function<bool()> Check(bool right)
    {
        return [this, right] {
            while (!release) std::this_thread::yield();
            QThread::msleep(costMs);
            return right;
        };
    }
    // Runs this thread's events until `answered` reaches n (10 s at most).
    static ::testing::AssertionResult Settle(const std::function<std::size_t()>& answered, std::size_t n)
    {
        QElapsedTimer t;
        t.start();
        while (answered() < n && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (answered() == n) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << answered() << " answered, not " << n;
    }
};

TEST(LoginGate, OnePeerHoldsAtMostItsInProgressShareWhileItsNetworkHasRoom)
{
    LoginLimits limits;
    limits.threads = 1;
    limits.inProgressPerPeer = 2;
    limits.inProgressPerPrefix = 10;
    LoginGate gate(limits);
    HeldChecks held;
    held.release = false;
    std::size_t done = 0;
    const auto answered = [&done] { return done; };
    const auto submit = [&](const char* peer, const char* account) {
        return gate.Submit(QString::fromLatin1(peer), account, held.Check(true), [&done] { ++done; });
    };
    EXPECT_EQ(submit("10.0.0.1", "1"), LoginGate::Admission::kAdmitted);
    EXPECT_EQ(submit("10.0.0.1", "2"), LoginGate::Admission::kAdmitted);
    EXPECT_EQ(submit("10.0.0.1", "3"), LoginGate::Admission::kSlotsFull) << "the peer's share is taken";
    EXPECT_EQ(submit("10.0.0.2", "4"), LoginGate::Admission::kAdmitted) << "a neighbour still has room";
    held.release = true;
    EXPECT_TRUE(HeldChecks::Settle(answered, 3));
    EXPECT_EQ(submit("10.0.0.1", "5"), LoginGate::Admission::kAdmitted) << "the share comes back when they finish";
    EXPECT_TRUE(HeldChecks::Settle(answered, 4));
}

// Strangers of many networks fill the room and fail inside the owner's own
// network; an address that proved the account's password still gets in, and
// ahead of the strangers waiting, until it fails itself.
TEST(LoginGate, AnAddressThatProvedAPasswordPassesStrangersRoomAndFailuresUntilItFails)
{
    LoginLimits limits;
    limits.threads = 1;
    limits.inProgress = 2;
    limits.failuresPerPrefix = 1;
    LoginGate gate(limits);
    HeldChecks held;
    std::atomic<bool>& release = held.release;
    std::vector<std::string> order;
    const auto submit = [&](const char* peer, const char* account, bool right) {
        return gate.Submit(QString::fromLatin1(peer), account, held.Check(right),
                           [&order, peer] { order.push_back(peer); });
    };
    const auto settle = [&](std::size_t n) { ASSERT_TRUE(HeldChecks::Settle([&order] { return order.size(); }, n)); };
    const char* owner = "10.0.0.1";
    ASSERT_EQ(submit(owner, "7", true), LoginGate::Admission::kAdmitted);
    settle(1);

    release = false;
    EXPECT_EQ(submit("10.1.0.1", "7", false), LoginGate::Admission::kAdmitted);
    EXPECT_EQ(submit("10.1.1.1", "7", false), LoginGate::Admission::kAdmitted);
    EXPECT_EQ(submit("10.1.2.1", "7", false), LoginGate::Admission::kSlotsFull) << "strangers filled the room";
    EXPECT_EQ(submit("10.0.0.2", "7", true), LoginGate::Admission::kSlotsFull) << "a neighbour proved nothing";
    EXPECT_EQ(submit(owner, "7", true), LoginGate::Admission::kAdmitted) << "the owner's address proved it";
    EXPECT_EQ(submit(owner, "8", true), LoginGate::Admission::kSlotsFull) << "for that account only";
    release = true;
    settle(4);
    EXPECT_EQ(order[2], owner) << "served before the stranger that waited";

    ASSERT_EQ(submit("10.0.0.9", "7", false), LoginGate::Admission::kAdmitted);
    settle(5);
    EXPECT_EQ(submit("10.0.0.8", "7", true), LoginGate::Admission::kTooManyFailures) << "its network failed";
    EXPECT_EQ(submit(owner, "7", false), LoginGate::Admission::kAdmitted) << "others' failures never refuse it";
    settle(6);
    EXPECT_FALSE(gate.Proved(QString::fromLatin1(owner), "7")) << "its own failure withdraws the proof";
    EXPECT_EQ(submit(owner, "7", true), LoginGate::Admission::kTooManyFailures);
}

// A login at an account that does not exist has nothing to check: it takes
// no place beside the checks, is refused as a check is once they fill the
// room, and fails, counted against its address, no sooner than a check would.
TEST(LoginGate, ALoginAtNoAccountTakesNoPlaceAndFailsWhenACheckWould)
{
    LoginLimits limits;
    limits.threads = 1;
    limits.inProgress = 2;
    limits.failuresPerPeer = 2;
    LoginGate gate(limits);
    HeldChecks held;
    held.costMs = 50;  // the slow hash
    std::atomic<bool>& release = held.release;
    const auto check = [&held](bool right) { return held.Check(right); };
    std::size_t done = 0;
    const auto submit = [&](const char* peer, std::function<bool()> c) {
        return gate.Submit(QString::fromLatin1(peer), "7", std::move(c), [&done] { ++done; });
    };
    const auto settle = [&](std::size_t n) { ASSERT_TRUE(HeldChecks::Settle([&done] { return done; }, n)); };
    ASSERT_EQ(submit("10.0.0.1", check(false)), LoginGate::Admission::kAdmitted);
    settle(1);  // a failed check's cost is known

    release = false;
    ASSERT_EQ(submit("10.1.0.1", check(true)), LoginGate::Admission::kAdmitted);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(submit("10.2.0.1", {}), LoginGate::Admission::kAdmitted);
    EXPECT_EQ(gate.inProgress(), 1) << "no place taken";
    ASSERT_EQ(submit("10.3.0.1", check(true)), LoginGate::Admission::kAdmitted);
    EXPECT_EQ(submit("10.4.0.1", {}), LoginGate::Admission::kSlotsFull) << "the checks filled the room";
    release = true;
    settle(4);
    EXPECT_GE(t.elapsed(), 45) << "answered no sooner than a check";

    EXPECT_EQ(submit("10.2.0.1", {}), LoginGate::Admission::kAdmitted);
    settle(5);
    EXPECT_EQ(submit("10.2.0.1", check(true)), LoginGate::Admission::kTooManyFailures) << "both failures counted";
}

}  // namespace
}  // namespace dealer
