#pragma once
// The message centre's picture in webdlg/images/: the new-mark badge that
// stands after an unread entry (28 x 14, transparent around the badge, so it
// sits on both skins' lists).

#include <QImage>
#include <QString>

#include <utility>
#include <vector>

namespace images {

// (file relative to the installation directory, picture)
std::vector<std::pair<QString, QImage>> WebPictures();

}  // namespace images
