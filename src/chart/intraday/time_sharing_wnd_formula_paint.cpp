// CFenShiWnd: a formula's outputs on a pane (layer 0): the bars of VOL and
// AMOUNT, then each line by its style and kind, a sub-pane line hidden
// while its title button is released; and the sub-panes' grid rows. Formula
// outputs are user-written: a value that is not a number is skipped, a huge
// one is cut just outside the chart.
#include "chart/intraday/time_sharing_wnd.h"

#include "chart/intraday/intraday_paint_pieces.h"
#include "chart/intraday/price_title_layout.h"
#include "chart/kline/kline_geometry.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "formula/records/formular_content.h"
#include "platform/paint/dc_shapes.h"
#include "ui/controls/indicator_table.h"

#include <algorithm>
#include <cmath>

using namespace time_sharing_paint;
using intraday_paint::StickColumns;
using intraday_paint::kVolumeBarColour;

// Places formula values on a pane through XOf and RowOf and paints them. PaintIndicatorLines
// checks that there is something to show, paints the volume or amount bars, then picks a helper
// for each line by its drawWord and value kind, usually narrowed to the minutes the clip reaches.
// Minute spans are half-open, so end itself is not drawn. The helpers draw with the pen selected
// for the line, and the two painting entry points put back the Dc state they change.
// PaintSubPaneGrid works apart from the lines and reads the pane's range, which must be computed
// by then.
bool CFenShiWnd::LineHiddenByTitle(int pane, int titleIndex) const
{
    if (pane <= 0)
        return false;
    const std::vector<PaneTitleButton>& buttons = m_stack[pane].buttons;
    const size_t button = size_t(titleIndex) + 1;  // button 0 is the formula's name
    // A title without a button counts as shown. Title 0 looks at button 1, and only a button that
    // exists and is released hides its line.
    return button < buttons.size() && buttons[button].pressed == 0;
}

// Each stick runs between the row of zero and the row of its value. In one colour it takes the
// Dc's current pen, so the caller must select that pen first.
void CFenShiWnd::DrawSticks(paint::Dc* dc, const double* values, int pane, int first, int end, bool twoColours)
{
    CConfig* config = GetConfig();
    const COLORREF pen = dc->GetPen().color;
    StickColumns sticks(dc, RowOf(0.0, pane));
    for (int i = first; i < end; ++i) {
        const double v = values[i];
        // With two colours, entry 8 serves values above zero and entry 9 serves zero and below.
        if (IsPaintableValue(v))
            sticks.Add(XOf(i), RowOf(v, pane), twoColours ? config->m_colors[v > 0 ? 8 : 9] : pen);
    }
}

void CFenShiWnd::DrawPlainLine(paint::Dc* dc, const IndicatorLine& line, int pane, int first, int end)
{
    const double* values = line.value.values;
    // Smoothed segment by segment while option [292] is on.
    const paint::ScopedAntialias smooth(*dc, GetConfig()->DisplayOption(292) != 0);
    m_polyline.clear();
    // Goes one step past the last minute so that the final run is flushed too; i < end is tested
    // first, so values[end] is never read. An unpaintable value splits the line: 1, 2, NaN, 3, 4
    // gives two pieces.
    for (int i = first; i <= end; ++i) {
        if (i < end && IsPaintableValue(values[i])) {
            m_polyline.emplace_back(XOf(i), RowOf(values[i], pane));
            continue;
        }
        // A lone point between two gaps has no segment to draw and leaves no mark.
        if (m_polyline.size() >= 2)
            paint::Polyline(*dc, m_polyline.data(), int(m_polyline.size()));
        m_polyline.clear();
    }
}

void CFenShiWnd::DrawStickBoxes(paint::Dc* dc, const IndicatorLine& line, int pane, int first, int end)
{
    intraday_paint::DrawStickBoxes(
        dc, line, first, end, [this](int i) { return XOf(i); }, [this, pane](double v) { return RowOf(v, pane); },
        [this](const paint::Rect& box) { return ClipReaches(box); });
}

void CFenShiWnd::PaintIndicatorLines(paint::Dc* dc, const ChartIndicator* indicator, int pane)
{
    if (!indicator || !m_bActive || !ChartPaneStack::IsPane(pane) || !m_stack[pane].visible || m_nDaysLoaded <= 0)
        return;
    const int n = int(m_shownPoints.size());
    const paint::Pen oldPen = dc->GetPen();
    const bool volume = indicator->name == QLatin1String("VOL");
    const bool amount = indicator->name == QLatin1String("AMOUNT");
    // Each line walks only the minutes whose columns meet the clip within
    // the rows the line reaches.
    const auto reaching = [&](const double* values, int first, int end, bool withZero) {
        int top = 0;
        int bottom = 0;
        if (!RowsReached(values, first, end, pane, withZero, top, bottom))
            return MinuteSpan{};
        return ClipMinutesBetween(top, bottom);
    };
    if (volume || amount) {
        m_barValues.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            const UptrendItem& point = *m_shownPoints[size_t(i)];
            // AMOUNT is estimated per minute as volume times average price: 200 at 10.5 gives
            // 2100. The product is formed in double.
            m_barValues[size_t(i)] = volume ? double(point.volume) : double(point.volume) * point.avgPrice;
        }
        // The zero row is included because the bars stand on it, so a clip touching only the foot
        // of a bar still counts.
        const MinuteSpan span = reaching(m_barValues.data(), 0, n, true);
        StickColumns bars(dc, RowOf(0.0, pane));
        for (int i = span.first; i < span.end; ++i) {
            const double v = m_barValues[size_t(i)];
            if (IsPaintableValue(v))
                bars.Add(XOf(i), RowOf(v, pane), kVolumeBarColour);
        }
    }
    int titleIndex = 0;
    for (int l = 0; l < indicator->LineCount(); ++l) {
        const IndicatorLine& line = indicator->lines->lines[l];
        // Must stay ahead of the other tests: titleIndex has to advance for every line with a
        // title entry, even one without values, or later lines would look at the wrong button.
        // Lines without an entry do not advance it.
        if (HasPriceTitleEntry(line) && LineHiddenByTitle(pane, titleIndex++))
            continue;
        if (!line.value.values)
            continue;
        const int first = std::max(LineFirstBar(line), 0);
        // Bounded by the line's own end, the minutes shown and the array's capacity, so no read
        // passes any of them. An end of 300 with 240 minutes and a capacity of 241 stops at 240.
        const int end = std::min({LineEndBar(line), n, line.capacity});
        if (first >= end)
            continue;
        // Sticks and plain lines only where the clip reaches; stick boxes
        // test their own rectangles, since a wide box reaches far.
        const double* values = line.value.values;
        // These three words are drawn by DrawSticks, so their reach has to include the zero row.
        const bool sticks = line.drawWord == 1 || line.drawWord == 4 || line.drawWord == 6;
        const MinuteSpan span = line.drawWord == 0 && line.value.kind == kLineSticks
                                    ? MinuteSpan{first, end}
                                    : reaching(values, first, end, sticks);
        const int s = std::max(first, span.first);
        const int e = std::min(end, span.end);
        // Drops the top byte and leaves the three colour bytes of a COLORREF.
        const COLORREF colour = COLORREF(line.colour) & 0xFFFFFF;
        dc->SelectPen(paint::Pen{paint::PenStyle::Solid, 1, colour});
        switch (line.drawWord) {
        case 0:
            if (line.value.kind == kLineCurve)
                DrawPlainLine(dc, line, pane, s, e);
            else if (line.value.kind == kLineSticks)
                DrawStickBoxes(dc, line, pane, first, end);
            break;
        case 1:
            // VOL and AMOUNT already had their bars painted above, so sticks here would cover
            // them.
            if (!volume && !amount)
                DrawSticks(dc, values, pane, s, e, false);
            break;
        case 3:
            for (int i = s; i < e; ++i) {
                if (!IsPaintableValue(values[i]))
                    continue;
                const int x = XOf(i);
                const int y = RowOf(values[i], pane);
                paint::Ellipse(*dc, paint::Rect(x - 2, y - 2, x + 2, y + 2));
            }
            break;
        case 4:
            DrawSticks(dc, values, pane, s, e, false);
            break;
        case 6:
            DrawSticks(dc, values, pane, s, e, true);
            break;
        default:  // 2 stick, 5 crossdot, 107 and 108 trade marks: nothing
            break;
        }
    }
    dc->SelectPen(oldPen);
}

void CFenShiWnd::PaintSubPaneGrid(paint::Dc* dc, int pane)
{
    // Also needs the price pane's own grid: without a usable previous close the sub-panes get no
    // rows either.
    if (pane < 1 || pane >= kPaneCount || !m_bActive || !m_stack[pane].visible || m_nDaysLoaded <= 0 ||
        !HasPriceGrid(m_fPrevClose, GetPaneDigits(0)))
        return;
    const int digits = GetPaneDigits(pane);
    const QString& name = m_subIndicators[pane - 1].name;
    const IndicatorInfo* info = FindIndicatorInfo(name);
    const CFormularContent* record = GetData()->KLineData().FindFormular(name);
    const ChartPane& p = m_stack[pane];
    // Levels can come from the indicator table, from the formula's record, or from neither, when
    // null goes in with a count of 0. The pane's range and row count are passed as well.
    const std::vector<double> values =
        SubPaneGridValues(info ? info->levels : nullptr, info ? info->levelCount : 0,
                          record ? record->fixed.lineLevels : nullptr, record ? 7 : 0, p.minValue, p.maxValue,
                          p.gridRows);
    CConfig* config = GetConfig();
    const paint::Pen oldPen = dc->SelectPen(paint::Pen{paint::PenStyle::Solid, 1, config->m_colors[2]});
    const QFont oldFont = dc->SelectFont(AxisFont());
    const COLORREF oldText = dc->SetTextColor(config->m_colors[3]);
    const int oldMode = dc->SetBkMode(paint::TRANSPARENT);
    QString label;
    for (double value : values) {
        double v = kline_geometry::RoundToDigitsDir(float(value), digits, 0);
        if (!IsPaintableValue(v))
            continue;
        // Rounding can carry a level just past the range, and clamping keeps its row inside the
        // pane. The bounds are put in order first because std::clamp needs the lower one first.
        v = std::clamp(v, std::min(p.minValue, p.maxValue), std::max(p.minValue, p.maxValue));
        const int y = RowOf(v, pane);
        // Only the line is skipped outside the clip. The label is drawn regardless, since its text
        // is taller than the one row.
        if (y >= m_paintClip.top() && y <= m_paintClip.bottom()) {
            dc->MoveTo(PlotLeft(), y);
            dc->LineTo(m_nWidth - PlotLeft() - 1, y);
        }
        // A formula found in the indicator table brings its own decimals setting; any other is
        // written with the product's digits.
        if (info)
            FormatPriceText(label, info->decimalsA, float(v), m_nDigits);
        else
            label = FormatPrice(float(v), m_nDigits, true);
        DrawAxisLabel(dc, label, y, true);
    }
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldText);
    dc->SelectFont(oldFont);
    dc->SelectPen(oldPen);
}
