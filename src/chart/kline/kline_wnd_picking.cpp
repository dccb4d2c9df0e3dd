// CKLineWnd: which formula curve or overlay lies under a point, and picking
// by presses.
#include "chart/kline/kline_wnd.h"

#include "chart/kline/chart_distance.h"
#include "chart/kline/chart_view_link.h"
#include "data/price_format.h"

#include <algorithm>
#include <cmath>

using namespace kline_geometry;

namespace {

// In pixels, and inclusive: a point exactly 5 away still counts as a hit.
constexpr double kPickDistance = 5.0;

bool PickNear(double distance) { return distance <= kPickDistance; }

// The normalised rectangle between two rows of a bar slot, one pixel taller.
bool InSlotRect(int x, int y, int left, int width, int yA, int yB)
{
    // The rows may come in either order. Equal rows still leave one row to hit: with both at 50,
    // top is 50, bottom is 51 and only y = 50 matches.
    const int top = std::min(yA, yB);
    const int bottom = std::max(yA, yB) + 1;
    return x >= left && x < left + width && y >= top && y < bottom;
}

// Tested for being finite before the narrowing to float, and then against the marker for a missing
// value.
bool IsUsableValue(double v) { return std::isfinite(v) && !IsMissingValue(float(v)); }

}  // namespace

bool CKLineWnd::HitIndicatorLine(const ChartIndicator& indicator, int pane, int x, int y) const
{
    // The pane number serves as an index and selects the scale, so one out of range is turned away
    // before any conversion.
    if (!HasBars() || pane < 0 || pane >= kPaneCount)
        return false;
    const int first = m_buffer.windowStart;
    const int end = m_buffer.windowStart + m_buffer.count;  // past the last visible bar
    const int half = m_nBarWidth / 2;
    auto rowOf = [&](double value) {
        // Prices on the main pane pass through the axis conversion of the product first; values of
        // a sub-pane are already on its axis.
        const double axis = pane == 0 ? ValueToAxis(float(value), 0, -1) : value;
        return PriceToPixel(float(axis), pane);
    };
    auto centre = [&](int bar) { return BarToX(bar) + half; };

    // Volume bars of a VOL or AMOUNT pane drawn from the bars themselves.
    if (indicator.LineCount() == 0 && pane > 0 &&
        (indicator.name == QLatin1String("VOL") || indicator.name == QLatin1String("AMOUNT"))) {
        const bool volume = indicator.name == QLatin1String("VOL");
        const int zero = rowOf(0.0);
        for (int b = first; b < end; ++b) {
            const KLineItem& bar = m_buffer.bars[size_t(b)];
            // A bar counts over its full slot width, from the zero row to the row of its value,
            // without the 5 pixel margin that curves have.
            if (InSlotRect(x, y, BarToX(b), m_nBarWidth, zero, rowOf(volume ? bar.volume : bar.amount)))
                return true;
        }
        return false;
    }

    for (int l = 0; l < indicator.LineCount(); ++l) {
        const IndicatorLine& line = indicator.lines->lines[l];
        const ARRAY_BE& v = line.value;
        if (!v.values)
            continue;
        // Both ends are inclusive and limited by the window, the line's valid range and its
        // storage, so the reads in the loops below stay inside the values.
        const int from = std::max({first, v.firstBar, 0});
        const int to = std::min({end - 1, v.lastBar, line.capacity - 1});
        const int style = line.drawWord;
        auto value = [&](int b) { return v.values[b]; };
        auto hitsCurve = [&] {
            // Stops one short of to because each segment also reads bar b + 1. A missing value at
            // either end drops the segment, so a gap in the curve cannot be hit.
            for (int b = from; b < to; ++b) {
                if (!IsUsableValue(value(b)) || !IsUsableValue(value(b + 1)))
                    continue;
                if (PickNear(DistanceToSegment(x, y, centre(b), rowOf(value(b)), centre(b + 1), rowOf(value(b + 1)))))
                    return true;
            }
            return false;
        };
        auto pointRow = [&](const LooseValue& p) { return rowOf(p.value); };
        bool hit = false;
        // For style 0 the kind of the line decides the shape to test. Style 1 is columns from
        // zero, 3 is separate points, 4 and 6 are curves; a line of any other style is not hit.
        if (style == 0) {
            switch (v.kind) {
            case kLineCurve:
                hit = hitsCurve();
                break;
            case kLineSegments:
            case kLineParts: {
                // The text holds two flags, left then right: "10" extends to the left, "1" to the
                // right and "11" both ways. Only kLineSegments is extended, kLineParts keeps its
                // own ends.
                const bool extendLeft = v.kind == kLineSegments && (v.text == QLatin1String("10") || v.text == QLatin1String("11"));
                const bool extendRight = v.kind == kLineSegments && (v.text == QLatin1String("1") || v.text == QLatin1String("11"));
                // Points are taken in pairs, 0 with 1 and 2 with 3, and an unpaired last one is
                // ignored. The polyline below joins each point to the next instead.
                for (size_t k = 0; k + 1 < v.points.size() && !hit; k += 2) {
                    double x1 = centre(v.points[k].bar);
                    double y1 = pointRow(v.points[k]);
                    double x2 = centre(v.points[k + 1].bar);
                    double y2 = pointRow(v.points[k + 1]);
                    // Extended along the segment to the first or last visible bar's centre.
                    const double slope = x2 != x1 ? (y2 - y1) / (x2 - x1) : 0.0;
                    // A vertical segment has no slope to follow and is left as it is.
                    if (extendLeft && x2 != x1) {
                        const double left = centre(first);
                        // Whichever end lies further left is moved, as the points may come in
                        // either order. A segment from (100, 200) to (140, 180) has slope -0.5;
                        // with the first bar's centre at 20 its left end becomes (20, 240).
                        if (x1 <= x2) {
                            y1 += (left - x1) * slope;
                            x1 = left;
                        } else {
                            y2 += (left - x2) * slope;
                            x2 = left;
                        }
                    }
                    // The slope computed earlier still holds, because extending to the left moved
                    // that end along the same line. In the same example a last centre at 200 moves
                    // the right end to (200, 150).
                    if (extendRight && x2 != x1) {
                        const double right = centre(end - 1);
                        if (x2 >= x1) {
                            y2 += (right - x2) * slope;
                            x2 = right;
                        } else {
                            y1 += (right - x1) * slope;
                            x1 = right;
                        }
                    }
                    hit = PickNear(DistanceToSegment(x, y, ToPixel(x1, 0), ToPixel(y1, 0), ToPixel(x2, 0), ToPixel(y2, 0)));
                }
                break;
            }
            case kLinePolyline:
                for (size_t k = 0; k + 1 < v.points.size() && !hit; ++k)
                    hit = PickNear(DistanceToSegment(x, y, centre(v.points[k].bar), pointRow(v.points[k]),
                                                     centre(v.points[k + 1].bar), pointRow(v.points[k + 1])));
                break;
            case kLineSticks:
                for (const LooseValue& p : v.points) {
                    // The point's bar is checked against the range before it is used to read the
                    // line's value. The stick then runs from the point's own value to the line's
                    // value at that bar.
                    if (p.bar < from || p.bar > to || !IsUsableValue(value(p.bar)))
                        continue;
                    if (InSlotRect(x, y, BarToX(p.bar), m_nBarWidth, pointRow(p), rowOf(value(p.bar)))) {
                        hit = true;
                        break;
                    }
                }
                break;
            default:
                break;
            }
        } else if (style == 1) {
            // The zero row is the base of the columns, so negative values are hit below it;
            // InSlotRect puts the two rows in order.
            const int zero = rowOf(0.0);
            for (int b = from; b <= to && !hit; ++b)
                hit = IsUsableValue(value(b)) && InSlotRect(x, y, BarToX(b), m_nBarWidth, zero, rowOf(value(b)));
        } else if (style == 3) {
            // Only the neighbourhood of each point counts, since nothing joins them.
            for (int b = from; b <= to && !hit; ++b)
                hit = IsUsableValue(value(b)) && PickNear(PointDistance(x, y, centre(b), rowOf(value(b))));
        } else if (style == 4 || style == 6) {
            hit = hitsCurve();
        }
        if (hit)
            return true;
    }
    return false;
}

bool CKLineWnd::HitOverlayBars(int overlay, int x, int y) const
{
    if (!HasBars() || overlay < 0 || overlay >= int(m_overlays.size()))
        return false;
    const KLineBuffer& o = m_overlays[size_t(overlay)]->buffer;
    if (o.count <= 0 || !o.bars)
        return false;
    // The same conversion as PriceRow in the painting code, with the overlay's own scale.
    auto rowOf = [&](float price) {
        return RoundFloatInclusive(float(PriceToY(float(ValueToAxis(price, 0, overlay)), 0)));
    };
    // Both lists run forward in time: walk them together.
    int j = o.windowStart;
    const int jEnd = o.windowStart + o.count;
    for (int i = m_buffer.windowStart; i < m_buffer.windowStart + m_buffer.count && j < jEnd; ++i) {
        while (j < jEnd && CompareBarTime(o.bars[size_t(j)].time, m_buffer.bars[size_t(i)].time) < 0)
            ++j;
        // The product bar has no overlay bar of the same time. Here j stays put, as its bar may
        // match a later one.
        if (j >= jEnd || CompareBarTime(o.bars[size_t(j)].time, m_buffer.bars[size_t(i)].time) != 0)
            continue;
        const KLineItem& bar = o.bars[size_t(j)];
        // The whole slot from high to low is sensitive, so a click beside a thin wick picks the
        // overlay too.
        if (InSlotRect(x, y, BarToX(i), m_nBarWidth, rowOf(bar.high), rowOf(bar.low)))
            return true;
    }
    return false;
}

void CKLineWnd::PickIndicator(int x, int y)
{
    // Cleared before anything is tested, so a press that hits nothing removes the earlier
    // selection.
    m_pPickedOverlay = nullptr;
    m_nPickedPane = -1;
    m_pPickedIndicator = nullptr;
    int pane = -1;
    int zone = -1;
    if (!HasBars() || !HitTest(m_nCursorX, m_nCursorY, pane, zone))
        return;
    if (pane >= 1) {
        ChartIndicator& sub = m_subIndicators[size_t(pane - 1)];
        if (HitIndicatorLine(sub, pane, x, y) || HitPaneTitle(pane, x, y)) {
            m_nPickedPane = pane;
            m_pPickedIndicator = &sub;
        }
        // Any press in a sub-pane makes it the selected one, even when no curve or title was hit,
        // and the strip is told to refresh its list.
        m_nSelectedSubPane = pane;
        if (m_pIndicatorStrip)
            m_pIndicatorStrip->UpdateIndicatorList();
        return;
    }
    if (zone == kZoneTitle) {
        // The title row shows formulas without overlays and the overlays otherwise, so it leads to
        // one kind of pick or the other. Neither branch sets both.
        if (m_overlays.empty()) {
            if (ChartIndicator* main = HitMainTitle(x, y)) {
                m_nPickedPane = 0;
                m_pPickedIndicator = main;
            }
        } else {
            m_pPickedOverlay = HitOverlayTitle(x, y);
        }
    } else if (zone == kZonePlot) {
        if (m_overlays.empty()) {
            // The first formula in list order that matches wins where curves cross, although later
            // ones are painted over it.
            for (const auto& main : m_mainIndicators)
                if (HitIndicatorLine(*main, 0, x, y)) {
                    m_nPickedPane = 0;
                    m_pPickedIndicator = main.get();
                    break;
                }
        } else {
            // Overlays are likewise tried in list order, and those without loaded bars are
            // skipped. The product's own bars are not pickable.
            for (size_t k = 0; k < m_overlays.size(); ++k)
                if (m_overlays[k]->buffer.count > 0 && HitOverlayBars(int(k), x, y)) {
                    m_pPickedOverlay = m_overlays[k].get();
                    break;
                }
        }
    }
}
