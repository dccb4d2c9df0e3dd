#include "dialogs/indicator/tools/indicator_gallery_pages.h"

void RenderDrawObjectDialogPages(const IndicatorGalleryContext&) {}
