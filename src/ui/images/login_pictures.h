#pragma once
// The login window's pictures: backgrounds of both styles, button strips,
// input backgrounds, labels, check box, language flags and link icon. Drawn
// here because their shapes are the window's own, not the table's styles.

#include <QImage>
#include <QString>

#include <utility>
#include <vector>

namespace images {

// (file relative to the installation directory, picture)
std::vector<std::pair<QString, QImage>> LoginPictures();

}  // namespace images
