#pragma once
// The drawing palette's pictures for both skin folders: one per tool
// (tool-31..40, tool-50..61, tool-70..76: 20 x 20, normal then pressed side
// by side) and its close button (close-11x11: 11 x 12, normal then hovered).
// Each glyph shows the shape its tool draws.

#include <QImage>
#include <QString>

#include <utility>
#include <vector>

namespace images {

// (file relative to the installation directory, picture)
std::vector<std::pair<QString, QImage>> DrawToolPictures();

}  // namespace images
