#pragma once
// Passwords the slow hash has lately proved right, so a terminal that
// reconnects, or many connections of one account logging in together, pay
// the hash once: checks of the same account and password at the same time
// wait for the one already running, and a success is remembered for a while.
// Only a keyed digest is kept (a random key of this process, the password and
// the stored hash), never the password; a wrong password always pays the
// slow hash; a new stored hash (a changed password) matches no entry.

#include <QByteArray>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace dealer {

class VerifiedPasswordCache {
public:
    static constexpr std::chrono::minutes kKeep{10};
    static constexpr std::size_t kMaxEntries = 10000;

    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // `now`: the steady clock unless a test moves its own.
    explicit VerifiedPasswordCache(std::chrono::milliseconds keep = kKeep, Clock now = {});

    // Whether `password` is right for `account` whose stored hash is
    // `stored`: true at once when proved within the keep time, else the
    // answer of `slowCheck` (run once for every caller asking the same at once).
    bool Verify(const std::string& account, const QByteArray& password, const QByteArray& stored,
                const std::function<bool()>& slowCheck);
    void Forget(const std::string& account);

private:
    struct Proved {
        QByteArray digest;
        std::chrono::steady_clock::time_point until;
    };
    struct Flight {
        bool done = false;
        bool ok = false;
    };
    QByteArray Digest(const std::string& account, const QByteArray& password, const QByteArray& stored) const;

    std::chrono::milliseconds keep_;
    Clock now_;
    QByteArray key_;
    std::mutex mutex_;
    std::condition_variable landed_;
    std::unordered_map<std::string, Proved> proved_;
    std::map<QByteArray, std::shared_ptr<Flight>> inFlight_;
};

}  // namespace dealer
