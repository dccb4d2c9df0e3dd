#pragma once
// One line of cell text drawn from what a painter keeps between paints: the
// laid-out line, a picture of the whole text blended over its fill, or the
// pictures of a price's glyphs. The grid's cells and the tick lists repaint
// the same few texts at every tick; each of these ways gives the pixels of
// drawing the text, and the drawing layer is the fallback for anything
// else (several lines, an opaque background, a text that does not fit).

#include "platform/colorref.h"
#include "platform/paint/dc.h"
#include "ui/grid/grid_price_glyphs.h"
#include "ui/grid/grid_text_cache.h"
#include "ui/grid/grid_text_image_cache.h"

#include <QRect>
#include <QString>

#include <cstdint>

class QPainter;

// What was filled under a text: one solid colour over a rectangle.
struct GridTextUnder {
    QRect rect;
    COLORREF colour = 0;
};

// The caches a painter keeps. pictures may be null (no whole-text
// pictures); addPictures lets this paint make new ones.
struct GridKeptText {
    GridTextCache& lines;
    GridPriceGlyphs& glyphs;
    GridTextImageCache* pictures = nullptr;
    bool addPictures = false;
};

// Whether a picture blended for whole device pixels lands on the painter's
// device exactly as the glyphs would: raster, plain source-over, and a
// whole-number scale and offset. Gives the pixel ratio, or 0.
int GridPixelRatioForPictures(const QPainter* p);

// The text in rect with the DT_* format in the dc's font and text colour;
// under, when given, is the solid fill beneath it.
void DrawKeptText(paint::Dc* dc, const GridKeptText& kept, const QString& text, const paint::Rect& rect,
                  uint32_t format, const GridTextUnder* under);
