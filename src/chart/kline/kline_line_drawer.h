#pragma once
// CTGraphics: one-pixel anti-aliased straight lines written straight into a
// host layer's pixels (Format_RGB32 rows, top-down). The line is walked
// along its major axis; each step blends the two pixels that straddle the
// exact position with what they hold. The K-line chart uses it for plain
// indicator lines of width 1 when anti-aliasing is on. No pen, no painter,
// no allocation per line.

#include "platform/colorref.h"
#include "platform/paint/dc.h"
#include "ui/virtual/virtual_screen.h"

#include <QRect>
#include <QRegion>

// Where the drawer may write, in buffer pixels: a rectangle list (the
// painter's clip) or everything. The region must outlive the clip.
struct LayerClip {
    const QRegion* region = nullptr;  // null: the whole buffer
    QRect bounds;
    bool single = true;

    LayerClip() = default;
    explicit LayerClip(const QRegion* r) : region(r), bounds(r->boundingRect()), single(r->rectCount() <= 1) {}
    bool Contains(int x, int y) const
    {
        if (!region)
            return true;
        if (!bounds.contains(x, y))
            return false;
        return single || region->contains(QPoint(x, y));
    }
};

class CTGraphics {
public:
    virtual ~CTGraphics() = default;
    // The line from (x0, y0) to (x1, y1), pane coordinates: pixel (x, y) is
    // (x + reserved1, y + reserved2) of the buffer. Nothing outside the
    // buffer or the clip is read or written; both end pixels of a line
    // walked in its own direction get the exact colour.
    void DrawLine(const VirtualLayerInfo& layer, int x0, int y0, int x1, int y1, COLORREF colour,
                  const LayerClip& clip = {}) const;
};

// Solid fills and one-pixel straight pen lines of a paint, written straight
// into the host's layer when the paint goes there (the pixels the painter
// would write: opaque colour, inside the buffer and the clip), else through
// the device context. Pane coordinates, as the context takes them.
class LayerFills {
public:
    // layer null: everything through dc. clip null: the whole buffer.
    LayerFills(paint::Dc* dc, const VirtualLayerInfo* layer, const QRegion* clip);
    // What paint::Dc::FillSolidRect paints.
    void Fill(const paint::Rect& rect, COLORREF colour);
    // What a one-pixel solid pen's MoveTo(from) LineTo(to) paints along a
    // row or a column: every pixel from `from` up to, not including, `to`.
    void Line(QPoint from, QPoint to, COLORREF colour);
    // What paint::Dc::Rectangle paints with no brush and that pen.
    void Frame(const paint::Rect& rect, COLORREF colour);

private:
    paint::Dc* m_dc;
    const VirtualLayerInfo* m_layer;
    const QRegion* m_clip;
};

// The pixels a one-pixel pen's polyline covers (each segment from its start
// up to, not including, its end), written straight into the layer in the
// exact colour, inside the buffer and the clip.
void DrawLayerPolyline(const VirtualLayerInfo& layer, const QPoint* points, int count, COLORREF colour,
                       const LayerClip& clip = {});

// A chart's horizontal row behind what is drawn: pixels [xFrom, xTo) of row
// y (pane coordinates, `offset` the pane's place in the buffer) take
// `colour` only where they still hold `back`, so text and lines drawn
// before stay. Style 2 draws three pixels of every six. Nothing outside the
// buffer or `clip` (buffer coordinates; null: everywhere) is written, so a
// partial repaint touches only what it was asked to paint. Returns the
// columns walked.
int WriteRowBehind(const VirtualLayerInfo& layer, QPoint offset, int xFrom, int xTo, int y, COLORREF colour,
                   COLORREF back, int style, const QRegion* clip);
// The painter's clip in buffer coordinates; false when it has none.
bool PainterClipRegion(const paint::Dc* dc, QRegion& region);
