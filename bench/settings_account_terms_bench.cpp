// The account summary's refresh on an account notice (twenty cells and the
// grid's repaint), budget 1 ms; opening the contract terms with
// three margin levels, shown offscreen and painted once, budget 150 ms.
#include "dialogs/settings/account_summary_dlg.h"
#include "dialogs/settings/contract_terms_dlg.h"

#include "app/common/login_user.h"
#include "settings_bench_support.h"
#include "trade/store/tools/trade_account_fixture.h"
#include "trade/store/trade_data.h"
#include "ui/grid/grid_ctrl.h"
#include "ui/grid/grid_skin_handlers.h"

namespace {

void PrepareAccountTerms()
{
    static QTemporaryDir data;
    settings_bench::UseFolders(data);
    RegisterGridDrawingHandlers();
    GetLoginUser()->soundSwitch = 0;
    SetTradeLoginUp(QStringLiteral("81000123"));
}

void BM_AccountSummaryUpdate(benchmark::State& state)
{
    PrepareAccountTerms();
    CDlgAccount window;
    window.UpdateSkinColors();
    window.show();
    int i = 0;
    for (auto _ : state) {
        // New figures each time, as the quotes move the floating profit.
        SetTradeAccountFigures(10000, 1200, 600, -250 + (i++ % 100) * 3.17);
        window.UpdateAccountInfo();
        window.Grid()->repaint();
    }
    state.counters["budget_ms"] = 1;
}
BENCHMARK(BM_AccountSummaryUpdate)->Unit(benchmark::kMicrosecond);

void BM_OpenContractSpec(benchmark::State& state)
{
    PrepareAccountTerms();
    CTradeData* data = GetTradeData();
    for (uint32_t id = 1; id <= 3; ++id) {
        QMR7_SYMBOL_MARGIN_LEVEL l;
        l.uID = id;
        l.symbolid = 7001;
        l.RangeMin = (id - 1) * 10.0;
        l.rangeMax = id * 10.0;
        l.MarginInit = id * 1000.0;
        data->AddMarginLevelRecord(l);
    }
    const std::string text = R"({"symbolID": 7001, "showName": "EURUSD", "contractSize": "100000.00",
        "marginCurrency": "USD", "useLevelMargin": true, "symbolType": 0, "digits": 5, "minVolume": "0.01",
        "maxVolume": "50.00", "volumeStep": "0.01", "tradeTime": ["", "a", "b", "c", "d", "e", ""]})";
    settings_bench::OpenAndPaint<CDlgSpecifications>(state, [&text](CDlgSpecifications& dialog) { dialog.Fill(text); });
    data->RemoveMarginLevelsOfSymbol(7001);
}
BENCHMARK(BM_OpenContractSpec)->Unit(benchmark::kMillisecond);

}  // namespace
