// The demo-account body decoder on any bytes: JSON or form shape, hex and
// AES values under the default keys. It refuses or decodes, never crashes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "server/web/config_centre.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const dealer::web::WebSettings keys;
    dealer::web::DecodeNewDemoBody(std::string(reinterpret_cast<const char*>(data), size), keys);
    return 0;
}
