#pragma once
// The quotes the quick-trade benchmarks push: XAUUSD's lively quote, then
// one a second later and a few cents away with both sides moving, saved
// whole into the quote store (which keeps its buy and sell prices without
// the trade side's spreads).
#include "chart/intraday/tools/side_panel_fixture.h"
#include "chart/intraday/tools/tick_list_fixture.h"
#include "data/market_stores.h"
#include "data/server_clock.h"

#include <cstdint>
#include <vector>

struct XauQuotePusher {
    std::vector<uint8_t> quote = std::vector<uint8_t>(quote_record::kSize, 0);
    uint32_t time = tick_list_fixture::kStart + 7200;  // after the stored quote

    XauQuotePusher()
    {
        const side_panel_fixture::Quote q = side_panel_fixture::Lively(2030.0f);
        for (int i = 0; i < 21; ++i)
            quote_record::PutF(quote.data(), size_t(i) * 4, q.numbers[i]);
        quote_record::PutU32(quote.data(), quote_record::kCodeId, uint32_t(side_panel_fixture::kKindOne));
        quote_record::PutU32(quote.data(), quote_record::kMarketKey, 0x010001u);
    }

    void Push()
    {
        time += 1;
        const float last = 2030.0f + float(time % 7) * 0.01f;
        quote_record::PutF(quote.data(), quote_record::kLast, last);
        quote_record::PutF(quote.data(), quote_record::kBuy, last - 0.2f);
        quote_record::PutF(quote.data(), quote_record::kSell, last + 0.2f);
        quote_record::PutF(quote.data(), quote_record::kChange, last - 2017.75f);
        quote_record::PutU32(quote.data(), quote_record::kTime, time);
        SetMarketServerTime(time);
        GetData()->MarketData().SaveOneMarket(side_panel_fixture::kKindOne, quote.data(), quote.size(), 1);
    }
    float Last() const { return quote_record::GetF(quote.data(), quote_record::kLast); }
};
