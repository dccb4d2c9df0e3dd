#pragma once
// Feeds one product quote to a hub as the market-data link would.
#include "trade/hub/session_hub.h"

#include "data/market_stores.h"
#include "data/quote_store.h"

#include <array>
#include <cstdint>

namespace hubtest {

// The quote the market-data link would store for the product (a fresh page:
// without the trade side's spreads a stored quote keeps its old prices),
// then the hub's quote hook as on its quote notice.
inline void PushQuote(CPelmoraDlg* hub, int32_t codeId, double buy, double sale)
{
    std::array<uint8_t, quote_record::kSize> r{};
    using namespace quote_record;
    for (size_t off : {kPrevClose, kOpen, kHigh, kLow, kLast})
        PutF(r.data(), off, static_cast<float>(buy));
    PutF(r.data(), kBuy, static_cast<float>(buy));
    PutF(r.data(), kSell, static_cast<float>(sale));
    PutU32(r.data(), kTime, 1700000000);
    PutU32(r.data(), kMarketKey, 0x080301);
    PutU32(r.data(), kCodeId, static_cast<uint32_t>(codeId));
    GetData()->MarketData().Clear();
    GetData()->MarketData().SaveOneMarket(codeId, r.data(), r.size(), 1);
    hub->UpdateProductQuotes(codeId);
}

}  // namespace hubtest
