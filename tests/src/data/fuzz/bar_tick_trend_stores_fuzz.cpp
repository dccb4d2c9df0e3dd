// Outside bytes into the bar, tick and trend stores as the callback object
// hands them over (the product read from the block's head): the first byte
// picks a bar block (its kind from the second byte), a tick block, a trend
// day block or a pushed quote for product 1. Every window is then read back.
#include "data/kline_periods.h"
#include "data/kline_store.h"
#include "data/market_stores.h"
#include "data/tick_store.h"
#include "data/trend_store.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

void EnsureDictionary()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    std::vector<SymbolInfo> symbols;
    for (int id = 1; id <= 3; ++id) {
        SymbolInfo s;
        s.codeId = id;
        s.SetMarketKey(id == 1 ? 0x080306 : 0x010101);
        s.code = QString::number(id);
        s.digits = 2;
        symbols.push_back(s);
    }
    GetData()->Init();
    GetData()->Dict().SetSymbols(symbols);
}

constexpr uint32_t kReadKinds[] = {kline::kMinute1, kline::kMinute5, kline::kMinute15, kline::kMinute60,
                                   kline::kDay,     kline::kWeek,    kline::kMonth,    kline::kYear,
                                   kline::kMinute3, kline::kHour4};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    EnsureDictionary();
    CData* store = GetData();
    const uint8_t* body = data + 2;
    const size_t n = size - 2;
    int32_t code = 0;
    if (n >= 4)
        std::memcpy(&code, body, 4);
    switch (data[0] % 4) {
    case 0: {
        static constexpr int kBarKinds[] = {35, 1, 4, 5, 2, 6, 0, 99};
        store->KLineData().OnRecvKLine(code, kBarKinds[data[1] % 8], body, n);
        break;
    }
    case 1: store->DetailData().ReceiveTickBlock(code, body, n); break;
    case 2: {
        int32_t day = 0;
        if (n >= 8)
            std::memcpy(&day, body + 4, 4);
        store->UptrendData().OnRecvUptrend(code, day, body, n);
        break;
    }
    default: {
        std::vector<uint8_t> quote(body, body + n);  // the trend store shifts the minute in place
        store->DetailData().AddQuoteTick(1, quote.data(), quote.size());
        store->UptrendData().UpdateFromQuote(1, quote.data(), quote.size());
        store->KLineData().UpdateCurrentBarFromRecord(1, quote.data(), quote.size());
        break;
    }
    }

    KLineBuffer bars;
    const uint32_t pos = data[1] & 1 ? 0 : 1700000000u;
    for (int32_t id = 0; id <= 3; ++id)
        for (const uint32_t kind : kReadKinds)
            store->KLineData().GetOneKLine(id, kind, pos, data[1] & 2 ? 50 : -50, bars, nullptr, 0, 0, 1, data[1] & 4);
    DetailBuffer ticks;
    auto days = std::make_unique<TrendDays>();
    for (int32_t id = 0; id <= 3; ++id) {
        store->DetailData().GetOneDetail(id, -1, -100, ticks, nullptr, 0, data[1] & 8 ? 1.0f : 0.0f, 0.0f);
        store->DetailData().GetOneDetail(id, 0, 100, ticks, nullptr, 0);
        store->UptrendData().GetUptrend(id, 0, -10, *days, nullptr, 0);
        store->UptrendData().GetUptrend(id, 0, 10, *days, nullptr, 0);
    }
    return 0;
}
