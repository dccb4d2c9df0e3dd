// A pushed notice text as the message server hands it over.
#include "trade/hub/pushed_notices.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PushNoticeRecord record;
    ParsePushNotice(std::string_view(reinterpret_cast<const char*>(data), size), record);
    return 0;
}
