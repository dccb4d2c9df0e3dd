#include "server/login_gate.h"

#include <QHostAddress>
#include <QThread>
#include <QTimer>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <iterator>
#include <memory>

namespace dealer {

QString AddressPrefix(const QString& address)
{
    QHostAddress a(address);
    bool mapped = false;
    const quint32 v4 = a.toIPv4Address(&mapped);
    if (mapped || a.protocol() == QAbstractSocket::IPv4Protocol)
        return QStringLiteral("%1.%2.%3/24").arg(v4 >> 24).arg((v4 >> 16) & 0xFF).arg((v4 >> 8) & 0xFF);
    if (a.protocol() == QAbstractSocket::IPv6Protocol) {
        const Q_IPV6ADDR v6 = a.toIPv6Address();
        QString out;
        for (int i = 0; i < 8; i += 2)
            out += QStringLiteral("%1:").arg((v6[i] << 8) | v6[i + 1], 0, 16);
        return out + QStringLiteral(":/64");
    }
    return address;
}

namespace {
constexpr qint64 kFirstCheckMicros = 100'000;  // until one is measured
constexpr std::size_t kMaxTable = 10000;

// A worker of the checks runs below the event loop and the other servers'
// threads: with every core on checks, orders, quotes and handshakes still
// get theirs first.
void YieldToOtherThreads()
{
#ifdef Q_OS_LINUX
    thread_local bool lowered = false;
    if (lowered) return;
    lowered = true;
    setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 10);
#endif
}
}  // namespace

LoginGate::LoginGate(LoginLimits limits, int deadlineMs, QObject* parent)
    : QObject(parent), limits_(limits), deadlineMs_(deadlineMs),
      threads_(limits.threads > 0 ? limits.threads : std::max(2, QThread::idealThreadCount())),
      queue_(threads_, limits.runningPerPeer, this),
      checkMicros_(std::make_shared<std::atomic<qint64>>(kFirstCheckMicros)),
      failedCheckMicros_(std::make_shared<std::atomic<qint64>>(-1))
{
    clock_.start();
}

int LoginGate::FailuresOf(Failures& f)
{
    const qint64 now = clock_.elapsed();
    if (now - f.windowStartMs > limits_.failureWindowMs) f = {0, now};
    return f.count;
}

int LoginGate::FailuresOf(std::map<QString, Failures>& table, const QString& key)
{
    // Old keys leave the table once their window is over.
    if (table.size() > kMaxTable)
        for (auto it = table.begin(); it != table.end();)
            it = FailuresOf(it->second) == 0 ? table.erase(it) : std::next(it);
    const auto known = table.find(key);
    return known == table.end() ? 0 : FailuresOf(known->second);
}

void LoginGate::Failed(const QString& peer, const QString& prefix, const std::string& account)
{
    for (Failures* f : {&peerFailures_[peer], &prefixFailures_[prefix], &failures_}) {
        FailuresOf(*f);
        ++f->count;
    }
    proved_.erase({peer, account});
}

int LoginGate::AnswerMs(const QString& prefix) const
{
    const qint64 failed = failedCheckMicros_->load();
    const qint64 micros = failed >= 0 ? failed : checkMicros_->load();
    // The lines take turns: the prefix's own waiting checks, each behind one
    // of every other line's, go first.
    const int ahead = std::min(queue_.pending(), (queue_.pending(prefix) + 1) * queue_.lines());
    return static_cast<int>(std::min<qint64>(INT32_MAX, micros * (1 + ahead / threads_) / 1000));
}

void LoginGate::Prove(const std::pair<QString, std::string>& proof)
{
    const qint64 now = clock_.elapsed();
    if (proved_.size() >= kMaxTable) std::erase_if(proved_, [now](const auto& e) { return e.second <= now; });
    if (proved_.size() < kMaxTable || proved_.count(proof)) proved_[proof] = now + limits_.provedMs;
}

int LoginGate::clearedWithinDeadline() const
{
    const qint64 micros = std::max<qint64>(1, checkMicros_->load());
    return static_cast<int>(std::min<qint64>(INT32_MAX, qint64{threads_} * deadlineMs_ * 1000 / micros));
}

bool LoginGate::Proved(const QString& peer, const std::string& account)
{
    const auto it = proved_.find({peer, account});
    if (it == proved_.end()) return false;
    if (it->second > clock_.elapsed()) return true;
    proved_.erase(it);
    return false;
}

bool LoginGate::ProvedAddress(const QString& peer) const
{
    const qint64 now = clock_.elapsed();
    for (auto it = proved_.lower_bound({peer, std::string()}); it != proved_.end() && it->first.first == peer; ++it)
        if (it->second > now) return true;
    return false;
}

LoginGate::Admission LoginGate::Submit(const QString& peer, const std::string& account, std::function<bool()> check,
                                       std::function<void()> done, std::function<bool()> wanted)
{
    const QString prefix = AddressPrefix(peer);
    const std::pair<QString, std::string> who{prefix, account};
    const bool proved = Proved(peer, account);
    const auto pending = peerPending_.find(peer);
    const bool peerFull = pending != peerPending_.end() && pending->second >= limits_.inProgressPerPeer;
    if (proved) {
        // Its own room: a flood of strangers, of its network or of any
        // other, never fills it, and only its own failure ends the proof.
        if (peerFull || provedPending_ >= limits_.inProgress) return Admission::kSlotsFull;
    } else {
        const int peerFailures = FailuresOf(peerFailures_, peer);
        const int prefixFailures = FailuresOf(prefixFailures_, prefix);
        if (peerFailures >= limits_.failuresPerPeer || prefixFailures >= limits_.failuresPerPrefix ||
            ((peerFailures > 0 || prefixFailures > 0) && FailuresOf(failures_) >= limits_.failuresGlobal))
            return Admission::kTooManyFailures;
        if (queue_.pending() - provedPending_ >= limits_.inProgress ||
            queue_.pending(prefix) >= limits_.inProgressPerPrefix || peerFull)
            return Admission::kSlotsFull;
        // A queue longer than the pool clears before the deadline only times
        // logins out: past it, only accounts this prefix has logged in before
        // wait their turn. The answer comes at once either way, so its timing
        // tells nothing of whether the account exists.
        if (queue_.pending() >= clearedWithinDeadline() && !known_.count(who)) return Admission::kSlotsFull;
    }

    if (!check) {
        // No worker, no place: only a timer, while checks keep the room.
        QTimer::singleShot(AnswerMs(prefix), this,
                           [this, peer, prefix, account, done = std::move(done), wanted = std::move(wanted)] {
                               if (wanted && !wanted()) return;
                               Failed(peer, prefix, account);
                               done();
                           });
        return Admission::kAdmitted;
    }

    auto ok = std::make_shared<bool>(true);
    const QString peerKey = peer;
    ++peerPending_[peerKey];
    if (proved) ++provedPending_;
    auto finished = [this, peerKey, proved] {
        auto it = peerPending_.find(peerKey);
        if (it != peerPending_.end() && --it->second <= 0) peerPending_.erase(it);
        if (proved) --provedPending_;
    };
    queue_.Submit(
        prefix,
        [check = std::move(check), ok, cost = checkMicros_, failedCost = failedCheckMicros_] {
            YieldToOtherThreads();
            QElapsedTimer t;
            t.start();
            *ok = check();
            // Running means of the last few checks.
            const qint64 took = t.nsecsElapsed() / 1000;
            cost->store((cost->load() * 7 + took) / 8);
            if (*ok) return;
            const qint64 failed = failedCost->load();
            failedCost->store(failed < 0 ? took : (failed * 7 + took) / 8);
        },
        [this, peer, prefix, who, ok, finished, done = std::move(done)] {
            finished();
            if (!*ok) {
                Failed(peer, prefix, who.second);
            } else {
                if (known_.size() < kMaxTable) known_.insert(who);
                Prove({peer, who.second});
            }
            done();
        },
        [wanted = std::move(wanted), finished] {
            if (!wanted || wanted()) return true;
            finished();
            return false;
        },
        proved);
    return Admission::kAdmitted;
}

}  // namespace dealer
