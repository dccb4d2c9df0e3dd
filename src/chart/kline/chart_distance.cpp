#include "chart/kline/chart_distance.h"

#include <cmath>
#include <cstdint>

double PointDistance(int x, int y, int x1, int y1)
{
    // The differences fit 64 bits; their squares may not, so square doubles.
    const double dx = double(int64_t(x) - x1);
    const double dy = double(int64_t(y) - y1);
    return std::hypot(dx, dy);
}

double DistanceToSegment(int x, int y, int x1, int y1, int x2, int y2)
{
    const int64_t vx = int64_t(x2) - x1;
    const int64_t vy = int64_t(y2) - y1;
    const int64_t wx = int64_t(x) - x1;
    const int64_t wy = int64_t(y) - y1;
    const double len2 = double(vx) * double(vx) + double(vy) * double(vy);
    if (len2 == 0.0)
        return PointDistance(x, y, x1, y1);
    double t = (double(wx) * double(vx) + double(wy) * double(vy)) / len2;
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    const double px = x1 + t * double(vx);
    const double py = y1 + t * double(vy);
    return std::hypot(x - px, y - py);
}
