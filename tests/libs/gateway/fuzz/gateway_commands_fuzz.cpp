// Server command decoders keyed by code: two bytes of code, then the body.
// Group list pages are also added to their list buffer.
#include "libs/gateway/ack_commands.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    protocol::Frame frame;
    frame.code = static_cast<uint16_t>(data[0] | (data[1] << 8));
    frame.body = QByteArray(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2));
    std::unique_ptr<CQmr7AckCmd> command = DecodeServerCommand(frame);
    if (auto* symbols = dynamic_cast<CGroupSymbolListAckCmd*>(command.get())) {
        symbols->Depack();
        symbols->Depack();
    }
    if (auto* times = dynamic_cast<CGroupTradeTimeListAckCmd*>(command.get()))
        times->Depack();
    CGroupSymbolListAckCmd::FreeList();
    CGroupTradeTimeListAckCmd::FreeList();
    return 0;
}
