/*
 * Fits a least-squares line to the pixel positions of a chart's closes between two x and shifts
 * parallels of it out to the extreme highs and lows. FitRegression gathers the points from the
 * host; the fit works on them and writes the caller's result on success alone.
 */
#include "chart/draw/shape_regression.h"

#include <QPoint>

#include <algorithm>
#include <vector>

namespace {

bool FitRegressionOfPoints(const std::vector<QPoint>& closes, const std::vector<QPoint>& highs,
                         const std::vector<QPoint>& lows, RegressionFit& fit)
{
    if (closes.empty())
        return false;
    double sumX = 0.0, sumY = 0.0;
    for (const QPoint& p : closes) {
        sumX += p.x();
        sumY += p.y();
    }
    const double n = double(closes.size());
    const double meanX = sumX / n, meanY = sumY / n;
    double sxy = 0.0, sxx = 0.0;
    for (const QPoint& p : closes) {
        const double dx = p.x() - meanX;
        sxy += dx * (p.y() - meanY);
        sxx += dx * dx;
    }
    if (sxx == 0.0)  // one x only: the slope is 0/0
        return false;
    RegressionFit f;
    f.slope = sxy / sxx;
    f.middle = meanY - f.slope * meanX;
    // The search starts at the middle line, so the band cannot fall inside it. With slope 0,
    // middle 100 and highs at y 90 and 95, upper becomes 90, the smaller y being higher on screen.
    f.upper = f.middle;
    for (const QPoint& p : highs)
        f.upper = std::min(f.upper, p.y() - f.slope * p.x());
    f.lower = f.middle;
    for (const QPoint& p : lows)
        f.lower = std::max(f.lower, p.y() - f.slope * p.x());
    fit = f;
    return true;
}

}  // namespace

bool FitRegression(const IChartDrawHost& host, int x1, int x2, RegressionFit& fit)
{
    // The charts append: start from empty lists. Kept between calls, since
    // every channel is fitted again on each paint of the layer.
    static thread_local std::vector<QPoint> closes, highs, lows;
    closes.clear();
    highs.clear();
    lows.clear();
    host.GetPriceBandPoints(x1, x2, closes, highs, lows);
    return FitRegressionOfPoints(closes, highs, lows, fit);
}
