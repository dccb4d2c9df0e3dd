#pragma once
// Gallery pages of the windowless panes and the layout widgets.

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

using GalleryPageMaker = std::function<std::unique_ptr<QWidget>()>;

std::vector<std::pair<QString, GalleryPageMaker>> VirtualGalleryPages();
