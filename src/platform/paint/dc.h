#pragma once
// The painter adapter every owner-drawn window paints through. It keeps the
// drawing rules the windows were laid out with:
//  - a line excludes its end pixel (so LineTo chains never double a pixel);
//  - rectangles exclude their right and bottom edges (paint::Rect);
//  - text is drawn with the alignment flags below, in the selected font and
//    text colour, over a transparent or opaque background;
//  - images are copied pixel for pixel (no smoothing) unless stretched.
// It wraps a QPainter it either borrows or opens on a paint device.

#include "platform/colorref.h"
#include "platform/paint/gdi_rect.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QPainter;
class QPaintDevice;

namespace paint {

// Text format flags (values as the windows' layout code writes them).
enum : uint32_t {
    DT_TOP = 0x0000,
    DT_LEFT = 0x0000,
    DT_CENTER = 0x0001,
    DT_RIGHT = 0x0002,
    DT_VCENTER = 0x0004,
    DT_BOTTOM = 0x0008,
    DT_WORDBREAK = 0x0010,
    DT_SINGLELINE = 0x0020,
    DT_EXPANDTABS = 0x0040,
    DT_NOCLIP = 0x0100,
    DT_EXTERNALLEADING = 0x0200,
    DT_CALCRECT = 0x0400,   // measure only: the rectangle receives the extent
    DT_NOPREFIX = 0x0800,
    DT_EDITCONTROL = 0x2000,  // no partly visible last line
    DT_PATH_ELLIPSIS = 0x4000,
    DT_END_ELLIPSIS = 0x8000,
    DT_WORD_ELLIPSIS = 0x40000,
};

enum BkMode : int { TRANSPARENT = 1, OPAQUE = 2 };

enum class PenStyle { Solid, Dash, Dot, Null };

// The painter's clip as the direct pixel writers last found it, when it was
// one rectangle: asking the painter for its clip region builds a region on
// every call, its bounding rectangle does not. Trusted while the painter's
// clip bounds and translation are those it was found with; the Dc forgets
// it whenever it changes the clip itself. A clip set on the painter
// directly is found again unless it is a region of several rectangles with
// the same bounds: code that sets one on a Dc's painter paints through a
// new Dc.
struct PixelClip {
    bool known = false;
    QRectF bounds;  // the painter's clip bounding rectangle, logical
    QPoint offset;  // the translation it was found under
    QRect device;   // the clip in device pixels
};

// Raster operations of the pen and brush (SetROP2). They work on the raster
// engine only, which is what the layer images use.
enum Rop2 : int { R2_NOTXORPEN = 10, R2_COPYPEN = 13 };

struct Pen {
    PenStyle style = PenStyle::Solid;
    int width = 1;
    COLORREF color = 0;
    // Dash: a pattern of dashOn pixels drawn, dashOff left, flat ends;
    // 0 keeps the default dashes.
    int dashOn = 0;
    int dashOff = 0;
};

class Dc {
public:
    Dc() = default;
    explicit Dc(QPainter* painter);         // borrowed
    explicit Dc(QPaintDevice* device);      // opens its own painter
    virtual ~Dc();
    Dc(const Dc&) = delete;
    Dc& operator=(const Dc&) = delete;

    bool IsValid() const { return painter_ != nullptr; }
    QPainter* painter() const { return painter_; }
    // For the direct pixel writers (dc_shapes.h).
    PixelClip* pixelClip() { return &pixelClip_; }

    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return textColor_; }
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const { return bkColor_; }
    int SetBkMode(int mode);
    int GetBkMode() const { return bkMode_; }
    QFont SelectFont(const QFont& font);  // returns the previous font
    const QFont& GetFont() const { return font_; }
    Pen SelectPen(const Pen& pen);        // returns the previous pen
    const Pen& GetPen() const { return pen_; }
    // Brush used by Rectangle(); none means the interior is left alone.
    void SelectBrush(COLORREF color) { brush_ = color; hasBrush_ = true; }
    void SelectNullBrush() { hasBrush_ = false; }

    QPoint MoveTo(int x, int y);  // returns the previous position
    QPoint GetCurrentPosition() const { return pos_; }
    // Draws from the current position to (x, y), without (x, y) itself.
    void LineTo(int x, int y);

    void FillSolidRect(const Rect& rect, COLORREF color);
    // One-pixel frame just inside the rectangle.
    void FrameRect(const Rect& rect, COLORREF color);
    // Outline with the pen inside the rectangle, interior with the brush.
    void Rectangle(const Rect& rect);

    // Draws text into rect with DT_* flags. Returns the text height. With
    // DT_CALCRECT nothing is drawn and rect becomes the text's extent.
    // charsDrawn (optional) receives the number of characters laid out in
    // the visible lines.
    int DrawText(const QString& text, Rect& rect, uint32_t format, int* charsDrawn = nullptr);
    int DrawText(const QString& text, const Rect& rect, uint32_t format)
    {
        Rect r = rect;
        return DrawText(text, r, format);
    }
    QSize GetTextExtent(const QString& text) const;

    // Pixel copy of src's (sx, sy, w, h) to (x, y): replaces what is there.
    void BitBlt(int x, int y, int w, int h, const QImage& src, int sx, int sy);
    // Source-over draw (honours per-pixel alpha); stretched when sizes differ.
    void DrawImage(const Rect& dst, const QImage& src, const QRect& srcRect);
    void DrawImage(int x, int y, const QImage& src);

    // Clipping to a rectangle (cleared with an empty one).
    void SetClipRect(const Rect& rect);
    void ClearClip();
    // The clip as a stack: save, narrow to a rectangle, put back.
    void SaveClip();
    void IntersectClipRect(const Rect& rect);
    void RestoreClip();

    // R2_COPYPEN or R2_NOTXORPEN for what the pen and brush paint from now
    // on; returns the previous one. Drawing twice with R2_NOTXORPEN restores
    // the pixels.
    int SetROP2(int rop);
    int GetROP2() const { return rop2_; }
    // Anti-aliased one-pixel lines: while on, a solid pen of width 1 draws
    // each segment smoothed between the centres of its end pixels (both
    // ends included), in full opacity; everything else stays aliased.
    // Returns the previous setting.
    bool SetAntialias(bool on);
    bool GetAntialias() const { return antialias_; }
    // Filled polygon: interior with the brush, outline with the pen.
    void Polygon(const QPoint* points, int count);
    // Exclusive-or copy of src's (sx, sy, w, h) onto (x, y) (SRCINVERT).
    void BitBltInvert(int x, int y, int w, int h, const QImage& src, int sx, int sy);

protected:
    void Attach(QPainter* painter);

private:
    void StrokeLine(QPoint from, QPoint to);

    QPainter* painter_ = nullptr;
    std::unique_ptr<QPainter> owned_;
    COLORREF textColor_ = 0;
    COLORREF bkColor_ = 0xFFFFFF;
    int bkMode_ = OPAQUE;
    QFont font_;
    Pen pen_;
    COLORREF brush_ = 0xFFFFFF;
    bool hasBrush_ = true;
    QPoint pos_;
    int rop2_ = R2_COPYPEN;
    bool antialias_ = false;
    struct SavedClip {
        bool enabled;
        QRegion region;
    };
    std::vector<SavedClip> clips_;
    PixelClip pixelClip_;
};

// Anti-aliased lines on a Dc for one scope, the previous setting restored.
class ScopedAntialias {
public:
    ScopedAntialias(Dc& dc, bool on) : dc_(dc), previous_(dc.SetAntialias(on)) {}
    ~ScopedAntialias() { dc_.SetAntialias(previous_); }
    ScopedAntialias(const ScopedAntialias&) = delete;
    ScopedAntialias& operator=(const ScopedAntialias&) = delete;

private:
    Dc& dc_;
    bool previous_;
};

}  // namespace paint
