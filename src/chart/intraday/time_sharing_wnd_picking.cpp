// CFenShiWnd: which formula lies under a point, and picking by presses.
#include "chart/intraday/time_sharing_wnd.h"

#include "chart/intraday/intraday_sub_formulas.h"
#include "chart/intraday/price_title_layout.h"
#include "chart/kline/kline_geometry.h"

#include <algorithm>
#include <cmath>

// Tests the point against the formula's lines over all shown minutes, using callbacks for the
// chart's geometry. These compute positions directly and not through XOf and RowOf, whose tables
// belong to the last paint.
bool CFenShiWnd::HitIndicator(const ChartIndicator& indicator, int pane, int x, int y) const
{
    if (!ChartPaneStack::IsPane(pane))
        return false;
    IndicatorPickGeometry g;
    g.xOf = [this](int m) { return time_sharing_paint::MinuteX(m, m_dPixelsPerMinute, PlotLeft()); };
    g.yOf = [this, pane](double v) { return kline_geometry::RoundFloat(float(PriceToY(float(v), pane))); };
    g.volumeOf = [this](int m, bool amount) {
        // m indexes m_shownPoints unchecked, so it must stay within the range passed to
        // HitIndicatorLines below.
        const UptrendItem& point = *m_shownPoints[size_t(m)];
        return amount ? double(point.volume) * double(point.avgPrice) : double(point.volume);
    };
    return HitIndicatorLines(indicator, 0, int(m_shownPoints.size()), g, x, y);
}

ChartIndicator* CFenShiWnd::HitMainTitle(int x, int y) const
{
    const int index = LayoutPriceTitle(*this).HitFormula(x, y);
    // The layout's index is checked against the list; a negative or too large one gives null,
    // meaning no formula was hit.
    return index >= 0 && size_t(index) < m_mainIndicators.size() ? m_mainIndicators[size_t(index)].get() : nullptr;
}

void CFenShiWnd::PickIndicator(int x, int y)
{
    // The old pick is dropped first, so each early return below leaves nothing picked.
    m_nPickedPane = -1;
    m_pPickedIndicator = nullptr;
    int pane = -1;
    int zone = -1;
    if (!HasShownDays() || m_shownPoints.empty() || !HitTest(m_nCursorX, m_nCursorY, &pane, &zone))
        return;
    if (pane >= 1) {
        PickSubPane(pane, x, y);
        return;
    }
    if (zone == ChartPaneStack::kZoneTitle) {
        if (ChartIndicator* main = HitMainTitle(x, y)) {
            m_nPickedPane = 0;
            m_pPickedIndicator = main;
        }
    } else if (zone == ChartPaneStack::kZonePlot) {
        // The first formula hit in list order wins. The stored pointer is borrowed from
        // m_mainIndicators, which owns the object.
        for (const auto& main : m_mainIndicators)
            if (HitIndicator(*main, 0, x, y)) {
                m_nPickedPane = 0;
                m_pPickedIndicator = main.get();
                return;
            }
    }
}
