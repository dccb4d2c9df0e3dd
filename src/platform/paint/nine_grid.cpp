#include "platform/paint/nine_grid.h"

#include <QPainter>

#include <algorithm>

namespace paint {

namespace {

// Splits a length of n source pixels into [0,c) [c,n-c) [n-c,n) and the
// destination of d pixels likewise; corners shrink when either side is
// too small to hold both.
struct Bands {
    int src[4];
    int dst[4];
};

Bands MakeBands(int n, int d, int c)
{
    c = std::clamp(c, 0, n / 2);
    int dc = std::min(c, d / 2);
    return Bands{{0, c, n - c, n}, {0, dc, d - dc, d}};
}

}  // namespace

QImage NineGridImage(const QImage& src, const QRect& srcRect, int width, int height, int cx, int cy)
{
    if (src.isNull() || width <= 0 || height <= 0)
        return {};
    const QRect sr = srcRect.isNull() ? src.rect() : srcRect.intersected(src.rect());
    if (sr.isEmpty())
        return {};
    QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    const Bands bx = MakeBands(sr.width(), width, cx);
    const Bands by = MakeBands(sr.height(), height, cy);
    QPainter p(&out);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            QRect s(sr.x() + bx.src[i], sr.y() + by.src[j], bx.src[i + 1] - bx.src[i], by.src[j + 1] - by.src[j]);
            QRect d(bx.dst[i], by.dst[j], bx.dst[i + 1] - bx.dst[i], by.dst[j + 1] - by.dst[j]);
            if (s.isEmpty() || d.isEmpty())
                continue;
            if (s.size() == d.size())
                p.drawImage(d.topLeft(), src, s);
            else
                p.drawImage(d, src, s);
        }
    }
    return out;
}

}  // namespace paint
