// CKLineWnd: the pointer. The drawing tools of the panes and, on the price
// pane, the order lines see each event first; what they leave moves the
// cross cursor, picks formulas and overlays, presses the title buttons,
// drags the time axis or draws a rubber band. The pointer is never grabbed.
#include "chart/kline/kline_wnd.h"

#include "chart/kline/chart_view_link.h"
#include "chart/kline/kline_view_links.h"
#include "ui/virtual/virtual_screen.h"

#include <QDateTime>

#include <algorithm>

using namespace kline_geometry;

// Does nothing while no host is attached, so the handlers below can report a changed rectangle
// without testing for one.
void CKLineWnd::InvalidateLayer(int layer, const paint::Rect& rect)
{
    if (m_pHost)
        m_pHost->InvalidateVirtualWnd(layer, this, &rect);
}

bool CKLineWnd::InTimeAxisStrip(int x, int y) const
{
    // The strip takes its top row but not the row at top plus height, while both horizontal ends
    // count as inside.
    return y >= m_nTimeAxisTop && y < m_nTimeAxisTop + kTimeAxisHeight && x >= GetLeftMargin() && x <= GetPlotRight();
}

bool CKLineWnd::OnSetCursor(int x, int y)
{
    // While the button is held, an axis drag keeps the time axis cursor even when the pointer has
    // left the strip, and a rubber band declines the request. A press held for any other reason
    // falls through to the drawing tools and order lines, which may be in the middle of their own
    // drag.
    if (m_bButtonDown) {
        if (m_bAxisDragging) {
            if (m_pHost)
                m_pHost->SetCursor(TimeAxisCursor());
            return true;
        }
        if (m_bRubberBand)
            return false;
    } else if (InTimeAxisStrip(x, y)) {
        if (m_pHost)
            m_pHost->SetCursor(TimeAxisCursor());
        return true;
    }
    for (int pane = 0; pane < kPaneCount; ++pane)
        if (m_panes[size_t(pane)].visible && DrawManager(pane)->OnSetCursor(x, y))
            return true;
    return m_panes[0].visible && m_pOrderLines && m_pOrderLines->OnSetCursor(x, y);
}

void CKLineWnd::OnMouseEnter()
{
    m_bPointerInside = 1;
    for (int pane = 0; pane < kPaneCount; ++pane)
        if (m_panes[size_t(pane)].visible)
            DrawManager(pane)->ClipCursorToPane();
    if (m_panes[0].visible && m_pOrderLines)
        m_pOrderLines->OnMouseEnter();
}

void CKLineWnd::OnMouseLeave()
{
    m_bPointerInside = 0;
    if (m_panes[0].visible && m_pOrderLines)
        m_pOrderLines->OnMouseLeave();
    // A title item stays framed only while the pointer is over it.
    ClearTitleHot();
    // ClearTitleHot only resets flags and invalidates nothing, so the whole visible rectangle of
    // layer 2, where the titles are painted, is repainted here.
    if (m_pHost && m_pHost->IsVirtualWndVisible(this))
        m_pHost->InvalidateLayerRect(2, m_pHost->GetVisibleRect(this));
}

void CKLineWnd::ClearTitleHot()
{
    // Starts at 1 because the price pane keeps its title items in m_mainTitleItems, one list for
    // each formula. Hidden panes are cleared too, so no stale frame is left for when they are
    // shown again.
    for (int pane = 1; pane < kPaneCount; ++pane)
        for (TitleItem& item : m_panes[size_t(pane)].titleItems)
            item.hot = 0;
    for (auto& items : m_mainTitleItems)
        for (TitleItem& item : items)
            item.hot = 0;
}

void CKLineWnd::TrackTitleHot(int x, int y)
{
    auto track = [&](std::vector<TitleItem>& items) {
        for (TitleItem& item : items) {
            const uint8_t hot = item.rect.Contains(QPoint(x, y)) ? 1 : 0;
            // Only an item whose state flips is repainted. Moving from one item straight to
            // another therefore invalidates two rectangles, and moving inside one item invalidates
            // none.
            if (hot == item.hot)
                continue;
            item.hot = hot;
            InvalidateLayer(2, item.rect);
        }
    };
    for (int pane = 1; pane < kPaneCount; ++pane)
        if (m_panes[size_t(pane)].visible)
            track(m_panes[size_t(pane)].titleItems);
    for (auto& items : m_mainTitleItems)
        track(items);
}

paint::Rect CKLineWnd::RubberBandRect() const
{
    const int left = std::min(m_rubberStart.x(), m_rubberCurrent.x());
    const int top = std::min(m_rubberStart.y(), m_rubberCurrent.y());
    const int right = std::max(m_rubberStart.x(), m_rubberCurrent.x());
    const int bottom = std::max(m_rubberStart.y(), m_rubberCurrent.y());
    // The band may be drawn in any direction, and the far edges are exclusive, hence the + 1. A
    // start of (10, 20) and a current point of (4, 25) give (4, 20, 11, 26); a band that has not
    // moved covers one pixel.
    return paint::Rect(left, top, right + 1, bottom + 1);
}

void CKLineWnd::OnMouseMove(int x, int y)
{
    if (!HasBars() || (x == m_nCursorX && y == m_nCursorY))
        return;
    // An axis drag or a rubber band takes the move for itself: tools, titles, order lines and the
    // cross cursor do not see it.
    if (m_bAxisDragging) {
        DragTimeAxis(x);
        return;
    }
    if (m_bRubberBand) {
        // Taken before m_rubberCurrent changes. Both the old and the new area must be invalidated,
        // or the previous outline would stay on screen when the band shrinks.
        const paint::Rect old = RubberBandRect();
        m_rubberCurrent = QPoint(x, y);
        InvalidateLayer(2, old);
        InvalidateLayer(2, RubberBandRect());
        return;
    }
    for (int pane = 0; pane < kPaneCount; ++pane)
        if (m_panes[size_t(pane)].visible)
            DrawManager(pane)->OnMouseMove(x, y);
    TrackTitleHot(x, y);
    if (m_panes[0].visible && m_pOrderLines)
        m_pOrderLines->OnMouseMove(x, y);
    // Called on both sides of the update: first with the old position, so the old cross is erased,
    // then with the new position and the rebuilt cursor info.
    RepaintCursorLayer();
    m_nCursorX = x;
    m_nCursorY = y;
    m_dCursorY = y;
    BuildCursorInfo();
    RepaintCursorLayer();
}

void CKLineWnd::OnMouseWheel(int delta)
{
    // Narrowing to 16 bits restores the sign of a delta that arrives as an unsigned word: 65416
    // becomes -120 and zooms out. The size of the delta is ignored, so one event is one zoom step,
    // and zero does nothing.
    const int16_t d = int16_t(delta);
    if (d > 0)
        ZoomIn();
    else if (d < 0)
        ZoomOut();
}

bool CKLineWnd::OfferPressToManagers(int x, int y)
{
    // Panes are asked from the price pane downwards, and the first tool to take the press keeps
    // the later panes from seeing it.
    for (int pane = 0; pane < kPaneCount; ++pane)
        if (m_panes[size_t(pane)].visible && DrawManager(pane)->OnLButtonDown(x, y))
            return true;
    return false;
}

void CKLineWnd::PressTitleButtons(int x, int y)
{
    const QPoint at(x, y);
    const paint::Rect whole(0, 0, m_nWidth, m_nHeight);
    // The pick is stored before the command is posted, so that whoever handles it finds the new
    // pane and formula in place.
    auto askParameters = [&](int pane, ChartIndicator* indicator) {
        m_nPickedPane = pane;
        m_pPickedIndicator = indicator;
        if (m_pView)
            m_pView->PostCommand(IChartViewLink::kIndicatorParameters);
    };
    for (int pane = 1; pane < kPaneCount; ++pane) {
        if (!m_panes[size_t(pane)].visible)
            continue;
        for (TitleItem& item : m_panes[size_t(pane)].titleItems) {
            if (!item.rect.Contains(at))
                continue;
            // In the sub-panes the toggle flips for the parameters button as well; in the main
            // titles below only the other items flip. The break after asking for parameters leaves
            // this pane's items, not the loop over the panes.
            item.toggle ^= 1;
            if (item.parametersButton) {
                askParameters(pane, &m_subIndicators[size_t(pane - 1)]);
                break;
            }
            InvalidateLayer(2, item.rect);
            // The title is painted on layer 2 but the curves on layer 0, so both are invalidated,
            // the latter over the whole window.
            InvalidateLayer(0, whole);
        }
    }
    // Titles and formulas are matched by index; the shorter list sets the limit, so no title
    // reaches past the end of the formulas.
    const size_t n = std::min(m_mainTitleItems.size(), m_mainIndicators.size());
    for (size_t i = 0; i < n; ++i)
        for (TitleItem& item : m_mainTitleItems[i]) {
            if (!item.rect.Contains(at))
                continue;
            if (item.parametersButton) {
                askParameters(0, m_mainIndicators[i].get());
                continue;
            }
            item.toggle ^= 1;
            InvalidateLayer(2, item.rect);
            InvalidateLayer(0, whole);
        }
}

void CKLineWnd::OnLButtonDown(int x, int y)
{
    // Set before the test for bars, so OnSetCursor knows of the press even on an empty chart.
    // OnLButtonUp likewise clears it first.
    m_bButtonDown = 1;
    if (!HasBars())
        return;
    if (InTimeAxisStrip(x, y)) {
        BeginTimeAxisDrag(x);
        Redraw();
        return;
    }
    // PickIndicator resets the current pick, so it has to run before PressTitleButtons, which may
    // set a pick of its own for the parameters command. The title buttons are tried even when a
    // drawing tool has taken the press.
    const bool taken = OfferPressToManagers(x, y);
    if (!taken)
        PickIndicator(x, y);
    PressTitleButtons(x, y);
    // The order lines are offered the press only if no tool took it; a rubber band starts only
    // when both declined.
    if (taken || (m_panes[0].visible && m_pOrderLines && m_pOrderLines->OnLButtonDown(x, y)))
        return;
    m_bRubberBand = 1;
    m_rubberStart = m_rubberCurrent = QPoint(x, y);
    Redraw();
}

void CKLineWnd::OnLButtonUp(int x, int y)
{
    m_bButtonDown = 0;
    // Axis drag and rubber band are finished before the test for bars, so either mode still ends
    // if the bars have gone since the press.
    if (m_bAxisDragging) {
        EndTimeAxisDrag();
        return;
    }
    if (m_bRubberBand) {
        InvalidateLayer(2, RubberBandRect());
        m_bRubberBand = 0;
        return;
    }
    if (!HasBars())
        return;
    for (int pane = 0; pane < kPaneCount; ++pane)
        if (m_panes[size_t(pane)].visible)
            DrawManager(pane)->OnLButtonUp(x, y);
    if (m_panes[0].visible && m_pOrderLines)
        m_pOrderLines->OnLButtonUp(x, y);
}

void CKLineWnd::PickOnDoubleClick()
{
    int pane = -1;
    int zone = -1;
    // Pane and zone are outputs of the hit test; without bars or outside every zone the handler
    // leaves with nothing picked.
    if (!HasBars() || !HitTest(m_nCursorX, m_nCursorY, pane, zone))
        return;
    const int x = m_nCursorX;
    const int y = m_nCursorY;
    ChartIndicator* found = nullptr;
    if (pane == 0) {
        // With overlays present the price pane shows no formulas, so none can be found there.
        if (m_overlays.empty() && zone == kZoneTitle) {
            found = HitMainTitle(x, y);
        } else if (m_overlays.empty() && zone == kZonePlot) {
            for (const auto& main : m_mainIndicators)
                if (HitIndicatorLine(*main, 0, x, y)) {
                    found = main.get();
                    break;
                }
        }
    } else {
        ChartIndicator& sub = m_subIndicators[size_t(pane - 1)];
        if (HitIndicatorLine(sub, pane, x, y) || HitPaneTitle(pane, x, y))
            found = &sub;
        // A double click anywhere in a sub-pane selects that pane, whether or not it met a curve
        // or title.
        m_nSelectedSubPane = pane;
        if (m_pIndicatorStrip)
            m_pIndicatorStrip->UpdateIndicatorList();
    }
    if (found) {
        m_nPickedPane = pane;
        m_pPickedIndicator = found;
        if (m_pView)
            m_pView->PostCommand(IChartViewLink::kIndicatorParameters);
    }
    Redraw();
}

void CKLineWnd::OnLButtonDblClk(int, int)
{
    // The hit tests read the cursor position, where the moves before the click put it.
    m_bCrossCursor = m_bCrossCursor ? 0 : 1;
    SaveGlobalState();
    BuildCursorInfo();
    GetChartDrawState().astroReferenceTime = QDateTime::currentSecsSinceEpoch();
    // Cleared before PickOnDoubleClick, which may return early and sets a pick only on a hit; an
    // old one would otherwise survive.
    m_pPickedOverlay = nullptr;
    m_nPickedPane = -1;
    m_pPickedIndicator = nullptr;
    PickOnDoubleClick();
}

void CKLineWnd::OnRButtonDown(int x, int y)
{
    PickIndicator(x, y);
    Redraw();
}

void CKLineWnd::OnRButtonUp(int x, int y)
{
    if (HasBars()) {
        for (int pane = 0; pane < kPaneCount; ++pane)
            if (m_panes[size_t(pane)].visible && DrawManager(pane)->OnRButtonUp(x, y))
                return;
        if (m_panes[0].visible && m_pOrderLines && m_pOrderLines->OnRButtonUp(x, y))
            return;
    }
    // The menu appears when no tool or order line took the release, and also on a chart without
    // bars. The point is converted to host coordinates where there is a host.
    if (m_pView)
        m_pView->ShowContextMenu(m_pHost ? m_pHost->VirtualToHost(this, QPoint(x, y)) : QPoint(x, y));
}

QObject* CKLineWnd::GetDrawView() const { return m_pView ? m_pView->ViewWindow() : nullptr; }
