#pragma once
// A trade store's market side that knows no symbol and no quote, with the
// default rules: the store answers only from what a test or benchmark adds.
#include "trade/store/trade_data.h"

inline TradeMarketSide OfflineMarketSide()
{
    TradeMarketSide side;
    side.getSymbolInfo = [](int32_t, SymbolInfo&) { return false; };
    side.findSymbolByName = [](const QString&, SymbolInfo&) { return false; };
    side.getQuote = [](int32_t, QuotePrices&) { return false; };
    side.ruleConfig = [] { return TradeRuleConfig{}; };
    return side;
}
