#include "app/crypto/rsa.h"

#include "app/crypto/crypto_keys.h"

#include <QFile>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <climits>
#include <memory>
#include <mutex>

namespace {

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// The RSA public key of a PEM text (SubjectPublicKeyInfo), or null.
KeyPtr DecodePublicKey(const std::string& pem)
{
    KeyPtr key(nullptr, EVP_PKEY_free);
    if (pem.empty() || pem.size() > static_cast<size_t>(INT_MAX))
        return key;
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())),
                                                  BIO_free);
    if (!bio)
        return key;
    key.reset(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    if (key && !EVP_PKEY_is_a(key.get(), "RSA"))
        key.reset();
    return key;
}

// Decoding a PEM key costs far more than encrypting with it: the last key
// decoded is kept, found again by its text (a changed file is decoded anew).
KeyPtr ReadPublicKey(const std::string& pem)
{
    static std::mutex lock;
    static std::string cachedPem;
    static KeyPtr cached(nullptr, EVP_PKEY_free);
    {
        std::lock_guard guard(lock);
        if (cached && pem == cachedPem && EVP_PKEY_up_ref(cached.get()) == 1)
            return KeyPtr(cached.get(), EVP_PKEY_free);
    }
    KeyPtr key = DecodePublicKey(pem);
    if (key && EVP_PKEY_up_ref(key.get()) == 1) {
        std::lock_guard guard(lock);
        cached.reset(key.get());
        cachedPem = pem;
    }
    return key;
}

using ContextPtr = std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)>;

// A context that encrypts with PKCS#1 v1.5 padding under `key`, or null.
ContextPtr NewEncryptContext(EVP_PKEY* key)
{
    ContextPtr ctx(EVP_PKEY_CTX_new(key, nullptr), EVP_PKEY_CTX_free);
    if (ctx &&
        (EVP_PKEY_encrypt_init(ctx.get()) != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1))
        ctx.reset();
    return ctx;
}

// One block appended to `out`; false, with `out` unchanged, when it does not
// fit or fails.
bool AppendBlock(EVP_PKEY_CTX* ctx, std::string_view bytes, std::string& out)
{
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t at = out.size();
    size_t length = 0;
    if (EVP_PKEY_encrypt(ctx, nullptr, &length, in, bytes.size()) != 1)
        return false;
    out.resize(at + length);
    if (EVP_PKEY_encrypt(ctx, reinterpret_cast<unsigned char*>(out.data() + at), &length, in, bytes.size()) != 1) {
        out.resize(at);
        return false;
    }
    out.resize(at + length);
    return true;
}

// One PKCS#1 v1.5 block; "" when the input does not fit or anything fails.
std::string EncryptBlock(EVP_PKEY* key, std::string_view bytes)
{
    std::string out;
    ContextPtr ctx = NewEncryptContext(key);
    if (!ctx || !AppendBlock(ctx.get(), bytes, out))
        return {};
    return out;
}

enum class FailedChunk { Skip, Abort };

// The text in c = ceil(n / m) chunks of ceil(n / c) bytes (m = key size - 11,
// the most PKCS#1 v1.5 carries per block: 117 for 1024 bits), each encrypted
// and appended. nullopt for an empty text, an unreadable key, or a failing
// chunk under FailedChunk::Abort; under Skip a failing chunk adds nothing.
std::optional<std::string> EncryptInChunks(const std::string& publicKeyPem, std::string_view text,
                                           FailedChunk onFailure)
{
    if (text.empty())
        return std::nullopt;
    KeyPtr key = ReadPublicKey(publicKeyPem);
    if (!key)
        return std::nullopt;
    const int keySize = EVP_PKEY_get_size(key.get());
    if (keySize <= 11)
        return std::nullopt;
    ContextPtr ctx = NewEncryptContext(key.get());
    if (!ctx)
        return std::nullopt;
    const size_t maxChunk = static_cast<size_t>(keySize - 11);
    const size_t count = (text.size() + maxChunk - 1) / maxChunk;
    const size_t chunk = (text.size() + count - 1) / count;
    std::string out;
    out.reserve(count * static_cast<size_t>(keySize));
    for (size_t offset = 0; offset < text.size(); offset += chunk)
        if (!AppendBlock(ctx.get(), text.substr(offset, chunk), out) && onFailure == FailedChunk::Abort)
            return std::nullopt;
    return out;
}

std::string_view UpToZero(std::string_view text)
{
    return text.substr(0, text.find('\0'));
}

}  // namespace

std::string RsaEncryptBlock(const std::string& publicKeyPem, std::string_view bytes)
{
    KeyPtr key = ReadPublicKey(publicKeyPem);
    return key ? EncryptBlock(key.get(), bytes) : std::string();
}

std::string RsaEncryptBlock(std::string_view bytes)
{
    return RsaEncryptBlock(GetCryptoKeys().rsaPublicKeyPem, bytes);
}

std::string RsaEncryptChunks(const std::string& publicKeyPem, std::string_view text)
{
    return EncryptInChunks(publicKeyPem, UpToZero(text), FailedChunk::Skip).value_or(std::string());
}

std::string RsaEncryptChunks(std::string_view text)
{
    return RsaEncryptChunks(GetCryptoKeys().rsaPublicKeyPem, text);
}

std::optional<std::string> EncryptChunksStrict(const std::string& publicKeyPem, std::string_view text)
{
    return EncryptInChunks(publicKeyPem, text, FailedChunk::Abort);
}

std::string RsaEncryptWithKeyFile(const QString& pemPath, std::string_view text)
{
    text = UpToZero(text);
    if (pemPath.isEmpty() || text.empty())
        return {};
    QFile file(pemPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A public key file is a few hundred bytes; refuse anything absurd.
    const QByteArray pem = file.read(1 << 20);
    return RsaEncryptBlock(pem.toStdString(), text);
}
