// Any byte string as a command-line parameter, plain or behind the link prefix.
#include "app/crypto/crypto_keys.h"
#include "app/url_link/web_protocol_command_line.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool keysSet = [] {
        CryptoKeys k;
        k.linkKey = "0123456789abcdef";
        SetCryptoKeysForTesting(&k);  // copied: set once for every input
        return true;
    }();
    (void)keysSet;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    CWebProtocolCommandLineInfo info;
    info.ParseParam(text, false, true);
    info.ParseParam(QString::fromLatin1(kUrlLinkPrefix) + text, true, true);
    (void)RedactLinkForLog(text);
    return 0;
}
