#pragma once
// Gallery pages of the grid's editing controls: the trade combo box, the
// number spin control and the custom list.

#include "ui/tools/gallery_virtual_pages.h"

std::vector<std::pair<QString, GalleryPageMaker>> GridEditGalleryPages();
