// CKLineWnd: keys and the cross cursor they move.
#include "chart/kline/kline_wnd.h"

#include "chart/kline/chart_view_link.h"
#include "ui/virtual/virtual_screen.h"

#include <QDateTime>
#include <QGuiApplication>

using namespace chart_keys;

// Keeps what the owning view hands over; OnKeyDown tests the indicator strip for null before
// calling it.
void CKLineWnd::SetViewLinks(const ChartViewLinks& links)
{
    m_pView = links.view;
    m_nSlot = links.slot;
    m_pTitleStrip = links.titleStrip;
    m_pIndicatorStrip = links.indicatorStrip;
    m_pDrawManagers = links.drawManagers;
}

// The flag is cleared first because SaveGlobalState and BuildCursorInfo run on the new state.
// Escape calls this even when no cursor is shown.
void CKLineWnd::HideCrossCursor()
{
    m_bCrossCursor = 0;
    SaveGlobalState();
    BuildCursorInfo();
    GetChartDrawState().astroReferenceTime = QDateTime::currentSecsSinceEpoch();
    Redraw();
}

// bar is an index into the whole buffer, not an offset in the window, and is not checked here, so
// callers must make sure it has a bar.
void CKLineWnd::MoveCursorToClose(int bar, bool scrolled)
{
    const float close = m_buffer.bars[size_t(bar)].close;
    // The close is turned into an axis value first, so the cursor also sits on the bar in relative
    // coordinates.
    m_dCursorY = PriceToY(float(ValueToAxis(close, 0, -1)), 0);
    m_nCursorY = int(m_dCursorY);
    m_nCursorX = BarToX(bar) + m_nBarWidth / 2;
    BuildCursorInfo();
    if (scrolled)
        Redraw();
    else
        RepaintCursorLayer();
    // The pointer follows the cursor (nothing happens offscreen).
    MovePointerToPane(m_pHost, this, QPoint(m_nCursorX, m_nCursorY));
}

// Expects loaded bars, which OnKeyDown checks. The first key press only shows the cursor, at the
// far end: left starts on the last bar, right on the first.
void CKLineWnd::StepCursor(bool left)
{
    const int first = m_buffer.windowStart;
    const int last = m_buffer.windowStart + m_buffer.count - 1;
    if (!m_bCrossCursor) {
        m_bCrossCursor = 1;
        SaveGlobalState();
        RepaintCursorLayer();
        MoveCursorToClose(left ? last : first, false);
        return;
    }
    // The bar is worked out from the cursor's x each time, so it can lie outside the window;
    // either key then goes to the last bar.
    int c = XToBar(m_nCursorX);
    bool scrolled = false;
    if (left) {
        if (c < first || c > last) {
            c = last;
        } else if (c == first) {
            // Stepping left off the first bar moves the window by one. With bars 100 to 149 shown,
            // the anchor becomes the time of bar 148. A one-bar window has no such neighbour and
            // passes its only bar with the second argument set.
            const int changed = m_buffer.count >= 2 ? SetAnchor(BarTime(last - 1), 0, 0) : SetAnchor(BarTime(last), 1, 0);
            if (!changed || !HasBars())
                return;
            // SetAnchor may have reloaded the buffer, so first and last are stale and the index is
            // read again.
            c = m_buffer.windowStart;
            scrolled = true;
        } else {
            c -= 1;
        }
    } else {
        if (c < first || c > last) {
            c = last;
        } else if (c == last) {
            if (m_buffer.reachesNewest)
                return;
            // Mirror of the left case: the second visible bar becomes the anchor and the last
            // argument selects the other direction.
            const int changed =
                m_buffer.count >= 2 ? SetAnchor(BarTime(first + 1), 0, 1) : SetAnchor(BarTime(first), 1, 1);
            if (!changed || !HasBars())
                return;
            c = m_buffer.windowStart + m_buffer.count - 1;
            scrolled = true;
        } else {
            c += 1;
        }
    }
    RepaintCursorLayer();
    MoveCursorToClose(c, scrolled);
}

void CKLineWnd::OnKeyDown(uint32_t key)
{
    // The view gets each key first, and a key it handles goes no further.
    if (HandleChartViewKey(m_pView, key, m_bHasProduct && m_bCrossCursor))
        return;
    switch (key) {
    case kEscape:  // a shown cursor hides
        HideCrossCursor();
        break;
    case kUp:
        ZoomIn();
        break;
    case kDown:
        ZoomOut();
        break;
    case kLeft:
    case kRight:
        if (!m_bHasProduct || !HasBars())
            break;
        if (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) {
            if (key == kLeft)
                ScrollPageLeft();
            else
                ScrollPageRight();
        } else {
            StepCursor(key == kLeft);
        }
        break;
    case kDelete:
        // Delete takes one target per press: the picked overlay first, then the picked indicator,
        // and only with neither picked the selected drawings of the visible panes.
        if (m_pPickedOverlay) {
            RemoveSelectedOverlay();
            if (m_pIndicatorStrip)
                m_pIndicatorStrip->UpdateIndicatorList();
        } else if (!m_pPickedIndicator) {
            for (int pane = 0; pane < kPaneCount; ++pane)
                if (m_panes[size_t(pane)].visible)
                    DrawManager(pane)->DeleteSelected();
        } else if (m_pView) {
            // The chart does not remove the indicator itself but posts the command to the view.
            m_pView->PostCommand(IChartViewLink::kDeleteSelectedIndicator);
        }
        break;
    default:
        break;
    }
}
