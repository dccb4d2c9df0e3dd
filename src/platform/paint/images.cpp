/*
 * Turns picture files into premultiplied ARGB images. Ids become paths first, then LoadImageFile
 * checks and decodes the file. With a key the picture goes through ApplyColorKey, without one it
 * is only converted, so both routes end in the same format.
 */
#include "platform/paint/images.h"

#include "platform/app_paths.h"

#include <QFileInfo>
#include <QImageReader>

namespace paint {

QImage ApplyColorKey(const QImage& image, COLORREF key)
{
    if (image.isNull())
        return {};
    // Straight alpha keeps each pixel's colour bytes comparable with the key; premultiplied ones
    // would be scaled by alpha.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb keyRgb = qRgb(GetRValue(key), GetGValue(key), GetBValue(key));
    const int width = out.width(), height = out.height();
    for (int y = 0; y < height; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Alpha is masked off, so 0x80FF00FF also matches the key RGB(255, 0, 255) and becomes
            // 0.
            if ((line[x] & 0x00FFFFFFu) == (keyRgb & 0x00FFFFFFu))
                line[x] = 0;
        }
    }
    return out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage LoadImageFile(const QString& path, std::optional<COLORREF> key)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return {};
    QImageReader reader(path);
    // The file's content picks the decoder, so a picture with another format's suffix can still
    // load.
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (key)
        return ApplyColorKey(image, *key);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QString BitmapResourcePath(int id) { return platform::InstallPath(QStringLiteral("res/img/skin/%1.png").arg(id)); }
QString PngResourcePath(int id) { return platform::InstallPath(QStringLiteral("res/img/png/%1.png").arg(id)); }
bool HasPngResource(int id) { return QFileInfo::exists(PngResourcePath(id)); }

QImage LoadBitmapResource(int id, std::optional<COLORREF> key) { return LoadImageFile(BitmapResourcePath(id), key); }
QImage LoadPngResource(int id) { return LoadImageFile(PngResourcePath(id)); }

QString SkinImageDir(int skin)
{
    return platform::InstallPath(skin == 1 ? QStringLiteral("img/white/") : QStringLiteral("img/black/"));
}

}  // namespace paint
