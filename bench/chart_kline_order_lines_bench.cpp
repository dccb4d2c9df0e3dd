// The order lines of a K-line chart over a trade store of 1,000 products,
// 200 positions (with stops) and 100 pending orders, a tenth of each on the
// shown product:
// BM_OrderLinesRebuild: every line of the product built again from the
// store (the rows, the orders' products, the sort, the averages, the
// digits). Budget 200 us.
// BM_OrderLinesDragMove: one pointer move of a picked pending line during a
// drag (the hit tests, the state, the old and new ghost rectangles) and the
// host's repaint of them: the composed picture and the overlay pass, no
// layer. Budget 0.5 ms.

#include "qt_widgets_benchmark_main.h"

#include "chart/kline/kline_wnd.h"
#include "chart/kline/order_lines.h"
#include "data/data_settings.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "data/server_clock.h"
#include "quote/tools/quote_grid_fixture.h"
#include "shell/chart_line_flags.h"
#include "tests/support/kline_records.h"
#include "tests/support/trade_line_records.h"
#include "trade/store/trade_data.h"
#include "ui/controls/popup_menu.h"
#include "ui/virtual/virtual_screen.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <deque>
#include <memory>

namespace {

constexpr int32_t kShown = 3001;
constexpr uint32_t kOrderLinesNewest = 1704067200 + 30 * 86400;
constexpr int kProducts = 1000;

struct OrderLinesBench {
    std::deque<QMR7_DATA_SYMBOL> symbols;
    CVirtualScreen host;
    CKLineWnd chart;
    CKLineOrderLines lines;

    OrderLinesBench()
    {
        SetDataSettingsForTesting({});
        SetMarketServerTime(kOrderLinesNewest + 60);
        GetData()->Dict().SetSymbols(kline_records::Symbols(kShown, 1));
        const auto block = kline_records::Block(kShown, 1, 0, kline_records::FiveMinuteBars(kOrderLinesNewest, 400));
        GetData()->KLineData().OnRecvKLine(kShown, 1, block.data(), block.size());
        FillStore();
        ChartLineFlags& flags = GetChartLineFlags();
        flags.DealLine = flags.DealAverageLine = flags.ConsignLine = 1;

        host.resize(1000, 600);
        for (int layer = 0; layer < 3; ++layer)
            host.CreateLayer(layer);
        host.AddVirtualWnd(&chart, nullptr, true, paint::Rect(0, 0, 1000, 600));
        host.setAttribute(Qt::WA_DontShowOnScreen);
        host.show();
        chart.m_pOrderLines = &lines;
        lines.SetOwner(&chart);
        lines.SetShowTradeLines(1);
        lines.SetShowPendingLines(1);
        lines.SetShowAverageLines(1);
        chart.SetPeriod(1, 0);
        chart.SetProduct(kShown, 1);
        chart.SetActive(1);
        chart.UpdateData(kShown, 1);
        QCoreApplication::sendPostedEvents(&host, QEvent::UpdateRequest);
    }
    ~OrderLinesBench()
    {
        chart.m_pOrderLines = nullptr;
        quote_fixture::ReleaseTradeStore();
    }

    void FillStore()
    {
        quote_fixture::ReleaseTradeStore();
        CTradeData* store = GetTradeData();
        std::vector<TradeProduct*> products;
        for (int i = 0; i < kProducts; ++i) {
            const int32_t code = kShown + i;
            QMR7_DATA_SYMBOL& s = symbols.emplace_back();
            s.id = uint32_t(i + 1);
            s.Name = QStringLiteral("P%1").arg(i);
            s.Digits = 2;
            auto p = std::make_unique<TradeProduct>();
            p->code = s.Name;
            p->name = s.Name.toStdString();
            p->source = CodeIdToString(code).toStdString();
            p->symbol = &s;
            products.push_back(p.get());
            store->AddProduct(std::move(p));
        }
        // Prices of the shown product lie on its bars (100 to 106).
        using namespace trade_line_records;
        for (uint32_t i = 0; i < 200; ++i) {
            const double price = 100 + (i % 60) * 0.1;
            AddPosition(store, products[(i % 10) * 37 % kProducts],
                        {.id = 10000 + i, .direction = uint8_t(i % 3 == 0 ? 2 : 1), .lots = 0.1 * (1 + i % 4),
                         .price = price, .stopLoss = price - 1, .takeProfit = i % 2 ? price + 1 : 0,
                         .time = int64_t(1000 + i % 17)});
        }
        for (uint32_t i = 0; i < 100; ++i) {
            const double price = 101 + (i % 40) * 0.1;
            AddOrder(store, products[(i % 10) * 53 % kProducts]->code,
                     {.id = 50000 + i, .lots = 0.5, .price = price, .stopLoss = price - 2, .time = int64_t(900 + i)});
        }
    }
};

OrderLinesBench& SharedOrderLinesBench()
{
    return KeptUntilBenchmarkEnd<OrderLinesBench>();
}

void BM_OrderLinesRebuild(benchmark::State& state)
{
    OrderLinesBench& b = SharedOrderLinesBench();
    for (auto _ : state) {
        b.lines.Rebuild(kShown);
        benchmark::DoNotOptimize(b.lines.Lines().size());
    }
    state.counters["lines"] = double(b.lines.Lines().size());
    state.counters["budget_us"] = 200;
}
BENCHMARK(BM_OrderLinesRebuild)->Unit(benchmark::kMicrosecond);

void BM_OrderLinesDragMove(benchmark::State& state)
{
    OrderLinesBench& b = SharedOrderLinesBench();
    b.lines.Rebuild(kShown);
    QCoreApplication::sendPostedEvents(&b.host, QEvent::UpdateRequest);
    // A pending line in the plot, picked off its handles; where lines share
    // its row the pick menu takes the first.
    CPopupMenu::SetTrackHookForTesting([](const CPopupMenu&) { return 1; });
    const OrderLineInfo* picked = nullptr;
    for (const auto& line : b.lines.Lines())
        if (line->type == kOrderLinePendingOrder && b.lines.InLineBand(b.lines.PriceY(line->price))) {
            picked = line.get();
            break;
        }
    if (!picked) {
        CPopupMenu::SetTrackHookForTesting({});
        state.SkipWithError("no pending line in the plot");
        return;
    }
    const int x = b.lines.LabelX(*picked) + 200;
    const int y = b.lines.PriceY(picked->price);
    b.lines.OnMouseMove(x, y);
    b.lines.OnLButtonDown(x, y);
    if (!b.lines.IsDragging()) {
        CPopupMenu::SetTrackHookForTesting({});
        state.SkipWithError("the line was not picked");
        return;
    }
    int step = 0;
    for (auto _ : state) {
        step = (step + 1) % 40;
        b.lines.OnMouseMove(x + step, y - 60 + 3 * step);
        QCoreApplication::sendPostedEvents(&b.host, QEvent::UpdateRequest);
    }
    b.lines.OnRButtonUp(x, y);
    QCoreApplication::sendPostedEvents(&b.host, QEvent::UpdateRequest);
    CPopupMenu::SetTrackHookForTesting({});
    state.counters["budget_ms"] = 0.5;
}
BENCHMARK(BM_OrderLinesDragMove)->Unit(benchmark::kMicrosecond);

}  // namespace
