// CFenShiWnd: the paint dispatch and the price pane on layer 0: the
// background, the time axis with the vertical grid of every pane, the price
// grid with its price and percentage labels, the price and average lines,
// the dotted last, ask and bid lines and their tags. Every step reads the
// painter's clip and draws only the minutes and labels that can reach it,
// so a partial repaint gives the pixels of a full one.
#include "chart/intraday/time_sharing_wnd.h"

#include "app/color/color_manager.h"
#include "app/common/common_helpers.h"
#include "app/config/user_usage_habit.h"
#include "chart/kline/chart_colour_roles.h"
#include "chart/kline/kline_geometry.h"
#include "data/price_format.h"
#include "data/server_clock.h"
#include "platform/paint/dc_shapes.h"
#include "ui/controls/log_font.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

using namespace time_sharing_paint;

namespace {

// Rows far outside the chart are cut this far beyond it, so a segment walks
// a bounded number of pixels.
constexpr int kRowMargin = 256;
// All three bytes are equal, so the grey reads the same in either red-blue byte order.
constexpr COLORREF kPrevCloseRowColour = 0x474747;


// A quote price that shows: present and not zero at four decimals.
bool ShownQuotePrice(float v)
{
    // The tolerance of 1e-5 is a tenth of the smallest four-decimal step: 0.00004 rounds to zero
    // and is hidden, while 0.0001 differs from zero by 1e-4 and shows. The paintable test comes
    // first, so an unusable value is not rounded.
    return IsPaintableValue(v) && std::fabs(RoundToDigits(4, v) - RoundToDigits(4, 0.0f)) > 1e-5f;
}

}  // namespace

// Records the painter's clip, then runs the steps of one layer. m_paintClip (the bounding box) and
// m_paintRects (its pieces) must be set before the switch, because ClipReaches, DrawColumnInClip
// and the minute spans read them. Within layer 0 the order is the stacking order: a later step
// paints over an earlier one.
void CFenShiWnd::OnDraw(int layer, paint::Dc* dc)
{
    if (!dc || !dc->painter())
        return;
    QPainter* painter = dc->painter();
    m_paintClip = QRect(0, 0, m_nWidth, m_nHeight);
    m_paintRects.clear();
    if (painter->hasClipping()) {
        // Cutting to the window may leave nothing. There are then no rectangles, and the bounding
        // box is Qt's null rectangle, with left 0 and right -1, so the column and row tests below
        // fail for every position.
        const QRegion clip = painter->clipRegion() & m_paintClip;
        m_paintRects.assign(clip.begin(), clip.end());
        m_paintClip = clip.boundingRect();
    } else {
        m_paintRects.push_back(m_paintClip);
    }
    switch (layer) {
    case 0:
        // Must come after the clip is known and before the steps that call RowOf, since it fills
        // the row mapping and the minute columns they look up.
        PreparePaint();
        PaintBackground(dc);
        PaintTimeAxis(dc);
        PaintPriceGrid(dc);
        // Drawn before PaintPriceLines, so the price and average lines lie over the dotted rows
        // and not under them.
        PaintLastPriceLine(dc);
        PaintPriceLines(dc);
        PaintBidAskTags(dc);
        for (const auto& main : m_mainIndicators)
            PaintIndicatorLines(dc, main.get(), 0);
        // Pane 0 is the price pane and has no entry in m_subIndicators, so sub-pane n takes entry
        // n - 1.
        for (int pane = 1; pane < kPaneCount; ++pane) {
            PaintSubPaneGrid(dc, pane);
            PaintIndicatorLines(dc, &m_subIndicators[pane - 1], pane);
        }
        PaintSelectionMarks(dc);
        break;
    case 1:
        DrawManagersLayer(dc, false);
        break;
    case 2:
        PaintPriceTitle(dc);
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

// Caches what RowOf and XOf need for this paint: a linear value-to-row mapping per pane and the
// column of each minute the clip can reach. The cache holds for the present pane layout, scale and
// clip, hence the rebuild on each paint of layer 0.
void CFenShiWnd::PreparePaint()
{
    for (int i = 0; i < kPaneCount; ++i) {
        const ChartPane& p = m_stack[i];
        PaneRows& rows = m_paneRows[i];
        rows.bottom = GetPlotBottom(i);
        rows.span = p.height - 19;
        rows.minValue = p.minValue;
        rows.range = p.maxValue - p.minValue;
        // Written as a negated comparison so that a NaN range also counts as flat. RowOf then
        // returns the pane's bottom row instead of dividing by a range near zero.
        rows.flat = !(std::fabs(rows.range) >= 1e-8);
    }
    const MinuteSpan span = ClipMinutes();
    m_minuteXFirst = span.first;
    m_minuteX.resize(size_t(span.end - span.first));
    for (int i = span.first; i < span.end; ++i)
        m_minuteX[size_t(i - span.first)] = MinuteX(i, m_dPixelsPerMinute, PlotLeft());
}

// Maps a value to a pixel row, growing downwards. With bottom 300, span 200, minValue 10 and range
// 2, the value 11 gives 300 - 1 * 200 / 2 = row 200. It reads m_paneRows, so PreparePaint must
// have run for the current scale.
int CFenShiWnd::RowOf(double value, int pane) const
{
    // PriceToY's arithmetic, without its look-ups per point.
    const PaneRows& rows = m_paneRows[pane];
    // The value passes through float because PriceToY is given floats elsewhere. Keeping the full
    // double could round to a neighbouring row, and picking would then disagree with the picture.
    const double y = rows.flat ? rows.bottom : rows.bottom - (double(float(value)) - rows.minValue) * rows.span / rows.range;
    const int row = std::isfinite(y) ? kline_geometry::RoundFloat(float(y)) : int(rows.bottom);
    // With a window 500 high the row stays within -756 and 1256: still well outside the window, so
    // a steep segment keeps leaving the chart, yet near enough to bound the walk.
    return std::clamp(row, -m_nHeight - kRowMargin, 2 * m_nHeight + kRowMargin);
}

// Looks the column up in the table PreparePaint built. A minute outside the table, such as the
// neighbour of the clipped span, is computed with the same formula, so both ways give the same
// column.
int CFenShiWnd::XOf(int minute) const
{
    const size_t i = size_t(minute - m_minuteXFirst);
    return minute >= m_minuteXFirst && i < m_minuteX.size() ? m_minuteX[i]
                                                             : MinuteX(minute, m_dPixelsPerMinute, PlotLeft());
}

// The bounding box is a quick first test. It is not enough alone: with two distant strips in the
// clip, a rectangle between them meets the box but neither strip.
bool CFenShiWnd::ClipReaches(const paint::Rect& rect) const
{
    if (rect.IsEmpty())
        return false;
    const QRect r = rect.ToQRect();
    return m_paintClip.intersects(r) &&
           std::any_of(m_paintRects.begin(), m_paintRects.end(), [&](const QRect& c) { return c.intersects(r); });
}

// Draws a vertical line from top to bottom, leaving out the end row as LineTo does. The current
// pen is used, so the caller selects it first.
void CFenShiWnd::DrawColumnInClip(paint::Dc* dc, int x, int top, int bottom)
{
    // Only the pieces inside the paint's rectangles: drawn whole, the
    // column would be cut against the clip region row by row (a tick's
    // full-width last-price rows make every column of the price pane reach
    // the clip). The rectangles do not overlap, so each pixel is drawn once.
    if (x < m_paintClip.left() || x > m_paintClip.right() || top == bottom)
        return;
    // Drawn upwards, a line covers the rows below its start up to it.
    const int first = top < bottom ? top : bottom + 1;
    // The covered rows become the half-open range first to end in both directions. Drawn from 10
    // up to 5, the line covers rows 6 to 10, so first is 6 and end is 11.
    const int end = top < bottom ? bottom : top + 1;
    // A plain one-pixel pen's column is set straight in the layer, cut by
    // the painter's clip (these rectangles) in one pass: one call then
    // serves every rectangle.
    const paint::Pen& pen = dc->GetPen();
    if (!dc->GetAntialias() && pen.width <= 1 && pen.style == paint::PenStyle::Solid) {
        // The column passed the bounding box test but may still fall in a gap between the
        // rectangles, where a draw call would be wasted.
        const bool reaches = std::any_of(m_paintRects.begin(), m_paintRects.end(), [&](const QRect& r) {
            return x >= r.left() && x <= r.right() && first <= r.bottom() && end > r.top();
        });
        if (!reaches)
            return;
        // Cutting to the bounding box keeps a far-off row from lengthening the line.
        // QRect::bottom() is the last row inside, hence the + 1 for the exclusive end.
        const int from = std::max(first, m_paintClip.top());
        const int to = std::min(end, m_paintClip.bottom() + 1);
        if (from < to) {
            dc->MoveTo(x, from);
            dc->LineTo(x, to);
        }
        return;
    }
    // Wide, patterned or smoothed pens take this path: one piece per rectangle that holds the
    // column, cut to that rectangle's rows.
    for (const QRect& r : m_paintRects) {
        if (x < r.left() || x > r.right())
            continue;
        const int from = std::max(first, r.top());
        const int to = std::min(end, r.bottom() + 1);
        if (from >= to)
            continue;
        dc->MoveTo(x, from);
        dc->LineTo(x, to);
    }
}

MinuteSpan CFenShiWnd::ClipMinutes() const
{
    return MinutesReaching(m_paintClip.left(), m_paintClip.right() + 1, m_dPixelsPerMinute,
                           int(m_shownPoints.size()), PlotLeft());
}

// Narrows ClipMinutes to the rectangles that come near the given rows, so a clip strip elsewhere
// in the window does not add minutes. The result is one span from the leftmost to the rightmost
// such rectangle: columns 0 to 10 and 200 to 210 give the minutes across 0 to 210, the gap
// included.
MinuteSpan CFenShiWnd::ClipMinutesBetween(int top, int bottom) const
{
    // Ellipses and smoothed segments reach a few rows beside theirs.
    constexpr int kRowReach = 3;
    int left = INT_MAX;
    int right = INT_MIN;
    for (const QRect& r : m_paintRects)
        if (r.top() <= bottom + kRowReach && r.bottom() >= top - kRowReach) {
            left = std::min(left, r.left());
            right = std::max(right, r.right());
        }
    if (left > right)
        return {};
    return MinutesReaching(left, right + 1, m_dPixelsPerMinute, int(m_shownPoints.size()), PlotLeft());
}

// Finds the rows that values[first] up to, but not including, values[end] can occupy, for use with
// ClipMinutesBetween. Unpaintable values are skipped; if none is left it returns false and leaves
// top and bottom untouched.
bool CFenShiWnd::RowsReached(const double* values, int first, int end, int pane, bool withZero, int& top,
                             int& bottom) const
{
    double lo = 0.0;
    double hi = 0.0;
    bool any = false;
    for (int i = first; i < end; ++i) {
        const double v = values[i];
        if (!IsPaintableValue(v))
            continue;
        lo = any ? std::min(lo, v) : v;
        hi = any ? std::max(hi, v) : v;
        any = true;
    }
    if (!any)
        return false;
    // RowOf is monotonic; a row it cannot compute falls to the bottom.
    const int a = RowOf(lo, pane);
    // The lowest and highest value bound all rows between them, so two conversions do for the
    // whole range. Which of the two rows is higher on screen is left to min and max.
    const int b = RowOf(hi, pane);
    const int fallback = int(m_paneRows[pane].bottom);
    top = std::min({a, b, fallback});
    bottom = std::max({a, b, fallback});
    if (withZero) {
        const int zero = RowOf(0.0, pane);
        top = std::min(top, zero);
        bottom = std::max(bottom, zero);
    }
    return true;
}

// Centres the text on row y within the left or right axis strip: at y 100 a text 13 high takes
// rows 94 to 106. The size is measured with the font selected in dc, so the caller must select the
// axis font first.
void CFenShiWnd::DrawAxisLabel(paint::Dc* dc, const QString& text, int y, bool leftAxis)
{
    const QSize size = m_textExtents.Extent(dc->GetFont(), text);
    const int h = size.height();
    const int top = y - h / 2;
    const paint::Rect r =
        leftAxis ? paint::Rect(0, top, m_nAxisWidth - 3, top + h)
                 : paint::Rect(m_nWidth - m_nAxisWidth + 3, top, m_nWidth, top + h);
    if (!ClipReaches(r))
        return;
    const uint32_t align = leftAxis ? paint::DT_RIGHT | paint::DT_NOPREFIX : paint::DT_LEFT;
    // A text that fits its rectangle needs no clip of its own (a costly
    // one inside the layer's clip region).
    const uint32_t clip = size.width() <= r.Width() ? paint::DT_NOCLIP : 0;
    intraday_paint::DrawKeptLine(dc, &m_keptLines, text, r, align | clip | paint::DT_VCENTER | paint::DT_SINGLELINE);
}

// Drops a tag the clip cannot reach before any text work is done. Callers select the font and the
// transparent background mode beforehand.
void CFenShiWnd::DrawPriceTag(paint::Dc* dc, const QString& text, const paint::Rect& tag, uint32_t align)
{
    if (!ClipReaches(tag))
        return;
    intraday_paint::DrawPriceTag(dc, text, tag, align, &m_keptLines);
}

void CFenShiWnd::PaintBackground(paint::Dc* dc)
{
    const QRect r = m_paintClip;
    // Fills the bounding box of the clip; the painter's own clip keeps the gaps between its
    // rectangles untouched. The + 1 turns QRect's inclusive edges into exclusive ones.
    dc->FillSolidRect(paint::Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1), GetConfig()->m_colors[0]);
}

// Plans the marks from the trading sessions for a single day, or from the points held per day for
// several, then draws a vertical line through the visible panes and a label below for each mark.
void CFenShiWnd::PaintTimeAxis(paint::Dc* dc)
{
    if (!m_bActive || m_nDaysLoaded == -1 || m_nDaysLoaded == 0)
        return;
    std::vector<TimeAxisMark> marks;
    if (m_nDaysLoaded == 1) {
        marks = PlanSessionAxis(m_sessions, GetDisplayTimeZone(), m_dPixelsPerMinute, PlotLeft());
    } else {
        std::vector<AxisDay> days;
        // days[0] is the newest day, so the loop counts down to hand the days over from left to
        // right. The min keeps the index inside the array when more days are loaded than it can
        // hold.
        for (int d = std::min(m_nDaysLoaded, TrendDays::kMaxDays) - 1; d >= 0; --d) {
            const TrendDay& day = m_days.days[d];
            AxisDay a;
            a.points = intraday_minutes::PointsHeld(day);
            // A slot without a date still goes into the list with its points, but its month and
            // day keep their defaults.
            if (day.day != 0) {
                TimeInfo t;
                GetTimeFields(int64_t(day.day), t);
                a.month = t.month;
                a.day = t.day;
            }
            days.push_back(a);
        }
        marks = PlanDayAxis(days, m_dPixelsPerMinute, PlotLeft());
    }
    CConfig* config = GetConfig();
    const int axisTop = m_stack.TimeAxisTop();
    // Labels run to the chart's right edge; one as tall as the axis rows
    // needs no clip of its own.
    const uint32_t clip = m_textExtents.Extent(AxisFont(), QStringLiteral("00:00")).height() <= 15 ? paint::DT_NOCLIP : 0;
    const paint::Pen oldPen = dc->SelectPen(paint::Pen{paint::PenStyle::Solid, 1, config->m_colors[2]});
    const QFont oldFont = dc->SelectFont(AxisFont());
    const COLORREF oldText = dc->SetTextColor(config->m_colors[3]);
    const int oldMode = dc->SetBkMode(paint::TRANSPARENT);
    for (const TimeAxisMark& mark : marks) {
        if (mark.x >= m_paintClip.left() && mark.x <= m_paintClip.right()) {
            for (int pane = 0; pane < kPaneCount; ++pane) {
                if (!m_stack[pane].visible)
                    continue;
                // In a sub-pane the line starts below the title rows, so it does not cross the
                // title.
                const int top = pane == 0 ? GetPlotTop(0) : m_stack.Origin(pane) + ChartPaneStack::kTitleRows;
                DrawColumnInClip(dc, mark.x, top, GetPlotBottom(pane));
            }
        }
        // Tested apart from the line: the label extends right from its mark, so it can reach the
        // clip although the mark's column lies left of it.
        const paint::Rect label(mark.x, axisTop, m_nWidth, axisTop + 15);
        if (!mark.label.isEmpty() && ClipReaches(label))
            intraday_paint::DrawKeptLine(dc, &m_keptLines, mark.label, label,
                                         paint::DT_LEFT | clip | paint::DT_VCENTER | paint::DT_SINGLELINE);
    }
    // The following steps draw with the same dc, so the mode, colour, font and pen are put back as
    // they were found.
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldText);
    dc->SelectFont(oldFont);
    dc->SelectPen(oldPen);
}

void CFenShiWnd::PaintPriceGrid(paint::Dc* dc)
{
    const int d = GetPaneDigits(0);
    if (!m_bActive || !m_stack[0].visible || m_nDaysLoaded == -1 || !HasPriceGrid(m_fPrevClose, d))
        return;
    CConfig* config = GetConfig();
    const int mode = GetUserUsageHabit()->m_nUpDownColorMode;
    // Indexed by row.tone + 1: tone -1 takes the down colour, 0 the flat one and 1 the up colour.
    // The up and down colours follow the user's colour mode.
    const COLORREF tones[3] = {GetColorManager()->GetDownColor(mode), ChartRoleColour(ChartColourRole::Flat),
                               GetColorManager()->GetUpColor(mode)};
    const paint::Pen grid{paint::PenStyle::Solid, 1, config->m_colors[2]};
    const paint::Pen prevClose{paint::PenStyle::Solid, 1, kPrevCloseRowColour};
    const paint::Pen oldPen = dc->SelectPen(grid);
    const QFont oldFont = dc->SelectFont(AxisFont());
    const int oldMode = dc->SetBkMode(paint::TRANSPARENT);
    const COLORREF oldText = dc->GetTextColor();
    const ChartPane& pane = m_stack[0];
    for (const PriceGridRow& row : PlanPriceGrid(m_fPrevClose, pane.minValue, pane.maxValue, d)) {
        const int y = RowOf(row.value, 0);
        // Skips the line alone. The labels reach about half a text height above and below y, so
        // they may need painting when the row itself lies outside the clip.
        if (y >= m_paintClip.top() && y <= m_paintClip.bottom()) {
            dc->SelectPen(row.tone == 0 ? prevClose : grid);
            dc->MoveTo(PlotLeft(), y);
            dc->LineTo(m_nWidth - PlotLeft() - 1, y);
        }
        dc->SetTextColor(tones[row.tone + 1]);
        DrawAxisLabel(dc, row.left, y, true);
        DrawAxisLabel(dc, row.right, y, false);
    }
    dc->SetTextColor(oldText);
    dc->SetBkMode(oldMode);
    dc->SelectFont(oldFont);
    dc->SelectPen(oldPen);
}

// Returns the row of point i in the price pane and recomputes it when the value's bits differ from
// the kept ones. Index i must lie within the resized arrays, and the kept rows must belong to the
// present mapping; PaintPriceLines sees to both.
int CFenShiWnd::KeptRow(KeptRows& kept, size_t i, float value)
{
    if (kept.known[i] && std::memcmp(&kept.values[i], &value, sizeof value) == 0)
        return kept.rows[i];
    kept.values[i] = value;
    kept.known[i] = 1;
    return kept.rows[i] = RowOf(value, 0);
}

// Draws the price line, then the average line over it. Each is limited to the minutes whose
// columns the clip meets near the line's rows, and unpaintable minutes split it into separate
// runs.
void CFenShiWnd::PaintPriceLines(paint::Dc* dc)
{
    if (!m_bActive || !m_stack[0].visible || m_nDaysLoaded == -1 || m_shownPoints.empty())
        return;
    const paint::Pen oldPen = dc->GetPen();
    for (const bool average : {false, true}) {
        // Only the minutes whose columns meet the clip within the line's rows.
        double reach[2] = {0.0, 0.0};
        bool any = false;
        // The extremes are taken over all shown minutes, not the clipped ones, because the clipped
        // span is derived from them further down.
        for (const UptrendItem* point : m_shownPoints) {
            const float v = average ? point->avgPrice : point->price;
            if (!IsPaintableValue(v))
                continue;
            reach[0] = any ? std::min(reach[0], double(v)) : double(v);
            reach[1] = any ? std::max(reach[1], double(v)) : double(v);
            any = true;
        }
        int top = 0;
        int bottom = 0;
        if (!any || !RowsReached(reach, 0, 2, 0, false, top, bottom))
            continue;
        const MinuteSpan span = ClipMinutesBetween(top, bottom);
        KeptRows& kept = m_lineRows[average ? 1 : 0];
        const PaneRows& now = m_paneRows[0];
        const PaneRows& was = kept.mapping;
        // A kept row depends on the whole mapping and, through RowOf's clamp, on the window
        // height. If any of them changes, equal values may land on other rows, so every entry is
        // marked unknown.
        if (kept.height != m_nHeight || now.bottom != was.bottom || now.span != was.span ||
            now.minValue != was.minValue || now.range != was.range || now.flat != was.flat) {
            kept.mapping = now;
            kept.height = m_nHeight;
            kept.known.assign(kept.known.size(), 0);
        }
        kept.values.resize(m_shownPoints.size());
        kept.rows.resize(m_shownPoints.size());
        kept.known.resize(m_shownPoints.size(), 0);
        dc->SelectPen(paint::Pen{paint::PenStyle::Solid, 1,
                                 ChartRoleColour(average ? ChartColourRole::AverageLine : ChartColourRole::PriceLine)});
        m_polyline.clear();
        // Runs one step past the span so the last run is flushed too. For minutes 3 to 6 with 5
        // unpaintable, step 5 draws the run 3-4, and step 7 drops the lone minute 6, as a run
        // needs two points.
        for (int i = span.first; i <= span.end; ++i) {
            if (i < span.end) {
                const UptrendItem& point = *m_shownPoints[size_t(i)];
                const float v = average ? point.avgPrice : point.price;
                if (IsPaintableValue(v)) {
                    m_polyline.emplace_back(XOf(i), KeptRow(kept, size_t(i), v));
                    continue;
                }
            }
            if (m_polyline.size() >= 2)
                paint::Polyline(*dc, m_polyline.data(), int(m_polyline.size()));
            m_polyline.clear();
        }
    }
    dc->SelectPen(oldPen);
}

void CFenShiWnd::PaintLastPriceLine(paint::Dc* dc)
{
    if (!m_bActive || !m_stack[0].visible || m_nDaysLoaded == -1 || m_shownPoints.empty())
        return;
    // When this word is set, the price comes from the newest shown minute and the quote need not
    // be valid. Otherwise the quote's last price is used and must be a shown one.
    const bool pastDay = m_days.days[0].dayWord3 != 0;
    const float last = m_quote.F(quote_record::kLast);
    if (!pastDay && (!m_bQuoteValid || !ShownQuotePrice(last)))
        return;
    const float p = pastDay ? m_shownPoints.back()->price : last;
    if (!IsPaintableValue(p))
        return;
    const int plotTop = GetPlotTop(0);
    const int plotBottom = GetPlotBottom(0);
    const int left = PlotLeft();
    const int right = m_nWidth - left - 1;
    const paint::Pen oldPen =
        dc->SelectPen(paint::Pen{paint::PenStyle::Dot, 1, ChartRoleColour(ChartColourRole::LastPriceLine)});
    const auto line = [&](int y) {
        if (y < m_paintClip.top() || y > m_paintClip.bottom())
            return;
        dc->MoveTo(left, y);
        dc->LineTo(right, y);
    };
    const int y = RowOf(p, 0);
    line(y);
    for (const auto& [shown, offset] :
         {std::pair{m_bAskLine, quote_record::kSell}, std::pair{m_bBidLine, quote_record::kBuy}}) {
        const float v = m_quote.F(offset);
        if (!shown || !IsPaintableValue(v))
            continue;
        const int row = RowOf(v, 0);
        // Ask and bid rows must lie strictly inside the plot, while the last price's row above is
        // tested against the clip alone.
        if (plotTop < row && row < plotBottom)
            line(row);
    }
    dc->SelectPen(oldPen);

    const QString text = FormatPrice(p, m_nDigits, false);
    const QFont oldFont = dc->SelectFont(AxisFont());
    const int oldMode = dc->SetBkMode(paint::TRANSPARENT);
    DrawPriceTag(dc, text,
                 LastPriceTag(m_nWidth, y, m_textExtents.Extent(AxisFont(), text), plotTop, plotBottom, m_nAxisWidth),
                 paint::DT_LEFT);
    dc->SetBkMode(oldMode);
    dc->SelectFont(oldFont);
}

// Needs both prices even if just one of the two lines is switched on, because PlaceBidAskTags
// positions the tags as a pair from both rows and both text sizes.
void CFenShiWnd::PaintBidAskTags(paint::Dc* dc)
{
    if (!m_bActive || !m_stack[0].visible || m_nDaysLoaded == -1 || m_shownPoints.empty())
        return;
    const bool pastDay = m_days.days[0].dayWord3 != 0;
    const float ask = m_quote.F(quote_record::kSell);
    const float bid = m_quote.F(quote_record::kBuy);
    if (!pastDay && (!m_bQuoteValid || !ShownQuotePrice(ask) || !ShownQuotePrice(bid)))
        return;
    CConfig* config = GetConfig();
    if (config->DisplayOption(290) == 0 || !IsPaintableValue(ask) || !IsPaintableValue(bid))
        return;
    const QFont& font = AxisFont();
    const QString askText = FormatPrice(ask, m_nDigits, false);
    const QString bidText = FormatPrice(bid, m_nDigits, false);
    const BidAskTags tags = PlaceBidAskTags(config->DisplayOption(286) != 0, m_nWidth, RowOf(ask, 0),
                                            m_textExtents.Extent(font, askText), RowOf(bid, 0),
                                            m_textExtents.Extent(font, bidText), PlotLeft());
    const int plotTop = GetPlotTop(0);
    const int plotBottom = GetPlotBottom(0);
    const QFont oldFont = dc->SelectFont(font);
    const int oldMode = dc->SetBkMode(paint::TRANSPARENT);
    // The switch is applied after placing, so turning one tag off does not move the other.
    if (m_bAskLine && TagOverlapsPlot(tags.ask, plotTop, plotBottom))
        DrawPriceTag(dc, askText, tags.ask, paint::DT_CENTER);
    if (m_bBidLine && TagOverlapsPlot(tags.bid, plotTop, plotBottom))
        DrawPriceTag(dc, bidText, tags.bid, paint::DT_CENTER);
    dc->SetBkMode(oldMode);
    dc->SelectFont(oldFont);
}
