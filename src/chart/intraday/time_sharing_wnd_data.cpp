// CFenShiWnd: the minute data, its requests, sessions, scale, running
// average and the panes' value ranges.
#include "chart/intraday/time_sharing_wnd.h"

#include "app/common/common_helpers.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "chart/intraday/intraday_product_digits.h"
#include "chart/intraday/intraday_sub_formulas.h"
#include "chart/kline/kline_geometry.h"
#include "data/day_sessions.h"
#include "data/market_data_interface.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "data/quote_request_counter.h"
#include "data/server_clock.h"
#include "formula/records/formular_content.h"

#include <algorithm>
#include <cmath>

namespace {

// RequestData is the hub here: the calls that change product, day count or date set the state, run
// it, rebuild the cursor info only when it returns true, and redraw. It fills m_days from the
// store and then derives extremes, sessions, scale, running average, formula lines and pane ranges
// in that order, because later steps read what earlier ones left. m_nDaysLoaded is the shared
// gate: -1 after a request that failed or found the chart inactive, otherwise the number of days
// held, and the code that reads m_days tests it.
constexpr size_t kLastPriceOffset = 16;  // number 4 of the quote

}  // namespace

void CFenShiWnd::SetProduct(int32_t codeId, bool keepDrawings)
{
    TakeProduct(codeId, keepDrawings);
    if (RequestData(true, 1))
        BuildCursorInfo();
    Redraw();
}

void CFenShiWnd::UpdateData(int32_t codeId, bool)
{
    if (GetLogLevel() >= 5)
        WriteLog(5, "CFenShiWnd::UpdateData  nID=%d, bActive=%d, m_bData=%d, m_nId=%d", codeId, 0,
                 m_bHasProduct ? 1 : 0, m_nCodeId);
    // A codeId of -1 matches whatever product the chart holds; any other id must be its own.
    if (!m_bHasProduct || (codeId != -1 && codeId != m_nCodeId))
        return;
    // Must come before RequestData, which overwrites m_days and the ranges:
    // InvalidateChangedMinutes below needs the earlier state to compare with.
    CapturePaintedData(m_painted);
    if (RequestData(false, 0))
        BuildCursorInfo();
    // Entered when days have arrived while m_bFirstData is still false. Clearing the valid flag
    // stops the snapshot taken above from standing for what the chart now has to show.
    if (!m_bFirstData && m_nDaysLoaded > 0) {
        m_bFirstData = true;
        RecomputeSubPaneFormulas();
        m_painted.valid = false;
    }
    // Only what changed when the newest minutes alone did.
    if (!InvalidateChangedMinutes(m_painted))
        Redraw();
}

// Takes the count as given, so callers keep it in range: ShowMoreDays tests kMaxDays first and
// ShowFewerDays stops at 1.
void CFenShiWnd::SetDayCount(int count)
{
    m_nDayCount = count;
    if (RequestData(true, 0))
        BuildCursorInfo();
    Redraw();
}

// Always narrows the chart to a single day. A date of 0 asks for the latest day again.
void CFenShiWnd::StepToDay(uint32_t date)
{
    m_nShownDate = date;
    m_nDayCount = 1;
    if (RequestData(true, 0))
        BuildCursorInfo();
    Redraw();
}

bool CFenShiWnd::ShowDay(uint32_t day)
{
    StepToDay(day);
    // Works as the result because RequestData sets m_nDaysLoaded to -1 whenever it fails.
    return m_nDaysLoaded > 0;
}

bool CFenShiWnd::ShowDays(uint32_t day, int count)
{
    m_nShownDate = day;
    m_nDayCount = std::clamp(count, 1, kMaxDays);
    if (RequestData(true, 0))
        BuildCursorInfo();
    Redraw();
    return m_nDaysLoaded > 0;
}

void CFenShiWnd::ShowMoreDays()
{
    if (!m_bHasProduct || m_nDaysLoaded == -1)
        return;
    // A nonzero dayWord3 in the first day is itself the date to go to, so the chart moves by one
    // day. When it is 0 the same command widens the chart instead: 3 loaded days become 4, up to
    // kMaxDays.
    if (m_days.days[0].dayWord3 != 0)
        StepToDay(m_days.days[0].dayWord3);
    else if (m_nDaysLoaded < kMaxDays)
        SetDayCount(m_nDaysLoaded + 1);
}

void CFenShiWnd::ShowFewerDays()
{
    if (!m_bHasProduct || m_nDaysLoaded == -1)
        return;
    // dayWord3 again decides between stepping and counting, but the date comes from dayWord2. If
    // that is 0, StepToDay returns the chart to the latest day.
    if (m_days.days[0].dayWord3 != 0)
        StepToDay(m_days.days[0].dayWord2);
    else if (m_nDaysLoaded > 1)
        SetDayCount(m_nDaysLoaded - 1);
}

// With newRequest a fresh id replaces m_nRequestId and goes to the store along with the previous
// one; without it the store is read under default ids. On false m_nDaysLoaded is -1 and the scale,
// lines and ranges keep their earlier values.
bool CFenShiWnd::RequestData(bool newRequest, int keepDate)
{
    if (!m_bActive) {
        m_nDaysLoaded = -1;
        return false;
    }
    RequestIds ids;
    if (newRequest) {
        ids.previousId = m_nRequestId;
        ids.newId = QuoteRequestCounter::Next();
        m_nRequestId = ids.newId;
    }
    bool ok = GetData()->UptrendData().GetUptrend(m_nCodeId, m_nShownDate, -m_nDayCount, m_days, &ids,
                                                  newRequest ? 1 : 0, uint8_t(keepDate));
    // A request for the latest days starts a day back and the store reads
    // from there: today, held, stays on the chart while the older days load.
    if (ok && newRequest && m_nShownDate == 0 && keepDate == 0)
        ok = GetData()->UptrendData().GetUptrend(m_nCodeId, 0, -m_nDayCount, m_days, nullptr, 0, 0);
    // Judges the last read made: when the second GetUptrend ran, its result has replaced the first
    // one's.
    if (!ok || m_days.dayCount <= 0) {
        m_nDaysLoaded = -1;
        return false;
    }
    m_nDaysLoaded = std::min(m_days.dayCount, TrendDays::kMaxDays);
    m_fHighest = m_days.maxPrice;
    m_fLowest = m_days.minPrice;
    m_fMaxVolume = m_days.maxVolume;

    m_bQuoteValid = GetData()->MarketData().GetOneMarket(m_nCodeId, m_quote);
    // The last price may lie outside the minutes held, so it widens the extremes: 10.00 to 10.50
    // with a last of 10.60 becomes 10.00 to 10.60. Missing, non-finite and zero prices are left
    // out, as a 0 would drag the low to 0 and flatten the curve.
    if (m_days.days[0].dayWord3 == 0 && m_bQuoteValid) {
        const float last = m_quote.F(kLastPriceOffset);
        if (!IsMissingValue(last) && std::isfinite(last) && std::fabs(RoundToDigits(4, last)) > 1e-5f) {
            m_fLowest = std::min(m_fLowest, last);
            m_fHighest = std::max(m_fHighest, last);
        }
    }
    m_fPrevClose = kline_geometry::RoundToDigitsDir(m_days.prevClose, GetPaneDigits(0), 0);

    // CalcScale reads m_sessions, so the sessions are loaded first.
    LoadSessions();
    CalcScale();
    CalcAveragePrice();
    for (int i = 1; i < kPaneCount; ++i)
        if (m_stack[i].visible)
            ComputeIndicator(m_subIndicators[i - 1]);
    for (const auto& main : m_mainIndicators)
        ComputeIndicator(*main);
    // Runs after every formula is computed, since the ranges take in the minima and maxima of
    // their lines.
    for (int i = 0; i < kPaneCount; ++i)
        ComputeRange(i);
    // The axis can only be fitted once the ranges are known, yet CalcScale depends on PlotLeft. On
    // true the scale is therefore taken again, and the drawings, placed by ComputeRange under the
    // old scale, are placed anew.
    if (FitAxisWidth()) {
        CalcScale();
        for (int i = 0; i < kPaneCount; ++i)
            if (m_stack[i].visible)
                DrawManager(i)->UpdatePixelCoords();
    }

    // Stays -1 unless exactly one day is loaded. That day's first minute supplies the value, or
    // its date does when it holds no minutes yet.
    m_nSeason = -1;
    if (m_nDaysLoaded == 1) {
        const TrendDay& day = m_days.days[0];
        m_nSeason = intraday_minutes::PointsHeld(day) > 0 ? day.points[0].extra : IsUsStandardTime(day.day);
    }
    LayoutSubPaneTitles(true);
    return true;
}

void CFenShiWnd::ComputeIndicator(ChartIndicator& indicator)
{
    // Clearing on a missing name or a failed computation keeps lines of earlier data from being
    // drawn over the new days.
    if (indicator.name.isEmpty() ||
        !GetData()->UptrendData().ComputeFormular(indicator.name, m_days, *indicator.lines))
        indicator.ClearLines();
    AssignDefaultLineColors(indicator);
}

void CFenShiWnd::RecomputeSubPaneFormulas()
{
    if (!m_bActive || m_nDaysLoaded <= 0)
        return;
    for (int i = 1; i < kPaneCount; ++i)
        if (m_stack[i].visible)
            ComputeIndicator(m_subIndicators[i - 1]);
    LayoutSubPaneTitles(true);
}

void CFenShiWnd::LoadSessions()
{
    DaySessions looked;
    // The first day's date picks the sessions used for all the days shown; without a match
    // SessionsOfDay gets null.
    const bool found = m_nDaysLoaded > 0 &&
                       GetData()->GetDaySessionTimeAt(m_nCodeId, looked, int64_t(m_days.days[0].day));
    m_sessions = intraday_minutes::SessionsOfDay(found ? &looked : nullptr);
}

void CFenShiWnd::CalcScale()
{
    m_dPixelsPerMinute =
        intraday_minutes::PixelsPerMinute(m_nWidth, intraday_minutes::ScaleMinutes(m_sessions, m_days), PlotLeft());
}

void CFenShiWnd::CalcAveragePrice()
{
    if (m_nDaysLoaded <= 0) {
        m_shownPoints.clear();
        return;
    }
    intraday_minutes::RunningAverage(m_days, m_shownPoints);
}

int CFenShiWnd::GetPaneDigits(int pane) const
{
    if (pane == 0)
        return m_nDigits;
    if (pane < 1 || pane >= kPaneCount)
        return 0;
    return SubPaneFormulaDigits(m_subIndicators[pane - 1].name, m_nDigits);
}

// The price pane's range is centred on the previous close, while a sub-pane's comes from
// SubPaneRange. Lines must be computed before this runs.
void CFenShiWnd::ComputeRange(int pane)
{
    if (!ChartPaneStack::IsPane(pane) || !m_stack[pane].visible)
        return;
    double lo = 0.0;
    double hi = 0.0;
    if (pane == 0) {
        lo = m_fLowest;
        hi = m_fHighest;
        for (const auto& main : m_mainIndicators) {
            const IndicatorLines& lines = *main->lines;
            if (main->LineCount() == 0 || !lines.hasRange)
                continue;
            if (std::isfinite(lines.minValue))
                lo = std::min(lo, lines.minValue);
            if (std::isfinite(lines.maxValue))
                hi = std::max(hi, lines.maxValue);
            // Lines drawn from zero need the zero row inside the range, even when their values all
            // lie on one side of it.
            for (int l = 0; l < main->LineCount(); ++l)
                if (DrawsFromZero(lines.lines[l].drawWord)) {
                    lo = std::min(lo, 0.0);
                    hi = std::max(hi, 0.0);
                }
        }
        const double pc = m_fPrevClose;
        const int d = GetPaneDigits(0);
        const double s = std::pow(10.0, d);
        // The larger distance from the previous close serves both sides, in units of the last
        // digit. With a close of 10.00 and 2 digits, a k of 30 gives 9.70 to 10.30.
        const int k = intraday_minutes::HalfRangeUnits(std::max(std::fabs(hi - pc), std::fabs(lo - pc)), d);
        lo = pc - k / s;
        hi = pc + k / s;
    } else {
        SubPaneRange(pane, m_fMaxVolume, lo, hi);
    }
    const int d = GetPaneDigits(pane);
    ChartPane& p = m_stack[pane];
    p.minValue = kline_geometry::RoundRangeMin(lo, d, 0.02);
    p.maxValue = kline_geometry::RoundRangeMax(hi, d, 0.02);
    // Drawn objects are placed by the pane's range, so their pixel positions must follow each
    // change of it.
    DrawManager(pane)->UpdatePixelCoords();
}
