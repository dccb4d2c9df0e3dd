// CTickWnd: moving the tick window (scroll buttons, the time-strip drag),
// zoom and the right space. Anchors are sequence ids; a move that reaches
// the newest tick turns following on again (LoadTicks).
#include "chart/intraday/tick_wnd.h"

#include <cstdlib>

void CTickWnd::ScrollLeft()
{
    if (!m_bHasProduct || Count() <= 0 || m_nAnchorId == 0)
        return;
    // The new window ends just before the old first tick.
    if (SetAnchor(TickId(First()), true, false))
        BuildCursorInfo();
    Redraw();
}

void CTickWnd::ScrollRight()
{
    if (!m_bHasProduct || Count() < 1 || m_nAnchorId == -1)
        return;
    if (SetAnchor(TickId(First() + Count() - 1), true, true))
        BuildCursorInfo();
    Redraw();
}

bool CTickWnd::InTimeStrip(int x, int y) const
{
    return y >= m_nTimeStripY && y < m_nTimeStripY + kTimeStripRows && x >= GetLeftMargin() && x < GetPlotRight();
}

void CTickWnd::DragTimeStrip(int x)
{
    if (!HasTicks())
        return;
    const int n = int((x - m_nDragX) / m_dPixelsPerTick);
    if (n == 0)
        return;
    // Dragging on to the left when the last step moved nothing.
    if (n < 0 && !m_bDragWasRight && TickId(First()) == m_nDragFirstId)
        return;
    m_nDragX += int(n * m_dPixelsPerTick);
    m_bDragWasRight = n > 0;
    m_nDragFirstId = TickId(First());
    const int first = First();
    const int count = Count();
    bool loaded = false;
    if (n < 0) {
        const int steps = -n;
        if (m_nAnchorId == -1) {
            // Following: the right space grows and takes effect with the next load.
            m_nRightSpace += steps;
            const int slotCount = GetTickSlots();
            if (m_nRightSpace < slotCount) {
                loaded = SetAnchor(-1, false, false);
                Redraw();
            } else {
                m_nRightSpace = slotCount - 2;
                return;
            }
        } else if (steps >= count) {
            ScrollRight();
            return;
        } else {
            loaded = SetAnchor(TickId(first + steps), false, true);
            Redraw();
        }
    } else if (m_nRightSpace > 0) {
        m_nRightSpace = std::max(0, m_nRightSpace - n);
        // Only the copied ticks are known: without older ones the chart
        // goes to the newest window.
        if (first - n >= m_ticks.oldestIndex) {
            loaded = SetAnchor(TickId(first - n), false, true);
            if (!loaded)
                loaded = SetAnchor(-1, false, false);
        } else {
            loaded = SetAnchor(-1, false, false);
        }
        Redraw();
    } else if (n >= count) {
        ScrollLeft();
        return;
    } else {
        loaded = SetAnchor(TickId(first + count - 1 - n), false, false);
        Redraw();
    }
    if (loaded)
        BuildCursorInfo();
}

void CTickWnd::ZoomIn()
{
    // 30 visible ticks or fewer: no narrower window.
    if (HasTicks() && GetTickSlots() - m_nRightSpace > kFewestZoomInTicks)
        Zoom(2.0);
}

void CTickWnd::ZoomOut()
{
    if (HasTicks() && GetTickSlots() - m_nRightSpace <= kMostZoomOutTicks)
        Zoom(0.5);
}

void CTickWnd::Zoom(double factor)
{
    m_dPixelsPerTick *= factor;
    // Later charts start with the new width.
    WriteGlobalSnapshot();
    // The right edge stays; a chart that followed the newest tick goes on.
    const bool wasNewest = m_nAnchorId == -1;
    m_nAnchorId = TickId(First() + Count() - 1);
    m_bAnchorExclusive = false;
    m_bAnchorForward = false;
    if (LoadTicks(0, true))
        BuildCursorInfo();
    if (wasNewest && m_nAnchorId != -1 && SetAnchor(-1, false, false))
        BuildCursorInfo();
    Redraw();
}

void CTickWnd::SetRightSpace(int n)
{
    const int cur = m_nRightSpace;
    if (cur < 0)
        return;
    bool loaded = false;
    if (cur == 0 && m_nAnchorId != -1) {
        // Back to the newest ticks, still without a right space.
        m_nAnchorId = -1;
        m_bAnchorExclusive = false;
        m_bAnchorForward = false;
        loaded = LoadTicks(0, true);
    } else if (cur == 0) {
        m_nRightSpace = n;
        const int w = std::max(1, GetTickSlots() - n);
        if (Count() < w) {
            m_nRightSpace = 0;
            return;
        }
        // The newest w ticks with n empty slots after them.
        loaded = SetAnchor(TickId(First() + Count() - w), false, true);
        loaded = SetAnchor(-1, false, false) || loaded;
    } else {
        const int d = cur - n;
        m_nRightSpace = n;
        if (n == 0) {
            // The newest ticks without a right space: forward from cur ticks
            // before the first one (when copied), then the newest window.
            if (HasTicks() && First() - cur >= m_ticks.oldestIndex)
                loaded = SetAnchor(TickId(First() - cur), false, true);
            if (m_nAnchorId != -1)
                loaded = SetAnchor(-1, false, false) || loaded;
            else if (!loaded)
                loaded = LoadTicks(0, true);
        } else if (d > 0) {
            // The right edge stays and d older ticks come in at the left;
            // anchored on that tick already, the window must still grow.
            if (HasTicks()) {
                m_nAnchorId = TickId(First() + Count() - 1);
                m_bAnchorExclusive = false;
                m_bAnchorForward = false;
                loaded = LoadTicks(0, true);
            }
        } else if (HasTicks()) {
            // A larger right space: the left edge stays, n - cur ticks go at the right.
            const int shift = std::min(n - cur, Count() - 1);
            loaded = SetAnchor(TickId(First() + shift), false, true);
            if (!loaded && m_nAnchorId == -1)
                loaded = LoadTicks(0, true);
        }
    }
    if (loaded)
        BuildCursorInfo();
    LayoutPanes();
    Redraw();
}
