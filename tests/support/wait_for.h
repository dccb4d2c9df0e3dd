#pragma once
// Runs the event loop until a condition holds or the time is up; tests wait
// for real sockets and threads this way, never by sleeping a fixed time.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

// Handles events as they arrive and sleeps between them. A short timer wakes
// the sleep, so a condition another thread sets without posting an event is
// still seen within a few milliseconds; polling without sleeping would take
// a core from the very threads the test waits for.
class EventWaiter {
public:
    EventWaiter() { wake_.start(2); }
    void Once() { QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents); }

private:
    QTimer wake_;
};

template <class F>
bool WaitFor(F done, int ms = 10000)
{
    QDeadlineTimer deadline(ms);
    EventWaiter waiter;
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        waiter.Once();
    }
    return true;
}

// Runs the event loop for a while, for checks that something did not happen.
inline void RunEventsFor(int ms)
{
    QDeadlineTimer deadline(ms);
    EventWaiter waiter;
    while (!deadline.hasExpired())
        waiter.Once();
}

// Lets posted events and deferred deletions run a few rounds, for tests
// that only need what is already queued.
inline void PumpEvents(int rounds = 3)
{
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents();
}
