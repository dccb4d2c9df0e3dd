#pragma once
// The quote gallery's pictures of the quote list view over the gallery's
// fixture stores (built for the current skin and language): the currency
// tab as a table (quote-list.png) and as tiles (quote-list-tiles.png), the
// row menus of a market list and of the favourites block, the tile menu and
// the picture of a dragged row.

#include "ui/tools/gallery_picture_saver.h"

#include <QString>

void WriteReportViewPictures(const QString& dir, GalleryPictureSaver& save);
