// CKLineWnd: pane layout, coordinate mapping and hit testing.
#include "chart/kline/kline_wnd.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "chart/kline/kline_line_drawer.h"
#include "ui/controls/indicator_table.h"
#include "ui/virtual/virtual_screen.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace kline_geometry;

namespace {

// The option is read from the configuration on each call, so margins, mapping and hit testing
// follow a changed setting without a cached copy to update.
bool AxisOnRight() { return GetConfig()->DisplayOption(290) != 0; }

}  // namespace

// The extra axis width is taken from the side that holds the axis. With an extra of 12, a left
// axis pushes the left margin and the axis right edge 12 pixels to the right, while a right axis
// pulls the plot right and the axis left edge 12 pixels to the left.
int CKLineWnd::GetLeftMargin() const { return AxisOnRight() ? LeftMargin(true) : LeftMargin(false) + m_nAxisExtra; }
int CKLineWnd::GetPlotRight() const { return PlotRight(m_nWidth, AxisOnRight()) - (AxisOnRight() ? m_nAxisExtra : 0); }
int CKLineWnd::GetAxisLeft() const { return AxisLeft(m_nWidth, AxisOnRight()) - (AxisOnRight() ? m_nAxisExtra : 0); }
int CKLineWnd::GetAxisRight() const { return AxisRight(m_nWidth, AxisOnRight()) + (AxisOnRight() ? 0 : m_nAxisExtra); }

// barIndex counts from the start of the buffer; the window start is subtracted in the geometry
// function, so callers must not do it.
int CKLineWnd::BarToX(int barIndex) const
{
    return kline_geometry::BarToX(barIndex, m_buffer.windowStart, m_nBarWidth, m_nGap, GetLeftMargin());
}

int CKLineWnd::XToBar(int x) const
{
    return kline_geometry::XToBar(x, m_buffer.windowStart, m_nBarWidth, m_nGap, GetLeftMargin());
}

// Number of bar columns that fit. The info width is reserved only for a left axis with its display
// option on, while the extra axis width counts on either side. RequestBars takes m_nRightSpace off
// the result.
int CKLineWnd::GetCapacity() const
{
    const int info = !AxisOnRight() && GetConfig()->DisplayOption(286) != 0 ? m_nInfoWidth : 0;
    return Capacity(m_nWidth, info + m_nAxisExtra, m_nBarWidth, m_nGap);
}

// Returns a copy, so geometry functions can change a layout freely; nothing reaches the pane until
// the caller writes the fields back.
PaneSlot CKLineWnd::SlotOf(int pane) const
{
    const KLinePane& p = m_panes[size_t(pane)];
    PaneSlot s;
    s.visible = p.visible != 0;
    s.hasSplitter = p.hasSplitter != 0;
    s.weight = p.weight;
    s.height = p.height;
    s.splitterY = p.splitterY;
    return s;
}

PaneBox CKLineWnd::PaneBoxOf(int pane) const
{
    const KLinePane& p = m_panes[size_t(pane)];
    PaneBox box;
    box.top = GetPaneTop(pane);
    box.height = p.height;
    box.main = pane == 0;
    box.minValue = p.minValue;
    box.maxValue = p.maxValue;
    // The main pane flips with m_bReverseAxis alone; a sub pane needs m_bReverseSubPanes as well.
    box.reversed = m_bReverseAxis && (pane == 0 || m_bReverseSubPanes);
    return box;
}

int CKLineWnd::GetPaneTop(int pane) const { return PaneTop(SlotOf(pane)); }
int CKLineWnd::GetPaneBottom(int pane) const { return GetPaneTop(pane) + m_panes[size_t(pane)].height; }
int CKLineWnd::GetPlotTop(int pane) const { return PlotTop(PaneBoxOf(pane)); }
int CKLineWnd::GetPlotBottom(int pane) const { return PlotBottom(PaneBoxOf(pane)); }
int CKLineWnd::GetPlotHeight(int pane) const { return PlotHeight(PaneBoxOf(pane)); }

// Gives the open that an overlay's relative values are measured from, or 0 when the index is out
// of range or either side has no bars to compare.
double CKLineWnd::OverlayBaseOpen(int overlay) const
{
    if (overlay < 0 || overlay >= int(m_overlays.size()))
        return 0.0;
    const KLineBuffer& o = m_overlays[size_t(overlay)]->buffer;
    if (o.count <= 0 || !o.bars || !m_buffer.bars)
        return 0.0;
    // The overlay's first bar at the time of a visible bar of the shown product.
    int i = m_buffer.windowStart;
    const int iEnd = m_buffer.windowStart + m_buffer.count;
    int j = o.windowStart;
    const int jEnd = o.windowStart + o.count;
    // Both lists run in time order, so the one with the earlier bar advances. With plain times 3,
    // 5, 8 in the overlay and 4, 5, 6 in the chart, 3 is skipped, then 4, and the open of the
    // overlay's bar at 5 is returned.
    while (i < iEnd && j < jEnd) {
        const int c = CompareBarTime(o.bars[j].time, m_buffer.bars[i].time);
        if (c == 0)
            return o.bars[j].open;
        if (c < 0)
            ++j;
        else
            ++i;
    }
    // With no common time, this is the overlay bar where the walk stopped, or its last bar if the
    // overlay ran out first; the min keeps the index inside the window.
    return o.bars[std::min(j, jEnd - 1)].open;
}

// bufferIndex is -1 for the shown product, otherwise an overlay index. In type 1 the base is the
// open of the first visible bar, so the same price gets another axis value after a scroll. Other
// types pass a base of 0.
double CKLineWnd::ValueToAxis(float value, int raw, int bufferIndex) const
{
    if (raw || m_nCoordinateType == 0)
        return value;
    double base = 0.0;
    if (m_nCoordinateType == 1) {
        if (bufferIndex < 0)
            base = HasBars() ? m_buffer.bars[m_buffer.windowStart].open : 0.0;
        else
            base = OverlayBaseOpen(bufferIndex);
    }
    return kline_geometry::ValueToAxis(value, m_nCoordinateType, base);
}

// Takes an axis value, not a price: main pane prices must go through ValueToAxis first, as
// MoveCursorToClose does.
double CKLineWnd::PriceToY(float axisValue, int pane) const { return ValueToY(axisValue, PaneBoxOf(pane)); }

int CKLineWnd::PriceToPixel(float axisValue, int pane) const
{
    const PaneBox box = PaneBoxOf(pane);
    return ToPixel(ValueToY(axisValue, box), BaseRow(box));
}

float CKLineWnd::YToAxis(double y, int pane) const { return static_cast<float>(YToValue(y, PaneBoxOf(pane))); }

// Undoes both steps, row to axis value and axis value to price, in double throughout. Sub panes
// skip the second step because their axis holds the values themselves.
double CKLineWnd::YToPriceExact(double y, int pane) const
{
    const double v = YToValue(y, PaneBoxOf(pane));
    if (pane != 0)
        return v;
    const double base = HasBars() ? m_buffer.bars[m_buffer.windowStart].open : 0.0;
    return AxisToValue(v, m_nCoordinateType, base);
}

// Same path as YToPriceExact, but the axis value passes through float on the way, so the two can
// differ in the last digits.
float CKLineWnd::YToPrice(double y, int pane) const
{
    const float v = YToAxis(y, pane);
    if (pane != 0)
        return v;
    const double base = HasBars() ? m_buffer.bars[m_buffer.windowStart].open : 0.0;
    return static_cast<float>(AxisToValue(v, m_nCoordinateType, base));
}

bool CKLineWnd::HitTest(int x, int y, int& pane, int& zone) const
{
    HitInput in;
    in.width = m_nWidth;
    in.axisRight = AxisOnRight();
    for (int i = 0; i < kPaneCount; ++i)
        in.panes[i] = SlotOf(i);
    return kline_geometry::HitTest(in, x, y, pane, zone);
}

// Shares the height out on copies and writes back the visible panes only; a hidden pane keeps its
// old height and splitter row. Limits and titles come last because they depend on the new heights.
void CKLineWnd::LayoutPanes()
{
    PaneSlot layout[kPaneCount];
    for (int i = 0; i < kPaneCount; ++i)
        layout[i] = SlotOf(i);
    m_nTimeAxisTop = SharePaneHeights(m_nHeight, layout);
    for (int i = 0; i < kPaneCount; ++i) {
        KLinePane& p = m_panes[size_t(i)];
        if (!p.visible)
            continue;
        p.height = layout[i].height;
        p.splitterY = layout[i].splitterY;
        // The splitter window is one pixel high and spans the full width.
        if (p.hasSplitter && m_pHost)
            m_pHost->MoveVirtualWnd(p.splitter.get(), paint::Rect(0, p.splitterY, m_nWidth, p.splitterY + 1));
    }
    SetSplitterLimits();
    LayoutTitles(true);
}

void CKLineWnd::SetSplitterLimits()
{
    PaneSlot layout[kPaneCount];
    for (int i = 0; i < kPaneCount; ++i)
        layout[i] = SlotOf(i);
    // Starts at 1 because the main pane has no splitter above it. When the geometry gives no
    // limits for a pane, its old ones stay.
    for (int i = 1; i < kPaneCount; ++i) {
        int lower = 0;
        int upper = 0;
        if (!kline_geometry::SplitterLimits(layout, i, lower, upper))
            continue;
        m_panes[size_t(i)].splitter->m_nLowerLimit = lower;
        m_panes[size_t(i)].splitter->m_nUpperLimit = upper;
    }
}

void CKLineWnd::OnSize(int width, int height)
{
    const bool widthChanged = width != m_nWidth;
    m_nWidth = width;
    m_nHeight = height;
    LayoutPanes();
    // Only the width decides how many bars fit, so a change of height alone needs no reload. The
    // reload is flagged here, not run.
    if (m_bHasProduct && widthChanged)
        m_bDeferredReload = 1;
    for (int i = 0; i < kPaneCount; ++i)
        if (m_panes[size_t(i)].visible)
            m_panes[size_t(i)].repaintFrom = -1;
    const int capacity = GetCapacity();
    // Leaves room for at least one bar: with a capacity of 50 and a right space of 60, the space
    // is cut to 49.
    if (capacity > 1 && capacity - m_nRightSpace <= 0)
        m_nRightSpace = capacity - 1;
}

void CKLineWnd::OnSplitterMoved(int id)
{
    if (id <= 0 || id >= kPaneCount || !m_pHost)
        return;
    // The host has already moved the splitter window, so its rectangle gives the dropped position.
    const int newY = m_pHost->GetVirtualWndRect(m_panes[size_t(id)].splitter.get()).top;
    PaneSlot layout[kPaneCount];
    for (int i = 0; i < kPaneCount; ++i)
        layout[i] = SlotOf(i);
    if (!ApplySplitterDrop(layout, id, newY))
        return;
    // The nearest visible pane above the splitter changes height too, so the remapping of drawings
    // below has to start there and not at id.
    int above = id - 1;
    while (above > 0 && !m_panes[size_t(above)].visible)
        --above;
    for (int i = 0; i < kPaneCount; ++i) {
        KLinePane& p = m_panes[size_t(i)];
        p.height = layout[i].height;
        // The weight is stored with the height so that the next LayoutPanes shares the space out
        // in the dragged proportions.
        p.weight = layout[i].weight;
        p.splitterY = layout[i].splitterY;
    }
    m_nTimeAxisTop = GetPaneTop(0) + m_panes[0].height + 1;
    SaveGlobalState();
    SetSplitterLimits();
    LayoutTitles(true);
    for (int i = above; i < kPaneCount; ++i)
        if (m_panes[size_t(i)].visible)
            DrawManager(i)->UpdatePixelCoords();
    Redraw();
}

void CKLineWnd::SetPaneVisible(int pane, int visible)
{
    if (pane < 0 || pane >= kPaneCount)
        return;
    KLinePane& p = m_panes[size_t(pane)];
    // Compares as booleans, so different nonzero values count as the same state and cause no new
    // layout.
    if ((p.visible != 0) == (visible != 0))
        return;
    p.visible = visible ? 1 : 0;
    SaveGlobalState();
    if (p.hasSplitter && m_pHost)
        m_pHost->ShowVirtualWnd(p.splitter.get(), p.visible != 0);
    // A hidden pane must not keep a pick or selection, or a later Delete would act on something
    // the user cannot see.
    if (!p.visible) {
        if (pane == 0)
            m_pPickedOverlay = nullptr;
        if (m_nPickedPane == pane) {
            m_nPickedPane = -1;
            m_pPickedIndicator = nullptr;
        }
        if (m_nSelectedSubPane == pane) {
            m_nSelectedSubPane = -1;
            // The selection moves to the first visible sub pane and stays -1 when none is left.
            for (int i = 1; i < kPaneCount; ++i)
                if (m_panes[size_t(i)].visible) {
                    m_nSelectedSubPane = i;
                    break;
                }
        }
    }
    LayoutPanes();
}

int CKLineWnd::CompareBarTime(uint32_t a, uint32_t b) const
{
    return kline_geometry::CompareBarTime(a, b, uint32_t(m_nPeriod));
}

// upper chooses between the indicator's two decimal settings. An unknown indicator uses the
// product's digits.
int CKLineWnd::GetValueDigits(int pane, int upper) const
{
    if (pane == 0)
        return m_nCoordinateType == 1 ? 2 : m_nDigits;
    if (pane < 0 || pane >= kPaneCount)
        return 0;
    const IndicatorInfo* info = FindIndicatorInfo(m_subIndicators[size_t(pane - 1)].name);
    if (!info)
        return m_nDigits;
    const int d = upper ? info->decimalsA : info->decimalsB;
    // Negative settings are codes: -1 means the product's digits, -2 and -3 mean none. Other
    // values are used as they are.
    if (d == -1)
        return m_nDigits;
    return d == -2 || d == -3 ? 0 : d;
}

// Writes the row straight into the layer described by the host, shifted by this window's offset. A
// null region means no clipping.
int CKLineWnd::DrawLineBehindBars(int layer, int xFrom, int xTo, int y, COLORREF colour, int style, paint::Dc* clip)
{
    if (!m_pHost)
        return 0;
    VirtualLayerInfo info;
    m_pHost->GetLayerInfo(layer, &info);
    QRegion region;
    const bool clipped = PainterClipRegion(clip, region);
    return WriteRowBehind(info, m_pHost->GetVirtualWndOffset(this), xFrom, xTo, y, colour,
                          kline_paint::ChartBackColour(), style, clipped ? &region : nullptr);
}

void CKLineWnd::DrawBackground(paint::Dc* dc)
{
    dc->FillSolidRect(paint::Rect(0, 0, m_nWidth, m_nHeight), kline_paint::ChartBackColour());
}

// Both ends must fall on visible bars, otherwise the callers add no points at all. first and last
// may be set even when the result is false.
bool CKLineWnd::PricePointRange(int x1, int x2, int& first, int& last) const
{
    if (!m_bHasProduct || !m_panes[0].visible || !HasBars())
        return false;
    first = XToBar(x1);
    last = XToBar(x2);
    const int begin = m_buffer.windowStart;
    const int end = begin + m_buffer.count;
    return first >= begin && first < end && last >= begin && last < end;
}

void CKLineWnd::GetPricePoints(int x1, int x2, int kind, std::vector<QPoint>& points) const
{
    int first = 0, last = 0;
    if (!PricePointRange(x1, x2, first, last))
        return;
    // The end bar is left out: a range from bar 10 to bar 14 gives four points. Points are
    // appended, so the caller's vector keeps what it held.
    for (int k = first; k < last; ++k) {
        const KLineItem& bar = m_buffer.bars[k];
        const float price = kind == 1 ? bar.close : kind == 2 ? bar.high : kind == 3 ? bar.low : 0.0f;
        points.emplace_back(BarToX(k) + m_nBarWidth / 2, PricePointRow(price));
    }
}

void CKLineWnd::GetPriceBandPoints(int x1, int x2, std::vector<QPoint>& closes, std::vector<QPoint>& highs,
                                   std::vector<QPoint>& lows) const
{
    int first = 0, last = 0;
    if (!PricePointRange(x1, x2, first, last))
        return;
    // Adds one entry per bar to each vector, so the same index means the same bar in the points
    // added here.
    for (int k = first; k < last; ++k) {
        const KLineItem& bar = m_buffer.bars[k];
        const int x = BarToX(k) + m_nBarWidth / 2;
        closes.emplace_back(x, PricePointRow(bar.close));
        highs.emplace_back(x, PricePointRow(bar.high));
        lows.emplace_back(x, PricePointRow(bar.low));
    }
}

int CKLineWnd::GetPaneTitleOffset(int) const { return 0; }

// This is the index just past the last visible bar, not the number shown: a window start of 20
// with 50 bars gives 70. HasBars keeps the -1 count of a failed load out of the sum.
int CKLineWnd::GetDataCount() const { return HasBars() ? m_buffer.windowStart + m_buffer.count : 0; }
