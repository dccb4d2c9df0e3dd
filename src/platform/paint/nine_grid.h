#pragma once
// Nine-grid drawing of a skin picture: the four corners (cx wide, cy high)
// are copied unscaled, the edges stretched along their edge only, the centre
// both ways. Nearest-neighbour scaling, as the skins were drawn for it.

#include <QImage>
#include <QRect>

namespace paint {

// The picture (src's srcRect, corners applied) as an image of dst's size.
QImage NineGridImage(const QImage& src, const QRect& srcRect, int width, int height, int cx, int cy);

}  // namespace paint
