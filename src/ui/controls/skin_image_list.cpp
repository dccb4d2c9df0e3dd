/*
 * Keeps one bitmap as a strip of cells and copies single cells from it, clipped to the pixels the
 * bitmap really has.
 */
#include "ui/controls/skin_image_list.h"

#include "platform/paint/images.h"

#include <algorithm>

bool CSkinImageList::Create(const QImage& bitmap, int cellWidth, int cellHeight, std::optional<COLORREF> key)
{
    Release();
    if (bitmap.isNull() || cellWidth <= 0 || cellHeight <= 0)
        return false;
    image_ = key ? paint::ApplyColorKey(bitmap, *key)
                 : bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    cellWidth_ = cellWidth;
    cellHeight_ = cellHeight;
    // A 50-pixel strip of 16-pixel cells gives 3 cells; a bitmap narrower than one cell still
    // counts as 1.
    count_ = std::max(1, image_.width() / cellWidth);
    return true;
}

void CSkinImageList::Draw(paint::Dc* dc, int index, int x, int y) const
{
    if (!dc || !dc->IsValid() || image_.isNull() || index < 0 || index >= count_)
        return;
    const int h = std::min(cellHeight_, image_.height());
    // For a 10-pixel bitmap with 16-pixel cells, cell 0 is drawn 10 wide.
    const int w = std::min(cellWidth_, image_.width() - index * cellWidth_);
    if (w <= 0 || h <= 0)
        return;
    dc->DrawImage(paint::Rect(x, y, x + w, y + h), image_, QRect(index * cellWidth_, 0, w, h));
}
