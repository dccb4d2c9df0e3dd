/*
 * Keeps one picture as a strip of equal states and draws one of them at a time. The path and
 * resource loaders both end in the in-memory SetImage, the one place that stores a picture, so its
 * checks cover each source. Drawing asks StateRect which part of the picture to copy, and an empty
 * answer stops it.
 */
#include "libs/controls/image_obj.h"

#include "platform/paint/images.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

bool CImageObj::SetImage(const QImage& image, int count, int direction)
{
    // Clearing first means a failed load leaves an empty strip, not the previous picture.
    Release();
    if (image.isNull() || count < 1)
        return false;
    const bool vertical = direction == 1;
    // A strip shorter than its count of images holds nothing drawable.
    if ((vertical ? image.height() : image.width()) < count)
        return false;
    image_ = image.format() == QImage::Format_ARGB32_Premultiplied
                 ? image
                 : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    count_ = count;
    vertical_ = vertical;
    return true;
}

bool CImageObj::SetImage(const QString& path, int count, int direction, const QString& type)
{
    Release();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    QImageReader reader(path, type.toLatin1());
    // The file's bytes choose the decoder, so a JPEG named .png can still load.
    reader.setDecideFormatFromContent(true);
    // A failed read yields a null image, which the overload answers with false.
    return SetImage(reader.read(), count, direction);
}

bool CImageObj::SetImage(int pngResourceId, int count, int direction, const QString& type)
{
    return SetImage(paint::PngResourcePath(pngResourceId), count, direction, type);
}

void CImageObj::Release()
{
    image_ = QImage();
    count_ = 0;
}

int CImageObj::ImageWidth() const
{
    if (image_.isNull())
        return 0;
    // count_ is at least 1 whenever image_ is set, so it can divide. The result rounds down: 100
    // pixels for 3 states give 33 each, and the last column is not drawn.
    return vertical_ ? image_.width() : image_.width() / count_;
}

int CImageObj::ImageHeight() const
{
    if (image_.isNull())
        return 0;
    return vertical_ ? image_.height() / count_ : image_.height();
}

QRect CImageObj::StateRect(int index) const
{
    if (image_.isNull() || index < 0 || index >= count_)
        return {};
    // In a 20 by 90 strip of 3 states, index 2 gives x 0, y 60, width 20, height 30.
    if (vertical_)
        return QRect(0, index * ImageHeight(), image_.width(), ImageHeight());
    return QRect(index * ImageWidth(), 0, ImageWidth(), image_.height());
}

void CImageObj::DrawPng(QPainter* painter, const paint::Rect& rect, int index) const
{
    const QRect source = StateRect(index);
    if (!painter || source.isEmpty() || rect.IsEmpty())
        return;
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (rect.Width() == source.width() && rect.Height() == source.height())
        painter->drawImage(rect.TopLeft(), image_, source);
    else
        painter->drawImage(rect.ToQRect(), image_, source);
    painter->restore();
}

void CImageObj::DrawPng(paint::Dc* dc, const paint::Rect& rect, int index) const
{
    if (dc)
        DrawPng(dc->painter(), rect, index);
}
