// The terminal's request bodies as the dealer decodes them, keyed by code:
// the first two bytes are the code (little-endian), the rest the body.
#include "libs/protocol/command_bodies.h"

#include <cstddef>
#include <cstdint>

using namespace protocol;

namespace {

template <class Body>
void Decode(const QByteArray& bytes)
{
    Body body;
    if (DecodeRecord(bytes, body)) {
        // What decodes encodes again to the same bytes.
        if (EncodeRecord(body) != bytes)
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const uint16_t code = static_cast<uint16_t>(data[0] | (data[1] << 8));
    const QByteArray body(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2));
    switch (code) {
    case kCmdUserLogin: Decode<QMR7_USERLOGIN>(body); break;
    case kCmdKeepAlive: Decode<IdBody>(body); break;
    case kCmdGroupSymbolList:
    case kCmdGroupTradeTimeList:
    case kCmdMarginLevelList:
    case kCmdMarginLevelBatchUpdate:
    case kCmdPositionList:
    case kCmdOrderList:
    case kCmdDealTodayList: Decode<ListRequestBody>(body); break;
    case kCmdOrderAdd:
    case kCmdOrderUpdate: Decode<QMR7_DATA_ORDER>(body); break;
    case kCmdOrderCancel: Decode<CancelOrderRequestBody>(body); break;
    case kCmdPositionUpdate: Decode<UpdatePositionRequestBody>(body); break;
    case kCmdUserLogout2: Decode<LogoutRequestBody>(body); break;
    case kCmdMessageLogin: Decode<MessageLoginRequestBody>(body); break;
    default: Decode<QMR7_DATA_SYMBOL>(body); break;
    }
    return 0;
}
