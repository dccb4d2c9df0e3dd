// CFenShiWnd: a quote tick repaints what changed. Before the store is read
// again the chart keeps what it showed; when the days, the scale, every
// visible pane's height and range, the previous close, the title buttons
// and every minute and formula value before the first changed minute k are
// the same, only the columns from minute k - 1 to the newest minute's (to
// the plot's right edge under a stick box or a drawn object), the old and
// new dotted quote rows and tags (layer 0) and the titles and cursor
// overlays (layer 2) repaint; otherwise the whole chart. The painting steps
// draw only where their clip reaches, so the pixels are those of a full
// repaint.
#include "chart/intraday/time_sharing_wnd.h"

#include "app/config/config.h"
#include "chart/kline/kline_geometry.h"
#include "data/price_format.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using time_sharing_paint::IsPaintableValue;
using time_sharing_paint::MinuteX;

namespace {

// Two values the painting cannot tell apart: the same bits.
bool SameValue(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool SameMinute(const UptrendItem& a, const UptrendItem& b)
{
    return a.time == b.time && std::memcmp(&a.price, &b.price, 12) == 0;
}

// Columns a mark or a smoothed segment of a minute may reach beside it.
constexpr int kColumnMargin = 3;

}  // namespace

template <typename F>
void CFenShiWnd::ForEachShownLine(F&& f) const
{
    if (m_stack[0].visible)
        for (const auto& main : m_mainIndicators)
            for (int l = 0; l < main->LineCount(); ++l)
                f(main->lines->lines[l]);
    for (int pane = 1; pane < kPaneCount; ++pane)
        if (m_stack[pane].visible)
            for (int l = 0; l < m_subIndicators[pane - 1].LineCount(); ++l)
                f(m_subIndicators[pane - 1].lines->lines[l]);
}

void CFenShiWnd::CollectQuoteRects(std::vector<paint::Rect>& rects)
{
    if (!m_stack[0].visible || m_shownPoints.empty())
        return;
    const int left = PlotLeft();
    const int plotTop = GetPlotTop(0);
    const int plotBottom = GetPlotBottom(0);
    const auto row = [this](float v, int& y) {
        const double at = PriceToY(v, 0);
        if (!IsPaintableValue(v) || !std::isfinite(at))
            return false;
        y = kline_geometry::RoundFloat(float(at));
        return true;
    };
    const QFont& font = AxisFont();
    // Wherever the last price, the ask and the bid could stand, shown or not.
    const float last = m_days.days[0].dayWord3 != 0 ? m_shownPoints.back()->price : m_quote.F(quote_record::kLast);
    int y = 0;
    if (row(last, y)) {
        rects.emplace_back(left, y, m_nWidth - left, y + 1);
        const QString text = FormatPrice(last, m_nDigits, false);
        rects.push_back(time_sharing_paint::LastPriceTag(m_nWidth, y, m_textExtents.Extent(font, text), plotTop,
                                                         plotBottom, m_nAxisWidth));
    }
    const float ask = m_quote.F(quote_record::kSell);
    const float bid = m_quote.F(quote_record::kBuy);
    int askY = 0;
    int bidY = 0;
    const bool hasAsk = row(ask, askY);
    const bool hasBid = row(bid, bidY);
    if (hasAsk)
        rects.emplace_back(left, askY, m_nWidth - left, askY + 1);
    if (hasBid)
        rects.emplace_back(left, bidY, m_nWidth - left, bidY + 1);
    if (hasAsk && hasBid) {
        const time_sharing_paint::BidAskTags tags = time_sharing_paint::PlaceBidAskTags(
            GetConfig()->DisplayOption(286) != 0, m_nWidth, askY,
            m_textExtents.Extent(font, FormatPrice(ask, m_nDigits, false)), bidY,
            m_textExtents.Extent(font, FormatPrice(bid, m_nDigits, false)), PlotLeft());
        rects.push_back(tags.ask);
        rects.push_back(tags.bid);
    }
}

void CFenShiWnd::CapturePaintedData(PaintedData& into)
{
    into.valid = m_bActive && m_nDaysLoaded > 0 && !m_shownPoints.empty();
    if (!into.valid)
        return;
    into.daysLoaded = m_nDaysLoaded;
    into.pixelsPerMinute = m_dPixelsPerMinute;
    into.prevClose = m_fPrevClose;
    for (int d = 0; d < TrendDays::kMaxDays; ++d)
        into.days[d] = d < m_nDaysLoaded ? m_days.days[d].day : 0;
    into.pressed.clear();
    for (int pane = 0; pane < kPaneCount; ++pane) {
        const ChartPane& p = m_stack[pane];
        into.visible[pane] = p.visible;
        into.heights[pane] = p.height;
        into.minValue[pane] = p.minValue;
        into.maxValue[pane] = p.maxValue;
        into.pressed.push_back(uint8_t(p.buttons.size()));
        for (const PaneTitleButton& b : p.buttons)
            into.pressed.push_back(b.pressed);
    }
    into.formulas.clear();
    for (const auto& main : m_mainIndicators)
        into.formulas.push_back(main->name);
    for (const ChartIndicator& sub : m_subIndicators)
        into.formulas.push_back(sub.name);
    into.minutes.resize(m_shownPoints.size());
    for (size_t i = 0; i < m_shownPoints.size(); ++i)
        into.minutes[i] = *m_shownPoints[i];
    into.lines.clear();
    into.values.clear();
    const int shown = int(m_shownPoints.size());
    ForEachShownLine([&](const IndicatorLine& line) {
        PaintedLine kept;
        kept.drawWord = line.drawWord;
        kept.kind = line.value.kind;
        kept.colour = line.colour;
        kept.first = std::max(LineFirstBar(line), 0);
        kept.end = line.value.values ? std::min({LineEndBar(line), shown, line.capacity}) : 0;
        kept.valueAt = into.values.size();
        if (kept.end > kept.first)
            into.values.insert(into.values.end(), line.value.values + kept.first, line.value.values + kept.end);
        kept.points = line.value.points;
        into.lines.push_back(std::move(kept));
    });
    into.quoteRects.clear();
    CollectQuoteRects(into.quoteRects);
    into.cursorRects.clear();
    CollectCursorLayer(into.cursorRects);
}

bool CFenShiWnd::InvalidateChangedMinutes(PaintedData& before)
{
    if (!before.valid || !m_bActive || m_nDaysLoaded != before.daysLoaded ||
        m_dPixelsPerMinute != before.pixelsPerMinute || m_fPrevClose != before.prevClose)
        return false;
    for (int d = 0; d < m_nDaysLoaded && d < TrendDays::kMaxDays; ++d)
        if (m_days.days[d].day != before.days[d])
            return false;
    size_t flag = 0;
    for (int pane = 0; pane < kPaneCount; ++pane) {
        const ChartPane& p = m_stack[pane];
        if (p.visible != before.visible[pane] ||
            (p.visible && (p.height != before.heights[pane] || p.minValue != before.minValue[pane] ||
                           p.maxValue != before.maxValue[pane])))
            return false;
        if (flag >= before.pressed.size() || before.pressed[flag++] != p.buttons.size())
            return false;
        for (const PaneTitleButton& b : p.buttons)
            if (before.pressed[flag++] != b.pressed)
                return false;
    }
    size_t formula = 0;
    if (before.formulas.size() != m_mainIndicators.size() + kPaneCount - 1)
        return false;
    for (const auto& main : m_mainIndicators)
        if (before.formulas[formula++] != main->name)
            return false;
    for (const ChartIndicator& sub : m_subIndicators)
        if (before.formulas[formula++] != sub.name)
            return false;

    // k: the first minute whose minute data or formula value changed.
    const int oldCount = int(before.minutes.size());
    const int shown = int(m_shownPoints.size());
    if (shown < oldCount)
        return false;
    int k = oldCount;
    for (int i = 0; i < oldCount; ++i)
        if (!SameMinute(before.minutes[size_t(i)], *m_shownPoints[size_t(i)])) {
            k = i;
            break;
        }
    size_t index = 0;
    bool sameShape = true;
    ForEachShownLine([&](const IndicatorLine& line) {
        if (!sameShape)
            return;
        if (index >= before.lines.size()) {
            sameShape = false;
            return;
        }
        const PaintedLine& kept = before.lines[index++];
        const int first = std::max(LineFirstBar(line), 0);
        const int end = line.value.values ? std::min({LineEndBar(line), shown, line.capacity}) : 0;
        if (kept.drawWord != line.drawWord || kept.kind != line.value.kind || kept.colour != line.colour ||
            kept.first != first || kept.points.size() != line.value.points.size()) {
            sameShape = false;
            return;
        }
        for (size_t p = 0; p < kept.points.size(); ++p)
            if (kept.points[p].bar != line.value.points[p].bar ||
                !SameValue(kept.points[p].value, line.value.points[p].value)) {
                sameShape = false;
                return;
            }
        const int common = std::min(kept.end, end);
        if (kept.end != end)
            k = std::min(k, std::max(common, first));
        for (int i = first; i < common && i < k; ++i)
            if (!SameValue(before.values[kept.valueAt + size_t(i - first)], line.value.values[i])) {
                k = i;
                break;
            }
    });
    if (!sameShape || index != before.lines.size())
        return false;

    const int left = (k > 0 ? MinuteX(k - 1, m_dPixelsPerMinute, PlotLeft()) : PlotLeft()) - kColumnMargin;
    int right = m_nWidth - PlotLeft();
    // Nothing of a minute reaches past its marks' margin, so the columns
    // end at the newest minute's; but a stick box is as wide as its
    // formula says, and a drawn object may follow the data anywhere.
    bool reachesFar = false;
    ForEachShownLine([&](const IndicatorLine& line) {
        reachesFar = reachesFar || (line.drawWord == 0 && line.value.kind == kLineSticks);
    });
    for (int pane = 0; pane < kPaneCount && !reachesFar; ++pane)
        reachesFar = m_stack[pane].visible && !DrawManager(pane)->Items().empty();
    if (!reachesFar)
        right = std::min(right, MinuteX(shown - 1, m_dPixelsPerMinute, PlotLeft()) + kColumnMargin + 1);
    for (int pane = 0; pane < kPaneCount; ++pane)
        if (m_stack[pane].visible) {
            const int top = m_stack.Origin(pane);
            InvalidateLayer(0, paint::Rect(left, top, right, top + m_stack[pane].height));
        }
    // A rectangle the state before shares with the state now is marked
    // once (the tags, the titles): each mark costs the host a region union.
    const auto invalidateBoth = [this](int layer, const std::vector<paint::Rect>& was,
                                       const std::vector<paint::Rect>& now) {
        for (const paint::Rect& r : was)
            InvalidateLayer(layer, r);
        for (const paint::Rect& r : now)
            if (std::find(was.begin(), was.end(), r) == was.end())
                InvalidateLayer(layer, r);
    };
    std::vector<paint::Rect> rects;
    CollectQuoteRects(rects);
    invalidateBoth(0, before.quoteRects, rects);
    rects.clear();
    CollectCursorLayer(rects);
    invalidateBoth(2, before.cursorRects, rects);
    return true;
}
