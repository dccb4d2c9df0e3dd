// CKLineWnd: the data box of the bar under the cross cursor, its colours,
// and the rectangles a cursor move repaints.
#include "chart/kline/kline_wnd.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/lang/lang_public.h"
#include "data/day_sessions.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "data/server_clock.h"
#include "ui/virtual/virtual_screen.h"

#include <cmath>

using namespace kline_geometry;

namespace {

constexpr COLORREF kAmplitudeLabelColour = 0x1F8EC7;

// Periods 5, 6, 7 and 15 show a date, 8 the year alone, and the rest month, day, hour and minute
// without the year: 9 March 2024, 14:05 gives 20240309, 2024 or 03091405.
QString CursorTimeText(uint32_t time, int period)
{
    TimeInfo t;
    GetDisplayTimeFields(time, t);
    switch (period) {
    case 5:
    case 15:
    case 6:
    case 7:
        return QString::asprintf("%d%02d%02d", t.year, t.month, t.day);
    case 8:
        return QString::asprintf("%d", t.year);
    default:
        return QString::asprintf("%02d%02d%02d%02d", t.month, t.day, t.hour, t.minute);
    }
}

// "---" when there is no reference price to divide by.
QString PercentOf(double part, double reference)
{
    if (reference == 0.0)
        return QStringLiteral("---");
    // The sign of part is kept: -0.5 against 20 gives -2.50%.
    return QString::asprintf("%.2f%%", part * 100.0 / reference);
}

}  // namespace

COLORREF CKLineWnd::GetChangeColour(float value, float reference) const
{
    DaySessions sessions;
    const int digits = GetData()->GetDaySessionTime(0, m_nCodeId, sessions) ? sessions.digits : 3;
    // The tolerance is a tenth of the last shown digit, so float noise counts as unchanged while
    // one step of the price does not. With 2 digits it is 0.001: 10.01 against 10.00 is a rise.
    // Without day sessions for the code, 3 digits are taken.
    const double tolerance = std::pow(10.0, -(digits + 1));
    const CColorManager* colours = GetColorManager();
    const int mode = GetUserUsageHabit()->m_nUpDownColorMode;
    const double diff = double(value) - double(reference);
    if (diff > tolerance)
        return colours->GetUpColor(mode);
    if (diff < -tolerance)
        return colours->GetDownColor(mode);
    return colours->GetColor(CLR_FLAT);
}

// Returns 0 when there is no such bar: another period, no cross cursor, or a cursor off the plot
// or beyond the loaded window.
uint32_t CKLineWnd::GetCursorDay() const
{
    if (!m_bHasProduct || (m_nPeriod != 5 && m_nPeriod != 6 && m_nPeriod != 7) || !HasBars() || !m_bCrossCursor)
        return 0;
    int pane = -1;
    int zone = -1;
    if (!HitTest(m_nCursorX, m_nCursorY, pane, zone) || zone != kZonePlot)
        return 0;
    const int b = XToBar(m_nCursorX);
    if (b < m_buffer.windowStart || b >= m_buffer.windowStart + m_buffer.count)
        return 0;
    return BarTime(b);
}

void CKLineWnd::BuildCursorInfo()
{
    // Cleared before the checks, so each early return leaves an empty box instead of the previous
    // bar's values.
    m_cursorInfo.clear();
    if (!m_bHasProduct || !HasBars() || !m_bCrossCursor)
        return;
    int pane = -1;
    int zone = -1;
    if (!HitTest(m_nCursorX, m_nCursorY, pane, zone) || zone != kZonePlot)
        return;
    const int b = XToBar(m_nCursorX);
    const int end = m_buffer.windowStart + m_buffer.count;
    // The bar index is absolute, not relative to the window: with windowStart 100 and count 50,
    // bars 100 to 149 pass. This check must come before m_buffer.bars is indexed.
    if (b < m_buffer.windowStart || b >= end)
        return;
    const KLineItem& bar = m_buffer.bars[size_t(b)];

    ChartDrawState& marks = GetChartDrawState();
    // Comparing times limits the layer 1 repaint to moves that reach another bar; moving within
    // one bar costs nothing here.
    if (marks.astroMarksShown && marks.astroReferenceTime != int64_t(bar.time)) {
        marks.astroReferenceTime = bar.time;
        const int top = GetPaneTop(0);
        InvalidateLayer(1, paint::Rect(GetLeftMargin(), top + 22, GetLeftMargin() + 212, top + 166));
    }

    // The previous bar may lie left of the window as long as the buffer holds it, so the first
    // shown bar still gets a true previous close.
    const bool hasPrevious = b - 1 >= m_buffer.oldestIndex && b - 1 < end;
    const float reference = hasPrevious ? m_buffer.bars[size_t(b - 1)].close : bar.open;

    const CColorManager* colours = GetColorManager();
    const COLORREF label = colours->GetColor(CLR_CHART_2);
    auto add = [this](QString text, COLORREF colour) { m_cursorInfo.push_back({std::move(text), colour}); };
    auto price = [this](float value) { return FormatPrice(value, m_nDigits, false); };

    add(CursorTimeText(bar.time, m_nPeriod), colours->GetColor(CLR_CHART_1));
    add(LoadLangString(6000), label);
    // Without a previous bar the reference is the open itself, and comparing the open with itself
    // says nothing, so the colour for a zero sign is used.
    add(price(bar.open), hasPrevious ? GetChangeColour(bar.open, reference) : GetConfig()->GetSignColor(0.0f));
    add(LoadLangString(6001), label);
    add(price(bar.high), GetChangeColour(bar.high, reference));
    add(LoadLangString(6002), label);
    add(price(bar.low), GetChangeColour(bar.low, reference));
    add(LoadLangString(6003), label);
    // One colour serves the close, the change and the percentage, so the three cannot disagree.
    const COLORREF closeColour = GetChangeColour(bar.close, reference);
    add(price(bar.close), closeColour);
    add(LoadLangString(6099), label);
    add(FormatPrice(bar.close - reference, m_nDigits, true), closeColour);
    add(LoadLangString(6100), label);
    add(PercentOf(double(bar.close) - reference, reference), closeColour);
    add(LoadLangString(6101), kAmplitudeLabelColour);
    // The bar's range over the reference: high 11, low 10 and reference 10 give 10.00%.
    add(PercentOf(double(bar.high) - bar.low, reference), label);

    const int kind = m_buffer.marketKey[2];  // the category byte of the market key
    // For these two kinds the box ends after 15 entries; the others get 19, with volume and one
    // more pair.
    if (kind == 4 || kind == 8)
        return;
    add(LoadLangString(6004), label);
    add(FormatVolume(bar.volume), label);
    const bool interest = kind == 2 || kind == 3;
    add(LoadLangString(interest ? 6102 : 6005), label);
    add(interest ? QStringLiteral("0") : FormatAmount(bar.amount), label);
}

void CKLineWnd::RepaintCursorLayer()
{
    if (!m_pHost)
        return;
    // The rectangles are gathered first and invalidated together at the end, which confines the
    // layer 2 repaint to those places instead of the whole chart.
    std::vector<paint::Rect> rects;
    FollowCursorInTitles(rects);
    if (m_bCrossCursor) {
        CollectMainTitleRects(rects);
        for (int pane = 1; pane < kPaneCount; ++pane)
            CollectTitleRects(rects, pane);
    }
    CollectCursorLabelRects(rects);
    CollectCursorRects(rects);
    CollectInfoBoxRects(rects);
    CollectRangeSelectRects(rects);
    for (const paint::Rect& r : rects)
        InvalidateLayer(2, r);
}
