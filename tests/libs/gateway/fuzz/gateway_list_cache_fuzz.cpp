// List buffers from the terminal's list cache (untrusted store bytes) given
// to DecodeEx; the first byte picks the symbol or the trading-time list.
#include "libs/gateway/ack_commands.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data + 1);
    const auto length = static_cast<uint32_t>(size - 1);
    if (data[0] & 1) {
        CGroupSymbolListAckCmd command(0);
        if (command.DecodeEx(bytes, length)) {
            std::vector<QMR7_DATA_SYMBOL> items;
            command.GetList(items);
        }
    } else {
        CGroupTradeTimeListAckCmd command(0);
        if (command.DecodeEx(bytes, length)) {
            std::vector<QMR7_TRADETIME_INFO> items;
            command.GetList(items);
        }
    }
    CGroupSymbolListAckCmd::FreeList();
    CGroupTradeTimeListAckCmd::FreeList();
    return 0;
}
