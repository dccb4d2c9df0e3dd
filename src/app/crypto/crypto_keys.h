#pragma once
// The keys of the cipher wrappers. They are installation settings, read once
// from config/keys.ini of the installation directory:
//
//   [keys]
//   link=<16 characters>        AES key of the URL-scheme link, request kind 1
//   request2=<16 characters>    AES key of web-request parameters of kind 2
//   des=<8 characters>          DES key of the remembered passwords
//   rsa_public_key=<path>       PEM public key (SubjectPublicKeyInfo); a
//                               relative path is under the installation
//
// A key of the wrong length is treated as missing (and logged); the functions
// that need a missing key fail ("" or nullopt) rather than use another key.

#include <QString>

#include <string>

struct CryptoKeys {
    std::string linkKey;       // 16 bytes or empty
    std::string requestKey2;   // 16 bytes or empty
    std::string desKey;        // 8 bytes or empty
    QString rsaPublicKeyPath;  // absolute path or empty
    std::string rsaPublicKeyPem;  // the PEM text read from that path, or empty
};

// Read on first use (thread-safe); the same object afterwards.
const CryptoKeys& GetCryptoKeys();

// Tests: replace the keys (nullptr re-reads the installation file on next use).
void SetCryptoKeysForTesting(const CryptoKeys* keys);
