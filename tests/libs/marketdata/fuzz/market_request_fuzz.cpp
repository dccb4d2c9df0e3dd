// Outside bytes through the servers' request decoders; the first byte picks
// the request.
#include "libs/protocol/market_records.h"

#include <cstddef>
#include <cstdint>

using namespace protocol::market;

namespace {
// Records without padding encode back to the bytes they came from.
template <class T>
void Try(const QByteArray& body)
{
    T r;
    if (Decode(body, r) && Encode(r) != body) __builtin_trap();
}

template <class T>
void DecodeOnly(const QByteArray& body)
{
    T r;
    Decode(body, r);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const QByteArray body(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    switch (data[0] % 8) {
    case 0: Try<MarketRequest>(body); break;
    case 1: Try<ZiXuanRequest>(body); break;
    case 2: DecodeOnly<UptrendRequest>(body); break;  // padding is not kept
    case 3: DecodeOnly<KLineRequest>(body); break;
    case 4: Try<TickRequest>(body); break;
    case 5: Try<CancelRequest>(body); break;
    case 6: DecodeOnly<PushSetRequest>(body); break;
    default: Try<LoginRequest>(body); break;
    }
    return 0;
}
