/*
 * Draws skin bitmaps as nine-grids and holds the scroll-bar skin shared by the process. A draw
 * first builds a picture of the target size, then chooses how it combines with the surface.
 * Readers of the skin get a reference to the one shared object, so what they see changes with the
 * next set or release.
 */
#include "ui/controls/draw_helpers.h"

#include "platform/paint/images.h"
#include "platform/paint/nine_grid.h"

#include <QPainter>

void DrawNineGridBitmap(paint::Dc* dc, const QImage* bitmap, const paint::Rect& dst, const QRect& srcRect,
                        bool alpha, int cx, int cy, bool transparent, COLORREF transparentColor)
{
    if (!dc || !dc->IsValid() || !bitmap || bitmap->isNull() || dst.IsEmpty())
        return;
    QImage picture = paint::NineGridImage(*bitmap, srcRect, dst.Width(), dst.Height(), cx, cy);
    if (picture.isNull())
        return;
    QPainter* p = dc->painter();
    p->save();
    if (transparent) {
        // The colour key takes precedence over alpha; source-over then lets the keyed-out pixels
        // leave the surface as it was.
        picture = paint::ApplyColorKey(picture, transparentColor);
        p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else if (alpha) {
        p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else {
        // Source mode replaces the destination pixels, alpha included, instead of blending.
        p->setCompositionMode(QPainter::CompositionMode_Source);
    }
    p->drawImage(dst.TopLeft(), picture);
    p->restore();
}

namespace {
ScrollBarSkin& Skin()
{
    static ScrollBarSkin skin;
    return skin;
}
}  // namespace

void SetScrollBarSkin(const QImage* bitmap, bool grey)
{
    ReleaseScrollBarSkin();
    ScrollBarSkin& s = Skin();
    s.bitmap = bitmap ? *bitmap : QImage();
    s.set = true;
    if (grey)
        s.colors = {0xD2D2D2, 0xD2D2D2, 0xD2D2D2, 0x737373};
    else
        s.colors = {0xEAE6F9, 0xD6D2F4, 0xC6C1F0, 0x827ED0};
}

bool ReleaseScrollBarSkin()
{
    ScrollBarSkin& s = Skin();
    if (!s.set)
        return false;
    s = ScrollBarSkin();
    return true;
}

const ScrollBarSkin& GetScrollBarSkin() { return Skin(); }
