// CTickWnd: loading the tick window from the tick store, the quote, the
// sub-pane formulas over the visible ticks and the panes' value ranges.
#include "chart/intraday/tick_wnd.h"

#include "app/common/common_helpers.h"
#include "app/log/log_writer.h"
#include "chart/intraday/intraday_product_digits.h"
#include "chart/intraday/intraday_sub_formulas.h"
#include "chart/kline/kline_geometry.h"
#include "data/market_data_interface.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "data/quote_request_counter.h"

#include <algorithm>
#include <cmath>

namespace {

// A remainder within 0.01 of a unit counts as that unit on the tick chart.
constexpr float kTickRounding = 0.01f;

// The value is narrowed to float before rounding, so every range passes through the same
// precision. The callers use dir -1 for lower bounds and 1 for upper bounds and spans.
float RoundDir(double value, int digits, int dir)
{
    return kline_geometry::RoundToDigitsDir(float(value), digits, dir, kTickRounding);
}

}  // namespace

void CTickWnd::SetProduct(int32_t codeId, bool keepDrawings)
{
    TakeProduct(codeId, keepDrawings);
    // An anchor of -1 means the window follows the newest tick. An id from the former product
    // would mean nothing in the new one, so the anchor is reset before loading.
    m_nAnchorId = -1;
    m_bAnchorExclusive = false;
    m_bAnchorForward = false;
    if (LoadTicks(0, true))
        BuildCursorInfo();
    Redraw();
}

void CTickWnd::UpdateData(int32_t codeId, bool newRequest)
{
    if (GetLogLevel() >= 5)
        WriteLog(5, "CTickWnd::UpdateData  nID=%d, bActive=%d, m_bData=%d, m_nId=%d", codeId, newRequest ? 1 : 0,
                 m_bHasProduct ? 1 : 0, m_nCodeId);
    // A codeId of -1 addresses whichever product is shown; any other id must match the current
    // one.
    if (!m_bHasProduct || (codeId != -1 && codeId != m_nCodeId))
        return;
    if (LoadTicks(0, newRequest))
        BuildCursorInfo();
    // The first update that finds ticks computes the visible formulas once more, without touching
    // the ranges. The flag is set only when ticks are there, so an empty update does not use up
    // this one time.
    if (HasTicks() && !m_bFormulasPrimed) {
        m_bFormulasPrimed = true;
        RecomputeSubPaneFormulas();
    }
    Redraw();
}

// False means either that the anchor was already set this way or that the load failed, so callers
// can skip their redraw in both cases.
bool CTickWnd::SetAnchor(int id, bool exclusive, bool forward)
{
    if (id == m_nAnchorId && exclusive == m_bAnchorExclusive && forward == m_bAnchorForward)
        return false;
    m_nAnchorId = id;
    m_bAnchorExclusive = exclusive;
    m_bAnchorForward = forward;
    return LoadTicks(0, true);
}

// Pass 0 reads from the anchor; if the data ends too soon, pass 1 reads the window again from the
// other side. A failed read leaves the count at -1 and returns false, and nothing after that point
// may touch a tick.
bool CTickWnd::LoadTicks(int pass, bool newRequest)
{
    if (!m_bActive || !m_bHasProduct) {
        m_ticks.count = -1;
        return false;
    }
    // At least two ticks are asked for, however narrow the chart is. An exclusive anchor costs one
    // more, since the anchor tick is read and then dropped: 100 slots with 5 free on the right
    // want 95 ticks, so 96 are read.
    int want = std::max(2, GetTickSlots() - m_nRightSpace);
    if (m_bAnchorExclusive)
        ++want;
    RequestIds ids;
    if (newRequest) {
        ids.previousId = m_nRequestId;
        ids.newId = QuoteRequestCounter::Next();
        m_nRequestId = ids.newId;
    }
    // The sign of the count carries the direction: positive reads forward from the anchor,
    // negative reads back.
    const bool ok = GetData()->DetailData().GetOneDetail(m_nCodeId, m_nAnchorId, m_bAnchorForward ? want : -want,
                                                         m_ticks, &ids, newRequest ? 1 : 0);
    if (!ok || m_ticks.count <= 0) {
        m_ticks.count = -1;
        return false;
    }
    m_bQuoteValid = GetData()->MarketData().GetOneMarket(m_nCodeId, m_quote);

    if (pass == 0) {
        if (m_ticks.count < want && m_nAnchorId != -1) {
            // The window hit the first or the last tick: fill it from the other side.
            m_nSavedAnchorId = m_nAnchorId;
            m_bSavedAnchorExclusive = m_bAnchorExclusive;
            // The far end of the short result becomes the anchor and the direction turns. Reading
            // 50 ticks forward from id 480 when 499 is the newest gives 20, so pass 1 reads 50
            // back from 499 and shows 450 to 499.
            m_nAnchorId = m_bAnchorForward ? TickId(First() + Count() - 1) : TickId(First());
            m_bAnchorExclusive = false;
            m_bAnchorForward = !m_bAnchorForward;
            return LoadTicks(1, false);
        }
        // Going forward the anchor tick is the first one, so the start moves up as well; going
        // back it is the last one, and a smaller count is enough to drop it.
        if (m_bAnchorExclusive) {
            if (m_bAnchorForward)
                ++m_ticks.windowStart;
            if (--m_ticks.count <= 0) {
                m_ticks.count = -1;
                return false;
            }
        }
    } else {
        // Puts back the anchor as it was requested, so that SetAnchor recognises the same request
        // again. The direction was turned once before the second pass and is turned back here.
        m_nAnchorId = m_nSavedAnchorId;
        m_bAnchorExclusive = m_bSavedAnchorExclusive;
        m_bAnchorForward = !m_bAnchorForward;
    }

    const int first = First();
    const int end = first + Count();
    if (uint32_t(TickId(end - 1)) == m_ticks.newestIndex) {
        // The window reached the newest tick: follow new ticks from now on.
        m_nAnchorId = -1;
        m_bAnchorExclusive = false;
        m_bAnchorForward = false;
    }

    // Kinds 4 and 8 keep a maximum volume of 0; BuildCursorInfo leaves out the volume rows for the
    // same kinds.
    const bool volumes = ProductKind() != 4 && ProductKind() != 8;
    m_fMaxPrice = m_fMinPrice = TickAt(first).price;
    m_fMaxVolume = volumes ? TickAt(first).volume : 0.0f;
    for (int i = first + 1; i < end; ++i) {
        const DetailItem& t = TickAt(i);
        m_fMaxPrice = std::max(m_fMaxPrice, t.price);
        m_fMinPrice = std::min(m_fMinPrice, t.price);
        if (volumes)
            m_fMaxVolume = std::max(m_fMaxVolume, t.volume);
    }
    // Only a window that follows the newest tick makes room for the last quoted price. A window
    // scrolled back keeps the range of its own ticks.
    if (m_nAnchorId == -1 && m_bQuoteValid) {
        const float last = m_quote.F(quote_record::kLast);
        if (IsUsableTickPrice(last)) {
            m_fMaxPrice = std::max(m_fMaxPrice, last);
            m_fMinPrice = std::min(m_fMinPrice, last);
        }
    }
    m_fPrevClose = m_bQuoteValid ? m_quote.F(quote_record::kPrevClose) : 0.0f;

    for (int pane = 1; pane < kPaneCount; ++pane)
        if (m_stack[pane].visible)
            ComputeIndicator(m_subIndicators[pane - 1]);
    for (int pane = 0; pane < kPaneCount; ++pane)
        ComputeRange(pane);
    if (FitAxisWidth()) {
        // A wider axis leaves fewer slots: the window is read again for them
        // (once: the second reading keeps whatever width it gives).
        if (!m_bRefitting && m_ticks.count > std::max(2, GetTickSlots() - m_nRightSpace)) {
            m_bRefitting = true;
            const bool shown = LoadTicks(0, false);
            m_bRefitting = false;
            return shown;
        }
        // The window still fits, but the wider axis moved the plot, so the drawings' pixel
        // positions are worked out again.
        for (int pane = 0; pane < kPaneCount; ++pane)
            if (m_stack[pane].visible)
                DrawManager(pane)->UpdatePixelCoords();
    }
    // The titles' line buttons follow the lines the formulas now have.
    LayoutSubPaneTitles(true);
    return true;
}

// No ticks, an empty name or a formula that fails all end in cleared lines, so results of an
// earlier window never stay on show.
void CTickWnd::ComputeIndicator(ChartIndicator& indicator)
{
    if (!HasTicks() || indicator.name.isEmpty() ||
        !GetData()->DetailData().ComputeFormular(indicator.name, m_ticks, First(), First() + Count(),
                                                 *indicator.lines))
        indicator.ClearLines();
    AssignDefaultLineColors(indicator);
}

void CTickWnd::RecomputeSubPaneFormulas()
{
    if (!HasTicks())
        return;
    for (int pane = 1; pane < kPaneCount; ++pane)
        if (m_stack[pane].visible)
            ComputeIndicator(m_subIndicators[pane - 1]);
}

int CTickWnd::GetPaneDigits(int pane) const
{
    if (pane < 1 || pane >= kPaneCount)
        return m_nDigits;
    return SubPaneFormulaDigits(m_subIndicators[pane - 1].name, m_nDigits);
}

void CTickWnd::ComputeRange(int pane)
{
    if (!ChartPaneStack::IsPane(pane) || !m_stack[pane].visible)
        return;
    const int d = GetPaneDigits(pane);
    double lo = 0.0;
    double hi = 0.0;
    if (pane == 0) {
        // The price pane spans a whole multiple of three price units.
        lo = RoundDir(m_fMinPrice, d, -1);
        hi = RoundDir(m_fMaxPrice, d, 1);
        const double unit = std::pow(10.0, d);
        const float span = RoundDir(hi - lo, d, 1);
        // The lower bound stays and the upper one grows until the span divides by three. With 2
        // digits, 10.01 to 10.05 is 4 units, raised to 6, so the pane ends at 10.07 and each third
        // is 2 units.
        int units = kline_geometry::RoundFloat(float(double(span) * unit));
        if (units % 3 != 0)
            units += 3 - units % 3;
        hi = lo + units / unit;
    } else {
        SubPaneRange(pane, m_fMaxVolume, lo, hi);
    }
    ChartPane& p = m_stack[pane];
    // The bounds are rounded outward so the extreme values stay inside the pane. The drawings
    // depend on them and are updated right after.
    p.minValue = RoundDir(lo, d, -1);
    p.maxValue = RoundDir(hi, d, 1);
    DrawManager(pane)->UpdatePixelCoords();
}

// A price that is zero at four decimals counts as absent: 0.00003 fails, while -1.5 passes because
// only the size is tested. BuildCursorInfo relies on this before it divides by the previous close.
bool IsUsableTickPrice(float price)
{
    return !IsMissingValue(price) && std::isfinite(price) && std::fabs(RoundToDigits(4, price)) > 1e-5f;
}
