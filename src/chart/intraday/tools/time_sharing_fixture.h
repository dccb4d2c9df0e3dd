#pragma once
// Fixture minutes for the time-sharing chart, shared by the intraday
// gallery, the tests and the benchmarks: one product trading the whole day
// from 00:00, days of a fixed walk fed into the trend store as the history
// library delivers them, a quote, and the formulas the pages show.
#include "chart/intraday/tools/tick_list_fixture.h"
#include "data/market_stores.h"
#include "data/quote_store.h"
#include "data/trend_store.h"
#include "formula/chart_entry/formular_compute_entry.h"
#include "formula/records/formular_content.h"
#include "formula/store/bar_store_formulas.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace time_sharing_fixture {

constexpr int32_t kCode = tick_list_fixture::kKindOne;  // XAUUSD, two decimals
constexpr uint32_t kDaySeconds = 86400;
constexpr uint32_t kLastDay = 1704326400;  // Thursday 2024-01-04 00:00 UTC
constexpr float kPrevClose = 2034.50f;

// The product in the dictionary, trading every minute from 00:00.
inline void InstallProduct()
{
    tick_list_fixture::InstallProducts();
    uint8_t opening[SessionOpenRecord::kSize] = {};
    std::memcpy(opening, &kCode, 4);
    GetData()->SaveSessionInfo(opening, sizeof opening);
}

struct Minute {
    uint32_t time;
    float price;
    float average;
    float volume;
};

// `minutes` points of a fixed walk from `open`: a slow swing with noise in
// whole cents, volumes busier at the turns.
inline std::vector<Minute> DayWalk(uint32_t day, int minutes, float open, uint32_t seed)
{
    std::vector<Minute> points;
    uint32_t state = seed * 2654435761u + 1;
    int cents = int(std::lround(open * 100.0f));
    for (int m = 1; m <= minutes; ++m) {
        state = state * 1664525u + 1013904223u;
        cents += int(state >> 29) - 4 + (m % 240 < 120 ? 1 : 0);
        const float price = float(cents) / 100.0f + 3.0f * float(std::sin(m / 180.0));
        const float volume = float(20 + (state >> 8) % 80 + (m % 60 < 5 ? 150 : 0));
        points.push_back({day + uint32_t(m) * 60, std::round(price * 100.0f) / 100.0f, price, volume});
    }
    return points;
}

// A day block as the history library delivers it: code, day, previous
// close, the previous and next trading dates, count, then 16-byte points.
inline bool ReceiveDay(uint32_t day, float prevClose, const std::vector<Minute>& points, uint32_t previousDay,
                       uint32_t nextDay)
{
    std::vector<uint8_t> block(28 + points.size() * 16, 0);
    const uint32_t count = uint32_t(points.size());
    std::memcpy(block.data(), &kCode, 4);
    std::memcpy(block.data() + 4, &day, 4);
    std::memcpy(block.data() + 8, &prevClose, 4);
    std::memcpy(block.data() + 16, &previousDay, 4);
    std::memcpy(block.data() + 20, &nextDay, 4);
    std::memcpy(block.data() + 24, &count, 4);
    for (size_t i = 0; i < points.size(); ++i)
        std::memcpy(block.data() + 28 + i * 16, &points[i], 16);
    return GetData()->UptrendData().OnRecvUptrend(kCode, int(day), block.data(), block.size());
}

// `days` whole days up to kLastDay, each opening at the previous close;
// returns the last price.
inline float ReceiveDays(int days, int minutes = 1440)
{
    float close = kPrevClose;
    for (int back = days - 1; back >= 0; --back) {
        const uint32_t day = kLastDay - uint32_t(back) * kDaySeconds;
        const std::vector<Minute> points = DayWalk(day, minutes, close, uint32_t(back + 1));
        ReceiveDay(day, close, points, day - kDaySeconds, back == 0 ? 0 : day + kDaySeconds);
        close = points.back().price;
    }
    return close;
}

// The quote: last price with ask and bid `spread` above and below.
inline bool PutQuote(float last, float spread)
{
    std::vector<uint8_t> q(quote_record::kSize, 0);
    quote_record::PutU32(q.data(), quote_record::kCodeId, uint32_t(kCode));
    quote_record::PutF(q.data(), quote_record::kPrevClose, kPrevClose);
    quote_record::PutF(q.data(), quote_record::kLast, last);
    quote_record::PutF(q.data(), quote_record::kSell, last + spread);
    quote_record::PutF(q.data(), quote_record::kBuy, last - spread);
    quote_record::PutU32(q.data(), quote_record::kTime, kLastDay + 1440 * 60);
    return GetData()->MarketData().SaveOneMarket(kCode, q.data(), q.size(), 1);
}

inline void AddFormula(const char* name, const char* source, bool pricePane)
{
    if (GetData()->KLineData().FindFormular(QString::fromLatin1(name)))
        return;
    auto f = CFormularContent::CreateObject();
    f->name = QString::fromLatin1(name);
    f->source = QString::fromLatin1(source);
    f->fixed.drawOnMainChart = pricePane ? 1 : 0;
    f->fixed.showInKLineStrip = pricePane ? 0 : 1;
    GetData()->KLineData().AddFormular(std::move(f));
}

// VOL, MACD, KDJ and RSI for the sub-panes, MA and BOLL for the prices,
// unless the formula list has them already.
inline void InstallFormulas()
{
    RegisterExtFunctions();
    formula::RegisterBarStoreFormulas();
    AddFormula("VOL", "VOLS:VOL,VOLSTICK;MA1:MA(VOL,5);MA2:MA(VOL,10);", false);
    AddFormula("MACD", "DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2,COLORSTICK;", false);
    AddFormula("KDJ",
               "RSV:=(CLOSE-LLV(LOW,9))/(HHV(HIGH,9)-LLV(LOW,9)+0.0001)*100;K:SMA(RSV,3,1);D:SMA(K,3,1);J:3*K-2*D;",
               false);
    AddFormula("RSI", "LC:=REF(CLOSE,1);RSI1:SMA(MAX(CLOSE-LC,0),6,1)/(SMA(ABS(CLOSE-LC),6,1)+0.0001)*100;", false);
    AddFormula("MA", "MA1:MA(CLOSE,5);MA2:MA(CLOSE,10);MA3:MA(CLOSE,20);", true);
    AddFormula("BOLL", "MID:MA(CLOSE,20);UPPER:MID+2*STD(CLOSE,20);LOWER:MID-2*STD(CLOSE,20);", true);
}

}  // namespace time_sharing_fixture
