#pragma once
// Where the trade server's password checks wait and run: off the event loop
// on a fair queue (each address prefix takes its turn), with a bound on the
// logins waiting or running and on failed logins per peer address, per
// address prefix and overall. Checks of connections that closed meanwhile
// are dropped unrun; when more wait than the pool clears within the login
// deadline, only accounts that logged in from the prefix before are queued.
// A peer address that proved an account's password lately logs that account
// in ahead of everyone else, past the room and the failures of others. A
// login at an account that does not exist has nothing to check: it takes no
// worker and no place, and fails when a check would have.

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "server/fair_task_queue.h"

namespace dealer {

struct LoginLimits {
    // 0: every core, at least 2. Logins that come together are done sooner
    // with more cores on their checks; the checks run at a lower priority,
    // so the event loop (orders, quotes, answers) stays as quick meanwhile.
    int threads = 0;
    int inProgress = 256;          // waiting or running, all peers; past it "login slots full"
    int inProgressPerPeer = 64;    // the same of one peer address
    int inProgressPerPrefix = 96;  // the same of one address prefix (/24 IPv4, /64 IPv6)
    int runningPerPeer = 0;        // one prefix's checks running at once (0: every thread); prefixes take turns
    int failuresPerPeer = 30;      // in the window; past it the peer's logins are refused
    int failuresPerPrefix = 120;   // the same of one address prefix
    int failuresGlobal = 300;      // in the window; past it peers with failures are refused
    int failureWindowMs = 60'000;
    // How long a right password proves its peer address for that account: its
    // logins then wait in a lane of their own, first in turn, and others'
    // failures (of its network, of every network) never refuse them. A
    // failure of the address on that account withdraws the proof.
    int provedMs = 24 * 3600 * 1000;
};

// The network a peer address belongs to, as limits count it: "a.b.c/24" for
// IPv4 (IPv4-mapped IPv6 too), the first 64 bits for IPv6; the text itself
// when it is no address.
QString AddressPrefix(const QString& address);

class LoginGate : public QObject {
    Q_OBJECT
public:
    enum class Admission { kAdmitted, kSlotsFull, kTooManyFailures };

    // deadlineMs: the login deadline of a connection; checks that would wait
    // past it are not queued for accounts new to the prefix.
    explicit LoginGate(LoginLimits limits, int deadlineMs = 30'000, QObject* parent = nullptr);

    // Queues `check` (run on a worker; true unless the login failed) of
    // `account` for `peer`; `done` runs on this object's thread. `wanted`,
    // asked on this thread when the check's turn comes, drops it unrun when
    // false (the connection has gone). Nothing is queued unless kAdmitted.
    // An empty `check`: the account does not exist. Admitted or refused as a
    // check would be, it then takes neither a worker nor a place in the room
    // and fails (counted as a failure) after a timer of the time a check
    // submitted now would take, so neither the answer nor its time tells
    // that the account does not exist.
    Admission Submit(const QString& peer, const std::string& account, std::function<bool()> check,
                     std::function<void()> done, std::function<bool()> wanted = {});
    int inProgress() const { return queue_.pending(); }
    // Whether `peer` logged `account` in with the right password within the
    // proved time and has not failed on it since.
    bool Proved(const QString& peer, const std::string& account);
    // Whether `peer` proved any account's password within the proved time.
    bool ProvedAddress(const QString& peer) const;
    // Checks the pool clears within the login deadline at the cost measured so far.
    int clearedWithinDeadline() const;

private:
    struct Failures {
        int count = 0;
        qint64 windowStartMs = 0;
    };
    int FailuresOf(Failures& f);
    int FailuresOf(std::map<QString, Failures>& table, const QString& key);
    void Failed(const QString& peer, const QString& prefix, const std::string& account);
    // How long a check of `prefix` submitted now would take to be answered.
    int AnswerMs(const QString& prefix) const;
    void Prove(const std::pair<QString, std::string>& proof);

    LoginLimits limits_;
    int deadlineMs_;
    int threads_;
    FairTaskQueue queue_;
    QElapsedTimer clock_;
    std::map<QString, Failures> peerFailures_;
    std::map<QString, Failures> prefixFailures_;
    Failures failures_;
    std::map<QString, int> peerPending_;
    // (prefix, account) of logins that succeeded: kept while the queue is long.
    std::set<std::pair<QString, std::string>> known_;
    // (peer, account) proved, and until when (this clock).
    std::map<std::pair<QString, std::string>, qint64> proved_;
    int provedPending_ = 0;
    std::shared_ptr<std::atomic<qint64>> checkMicros_;  // the last checks' mean cost
    // The same of failed checks only (each paid the slow hash); -1 until one is measured.
    std::shared_ptr<std::atomic<qint64>> failedCheckMicros_;
};

}  // namespace dealer
