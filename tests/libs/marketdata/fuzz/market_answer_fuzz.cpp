// Outside bytes through the client's answer decoders, keyed by the frame
// code in the first two bytes: a frame stream is cut into frames and each
// body is checked the way the library checks it before a callback.
#include "libs/protocol/frame_codec.h"
#include "libs/protocol/market_records.h"

#include <cstddef>
#include <cstdint>

using namespace protocol::market;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const uint16_t code = static_cast<uint16_t>(0x3100 | data[0]);
    const QByteArray body(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    if (CheckAnswerBody(code, body)) {
        // A bar block has no unread bytes: it encodes back to the same bytes.
        BarBlock bars;
        if (code == kAnsKLine && Decode(body, bars) && Encode(bars) != body) __builtin_trap();
    }
    protocol::FrameReader reader;
    reader.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    protocol::Frame f;
    for (int i = 0; i < 64 && reader.next(f) == protocol::FrameReader::Result::kFrame; ++i) CheckAnswerBody(f.code, f.body);
    return 0;
}
