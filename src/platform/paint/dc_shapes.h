#pragma once
// Shapes drawn through a Dc that keep its pixel rules: a polyline with the
// pixels of a LineTo chain, a rectangle with rounded corners and an
// elliptic arc. They use the Dc's current pen.

#include "platform/colorref.h"
#include "platform/paint/dc.h"
#include "platform/paint/gdi_rect.h"

#include <QPoint>
#include <QPointF>
#include <QVector>

#include <optional>

namespace paint {

// Bresenham: every pixel from `from` up to, not including, `to`.
void AppendLinePixels(QVector<QPoint>& out, QPoint from, QPoint to);

// One-pixel points in `colour`, aliased, through the painter's clip and
// raster operation; set straight in the image when the painter only moves
// and clips. `clip`, when given, keeps the painter's clip for the next call
// (a Dc's own, see PixelClip).
void SetPixels(QPainter* painter, COLORREF colour, const QVector<QPoint>& pixels, PixelClip* clip = nullptr);

// The one-pixel column at x from y0 up to, not including, y1, opaque, set
// straight in the image when the painter only moves and clips (the raster
// engine fills a tall column a row at a time); false, nothing drawn, when
// the caller must draw through the painter.
bool SetColumnPixels(QPainter* painter, COLORREF colour, int x, int y0, int y1, PixelClip* clip = nullptr);

// The same for the row at y from x0 up to, not including, x1.
bool SetRowPixels(QPainter* painter, COLORREF colour, int x0, int x1, int y, PixelClip* clip = nullptr);

// The pixels from + i * step for i in [first, end) whose (i - first) % period
// is below `on` (dots and dashes along a row or column), opaque, set
// straight in the image as SetColumnPixels does; false, nothing drawn, when
// the caller must draw through the painter.
bool SetPatternPixels(QPainter* painter, COLORREF colour, QPoint from, QPoint step, int first, int end, int period,
                      int on, PixelClip* clip = nullptr);

// The dashed one-pixel line a one-pixel pen with flat caps and the dash
// pattern (period, on) in pixels strokes between `from` and `to` through an
// aliased painter, set straight in the image with the raster engine's
// pixels, as SetColumnPixels does; fromPixel and toPixel are the pixels of
// the line's ends. False, nothing drawn, when the caller must draw through
// the painter.
bool SetDashedLinePixels(QPainter* painter, COLORREF colour, QPointF from, QPointF to, QPoint fromPixel, QPoint toPixel,
                         int period, int on, PixelClip* clip = nullptr);

// An opaque 32-bit source's part `source` combined by exclusive or with the
// image's pixels from `at` on, as the raster engine's source-xor-destination
// copy does, set straight in the image when the painter only moves and clips
// to one rectangle; false, nothing drawn, otherwise.
bool XorImagePixels(QPainter* painter, QPoint at, const QImage& src, const QRect& source, PixelClip* clip = nullptr);

// Connected segments in the pen, aliased; the last point's pixel is left
// out, as in a LineTo chain. One pixel call for a 1-pixel solid pen; with
// the Dc's anti-aliasing on, segment by segment smoothed. The current
// position is kept.
void Polyline(Dc& dc, const QPoint* points, int count);

// A rectangle with corners rounded by an ellipse of cornerW x cornerH:
// outline in the pen, interior with `fill` (none: left alone). A 2 x 2
// corner only trims the outline's corner pixels.
void RoundRect(Dc& dc, const Rect& rect, int cornerW, int cornerH, std::optional<COLORREF> fill);

// Counter-clockwise arc of the ellipse bounded by rect, from the ray through
// `start` to the ray through `end` (both from the centre); the same two
// points give the whole ellipse.
void Arc(Dc& dc, const Rect& rect, QPoint start, QPoint end);

// The outline of the ellipse bounded by rect (right and bottom edges
// excluded) in the pen, aliased; the interior is left alone.
void Ellipse(Dc& dc, const Rect& rect);

}  // namespace paint
