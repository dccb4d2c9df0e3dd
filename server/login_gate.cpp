#include "server/login_gate.h"

#include <QThread>

#include <algorithm>
#include <iterator>
#include <memory>

namespace dealer {

LoginGate::LoginGate(LoginLimits limits, QObject* parent)
    : QObject(parent), limits_(limits),
      queue_(limits.threads > 0 ? limits.threads : std::max(2, QThread::idealThreadCount() - 1), limits.runningPerPeer, this)
{
    clock_.start();
}

int LoginGate::FailuresOf(Failures& f)
{
    const qint64 now = clock_.elapsed();
    if (now - f.windowStartMs > limits_.failureWindowMs) f = {0, now};
    return f.count;
}

LoginGate::Admission LoginGate::Submit(const QString& peer, std::function<bool()> check, std::function<void()> done)
{
    // Old peers leave the table once their window is over.
    if (peerFailures_.size() > 10000)
        for (auto it = peerFailures_.begin(); it != peerFailures_.end();)
            it = FailuresOf(it->second) == 0 ? peerFailures_.erase(it) : std::next(it);
    const auto known = peerFailures_.find(peer);
    const int peerFailures = known == peerFailures_.end() ? 0 : FailuresOf(known->second);
    if (peerFailures >= limits_.failuresPerPeer || (peerFailures > 0 && FailuresOf(failures_) >= limits_.failuresGlobal))
        return Admission::kTooManyFailures;
    if (queue_.pending() >= limits_.inProgress || queue_.pending(peer) >= limits_.inProgressPerPeer)
        return Admission::kSlotsFull;
    auto ok = std::make_shared<bool>(true);
    queue_.Submit(peer, [check = std::move(check), ok] { *ok = check(); },
                  [this, peer, ok, done = std::move(done)] {
                      if (!*ok) {
                          Failures& f = peerFailures_[peer];
                          FailuresOf(f);
                          ++f.count;
                          FailuresOf(failures_);
                          ++failures_.count;
                      }
                      done();
                  });
    return Admission::kAdmitted;
}

}  // namespace dealer
