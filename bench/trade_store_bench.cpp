// Hot paths of the trade store with their budgets:
//   FindProductByCode, FindProductBySource, CInterfaceSymbol::Find and
//   MapCodeAlias over 2,000 products: 100 ns per lookup;
//   CalcProfit of a cross-currency product: 1 us;
//   one uncontended PushCommand plus PopCommand: 500 ns.
#include "trade/store/interface_symbol.h"
#include "trade/store/profit_conversion.h"
#include "trade/store/trade_data.h"

#include "libs/gateway/ack_commands.h"


#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {
// FillStore adds one conversion product on top of these, so the store ends up with 2,001.
constexpr int kProducts = 2000;

// Pads the index to four digits: 7 gives P0007USD.
QString CodeOf(int i) { return QStringLiteral("P%1USD").arg(i, 4, 10, QLatin1Char('0')); }

// Fills the process-wide store and symbol table once. The benchmark library may call a benchmark
// function several times, so without the flag each call would add the same products again.
void FillStore()
{
    static bool filled = false;
    if (filled)
        return;
    filled = true;
    CTradeData* store = GetTradeData();
    TradeMarketSide side;
    // The market side is stubbed to find neither quotes nor symbols, so prices come only from what
    // the benchmarks write into the products.
    side.ruleConfig = [] { return TradeRuleConfig{}; };
    side.getQuote = [](int32_t, QuotePrices&) { return false; };
    side.findSymbolByName = [](const QString&, SymbolInfo&) { return false; };
    store->SetMarketSideForTesting(side);
    for (int i = 0; i < kProducts; ++i) {
        QMR7_DATA_SYMBOL s;
        s.id = static_cast<uint32_t>(i + 1);
        s.Name = CodeOf(i);
        s.Source = QStringLiteral("S%1").arg(i);
        s.DipName = CodeOf(i);
        s.Enable = 1;
        s.Digits = 5;
        s.ContractSize = 100000;
        // Profit arises in GBP while the group's currency is USD, so a profit on these products
        // needs the GBPUSD product added below the loop.
        s.strBaseCurrency_ = QStringLiteral("EUR");
        s.strProfitCurrency_ = QStringLiteral("GBP");
        GetInterfaceSymbol()->Add(s);
        store->AddProductFromSymbol(&s);
        store->AddCodeAlias(CodeOf(i).toStdString(), ("A" + std::to_string(i)));
    }
    QMR7_DATA_SYMBOL gbp;
    gbp.id = 999999;
    gbp.Source = QStringLiteral("GBPU");
    gbp.DipName = QStringLiteral("GBPUSD");
    gbp.Digits = 5;
    gbp.strBaseCurrency_ = QStringLiteral("GBP");
    gbp.strProfitCurrency_ = QStringLiteral("USD");
    GetInterfaceSymbol()->Add(gbp);
    store->AddProductFromSymbol(&gbp);
    // The result is used unchecked, so the product must already have been added under this code.
    store->FindProductByCode(QStringLiteral("GBPUSD"))->ask = 1.25;
    QMR7_GROUP_INFO group;
    group.Currency = QStringLiteral("USD");
    store->SetCurrentGroup(group);
}

// Takes every seventh product, 0 to 1995, which gives 286 codes. Callers build the list before the
// timed loop to keep string building out of the result.
std::vector<QString> Codes()
{
    std::vector<QString> codes;
    for (int i = 0; i < kProducts; i += 7)
        codes.push_back(CodeOf(i));
    return codes;
}

void BM_FindProductByCode(benchmark::State& state)
{
    FillStore();
    const auto codes = Codes();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetTradeData()->FindProductByCode(codes[i]));
        i = (i + 1) % codes.size();
    }
    // 0.1 us is the 100 ns budget. The counter is only reported; nothing here compares the
    // measured time with it.
    state.counters["budget_us"] = 0.1;
}
BENCHMARK(BM_FindProductByCode);

void BM_FindProductBySource(benchmark::State& state)
{
    FillStore();
    std::vector<std::string> sources;
    for (int i = 0; i < kProducts; i += 7)
        sources.push_back("S" + std::to_string(i));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetTradeData()->FindProductBySource(sources[i]));
        i = (i + 1) % sources.size();
    }
    state.counters["budget_us"] = 0.1;
}
BENCHMARK(BM_FindProductBySource);

void BM_InterfaceSymbolFind(benchmark::State& state)
{
    FillStore();
    uint32_t id = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetInterfaceSymbol()->Find(id));
        // Strides seven ids at a time and wraps through the remainder: 1, 8, 15 and so on.
        id = id % kProducts + 7;
    }
    state.counters["budget_us"] = 0.1;
}
BENCHMARK(BM_InterfaceSymbolFind);

void BM_MapCodeAlias(benchmark::State& state)
{
    FillStore();
    std::vector<std::string> codes;
    for (const QString& c : Codes())
        codes.push_back(c.toStdString());
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetTradeData()->MapCodeAlias(codes[i]));
        i = (i + 1) % codes.size();
    }
    state.counters["budget_us"] = 0.1;
}
BENCHMARK(BM_MapCodeAlias);

void BM_CalcProfitCross(benchmark::State& state)
{
    FillStore();
    TradeProduct* p = GetTradeData()->FindProductByCode(CodeOf(10));
    // Set once before the loop, so each pass calculates from the same prices.
    p->bid = 0.85;
    p->ask = 0.8502;
    for (auto _ : state)
        benchmark::DoNotOptimize(CalcProfit(1, p, 0.8400, 1.5));
    state.counters["budget_us"] = 1;
}
BENCHMARK(BM_CalcProfitCross);

void BM_PushPop(benchmark::State& state)
{
    CTradeData* store = GetTradeData();
    for (auto _ : state) {
        // Push and pop run on one thread, so the queue is back at its earlier length after each
        // pass. The popped command belongs to the caller, and its allocation and deletion are part
        // of the measured time.
        store->PushCommand(new CKeepAliveAckCmd(0));
        delete store->PopCommand();
    }
    state.counters["budget_us"] = 0.5;
}
BENCHMARK(BM_PushPop);
}  // namespace
