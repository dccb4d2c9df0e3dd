// The login gate's own limits, without a dealer around it.
#include "server/login_gate.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <thread>

namespace dealer {
namespace {

// Checks that wait until released, so each admitted one stays in progress.
TEST(LoginGate, OnePeerHoldsAtMostItsInProgressShareWhileItsNetworkHasRoom)
{
    LoginLimits limits;
    limits.threads = 1;
    limits.inProgressPerPeer = 2;
    limits.inProgressPerPrefix = 10;
    LoginGate gate(limits);
    std::atomic<bool> release{false};
    int done = 0;
    const auto submit = [&](const char* peer, const char* account) {
        return gate.Submit(
            QString::fromLatin1(peer), account,
            [&release] {
                while (!release) std::this_thread::yield();
                return true;
            },
            [&done] { ++done; });
    };
    EXPECT_EQ(submit("10.0.0.1", "1"), LoginGate::Admission::kAdmitted);
    EXPECT_EQ(submit("10.0.0.1", "2"), LoginGate::Admission::kAdmitted);
    EXPECT_EQ(submit("10.0.0.1", "3"), LoginGate::Admission::kSlotsFull) << "the peer's share is taken";
    EXPECT_EQ(submit("10.0.0.2", "4"), LoginGate::Admission::kAdmitted) << "a neighbour still has room";
    release = true;
    QElapsedTimer t;
    t.start();
    while (done < 3 && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(done, 3);
    EXPECT_EQ(submit("10.0.0.1", "5"), LoginGate::Admission::kAdmitted) << "the share comes back when they finish";
    while (done < 4 && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

}  // namespace
}  // namespace dealer
