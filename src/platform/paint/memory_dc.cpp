/*
 * Drawing goes through a painter on image_, and Flush copies the result to target_, which must
 * outlive this object. With no valid target or an empty rectangle surfacePainter_ stays null and
 * Flush does nothing.
 */
#include "platform/paint/memory_dc.h"

#include <QPainter>

namespace paint {

MemoryDc::MemoryDc(Dc* target, const Rect& rect) : target_(target), rect_(rect)
{
    if (!target_ || !target_->IsValid() || rect.IsEmpty())
        return;
    image_ = QImage(rect.Width(), rect.Height(), QImage::Format_ARGB32_Premultiplied);
    image_.fill(Qt::black);
    surfacePainter_ = std::make_unique<QPainter>(&image_);
    Attach(surfacePainter_.get());
    SelectFont(target_->GetFont());
}

MemoryDc::~MemoryDc() { Flush(); }

void MemoryDc::Flush()
{
    if (flushed_ || !surfacePainter_)
        return;
    flushed_ = true;
    // Painting must end before the copy below reads image_.
    surfacePainter_->end();
    Attach(nullptr);
    const int sx = sourceOffset_ ? rect_.left : 0;
    const int sy = sourceOffset_ ? rect_.top : 0;
    target_->BitBlt(rect_.left, rect_.top, rect_.Width(), rect_.Height(), image_, sx, sy);
}

}  // namespace paint
