#include "chart/kline/kline_line_drawer.h"

#include "platform/paint/dc_shapes.h"

#include <QPainter>
#include <QVector>

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// old x keep + colour x (1 - keep), per channel, each product truncated and
// the sum held to 0..255: the four channels at once, with the same single
// precision products as one channel at a time.
inline uint32_t BlendPixel(uint32_t old, __m128 colour, float keep)
{
    const float put = 1.0f - keep;
    const __m128i zero = _mm_setzero_si128();
    __m128i channels = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(old)), zero);
    channels = _mm_unpacklo_epi16(channels, zero);
    const __m128i kept = _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(channels), _mm_set1_ps(keep)));
    const __m128i added = _mm_cvttps_epi32(_mm_mul_ps(colour, _mm_set1_ps(put)));
    __m128i sum = _mm_add_epi32(kept, added);
    sum = _mm_packs_epi32(sum, sum);
    sum = _mm_packus_epi16(sum, sum);
    return 0xFF000000u | uint32_t(_mm_cvtsi128_si32(sum));
}

// Two pixels side by side in a row, the first kept by keepFirst, the second
// by keepSecond: BlendPixel on each, with one load and one store.
inline void BlendPair(uint32_t* p, __m128 colour, float keepFirst, float keepSecond)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i bytes = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
    const __m128 first = _mm_cvtepi32_ps(_mm_unpacklo_epi16(bytes, zero));
    const __m128 second = _mm_cvtepi32_ps(_mm_unpackhi_epi16(bytes, zero));
    const __m128i sumFirst =
        _mm_add_epi32(_mm_cvttps_epi32(_mm_mul_ps(first, _mm_set1_ps(keepFirst))),
                      _mm_cvttps_epi32(_mm_mul_ps(colour, _mm_set1_ps(1.0f - keepFirst))));
    const __m128i sumSecond =
        _mm_add_epi32(_mm_cvttps_epi32(_mm_mul_ps(second, _mm_set1_ps(keepSecond))),
                      _mm_cvttps_epi32(_mm_mul_ps(colour, _mm_set1_ps(1.0f - keepSecond))));
    __m128i both = _mm_packs_epi32(sumFirst, sumSecond);
    both = _mm_packus_epi16(both, both);
    both = _mm_or_si128(both, _mm_set1_epi32(int(0xFF000000u)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), both);
}

struct LineDrawerTarget {
    const VirtualLayerInfo& layer;
    const LayerClip& clip;
    uint32_t r, g, b;
    __m128 colour;  // b, g, r, 0 as the pixel holds them

    LineDrawerTarget(const VirtualLayerInfo& l, const LayerClip& c, COLORREF rgb)
        : layer(l), clip(c), r(GetRValue(rgb)), g(GetGValue(rgb)), b(GetBValue(rgb)),
          colour(_mm_setr_ps(float(b), float(g), float(r), 0.0f))
    {
    }

    // Checked: null outside the buffer or the clip.
    uint32_t* At(int64_t x, int64_t y) const
    {
        const int64_t col = x + layer.reserved1;
        const int64_t row = y + layer.reserved2;
        if (col < 0 || row < 0 || col >= layer.width || row >= layer.height || !clip.Contains(int(col), int(row)))
            return nullptr;
        return Unchecked(x, y);
    }
    // For a pixel known to be inside both.
    uint32_t* Unchecked(int64_t x, int64_t y) const
    {
        const int64_t col = x + layer.reserved1;
        const int64_t row = y + layer.reserved2;
        return reinterpret_cast<uint32_t*>(layer.pixels + size_t(row) * size_t(layer.width) * 4) + col;
    }

    void Exact(int64_t x, int64_t y) const
    {
        if (uint32_t* p = At(x, y))
            *p = 0xFF000000u | (r << 16) | (g << 8) | b;
    }

    template <bool Checked>
    void Blend(int64_t x, int64_t y, float keep) const
    {
        uint32_t* p = Checked ? At(x, y) : Unchecked(x, y);
        if (Checked && !p)
            return;
        *p = BlendPixel(*p, colour, keep);
    }

    // Whether every pixel of the rectangle (pane coordinates, inclusive)
    // lies inside the buffer and the clip, so the walk needs no checks.
    bool Holds(int64_t left, int64_t top, int64_t right, int64_t bottom) const
    {
        const int64_t l = left + layer.reserved1, r = right + layer.reserved1;
        const int64_t t = top + layer.reserved2, btm = bottom + layer.reserved2;
        if (l < 0 || t < 0 || r >= layer.width || btm >= layer.height)
            return false;
        if (!clip.region)
            return true;
        return clip.single && clip.bounds.contains(QRect(QPoint(int(l), int(t)), QPoint(int(r), int(btm))));
    }
};

// The steps between the two ends: per step the two pixels that straddle the
// exact position along the minor axis.
template <bool Checked, bool AlongX>
void WalkLine(const LineDrawerTarget& t, int64_t a, int64_t stop, float pos, float slope)
{
    for (; a < stop; ++a, pos += slope) {
        const float m = std::floor(pos);
        const float f = pos - m;
        if (AlongX) {
            t.Blend<Checked>(a, int64_t(m), f);
            t.Blend<Checked>(a, int64_t(m) + 1, 1.0f - f);
        } else if (!Checked) {
            BlendPair(t.Unchecked(int64_t(m), a), t.colour, f, 1.0f - f);
        } else {
            t.Blend<Checked>(int64_t(m), a, f);
            t.Blend<Checked>(int64_t(m) + 1, a, 1.0f - f);
        }
    }
}

}  // namespace

void CTGraphics::DrawLine(const VirtualLayerInfo& layer, int x0, int y0, int x1, int y1, COLORREF colour,
                          const LayerClip& clip) const
{
    if (!layer.pixels || layer.width <= 0 || layer.height <= 0)
        return;
    const LineDrawerTarget t(layer, clip, colour);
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
        // The rounding of the summed position stays well within two pixels
        // of the ends' span on the minor axis.
        const int64_t minorLow = std::min(b0, b1) - 2, minorHigh = std::max(b0, b1) + 3;
        const bool inside = alongX ? t.Holds(a, minorLow, stop, minorHigh) : t.Holds(minorLow, a, minorHigh, stop);
        if (alongX) {
            if (inside)
                WalkLine<false, true>(t, a, stop, pos, slope);
            else
                WalkLine<true, true>(t, a, stop, pos, slope);
        } else {
            if (inside)
                WalkLine<false, false>(t, a, stop, pos, slope);
            else
                WalkLine<true, false>(t, a, stop, pos, slope);
        }
    }
    const int64_t endMajor = std::min(a1, extent);
    if (alongX)
        t.Exact(endMajor, b1);
    else
        t.Exact(b1, endMajor);
}

LayerFills::LayerFills(paint::Dc* dc, const VirtualLayerInfo* layer, const QRegion* clip)
    : m_dc(dc), m_layer(layer && layer->pixels && layer->width > 0 && layer->height > 0 ? layer : nullptr),
      m_clip(clip)
{
}

void LayerFills::Fill(const paint::Rect& rect, COLORREF colour)
{
    if (rect.IsEmpty())
        return;
    if (!m_layer) {
        m_dc->FillSolidRect(rect, colour);
        return;
    }
    const uint32_t pixel = 0xFF000000u | (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
    const QRect area = rect.ToQRect().translated(m_layer->reserved1, m_layer->reserved2) &
                       QRect(0, 0, m_layer->width, m_layer->height);
    const auto fill = [&](const QRect& r) {
        if (r.isEmpty())
            return;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            uint32_t* row = reinterpret_cast<uint32_t*>(m_layer->pixels + size_t(y) * size_t(m_layer->width) * 4);
            std::fill(row + r.left(), row + r.right() + 1, pixel);
        }
    };
    if (!m_clip) {
        fill(area);
        return;
    }
    for (const QRect& r : *m_clip)
        fill(area & r);
}

void LayerFills::Line(QPoint from, QPoint to, COLORREF colour)
{
    if (from == to)
        return;
    if (m_dc->GetAntialias() || (from.x() != to.x() && from.y() != to.y())) {
        m_dc->SelectPen(paint::Pen{paint::PenStyle::Solid, 1, colour});
        m_dc->MoveTo(from.x(), from.y());
        m_dc->LineTo(to.x(), to.y());
        return;
    }
    // [first, last) of the pixels from a towards b, b left out.
    const auto span = [](int a, int b) { return b < a ? std::pair(b + 1, a + 1) : std::pair(a, b); };
    if (from.y() == to.y()) {
        const auto [x0, x1] = span(from.x(), to.x());
        Fill(paint::Rect(x0, from.y(), x1, from.y() + 1), colour);
    } else {
        const auto [y0, y1] = span(from.y(), to.y());
        Fill(paint::Rect(from.x(), y0, from.x() + 1, y1), colour);
    }
}

void LayerFills::Frame(const paint::Rect& r, COLORREF colour)
{
    if (r.IsEmpty())
        return;
    Fill(paint::Rect(r.left, r.top, r.right, r.top + 1), colour);
    Fill(paint::Rect(r.left, r.bottom - 1, r.right, r.bottom), colour);
    Fill(paint::Rect(r.left, r.top, r.left + 1, r.bottom), colour);
    Fill(paint::Rect(r.right - 1, r.top, r.right, r.bottom), colour);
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
    const LineDrawerTarget t(layer, clip, colour);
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
