// Any bytes as a query string and as DES hexadecimal text.
#include "app/crypto/des.h"
#include "app/http/http_client.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::map<std::string, std::string> query;
    ParseQueryString(query, bytes);
    (void)DesDecryptFromHex(QString::fromLatin1(bytes.data(), qsizetype(bytes.size())), "k3y-8byt");
    return 0;
}
