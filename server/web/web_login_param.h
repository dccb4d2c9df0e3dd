#pragma once
// The web login's `param`: URL-decoded Base64 of RSA blocks (PKCS#1 v1.5, one
// block per key size) holding "userId=…&password=…&…&timeStamp=…". Every
// failure is the same empty result, so nothing tells a caller which step
// refused it.

#include <QByteArray>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

struct evp_pkey_st;

namespace dealer::web {

class RsaParamDecoder {
public:
    RsaParamDecoder();
    ~RsaParamDecoder();
    RsaParamDecoder(const RsaParamDecoder&) = delete;
    RsaParamDecoder& operator=(const RsaParamDecoder&) = delete;

    bool LoadPrivateKey(const QByteArray& pem);
    // Base64 text (spaces read as '+', as a form decoder leaves them) to the plain text.
    std::optional<std::string> Decrypt(const std::string& base64) const;

private:
    evp_pkey_st* key_ = nullptr;
};

// "a=b&c=d" with percent-decoding; a repeated or empty key refuses the text.
std::optional<std::map<std::string, std::string>> ParseParamText(const std::string& text, size_t maxFields = 16);

// Accepts a `param` once within its time window.
class ReplayGuard {
public:
    explicit ReplayGuard(int64_t windowSeconds = 300) : window_(windowSeconds) {}
    // False when `timeStampMs` lies outside the window around `nowSeconds` or
    // the same param was seen before.
    bool Accept(const std::string& param, int64_t timeStampMs, int64_t nowSeconds);

    static constexpr size_t kMaxRemembered = 200000;

private:
    int64_t window_;
    std::mutex mutex_;
    std::multimap<int64_t, std::string> byExpiry_;
    std::set<std::string> seen_;  // SHA-256 of each accepted param
};

}  // namespace dealer::web
