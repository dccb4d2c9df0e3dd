/*
 * Turns an encrypted login parameter into named fields and lets the same parameter through just
 * once. A private key has to be loaded before decryption gives anything; the parser then splits
 * plain text into a map, and the replay check takes a parameter and a time stamp from its caller.
 * The parser keeps no state, while the replay check guards its memory of accepted parameters with
 * a mutex.
 */
#include "server/web/web_login_param.h"

#include <QByteArray>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/sha.h>

#include <cstdlib>

namespace dealer::web {

RsaParamDecoder::RsaParamDecoder() = default;

RsaParamDecoder::~RsaParamDecoder() { EVP_PKEY_free(key_); }

bool RsaParamDecoder::LoadPrivateKey(const QByteArray& pem)
{
    BIO* bio = BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size()));
    if (!bio) return false;
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (!key) return false;
    // The old key goes only after the new one has parsed, so a failed load leaves the earlier key
    // in use. Freeing null does nothing, which covers the first load.
    EVP_PKEY_free(key_);
    key_ = key;
    return true;
}

std::optional<std::string> RsaParamDecoder::Decrypt(const std::string& base64) const
{
    if (!key_ || base64.empty() || base64.size() > 64 * 1024) return std::nullopt;
    QByteArray text = QByteArray::fromStdString(base64);
    // Must come before decoding: the strict mode below refuses a space instead of skipping it.
    text.replace(' ', '+');
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    const QByteArray& cipher = decoded.decoded;
    const int block = EVP_PKEY_get_size(key_);
    // Whole blocks only: a 2048-bit key has 256-byte blocks, so 512 bytes take two rounds below
    // and 300 are refused.
    if (block <= 0 || cipher.isEmpty() || cipher.size() % block != 0) return std::nullopt;

    std::string plain;
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key_, nullptr);
    if (!ctx) return std::nullopt;
    bool ok = EVP_PKEY_decrypt_init(ctx) == 1 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) == 1;
    std::string chunk(static_cast<size_t>(block), '\0');
    for (qsizetype at = 0; ok && at < cipher.size(); at += block) {
        // Goes in as the buffer's room and comes back as the length without padding, so each round
        // has to set it anew.
        size_t outLen = chunk.size();
        ok = EVP_PKEY_decrypt(ctx, reinterpret_cast<unsigned char*>(chunk.data()), &outLen,
                              reinterpret_cast<const unsigned char*>(cipher.constData() + at),
                              static_cast<size_t>(block)) == 1;
        if (ok) plain.append(chunk.data(), outLen);
    }
    EVP_PKEY_CTX_free(ctx);
    if (!ok) return std::nullopt;
    return plain;
}

std::optional<std::map<std::string, std::string>> ParseParamText(const std::string& text, size_t maxFields)
{
    std::map<std::string, std::string> out;
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find('&', at);
        if (end == std::string::npos) end = text.size();
        const std::string pair = text.substr(at, end - at);
        // After the last pair this lands past the size and ends the loop. Empty text gives an
        // empty map, not a refusal, and stray '&' signs are skipped.
        at = end + 1;
        if (pair.empty()) {
            if (end == text.size()) break;
            continue;
        }
        const size_t eq = pair.find('=');
        if (eq == 0 || eq == std::string::npos) return std::nullopt;
        auto decode = [](const std::string& s) {
            QByteArray b = QByteArray::fromStdString(s);
            // Before percent-decoding, so that an encoded plus (%2B) stays a plus.
            b.replace('+', ' ');
            return QByteArray::fromPercentEncoding(b).toStdString();
        };
        const std::string key = decode(pair.substr(0, eq));
        // Keys are compared decoded: "a=1&%61=2" repeats a and is refused.
        if (out.count(key) || out.size() >= maxFields) return std::nullopt;
        out.emplace(key, decode(pair.substr(eq + 1)));
    }
    return out;
}

bool ReplayGuard::Accept(const std::string& param, int64_t timeStampMs, int64_t nowSeconds)
{
    const int64_t stamp = timeStampMs / 1000;
    // With a window of 300 and now at 1000, stamps 700 to 1300 pass, both ends included.
    if (timeStampMs <= 0 || stamp < nowSeconds - window_ || stamp > nowSeconds + window_) return false;
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(param.data()), param.size(), digest);
    std::string key(reinterpret_cast<const char*>(digest), sizeof digest);
    std::lock_guard lock(mutex_);
    // A param outside the window is refused above, so forgetting it then is safe.
    while (!byExpiry_.empty() && byExpiry_.begin()->first < nowSeconds) {
        seen_.erase(byExpiry_.begin()->second);
        byExpiry_.erase(byExpiry_.begin());
    }
    // Anyone holding the published key can mint params: the memory they may fill is bounded.
    if (seen_.size() >= kMaxRemembered || !seen_.insert(key).second) return false;
    // Paired with the insert above under one lock, so each digest has one entry in both
    // containers. Stamp 1000 with window 300 gives 1301, one second past the last moment it could
    // be accepted.
    byExpiry_.emplace(stamp + window_ + 1, std::move(key));
    return true;
}

}  // namespace dealer::web
