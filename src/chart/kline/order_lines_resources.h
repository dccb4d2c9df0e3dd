#pragma once
// The order lines' cursors and label pictures, shared by every chart view:
// loaded by CKLineOrderLines::LoadResources, released by FreeResources.
#include "libs/controls/image_obj.h"

#include <QCursor>

#include <array>

namespace order_lines_resources {

// hover, hmove, hselect, herase, hdraw (the last two are never shown).
enum Cursor { kHover = 0, kMove, kSelect, kErase, kDraw, kCursorCount };

struct Resources {
    std::array<QCursor, kCursorCount> cursors;
    std::array<CImageObj, 2> frame;      // [0] dark skin, [1] white skin
    std::array<CImageObj, 2> frameMove;  // a ghost's frame
    CImageObj set;                       // the settings icon: normal, highlighted
    bool loaded = false;
};

Resources& Get();

}  // namespace order_lines_resources
