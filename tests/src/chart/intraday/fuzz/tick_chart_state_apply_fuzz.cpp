// A tick chart loads any bytes as its page snapshot: it reads only inside
// them, never loops, and what it then writes has the size it reports and
// applies again to the same zoom, cross cursor and drawings.
#include "chart/intraday/tick_wnd.h"
#include "chart/kline/chart_draw_managers.h"
#include "chart/kline/chart_view_link.h"
#include "ui/virtual/virtual_screen.h"

#include <QApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

class FuzzTickDrawManager : public IChartDrawManager {
public:
    const std::vector<DrawLineItem>& Items() const override { return items; }
    void AppendItem(const DrawLineItem& item) override { items.push_back(item); }
    std::vector<DrawLineItem> items;
};

struct FuzzTickHost {
    FuzzTickDrawManager managers[CTickWnd::kPaneCount];
    IChartDrawManager* pointers[CTickWnd::kPaneCount] = {&managers[0], &managers[1], &managers[2], &managers[3],
                                                         &managers[4]};
    CVirtualScreen host;
    CTickWnd chart;

    FuzzTickHost()
    {
        host.resize(800, 500);
        ChartViewLinks links;
        links.drawManagers = pointers;
        chart.SetViewLinks(links);
        host.AddVirtualWnd(&chart, nullptr, true, paint::Rect(0, 0, 800, 500));
    }
    void ClearDrawings()
    {
        for (FuzzTickDrawManager& m : managers)
            m.items.clear();
    }
    size_t DrawingCount() const
    {
        size_t n = 0;
        for (const FuzzTickDrawManager& m : managers)
            n += m.items.size();
        return n;
    }
};

FuzzTickHost& SharedFuzzHost()
{
    static int argc = 1;
    static char name[] = "tick_chart_state_apply";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    (void)app;
    static FuzzTickHost* host = new FuzzTickHost();
    return *host;
}

}  // namespace

// The font library keeps a cache it never frees; the host's fonts reach it
// once, and the leak check at exit would fail every run on it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzTickHost& h = SharedFuzzHost();
    h.ClearDrawings();
    h.chart.LoadState(data, size);
    if (!(h.chart.m_dPixelsPerTick > 0.0) || h.chart.GetPaneCount() < 1)
        std::abort();
    const size_t drawings = h.DrawingCount();
    const double pixelsPerTick = h.chart.m_dPixelsPerTick;
    const bool cross = h.chart.m_bCrossCursor;
    const QByteArray saved = h.chart.SaveState(false);
    if (saved.size() != h.chart.GetStateSize(true))
        std::abort();
    h.ClearDrawings();
    h.chart.LoadState(saved);
    if (h.DrawingCount() != drawings || h.chart.m_dPixelsPerTick != pixelsPerTick || h.chart.m_bCrossCursor != cross)
        std::abort();
    if (h.chart.SaveState(false) != saved)
        std::abort();
    return 0;
}
