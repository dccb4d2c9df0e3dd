/*
 * Makes and checks password hashes kept as one text with their cost, and draws random passwords.
 * HashPassword and VerifyPassword both go through Scrypt, which counts its runs; UnmatchableHash
 * writes the same layout without running it. Random bytes come from OpenSSL, and the functions
 * that draw them return an empty array when that fails.
 */
#include "server/password_hash.h"

#include <QList>

#include <atomic>

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <sodium.h>

namespace dealer {
namespace {

constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

std::atomic<uint64_t> hashesComputed{0};

// libsodium's scrypt gives the standard function's bytes (old hashes stay
// valid) in about half the time of OpenSSL's portable one: logins that
// arrive together wait that much less for the same cost.
bool Scrypt(const QByteArray& password, const QByteArray& salt, const ScryptCost& cost, QByteArray* out)
{
    // Runs once, on the first call; a failure is remembered, and every later hash or check then
    // fails as well.
    static const bool ready = sodium_init() >= 0;
    if (!ready) return false;
    hashesComputed.fetch_add(1, std::memory_order_relaxed);
    out->resize(kHashBytes);
    return crypto_pwhash_scryptsalsa208sha256_ll(
               reinterpret_cast<const uint8_t*>(password.constData()), static_cast<size_t>(password.size()),
               reinterpret_cast<const uint8_t*>(salt.constData()), static_cast<size_t>(salt.size()), cost.n, cost.r,
               cost.p, reinterpret_cast<uint8_t*>(out->data()), kHashBytes) == 0;
}

}  // namespace

QByteArray HashPassword(const QByteArray& password, const ScryptCost& cost)
{
    QByteArray salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1) return {};
    QByteArray hash;
    if (!Scrypt(password, salt, cost, &hash)) return {};
    return "scrypt$" + QByteArray::number(static_cast<qulonglong>(cost.n)) + '$' + QByteArray::number(cost.r) +
           '$' + QByteArray::number(cost.p) + '$' + salt.toHex() + '$' + hash.toHex();
}

bool VerifyPassword(const QByteArray& password, const QByteArray& stored)
{
    const QList<QByteArray> parts = stored.split('$');
    // Hex and decimal digits never contain '$', so a whole entry always splits into six parts.
    if (parts.size() != 6 || parts[0] != "scrypt") return false;
    bool okN = false, okR = false, okP = false;
    ScryptCost cost;
    cost.n = parts[1].toULongLong(&okN);
    cost.r = parts[2].toUInt(&okR);
    cost.p = parts[3].toUInt(&okP);
    const QByteArray salt = QByteArray::fromHex(parts[4]);
    const QByteArray expected = QByteArray::fromHex(parts[5]);
    // fromHex skips characters that are not hex, so a damaged digest comes out short. The length
    // must be settled here because the comparison below reads kHashBytes from both sides.
    if (!okN || !okR || !okP || expected.size() != kHashBytes || salt.isEmpty()) return false;
    QByteArray hash;
    if (!Scrypt(password, salt, cost, &hash)) return false;
    // Takes the same time wherever the bytes differ, which a plain comparison would not.
    return CRYPTO_memcmp(hash.constData(), expected.constData(), kHashBytes) == 0;
}

QByteArray UnmatchableHash(const ScryptCost& cost)
{
    QByteArray salt(kSaltBytes, '\0'), hash(kHashBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1 ||
        RAND_bytes(reinterpret_cast<unsigned char*>(hash.data()), kHashBytes) != 1)
        return {};
    return "scrypt$" + QByteArray::number(static_cast<qulonglong>(cost.n)) + '$' + QByteArray::number(cost.r) +
           '$' + QByteArray::number(cost.p) + '$' + salt.toHex() + '$' + hash.toHex();
}

uint64_t PasswordHashesComputed() { return hashesComputed.load(std::memory_order_relaxed); }

QByteArray NewRandomPassword(int length)
{
    static const char kAlphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    constexpr int kSize = sizeof kAlphabet - 1;
    QByteArray out;
    while (out.size() < length) {
        unsigned char b;
        if (RAND_bytes(&b, 1) != 1) return {};
        // The alphabet has 56 characters and 256 % 56 is 32, so bytes from 224 up are drawn again
        // and each character keeps exactly 4 byte values.
        if (b < 256 - 256 % kSize) out.append(kAlphabet[b % kSize]);  // no modulo bias
    }
    return out;
}

}  // namespace dealer
