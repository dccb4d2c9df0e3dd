#pragma once
// An off-screen drawing surface of a target rectangle: the window draws into
// it and, when it goes out of scope, one copy puts the whole picture on the
// target, so a repaint never flickers.

#include "platform/paint/dc.h"

#include <QImage>

namespace paint {

class MemoryDc : public Dc {
public:
    // Starts black and opaque, like a fresh compatible bitmap.
    MemoryDc(Dc* target, const Rect& rect);
    ~MemoryDc() override;

    // When set, the copy back reads the surface at the rectangle's own
    // top-left instead of at (0, 0).
    void SetSourceOffset(bool on) { sourceOffset_ = on; }
    bool SourceOffset() const { return sourceOffset_; }
    const QImage& Image() const { return image_; }
    const Rect& TargetRect() const { return rect_; }

    // Copies to the target now (also done by the destructor, once).
    void Flush();

private:
    Dc* target_;
    Rect rect_;
    QImage image_;
    std::unique_ptr<QPainter> surfacePainter_;
    bool sourceOffset_ = false;
    bool flushed_ = false;
};

}  // namespace paint
