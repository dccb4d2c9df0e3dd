#include "dialogs/indicator/tools/indicator_gallery_pages.h"

void RenderPalettePages(const IndicatorGalleryContext&) {}
