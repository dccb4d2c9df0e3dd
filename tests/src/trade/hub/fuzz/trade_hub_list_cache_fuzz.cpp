// A cached list blob as the store hands it back: [u8 compressed][u32 crc]
// then the stored bytes, through inflate, CRC and the list decoder into the
// trade store.
#include "trade/hub/hub_list_cache.h"
#include "trade/store/trade_data.h"

#include "libs/gateway/ack_commands.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    const uint32_t crc = data[1] | (data[2] << 8) | (data[3] << 16) | (static_cast<uint32_t>(data[4]) << 24);
    const QByteArray list = UnpackListBlob(data[0] & 1, crc, data + 5, static_cast<int32_t>(size - 5));
    // The CRC rarely matches by chance: decode the stored bytes too, as a
    // blob whose CRC was forged would reach the decoder.
    for (const QByteArray& bytes : {list, QByteArray(reinterpret_cast<const char*>(data + 5), static_cast<qsizetype>(size - 5))}) {
        CGroupSymbolListAckCmd symbols(0);
        std::vector<QMR7_DATA_SYMBOL> records;
        if (symbols.DecodeEx(reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<uint32_t>(bytes.size())) &&
            symbols.GetList(records)) {
            CTradeData store;
            for (const QMR7_DATA_SYMBOL& s : records)
                store.AddProductFromSymbol(&s);
        }
        CGroupTradeTimeListAckCmd times(0);
        std::vector<QMR7_TRADETIME_INFO> rows;
        if (times.DecodeEx(reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<uint32_t>(bytes.size())) &&
            times.GetList(rows)) {
            CTradeData store;
            for (const QMR7_TRADETIME_INFO& t : rows)
                store.SetTradeTime(&t);
        }
    }
    CGroupSymbolListAckCmd::FreeList();
    CGroupTradeTimeListAckCmd::FreeList();
    return 0;
}
