// CKLineWnd: anchors, half and page scrolls, zoom, right space and the
// time-axis drag.
#include "chart/kline/kline_wnd.h"

using namespace kline_geometry;

// Stores the three anchor values and requests bars for them. When all three equal those held it
// returns 0 without a request, so callers rebuild the cursor info only on a nonzero result.
int CKLineWnd::SetAnchor(uint32_t time, int include, int direction)
{
    if (time == m_nAnchorTime && include == m_bIncludeAnchor && direction == m_nDirection)
        return 0;
    ArmLinkage();
    m_bOtherPeriod = 0;
    m_nAnchorTime = time;
    m_bIncludeAnchor = include;
    m_nDirection = direction;
    return RequestBars(0, 1, 1, 0);
}

// Resets the fields without requesting bars; the bars already held stay as they are.
void CKLineWnd::ClearAnchor()
{
    if (m_bLinkage)
        m_bLinkagePending = 0;
    m_nAnchorTime = 0;
    m_bIncludeAnchor = 0;
    m_nDirection = 0;
    m_bOtherPeriod = 0;
}

void CKLineWnd::ScrollHalfLeft()
{
    if (!m_bHasProduct || !HasBars())
        return;
    // With windowStart 100 and count 60 the anchor is bar 130, the middle one. Direction 0 goes
    // with the left scrolls and 1 with the right ones.
    if (SetAnchor(BarTime(m_buffer.windowStart + m_buffer.count / 2), 1, 0))
        BuildCursorInfo();
    Redraw();
}

void CKLineWnd::ScrollHalfRight()
{
    if (!m_bHasProduct || !HasBars() || m_buffer.reachesNewest)
        return;
    if (SetAnchor(BarTime(m_buffer.windowStart + m_buffer.count / 2), 1, 1))
        BuildCursorInfo();
    Redraw();
}

void CKLineWnd::ScrollPageLeft()
{
    if (!m_bHasProduct || !HasBars())
        return;
    if (SetAnchor(BarTime(m_buffer.windowStart), 1, 0))
        BuildCursorInfo();
    Redraw();
}

void CKLineWnd::ScrollPageRight()
{
    if (!m_bHasProduct || !HasBars() || m_buffer.reachesNewest)
        return;
    // The last held bar, 159 for windowStart 100 and count 60; a page left anchors on bar 100
    // instead.
    if (SetAnchor(BarTime(m_buffer.windowStart + m_buffer.count - 1), 1, 1))
        BuildCursorInfo();
    Redraw();
}

void CKLineWnd::ZoomIn()
{
    if (!m_bHasProduct || m_nBarWidth >= kMaxBarWidth || GetCapacity() <= 10)
        return;
    // Steps of 2 keep an odd width odd, and the gap is half of it rounded down: 7 becomes 9 with
    // gap 4. The gap must be reset with the width, since their sum is the bar pitch that dragging
    // uses.
    m_nBarWidth += 2;
    m_nGap = m_nBarWidth / 2;
    SaveGlobalState();
    if (RequestBars(0, 1, 1, 1))
        BuildCursorInfo();
    Redraw();
}

void CKLineWnd::ZoomOut()
{
    if (!m_bHasProduct || m_nBarWidth <= 1)
        return;
    m_nBarWidth -= 2;
    m_nGap = m_nBarWidth / 2;
    SaveGlobalState();
    if (RequestBars(0, 1, 1, 1))
        BuildCursorInfo();
    Redraw();
}

void CKLineWnd::RunAnchorPlan(const AnchorPlan& plan)
{
    // Stored before the switch so that the bar request made below already sees it, and so that it
    // is kept even for kNothing.
    m_nRightSpace = plan.rightSpace;
    int loaded = 0;
    switch (plan.kind) {
    case AnchorPlan::kNothing:
        return;
    case AnchorPlan::kPageLeft:
        ScrollPageLeft();
        return;
    case AnchorPlan::kPageRight:
        ScrollPageRight();
        return;
    case AnchorPlan::kNewest:
        loaded = SetAnchor(0, 0, 0);
        break;
    case AnchorPlan::kAnchor: {
        const uint32_t time = BarTime(plan.barIndex);
        // Must be worked out before SetAnchor, which overwrites the members compared here.
        const bool unchanged =
            time == m_nAnchorTime && plan.include == m_bIncludeAnchor && plan.direction == m_nDirection;
        loaded = SetAnchor(time, plan.include, plan.direction);
        // SetAnchor has just done nothing, so the plan falls back to the anchor that kNewest uses.
        if (unchanged && plan.newestIfUnchanged)
            loaded = SetAnchor(0, 0, 0);
        break;
    }
    }
    if (loaded)
        BuildCursorInfo();
    Redraw();
}

void CKLineWnd::SetRightSpace(int n)
{
    if (!m_bHasProduct || !HasBars())
        return;
    RunAnchorPlan(PlanRightSpace(n, Held(), m_nRightSpace, GetCapacity()));
}

void CKLineWnd::BeginTimeAxisDrag(int x)
{
    m_bAxisDragging = 1;
    m_nDragReferenceX = x;
    // No uint32_t bar time equals -1, so the first step of a drag always passes the repeat test.
    m_nDragLastFirstTime = -1;
}

void CKLineWnd::DragTimeAxis(int x)
{
    if (!m_bAxisDragging || !m_bHasProduct || !HasBars())
        return;
    const int c = DragPitches(x, m_nDragReferenceX, m_nBarWidth + m_nGap);
    if (c == 0)
        return;
    // A positive pitch count is direction 1, a negative one direction 0.
    const int dir = c > 0 ? 1 : 0;
    const int64_t first = BarTime(m_buffer.windowStart);
    if (dir == m_nDragLastDirection && first == m_nDragLastFirstTime)
        return;  // the previous step has not moved the chart yet
    m_nDragLastDirection = dir;
    m_nDragLastFirstTime = first;
    RunAnchorPlan(PlanDragStep(c, Held(), m_nRightSpace, GetCapacity()));
}

void CKLineWnd::EndTimeAxisDrag()
{
    m_bAxisDragging = 0;
    Redraw();
}
