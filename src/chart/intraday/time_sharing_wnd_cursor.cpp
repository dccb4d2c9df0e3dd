// CFenShiWnd: the data box of the minute under the cross cursor, the
// cursor's value and time labels, cross lines and data box on layer 2, the
// picked formula's marks on layer 0, and the rectangles a pointer move
// repaints. Texts are measured with the kept fonts, as they are painted.
#include "chart/intraday/time_sharing_wnd.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/lang/lang_public.h"
#include "chart/kline/chart_colour_roles.h"
#include "chart/kline/kline_geometry.h"
#include "chart/kline/kline_paint_rules.h"
#include "data/day_sessions.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "platform/paint/dc.h"
#include "data/server_clock.h"
#include "ui/controls/indicator_table.h"

#include <algorithm>
#include <cmath>

using time_sharing_paint::IsPaintableValue;

namespace {

// Builds the data box's entries, paints the cursor's labels, cross lines and box, marks the picked
// formula, and collects the rectangles those cursor parts cover. Painting and invalidating share
// their geometry: CursorLabelBoxes serves both for the labels, and GetInfoBoxOrigin with
// InfoBoxRowHeight for the box. A change to one side's placement must therefore reach the other,
// or old pixels stay on screen. The box shows what BuildCursorInfo last stored, so that has to run
// before the box is painted or measured.
constexpr int kInfoBoxWidth = 65;
constexpr int kTimeLabelRows = 15;
constexpr int kLabelPadding = 5;

}  // namespace

// The callers here read the pane only after a true result; zones other than the plot, such as an
// axis, count as outside.
bool CFenShiWnd::CursorInPlot(int* pane) const
{
    int zone = -1;
    return HitTest(m_nCursorX, m_nCursorY, pane, &zone) && zone == ChartPaneStack::kZonePlot;
}

// Guards the indexing of m_shownPoints: callers look the minute up from the same m_dCursorX, so a
// true result means that index exists. The plot can be wider than the minutes loaded so far.
bool CFenShiWnd::CursorMinuteShown() const
{
    const int c = XToMinute(m_dCursorX);
    return c >= 0 && c < int(m_shownPoints.size());
}

COLORREF CFenShiWnd::GetValueColor(float value, float reference) const
{
    DaySessions sessions;
    const int digits = GetData()->GetDaySessionTime(0, m_nCodeId, sessions) ? sessions.digits : 3;
    // The tolerance is a tenth of the last shown decimal, so float noise does not colour a flat
    // price. With 2 digits it is 0.001: 10.01 against 10.00 counts as a rise, a difference of
    // 0.0005 as flat. Without session data 3 digits are assumed.
    const double e = std::pow(10.0, -(digits + 1));
    const double diff = double(value) - double(reference);
    const int mode = GetUserUsageHabit()->m_nUpDownColorMode;
    if (diff > e)
        return GetColorManager()->GetUpColor(mode);
    if (diff < -e)
        return GetColorManager()->GetDownColor(mode);
    return GetConfig()->m_colors[36];
}

void CFenShiWnd::BuildCursorInfo()
{
    // Cleared before the checks, so a cursor outside the plot or past the last minute leaves no
    // entries of an earlier minute behind.
    m_cursorInfo.clear();
    int pane = -1;
    if (!m_bHasProduct || m_nDaysLoaded == -1 || !m_bCrossCursor || !CursorInPlot(&pane) || !CursorMinuteShown())
        return;
    const UptrendItem& minute = *m_shownPoints[size_t(XToMinute(m_dCursorX))];
    const TrendDay& newest = m_days.days[0];
    const CColorManager* colours = GetColorManager();
    const COLORREF label = colours->GetColor(CLR_CHART_2);
    const float p = minute.price;
    const float c = m_fPrevClose;
    const COLORREF priceColour = GetValueColor(p, c);
    auto add = [this](QString text, COLORREF colour) { m_cursorInfo.push_back({std::move(text), colour}); };

    add(LoadLangString(6103), colours->GetColor(CLR_CHART_1));
    add(newest.name, label);
    TimeInfo t;
    GetDisplayTimeFields(int64_t(minute.time), t);
    add(LoadLangString(6020), label);
    add(QString::asprintf("%02d:%02d", t.hour, t.minute), label);
    add(LoadLangString(6021), label);
    add(FormatPrice(p, m_nDigits, false), priceColour);
    add(LoadLangString(6104), label);
    add(FormatPrice(p - c, m_nDigits, true), priceColour);
    // A price of 10.25 against a previous close of 10 gives 2.50%. Unlike the change above, a rise
    // gets no plus sign from this format.
    add(LoadLangString(6105), kChangePercentLabelColour);
    // No previous close: no change in percent to show.
    if (c == 0.0f)
        add(QStringLiteral("---"), label);
    else
        add(QString::asprintf("%.2f%%", (double(p) - double(c)) * 100.0 / double(c)), priceColour);

    // These two kinds end with the ten entries so far; the others get six more for volume, average
    // and amount. The box's height follows the number of entries.
    const int kind = newest.marketKey[2];
    if (kind == 4 || kind == 8)
        return;
    add(LoadLangString(6023), label);
    add(FormatVolume(minute.volume), label);
    add(LoadLangString(6022), label);
    add(FormatPrice(minute.avgPrice, m_nDigits, false), GetValueColor(minute.avgPrice, c));
    // Kinds 2 and 3 name the amount otherwise; any other kind as kind 1.
    add(LoadLangString(kind == 2 || kind == 3 ? 6107 : 6106), label);
    add(FormatAmount(minute.volume * minute.avgPrice), label);
}

// On false the four outputs are left as the caller passed them. On true both boxes already include
// their padding, so they can be painted or invalidated as they are.
bool CFenShiWnd::CursorLabelBoxes(paint::Rect& valueBox, QString& valueText, paint::Rect& timeBox, QString& timeText)
{
    int pane = -1;
    if (!m_bActive || m_nDaysLoaded == -1 || !CursorInPlot(&pane) || !CursorMinuteShown())
        return false;
    const QFont& font = AxisFont();
    const float value = YToPrice(m_dCursorY, pane);
    // Sub-pane p shows m_subIndicators[p - 1], so pane 0 must not reach that index. A formula the
    // table does not know falls back to the product's price format.
    const IndicatorInfo* info = pane == 0 ? nullptr : FindIndicatorInfo(m_subIndicators[pane - 1].name);
    if (info)
        FormatPriceText(valueText, info->decimalsB, value, m_nDigits);
    else
        valueText = FormatPrice(value, m_nDigits, true);
    QSize size = m_textExtents.Extent(font, valueText);
    const int left = m_nWidth - m_nAxisWidth + 3;
    // The box stands with its bottom on the cursor's row, then is clamped to the pane's rows,
    // since near the pane's top it would reach into the pane above.
    valueBox = paint::Rect(left, m_nCursorY - size.height(), left + size.width(), m_nCursorY);
    kline_paint::ClampBoxInto(valueBox, GetPlotTop(pane), GetPlotBottom(pane));
    valueBox.right += kLabelPadding;

    TimeInfo t;
    GetDisplayTimeFields(int64_t(m_shownPoints[size_t(XToMinute(m_dCursorX))]->time), t);
    // With several days loaded the clock time alone would be ambiguous, so the date goes in front.
    timeText = m_nDaysLoaded == 1 ? QString::asprintf("%02d:%02d", t.hour, t.minute)
                                  : QString::asprintf("%02d/%02d %02d:%02d", t.month, t.day, t.hour, t.minute);
    size = m_textExtents.Extent(font, timeText);
    const int top = m_stack.TimeAxisTop();
    // In a chart 800 wide, a text of 70 at column 730 would end at 805 with its padding. It moves
    // left by 5, and the final box spans 725 to 800.
    timeBox = paint::Rect(m_nCursorX, top, m_nCursorX + size.width(), top + kTimeLabelRows);
    // The padding too stays inside the chart's right edge.
    if (timeBox.right + kLabelPadding > m_nWidth)
        timeBox.Offset(m_nWidth - kLabelPadding - timeBox.right, 0);
    timeBox.right += kLabelPadding;
    return true;
}

void CFenShiWnd::PaintCursorLabels(paint::Dc* dc)
{
    paint::Rect valueBox;
    paint::Rect timeBox;
    QString valueText;
    QString timeText;
    if (!CursorLabelBoxes(valueBox, valueText, timeBox, timeText))
        return;
    // The font and background mode are put back at the end, so later steps on the same context do
    // not inherit them.
    const QFont oldFont = dc->SelectFont(AxisFont());
    const int oldMode = dc->SetBkMode(paint::TRANSPARENT);
    DrawPriceTag(dc, valueText, valueBox, paint::DT_CENTER);
    DrawPriceTag(dc, timeText, timeBox, paint::DT_CENTER);
    dc->SetBkMode(oldMode);
    dc->SelectFont(oldFont);
}

void CFenShiWnd::InvalidateCursorLabels(std::vector<paint::Rect>& rects)
{
    paint::Rect valueBox;
    paint::Rect timeBox;
    QString valueText;
    QString timeText;
    if (!CursorLabelBoxes(valueBox, valueText, timeBox, timeText))
        return;
    rects.push_back(valueBox);
    rects.push_back(timeBox);
}

void CFenShiWnd::PaintCrossLines(paint::Dc* dc)
{
    int pane = -1;
    // Unlike the labels and the data box, the lines do not need a minute under the cursor, so they
    // also show in the empty part of the plot after the last one.
    if (!m_bActive || m_nDaysLoaded == -1 || !m_bCrossCursor || !CursorInPlot(&pane))
        return;
    const paint::Pen oldPen =
        dc->SelectPen(paint::Pen{paint::PenStyle::Solid, 1, ChartRoleColour(ChartColourRole::CrossLines)});
    dc->MoveTo(PlotLeft(), m_nCursorY);
    dc->LineTo(m_nWidth - PlotLeft() - 1, m_nCursorY);
    dc->MoveTo(m_nCursorX, 0);
    dc->LineTo(m_nCursorX, m_stack.TimeAxisTop() - 1);
    dc->SelectPen(oldPen);
}

// Asks only for the hover flag, not for the cross cursor or the plot zone, so it may collect
// strips where no line is painted. That costs a small repaint but leaves no line behind.
void CFenShiWnd::InvalidateCrossCursor(std::vector<paint::Rect>& rects) const
{
    if (!m_bHover)
        return;
    // The lines only: the value and time labels repaint by their boxes.
    const int left = PlotLeft();
    const int x = m_nCursorX;
    const int y = m_nCursorY;
    rects.emplace_back(left, y, m_nWidth - left, y + 1);
    rects.emplace_back(x, 0, x + 1, m_nHeight - 1);
}

int CFenShiWnd::InfoBoxRowHeight() { return m_textExtents.Extent(TitleFont(), QStringLiteral("0")).height(); }

// A mode other than 0 pins the box to column 0, over the left axis; mode 0 places it inside the
// plot by side and cursor column.
QPoint CFenShiWnd::GetInfoBoxOrigin(int mode)
{
    const int top = GetPaneOrigin(0);
    if (mode != 0)
        return QPoint(0, top);
    const int left = PlotLeft();
    return QPoint(kline_paint::InfoBoxLeft(m_nInfoBoxSide, m_nCursorX, left, m_nWidth - left, kInfoBoxWidth), top);
}

void CFenShiWnd::PaintCursorInfo(paint::Dc* dc)
{
    int pane = -1;
    if (!m_bActive || m_nDaysLoaded == -1 || !m_bCrossCursor || !CursorInPlot(&pane) || !CursorMinuteShown())
        return;
    // DrawInfoBox places the box with mode 0, and InvalidateCursorInfo reads this field, so both
    // then work with the same origin.
    m_nInfoBoxMode = 0;
    DrawInfoBox(dc);
}

void CFenShiWnd::DrawInfoBox(paint::Dc* dc)
{
    DrawCursorInfo(dc, TitleFont(), InfoBoxRowHeight(), GetInfoBoxOrigin(0), kInfoBoxWidth);
}

// Sixteen entries in rows of 14 pixels give a rectangle 224 high; an empty list gives one without
// height.
void CFenShiWnd::InvalidateCursorInfo(std::vector<paint::Rect>& rects)
{
    int pane = -1;
    if (!m_bActive || m_nDaysLoaded == -1 || !m_bCrossCursor || !CursorInPlot(&pane) || !CursorMinuteShown())
        return;
    const QPoint origin = GetInfoBoxOrigin(m_nInfoBoxMode);
    rects.emplace_back(origin.x(), origin.y(), origin.x() + kInfoBoxWidth,
                       origin.y() + InfoBoxRowHeight() * int(m_cursorInfo.size()));
}

// XOf and RowOf read what PreparePaint took for the running layer-0 paint, so this step belongs
// inside such a paint.
void CFenShiWnd::PaintSelectionMarks(paint::Dc* dc)
{
    const int pane = m_nPickedPane;
    if (!m_bActive || !m_pPickedIndicator || !ChartPaneStack::IsPane(pane) || !m_stack[pane].visible ||
        m_nDaysLoaded < 1)
        return;
    // Rounds the days up to whole tens: one to ten days give a mark every 20 minutes, eleven would
    // give 40.
    const int step = 20 * ((m_nDaysLoaded + 9) / 10);
    const COLORREF colour = ChartRoleColour(ChartColourRole::SelectionMark);
    const int shown = int(m_shownPoints.size());
    const ChartIndicator& picked = *m_pPickedIndicator;
    for (int l = 0; l < picked.LineCount(); ++l) {
        const IndicatorLine& line = picked.lines->lines[l];
        if (!line.value.values)
            continue;
        const int first = std::max(LineFirstBar(line), 0);
        // The smallest of the three bounds keeps the index inside both the shown minutes and the
        // line's value buffer.
        const int end = std::min({LineEndBar(line), shown, line.capacity});
        // Starts at the first multiple of step not before first, so marks keep to the same minutes
        // wherever a line begins: with first 25 and step 20 they start at 40.
        for (int i = (first + step - 1) / step * step; i < end; i += step) {
            const double v = line.value.values[i];
            if (!IsPaintableValue(v))
                continue;
            const int x = XOf(i);
            const int y = RowOf(v, pane);
            // A square reaching two pixels to each side of the point; the clip test skips marks a
            // partial repaint does not touch.
            const paint::Rect mark(x - 2, y - 2, x + 2, y + 2);
            if (ClipReaches(mark))
                dc->FillSolidRect(mark, colour);
        }
    }
}
