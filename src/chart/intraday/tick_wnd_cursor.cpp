// CTickWnd: the layer-2 overlays of the cross cursor (value and time
// labels, cross lines, the data box that moves away from the cursor), the
// rubber band, and the rectangles a pointer move repaints: each step's
// rectangles are collected where it stood and where it stands, so a move
// repaints only those.
#include "chart/intraday/tick_wnd.h"

#include "app/config/config.h"
#include "chart/kline/chart_colour_roles.h"
#include "chart/kline/kline_paint_rules.h"
#include "data/price_format.h"
#include "data/server_clock.h"
#include "platform/paint/dc.h"
#include "ui/controls/indicator_table.h"

namespace {

constexpr int kInfoBoxWidth = 65;
constexpr int kTimeLabelRows = 15;
constexpr int kLabelPadding = 5;

}  // namespace

// HitTest runs last, so *pane stays as the caller set it when there are no ticks or the cross
// cursor is off. Callers start it at -1 and read it only after a true result.
bool CTickWnd::CursorOnPlot(int* pane) const
{
    int zone = -1;
    return HasTicks() && m_bCrossCursor && HitTest(m_nCursorX, m_nCursorY, pane, &zone) &&
           zone == ChartPaneStack::kZonePlot;
}

// XToIndex may give an index outside the loaded window, so this range test must pass before TickAt
// is used with it. The window is half open: with First() 100 and Count() 50, indexes 100 to 149
// pass and 150 does not.
bool CTickWnd::CursorTickShown() const
{
    const int c = XToIndex(m_dCursorX);
    return c >= First() && c < First() + Count();
}

// Painting and invalidation both take their boxes from here, so the repainted area matches the
// drawn one. The four outputs count only when the result is true; on false they may be untouched.
bool CTickWnd::CursorLabelBoxes(paint::Rect& valueBox, QString& valueText, paint::Rect& timeBox, QString& timeText)
{
    int pane = -1;
    if (!CursorOnPlot(&pane) || !CursorTickShown())
        return false;
    const QFont& font = AxisFont();
    const float value = YToPrice(m_dCursorY, pane);
    // Pane 0 is the price pane and has no formula; sub-pane 1 uses entry 0 of m_subIndicators.
    // When no formula info is found, the value falls back to the price format.
    const IndicatorInfo* info = pane == 0 ? nullptr : FindIndicatorInfo(m_subIndicators[pane - 1].name);
    if (info)
        FormatPriceText(valueText, info->decimalsB, value, m_nDigits);
    else
        valueText = FormatPrice(value, m_nDigits, true);
    valueBox = tick_paint::CursorValueLabel(TagPlacement(), m_nCursorY, m_textExtents.Extent(font, valueText));
    kline_paint::ClampBoxInto(valueBox, GetPlotTop(pane), GetPlotBottom(pane));
    valueBox.right += kLabelPadding;

    TimeInfo t;
    GetDisplayTimeFields(int64_t(TickAt(XToIndex(m_dCursorX)).time), t);
    timeText = QString::asprintf("%02d:%02d", t.hour, t.minute);
    const int w = m_textExtents.Extent(font, timeText).width();
    // The label starts at the cursor and slides left when its text would pass the plot's right
    // edge. With the cursor at 480, a text 30 wide and the edge at 500, the box 480 to 510 moves
    // to 470 to 500. The padding is added after the shift, so the right side ends at 505.
    timeBox = paint::Rect(m_nCursorX, m_nTimeStripY, m_nCursorX + w, m_nTimeStripY + kTimeLabelRows);
    if (timeBox.right > GetPlotRight())
        timeBox.Offset(GetPlotRight() - timeBox.right, 0);
    timeBox.right += kLabelPadding;
    return true;
}

void CTickWnd::PaintCursorLabels(paint::Dc* dc)
{
    paint::Rect valueBox;
    paint::Rect timeBox;
    QString valueText;
    QString timeText;
    if (!CursorLabelBoxes(valueBox, valueText, timeBox, timeText))
        return;
    // The font and background mode found on the Dc are put back at the end, because the other
    // painters of the layer draw on the same Dc.
    const QFont oldFont = dc->SelectFont(AxisFont());
    const int oldMode = dc->SetBkMode(paint::TRANSPARENT);
    intraday_paint::DrawPriceTag(dc, valueText, valueBox, paint::DT_CENTER, &m_keptLines);
    intraday_paint::DrawPriceTag(dc, timeText, timeBox, paint::DT_CENTER, &m_keptLines);
    dc->SetBkMode(oldMode);
    dc->SelectFont(oldFont);
}

// The lines need only the cursor on a plot zone, not a tick under it, so they also show in the
// empty space beside the ticks, where the labels and the data box stay away.
void CTickWnd::PaintCrossLines(paint::Dc* dc)
{
    int pane = -1;
    if (!CursorOnPlot(&pane))
        return;
    const paint::Pen oldPen =
        dc->SelectPen(paint::Pen{paint::PenStyle::Solid, 1, ChartRoleColour(ChartColourRole::CrossLines)});
    dc->MoveTo(GetLeftMargin(), m_nCursorY);
    dc->LineTo(GetPlotRight() - 1, m_nCursorY);
    dc->MoveTo(m_nCursorX, 0);
    dc->LineTo(m_nCursorX, m_nHeight - 1);
    dc->SelectPen(oldPen);
}

// Mode 0 places the box beside the cursor, on the side that m_nInfoBoxOnLeft and the plot's edges
// decide. Any other mode pins it to the left of the axis, whatever the cursor does. Both start at
// the top of the price pane.
QPoint CTickWnd::GetInfoBoxOrigin(int mode)
{
    const int top = GetPaneOrigin(0);
    if (mode != 0)
        return QPoint(GetAxisLeft(), top);
    return QPoint(kline_paint::InfoBoxLeft(m_nInfoBoxOnLeft, m_nCursorX, GetLeftMargin(), GetPlotRight(), kInfoBoxWidth),
                  top);
}

void CTickWnd::PaintCursorInfo(paint::Dc* dc)
{
    int pane = -1;
    if (!CursorOnPlot(&pane) || !CursorTickShown())
        return;
    DrawInfoBox(dc);
}

void CTickWnd::DrawInfoBox(paint::Dc* dc)
{
    // One digit in the title font gives the row height. InvalidateCursorInfo measures it the same
    // way; if the two differ, a moved box leaves rows behind.
    const int rowHeight = m_textExtents.Extent(TitleFont(), QStringLiteral("0")).height();
    DrawCursorInfo(dc, TitleFont(), rowHeight, GetInfoBoxOrigin(0), kInfoBoxWidth);
}

// The corners are sorted because the drag can run in any direction, and right and bottom are
// exclusive, hence the extra pixel. A drag from (30, 40) to (10, 20) gives left 10, top 20, right
// 31, bottom 41.
paint::Rect CTickWnd::RubberBandRect() const
{
    const int left = std::min(m_rubberStart.x(), m_rubberEnd.x());
    const int right = std::max(m_rubberStart.x(), m_rubberEnd.x());
    const int top = std::min(m_rubberStart.y(), m_rubberEnd.y());
    const int bottom = std::max(m_rubberStart.y(), m_rubberEnd.y());
    return paint::Rect(left, top, right + 1, bottom + 1);
}

void CTickWnd::PaintRubberBand(paint::Dc* dc)
{
    if (!HasTicks() || !m_bRubberBand)
        return;
    const paint::Pen oldPen =
        dc->SelectPen(paint::Pen{paint::PenStyle::Solid, 1, ChartRoleColour(ChartColourRole::CrossLines)});
    // Without a brush only the outline is drawn, which is why InvalidateRubberBand needs no more
    // than the four edges.
    dc->SelectNullBrush();
    dc->Rectangle(RubberBandRect());
    dc->SelectPen(oldPen);
}

// Adds four strips one pixel thick instead of the whole area. It gives nothing once m_bRubberBand
// is false, so it must be called before the flag is cleared. A band that has not moved yet gives
// the same single pixel four times.
void CTickWnd::InvalidateRubberBand(std::vector<paint::Rect>& rects) const
{
    if (!HasTicks() || !m_bRubberBand)
        return;
    const paint::Rect r = RubberBandRect();
    rects.emplace_back(r.left, r.top, r.right, r.top + 1);
    rects.emplace_back(r.left, r.bottom - 1, r.right, r.bottom);
    rects.emplace_back(r.left, r.top, r.left + 1, r.bottom);
    rects.emplace_back(r.right - 1, r.top, r.right, r.bottom);
}

void CTickWnd::InvalidateCursorLabels(std::vector<paint::Rect>& rects)
{
    // The boxes as painted: for every placement of the price axis.
    paint::Rect valueBox;
    paint::Rect timeBox;
    QString valueText;
    QString timeText;
    if (!CursorLabelBoxes(valueBox, valueText, timeBox, timeText))
        return;
    rects.push_back(valueBox);
    rects.push_back(timeBox);
}

void CTickWnd::InvalidateCrossCursor(std::vector<paint::Rect>& rects) const
{
    if (!m_bHover)
        return;
    // The lines only: the value and time labels repaint by their boxes.
    const int left = GetLeftMargin();
    const int y = m_nCursorY;
    rects.emplace_back(left, y, left + m_nWidth - 66, y + 1);
    rects.emplace_back(m_nCursorX, 0, m_nCursorX + 1, m_nHeight - 1);
}

// The height comes from the rows now in m_cursorInfo, so the old box must be collected before
// BuildCursorInfo refills the list and the new one after it. Fourteen rows of 14 pixels make a box
// 196 high.
void CTickWnd::InvalidateCursorInfo(std::vector<paint::Rect>& rects)
{
    int pane = -1;
    if (!CursorOnPlot(&pane) || !CursorTickShown())
        return;
    // Where the box stands for this cursor position (the side it settled on).
    const QPoint origin = GetInfoBoxOrigin(0);
    const int rowHeight = m_textExtents.Extent(TitleFont(), QStringLiteral("0")).height();
    rects.emplace_back(origin.x(), origin.y(), origin.x() + kInfoBoxWidth,
                       origin.y() + rowHeight * int(m_cursorInfo.size()));
}

// Everything here is read from the current cursor state. A move therefore calls it twice, before
// and after the cursor fields change, with the same vector.
void CTickWnd::CollectCursorLayer(std::vector<paint::Rect>& rects)
{
    for (int pane = 1; pane < kPaneCount; ++pane)
        InvalidateSubPaneTitle(rects, pane);
    // Marks where the label boxes begin. The spill has to be added straight after them, while the
    // entries from this index to the end are still the label boxes alone.
    const size_t labels = rects.size();
    InvalidateCursorLabels(rects);
    intraday_paint::AddPriceTagSpill(rects, labels);
    InvalidateCrossCursor(rects);
    InvalidateCursorInfo(rects);
    InvalidateRubberBand(rects);
}
