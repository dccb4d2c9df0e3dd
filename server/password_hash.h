#pragma once
// Password hashes of the dealer's accounts: scrypt with a random salt, kept
// with its parameters as "scrypt$N$r$p$salt_hex$hash_hex", so a change of the
// cost setting leaves the old hashes readable.

#include <QByteArray>
#include <cstdint>

namespace dealer {

struct ScryptCost {
    uint64_t n = 1u << 15;  // CPU/memory cost, a power of two
    uint32_t r = 8;
    uint32_t p = 1;
};

// The least cost tests and benchmarks run at.
inline constexpr ScryptCost kTestScryptCost{1u << 10, 8, 1};

QByteArray HashPassword(const QByteArray& password, const ScryptCost& cost);
bool VerifyPassword(const QByteArray& password, const QByteArray& stored);

// A stored hash no password matches (random salt and digest) whose check
// costs what a real one's does: the stand-in for an account that is not.
QByteArray UnmatchableHash(const ScryptCost& cost);

// Slow hashes computed in this process so far (tests compare what paths cost).
uint64_t PasswordHashesComputed();

// A random password of letters and digits for a new demo account.
QByteArray NewRandomPassword(int length = 12);

}  // namespace dealer
