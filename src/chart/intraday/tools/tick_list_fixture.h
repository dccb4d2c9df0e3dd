#pragma once
// Fixture ticks for the tick lists, shared by the intraday gallery, the
// tests and the benchmarks: two products (kind 1 with volumes and side
// letters, kind 4 without volumes) in the dictionary, a fixed walk of ticks
// in the tick store and a quote in the quote store.
#include "data/market_stores.h"
#include "data/quote_store.h"
#include "data/tick_store.h"

#include <QString>

#include <cstdint>
#include <cstring>
#include <tuple>
#include <vector>

namespace tick_list_fixture {

constexpr int32_t kKindOne = 1001;   // volumes, side letters
constexpr int32_t kKindFour = 1002;  // prices only
constexpr uint32_t kStart = 1704186000;  // 2024-01-02 09:00:00 UTC

struct Tick {
    uint32_t time = 0;
    float price = 0.0f;
    float volume = 0.0f;
    uint32_t word = 0;
    uint32_t index = 0;
};

// A product at two decimals, the market bytes ending in its kind.
inline SymbolInfo Symbol(int32_t code, int kind, const QString& name)
{
    SymbolInfo s;
    s.codeId = code;
    s.code = name;
    s.name = name;
    for (QString& n : s.names)
        n = s.name;
    s.digits = 2;
    s.SetMarketKey(0x000001u | uint32_t(kind) << 16);
    return s;
}

inline void InstallProducts()
{
    GetData()->Dict().SetSymbols(
        {Symbol(kKindOne, 1, QStringLiteral("XAUUSD")), Symbol(kKindFour, 4, QStringLiteral("USDX"))});
}

// count ticks with indexes first.., two seconds apart from `start`, a
// fixed walk around base in steps of whole cents; volumes from 1 to the
// millions, the side letter 'B' or 'S' in the word's low byte.
inline std::vector<Tick> Walk(int count, uint32_t first = 1, float base = 2034.50f, uint32_t start = kStart)
{
    std::vector<Tick> ticks;
    uint32_t state = 7;
    int cents = int(base * 100.0f + 0.5f);
    for (int i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        const int step = int(state >> 29) - 3;  // -3 .. 4, a zero now and then
        cents += step == 4 ? 0 : step;
        Tick t;
        t.time = start + 2u * uint32_t(i);
        t.price = float(cents) / 100.0f;
        static const float volumes[] = {1, 3, 12, 150, 2500, 48000, 1250000, 7};
        t.volume = volumes[(state >> 8) % 8];
        t.word = (state >> 12) % 2 ? 'B' : 'S';
        t.index = first + uint32_t(i);
        ticks.push_back(t);
    }
    return ticks;
}

// A block as the history library delivers it: code, count, a word, then
// 20-byte records.
inline std::vector<uint8_t> Block(int32_t code, const std::vector<Tick>& ticks)
{
    std::vector<uint8_t> out(12 + ticks.size() * 20, 0);
    const uint32_t head[2] = {uint32_t(code), uint32_t(ticks.size())};
    std::memcpy(out.data(), head, 8);
    for (size_t i = 0; i < ticks.size(); ++i)
        std::memcpy(out.data() + 12 + i * 20, &ticks[i], 20);
    return out;
}

inline bool Receive(int32_t code, const std::vector<Tick>& ticks)
{
    const auto block = Block(code, ticks);
    return GetData()->DetailData().OnRecvTick(code, block.data(), block.size());
}

// The quote store's snapshot of the product (no tick appended); with a
// spread, ask and bid that far above and below the price.
inline bool PutQuote(int32_t code, uint32_t time, float price, float spread = 0.0f)
{
    std::vector<uint8_t> q(quote_record::kSize, 0);
    quote_record::PutU32(q.data(), quote_record::kCodeId, uint32_t(code));
    quote_record::PutF(q.data(), quote_record::kLast, price);
    if (spread > 0.0f) {
        quote_record::PutF(q.data(), quote_record::kSell, price + spread);
        quote_record::PutF(q.data(), quote_record::kBuy, price - spread);
    }
    quote_record::PutU32(q.data(), quote_record::kTime, time);
    return GetData()->MarketData().SaveOneMarket(code, q.data(), q.size(), 1);
}

}  // namespace tick_list_fixture
