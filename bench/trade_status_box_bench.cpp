// The session hub's status box painted offscreen while the re-login
// countdown runs, and with its trade window's clock and prices ticking.
// Budget: one repaint at most 2 ms.
#include "trade/gui/status_box.h"
#include "trade/hub/hub_small_handlers.h"
#include "trade/hub/session_hub.h"
#include "trade/hub/trading_module.h"
#include "trade/store/trade_data.h"

#include "libs/controls/trade_window.h"

#include "qt_widgets_benchmark_main.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Member order is the construction order, and each member takes pointers to earlier ones: the hub
// to the store and the login window, the handlers to the hub, the box to all three. Destruction
// runs in reverse, so the box goes before what it points at.
struct Box {
    CTradeData tradeData;
    TradeLoginWindow login;
    CPelmoraDlg hub{&tradeData, &login};
    HubSmallHandlers handlers{&hub};
    CHubStatusBox box{&hub, &handlers, &login};
    int countdown = 30;
    QImage image{CHubStatusBox::kWidth, CHubStatusBox::kExpandedHeight, QImage::Format_ARGB32_Premultiplied};
    Box()
    {
        // The lambda reads countdown at the moment it is called, so a benchmark changes the
        // painted state by writing that field alone.
        box.SetStateSource([this] { return StatusBoxState{Idle, true, countdown, false, 0, {}}; });
        box.show();
    }
};

std::unique_ptr<Box> g_box;

// Made on first use and gone before the application.
Box& TheBox()
{
    if (!g_box) {
        g_box = std::make_unique<Box>();
        AtBenchmarkEnd([] { g_box.reset(); });
    }
    return *g_box;
}

void BM_StatusBoxCountdownRepaint(benchmark::State& state)
{
    Box& b = TheBox();
    for (auto _ : state) {
        // Runs 30, 29 and so on down to 1, then back to 30, so zero never occurs.
        b.countdown = b.countdown > 1 ? b.countdown - 1 : 30;
        b.box.render(&b.image);
    }
    state.counters["budget_ms"] = 2;
}
BENCHMARK(BM_StatusBoxCountdownRepaint)->Unit(benchmark::kMillisecond);

void BM_StatusBoxTradeWindowTick(benchmark::State& state)
{
    Box& b = TheBox();
    CPelmoraWnd* wnd = b.box.TradeWindow();
    for (int i = 0; i < 12; ++i)
        wnd->SetTradeWnd({QStringLiteral("P%1").arg(i), QStringLiteral("Product %1").arg(i), 5, 1.1 + i, 1.2 + i});
    wnd->SortAllTradeWnd();
    wnd->show();
    uint64_t ms = 1797239107000ull;
    for (auto _ : state) {
        ms += 1000;
        wnd->SetSvrTime(ms);
        // A local copy is raised and handed back through the setter, so the price change takes the
        // window's own update path.
        TradeWndItem first = wnd->TradeWnds().front();
        first.sell += 0.00001;
        wnd->SetTradeWnd(first);
        b.box.render(&b.image);
    }
    // The box is shared, so the trade window must not stay visible for a later run.
    wnd->hide();
    state.counters["budget_ms"] = 2;
}
BENCHMARK(BM_StatusBoxTradeWindowTick)->Unit(benchmark::kMillisecond);

}  // namespace
