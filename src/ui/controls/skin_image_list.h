#pragma once
// A row of equal pictures cut from one bitmap (an image list): cell i is the
// cell-wide column i of the bitmap, drawn at its own size with the list's
// key colour transparent. An empty list draws nothing.

#include "platform/colorref.h"
#include "platform/paint/dc.h"

#include <QImage>

#include <optional>

class CSkinImageList {
public:
    CSkinImageList() = default;
    // Cells of cellWidth x cellHeight; with a key, pixels of that colour are
    // transparent. False (and an empty list) for an empty bitmap.
    bool Create(const QImage& bitmap, int cellWidth, int cellHeight, std::optional<COLORREF> key = std::nullopt);
    void Release() { image_ = QImage(); count_ = 0; }

    bool IsEmpty() const { return image_.isNull(); }
    int Count() const { return count_; }
    int CellWidth() const { return cellWidth_; }
    int CellHeight() const { return cellHeight_; }
    // Nothing for an empty list or an index outside it.
    void Draw(paint::Dc* dc, int index, int x, int y) const;

private:
    QImage image_;
    int cellWidth_ = 0;
    int cellHeight_ = 0;
    int count_ = 0;
};
