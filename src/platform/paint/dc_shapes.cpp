#include "platform/paint/dc_shapes.h"

#include "platform/colorref_qcolor.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace paint {

namespace {
// The pixels of a one-pixel segment from its start up to, not including,
// its end, each handed to f.
template <typename F>
void WalkLinePixels(QPoint from, QPoint to, F&& f)
{
    const int dx = std::abs(to.x() - from.x()), sx = from.x() < to.x() ? 1 : -1;
    const int dy = -std::abs(to.y() - from.y()), sy = from.y() < to.y() ? 1 : -1;
    int err = dx + dy;
    int cx = from.x(), cy = from.y();
    while (!(cx == to.x() && cy == to.y())) {
        f(cx, cy);
        const int e2 = 2 * err;
        if (e2 >= dy) { err += dy; cx += sx; }
        if (e2 <= dx) { err += dx; cy += sy; }
    }
}

// Opaque one-pixel points set straight in a 32-bit image, as an aliased
// drawPoints would set them, when the painter only moves and clips: the
// raster engine's per-point path dominated a long curve. Valid only when
// the painter does nothing else; otherwise the caller draws through it.
class ImagePixelWriter {
public:
    ImagePixelWriter(QPainter& painter, COLORREF colour, PixelClip* kept)
    {
        QPaintDevice* device = painter.device();
        if (!device || device->devType() != QInternal::Image)
            return;
        auto* image = static_cast<QImage*>(device);
        const QImage::Format format = image->format();
        if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
            format != QImage::Format_ARGB32_Premultiplied)
            return;
        const QTransform& t = painter.worldTransform();
        if (painter.compositionMode() != QPainter::CompositionMode_SourceOver || painter.opacity() != 1.0 ||
            t.type() > QTransform::TxTranslate || image->devicePixelRatio() != 1.0 || t.dx() != std::floor(t.dx()) ||
            t.dy() != std::floor(t.dy()))
            return;
        m_offset = QPoint(int(t.dx()), int(t.dy()));
        // Most clips are one rectangle: no region arithmetic then, which
        // cost more than a short line's pixels.
        m_bounds = image->rect();
        if (painter.hasClipping()) {
            const QRectF bounds = kept ? painter.clipBoundingRect() : QRectF();
            if (kept && kept->known && kept->offset == m_offset && kept->bounds == bounds) {
                m_bounds &= kept->device;
                Finish(*image, colour);
                return;
            }
            const QRegion clip = painter.clipRegion();
            if (clip.rectCount() <= 1) {
                const QRect device = clip.boundingRect().translated(m_offset);
                m_bounds &= device;
                if (kept && !device.isEmpty())
                    *kept = {true, bounds, m_offset, device};
            } else {
                const QRegion inside = clip.translated(m_offset) & QRegion(m_bounds);
                m_bounds = inside.boundingRect();
                m_single = inside.rectCount() <= 1;
                if (!m_single)
                    m_rects.assign(inside.begin(), inside.end());
            }
        }
        Finish(*image, colour);
    }
    bool Valid() const { return m_valid; }
    // Whether any pixel of the segment from a to b can lie in the clip: a
    // partial repaint's clip leaves most of a long curve's segments out.
    bool MayTouch(QPoint a, QPoint b) const
    {
        const int left = std::min(a.x(), b.x()) + m_offset.x(), right = std::max(a.x(), b.x()) + m_offset.x();
        const int top = std::min(a.y(), b.y()) + m_offset.y(), bottom = std::max(a.y(), b.y()) + m_offset.y();
        const auto meets = [&](const QRect& r) {
            return left <= r.right() && right >= r.left() && top <= r.bottom() && bottom >= r.top();
        };
        if (!meets(m_bounds))
            return false;
        return m_single || std::any_of(m_rects.begin(), m_rects.end(), meets);
    }
    void operator()(int x, int y)
    {
        x += m_offset.x();
        y += m_offset.y();
        if (x < m_bounds.left() || x > m_bounds.right() || y < m_bounds.top() || y > m_bounds.bottom() ||
            (!m_single && !InRects(x, y)))
            return;
        reinterpret_cast<QRgb*>(m_bits + y * m_stride)[x] = m_value;
    }
    // The pixels of the segment from a up to, not including, b; without a
    // test per pixel when the segment lies inside a one-rectangle clip.
    void Segment(QPoint a, QPoint b)
    {
        const int left = std::min(a.x(), b.x()) + m_offset.x(), right = std::max(a.x(), b.x()) + m_offset.x();
        const int top = std::min(a.y(), b.y()) + m_offset.y(), bottom = std::max(a.y(), b.y()) + m_offset.y();
        if (!m_single || left < m_bounds.left() || right > m_bounds.right() || top < m_bounds.top() ||
            bottom > m_bounds.bottom()) {
            WalkLinePixels(a, b, *this);
            return;
        }
        // The walk above without its branches: a slanted line's steps
        // alternate unpredictably. It takes max(|dx|, |dy|) steps.
        const int adx = std::abs(b.x() - a.x()), ady = -std::abs(b.y() - a.y());
        const qsizetype sx = a.x() < b.x() ? 4 : -4, sy = a.y() < b.y() ? m_stride : -m_stride;
        uchar* p = m_bits + qsizetype(a.y() + m_offset.y()) * m_stride + qsizetype(a.x() + m_offset.x()) * 4;
        const QRgb value = m_value;
        int err = adx + ady;
        for (int i = 0, n = std::max(adx, -ady); i < n; ++i) {
            *reinterpret_cast<QRgb*>(p) = value;
            const int e2 = 2 * err;
            const bool mx = e2 >= ady, my = e2 <= adx;
            err += (mx ? ady : 0) + (my ? adx : 0);
            p += (mx ? sx : 0) + (my ? sy : 0);
        }
    }
    // The pixels of a rectangle: a straight line's row or column.
    void Box(QRect r)
    {
        r = r.translated(m_offset) & m_bounds;
        if (r.isEmpty())
            return;
        if (m_single) {
            FillBox(r);
            return;
        }
        // The clip's rectangles do not overlap: each one's part, once.
        for (const QRect& clip : m_rects)
            FillBox(r & clip);
    }

    // The pixels from + i * step for i in [first, end) with (i - first) %
    // period below on; without a test per pixel when the run lies inside
    // a one-rectangle clip.
    void Pattern(QPoint from, QPoint step, int first, int end, int period, int on)
    {
        if (first >= end)
            return;
        const QPoint a = from + step * first + m_offset, b = from + step * (end - 1) + m_offset;
        const bool inside = m_single && std::min(a.x(), b.x()) >= m_bounds.left() &&
                            std::max(a.x(), b.x()) <= m_bounds.right() && std::min(a.y(), b.y()) >= m_bounds.top() &&
                            std::max(a.y(), b.y()) <= m_bounds.bottom();
        if (!inside) {
            for (int start = first; start < end; start += period)
                for (int i = start, stop = std::min(end, start + on); i < stop; ++i)
                    (*this)(from.x() + i * step.x(), from.y() + i * step.y());
            return;
        }
        const qsizetype stride = qsizetype(step.y()) * m_stride + qsizetype(step.x()) * 4;
        uchar* const origin = m_bits + qsizetype(from.y() + m_offset.y()) * m_stride + qsizetype(from.x() + m_offset.x()) * 4;
        for (int start = first; start < end; start += period)
            for (int i = start, stop = std::min(end, start + on); i < stop; ++i)
                *reinterpret_cast<QRgb*>(origin + qsizetype(i) * stride) = m_value;
    }

    // A dashed one-pixel line between two points as the raster engine's
    // aliased stroker draws it for a one-pixel pen: a step along the major
    // axis per pixel, the minor one in 16.16 fixed point from the ends in
    // 26.6, the j-th pixel from the start on when j % period < on. False,
    // nothing drawn, unless both ends' pixels lie inside a one-rectangle
    // clip (the stroker clips the line first otherwise) and the line is
    // longer than its rounding.
    bool DashedLine(QPointF from, QPointF to, QPoint fromPixel, QPoint toPixel, int period, int on)
    {
        // An end a pixel outside the clip leaves the stroker's line as it
        // is; none at negative coordinates, which its 26.6 rounding cuts
        // towards zero.
        QRect near = m_bounds.adjusted(-1, -1, 1, 1);
        near.setLeft(std::max(0, near.left()));
        near.setTop(std::max(0, near.top()));
        // 16.16 fixed point holds coordinates below 2^15.
        near.setRight(std::min(near.right(), (1 << 14) - 1));
        near.setBottom(std::min(near.bottom(), (1 << 14) - 1));
        if (!m_single || !near.contains(fromPixel + m_offset) || !near.contains(toPixel + m_offset))
            return false;
        const auto f26 = [](qreal v) { return int(v * 64.); };
        int x1 = f26(from.x() + m_offset.x()), y1 = f26(from.y() + m_offset.y());
        int x2 = f26(to.x() + m_offset.x()), y2 = f26(to.y() + m_offset.y());
        if (x1 == x2 && y1 == y2)
            return false;
        const bool vertical = std::abs(x2 - x1) < std::abs(y2 - y1);
        if (vertical) {
            std::swap(x1, y1);
            std::swap(x2, y2);
        }
        // Walked from the smaller major coordinate; the pattern runs from
        // the line's own start.
        const bool swapped = x1 > x2;
        if (swapped) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        const int inc = int((int64_t(y2 - y1) * 65536) / (x2 - x1));
        const int first = (x1 + 32) >> 6, end = (x2 + 32) >> 6;
        if (first == end)
            return true;
        int minor = y1 * 1024 + (((first * 64) + (inc > 0 ? 32 : 0) - x1) * inc >> 6);
        const int n = end - first;
        // j % period, stepped: forwards from the start, or backwards from
        // the last pixel's.
        int phase = swapped ? (n - 1) % period : 0;
        const int back = swapped ? period - 1 : 1;
        for (int k = 0; k < n; ++k, minor += inc) {
            if (phase < on) {
                const int major = first + k, other = minor >> 16;
                // The pixels lie between the ends; tested all the same.
                (*this)((vertical ? other : major) - m_offset.x(), (vertical ? major : other) - m_offset.y());
            }
            phase += back;
            if (phase >= period)
                phase -= period;
        }
        return true;
    }

    // The source's pixels combined by exclusive or with those at `at`
    // onwards (opaque both); false when the clip is not one rectangle.
    bool XorImage(QPoint at, const QImage& src, const QRect& source)
    {
        if (!m_single)
            return false;
        const QRect to = QRect(at + m_offset, source.size()) & m_bounds;
        const QPoint shift = source.topLeft() - at - m_offset;
        for (int y = to.top(); y <= to.bottom(); ++y) {
            auto* d = reinterpret_cast<QRgb*>(m_bits + qsizetype(y) * m_stride) + to.left();
            const auto* f = reinterpret_cast<const QRgb*>(src.constScanLine(y + shift.y())) + to.left() + shift.x();
            for (int x = 0, w = to.width(); x < w; ++x)
                d[x] = (d[x] ^ f[x]) | 0xFF000000u;
        }
        return true;
    }

private:
    void Finish(QImage& image, COLORREF colour)
    {
        m_value = platform::ToQColor(colour).rgb() | 0xFF000000u;
        m_bits = image.bits();
        m_stride = image.bytesPerLine();
        m_valid = true;
    }

    void FillBox(const QRect& r)
    {
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::fill_n(reinterpret_cast<QRgb*>(m_bits + qsizetype(y) * m_stride) + r.left(), r.width(), m_value);
    }

    // The clip's rectangles, the one hit last tried first: neighbouring
    // pixels of a line mostly fall in the same one.
    bool InRects(int x, int y)
    {
        const auto in = [x, y](const QRect& r) {
            return x >= r.left() && x <= r.right() && y >= r.top() && y <= r.bottom();
        };
        if (in(m_rects[m_last]))
            return true;
        for (size_t i = 0; i < m_rects.size(); ++i)
            if (in(m_rects[i])) {
                m_last = i;
                return true;
            }
        return false;
    }

    bool m_valid = false;
    bool m_single = true;
    QPoint m_offset;
    QRect m_bounds;
    std::vector<QRect> m_rects;
    size_t m_last = 0;
    QRgb m_value = 0;
    uchar* m_bits = nullptr;
    qsizetype m_stride = 0;
};
}  // namespace

void AppendLinePixels(QVector<QPoint>& out, QPoint from, QPoint to)
{
    WalkLinePixels(from, to, [&](int x, int y) { out.append(QPoint(x, y)); });
}

void SetPixels(QPainter* painter, COLORREF colour, const QVector<QPoint>& pixels, PixelClip* clip)
{
    if (!painter || pixels.isEmpty())
        return;
    if (ImagePixelWriter writer(*painter, colour, clip); writer.Valid()) {
        for (const QPoint& p : pixels)
            writer(p.x(), p.y());
        return;
    }
    painter->save();
    painter->setPen(QPen(platform::ToQColor(colour), 1));
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->drawPoints(pixels.constData(), static_cast<int>(pixels.size()));
    painter->restore();
}

bool SetColumnPixels(QPainter* painter, COLORREF colour, int x, int y0, int y1, PixelClip* clip)
{
    ImagePixelWriter writer(*painter, colour, clip);
    if (!writer.Valid())
        return false;
    if (y0 < y1)
        writer.Box(QRect(x, y0, 1, y1 - y0));
    return true;
}

bool SetRowPixels(QPainter* painter, COLORREF colour, int x0, int x1, int y, PixelClip* clip)
{
    ImagePixelWriter writer(*painter, colour, clip);
    if (!writer.Valid())
        return false;
    if (x0 < x1)
        writer.Box(QRect(x0, y, x1 - x0, 1));
    return true;
}

bool SetPatternPixels(QPainter* painter, COLORREF colour, QPoint from, QPoint step, int first, int end, int period,
                      int on, PixelClip* clip)
{
    ImagePixelWriter writer(*painter, colour, clip);
    if (!writer.Valid())
        return false;
    writer.Pattern(from, step, first, end, std::max(1, period), on);
    return true;
}

bool SetDashedLinePixels(QPainter* painter, COLORREF colour, QPointF from, QPointF to, QPoint fromPixel, QPoint toPixel,
                         int period, int on, PixelClip* clip)
{
    if (painter->renderHints() & QPainter::Antialiasing)
        return false;
    ImagePixelWriter writer(*painter, colour, clip);
    return writer.Valid() && writer.DashedLine(from, to, fromPixel, toPixel, std::max(1, period), on);
}

bool XorImagePixels(QPainter* painter, QPoint at, const QImage& src, const QRect& source, PixelClip* clip)
{
    QPaintDevice* device = painter->device();
    if (src.format() != QImage::Format_RGB32 || !src.rect().contains(source) || !device ||
        device->devType() != QInternal::Image || static_cast<QImage*>(device)->format() != QImage::Format_RGB32)
        return false;
    ImagePixelWriter writer(*painter, 0, clip);
    return writer.Valid() && writer.XorImage(at, src, source);
}

void Polyline(Dc& dc, const QPoint* points, int count)
{
    QPainter* painter = dc.painter();
    const Pen& pen = dc.GetPen();
    if (!painter || !points || count < 2 || pen.style == PenStyle::Null)
        return;
    if (pen.width > 1 || pen.style != PenStyle::Solid || dc.GetAntialias()) {
        const QPoint kept = dc.MoveTo(points[0].x(), points[0].y());
        for (int i = 1; i < count; ++i)
            dc.LineTo(points[i].x(), points[i].y());
        dc.MoveTo(kept.x(), kept.y());
        return;
    }
    if (ImagePixelWriter writer(*painter, pen.color, dc.pixelClip()); writer.Valid()) {
        for (int i = 1; i < count; ++i)
            if (writer.MayTouch(points[i - 1], points[i]))
                writer.Segment(points[i - 1], points[i]);
        return;
    }
    static thread_local QVector<QPoint> pixels;
    pixels.clear();
    for (int i = 1; i < count; ++i)
        AppendLinePixels(pixels, points[i - 1], points[i]);
    if (pixels.isEmpty())
        return;
    painter->save();
    painter->setPen(QPen(platform::ToQColor(pen.color), 1));
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->drawPoints(pixels.constData(), static_cast<int>(pixels.size()));
    painter->restore();
}

void RoundRect(Dc& dc, const Rect& r, int cornerW, int cornerH, std::optional<COLORREF> fill)
{
    QPainter* painter = dc.painter();
    if (!painter || r.IsEmpty())
        return;
    const Pen& pen = dc.GetPen();
    if (cornerW <= 2 && cornerH <= 2) {
        const int w = pen.style == PenStyle::Null ? 0 : 1;
        if (fill) {
            Rect inner = r;
            inner.Deflate(w, w);
            dc.FillSolidRect(inner, *fill);
        }
        if (w == 0)
            return;
        const int t = cornerW == 2 && cornerH == 2 && r.Width() > 2 && r.Height() > 2 ? 1 : 0;
        dc.FillSolidRect(Rect(r.left + t, r.top, r.right - t, r.top + 1), pen.color);
        dc.FillSolidRect(Rect(r.left + t, r.bottom - 1, r.right - t, r.bottom), pen.color);
        dc.FillSolidRect(Rect(r.left, r.top + t, r.left + 1, r.bottom - t), pen.color);
        dc.FillSolidRect(Rect(r.right - 1, r.top + t, r.right, r.bottom - t), pen.color);
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    if (pen.style == PenStyle::Null)
        painter->setPen(Qt::NoPen);
    else
        painter->setPen(QPen(platform::ToQColor(pen.color), 0));
    painter->setBrush(fill ? QBrush(platform::ToQColor(*fill)) : QBrush(Qt::NoBrush));
    painter->drawRoundedRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1), cornerW / 2.0, cornerH / 2.0);
    painter->restore();
}

void Arc(Dc& dc, const Rect& r, QPoint start, QPoint end)
{
    QPainter* painter = dc.painter();
    const Pen& pen = dc.GetPen();
    if (!painter || r.IsEmpty() || pen.style == PenStyle::Null)
        return;
    const QPointF centre((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0);
    // Screen y grows downward; Qt's angles, like the arc, grow
    // counter-clockwise, so y is flipped for the angle.
    const auto angle = [&](QPoint p) {
        const double a = std::atan2(centre.y() - p.y(), p.x() - centre.x()) * 180.0 / M_PI;
        return a < 0 ? a + 360.0 : a;
    };
    const double a0 = angle(start);
    double span = angle(end) - a0;
    if (span <= 0)
        span += 360.0;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(platform::ToQColor(pen.color), pen.width <= 1 ? 0 : pen.width));
    painter->setBrush(Qt::NoBrush);
    painter->drawArc(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1), int(std::lround(a0 * 16)),
                     int(std::lround(span * 16)));
    painter->restore();
}

void Ellipse(Dc& dc, const Rect& r)
{
    QPainter* painter = dc.painter();
    const Pen& pen = dc.GetPen();
    if (!painter || r.IsEmpty() || pen.style == PenStyle::Null)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(platform::ToQColor(pen.color), pen.width <= 1 ? 0 : pen.width));
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
    painter->restore();
}

}  // namespace paint
