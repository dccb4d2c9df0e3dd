// The web login's param pipeline on any bytes: Base64, RSA blocks under a
// fixed key, then the field parser. It refuses or decodes, never crashes.
#include <cstddef>
#include <cstdint>
#include <string>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include "server/web/web_login_param.h"

namespace {

const dealer::web::RsaParamDecoder& Decoder()
{
    static dealer::web::RsaParamDecoder decoder;
    static const bool loaded = [] {
        EVP_PKEY* key = EVP_RSA_gen(1024);  // small: speed matters here, not strength
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
        char* data = nullptr;
        const long n = BIO_get_mem_data(bio, &data);
        const bool ok = decoder.LoadPrivateKey(QByteArray(data, static_cast<qsizetype>(n)));
        BIO_free(bio);
        EVP_PKEY_free(key);
        return ok;
    }();
    (void)loaded;
    return decoder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    dealer::web::ParseParamText(input);
    if (auto text = Decoder().Decrypt(input)) dealer::web::ParseParamText(*text);
    return 0;
}
