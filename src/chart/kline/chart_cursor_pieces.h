#pragma once
// What the K-line and the intraday charts share around their cross cursor:
// the keys they answer, one entry of the data box and the box's painting,
// the pointer following a cursor moved by the keys, and the title strips'
// pictures. UI thread only.

#include "platform/colorref.h"

#include <QFont>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class CImageObj;
class IChartViewLink;
class CVirtualScreen;
class CVirtualWnd;
namespace paint {
class Dc;
}

// The virtual keys a chart acts on.
namespace chart_keys {
enum : uint32_t {
    kEnter = 13,
    kEscape = 27,
    kPageUp = 33,
    kPageDown = 34,
    kLeft = 37,
    kUp = 38,
    kRight = 39,
    kDown = 40,
    kDelete = 46,
};
}  // namespace chart_keys

// The keys a chart hands its view: Enter the next mode, PageUp and PageDown
// the previous and next product, and Escape, unless it hides a shown cross
// cursor, back to the view's previous mode (never out of the view). True
// when the key was one of these.
bool HandleChartViewKey(IChartViewLink* view, uint32_t key, bool crossCursorShown);

struct GridKeptText;

// One entry of the data box beside the cross cursor.
struct CursorInfoItem {
    QString text;
    COLORREF colour = 0;
};

// The box at `origin`, `width` wide and one row of `rowHeight` per item:
// framed and filled in the skin's info colours, each text centred in its
// row in the item's colour, with `font`. The context's state comes back.
// With `kept`, the texts come from the painter's kept lines and pictures
// (the same pixels; a box that follows the pointer shows the same texts
// again and again).
void DrawCursorInfoBox(paint::Dc* dc, const QFont& font, int rowHeight, QPoint origin, int width,
                       const std::vector<CursorInfoItem>& items, const GridKeptText* kept = nullptr);

// Moves the system pointer to a pane's local point (a cursor the keys
// moved); nothing while the host is not shown. Tests see the host point.
void MovePointerToPane(CVirtualScreen* host, CVirtualWnd* pane, QPoint local);
// Null restores QCursor::setPos.
void SetPointerMoveHookForTesting(std::function<void(QPoint hostPoint)> hook);

// The title strips' pictures that the K-line chart loads once for the
// program (skin 0 the dark, 1 the white image folder): the hovered item's
// frame (one state) and a line's check box (0 empty, 1 ticked).
const CImageObj& ChartTitleFramePicture(int skin);
const CImageObj& ChartTitleCheckPicture(int skin);
