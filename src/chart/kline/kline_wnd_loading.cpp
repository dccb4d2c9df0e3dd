// CKLineWnd: bar loading around the anchor, overlays, value ranges and the
// partial refresh of a pushed quote.
#include "chart/kline/kline_wnd.h"

#include "app/color/color_manager.h"
#include "app/log/log_writer.h"
#include "data/market_data_interface.h"
#include "data/market_stores.h"
#include "data/quote_request_counter.h"
#include "formula/records/formular_content.h"
#include "ui/controls/indicator_table.h"
#include "ui/controls/log_font.h"
#include "ui/virtual/virtual_screen.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace kline_geometry;

namespace {

// Compares bits because this pattern is a NaN, which never equals anything in a float comparison.
bool IsMissing(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return bits == 0xFFFFFFFFu;
}

// The price lies inside a packed block; memcpy reads it without relying on alignment.
float LastPrice(const MarketInfo& quote)
{
    float v = 0.0f;
    std::memcpy(&v, quote.numeric.data() + 16, 4);
    return v;
}

}  // namespace

// Gives 0 when there is no bar array. The index itself is not checked.
uint32_t CKLineWnd::BarTime(int index) const { return m_buffer.bars ? m_buffer.bars[index].time : 0; }

HeldBars CKLineWnd::Held() const
{
    HeldBars h;
    h.firstVisible = m_buffer.windowStart;
    h.count = m_buffer.count;
    h.oldest = m_buffer.oldestIndex;
    // Counts from the oldest held bar to the end of the window, including bars scrolled off to the
    // left: window start 120, 50 visible and oldest index 100 give 70.
    h.held = m_buffer.count > 0 ? m_buffer.windowStart + m_buffer.count - m_buffer.oldestIndex : 0;
    h.atNewest = m_buffer.reachesNewest != 0;
    return h;
}

// Loads the window around the anchor, then recomputes indicators, ranges and overlays. Callers use
// mode 0; mode 1 is the second pass started from inside when the anchored side has too few bars.
// Returns 1 when the chart has bars to show. newId asks for a new request id for the main bars,
// overlayNewId does so for the overlays.
int CKLineWnd::RequestBars(int mode, uint8_t newId, int overlayNewId, int zoom)
{
    if (!m_bActive) {
        // A count of -1 marks a buffer without usable bars; a failed read below leaves the same
        // mark.
        m_buffer.count = -1;
        return 0;
    }
    int n = std::max(1, GetCapacity() - m_nRightSpace);
    // With this flag the anchor bar is fetched and then dropped again below, so one more is
    // requested to end up with a full window.
    if (m_bIncludeAnchor)
        ++n;
    RequestIds ids;
    if (newId) {
        // The previous id and market key travel with the new id, so they must be copied before
        // m_nRequestId is overwritten.
        ids.previousId = m_nRequestId;
        ids.previousMarketKey = m_nMarketKey;
        ids.newId = QuoteRequestCounter::Next();
        m_nRequestId = ids.newId;
    }
    const uint32_t multiple = uint32_t(kline_period::MultipleOf(uint32_t(m_nPeriod), Multiples()));
    // The sign of the bar count carries the direction: positive reads forward from the anchor,
    // negative back from it.
    const bool ok = GetData()->KLineData().GetOneKLine(m_nCodeId, uint32_t(m_nPeriod), m_nAnchorTime,
                                                       m_nDirection ? n : -n, m_buffer, &ids, newId, multiple, zoom,
                                                       m_bOtherPeriod != 0 ? 1 : 0);
    if (!ok || m_buffer.count <= 0) {
        m_buffer.count = -1;
        StartLoadingAnimation();
        return 0;
    }
    m_bQuoteValid = GetData()->MarketData().GetOneMarket(m_nCodeId, m_quote);

    if (mode == 0) {
        // Example: 50 bars are wanted back from an old anchor but only 20 exist. The oldest of
        // these becomes the anchor and the second pass reads 50 forward from it. An anchor of 0
        // stands for the newest end, which has no newer side to fill from.
        if (m_buffer.count < n && m_nAnchorTime != 0) {
            // The anchored side is short: fill the chart from the other side.
            m_bSavedOtherPeriod = m_bOtherPeriod;
            // The second pass moves the anchor only to fill the window. The original is put back
            // there, so that later loads start from the place that was asked for.
            m_nSavedAnchorTime = m_nAnchorTime;
            m_bSavedIncludeAnchor = m_bIncludeAnchor;
            m_bOtherPeriod = 0;
            m_nAnchorTime = m_nDirection ? BarTime(m_buffer.windowStart + m_buffer.count - 1)
                                         : BarTime(m_buffer.windowStart);
            m_bIncludeAnchor = 0;
            m_nDirection = m_nDirection ? 0 : 1;
            // Mode 1 skips this branch, so the fill runs once. It passes no new id for the main
            // bars.
            return RequestBars(1, 0, overlayNewId, zoom);
        }
        // Drops the extra anchor bar. Reading forward it is the first one, so the start moves as
        // well: start 10 with 51 bars becomes start 11 with 50. Reading back it is the last one,
        // and a smaller count is enough.
        if (m_bIncludeAnchor && m_buffer.count > 1) {
            if (m_nDirection)
                ++m_buffer.windowStart;
            --m_buffer.copied;
            --m_buffer.count;
        }
    } else {
        m_bOtherPeriod = m_bSavedOtherPeriod;
        m_nAnchorTime = m_nSavedAnchorTime;
        m_bIncludeAnchor = m_bSavedIncludeAnchor;
        m_nDirection = m_nDirection ? 0 : 1;
    }

    // Once the newest bar is in view the anchor is released, so later loads keep following the
    // newest end.
    if (m_buffer.reachesNewest) {
        m_nAnchorTime = 0;
        m_bIncludeAnchor = 0;
        m_nDirection = 0;
        m_bOtherPeriod = 0;
        if (m_bQuoteValid) {
            const float last = LastPrice(m_quote);
            // Takes the live price into the range only if it is a real one. It is rounded to four
            // decimals first, so 0.00004 counts as zero and is skipped while 0.0001 passes.
            if (!IsMissing(last) && std::isfinite(last) && std::fabs(std::round(double(last) * 1e4) / 1e4) > 1e-5) {
                m_buffer.minPrice = std::min(m_buffer.minPrice, last);
                m_buffer.maxPrice = std::max(m_buffer.maxPrice, last);
            }
        }
    }

    // Indicators come before the ranges, because the pane ranges are read from their lines.
    ComputeIndicators();
    for (int i = 0; i < kPaneCount; ++i)
        ComputePaneRange(i);
    // An overlay of the shown product itself never asks under a new id.
    for (const auto& overlay : m_overlays)
        RequestOverlayBars(overlay->codeId, overlay->codeId == m_nCodeId ? 0 : uint8_t(overlayNewId));
    // The main range is computed again because the overlays have only now been loaded for this
    // window.
    ComputePaneRange(0);
    // A wider axis moves the plot: fewer bars fit (read again, once) and the
    // panes map their drawings again.
    if (FitAxisWidth()) {
        // The flag limits the second read to one level; without it, an axis width that kept
        // changing could recurse without end.
        if (!m_bRefitting && m_buffer.count > std::max(1, GetCapacity() - m_nRightSpace)) {
            m_bRefitting = true;
            const int shown = RequestBars(0, 0, 0, zoom);
            m_bRefitting = false;
            return shown;
        }
        // With no second read the bars stay, but the plot has moved, so the drawings need new
        // pixel positions.
        for (int i = 0; i < kPaneCount; ++i)
            if (m_panes[size_t(i)].visible)
                DrawManager(i)->UpdatePixelCoords();
    }
    StopLoadingAnimation();
    FollowLinkedCharts();
    return 1;
}

void CKLineWnd::ComputeIndicator(ChartIndicator& indicator)
{
    if (indicator.name.isEmpty())
        return;
    const bool ok = GetData()->KLineData().ComputeFormular(
        indicator.name, m_buffer.bars.get(), uint32_t(m_nPeriod), m_buffer.windowStart,
        m_buffer.windowStart + m_buffer.count, m_buffer.oldestIndex, *indicator.lines);
    // Old lines are dropped on failure, since they would belong to a different set of bars.
    if (!ok)
        indicator.ClearLines();
    SetDefaultLineColours(indicator);
}

void CKLineWnd::ComputeIndicators()
{
    if (!HasBars())
        return;
    // Sub indicators are computed only for visible panes, while those of the main pane are always
    // computed.
    for (int i = 1; i < kPaneCount; ++i)
        if (m_panes[size_t(i)].visible)
            ComputeIndicator(m_subIndicators[size_t(i - 1)]);
    for (const auto& main : m_mainIndicators)
        ComputeIndicator(*main);
    LayoutTitles(true);
}

// Brings the other linked intraday charts of the same product to this chart's first visible bar.
// It runs once per ArmLinkage call, which also disarms the others so that their loads do not
// answer back.
void CKLineWnd::FollowLinkedCharts()
{
    if (!m_bLinkage || !m_bLinkagePending || !HasBars())
        return;
    const uint32_t first = BarTime(m_buffer.windowStart);
    // A copy: a follower's load may not change the list, but stays safe if it does.
    const std::vector<CKLineWnd*> charts = AllCharts();
    for (CKLineWnd* other : charts) {
        if (other == this || !other->m_bLinkage || !other->m_bHasProduct || other->m_nCodeId != m_nCodeId ||
            other->m_nAnchorTime == first || !kline_period::IsIntradayPeriod(uint32_t(other->m_nPeriod)))
            continue;
        bool samePeriod = other->m_nPeriod == m_nPeriod;
        // Periods 16 and 17 carry their length in a separate field, so equal period numbers alone
        // do not make them the same.
        if (samePeriod && m_nPeriod == 16)
            samePeriod = other->m_nCustomMinutes == m_nCustomMinutes;
        if (samePeriod && m_nPeriod == 17)
            samePeriod = other->m_nCustomHours == m_nCustomHours;
        other->m_bOtherPeriod = samePeriod ? 0 : 1;
        // The follower reads forward from this chart's first bar, so both windows begin at the
        // same time. All four fields must be set before its RequestBars.
        other->m_nAnchorTime = first;
        other->m_bIncludeAnchor = 0;
        other->m_nDirection = 1;
        if (other->RequestBars(0, 1, 1, 0))
            other->BuildCursorInfo();
        other->Redraw();
    }
    // Cleared only after the loop. A call that found no bars returned earlier and leaves the
    // request armed for the next load.
    m_bLinkagePending = 0;
}

int CKLineWnd::RequestOverlayBars(int32_t codeId, uint8_t newId)
{
    if (m_overlays.empty())
        return 0;
    // Falls back to the last overlay when no code matches; the empty check above makes back()
    // valid.
    KLineOverlay* overlay = m_overlays.back().get();
    for (const auto& o : m_overlays)
        if (o->codeId == codeId) {
            overlay = o.get();
            break;
        }
    if (!m_bActive || !HasBars()) {
        overlay->buffer.count = -1;
        return 0;
    }
    // At least 1, because d is used as a divisor below.
    const int64_t d = std::max<int64_t>(1, kline_period::PeriodDuration(uint32_t(m_nPeriod), Multiples()));
    const int first = m_buffer.windowStart;
    const int last = first + m_buffer.count - 1;
    // Period slots from the first to the last visible bar, plus one spare. With d = 60, first 600
    // and last 900 this is 15 - 10 + 2 = 7.
    int k = int(int64_t(BarTime(last)) / d - int64_t(BarTime(first)) / d + 2);
    const uint32_t multiple = uint32_t(kline_period::MultipleOf(uint32_t(m_nPeriod), Multiples()));
    // Only the first attempt may ask the store for bars: the later ones lie
    // inside the range it asked for.
    bool ask = newId != 0;
    // The overlay may have no bars at the last visible time, so each retry ends one visible bar
    // earlier and wants one bar less.
    for (int i = last; i >= first && k > 0; --i, --k) {
        RequestIds ids;
        if (ask) {
            ids.previousId = overlay->requestId;
            ids.newId = QuoteRequestCounter::Next();
            overlay->requestId = ids.newId;
        }
        const bool ok = GetData()->KLineData().GetOneKLine(overlay->codeId, uint32_t(m_nPeriod), BarTime(i), -k,
                                                           overlay->buffer, &ids, ask ? 1 : 0, multiple, 0, 0);
        ask = false;
        if (ok && overlay->buffer.count > 0)
            return 1;
    }
    overlay->buffer.count = -1;
    return 0;
}

int CKLineWnd::RangeDigits() const { return m_nCoordinateType == 1 ? 2 : m_nDigits; }

// Decimals used to round the pane's range. Unlike GetValueDigits it reads only the second decimal
// setting; the negative codes mean the same.
int CKLineWnd::PaneDigits(int pane) const
{
    if (pane == 0)
        return RangeDigits();
    const IndicatorInfo* info = FindIndicatorInfo(m_subIndicators[size_t(pane - 1)].name);
    if (!info)
        return m_nDigits;
    if (info->decimalsB == -1)
        return m_nDigits;
    return info->decimalsB == -2 || info->decimalsB == -3 ? 0 : info->decimalsB;
}

// Sets the pane's value limits, and for the main pane the grid. Hidden panes, and a main pane
// without bars, keep their old values.
void CKLineWnd::ComputePaneRange(int pane)
{
    if (pane < 0 || pane >= kPaneCount)
        return;
    KLinePane& p = m_panes[size_t(pane)];
    if (!p.visible)
        return;
    double lo = 0.0;
    double hi = 0.0;
    if (pane == 0) {
        if (!HasBars())
            return;
        lo = ValueToAxis(m_buffer.minPrice, 0, -1);
        hi = ValueToAxis(m_buffer.maxPrice, 0, -1);
        // Main indicators widen the range only while there are no overlays; with overlays, only
        // the bars of the products count.
        if (m_overlays.empty()) {
            for (const auto& main : m_mainIndicators) {
                const IndicatorLines& lines = *main->lines;
                if (main->LineCount() == 0 || !lines.hasRange)
                    continue;
                lo = std::min(lo, ValueToAxis(float(lines.minValue), 0, -1));
                hi = std::max(hi, ValueToAxis(float(lines.maxValue), 0, -1));
                // Lines drawn from zero need the zero level on the axis, even if their own values
                // stay far from it.
                for (int l = 0; l < main->LineCount(); ++l)
                    if (DrawsFromZero(lines.lines[l].drawWord)) {
                        const double zero = ValueToAxis(0.0f, 0, -1);
                        lo = std::min(lo, zero);
                        hi = std::max(hi, zero);
                    }
            }
        } else {
            for (size_t k = 0; k < m_overlays.size(); ++k) {
                const KLineBuffer& o = m_overlays[k]->buffer;
                if (o.count <= 0)
                    continue;
                // Each overlay is measured from its own base open, which makes products at very
                // different prices comparable on one axis.
                const double base = OverlayBaseOpen(int(k));
                lo = std::min(lo, kline_geometry::ValueToAxis(o.minPrice, m_nCoordinateType, base));
                hi = std::max(hi, kline_geometry::ValueToAxis(o.maxPrice, m_nCoordinateType, base));
            }
        }
    } else {
        const ChartIndicator& sub = m_subIndicators[size_t(pane - 1)];
        if (!IndicatorValueRange(sub, lo, hi)) {
            // Without a range from the lines, volume and amount run from 0 to the window's largest
            // value; other indicators get an empty range at 0.
            lo = hi = 0.0;
            if (sub.name == QLatin1String("VOL"))
                hi = m_buffer.maxVolume;
            else if (sub.name == QLatin1String("AMOUNT"))
                hi = m_buffer.maxAmount;
        }
    }
    const int digits = PaneDigits(pane);
    p.minValue = RoundRangeMin(lo, digits);
    p.maxValue = RoundRangeMax(hi, digits);
    if (pane == 0) {
        // The grid is built from the rounded limits, so it must follow them.
        const Grid g = MainPaneGrid(p.minValue, p.maxValue, p.height);
        p.gridCount = g.count;
        p.gridFirst = g.first;
        p.gridStep = g.step;
    }
    // Drawings keep pixel positions, which are out of date once the limits change.
    DrawManager(pane)->UpdatePixelCoords();
}

void CKLineWnd::SetDefaultLineColours(ChartIndicator& indicator) const
{
    AssignDefaultLineColors(indicator);
}

// A code of -1 reloads and redraws everything, an overlay's code refreshes that overlay, and an
// unrelated code is ignored. For the shown product it tries to repaint only the last bars.
void CKLineWnd::UpdateData(int32_t codeId, int active)
{
    WriteLog(5, "CKLineWnd::UpdateData  nID=%d, bActive=%d, m_bData=%d, m_nId=%d", codeId, active != 0 ? 1 : 0,
             m_bHasProduct, m_nCodeId);
    if (codeId == -1) {
        if (RequestBars(0, uint8_t(active ? 1 : 0), 0, 0))
            BuildCursorInfo();
        Redraw();
        return;
    }
    if (codeId != m_nCodeId) {
        for (const auto& overlay : m_overlays)
            if (overlay->codeId == codeId) {
                RequestOverlayBars(codeId, uint8_t(active ? 1 : 0));
                if (HasBars())
                    ComputePaneRange(0);
                Redraw();
                return;
            }
        return;
    }

    // The old state has to be taken before RequestBars, which overwrites the buffer and the pane
    // limits.
    const bool plain = m_overlays.empty();
    const int oldCount = m_buffer.count;
    const uint32_t oldFirst = oldCount > 1 ? BarTime(m_buffer.windowStart) : 0;
    double oldMin[kPaneCount];
    double oldMax[kPaneCount];
    for (int i = 0; i < kPaneCount; ++i) {
        oldMin[i] = m_panes[size_t(i)].minValue;
        oldMax[i] = m_panes[size_t(i)].maxValue;
    }
    for (auto& list : m_changeRects)
        list.clear();
    // Collected once before the load and again after it, so that rectangles from both states are
    // invalidated.
    CollectChangeRects();
    if (RequestBars(0, uint8_t(active ? 1 : 0), 1, 0))
        BuildCursorInfo();
    if (!m_bFirstData && HasBars()) {
        m_bFirstData = 1;
        ComputeIndicators();
        Redraw();
    }
    // A partial repaint works only if the bars kept their columns, which the unchanged first bar
    // time shows. Overlays, or fewer than two old bars, also lead to a full redraw.
    if (!(plain && oldCount >= 2 && m_buffer.count >= 1 && BarTime(m_buffer.windowStart) == oldFirst)) {
        Redraw();
        return;
    }
    for (int i = 0; i < kPaneCount; ++i) {
        KLinePane& p = m_panes[size_t(i)];
        if (!p.visible)
            continue;
        const int d = i == 0 ? RangeDigits() : m_nDigits;
        // Two places finer than the shown digits: with 2 digits, a limit that moves by more than
        // 0.0001 repaints the whole pane.
        const double t = std::pow(10.0, -(d + 2));
        bool whole = std::fabs(p.minValue - oldMin[i]) > t || std::fabs(p.maxValue - oldMax[i]) > t;
        auto marked = [](const ChartIndicator& ind) {
            // A line carrying this mark forces the whole pane to be repainted, not just its last
            // bars.
            for (int l = 0; l < ind.LineCount(); ++l)
                if (ind.lines->lines[l].value.backsetMark)
                    return true;
            return false;
        };
        if (i == 0) {
            for (const auto& main : m_mainIndicators)
                whole = whole || marked(*main);
        } else {
            whole = whole || marked(m_subIndicators[size_t(i - 1)]);
        }
        const int top = GetPaneTop(i);
        if (whole) {
            m_changeRects[0].push_back(paint::Rect(0, top, m_nWidth, top + p.height));
            p.repaintFrom = -1;
            continue;
        }
        const int first = m_buffer.windowStart;
        const int plotTop = GetPlotTop(i);
        // The strip starts at the middle of the last but one old bar, so the line joining it to
        // the last bar is redrawn too. With 50 old bars that is offset 48 in the window. It ends
        // where the column after the new last bar begins.
        m_changeRects[0].push_back(paint::Rect(BarToX(first + oldCount - 2) + m_nBarWidth / 2, plotTop,
                                               BarToX(first + m_buffer.count), plotTop + GetPlotHeight(i)));
        // Only -2 is replaced, so a pending -1 for the whole pane, or an earlier start, is kept.
        if (p.repaintFrom == -2)
            p.repaintFrom = oldCount - 2;
    }
    CollectChangeRects();
    if (m_pHost)
        for (int layer = 0; layer < 3; ++layer)
            for (const paint::Rect& r : m_changeRects[size_t(layer)])
                m_pHost->InvalidateVirtualWnd(layer, this, &r);
}

// The info width must be measured before the request, since GetCapacity can use it to decide how
// many bars to load.
void CKLineWnd::RecalcRanges()
{
    MeasureInfoWidth();
    if (m_bHasProduct) {
        if (RequestBars(0, 1, 1, 0))
            BuildCursorInfo();
        Redraw();
    }
}

void CKLineWnd::MeasureInfoWidth()
{
    // Uses a fixed sample text, so the width depends on the font and not on the current prices.
    m_nInfoWidth = QFontMetrics(ChartTextFont()).horizontalAdvance(QStringLiteral("8888.88"));
}

// Makes this chart the one that leads at its next load. The flag is cleared on the other linked
// charts of the same product, so that only one of them leads.
void CKLineWnd::ArmLinkage()
{
    if (!m_bLinkage || !kline_period::IsIntradayPeriod(uint32_t(m_nPeriod)))
        return;
    m_bLinkagePending = 1;
    for (CKLineWnd* other : AllCharts())
        if (other != this && other->m_bLinkage && other->m_bHasProduct && other->m_nCodeId == m_nCodeId)
            other->m_bLinkagePending = 0;
}
