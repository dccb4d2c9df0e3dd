// The favourites block manager and the column chooser as the user meets
// them: opening with six full blocks and a 500-product sector, one keystroke
// of the product search over a 2,000-product dictionary, and opening the
// column chooser with eleven tabs. Budgets 150 ms, 5 ms and 150 ms.
#include "dialogs/settings/block_manager_dlg.h"
#include "dialogs/settings/column_chooser_dlg.h"

#include "app/catalogues/stock_public.h"
#include "data/market_stores.h"
#include "settings_bench_support.h"
#include "ui/grid/custom_list_ctrl.h"

#include <QLineEdit>

namespace {

constexpr int kProducts = 2000, kSector = 500;
constexpr uint32_t kSectorKey = 0x080301, kOtherKey = 0x080399;

// 2,000 products, the first 500 in the first configured sector; six blocks
// of 50.
void PrepareFavourites()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    static QTemporaryDir data;
    settings_bench::UseFolders(data);
    CData* d = GetData();
    std::vector<SymbolInfo> symbols;
    for (int i = 0; i < kProducts; ++i) {
        SymbolInfo s;
        s.codeId = 10000 + i;
        s.SetMarketKey(i < kSector ? kSectorKey : kOtherKey);
        s.code = QStringLiteral("G%1").arg(i, 4, 10, QLatin1Char('0'));
        s.name = s.names[0] = s.names[1] = s.names[2] = QStringLiteral("Product %1").arg(i);
        s.companyMask = ~0ull;
        d->FenLei().SaveOneStock(s.MarketKey(), s.code, s.codeId);
        symbols.push_back(std::move(s));
    }
    d->Dict().SetSymbols(std::move(symbols));
    CZiXuan& blocks = d->ZiXuan();
    blocks.RemoveAll();
    blocks.Init();
    for (int b = 0; b < 4; ++b)
        blocks.AddBlock(QStringLiteral("Block%1").arg(b));
    const std::vector<QString> names = blocks.GetBlockNames();
    for (size_t b = 0; b < names.size(); ++b) {
        std::vector<int32_t> codes;
        for (int i = 0; i < CZiXuan::kMaxUserCodes; ++i)
            codes.push_back(10000 + int(b) * 50 + i);
        blocks.SetBlockCodes(names[b], codes);
    }
}

void BM_OpenBlockManager(benchmark::State& state)
{
    PrepareFavourites();
    settings_bench::OpenAndPaint<CEditBlockStock>(state, {});
}
BENCHMARK(BM_OpenBlockManager)->Unit(benchmark::kMillisecond);

// One more character typed and taken back: each is a search and a refill.
void BM_BlockManagerSearchKeystroke(benchmark::State& state)
{
    PrepareFavourites();
    CEditBlockStock dialog;
    dialog.show();
    const QString texts[] = {QStringLiteral("G1"), QStringLiteral("G12")};
    int n = 0;
    for (auto _ : state)
        dialog.m_pSearch->setText(texts[n++ % 2]);
    state.counters["rows"] = dialog.m_pAvailable->topLevelItemCount();
    state.counters["budget_ms"] = 5;
}
BENCHMARK(BM_BlockManagerSearchKeystroke)->Unit(benchmark::kMillisecond);

void BM_OpenColumnChooser(benchmark::State& state)
{
    PrepareFavourites();
    GetStockPublic()->Init();
    std::map<int, PageTabInfo> tabs;
    const int keys[] = {0x080301, 0x080302, 0x080303, 0x080304, 0x080305, 0x080306,
                        0x010101, 0x020101, 0x030101, 0x040101, 0xFF};
    for (int i = 0; i < 11; ++i)
        tabs[i] = PageTabInfo{QStringLiteral("Tab %1").arg(i), 0, keys[i]};
    settings_bench::OpenAndPaint<CEditColumn>(
        state, [&tabs](CEditColumn& dialog) { dialog.SetColumns(tabs); }, nullptr, 0);
}
BENCHMARK(BM_OpenColumnChooser)->Unit(benchmark::kMillisecond);

}  // namespace
