// The quote store's hot paths with their budgets:
//   pushed quote, merge stage: gate and level test, dictionary test, spread
//   from the trade side's snapshot, merge under the lock, change mark; 500
//   products, 20 windows, PostChangedMarkets every 500 ms  >= 1,000,000 pushes/s
//   pushed quote, whole path: the same, then the tick, trend and bar stores
//                                                   >= 500,000 pushes/s
//   PostChangedMarkets, 500 changed, 20 windows    <= 5 ms
//   GetFenLeiMarkets of 500 sorted by spread        <= 1 ms
//   GetFenLeiMarkets of 40 from position 1,000 of 2,000  <= 50 us
//   GetZiXuanMarkets of 50                          <= 100 us
#include "app/log/log_writer.h"
#include "data/market_stores.h"
#include "data/quote_store.h"
#include "data/trade_side_link.h"
#include "platform/window_message.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <vector>

using namespace quote_record;

namespace {

constexpr uint32_t kForexKey = 0x080301;
constexpr int kProducts = 500;
constexpr int kWindows = 20;

class CountingWindow : public platform::MessageWindow<QObject> {
public:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage&) override { return ++count, 0; }
    int count = 0;
};

// Answers from one immutable map, as the trade side's published snapshot does.
class SnapshotLink : public ITradeSideLink {
public:
    std::map<QString, TradeProductInfo> products;
    bool GetCodeTradeStatus(int32_t, TradeCodeStatus&) const override { return false; }
    QString MapCodeAlias(const QString& code) const override { return code; }
    bool GetProductOfSource(const QString& source, TradeProductInfo& out) const override
    {
        const auto it = products.find(source);
        if (it == products.end())
            return false;
        out = it->second;
        return true;
    }
    int32_t GetQuoteCodeId(const QString&) const override { return 0; }
    QString GetAccountCurrency() const override { return QStringLiteral("USD"); }
    int GetQuoteDisplayDigits(int32_t) const override { return 5; }
    bool MakeContractCode(const QString&, QString&) const override { return false; }
    void OnMarketServerTime(int64_t) override {}
};

std::array<uint8_t, kSize> Record(int32_t id, float last, float buy, float sell)
{
    std::array<uint8_t, kSize> r{};
    for (size_t off : {kPrevClose, kOpen, kHigh, kLow, kLast})
        PutF(r.data(), off, last);
    PutF(r.data(), kBuy, buy);
    PutF(r.data(), kSell, sell);
    PutU32(r.data(), kTime, 1721001600u);
    PutU32(r.data(), kMarketKey, kForexKey);
    PutU32(r.data(), kCodeId, static_cast<uint32_t>(id));
    return r;
}

// 500 products (or as many as asked) filed by a page, 20 windows watching
// the store.
struct Market {
    SnapshotLink link;
    std::vector<std::unique_ptr<CountingWindow>> windows;

    explicit Market(int products = kProducts)
    {
        RegisterTradeSideLink(&link);
        CData* data = GetData();
        data->Init();
        std::vector<SymbolInfo> symbols;
        std::vector<uint8_t> page(12);
        PutU32(page.data(), 0, kForexKey);
        page[10] = static_cast<uint8_t>(products & 0xFF);
        page[11] = static_cast<uint8_t>(products >> 8);
        for (int id = 1; id <= products; ++id) {
            SymbolInfo s;
            s.codeId = id;
            s.SetMarketKey(kForexKey);
            s.code = QStringLiteral("FX%1").arg(id);
            s.digits = 5;
            symbols.push_back(s);
            data->FenLei().SaveOneStock(kForexKey, s.code, id);
            TradeProductInfo product;
            product.symbolPresent = true;
            product.digits = 5;
            product.bidSpread = 20 + id % 7;
            product.askSpread = 10;
            link.products[s.code] = product;
            const auto r = Record(id, 1.0f + id * 1e-3f, 1.0f + id * 1e-3f, 1.0f + id * 1e-3f + (id % 13) * 1e-5f);
            page.insert(page.end(), r.begin(), r.end());
        }
        data->Dict().SetSymbols(symbols);
        data->MarketData().OnRecvMarketPage(page.data(), page.size(), false);
        for (int w = 0; w < kWindows; ++w) {
            windows.push_back(std::make_unique<CountingWindow>());
            data->MarketData().AddObserver(windows.back().get());
        }
        Flush();
    }
    ~Market()
    {
        windows.clear();
        DestroyData();
        RegisterTradeSideLink(nullptr);
        QCoreApplication::processEvents();
    }
    static void Flush()
    {
        GetData()->MarketData().PostChangedMarkets();
        QCoreApplication::processEvents();
    }
};

// Pushed quotes of 500 products in turn through `push`, the change notices
// posted every 500 ms as the timer does.
template <class Push>
void RunPushes(benchmark::State& state, Push push, double budgetPerSecond)
{
    Market market;
    std::vector<std::array<uint8_t, kSize>> pushes;
    for (int id = 1; id <= kProducts; ++id)
        pushes.push_back(Record(id, 1.0f + id * 1e-3f, 1.0f + id * 1e-3f, 1.0f + id * 1e-3f));
    CState* gate = GetState();
    gate->m_bDataEnabled = 1;
    CMarketData& store = GetData()->MarketData();
    auto nextFlush = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    size_t i = 0;
    for (auto _ : state) {
        const auto& q = pushes[i];
        i = i + 1 == pushes.size() ? 0 : i + 1;
        // The callback's gate and log-level test before the store.
        if (!gate->m_bDataEnabled)
            continue;
        if (GetLogLevel() >= 4)
            WriteLog(4, "Recv Notify Market");
        benchmark::DoNotOptimize(push(store, static_cast<int32_t>(GetU32(q.data(), kCodeId)), q));
        if ((i & 1023) == 0 && std::chrono::steady_clock::now() >= nextFlush) {
            Market::Flush();  // timer 208
            nextFlush += std::chrono::milliseconds(500);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.counters["budget_per_s"] = budgetPerSecond;
    state.SetLabel("pushes");
}

// The merge stage: the record into the store, the change mark.
void BM_PushedQuoteMergedAndMarked(benchmark::State& state)
{
    RunPushes(
        state,
        [](CMarketData& store, int32_t id, const std::array<uint8_t, kSize>& q) {
            return store.MergePushedQuote(id, q.data(), q.size());
        },
        1000000);
}
BENCHMARK(BM_PushedQuoteMergedAndMarked);

// The whole push path: the merge stage, then the tick store (every product
// is known to it after its first push) and the trend and bar stores.
void BM_PushedQuoteWholePath(benchmark::State& state)
{
    RunPushes(
        state,
        [](CMarketData& store, int32_t id, const std::array<uint8_t, kSize>& q) {
            return store.SaveOneMarket(id, q.data(), q.size(), 2);
        },
        500000);
}
BENCHMARK(BM_PushedQuoteWholePath);

void BM_PostChangedMarkets(benchmark::State& state)
{
    Market market;
    CMarketData& store = GetData()->MarketData();
    for (auto _ : state) {
        state.PauseTiming();
        for (int id = 1; id <= kProducts; ++id)
            store.MarkChanged(id);
        state.ResumeTiming();
        store.PostChangedMarkets();
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["budget_ms"] = 5;
}
BENCHMARK(BM_PostChangedMarkets)->Unit(benchmark::kMillisecond);

void BM_ClassificationPageBySpread(benchmark::State& state)
{
    Market market;
    auto page = std::make_unique<MarketInfoPage>();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            GetData()->MarketData().GetFenLeiMarkets(kForexKey, 21, 1, 0, 500, *page, nullptr, false));
    state.counters["budget_ms"] = 1;
}
BENCHMARK(BM_ClassificationPageBySpread)->Unit(benchmark::kMicrosecond);

void BM_ClassificationPageFromPosition1000(benchmark::State& state)
{
    Market market(2000);
    auto page = std::make_unique<MarketInfoPage>();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            GetData()->MarketData().GetFenLeiMarkets(kForexKey, 0, 1, 1000, 40, *page, nullptr, false));
    if (page->count != 40 || !page->items[0].valid || page->items[0].listPosition != 1001)
        state.SkipWithError("rows 1,001 to 1,040 are not live");
    state.counters["budget_us"] = 50;
}
BENCHMARK(BM_ClassificationPageFromPosition1000)->Unit(benchmark::kMicrosecond);

void BM_FavouritesPageOf50(benchmark::State& state)
{
    Market market;
    std::vector<int32_t> codes;
    for (int id = 1; id <= 50; ++id)
        codes.push_back(id * 7);
    GetData()->ZiXuan().SetBlockCodes(CZiXuan::DefaultBlockName(), codes);
    auto page = std::make_unique<MarketInfoPage>();
    for (auto _ : state)
        benchmark::DoNotOptimize(GetData()->MarketData().GetZiXuanMarkets(CZiXuan::DefaultBlockName(), 0xFF, 1, 1, 0,
                                                                          *page, nullptr, false));
    state.counters["budget_us"] = 100;
}
BENCHMARK(BM_FavouritesPageOf50)->Unit(benchmark::kMicrosecond);

}  // namespace
