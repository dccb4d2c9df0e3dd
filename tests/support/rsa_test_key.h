#pragma once
// A fresh 1024-bit RSA key pair of a test's own: its public key as PEM for the
// code under test, and PKCS#1 v1.5 decryption of what that code encrypted.
#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class RsaTestKey {
public:
    static constexpr size_t kBlockSize = 128;

    RsaTestKey() : key_(EVP_RSA_gen(1024), EVP_PKEY_free)
    {
        if (!key_)
            return;
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
        if (!bio || PEM_write_bio_PUBKEY(bio.get(), key_.get()) != 1)
            return;
        char* data = nullptr;
        const long size = BIO_get_mem_data(bio.get(), &data);
        publicPem_.assign(data, static_cast<size_t>(size));
    }
    RsaTestKey(const RsaTestKey&) = delete;
    RsaTestKey& operator=(const RsaTestKey&) = delete;

    // "" when the key could not be made.
    const std::string& PublicPem() const { return publicPem_; }

    // The plain bytes of one block; nullopt when it does not decrypt.
    std::optional<std::string> DecryptBlock(std::string_view block) const
    {
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new(key_.get(), nullptr),
                                                                        EVP_PKEY_CTX_free);
        if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) != 1 ||
            EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1)
            return std::nullopt;
        std::string out(2 * kBlockSize, '\0');
        size_t length = out.size();
        if (EVP_PKEY_decrypt(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &length,
                             reinterpret_cast<const unsigned char*>(block.data()), block.size()) != 1)
            return std::nullopt;
        out.resize(length);
        return out;
    }

    // The plain text of blocks of kBlockSize bytes, joined; nullopt when any
    // block fails or a partial block is left over.
    std::optional<std::string> DecryptBlocks(std::string_view cipher) const
    {
        if (cipher.size() % kBlockSize != 0)
            return std::nullopt;
        std::string text;
        for (size_t at = 0; at < cipher.size(); at += kBlockSize) {
            const auto plain = DecryptBlock(cipher.substr(at, kBlockSize));
            if (!plain)
                return std::nullopt;
            text += *plain;
        }
        return text;
    }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_;
    std::string publicPem_;
};

// A suite whose tests share one key pair (making one takes a while).
class RsaKeySuiteTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_key = new RsaTestKey;
        s_pem = s_key->PublicPem();
        ASSERT_FALSE(s_pem.empty());
    }
    static void TearDownTestSuite()
    {
        delete s_key;
        s_key = nullptr;
    }

    static inline RsaTestKey* s_key = nullptr;
    static inline std::string s_pem;
};
