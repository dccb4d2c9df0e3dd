// CTickWnd: a sub-pane formula's outputs over the visible ticks (layer 0)
// and the sub-panes' title strips (layer 2): the formula's name as the
// parameter button and per line a check box that shows or hides the line.
// Formula outputs are user-written: a value that is not a number is
// skipped, a huge one is cut just outside the chart.
#include "chart/intraday/tick_wnd.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "chart/intraday/price_title_layout.h"
#include "chart/intraday/sub_pane_title_strip.h"
#include "chart/kline/chart_colour_roles.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "platform/paint/dc.h"
#include "ui/virtual/virtual_screen.h"

#include <algorithm>
#include <cmath>

using intraday_paint::StickColumns;
using time_sharing_paint::IsPaintableValue;

namespace {

constexpr int kValueButtonStep = 100;

paint::Rect ButtonRect(const PaneTitleButton& b) { return paint::Rect(b.left, b.top, b.right, b.bottom); }

// A sub-pane line is hidden while its title button is released.
bool LineHiddenByTitle(const std::vector<PaneTitleButton>& buttons, int titleIndex)
{
    const size_t button = size_t(titleIndex) + 1;  // button 0 is the formula's name
    // A line whose button does not exist is drawn. Title index 2 needs button 3, so with only
    // three buttons, 0 to 2, the line stays visible.
    return button < buttons.size() && buttons[button].pressed == 0;
}

}  // namespace

// The curve is described by two functions, index to column and value to row, and m_polyline is
// lent as working space. The smoothing ends with this method, so sticks and boxes drawn later are
// not affected.
void CTickWnd::DrawPlainLine(paint::Dc* dc, const double* values, int pane, int first, int end)
{
    // Smoothed segment by segment while option [292] is on.
    const paint::ScopedAntialias smooth(*dc, GetConfig()->DisplayOption(292) != 0);
    intraday_paint::DrawCurve(
        dc, values, first, end, [this](int i) { return XOf(i); }, [this, pane](double v) { return RowOf(v, pane); },
        m_polyline);
}

// Draws the volume or amount bars first and then the formula's lines over them, in their stored
// order. Each line is limited to the visible ticks and drawn in the manner its drawWord selects.
void CTickWnd::PaintIndicatorLines(paint::Dc* dc, const ChartIndicator* indicator, int pane)
{
    if (!indicator || !HasTicks() || pane < 1 || pane >= kPaneCount || !m_stack[pane].visible)
        return;
    const int first = First();
    const int end = First() + Count();
    const paint::Pen oldPen = dc->GetPen();
    const bool volume = indicator->name == QLatin1String("VOL");
    const bool amount = indicator->name == QLatin1String("AMOUNT");
    // These bars come from the ticks themselves and not from formula outputs, so they appear even
    // when the formula has no lines.
    if (volume || amount) {
        StickColumns bars(dc, RowOf(0.0, pane));
        for (int i = first; i < end; ++i) {
            const DetailItem& tick = TickAt(i);
            const double v = volume ? double(tick.volume) : double(tick.volume) * double(tick.price);
            if (IsPaintableValue(v))
                bars.Add(XOf(i), RowOf(v, pane), intraday_paint::kVolumeBarColour);
        }
    }
    const std::vector<PaneTitleButton>& buttons = m_stack[pane].buttons;
    const int mode = GetUserUsageHabit()->m_nUpDownColorMode;
    const COLORREF rise = GetColorManager()->GetUpColor(mode);
    const COLORREF fall = GetColorManager()->GetDownColor(mode);
    // Colorstick bars: half a slot wide, one pixel below 5 pixels per tick.
    const int barWidth = m_dPixelsPerTick < 5.0 ? 1 : int(std::min(m_dPixelsPerTick / 2.0, 1e6));
    int titleIndex = 0;
    for (int l = 0; l < indicator->LineCount(); ++l) {
        const IndicatorLine& line = indicator->lines->lines[l];
        // The counter moves on only for lines that have a title entry, and also for the hidden
        // ones. If the first and third lines have entries and the second has none, they use
        // buttons 1 and 2. Testing the button before the entry would shift every later line.
        if (HasPriceTitleEntry(line) && LineHiddenByTitle(buttons, titleIndex++))
            continue;
        const double* values = line.value.values;
        if (!values)
            continue;
        // The range is the overlap of the line's own bars, the window and the stored values. Bars
        // 20 to 100 with a capacity of 80, in a window from 0 to 90, are drawn from 20 up to but
        // not including 80.
        const int s = std::max(LineFirstBar(line), first);
        const int e = std::min({LineEndBar(line), end, line.capacity});
        if (s >= e)
            continue;
        // Only the low 24 bits are the colour; anything above them is masked off.
        const COLORREF colour = COLORREF(line.colour) & 0xFFFFFF;
        dc->SelectPen(paint::Pen{paint::PenStyle::Solid, 1, colour});
        switch (line.drawWord) {
        case 0:
            if (line.value.kind == kLineCurve)
                DrawPlainLine(dc, values, pane, s, e);
            else if (line.value.kind == kLineSticks)
                intraday_paint::DrawStickBoxes(
                    dc, line, s, e, [this](int i) { return XOf(i); },
                    [this, pane](double v) { return RowOf(v, pane); }, [](const paint::Rect&) { return true; });
            break;
        case 1:
        case 4:
            // For VOL and AMOUNT the sticks of word 1 are left out, as the bars above already
            // stand in their place. Word 4 draws its sticks for every formula.
            if (line.drawWord == 4 || (!volume && !amount)) {
                StickColumns sticks(dc, RowOf(0.0, pane));
                for (int i = s; i < e; ++i)
                    if (IsPaintableValue(values[i]))
                        sticks.Add(XOf(i), RowOf(values[i], pane), colour);
            }
            break;
        case 3:
            for (int i = s; i < e; ++i) {
                if (!IsPaintableValue(values[i]))
                    continue;
                const int x = XOf(i);
                const int y = RowOf(values[i], pane);
                // The dot reaches two pixels to each side of the value's point: at column 50 its
                // box runs from 48 to 52.
                paint::Ellipse(*dc, paint::Rect(x - 2, y - 2, x + 2, y + 2));
            }
            break;
        case 6: {
            // Bars run between the zero row and the value's row. Rows grow downward, so a negative
            // value lies below zero, and min and max keep the rectangle upright in both cases. The
            // sign picks the rise or the fall colour.
            const int zero = RowOf(0.0, pane);
            for (int i = s; i < e; ++i) {
                if (!IsPaintableValue(values[i]))
                    continue;
                const int x = XOf(i);
                const int y = RowOf(values[i], pane);
                dc->FillSolidRect(paint::Rect(x, std::min(y, zero), x + barWidth, std::max(y, zero)),
                                  values[i] > 0 ? rise : fall);
            }
            break;
        }
        default:  // 2 stick, 5 crossdot, 107 and 108 trade marks: nothing
            break;
        }
    }
    // Each drawn line selected its own pen, so the pen found at the start is restored once, after
    // the last of them.
    dc->SelectPen(oldPen);
}

// Gives the tick whose values the titles show: the one under the cross cursor, or the last visible
// one when the cursor is off or beside the ticks. The result is -1 without ticks, which callers
// must test before TickAt.
int CTickWnd::TitleTick() const
{
    if (!HasTicks())
        return -1;
    if (m_bCrossCursor) {
        const int c = XToIndex(m_dCursorX);
        if (c >= First() && c < First() + Count())
            return c;
    }
    return First() + Count() - 1;
}

// Lays out the buttons that painting, hiding lines and invalidation all read afterwards. LoadTicks
// asks to keep the buttons' flags, so new ticks do not bring hidden lines back; a changed or
// reloaded formula asks for a fresh start.
void CTickWnd::LayoutSubPaneTitle(const ChartIndicator* indicator, int pane, bool keepFlags)
{
    if (!m_bHasProduct || pane < 1 || pane >= kPaneCount || !m_stack[pane].visible || !indicator)
        return;
    SubPaneTitleGeometry g;
    g.left = GetLeftMargin();
    g.top = GetPaneOrigin(pane);
    g.right = GetPlotRight();
    g.lineWidth = kValueButtonStep;
    LayoutSubPaneTitleButtons(m_stack[pane].buttons, *indicator,
                              m_textExtents.Extent(TitleFont(), PriceTitleFormulaText(indicator->name)).width(),
                              HasTicks(), g, keepFlags);
}

void CTickWnd::LayoutSubPaneTitles(bool keepFlags)
{
    for (int pane = 1; pane < kPaneCount; ++pane)
        LayoutSubPaneTitle(&m_subIndicators[pane - 1], pane, keepFlags);
}

void CTickWnd::PaintSubPaneTitle(paint::Dc* dc, const ChartIndicator* indicator, int pane)
{
    if (!indicator || !m_bHasProduct || pane < 1 || pane >= kPaneCount || !m_stack[pane].visible)
        return;
    SubPaneTitleGeometry g;
    g.left = GetLeftMargin();
    g.right = GetPlotRight();
    SubPaneTitleTexts texts;
    texts.bar = TitleTick();
    texts.digits = m_nDigits;
    texts.dashOutside = true;
    const bool volume = indicator->name == QLatin1String("VOL");
    // VOL and AMOUNT without lines have no line values to show, so their text is made from the
    // tick itself. A formula that does have lines leaves this text empty.
    if (texts.bar >= 0 && indicator->LineCount() == 0 && (volume || indicator->name == QLatin1String("AMOUNT"))) {
        const DetailItem& tick = TickAt(texts.bar);
        texts.volumeText = volume ? QStringLiteral("VOL:") + FormatVolume(tick.volume)
                                  : QStringLiteral("AMOUNT:") + FormatAmount(tick.volume * tick.price);
    }
    PaintSubPaneTitleStrip(dc, TitleFont(), m_textExtents, *indicator, m_stack[pane].buttons, g, GetPaneOrigin(pane),
                           texts, &m_keptLines);
}

// The title values follow the cursor, so each move repaints every button of a visible sub-pane.
// The rectangles are those of the last layout; before one has been made there are no buttons and
// nothing is added.
void CTickWnd::InvalidateSubPaneTitle(std::vector<paint::Rect>& rects, int pane) const
{
    if (!m_bHasProduct || pane < 1 || pane >= kPaneCount || !m_stack[pane].visible)
        return;
    const std::vector<PaneTitleButton>& buttons = m_stack[pane].buttons;
    for (const PaneTitleButton& b : buttons)
        rects.push_back(ButtonRect(b));
    // VOL or AMOUNT without lines shows its value right of the name.
    const ChartIndicator& indicator = m_subIndicators[pane - 1];
    if (!buttons.empty() && indicator.LineCount() == 0 &&
        (indicator.name == QLatin1String("VOL") || indicator.name == QLatin1String("AMOUNT")))
        rects.emplace_back(buttons[0].right, buttons[0].top, GetPlotRight(), buttons[0].bottom);
}
