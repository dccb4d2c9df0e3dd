#pragma once
// A rectangle with the drawing code's edge rule: left and top are inside,
// right and bottom are the first column and row outside. QRect's right() and
// bottom() are inside, so conversions go through width and height only.

#include <QPoint>
#include <QRect>

#include <algorithm>
#include <cstdint>

namespace paint {

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    constexpr Rect() = default;
    constexpr Rect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}

    static Rect FromQRect(const QRect& r) { return Rect(r.x(), r.y(), r.x() + r.width(), r.y() + r.height()); }
    QRect ToQRect() const { return QRect(left, top, Width(), Height()); }

    constexpr int32_t Width() const { return right - left; }
    constexpr int32_t Height() const { return bottom - top; }
    constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
    constexpr bool Contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool Contains(const QPoint& p) const { return Contains(p.x(), p.y()); }
    constexpr QPoint TopLeft() const { return QPoint(left, top); }

    constexpr void Offset(int32_t dx, int32_t dy) { left += dx; right += dx; top += dy; bottom += dy; }
    constexpr void Deflate(int32_t dx, int32_t dy) { left += dx; right -= dx; top += dy; bottom -= dy; }
    constexpr void Inflate(int32_t dx, int32_t dy) { Deflate(-dx, -dy); }
    Rect Intersected(const Rect& o) const
    {
        Rect r(std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom));
        return r.IsEmpty() ? Rect() : r;
    }

    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace paint
