// CFenShiWnd: the pointer, the wheel and the keys. Every pointer event goes
// to the drawing manager of each visible pane before the chart acts; what
// follows the pointer repaints on layer 2 only where it stood and stands.
// The system pointer is never held: while a manager draws, moves or resizes
// an object, the points it gets are kept on its pane's plot instead.
#include "chart/intraday/time_sharing_wnd.h"

#include "chart/intraday/price_title_layout.h"
#include "ui/virtual/virtual_screen.h"

#include <algorithm>

using namespace chart_keys;

namespace {

constexpr int kCrossCursorCommand = 33443;

}  // namespace

void CFenShiWnd::CollectCursorLayer(std::vector<paint::Rect>& rects, bool withTitles)
{
    if (withTitles) {
        InvalidatePriceTitle(rects);
        for (int pane = 1; pane < kPaneCount; ++pane)
            InvalidateSubPaneTitle(rects, &m_subIndicators[pane - 1], pane);
    }
    const size_t labels = rects.size();
    InvalidateCursorLabels(rects);
    intraday_paint::AddPriceTagSpill(rects, labels);
    InvalidateCrossCursor(rects);
    InvalidateCursorInfo(rects);
}

void CFenShiWnd::OnMouseMove(int x, int y)
{
    if (!HasShownMinutes() || (x == m_nCursorX && y == m_nCursorY))
        return;
    ManagersMouseMove(x, y);
    TrackTitleHover(x, y);
    // The titles show the values of their minute: they repaint only when the
    // move changes it (their hover frames repaint above).
    const int titleMinute = PriceTitleMinute(*this);
    const int nextTitleMinute = m_bCrossCursor ? PriceTitleMinuteAt(*this, x) : titleMinute;
    const bool titles = nextTitleMinute != titleMinute;
    std::vector<paint::Rect> rects;
    CollectCursorLayer(rects, titles);
    m_nCursorX = x;
    m_nCursorY = y;
    m_dCursorX = x;
    m_dCursorY = y;
    BuildCursorInfo();
    CollectCursorLayer(rects, titles);
    for (const paint::Rect& r : rects)
        InvalidateLayer(2, r);
}

void CFenShiWnd::OnMouseWheel(int delta)
{
    // A delta past the 16-bit range counts by its sign.
    if (delta > 0)
        ShowFewerDays();
    else if (delta < 0)
        ShowMoreDays();
}

void CFenShiWnd::OnLButtonDblClk(int x, int y)
{
    SetCrossCursor(!m_bCrossCursor, true);
    m_nPickedPane = -1;
    m_pPickedIndicator = nullptr;
    int pane = -1;
    int zone = -1;
    if (!HasShownDays() || m_shownPoints.empty() || !HitTest(m_nCursorX, m_nCursorY, &pane, &zone))
        return;
    ChartIndicator* found = nullptr;
    if (pane == 0) {
        if (zone == ChartPaneStack::kZoneTitle) {
            found = HitMainTitle(x, y);
        } else if (zone == ChartPaneStack::kZonePlot) {
            for (const auto& main : m_mainIndicators)
                if (HitIndicator(*main, 0, x, y)) {
                    found = main.get();
                    break;
                }
        }
    } else if (PickSubPane(pane, x, y)) {
        found = m_pPickedIndicator;
    }
    if (found) {
        m_nPickedPane = pane;
        m_pPickedIndicator = found;
        if (m_pView)
            m_pView->PostCommand(IChartViewLink::kIndicatorParameters);
    }
    Redraw();
}

void CFenShiWnd::OnLButtonDown(int x, int y)
{
    if (!HasShownMinutes())
        return;
    PickIndicator(x, y);
    const bool taken = ManagersLButtonDown(x, y);
    PressTitleButtons(x, y);
    if (!taken)
        Redraw();
}

void CFenShiWnd::OnLButtonUp(int x, int y)
{
    if (HasShownMinutes())
        ManagersLButtonUp(x, y);
}

void CFenShiWnd::StepCursor(bool left)
{
    const int last = int(m_shownPoints.size()) - 1;
    int m = last;
    if (!m_bCrossCursor) {
        // On without writing the snapshot: the keys only show the cursor.
        m_bCrossCursor = true;
        m = left ? last : 0;
    } else {
        m = XToMinute(m_dCursorX);
        if (m < 0 || m > last)
            m = last;
        else if (left ? m == 0 : m == last)
            return;
        else
            m += left ? -1 : 1;
    }
    PlaceCursor(PlotLeft() + m * m_dPixelsPerMinute, PriceToY(m_shownPoints[size_t(m)]->price, 0));
}

void CFenShiWnd::OnKeyDown(uint32_t key)
{
    if (OnSharedKey(key))
        return;
    switch (key) {
    case kUp:
        ShowFewerDays();
        break;
    case kDown:
        ShowMoreDays();
        break;
    case kLeft:
    case kRight:
        if (HasShownMinutes())
            StepCursor(key == kLeft);
        break;
    default:
        break;
    }
}

bool CFenShiWnd::OnChartCommand(int id)
{
    if (id != kCrossCursorCommand)
        return false;
    SetCrossCursor(!m_bCrossCursor, true);
    Redraw();
    return true;
}
