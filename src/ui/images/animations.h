#pragma once
// The animated pictures of the installation, drawn frame by frame and
// written with our GIF writer.

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace images {

// (path relative to the installation directory, GIF bytes)
std::vector<std::pair<QString, QByteArray>> Animations();

}  // namespace images
