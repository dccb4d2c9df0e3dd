/*
 * Chooses formulas for sub-panes, sets their decimals and tests whether a point touches what they
 * draw. The first two read the shared formula store, while the hit test works only on the
 * indicator passed in and on the caller's callbacks for columns, rows and bar values. It therefore
 * agrees with the painting only if those callbacks use the same geometry.
 */
#include "chart/intraday/intraday_sub_formulas.h"

#include "app/lang/lang_public.h"
#include "chart/kline/chart_distance.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "formula/records/formular_content.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPickDistance = 5.0;

bool PickNear(double distance) { return distance <= kPickDistance; }

bool IsDrawableValue(double v) { return std::isfinite(v) && !IsMissingValue(float(v)); }

// The flag the formula list's first-usable search reads.
bool IsUsableSubFormula(const CFormularContent& f) { return f.fixed.showInKLineStrip != 0; }

// A formula category matches a text in any of the record's languages.
bool HasCategory(const CFormularContent& f, const QString& text)
{
    // Without this, a missing text would match any formula whose category is empty and take away
    // its decimals.
    if (text.isEmpty())
        return false;
    if (f.category == text)
        return true;
    return std::any_of(std::begin(f.categoryByLang), std::end(f.categoryByLang),
                       [&text](const QString& c) { return c == text; });
}

}  // namespace

bool IsPriceChartFormula(const CFormularContent& formula) { return formula.fixed.drawOnMainChart != 0; }

QStringList SubPaneFormulaCandidates(const QStringList& shown)
{
    QStringList candidates;
    GetData()->KLineData().ForEachFormular([&](CFormularContent& f) {
        if (!IsPriceChartFormula(f) && IsUsableSubFormula(f) && !shown.contains(f.name))
            candidates << f.name;
    });
    return candidates;
}

int SubPaneFormulaDigits(const QString& name, int priceDigits)
{
    if (name == QLatin1String("AD"))
        return 0;
    const CFormularContent* f = GetData()->KLineData().FindFormular(name);
    // A name the store does not know has no category and keeps the price's decimals.
    if (f && (HasCategory(*f, LoadTextRes(6132)) || HasCategory(*f, LoadTextRes(6133))))
        return 0;
    return priceDigits;
}

// Tries each line in turn and returns at the first hit. The volume bars come last, as their
// heights come from the callback and not from a line's values.
bool HitIndicatorLines(const ChartIndicator& indicator, int from, int end, const IndicatorPickGeometry& g, int x,
                       int y)
{
    const bool volumeBars = indicator.name == QLatin1String("VOL") || indicator.name == QLatin1String("AMOUNT");
    for (int l = 0; l < indicator.LineCount(); ++l) {
        const IndicatorLine& line = indicator.lines->lines[l];
        const ARRAY_BE& v = line.value;
        if (!v.values)
            continue;
        // The overlap of the line's own bars, the asked range and the array's capacity, so no
        // index below leaves the values.
        const int lineFrom = std::max({LineFirstBar(line), from, 0});
        const int lineEnd = std::min({LineEndBar(line), end, line.capacity});
        const int style = line.drawWord;
        if (style == 0 && v.kind == kLineCurve) {
            // A segment needs two drawable neighbours, so a lone value between gaps cannot be hit.
            for (int m = lineFrom; m + 1 < lineEnd; ++m)
                if (IsDrawableValue(v.values[m]) && IsDrawableValue(v.values[m + 1]) &&
                    PickNear(DistanceToSegment(x, y, g.xOf(m), g.yOf(v.values[m]), g.xOf(m + 1),
                                               g.yOf(v.values[m + 1]))))
                    return true;
        } else if (style == 0 && v.kind == kLineSticks) {
            for (const LooseValue& p : v.points) {
                if (p.bar < lineFrom || p.bar >= lineEnd || !IsDrawableValue(v.values[p.bar]))
                    continue;
                // Width 5 at column 100 covers x 98 to 102; widths below 1 still cover one pixel.
                // Boxes need an exact hit, without the pick distance.
                const int width = std::max(1, int(v.stickWidths ? v.stickWidths[p.bar] : 1.0f));
                const int left = g.xOf(p.bar) - width / 2;
                const int yA = g.yOf(v.values[p.bar]);
                const int yB = g.yOf(p.value);
                if (x >= left && x < left + width && y >= std::min(yA, yB) && y <= std::max(yA, yB))
                    return true;
            }
        } else if (DrawsFromZero(style)) {
            // These bars are tested after the loop instead, with heights from volumeOf.
            if (style == 1 && volumeBars)
                continue;
            const int zero = g.yOf(0.0);
            for (int m = lineFrom; m < lineEnd; ++m)
                if (IsDrawableValue(v.values[m]) &&
                    PickNear(DistanceToSegment(x, y, g.xOf(m), g.yOf(v.values[m]), g.xOf(m), zero)))
                    return true;
        } else if (style == 3) {
            for (int m = lineFrom; m < lineEnd; ++m)
                if (IsDrawableValue(v.values[m]) && PickNear(PointDistance(x, y, g.xOf(m), g.yOf(v.values[m]))))
                    return true;
        }
    }
    if (!volumeBars || !g.volumeOf)
        return false;
    const bool amount = indicator.name == QLatin1String("AMOUNT");
    const int zero = g.yOf(0.0);
    // No line capacity limits this range, so volumeOf must accept every element below `end`.
    for (int m = std::max(from, 0); m < end; ++m) {
        const double value = g.volumeOf(m, amount);
        if (IsDrawableValue(value) && PickNear(DistanceToSegment(x, y, g.xOf(m), g.yOf(value), g.xOf(m), zero)))
            return true;
    }
    return false;
}
