// CFenShiWnd: which formula lies under a point, and picking by presses.
#include "chart/intraday/time_sharing_wnd.h"

#include "chart/intraday/price_title_layout.h"
#include "chart/kline/chart_distance.h"
#include "chart/kline/kline_geometry.h"
#include "data/price_format.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kIntradayPickDistance = 5.0;

bool IntradayPickNear(double distance) { return distance <= kIntradayPickDistance; }

bool IsIntradayDrawableValue(double v) { return std::isfinite(v) && !IsMissingValue(float(v)); }

}  // namespace

bool CFenShiWnd::HitIndicator(const ChartIndicator& indicator, int pane, int x, int y) const
{
    if (!ChartPaneStack::IsPane(pane))
        return false;
    const int shown = int(m_shownPoints.size());
    auto xOf = [&](int m) { return time_sharing_paint::MinuteX(m, m_dPixelsPerMinute); };
    auto yOf = [&](double v) { return kline_geometry::RoundFloat(float(PriceToY(float(v), pane))); };
    const bool volumeBars = indicator.name == QLatin1String("VOL") || indicator.name == QLatin1String("AMOUNT");

    for (int l = 0; l < indicator.LineCount(); ++l) {
        const IndicatorLine& line = indicator.lines->lines[l];
        const ARRAY_BE& v = line.value;
        if (!v.values)
            continue;
        const int from = std::max(LineFirstBar(line), 0);
        const int end = std::min({LineEndBar(line), shown, line.capacity});
        const int style = line.drawWord;
        if (style == 0 && v.kind == kLineCurve) {
            for (int m = from; m + 1 < end; ++m)
                if (IsIntradayDrawableValue(v.values[m]) && IsIntradayDrawableValue(v.values[m + 1]) &&
                    IntradayPickNear(DistanceToSegment(x, y, xOf(m), yOf(v.values[m]), xOf(m + 1), yOf(v.values[m + 1]))))
                    return true;
        } else if (style == 0 && v.kind == kLineSticks) {
            for (const LooseValue& p : v.points) {
                if (p.bar < from || p.bar >= end || !IsIntradayDrawableValue(v.values[p.bar]))
                    continue;
                const int width = std::max(1, int(v.stickWidths ? v.stickWidths[p.bar] : 1.0f));
                const int left = xOf(p.bar) - width / 2;
                const int yA = yOf(v.values[p.bar]);
                const int yB = yOf(p.value);
                if (x >= left && x < left + width && y >= std::min(yA, yB) && y <= std::max(yA, yB))
                    return true;
            }
        } else if (style == 1 || style == 4 || style == 6) {
            if (style == 1 && volumeBars)
                continue;
            const int zero = yOf(0.0);
            for (int m = from; m < end; ++m)
                if (IsIntradayDrawableValue(v.values[m]) &&
                    IntradayPickNear(DistanceToSegment(x, y, xOf(m), yOf(v.values[m]), xOf(m), zero)))
                    return true;
        } else if (style == 3) {
            for (int m = from; m < end; ++m)
                if (IsIntradayDrawableValue(v.values[m]) && IntradayPickNear(PointDistance(x, y, xOf(m), yOf(v.values[m]))))
                    return true;
        }
    }
    if (!volumeBars)
        return false;
    const bool amount = indicator.name == QLatin1String("AMOUNT");
    const int zero = yOf(0.0);
    for (int m = 0; m < shown; ++m) {
        const UptrendItem& point = *m_shownPoints[size_t(m)];
        const double value = amount ? double(point.volume) * double(point.avgPrice) : double(point.volume);
        if (IsIntradayDrawableValue(value) && IntradayPickNear(DistanceToSegment(x, y, xOf(m), yOf(value), xOf(m), zero)))
            return true;
    }
    return false;
}

ChartIndicator* CFenShiWnd::HitMainTitle(int x, int y) const
{
    const int index = LayoutPriceTitle(*this).HitFormula(x, y);
    return index >= 0 && size_t(index) < m_mainIndicators.size() ? m_mainIndicators[size_t(index)].get() : nullptr;
}

void CFenShiWnd::PickIndicator(int x, int y)
{
    m_nPickedPane = -1;
    m_pPickedIndicator = nullptr;
    int pane = -1;
    int zone = -1;
    if (!HasShownDays() || m_shownPoints.empty() || !HitTest(m_nCursorX, m_nCursorY, &pane, &zone))
        return;
    if (pane >= 1) {
        ChartIndicator& sub = m_subIndicators[pane - 1];
        if (HitIndicator(sub, pane, x, y)) {
            m_nPickedPane = pane;
            m_pPickedIndicator = &sub;
        }
        m_nSelectedSubPane = pane;
        if (m_pIndicatorStrip)
            m_pIndicatorStrip->UpdateIndicatorList();
        return;
    }
    if (zone == ChartPaneStack::kZoneTitle) {
        if (ChartIndicator* main = HitMainTitle(x, y)) {
            m_nPickedPane = 0;
            m_pPickedIndicator = main;
        }
    } else if (zone == ChartPaneStack::kZonePlot) {
        for (const auto& main : m_mainIndicators)
            if (HitIndicator(*main, 0, x, y)) {
                m_nPickedPane = 0;
                m_pPickedIndicator = main.get();
                return;
            }
    }
}
