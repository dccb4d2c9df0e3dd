#include "chart/kline/chart_distance.h"

#include <cmath>
#include <cstdint>
#include <algorithm>

double PointDistance(int x, int y, int x1, int y1)
{
    // The differences fit 64 bits; their squares may not, so square doubles.
    const double dx = double(int64_t(x) - x1);
    const double dy = double(int64_t(y) - y1);
    return std::hypot(dx, dy);
}

namespace {

// Coordinates up to this size keep every product of the integer foot below
// 2^62; beyond it (far off-screen points) the distance is projected in doubles.
constexpr int64_t kIntegerFootLimit = int64_t(1) << 19;

bool FitsIntegerFoot(int64_t v) { return v >= -kIntegerFootLimit && v <= kIntegerFootLimit; }

double ProjectedDistance(int x, int y, int x1, int y1, int x2, int y2)
{
    const double vx = double(int64_t(x2) - x1);
    const double vy = double(int64_t(y2) - y1);
    const double wx = double(int64_t(x) - x1);
    const double wy = double(int64_t(y) - y1);
    double t = (wx * vx + wy * vy) / (vx * vx + vy * vy);
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    return std::hypot(double(x) - (x1 + t * vx), double(y) - (y1 + t * vy));
}

}  // namespace

double DistanceToSegment(int x, int y, int x1, int y1, int x2, int y2)
{
    if (x1 == x2 && y1 == y2)
        return PointDistance(x, y, x1, y1);
    for (int v : {x, y, x1, y1, x2, y2})
        if (!FitsIntegerFoot(v))
            return ProjectedDistance(x, y, x1, y1, x2, y2);
    // The foot of the perpendicular in integers, divisions truncating: the
    // products are taken in 64 bits (in 32, B * h overflows on segments of
    // some 2,000 pixels).
    const int64_t a = int64_t(y1) - y2;
    const int64_t b = int64_t(x2) - x1;
    const int64_t c = int64_t(x1) * y2 - int64_t(x2) * y1;
    const int64_t h = a * y - b * x;
    const int64_t n = a * a + b * b;
    const int64_t xf = (b * h + a * c) / -n;
    const int64_t yf = (a * h - b * c) / n;
    int64_t nx = xf;
    int64_t ny = yf;
    const auto nearEnd = [&](bool first) {
        nx = first ? x1 : x2;
        ny = first ? y1 : y2;
    };
    if (x1 != x2) {
        if (xf < std::min(x1, x2))
            nearEnd(x1 < x2);
        else if (xf > std::max(x1, x2))
            nearEnd(x1 > x2);
    } else {
        if (yf < std::min(y1, y2))
            nearEnd(y1 < y2);
        else if (yf > std::max(y1, y2))
            nearEnd(y1 > y2);
    }
    return std::hypot(double(x - nx), double(y - ny));
}
