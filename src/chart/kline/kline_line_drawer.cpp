#include "chart/kline/kline_line_drawer.h"

#include "platform/paint/dc_shapes.h"

#include <QPainter>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

struct LineDrawerTarget {
    const VirtualLayerInfo& layer;
    const LayerClip& clip;
    uint32_t r, g, b;

    uint32_t* At(int64_t x, int64_t y) const
    {
        const int64_t col = x + layer.reserved1;
        const int64_t row = y + layer.reserved2;
        if (col < 0 || row < 0 || col >= layer.width || row >= layer.height || !clip.Contains(int(col), int(row)))
            return nullptr;
        return reinterpret_cast<uint32_t*>(layer.pixels + size_t(row) * size_t(layer.width) * 4) + col;
    }

    void Exact(int64_t x, int64_t y) const
    {
        if (uint32_t* p = At(x, y))
            *p = 0xFF000000u | (r << 16) | (g << 8) | b;
    }

    // old x keep + colour x (1 - keep), per channel, each product truncated.
    void Blend(int64_t x, int64_t y, float keep) const
    {
        uint32_t* p = At(x, y);
        if (!p)
            return;
        const float put = 1.0f - keep;
        const auto mix = [&](uint32_t old, uint32_t c) {
            const int v = int(float(old) * keep) + int(float(c) * put);
            return uint32_t(std::clamp(v, 0, 255));
        };
        const uint32_t old = *p;
        *p = 0xFF000000u | (mix((old >> 16) & 0xFF, r) << 16) | (mix((old >> 8) & 0xFF, g) << 8) |
             mix(old & 0xFF, b);
    }
};

}  // namespace

void CTGraphics::DrawLine(const VirtualLayerInfo& layer, int x0, int y0, int x1, int y1, COLORREF colour,
                          const LayerClip& clip) const
{
    if (!layer.pixels || layer.width <= 0 || layer.height <= 0)
        return;
    const LineDrawerTarget t{layer, clip, uint32_t(GetRValue(colour)), uint32_t(GetGValue(colour)),
                             uint32_t(GetBValue(colour))};
    t.Exact(x0, y0);
    const int64_t dx = int64_t(x1) - x0;
    const int64_t dy = int64_t(y1) - y0;
    // Along x when the line is flatter than 45 degrees, else along y; the
    // walk runs over the major coordinate from the smaller end, the minor
    // one as (major, minor) below and mapped back by `put`.
    const bool alongX = std::llabs(dy) < std::llabs(dx);
    int64_t a0 = alongX ? x0 : y0, b0 = alongX ? y0 : x0;  // major, minor of the start
    int64_t a1 = alongX ? x1 : y1, b1 = alongX ? y1 : x1;
    if (a1 < a0) {
        std::swap(a0, a1);
        std::swap(b0, b1);
    }
    const int64_t extent = alongX ? int64_t(layer.width) - layer.reserved1 : int64_t(layer.height) - layer.reserved2;
    const int64_t firstInside = alongX ? -int64_t(layer.reserved1) : -int64_t(layer.reserved2);
    const auto blend = [&](int64_t major, int64_t minor, float keep) {
        if (alongX)
            t.Blend(major, minor, keep);
        else
            t.Blend(minor, major, keep);
    };
    if (a1 != a0) {
        const float slope = float(b1 - b0) / float(a1 - a0);
        int64_t a = a0 + 1;
        float pos = float(b0) + slope;
        // Columns (rows) before the buffer are skipped with their steps, so
        // the visible part stays on the line.
        if (a < firstInside) {
            pos += slope * float(firstInside - a);
            a = firstInside;
        }
        const int64_t stop = std::min(a1, extent);
        for (; a < stop; ++a, pos += slope) {
            const float m = std::floor(pos);
            const float f = pos - m;
            blend(a, int64_t(m), f);
            blend(a, int64_t(m) + 1, 1.0f - f);
        }
    }
    const int64_t endMajor = std::min(a1, extent);
    if (alongX)
        t.Exact(endMajor, b1);
    else
        t.Exact(b1, endMajor);
}

void DrawLayerPolyline(const VirtualLayerInfo& layer, const QPoint* points, int count, COLORREF colour,
                       const LayerClip& clip)
{
    if (!layer.pixels || layer.width <= 0 || layer.height <= 0 || !points || count < 2)
        return;
    static thread_local QVector<QPoint> pixels;
    pixels.clear();
    for (int i = 1; i < count; ++i)
        paint::AppendLinePixels(pixels, points[i - 1], points[i]);
    const LineDrawerTarget t{layer, clip, uint32_t(GetRValue(colour)), uint32_t(GetGValue(colour)),
                             uint32_t(GetBValue(colour))};
    for (const QPoint& p : pixels)
        t.Exact(p.x(), p.y());
}

int WriteRowBehind(const VirtualLayerInfo& layer, QPoint offset, int xFrom, int xTo, int y, COLORREF colour,
                   COLORREF back, int style, const QRegion* clip)
{
    const uint32_t backRgb = (GetRValue(back) << 16) | (GetGValue(back) << 8) | GetBValue(back);
    const uint32_t pen = 0xFF000000u | (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
    const int row = y + offset.y();
    // The clip's spans on this row, found once instead of a lookup per pixel.
    std::vector<std::pair<int, int>> spans;
    if (clip)
        for (const QRect& r : *clip)
            if (row >= r.top() && row <= r.bottom())
                spans.emplace_back(r.left(), r.right() + 1);
    const auto inClip = [&](int col) {
        for (const auto& [from, to] : spans)
            if (col >= from && col < to)
                return true;
        return false;
    };
    const bool rowInside = layer.pixels && row >= 0 && row < layer.height && (!clip || !spans.empty());
    int visited = 0;
    for (int x = xFrom; x < xTo; ++x, ++visited) {
        if (!rowInside || (style == 2 && (x - xFrom) % 6 >= 3))
            continue;
        const int col = x + offset.x();
        if (col < 0 || col >= layer.width || (clip && !inClip(col)))
            continue;
        uint32_t* pixel = reinterpret_cast<uint32_t*>(layer.pixels + size_t(row) * size_t(layer.width) * 4) + col;
        if ((*pixel & 0xFFFFFFu) == backRgb)
            *pixel = pen;
    }
    return visited;
}

bool PainterClipRegion(const paint::Dc* dc, QRegion& region)
{
    if (!dc || !dc->painter() || !dc->painter()->hasClipping())
        return false;
    region = dc->painter()->deviceTransform().map(dc->painter()->clipRegion());
    return true;
}
