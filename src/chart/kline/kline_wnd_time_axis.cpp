// CKLineWnd: the time axis under the price pane, the cross cursor with its
// value and time labels, the data box beside it, and the collectors of the
// rectangles they cover, which the pointer handling invalidates before and
// after a move.
#include "chart/kline/kline_wnd.h"

#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "chart/kline/chart_colour_roles.h"
#include "chart/kline/kline_view_links.h"
#include "data/price_format.h"
#include "data/server_clock.h"
#include "ui/controls/indicator_table.h"

#include <algorithm>

using kline_paint::SkinColour;
using namespace kline_geometry;

namespace {

constexpr int kInfoBoxWidth = 60;

// Minutes give month, day and padded time, as in 3/5 09:05; years give the year alone; other
// groups give the date with the weekday in brackets. Weekday names have consecutive string ids, so
// weekday 3 loads 6015.
QString CursorTimeText(kline_paint::PeriodGroup group, const TimeInfo& t)
{
    switch (group) {
    case kline_paint::PeriodGroup::Minutes:
        return QString::asprintf("%d/%d %02d:%02d", t.month, t.day, t.hour, t.minute);
    case kline_paint::PeriodGroup::Years:
        return QString::number(t.year);
    default:
        return QString::asprintf("%d/%d/%d(", t.year, t.month, t.day) + LoadLangString(6012 + t.weekday) + u')';
    }
}

}  // namespace

// Paints the labels from left to right, comparing each bar's time with the one before it and
// skipping a label that would start inside the text already drawn.
void CKLineWnd::DrawTimeAxis(paint::Dc* dc)
{
    if (!m_bHasProduct || !HasBars() || !m_buffer.bars)
        return;
    const int top = m_nTimeAxisTop;
    const int left = GetLeftMargin();
    const int plotRight = GetPlotRight();
    const kline_paint::PeriodGroup group = kline_paint::GroupOfPeriod(m_nPeriod);
    const QFont font = kline_paint::ConfigFont(kline_paint::kAxisFontSlot);
    const QFont oldFont = dc->SelectFont(font);
    const int oldMode = dc->SetBkMode(paint::TRANSPARENT);
    const COLORREF oldText = dc->SetTextColor(kline_paint::AxisTextColour());
    const uint32_t format = paint::DT_LEFT | paint::DT_VCENTER | paint::DT_SINGLELINE;

    const int first = m_buffer.windowStart;
    TimeInfo previous;
    GetDisplayTimeFields(m_buffer.bars[first].time, previous);
    // The first bar has no predecessor, so its label is always written, at the left margin, and
    // reserves its width.
    QString text = kline_paint::FirstTimeLabel(group, previous);
    dc->DrawText(text, paint::Rect(left, top, GetPlotRight(), top + kTimeAxisHeight), format);
    int nextFree = left + m_textExtents.Extent(font, text).width();

    const paint::Pen oldPen = dc->SelectPen(paint::Pen{paint::PenStyle::Solid, 1, kline_paint::FrameColour()});
    dc->MoveTo(left, top + kTimeAxisHeight);
    dc->LineTo(m_nWidth - 60, top + kTimeAxisHeight);
    dc->MoveTo(left, top);
    dc->LineTo(m_nWidth - 60, top);

    dc->SelectPen(paint::Pen{paint::PenStyle::Solid, 1, kline_paint::GridColour()});
    const int plotTop = GetPlotTop(0);
    TimeInfo current;
    for (int i = first + 1; i < first + m_buffer.count; ++i) {
        GetDisplayTimeFields(m_buffer.bars[i].time, current);
        bool weekTick = false;
        text = kline_paint::BoundaryLabel(group, previous, current, weekTick);
        // Updated before the skips below, so a boundary that falls on occupied space is dropped
        // and does not reappear at the next bar.
        previous = current;
        const int x = BarToX(i) + m_nBarWidth / 2;
        if (x < nextFree)
            continue;
        // A week boundary gets a short tick of 4 pixels even where there is no text.
        if (weekTick) {
            dc->MoveTo(x, top);
            dc->LineTo(x, top + 4);
        }
        if (text.isEmpty())
            continue;
        const kline_paint::TimeMark mark =
            kline_paint::PlaceTimeLabel(x, m_textExtents.Extent(font, text).width(), plotRight, nextFree);
        dc->MoveTo(x, top);
        dc->LineTo(x, top + kTimeAxisHeight);
        // A mark without room for its text keeps just the line across the axis. A labelled one
        // also gets a grid line from the price plot's top to the axis and on from below it to the
        // window's bottom.
        if (mark == kline_paint::TimeMark::Label) {
            dc->MoveTo(x, plotTop);
            dc->LineTo(x, top);
            dc->MoveTo(x, top + kTimeAxisHeight + 1);
            dc->LineTo(x, m_nHeight);
            dc->DrawText(text, paint::Rect(x, top, plotRight, top + kTimeAxisHeight), format);
        }
    }
    // The context belongs to the caller, so its pen, colour, mode and font are put back.
    dc->SelectPen(oldPen);
    dc->SetTextColor(oldText);
    dc->SetBkMode(oldMode);
    dc->SelectFont(oldFont);
}

// Sets pane as a side effect of the hit test; callers may use it only when the result is true.
bool CKLineWnd::CursorInPlot(int& pane) const
{
    int zone = -1;
    return HitTest(m_nCursorX, m_nCursorY, pane, zone) && zone == kZonePlot;
}

void CKLineWnd::DrawCrossCursor(paint::Dc* dc)
{
    int pane = -1;
    // A bar under the pointer is not required, so the lines also show in the empty space beside
    // the bars.
    if (!m_bHasProduct || !HasBars() || !m_bPointerInside || !m_bCrossCursor || !CursorInPlot(pane))
        return;
    const paint::Pen oldPen = dc->SelectPen(paint::Pen{paint::PenStyle::Solid, 1, ChartRoleColour(ChartColourRole::CrossLines)});
    dc->MoveTo(GetLeftMargin(), m_nCursorY);
    dc->LineTo(GetPlotRight() - 1, m_nCursorY);
    // The vertical line runs through all panes, while the horizontal one marks the height in the
    // pointer's pane.
    dc->MoveTo(m_nCursorX, GetPaneTop(0));
    dc->LineTo(m_nCursorX, m_nHeight - 1);
    dc->SelectPen(oldPen);
}

// Works out both labels for painting and for invalidating alike, so the rectangles collected match
// those drawn. The time outputs are filled only if withTime comes back true.
bool CKLineWnd::CursorLabelBoxes(paint::Rect& valueBox, QString& valueText, paint::Rect& timeBox, QString& timeText,
                                 bool& withTime)
{
    int pane = -1;
    if (!m_bHasProduct || !HasBars() || !m_buffer.bars || !m_bPointerInside || !CursorInPlot(pane))
        return false;
    // While an order line is dragged the value label stays even where there is no bar; otherwise
    // both labels need a bar under the pointer.
    const bool dragging = m_pOrderLines && m_pOrderLines->IsDragging();
    const int bar = XToBar(m_nCursorX);
    withTime = bar >= m_buffer.windowStart && bar < m_buffer.windowStart + m_buffer.count;
    if (!dragging && !withTime)
        return false;
    const QFont font = kline_paint::ConfigFont(kline_paint::kAxisFontSlot);
    const float value = YToPrice(m_dCursorY, pane);
    // Sub pane p shows sub indicator p - 1, whose own decimals apply. The price pane, or a formula
    // without info, uses the product's digits.
    const IndicatorInfo* info = pane == 0 ? nullptr : FindIndicatorInfo(m_subIndicators[size_t(pane - 1)].name);
    if (info)
        FormatPriceText(valueText, info->decimalsA, value, m_nDigits);
    else
        valueText = FormatPrice(value, m_nDigits, true);
    QSize size = m_textExtents.Extent(font, valueText);
    const int left = kline_paint::LastPriceBoxLeft(AxisSideNow(), size.width());
    // The box stands on the cursor line: with the pointer at 200 and a text height of 14 it spans
    // 186 to 200, before being clamped into the pane's plot.
    valueBox = paint::Rect(left, m_nCursorY - size.height(), left + size.width(), m_nCursorY);
    kline_paint::ClampBoxInto(valueBox, GetPlotTop(pane), GetPlotBottom(pane));
    // Widened after the clamp, which works on the bare text size.
    valueBox.right += 5;
    if (!withTime)
        return true;
    TimeInfo t;
    GetDisplayTimeFields(m_buffer.bars[bar].time, t);
    timeText = CursorTimeText(kline_paint::GroupOfPeriod(m_nPeriod), t);
    size = m_textExtents.Extent(font, timeText);
    const int top = m_nTimeAxisTop - 1;
    timeBox = paint::Rect(m_nCursorX, top, m_nCursorX + size.width(), top + size.height());
    // Pushed left by the overhang: with the plot ending at 800, a box from 770 to 830 moves to 740
    // to 800. The 5 pixels added next then reach 805.
    if (timeBox.right > GetPlotRight())
        timeBox.Offset(GetPlotRight() - timeBox.right, 0);
    timeBox.right += 5;
    return true;
}

void CKLineWnd::DrawCursorLabels(paint::Dc* dc)
{
    paint::Rect valueBox;
    paint::Rect timeBox;
    QString valueText;
    QString timeText;
    bool withTime = false;
    if (!CursorLabelBoxes(valueBox, valueText, timeBox, timeText, withTime))
        return;
    // The same font the boxes were measured with; another one would not fit them.
    const QFont oldFont = dc->SelectFont(kline_paint::ConfigFont(kline_paint::kAxisFontSlot));
    DrawLabelBox(dc, valueBox, valueText);
    if (withTime)
        DrawLabelBox(dc, timeBox, timeText);
    dc->SelectFont(oldFont);
}

void CKLineWnd::CollectCursorLabelRects(std::vector<paint::Rect>& rects)
{
    paint::Rect valueBox;
    paint::Rect timeBox;
    QString valueText;
    QString timeText;
    bool withTime = false;
    if (!CursorLabelBoxes(valueBox, valueText, timeBox, timeText, withTime))
        return;
    rects.push_back(valueBox);
    if (withTime)
        rects.push_back(timeBox);
}

// Stricter than the cross cursor: the pointer must also be over a held bar, since the box lists
// that bar's values.
bool CKLineWnd::InfoBoxShown() const
{
    int pane = -1;
    if (!m_bHasProduct || !HasBars() || !m_bPointerInside || !m_bCrossCursor || !CursorInPlot(pane))
        return false;
    const int bar = XToBar(m_nCursorX);
    return bar >= m_buffer.windowStart && bar < m_buffer.windowStart + m_buffer.count;
}

void CKLineWnd::DrawInfoBox(paint::Dc* dc)
{
    if (!InfoBoxShown())
        return;
    // Mode 0 places the box by the cursor. It is stored because CollectInfoBoxRects reads it to
    // find the same place.
    m_nInfoBoxMode = 0;
    DrawInfoBoxAt(dc);
}

// The height of one row, used both to draw the box and to compute the area it covers.
int CKLineWnd::InfoBoxLineHeight() { return m_textExtents.Extent(m_textFont, QStringLiteral("0")).height(); }

void CKLineWnd::DrawInfoBoxAt(paint::Dc* dc)
{
    DrawCursorInfoBox(dc, m_textFont, InfoBoxLineHeight(), GetInfoBoxOrigin(m_nInfoBoxMode), kInfoBoxWidth, m_cursorInfo);
}

// Modes 1 and 2 put the box at the value axis; otherwise its left edge depends on the chosen side
// and the pointer. The top is the price pane's in each case.
QPoint CKLineWnd::GetInfoBoxOrigin(int mode)
{
    const int top = GetPaneTop(0);
    if (mode == 1 || mode == 2)
        return QPoint(GetAxisLeft(), top);
    return QPoint(kline_paint::InfoBoxLeft(m_nInfoBoxSide, m_nCursorX, GetLeftMargin(), GetPlotRight(), kInfoBoxWidth),
                  top);
}

void CKLineWnd::CollectInfoBoxRects(std::vector<paint::Rect>& rects)
{
    if (!InfoBoxShown())
        return;
    const QPoint origin = GetInfoBoxOrigin(m_nInfoBoxMode);
    // One row per entry of the cursor info: 9 entries of 14 pixels cover 126. An empty list gives
    // a rectangle of no height.
    rects.emplace_back(origin.x(), origin.y(), origin.x() + kInfoBoxWidth,
                       origin.y() + InfoBoxLineHeight() * int(m_cursorInfo.size()));
}

// Collects generous bands from the pointer position alone, without measuring texts or testing
// whether the cross cursor is on.
void CKLineWnd::CollectCursorRects(std::vector<paint::Rect>& rects) const
{
    if (!m_bPointerInside)
        return;
    // The two options together pick one of four left edges for the value label's band.
    const bool axisRight = GetConfig()->DisplayOption(290) != 0;
    const bool option286 = GetConfig()->DisplayOption(286) != 0;
    int left = 0;
    if (axisRight)
        left = option286 ? GetAxisLeft() + 7 : GetLeftMargin();
    else
        left = option286 ? GetPlotRight() - 60 - m_nAxisExtra : GetAxisRight() - 67 - m_nAxisExtra;
    const int x = m_nCursorX;
    const int y = m_nCursorY;
    const int margin = GetLeftMargin();
    const int top = m_nTimeAxisTop;
    // With the pointer at 200 this covers 140 to 240, leaving space above and below for a label
    // moved by clamping. The next rectangles cover the horizontal line, the time axis and the
    // vertical line.
    rects.emplace_back(left, y - 60, left + 60 + m_nAxisExtra, y + 40);
    rects.emplace_back(margin, y, GetPlotRight(), y + 1);
    rects.emplace_back(margin, top - 3, GetPlotRight(), top + 97);
    rects.emplace_back(x, GetPaneTop(0), x + 1, GetPaneTop(0) + m_nHeight - 1);
}

// Covers the four edges of the selection, each one pixel thick, and leaves the inside out.
void CKLineWnd::CollectRangeSelectRects(std::vector<paint::Rect>& rects) const
{
    if (!m_bRubberBand)
        return;
    // The drag may go in any direction, so the corners are sorted first: from (50, 80) to (20, 30)
    // gives left 20, top 30, right 50 and bottom 80.
    const int l = std::min(m_rubberStart.x(), m_rubberCurrent.x());
    const int r = std::max(m_rubberStart.x(), m_rubberCurrent.x());
    const int t = std::min(m_rubberStart.y(), m_rubberCurrent.y());
    const int b = std::max(m_rubberStart.y(), m_rubberCurrent.y());
    // Right and bottom are exclusive, hence the added 1: for that drag the top edge is 20, 30, 51,
    // 31.
    rects.emplace_back(l, t, r + 1, t + 1);
    rects.emplace_back(l, b, r + 1, b + 1);
    rects.emplace_back(l, t, l + 1, b + 1);
    rects.emplace_back(r, t, r + 1, b + 1);
}
