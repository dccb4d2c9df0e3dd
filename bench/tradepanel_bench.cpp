// The trade panel docked at 1130 x 320 with 30 position rows and the summary
// open, rendered offscreen whole: the panel's own painting and every visible
// child (grids, buttons, header strip). Budget: 3 ms.
#include "tradepanel/tools/panel_fixture.h"
#include "tradepanel/trade_panel.h"

#include "platform/app_paths.h"
#include "ui/controls/skin_dialog.h"

#include "qt_widgets_benchmark_main.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct DockedPanel {
    QTemporaryDir data;
    panel_fixture::FixedLayoutWindow layout{2};
    CDlgIndent panel;
    QImage target{1130, 320, QImage::Format_ARGB32_Premultiplied};
    DockedPanel()
    {
        platform::SetDataDirForTesting(data.path() + QLatin1Char('/'));
        LoadTradeDialogResources();
        panel.SetLayoutWindow(&layout);
        panel.setAttribute(Qt::WA_DontShowOnScreen);
        panel.OnInitDialog();
        if (!panel.IsSummaryShown())
            panel.OnToggleSummary(0, 0);
        panel.resize(1130, 320);
        panel.show();
        panel_fixture::AddPositionRows(panel, 30);
        panel_fixture::AddSummaryRows(panel);
        panel_fixture::SetAccountFigures(panel);
        panel.UpdateTabCaptions();
        QCoreApplication::processEvents();
    }
};

std::unique_ptr<DockedPanel> g_panel;

DockedPanel& Panel()
{
    if (!g_panel) {
        g_panel = std::make_unique<DockedPanel>();
        AtBenchmarkEnd([] { g_panel.reset(); });
    }
    return *g_panel;
}

void BM_PanelRepaint(benchmark::State& state)
{
    DockedPanel& p = Panel();
    for (auto _ : state) {
        QPainter painter(&p.target);
        p.panel.render(&painter);
    }
    state.counters["budget_ms"] = 3;
}
BENCHMARK(BM_PanelRepaint)->Unit(benchmark::kMillisecond);

}  // namespace
