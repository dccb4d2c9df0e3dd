#pragma once
// Runs the event loop until a condition holds or the time is up; tests wait
// for real sockets and threads this way, never by sleeping a fixed time.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

template <class F>
bool WaitFor(F done, int ms = 10000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Lets posted events and deferred deletions run a few rounds, for tests
// that only need what is already queued.
inline void PumpEvents(int rounds = 3)
{
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents();
}
