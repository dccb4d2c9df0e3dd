// CTickWnd: the paint dispatch and layer 0: the background, the time strip
// with its vertical grid, the price-pane title, the grid rows written into
// the layer's pixels, the price line, the dotted last, ask and bid lines
// with their tags, and the picked formula's marks.
#include "chart/intraday/tick_wnd.h"

#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "chart/intraday/time_sharing_paint_rules.h"
#include "chart/kline/chart_colour_roles.h"
#include "chart/kline/kline_geometry.h"
#include "chart/kline/kline_line_drawer.h"
#include "chart/kline/kline_paint_rules.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "formula/records/formular_content.h"
#include "platform/paint/dc_shapes.h"
#include "ui/controls/indicator_table.h"
#include "ui/virtual/virtual_screen.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

using time_sharing_paint::IsPaintableValue;

namespace {

constexpr int kTimeRows = 15;
constexpr int kTitleRows = 13;
constexpr int kAxisTextGap = 3;
constexpr int kTagPadding = 5;
constexpr int kPriceTitleText = 6028;

// A quote price that shows: present, finite and not zero at four decimals.
bool ShownQuotePrice(float v) { return IsUsableTickPrice(v); }

}  // namespace

// Layer 0 holds the chart itself, layers 1 and -1 go to DrawManagersLayer, and layer 2 carries the
// rubber band, titles and cursor parts. Other numbers paint nothing.
void CTickWnd::OnDraw(int layer, paint::Dc* dc)
{
    if (!dc || !dc->painter())
        return;
    switch (layer) {
    case 0:
        // The painter's clip is kept for the length of this pass because DrawGridRow writes pixels
        // directly, and such writes do not go through QPainter's own clipping. It is dropped at
        // the end of the case so that no later pass works with a stale region.
        m_bPaintClipped = PainterClipRegion(dc, m_paintClip);
        PaintBackground(dc);
        PaintTimeAxis(dc);
        PaintPriceTitle(dc);
        PaintPaneGrid(dc, 0);
        // The dotted lines go down before the price line, so the price line stays on top where
        // they cross.
        PaintLastPriceLine(dc);
        PaintPriceLine(dc);
        PaintBidAskTags(dc);
        for (int pane = 1; pane < kPaneCount; ++pane) {
            PaintPaneGrid(dc, pane);
            PaintIndicatorLines(dc, &m_subIndicators[pane - 1], pane);
        }
        // Painted last on this layer, so the marks lie over the formula lines they belong to.
        PaintSelectionMarks(dc);
        m_bPaintClipped = false;
        m_paintClip = QRegion();
        break;
    case 1:
        DrawManagersLayer(dc, false);
        break;
    case 2:
        PaintRubberBand(dc);
        for (int pane = 1; pane < kPaneCount; ++pane)
            PaintSubPaneTitle(dc, &m_subIndicators[pane - 1], pane);
        PaintCursorLabels(dc);
        PaintCrossLines(dc);
        PaintCursorInfo(dc);
        break;
    case -1:
        DrawManagersLayer(dc, true);
        break;
    default:
        break;
    }
}

int CTickWnd::XOf(int index) const { return kline_geometry::RoundFloat(float(IndexToX(index))); }

// The grid, the price line, the quote lines, the tags and the marks take their rows from here, so
// equal values in a pane meet on the same row. The value is narrowed to float first.
int CTickWnd::RowOf(double value, int pane) const
{
    return intraday_paint::BoundedRow(PriceToY(float(value), pane), GetPlotBottom(pane), m_nHeight);
}

tick_paint::TagSide CTickWnd::TagPlacement() const
{
    tick_paint::TagSide side;
    side.axisRight = AxisOnRight();
    side.strip = RightStripOption();
    side.plotRight = GetPlotRight();
    side.axisLeft = GetAxisLeft();
    side.axisWidth = m_nAxisWidth;
    return side;
}

// Writes one grid row into the pixels of layer 0 instead of drawing it through the Dc. It passes
// m_colors[0], the colour PaintBackground fills with, so the background has to be painted before
// any grid row and both must use the same colour. Without a host the row is left out, while the
// caller still draws its label.
void CTickWnd::DrawGridRow(int xFrom, int xTo, int y, COLORREF colour)
{
    if (!m_pHost)
        return;
    VirtualLayerInfo info;
    m_pHost->GetLayerInfo(0, &info);
    WriteRowBehind(info, m_pHost->GetVirtualWndOffset(this), xFrom, xTo, y, colour, GetConfig()->m_colors[0], 0,
                   m_bPaintClipped ? &m_paintClip : nullptr);
}

void CTickWnd::PaintBackground(paint::Dc* dc)
{
    dc->FillSolidRect(paint::Rect(0, 0, m_nWidth, m_nHeight), GetConfig()->m_colors[0]);
}

void CTickWnd::PaintTimeAxis(paint::Dc* dc)
{
    if (!HasTicks())
        return;
    CConfig* config = GetConfig();
    const int left = GetLeftMargin();
    const int plotRight = GetPlotRight();
    const int stripY = m_nTimeStripY;
    const paint::Pen oldPen = dc->SelectPen(paint::Pen{paint::PenStyle::Solid, 1, config->m_colors[4]});
    for (const int y : {stripY + kTimeRows, stripY}) {
        dc->MoveTo(left, y);
        dc->LineTo(m_nWidth - 65, y);
    }
    std::vector<tick_paint::TickStamp> stamps;
    stamps.reserve(size_t(Count()));
    // One stamp for each shown tick, pairing its pixel column with its time. PlanTimeLabels works
    // from these alone.
    for (int i = First(); i < First() + Count(); ++i)
        stamps.push_back({XOf(i), TickAt(i).time});
    const QFont& font = AxisFont();
    // Measures with the same font that is selected for drawing below. If the two differed, the
    // planned spacing would not fit the painted text.
    const auto width = [&](const QString& text) { return m_textExtents.Extent(font, text).width(); };
    const QFont oldFont = dc->SelectFont(font);
    const COLORREF oldText = dc->SetTextColor(config->m_colors[3]);
    const int oldMode = dc->SetBkMode(paint::TRANSPARENT);
    // The returned pen is ignored on purpose: oldPen already holds the one from before this
    // method, and that is the one to restore.
    dc->SelectPen(paint::Pen{paint::PenStyle::Solid, 1, config->m_colors[2]});
    for (const tick_paint::TimeLabel& label : tick_paint::PlanTimeLabels(stamps, plotRight, width)) {
        if (!label.drawn)
            continue;
        dc->DrawText(label.text, paint::Rect(label.x, stripY, plotRight, stripY + kTimeRows),
                     paint::DT_LEFT | paint::DT_NOCLIP | paint::DT_VCENTER | paint::DT_SINGLELINE);
        // The vertical is drawn in two parts, above and below the strip, so that it does not run
        // through the label. The lower part starts at stripY + 16, one row under the strip's lower
        // rule at stripY + 15.
        dc->MoveTo(label.x, GetPlotTop(0));
        dc->LineTo(label.x, stripY);
        dc->MoveTo(label.x, stripY + kTimeRows + 1);
        dc->LineTo(label.x, m_nHeight);
    }
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldText);
    dc->SelectFont(oldFont);
    dc->SelectPen(oldPen);
}

// Needs a product but no ticks, so the title already shows while the chart is still empty.
void CTickWnd::PaintPriceTitle(paint::Dc* dc)
{
    if (!m_bHasProduct || !m_stack[0].visible)
        return;
    const QFont oldFont = dc->SelectFont(TitleFont());
    const COLORREF oldText = dc->SetTextColor(ChartRoleColour(ChartColourRole::TitleText));
    const int oldMode = dc->SetBkMode(paint::TRANSPARENT);
    dc->DrawText(LoadLangString(kPriceTitleText), paint::Rect(GetLeftMargin(), 0, GetPlotRight(), kTitleRows),
                 paint::DT_LEFT | paint::DT_VCENTER | paint::DT_SINGLELINE);
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldText);
    dc->SelectFont(oldFont);
}

// Draws each grid value as a row across the plot and as a label on the axis side. The price pane
// splits its range evenly into gridRows values, both ends included: 5 rows over 10 to 20 give 10,
// 12.5, 15, 17.5 and 20. A sub pane prefers the levels of the indicator table, then those of the
// formula record, and only then an even split.
void CTickWnd::PaintPaneGrid(paint::Dc* dc, int pane)
{
    if (!ChartPaneStack::IsPane(pane) || !HasTicks() || !m_stack[pane].visible)
        return;
    const ChartPane& p = m_stack[pane];
    const int d = GetPaneDigits(pane);
    std::vector<double> values;
    const IndicatorInfo* info = nullptr;
    if (pane == 0) {
        values = time_sharing_paint::SubPaneGridValues(nullptr, 0, nullptr, 0, p.minValue, p.maxValue, p.gridRows);
    } else {
        const QString& name = m_subIndicators[pane - 1].name;
        info = FindIndicatorInfo(name);
        const CFormularContent* record = GetData()->KLineData().FindFormular(name);
        // rows + 1 even values: the even split over rows + 1 rows.
        values = time_sharing_paint::SubPaneGridValues(info ? info->levels : nullptr, info ? info->levelCount : 0,
                                                       record ? record->fixed.lineLevels : nullptr, record ? 7 : 0,
                                                       p.minValue, p.maxValue, p.gridRows + 1);
    }
    CConfig* config = GetConfig();
    const bool axisRight = AxisOnRight();
    const QFont& font = AxisFont();
    const QFont oldFont = dc->SelectFont(font);
    const COLORREF oldText = dc->SetTextColor(config->m_colors[3]);
    const int oldMode = dc->SetBkMode(paint::TRANSPARENT);
    // The pane's two limits may come in either order, and std::clamp requires the lower bound
    // first.
    const double lo = std::min(p.minValue, p.maxValue);
    const double hi = std::max(p.minValue, p.maxValue);
    QString label;
    for (const double value : values) {
        // Rounding comes before the row is worked out, so the line sits at the value its label
        // shows. Rounding can leave the range, as when a maximum of 10.006 becomes 10.01, so the
        // value is clamped afterwards. A fixed level of 80 in a pane from 20 to 70 therefore lands
        // on the edge and is labelled from 70.
        double v = kline_geometry::RoundToDigitsDir(float(value), d, 0);
        // A missing value still gets a row, at the low end of the range, and in the price pane the
        // text "---". Other values that cannot be painted, such as infinities, are skipped with
        // their label.
        const bool missing = IsMissingValue(float(v));
        if (!missing && !IsPaintableValue(v))
            continue;
        if (!missing)
            v = std::clamp(v, lo, hi);
        const int y = RowOf(missing ? lo : v, pane);
        DrawGridRow(GetLeftMargin(), GetPlotRight(), y, config->m_colors[2]);
        // Values within 1e-8 of zero are printed as plain 0.0, since a negative zero would come
        // out as "-0.00".
        if (pane == 0)
            label = missing ? QStringLiteral("---")
                            : QString::asprintf("%0.*f", d, std::fabs(v) < 1e-8 ? 0.0 : v);
        else if (info)
            FormatPriceText(label, info->decimalsA, float(v), d);
        else
            label = FormatPrice(float(v), d, true);
        // Centres the label on its row: with a height of 13 and y at 100 the box runs from 94 to
        // 107.
        const int h = m_textExtents.Extent(font, label).height();
        const int top = y - h / 2;
        if (axisRight)
            dc->DrawText(label, paint::Rect(GetAxisLeft() + kAxisTextGap, top, GetAxisRight(), top + h),
                         paint::DT_LEFT | paint::DT_NOCLIP | paint::DT_VCENTER | paint::DT_SINGLELINE);
        else
            dc->DrawText(label, paint::Rect(0, top, m_nAxisWidth - kAxisTextGap, top + h),
                         paint::DT_RIGHT | paint::DT_NOCLIP | paint::DT_VCENTER | paint::DT_SINGLELINE);
    }
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldText);
    dc->SelectFont(oldFont);
}

// Joins neighbouring paintable ticks into runs and draws each run as one polyline, so a tick
// without a price leaves a gap. A run of a single point draws nothing.
void CTickWnd::PaintPriceLine(paint::Dc* dc)
{
    if (!HasTicks() || !m_stack[0].visible)
        return;
    const paint::Pen oldPen =
        dc->SelectPen(paint::Pen{paint::PenStyle::Solid, 1, ChartRoleColour(ChartColourRole::PriceLine)});
    m_polyline.clear();
    // Goes one index past the last tick so that the final run is flushed by the same code as the
    // others. The bound is tested before TickAt, which keeps that extra step from reading a tick.
    for (int i = First(); i <= First() + Count(); ++i) {
        if (i < First() + Count() && IsPaintableValue(TickAt(i).price)) {
            m_polyline.emplace_back(XOf(i), RowOf(TickAt(i).price, 0));
            continue;
        }
        if (m_polyline.size() >= 2)
            paint::Polyline(*dc, m_polyline.data(), int(m_polyline.size()));
        m_polyline.clear();
    }
    dc->SelectPen(oldPen);
}

// Shown only while the window follows the newest tick (anchor -1), because the quote describes the
// present and not a window scrolled back. A last price that does not show also suppresses the ask
// and bid lines, as the method returns before reaching them.
void CTickWnd::PaintLastPriceLine(paint::Dc* dc)
{
    if (!HasTicks() || !m_stack[0].visible || m_nAnchorId != -1 || !m_bQuoteValid)
        return;
    const float last = m_quote.F(quote_record::kLast);
    if (!ShownQuotePrice(last))
        return;
    const int plotTop = GetPlotTop(0);
    const int plotBottom = GetPlotBottom(0);
    const int left = GetLeftMargin();
    const int right = GetPlotRight() - 1;
    const paint::Pen oldPen =
        dc->SelectPen(paint::Pen{paint::PenStyle::Dot, 1, ChartRoleColour(ChartColourRole::LastPriceLine)});
    const int y = RowOf(last, 0);
    dc->MoveTo(left, y);
    dc->LineTo(right, y);
    for (const auto& [shown, offset] :
         {std::pair{m_bAskLine, quote_record::kSell}, std::pair{m_bBidLine, quote_record::kBuy}}) {
        const float v = m_quote.F(offset);
        if (!shown || !IsPaintableValue(v))
            continue;
        const int row = RowOf(v, 0);
        // Strict on both sides: an ask or bid row lying on the plot's edge or beyond it is not
        // drawn.
        if (plotTop < row && row < plotBottom) {
            dc->MoveTo(left, row);
            dc->LineTo(right, row);
        }
    }
    dc->SelectPen(oldPen);

    const QString text = FormatPrice(last, m_nDigits, false);
    const QFont& font = AxisFont();
    paint::Rect tag = tick_paint::LastPriceTag(TagPlacement(), y, m_textExtents.Extent(font, text));
    // Only the tag is moved to fit the plot; the dotted line keeps its own row. The padding is
    // added afterwards and widens the box to the right alone.
    kline_paint::ClampBoxInto(tag, plotTop, plotBottom);
    tag.right += kTagPadding;
    const QFont oldFont = dc->SelectFont(font);
    const int oldMode = dc->SetBkMode(paint::TRANSPARENT);
    intraday_paint::DrawPriceTag(dc, text, tag, paint::DT_LEFT, &m_keptLines);
    dc->SetBkMode(oldMode);
    dc->SelectFont(oldFont);
}

// Places both tags together, since PlaceBidAskTags takes both rows and both text sizes. For that
// reason ask and bid must both show, even if just one of the lines is switched on.
void CTickWnd::PaintBidAskTags(paint::Dc* dc)
{
    if (!HasTicks() || !m_stack[0].visible || m_nAnchorId != -1 || !m_bQuoteValid)
        return;
    const float ask = m_quote.F(quote_record::kSell);
    const float bid = m_quote.F(quote_record::kBuy);
    if (!ShownQuotePrice(ask) || !ShownQuotePrice(bid))
        return;
    const QFont& font = AxisFont();
    const QString askText = FormatPrice(ask, m_nDigits, false);
    const QString bidText = FormatPrice(bid, m_nDigits, false);
    tick_paint::BidAskTags tags =
        tick_paint::PlaceBidAskTags(TagPlacement(), RowOf(ask, 0), m_textExtents.Extent(font, askText),
                                    RowOf(bid, 0), m_textExtents.Extent(font, bidText));
    tags.ask.right += kTagPadding;
    tags.bid.right += kTagPadding;
    const int plotTop = GetPlotTop(0);
    const int plotBottom = GetPlotBottom(0);
    const QFont oldFont = dc->SelectFont(font);
    const int oldMode = dc->SetBkMode(paint::TRANSPARENT);
    // Each tag follows the switch of its own dotted line, and the bid tag also needs hasBid from
    // the placement.
    if (m_bAskLine && tick_paint::TagOverlapsPlot(tags.ask, plotTop, plotBottom))
        intraday_paint::DrawPriceTag(dc, askText, tags.ask, paint::DT_CENTER, &m_keptLines);
    if (tags.hasBid && m_bBidLine && tick_paint::TagOverlapsPlot(tags.bid, plotTop, plotBottom))
        intraday_paint::DrawPriceTag(dc, bidText, tags.bid, paint::DT_CENTER, &m_keptLines);
    dc->SetBkMode(oldMode);
    dc->SelectFont(oldFont);
}

// Puts small square marks along every line of the picked formula, in the pane it was picked in.
void CTickWnd::PaintSelectionMarks(paint::Dc* dc)
{
    const int pane = m_nPickedPane;
    if (!HasTicks() || !m_pPickedIndicator || !ChartPaneStack::IsPane(pane) || !m_stack[pane].visible)
        return;
    // A tenth of the shown ticks, rounded up: 95 ticks give a step of 10. A count of 1 or more
    // gives at least 1, which the division below relies on.
    const int step = (Count() + 9) / 10;
    const COLORREF colour = ChartRoleColour(ChartColourRole::SelectionMark);
    const ChartIndicator& picked = *m_pPickedIndicator;
    for (int l = 0; l < picked.LineCount(); ++l) {
        const IndicatorLine& line = picked.lines->lines[l];
        if (!line.value.values)
            continue;
        const int first = std::max(LineFirstBar(line), First());
        // The capacity is part of the limit so that the index stays inside the line's value buffer
        // even if its end bar or the window reaches further.
        const int end = std::min({LineEndBar(line), First() + Count(), line.capacity});
        // Starts at the first multiple of step not before first: 23 with a step of 10 gives 30.
        // Counting from index 0 puts the marks of all the formula's lines on the same ticks, even
        // where the lines begin at different bars.
        for (int i = (first + step - 1) / step * step; i < end; i += step) {
            const double v = line.value.values[i];
            if (!IsPaintableValue(v))
                continue;
            const int x = XOf(i);
            const int y = RowOf(v, pane);
            dc->FillSolidRect(paint::Rect(x - 2, y - 2, x + 2, y + 2), colour);
        }
    }
}
