/*
 * Checks a set of timers that are told apart by integer id and share one callback: repeating,
 * killing, re-arming, and a callback that kills or destroys its own timers. Timers fire only while
 * the event loop runs, so the tests pump it, through RunUntil to wait for a firing and through
 * RunFor to show that no more come.
 */
#include "platform/id_timers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <map>
#include <memory>

using platform::IdTimers;

namespace {

// Runs the event loop until pred holds or the limit passes.
template <class Pred>
bool RunUntil(Pred pred, int limitMs = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    // Asks once more, so a condition met just as the limit passes still counts.
    return pred();
}

void RunFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

}  // namespace

TEST(IdTimersTest, RepeatsPerIdUntilKilled)
{
    std::map<int, int> fired;
    IdTimers timers([&](int id) { ++fired[id]; });
    timers.Set(208, 10);
    timers.Set(206, 10);
    EXPECT_TRUE(timers.IsActive(208));
    ASSERT_TRUE(RunUntil([&] { return fired[208] >= 3 && fired[206] >= 3; }));

    EXPECT_TRUE(timers.Kill(208));
    EXPECT_FALSE(timers.Kill(208));
    EXPECT_FALSE(timers.IsActive(208));
    const int after = fired[208];
    // Spans several 10 ms intervals, so a timer that outlived Kill would fire.
    RunFor(60);
    EXPECT_EQ(fired[208], after);
    EXPECT_GT(fired[206], 3);

    timers.KillAll();
    EXPECT_FALSE(timers.IsActive(206));
}

TEST(IdTimersTest, SettingAnActiveIdRearmsWithTheNewInterval)
{
    int fired = 0;
    IdTimers timers([&](int) { ++fired; });
    timers.Set(1, 10);
    ASSERT_TRUE(RunUntil([&] { return fired >= 1; }));
    timers.Set(1, 100000);  // re-armed: the short interval is gone
    fired = 0;
    RunFor(80);
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(timers.IsActive(1));
}

TEST(IdTimersTest, CallbackMayKillOrDestroyItsTimers)
{
    int fired = 0;
    IdTimers* self = nullptr;
    // The lambda captures the pointer by reference and so sees the value assigned after
    // construction.
    self = new IdTimers([&](int id) {
        ++fired;
        self->Kill(id);
    });
    self->Set(7, 10);
    RunFor(80);
    EXPECT_EQ(fired, 1);
    delete self;

    // A window that closes itself on its own timer.
    bool destroyed = false;
    std::unique_ptr<IdTimers> owner;
    owner = std::make_unique<IdTimers>([&](int) {
        owner.reset();
        destroyed = true;
    });
    owner->Set(3, 10);
    ASSERT_TRUE(RunUntil([&] { return destroyed; }));
    // Keeps the loop running so that a late timeout for the destroyed object would surface.
    RunFor(30);
    EXPECT_EQ(owner, nullptr);
}
