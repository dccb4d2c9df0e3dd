#pragma once
// Bar blocks and pushed-quote records as the market-data libraries hand them
// to the bar store, for tests, benchmarks and fuzz seeds.

#include "data/kline_store.h"
#include "data/market_stores.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace kline_records {

inline KLineItem Bar(uint32_t time, float close, float volume = 10.0f)
{
    KLineItem b;
    b.time = time;
    b.open = close - 0.5f;
    b.high = close + 1.0f;
    b.low = close - 1.0f;
    b.close = close;
    b.volume = volume;
    b.amount = volume * close;
    return b;
}

// Head: code, kind, order (0 oldest first), count; then 28-byte records.
inline std::vector<uint8_t> Block(int32_t code, uint32_t kind, uint32_t order, const std::vector<KLineItem>& bars)
{
    std::vector<uint8_t> out(16 + bars.size() * 28);
    const uint32_t head[4] = {static_cast<uint32_t>(code), kind, order, static_cast<uint32_t>(bars.size())};
    std::memcpy(out.data(), head, 16);
    for (size_t i = 0; i < bars.size(); ++i)
        std::memcpy(out.data() + 16 + i * 28, &bars[i], 28);  // the first seven fields
    return out;
}

inline std::vector<uint8_t> Quote(uint32_t time, float price, float volume, uint8_t category = 0)
{
    std::vector<uint8_t> q(quote_offsets::kRecordSize, 0);
    std::memcpy(q.data() + quote_offsets::kLastPrice, &price, 4);
    std::memcpy(q.data() + quote_offsets::kCurrentVolume, &volume, 4);
    std::memcpy(q.data() + quote_offsets::kTime, &time, 4);
    q[quote_offsets::kMarketCategory] = category;
    return q;
}

// Dictionary records of `count` products from code id `first` on, one
// market, code "C<id>" and name "N<id>".
inline std::vector<SymbolInfo> Symbols(int32_t first, int count)
{
    std::vector<SymbolInfo> symbols;
    for (int32_t id = first; id < first + count; ++id) {
        SymbolInfo s;
        s.codeId = id;
        s.code = QStringLiteral("C%1").arg(id);
        s.name = QStringLiteral("N%1").arg(id);
        s.SetMarketKey(0x010203);
        symbols.push_back(s);
    }
    return symbols;
}

// n five-minute bars ending at end, one every 300 s.
inline std::vector<KLineItem> FiveMinuteBars(uint32_t end, int n)
{
    std::vector<KLineItem> bars;
    for (int i = n - 1; i >= 0; --i)
        bars.push_back(Bar(end - static_cast<uint32_t>(i) * 300, 100.0f + static_cast<float>(i % 7)));
    return bars;
}

}  // namespace kline_records

namespace kline_records {

struct TickRecord {
    uint32_t time;
    float price;
    float volume;
    uint32_t index;
};

// Head: code, count, a word; then 20-byte records (time, price, volume, word, index).
inline std::vector<uint8_t> TickBlock(int32_t code, const std::vector<TickRecord>& ticks)
{
    std::vector<uint8_t> out(12 + ticks.size() * 20, 0);
    const uint32_t head[2] = {static_cast<uint32_t>(code), static_cast<uint32_t>(ticks.size())};
    std::memcpy(out.data(), head, 8);
    for (size_t i = 0; i < ticks.size(); ++i) {
        uint8_t* r = out.data() + 12 + i * 20;
        std::memcpy(r, &ticks[i].time, 4);
        std::memcpy(r + 4, &ticks[i].price, 4);
        std::memcpy(r + 8, &ticks[i].volume, 4);
        std::memcpy(r + 16, &ticks[i].index, 4);
    }
    return out;
}

}  // namespace kline_records

namespace kline_records {

struct TrendPoint {
    uint32_t time;
    float price;
    float average;
    float volume;
};

// Head: code, day, previous close, three words, count; then 16-byte points.
inline std::vector<uint8_t> TrendBlock(int32_t code, uint32_t day, float prevClose, const std::vector<TrendPoint>& points)
{
    std::vector<uint8_t> out(28 + points.size() * 16, 0);
    const uint32_t count = static_cast<uint32_t>(points.size());
    std::memcpy(out.data(), &code, 4);
    std::memcpy(out.data() + 4, &day, 4);
    std::memcpy(out.data() + 8, &prevClose, 4);
    std::memcpy(out.data() + 24, &count, 4);
    for (size_t i = 0; i < points.size(); ++i)
        std::memcpy(out.data() + 28 + i * 16, &points[i], 16);
    return out;
}

}  // namespace kline_records

namespace kline_records {

// The bar store's requests, kept instead of sent.
class RecordingKLineRequests : public IKLineRequests {
public:
    void RequestKLine(const protocol::market::KLineRequest& r) override { klines.push_back(r); }
    void CancelRequest(const protocol::market::CancelRequest& r) override { cancels.push_back(r); }
    void ClearData(const marketdata::ClearDataRequest& r) override { clears.push_back(r); }
    size_t KLinesOf(int32_t code) const
    {
        size_t n = 0;
        for (const auto& r : klines)
            n += r.codeId == static_cast<uint32_t>(code) ? 1 : 0;
        return n;
    }
    std::vector<protocol::market::KLineRequest> klines;
    std::vector<protocol::market::CancelRequest> cancels;
    std::vector<marketdata::ClearDataRequest> clears;
};

}  // namespace kline_records
