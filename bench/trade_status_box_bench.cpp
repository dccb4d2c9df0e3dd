// The session hub's status box painted offscreen while the re-login
// countdown runs. Budget: one repaint at most 2 ms.
#include "trade/gui/status_box.h"
#include "trade/hub/hub_small_handlers.h"
#include "trade/hub/session_hub.h"
#include "trade/hub/trading_module.h"
#include "trade/store/trade_data.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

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
        box.SetStateSource([this] { return StatusBoxState{Idle, true, countdown, false, 0, {}}; });
        box.show();
    }
};

std::unique_ptr<Box> g_box;

void BM_StatusBoxCountdownRepaint(benchmark::State& state)
{
    if (!g_box)
        g_box = std::make_unique<Box>();
    for (auto _ : state) {
        g_box->countdown = g_box->countdown > 1 ? g_box->countdown - 1 : 30;
        g_box->box.render(&g_box->image);
    }
    state.counters["budget_ms"] = 2;
}
BENCHMARK(BM_StatusBoxCountdownRepaint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_box.reset();
    return 0;
}
