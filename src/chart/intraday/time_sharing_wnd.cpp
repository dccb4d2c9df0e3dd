// CFenShiWnd: the window, its pane stack and coordinates.
#include "chart/intraday/time_sharing_wnd.h"

#include "app/config/config.h"
#include "app/log/log_writer.h"
#include "chart/kline/kline_geometry.h"
#include "data/market_data_interface.h"
#include "data/market_stores.h"
#include "ui/virtual/virtual_screen.h"

#include <algorithm>
#include <cmath>

// Sets the window up, lays its pane stack out again on size, splitter and visibility changes, and
// turns shown minutes into pixels and price points. Create comes first, because it gives the stack
// its host and size and starts the timer whose ticks call UpdateData. In both layout paths the
// stack moves its panes before the pane pixels and the sub-pane titles follow. Splitter and
// visibility changes also ask for a new global snapshot, which OnSize does not.
CFenShiWnd::CFenShiWnd() = default;
CFenShiWnd::~CFenShiWnd() = default;


void CFenShiWnd::Create(CVirtualScreen* host, int width, int height)
{
    m_pHost = host;
    m_nWidth = width;
    m_nHeight = height;
    m_bActive = false;
    m_bHasProduct = false;
    m_nRequestId = 0;
    m_nShownDate = 0;
    m_nDayCount = 1;
    m_stack.Create(host, this, this);
    for (ChartIndicator& sub : m_subIndicators)
        sub.ClearLines();
    m_nCursorX = m_nCursorY = -1;
    m_dCursorX = m_dCursorY = -1.0;
    m_bHover = false;
    m_nPickedPane = -1;
    m_pPickedIndicator = nullptr;
    m_nSelectedSubPane = -1;
    m_bOverlay = false;
    m_stack.SetSize(width, height);
    // Comes after the resets above, which would otherwise wipe out what the state restores.
    ApplyState(nullptr, 0);
    if (host)
        host->SetVirtualTimer(this, kRefreshTimer, kRefreshMs);
}

void CFenShiWnd::OnSize(int width, int height)
{
    m_nWidth = width;
    m_nHeight = height;
    m_stack.SetSize(width, height);
    LayoutPanes();
    if (m_bHasProduct && m_nDaysLoaded != -1) {
        CalcScale();
        CalcAveragePrice();
    }
}

void CFenShiWnd::OnTimer(uint32_t localId)
{
    if (localId == kRefreshTimer)
        UpdateData(m_nCodeId, false);
}

void CFenShiWnd::LayoutPanes()
{
    m_stack.LayoutPanes();
    UpdatePanePixels(0);
    LayoutSubPaneTitles(true);
}

void CFenShiWnd::OnSplitterMoved(int id)
{
    // On a negative result no titles are laid out, no snapshot is written and nothing is redrawn.
    const int above = m_stack.OnSplitterMoved(id);
    if (above < 0)
        return;
    UpdatePanePixels(above);
    LayoutSubPaneTitles(true);
    WriteGlobalSnapshot();
    Redraw();
}

void CFenShiWnd::SetPaneVisible(int pane, bool visible)
{
    if (!ApplyPaneVisible(pane, visible))
        return;
    LayoutPanes();
    WriteGlobalSnapshot();
}

// With a width of 800 and axes of 65, the plot runs from 66 to 734 and the right axis from 735 to
// 800.
ChartPaneColumns CFenShiWnd::Columns() const
{
    ChartPaneColumns c;
    c.axisLeft[0] = 0;
    c.axisRight[0] = m_nAxisWidth;
    c.axisLeft[1] = m_nWidth - m_nAxisWidth;
    c.axisRight[1] = m_nWidth;
    c.plotLeft = PlotLeft();
    c.plotRight = m_nWidth - PlotLeft();
    return c;
}

int CFenShiWnd::BarToX(int minute) const
{
    return kline_geometry::ToPixel(PlotLeft() + minute * m_dPixelsPerMinute, PlotLeft());
}

// Appends a point for each minute from x1's up to, not including, x2's, and keeps what the vector
// already holds. Adds nothing when either end falls outside the shown minutes or x1's minute is
// not the earlier one.
void CFenShiWnd::GetPricePoints(int x1, int x2, int kind, std::vector<QPoint>& points) const
{
    if (!m_bHasProduct || !m_stack[0].visible || m_nDaysLoaded <= 0)
        return;
    const int n = int(m_shownPoints.size());
    const int first = XToMinute(x1);
    const int end = XToMinute(x2);
    if (first < 0 || first >= n || end < 0 || end >= n || first >= end)
        return;
    // Stays zero for a kind outside 1 to 3.
    float value = 0.0f;
    for (int m = first; m < end; ++m) {
        if (kind >= 1 && kind <= 3)
            value = m_shownPoints[size_t(m)]->price;
        const int x = kline_geometry::ToPixel(PlotLeft() + m * m_dPixelsPerMinute, 0);
        // A value without a finite row goes to the pane's bottom, so the points still match the
        // minutes one to one.
        const double y = PriceToY(value, 0);
        points.emplace_back(x, std::isfinite(y) ? kline_geometry::RoundFloat(float(y)) : GetPlotBottom(0));
    }
}
