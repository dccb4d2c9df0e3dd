#pragma once
// The default-setting page's choice pictures in img/: the two skin previews
// (169 x 84) and the chart-count and rise/fall pictures (62 x 62), each as
// two states stacked (unchecked, checked). Transparent around the drawing,
// so they sit on both skins' band and body; the checked state adds a blue
// frame and a check mark. The captioned pictures leave their bottom 23
// pixels free for the caption.

#include <QImage>
#include <QString>

#include <utility>
#include <vector>

namespace images {

// (file relative to the installation directory, picture)
std::vector<std::pair<QString, QImage>> SettingsPictures();

}  // namespace images
