#pragma once
// Images of the installation: bitmaps and PNGs addressed by the numeric ids
// the windows use, and colour-keyed bitmaps turned into alpha images once,
// when they are loaded. A missing or unreadable image is an empty QImage.
//
// Layout under the installation directory:
//   res/img/skin/<id>.png  bitmap resources (24-bit pictures, some keyed)
//   res/img/png/<id>.png   PNG resources (with their own alpha)
//   img/, img/black/, img/white/   named image files (common, dark, light)

#include "platform/colorref.h"

#include <QImage>
#include <QString>

#include <optional>

namespace paint {

// The key colours the skin bitmaps use for "transparent".
constexpr COLORREF kKeyMagenta = RGB(255, 0, 255);
constexpr COLORREF kKeyWhite = RGB(255, 255, 255);
constexpr COLORREF kKeyGrey60 = RGB(60, 60, 60);
constexpr COLORREF kKeyBlack = RGB(0, 0, 0);

// A premultiplied ARGB copy in which every pixel of exactly the key colour
// is fully transparent.
QImage ApplyColorKey(const QImage& image, COLORREF key);

// Reads an image file (any format Qt reads); with a key, keyed at load.
QImage LoadImageFile(const QString& path, std::optional<COLORREF> key = std::nullopt);

QString BitmapResourcePath(int id);
QString PngResourcePath(int id);
bool HasPngResource(int id);
QImage LoadBitmapResource(int id, std::optional<COLORREF> key = std::nullopt);
QImage LoadPngResource(int id);

// The skin image folder of the installation: "img/black/" for the dark skin
// (every skin value but 1), "img/white/" for the light one (1); full paths.
QString SkinImageDir(int skin);

}  // namespace paint
