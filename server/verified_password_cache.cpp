/*
 * Runs a caller's slow password check behind two maps that share one mutex: recent successes by
 * account, and checks in progress by digest. Verify turns the request into a keyed digest, looks
 * in both maps, and otherwise runs slowCheck with the lock released, so that other logins are not
 * held up; it then records the result and wakes the waiters. Forget drops an account's remembered
 * success under the same lock.
 */
#include "server/verified_password_cache.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <utility>

namespace dealer {

VerifiedPasswordCache::VerifiedPasswordCache(std::chrono::milliseconds keep, Clock now)
    : keep_(keep), now_(now ? std::move(now) : Clock([] { return std::chrono::steady_clock::now(); })), key_(32, '\0')
{
    // Without a key nothing is remembered: every check pays the slow hash.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key_.data()), static_cast<int>(key_.size())) != 1) key_.clear();
}

QByteArray VerifiedPasswordCache::Digest(const std::string& account, const QByteArray& password,
                                         const QByteArray& stored) const
{
    // Each part with its length first: no two triples give the same input.
    QByteArray in;
    // Account "ab" with password "c" starts the input as 2:ab1:c, while "a" with "bc" starts it as
    // 1:a2:bc.
    for (const QByteArray& part : {QByteArray::fromStdString(account), password, stored})
        in += QByteArray::number(part.size()) + ':' + part;
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!HMAC(EVP_sha256(), key_.constData(), static_cast<int>(key_.size()),
              reinterpret_cast<const unsigned char*>(in.constData()), static_cast<size_t>(in.size()), out, &size))
        return {};
    return QByteArray(reinterpret_cast<const char*>(out), static_cast<qsizetype>(size));
}

bool VerifiedPasswordCache::Verify(const std::string& account, const QByteArray& password, const QByteArray& stored,
                                   const std::function<bool()>& slowCheck)
{
    const QByteArray digest = key_.isEmpty() ? QByteArray() : Digest(account, password, stored);
    // An empty digest means no key or a failed HMAC: nothing is then shared or remembered.
    if (digest.isEmpty()) return slowCheck();
    std::unique_lock lock(mutex_);
    if (const auto p = proved_.find(account);
        p != proved_.end() && now_() < p->second.until &&
                                              p->second.digest.size() == digest.size() &&
                                              CRYPTO_memcmp(p->second.digest.constData(), digest.constData(),
                                                            static_cast<size_t>(digest.size())) == 0)
        return true;
    // Waiters take the runner's outcome, right or wrong. Their shared_ptr copy keeps the Flight
    // alive after the runner has erased it from the map.
    if (const auto f = inFlight_.find(digest); f != inFlight_.end()) {
        const std::shared_ptr<Flight> flight = f->second;
        landed_.wait(lock, [&] { return flight->done; });
        return flight->ok;
    }
    auto flight = std::make_shared<Flight>();
    inFlight_.emplace(digest, flight);
    lock.unlock();
    const bool ok = slowCheck();
    lock.lock();
    flight->done = true;
    flight->ok = ok;
    inFlight_.erase(digest);
    if (ok) {
        const auto now = now_();
        // Expired entries are purged only at the limit; if 10000 are still current, the success is
        // returned but not stored.
        if (proved_.size() >= kMaxEntries)
            std::erase_if(proved_, [&](const auto& e) { return e.second.until <= now; });
        if (proved_.size() < kMaxEntries) proved_[account] = {digest, now + keep_};
    }
    landed_.notify_all();
    return ok;
}

void VerifiedPasswordCache::Forget(const std::string& account)
{
    std::lock_guard lock(mutex_);
    proved_.erase(account);
}

}  // namespace dealer
