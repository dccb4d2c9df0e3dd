// The contract terms text of a product with 50 trading-time
// records: budget 1 ms per text.
#include "trade/hub/contract_terms_json.h"
#include "trade/store/interface_symbol.h"
#include "trade/store/trade_data.h"

#include "data/market_stores.h"
#include "data/price_format.h"


#include <benchmark/benchmark.h>

namespace {

// Ties the trading-time records to the symbol: both carry this id.
constexpr uint32_t kSymbolId = 1;

// Fills the global trade store with one product and 50 trading-time records, and returns the code
// id under which the benchmark asks for its text.
int32_t FillStore()
{
    const QString code = QStringLiteral("EURUSD");
    const int32_t codeId = CodeIdFromString(code);
    CTradeData* store = GetTradeData();
    TradeMarketSide side;
    // Captures by value because the store is still used after this function's locals are gone; for
    // another id it returns false and leaves the output untouched.
    side.getSymbolInfo = [codeId, code](int32_t id, SymbolInfo& out) {
        if (id != codeId)
            return false;
        out.codeId = codeId;
        out.code = code;
        out.name = QStringLiteral("欧元美元");
        return true;
    };
    side.ruleConfig = [] { return TradeRuleConfig{}; };
    store->SetMarketSideForTesting(side);
    QMR7_DATA_SYMBOL s;
    s.id = kSymbolId;
    s.Name = code;
    s.Source = CodeIdToString(codeId);
    s.DipName = code;
    s.Enable = 1;
    s.PipsRatio = 10;
    s.StopLevel = 30;
    s.starttime = 1704067200;
    s.endtime = 1735689599;
    GetInterfaceSymbol()->Add(s);
    store->AddProductFromSymbol(&s);
    for (uint32_t i = 0; i < 50; ++i) {
        QMR7_TRADETIME_INFO t;
        t.ID = i + 1;
        t.SymbolID = kSymbolId;
        // Weekdays cycle through 0 to 6, so 50 records give day 0 eight entries and the other days
        // seven.
        t.weekday = static_cast<uint8_t>(i % 7);
        // Spreads the starts over the day: record 14 starts at minute 1358, and record 15 wraps
        // from 1455 to 15.
        t.startMinute = static_cast<uint16_t>((i * 97) % 1440);
        t.endMinute = static_cast<uint16_t>(t.startMinute + 300);
        t.Enable = 1;
        store->SetTradeTime(&t);
    }
    return codeId;
}

void BM_ProductSpecJson50Sessions(benchmark::State& state)
{
    state.counters["budget_ms"] = 1;
    // The library may call this function several times while choosing an iteration count; the
    // static fills the store on the first call only, outside the timed loop.
    static const int32_t codeId = FillStore();
    ProductSpecSettings settings;
    // Stub callbacks that just print the number keep text lookup and time formatting out of the
    // measured cost.
    settings.text = [](int id) { return QString::number(id); };
    settings.timeZoneHours = 8;
    settings.formatTime = [](int64_t t) { return QString::number(t); };
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildProductSpecJson(*GetTradeData(), codeId, settings));
}
BENCHMARK(BM_ProductSpecJson50Sessions)->Unit(benchmark::kMicrosecond);

}  // namespace
