// A downloaded "livelist" file's text.
#include "trade/hub/live_schedule.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Passes the bytes with their length, as nothing ends them with a zero; the parsed list is
// discarded.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<LiveRoomInfo> list;
    ParseLiveList(std::string_view(reinterpret_cast<const char*>(data), size), list);
    return 0;
}
