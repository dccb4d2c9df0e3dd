#pragma once
// Where the trade server's password checks wait and run: off the event loop
// on a fair queue (each peer address takes its turn), with a bound on the
// logins waiting or running and on failed logins per peer and overall.

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <functional>
#include <map>

#include "server/fair_task_queue.h"

namespace dealer {

struct LoginLimits {
    // 0: every core but one, at least 2. Logins that come together are done
    // sooner with more cores on their checks; the one left keeps the event
    // loop (orders, quotes, answers) as quick while checks run.
    int threads = 0;
    int inProgress = 256;        // waiting or running, all peers; past it "login slots full"
    int inProgressPerPeer = 64;  // the same of one peer address
    int runningPerPeer = 0;      // one peer's checks running at once (0: every thread); peers take turns
    int failuresPerPeer = 30;    // in the window; past it the peer's logins are refused
    int failuresGlobal = 300;    // in the window; past it peers with failures are refused
    int failureWindowMs = 60'000;
};

class LoginGate : public QObject {
    Q_OBJECT
public:
    enum class Admission { kAdmitted, kSlotsFull, kTooManyFailures };

    explicit LoginGate(LoginLimits limits, QObject* parent = nullptr);

    // Queues `check` (run on a worker; true unless the login failed) for
    // `peer`; `done` runs on this object's thread. Nothing is queued unless kAdmitted.
    Admission Submit(const QString& peer, std::function<bool()> check, std::function<void()> done);
    int inProgress() const { return queue_.pending(); }

private:
    struct Failures {
        int count = 0;
        qint64 windowStartMs = 0;
    };
    int FailuresOf(Failures& f);

    LoginLimits limits_;
    FairTaskQueue queue_;
    QElapsedTimer clock_;
    std::map<QString, Failures> peerFailures_;
    Failures failures_;
};

}  // namespace dealer
