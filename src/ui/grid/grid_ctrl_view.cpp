// CGridCtrl: painting, geometry, scroll bars, timers, view requests and tips.
#include "ui/grid/grid_ctrl.h"

#include "platform/colorref_qcolor.h"
#include "ui/controls/log_font.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <utility>

namespace {
// Turns scroll positions into cell positions, paints the grid, runs its scroll bars and asks the
// owner for rows. Visible range, cell rectangles and hit tests start from a cached top-left cell,
// so code that changes a scroll position or a size must set m_topLeftStale. A paint erases the
// background, draws the cells and then the lines, limited to m_paintRegion while a paint event
// runs. A vertical scroll stores the position, moves or repaints the rows and starts a timer that
// later sends the view request.
constexpr int kTimerHoverTip = 0x7E1;  // shows the hover tip after the grid's tip delay
}

// ---- Geometry ----

CCellID CGridCtrl::GetTopleftNonFixedCell(bool force)
{
    if (!force && !m_topLeftStale)
        return m_idTopLeftCell;
    const int vpos = m_nVScrollPos;
    // The offset comes from the grid's own bar when it has one, otherwise from m_nHorzPos.
    const int hpos = m_bOwnHorzBar ? m_nHScrollPos : m_nHorzPos;
    int col = m_nFixedCols, x = 0;
    while (x < hpos && col < m_nCols - 1)
        x += GetColumnWidth(col++);
    int row = m_nFixedRows, y = 0;
    // A row cut by the scroll position counts as scrolled away: with 20-pixel rows, one fixed row
    // and position 30, the top row is 3. The bound keeps the last row as top-left however large
    // the position is.
    while (y < vpos && row < m_nRows - 1)
        y += GetRowHeight(row++);
    m_idTopLeftCell = CCellID(row, col);
    m_topLeftStale = false;
    return m_idTopLeftCell;
}

// The last row and column may be only partly visible. The rectangle handed back starts at 0,0,
// takes in the fixed cells and ends where the cells or the client area end.
CGridRange CGridCtrl::GetVisibleNonFixedCellRange(paint::Rect* rect, bool force)
{
    const CCellID tl = GetTopleftNonFixedCell(force);
    const int clientH = ClientHeight(), clientW = ClientWidth();
    int bottom = GetFixedRowHeight();
    int r = tl.row;
    for (; r < m_nRows; ++r) {
        bottom += GetRowHeight(r);
        // With a client height of 100, 20 pixels of fixed rows and rows of 30, the edge goes 50,
        // 80, 110, so the third row is the last and bottom is cut to 100.
        if (bottom >= clientH) {
            bottom = clientH;
            break;
        }
    }
    // When the rows run out before the client area does, r has gone one past the last row.
    const int maxRow = std::min(r, m_nRows - 1);
    int right = GetFixedColumnWidth();
    int c = tl.col;
    for (; c < m_nCols; ++c) {
        right += GetColumnWidth(c);
        if (right >= clientW) {
            right = clientW;
            break;
        }
    }
    const int maxCol = std::min(c, m_nCols - 1);
    if (rect)
        *rect = paint::Rect(0, 0, right, bottom);
    return CGridRange(tl.row, tl.col, maxRow, maxCol);
}

// Covers the fixed columns beside the visible data rows; without fixed columns the last column is
// -1.
CGridRange CGridCtrl::GetVisibleFixedCellRange()
{
    const CGridRange range = GetVisibleNonFixedCellRange();
    int right = 0, c = 0;
    for (; c < m_nFixedCols; ++c) {
        right += GetColumnWidth(c);
        if (right >= ClientWidth())
            break;
    }
    return CGridRange(range.minRow, 0, range.maxRow, std::min(c, m_nFixedCols - 1));
}

namespace {

// Where a row or column starts along its axis: the fixed ones from 0, the
// scrollable ones from the first visible.
template <class SizeOf>
int OffsetOfIndex(int index, int fixedCount, int fixedSize, int firstScrollable, SizeOf sizeOf)
{
    // With 20 pixels of fixed size, first visible index 5 and sizes of 30, index 7 starts at 80.
    // An index scrolled off before firstScrollable would wrongly get the fixed edge, so the caller
    // must turn it away first.
    int edge = index < fixedCount ? 0 : fixedSize;
    for (int i = index < fixedCount ? 0 : firstScrollable; i < index; ++i)
        edge += sizeOf(i);
    return edge;
}

}  // namespace

// Fails for cells outside the grid or scrolled off at the top or left. Cells beyond the right or
// bottom edge still get an origin, so callers compare with the client size themselves.
bool CGridCtrl::GetCellOrigin(int row, int col, QPoint& origin)
{
    if (row < 0 || row >= m_nRows || col < 0 || col >= m_nCols)
        return false;
    const CCellID tl = GetTopleftNonFixedCell();
    if ((col >= m_nFixedCols && col < tl.col) || (row >= m_nFixedRows && row < tl.row))
        return false;
    origin = QPoint(
        OffsetOfIndex(col, m_nFixedCols, GetFixedColumnWidth(), tl.col, [this](int c) { return GetColumnWidth(c); }),
        OffsetOfIndex(row, m_nFixedRows, GetFixedRowHeight(), tl.row, [this](int r) { return GetRowHeight(r); }));
    return true;
}

bool CGridCtrl::GetCellRect(int row, int col, paint::Rect& rect)
{
    QPoint origin;
    if (!GetCellOrigin(row, col, origin))
        return false;
    // Right and bottom are the last pixels of the cell, not one past: a row of height 20 at 40
    // ends at 59. Code that needs a size adds 1.
    rect = paint::Rect(origin.x(), origin.y(), origin.x() + GetColumnWidth(col) - 1,
                       origin.y() + GetRowHeight(row) - 1);
    return true;
}

namespace {

// The row or column under an offset along one axis: the fixed ones from 0,
// the scrollable ones from the first visible; -1 past the last.
template <class SizeOf>
int IndexAtOffset(int offset, int fixedCount, int fixedSize, int firstScrollable, int count, SizeOf sizeOf)
{
    int edge = offset < fixedSize ? 0 : fixedSize;
    int i = offset < fixedSize ? 0 : firstScrollable;
    const int end = offset < fixedSize ? fixedCount : count;
    for (; i < end; ++i) {
        edge += sizeOf(i);
        // The edge must pass the offset, so with 20-pixel rows from 0, offset 19 is row 0 and
        // offset 20 is row 1. Rows of height 0 are never hit.
        if (edge > offset)
            break;
    }
    return i < count ? i : -1;
}

}  // namespace

// Each axis is resolved alone, so a point right of the last column has column -1 but can still
// have a valid row.
CCellID CGridCtrl::GetCellFromPt(QPoint point, bool)
{
    const CCellID tl = GetTopleftNonFixedCell();
    CCellID cell;
    if (point.x() >= 0)
        cell.col = IndexAtOffset(point.x(), m_nFixedCols, GetFixedColumnWidth(), tl.col, m_nCols,
                                 [this](int c) { return GetColumnWidth(c); });
    if (point.y() >= 0)
        cell.row = IndexAtOffset(point.y(), m_nFixedRows, GetFixedRowHeight(), tl.row, m_nRows,
                                 [this](int r) { return GetRowHeight(r); });
    return cell;
}

bool CGridCtrl::IsCellVisible(int row, int col)
{
    paint::Rect rect;
    if (!GetCellRect(row, col, rect))
        return false;
    // Testing left and top is enough, since GetCellRect has already refused cells scrolled off on
    // those sides.
    return rect.left < ClientWidth() && rect.top < ClientHeight();
}

bool CGridCtrl::IsCellFullyVisible(int row, int col)
{
    paint::Rect rect;
    if (!GetCellRect(row, col, rect))
        return false;
    return rect.right < ClientWidth() && rect.bottom < ClientHeight();
}

// Scrolls line by line, the step count taken from the range visible at the start. Columns move
// only when the grid has its own horizontal bar, and fixed rows or columns never cause a scroll
// backwards.
void CGridCtrl::EnsureVisible(int row, int col)
{
    CGridRange range = GetVisibleNonFixedCellRange();
    for (int c = range.maxCol; c < col && m_bOwnHorzBar; ++c)
        OnHScroll(SB_LINEDOWN);
    for (int c = range.minCol; c > col && col >= m_nFixedCols && m_bOwnHorzBar; --c)
        OnHScroll(SB_LINEUP);
    for (int r = range.maxRow; r < row; ++r)
        OnVScroll(SB_LINEDOWN);
    for (int r = range.minRow; r > row && row >= m_nFixedRows; --r)
        OnVScroll(SB_LINEUP);
    paint::Rect rect;
    // The visible range counts a partly shown last row, so this goes on until the row's bottom
    // edge is inside. It ends when the position stops changing, or after m_nRows steps at the
    // latest.
    for (int guard = 0; guard < m_nRows && row >= m_nFixedRows && m_pSkinBar && !m_pSkinBar->isHidden() &&
                        GetCellRect(row, col, rect) && rect.bottom >= ClientHeight();
         ++guard) {
        const int before = m_nVScrollPos;
        OnVScroll(SB_LINEDOWN);
        if (before == m_nVScrollPos)
            break;
    }
}

// Counts whole rows below the header, each taken to be as high as the first data row. With a
// client height of 110, a header of 20 and rows of 25, 90 / 25 gives 3 rows.
int CGridCtrl::GetLastVisibleRow()
{
    if (m_nRows <= m_nFixedRows)
        return m_nFixedRows - 1;
    const int h = GetRowHeight(m_nFixedRows);
    // Guards the division below.
    if (h <= 0)
        return m_nRows - 1;
    const int n = (ClientHeight() - GetFixedRowHeight()) / h;
    return std::min(m_nFixedRows + n - 1, m_nRows - 1);
}

paint::Rect CGridCtrl::GetFocusRowRect()
{
    const CGridRange range = GetVisibleNonFixedCellRange();
    if (m_selected.empty() || !range.IsValid())
        return paint::Rect();
    const int row = m_selected.begin()->first;
    const int h = GetRowHeight(row);
    // Starts one pixel above the row to take in the line drawn there: with a header of 20 and rows
    // of 18, the second visible row gives top 37 and bottom 56.
    const int top = GetFixedRowHeight() + (row - range.minRow) * h - 1;
    int visibleWidth = 0;
    for (int c = 0; c < m_nCols; ++c)
        if (c < m_nFixedCols || (c >= range.minCol && c <= range.maxCol))
            visibleWidth += GetColumnWidth(c);
    // Columns that end before the client edge set the width; otherwise the shown skin bar's strip
    // is left out.
    int right = ClientWidth();
    if (visibleWidth < right)
        right = visibleWidth;
    else if (m_pSkinBar && !m_pSkinBar->isHidden())
        right -= kSkinBarWidth;
    return paint::Rect(0, top, right, top + h + 1);
}

// Draws the whole grid into an image and copies only the strip of the first selected row to the
// target's origin. Without a selection nothing is drawn.
void CGridCtrl::DrawToDC(paint::Dc* dc)
{
    if (!dc || !dc->IsValid())
        return;
    const paint::Rect focus = GetFocusRowRect();
    if (focus.IsEmpty())
        return;
    // The strip can reach below the client area, so the image is made high enough to hold it.
    QImage image(ClientWidth(), std::max(ClientHeight(), focus.bottom), QImage::Format_RGB32);
    image.fill(platform::ToQColor(m_crGridBkColour));
    {
        // The inner block ends the painter on the image before its pixels are copied.
        paint::Dc off(static_cast<QPaintDevice*>(&image));
        OnDraw(&off);
    }
    // Without fixed rows the strip of the top row starts at -1, which is outside the image.
    dc->BitBlt(0, 0, focus.Width(), focus.Height(), image, focus.left, std::max(0, focus.top));
}

// ---- Painting ----

namespace {

// Rows or columns first..last laid out from the pixel start.
struct Band {
    // last is included, so a band from 0 to -1, as with no fixed columns, walks nothing.
    int first, last, start;
};

// The rows or columns of a band of positive size that reach [lo, hi) (a
// cell's fill reaches one pixel past its edge): fn(index, start, size).
template <class SizeOf, class Fn>
void WalkBand(const Band& band, int lo, int hi, SizeOf sizeOf, Fn fn)
{
    // Items before lo are not passed on but still move pos, so later ones land in the right place.
    for (int i = band.first, pos = band.start; i <= band.last && pos < hi; ++i) {
        const int size = sizeOf(i);
        if (size > 0 && pos + size >= lo)
            fn(i, pos, size);
        pos += size;
    }
}

// Calls fn with the parts of r inside the paint's region (r itself without
// one). Part by part leaves the pixels that r through the region's clip
// would, and spares that clip the pixels outside it: a tick's region is a few
// cells, the grid's lines and background cross the window.
template <class Fn>
void ForEachPaintedPart(const QRegion* region, const paint::Rect& r, Fn fn)
{
    if (r.IsEmpty())
        return;
    if (!region) {
        fn(r);
        return;
    }
    for (const QRect& q : *region) {
        const paint::Rect part = r.Intersected(paint::Rect::FromQRect(q));
        if (!part.IsEmpty())
            fn(part);
    }
}

}  // namespace

void CGridCtrl::paintEvent(QPaintEvent* e)
{
    paint::Dc dc(static_cast<QPaintDevice*>(this));
    const QRegion region = e->region();
    // OnDraw and its helpers read the region through this pointer. It refers to a local, so it
    // must be cleared before returning; a null pointer means the whole client area.
    m_paintRegion = &region;
    qint64 area = 0;
    for (const QRect& r : region)
        area += qint64(r.width()) * r.height();
    // True when the region covers at least half of the client area, 240000 pixels of an 800 by 600
    // grid. The 64-bit type keeps the products from overflowing.
    m_addTextPictures = area * 2 >= qint64(ClientWidth()) * ClientHeight();
    OnDraw(&dc);
    m_paintRegion = nullptr;
    m_addTextPictures = true;
}

bool CGridCtrl::InPaintRegion(const paint::Rect& r) const
{
    if (!m_paintRegion)
        return true;
    // Cell rectangles end on their last pixel, hence the 1 added to each size.
    return m_paintRegion->intersects(QRect(r.left, r.top, r.Width() + 1, r.Height() + 1));
}

// Fills the corner, the fixed columns, the header, the data area and then the space right of and
// below the cells. The order matters where fills overlap.
void CGridCtrl::EraseBkgnd(paint::Dc* dc, const paint::Rect& clip)
{
    paint::Rect vis;
    const CGridRange range = GetVisibleNonFixedCellRange(&vis);
    const int fixedW = GetFixedColumnWidth(), fixedH = GetFixedRowHeight();
    auto fill = [&](const paint::Rect& r, COLORREF c) {
        ForEachPaintedPart(m_paintRegion, r.Intersected(clip),
                           [&](const paint::Rect& part) { dc->FillSolidRect(part, c); });
    };
    fill(paint::Rect(0, 0, fixedW, fixedH), GetDefaultCell(true, true)->GetBackClr());
    fill(paint::Rect(0, fixedH, fixedW, vis.bottom), GetDefaultCell(false, true)->GetBackClr());
    // Starts one pixel inside the corner, so the header's colour covers the corner's last column.
    fill(paint::Rect(fixedW - 1, 0, vis.right, fixedH), GetDefaultCell(true, false)->GetBackClr());
    if (range.IsValid()) {
        const paint::Rect area(fixedW, fixedH, vis.right, vis.bottom);
        const COLORREF back = GetDefaultCell(false, false)->GetBackClr();
        if (m_bVirtualMode || m_bEraseUnderEveryCell)
            fill(area, back);
        else
            EraseBetweenCells(area, clip, [&](const paint::Rect& r) { fill(r, back); });
    }
    // This strip runs the full height, so the one below the cells can stop at vis.right.
    fill(paint::Rect(vis.right, 0, ClientWidth(), ClientHeight()), m_crGridBkColour);
    fill(paint::Rect(0, vis.bottom, vis.right, ClientHeight()), m_crGridBkColour);
}

// Most cells of a list fill their whole slot themselves: erasing under them
// as well doubled the fill of the page (a full page is 1.4 million pixels,
// which the raster engine hands to its thread pool). Only the parts of area
// outside such cells are erased: the cells' slots tile the rows and columns
// that OnDraw walks, so the pixels end as before.
template <class Fill>
void CGridCtrl::EraseBetweenCells(const paint::Rect& area, const paint::Rect& clip, Fill fill)
{
    // top and left below mark how far the area has been dealt with; every cell that paints its
    // whole slot moves them on.
    const CGridRange range = GetVisibleNonFixedCellRange(nullptr, true);
    const auto erase = [&](const paint::Rect& r) { fill(r.Intersected(area)); };
    const Band rows{range.minRow, range.maxRow, area.top}, cols{range.minCol, range.maxCol, area.left};
    int top = area.top;
    WalkBand(rows, clip.top, clip.bottom, [this](int r) { return GetRowHeight(r); }, [&](int r, int y, int h) {
        erase(paint::Rect(area.left, top, area.right, y));
        int left = area.left;
        WalkBand(cols, clip.left, clip.right, [this](int c) { return GetColumnWidth(c); }, [&](int c, int x, int w) {
            const paint::Rect rect(x, y, x + w - 1, y + h - 1);
            const CGridCellBase* cell = GetCell(r, c);
            // left stays put, so the next erase covers this slot too. With three 50-pixel cells
            // from 0 and only the middle one not filling its slot, 50 to 100 is erased.
            if (!cell || !cell->PaintsWholeSlot(r, rect))
                return;
            erase(paint::Rect(left, y, x, y + h));
            left = x + w;
        });
        erase(paint::Rect(left, y, area.right, y + h));
        top = y + h;
    });
    // Covers what lies below the last row walked; fill cuts off whatever is outside the clip.
    erase(paint::Rect(area.left, top, area.right, area.bottom));
}

void CGridCtrl::DrawOneCell(paint::Dc* dc, int row, int col, const paint::Rect& rect, bool erase)
{
    if (!InPaintRegion(rect))
        return;
    CGridCellBase* cell = GetCell(row, col);
    if (!cell)
        return;
    // The cell is given its position right before it draws, whatever position it held earlier.
    cell->SetCoords(row, col);
    cell->Draw(dc, row, col, rect, erase);
}

// Erases first, then draws the fixed corner, the fixed columns, the header and the data cells, and
// the lines last because a cell's fill can reach one pixel past its edge. Outside a paint event
// the whole client area is drawn.
void CGridCtrl::OnDraw(paint::Dc* dc)
{
    if (!m_bAllowDraw || !dc || !dc->IsValid())
        return;
    const QRect clipQ = m_paintRegion ? m_paintRegion->boundingRect() : QRect(0, 0, ClientWidth(), ClientHeight());
    const paint::Rect clip = paint::Rect::FromQRect(clipQ);
    EraseBkgnd(dc, clip);
    paint::Rect vis;
    const CGridRange range = GetVisibleNonFixedCellRange(&vis, true);
    if (m_bVirtualMode) {
        // Sent rather than posted, so the owner has handled the range before any cell is read. The
        // hint lives on the stack and is valid only during the call.
        GridCacheHint hint{{this, m_nId, gridmsg::NmCacheHint}, range};
        platform::SendWindowMessage(m_owner ? m_owner : parent(), gridmsg::WM_NOTIFY, m_nId,
                                    reinterpret_cast<platform::LPARAM>(&hint));
    }
    const int fixedW = GetFixedColumnWidth(), fixedH = GetFixedRowHeight();
    // Header rows above m_nTitleRow get no cells over the data columns, but their height still
    // pushes the title down: with title row 1 and a first row of 24, it starts at 24.
    int titleTop = 0;
    for (int r = 0; r < m_nTitleRow && r < m_nFixedRows; ++r)
        titleTop += GetRowHeight(r);
    const Band fixedRows{0, m_nFixedRows - 1, 0}, fixedCols{0, m_nFixedCols - 1, 0};
    const Band headerRows{m_nTitleRow, m_nFixedRows - 1, titleTop};
    const Band rows{range.minRow, range.maxRow, fixedH}, cols{range.minCol, range.maxCol, fixedW};
    const auto rowH = [this](int r) { return GetRowHeight(r); };
    const auto colW = [this](int c) { return GetColumnWidth(c); };
    // Every cell of rows by columns that reaches the clip: fn(row, col, rect).
    const auto forEachCell = [&](const Band& down, const Band& across, auto fn) {
        WalkBand(down, clip.top, clip.bottom, rowH, [&](int r, int y, int h) {
            WalkBand(across, clip.left, clip.right, colW,
                     [&](int c, int x, int w) { fn(r, c, paint::Rect(x, y, x + w - 1, y + h - 1)); });
        });
    };
    const auto drawErased = [&](int r, int c, const paint::Rect& rect) { DrawOneCell(dc, r, c, rect, true); };
    forEachCell(fixedRows, fixedCols, drawErased);
    if (range.minRow >= 0)
        forEachCell(rows, fixedCols, drawErased);
    if (range.minCol >= 0)
        forEachCell(headerRows, cols, drawErased);
    // Data cells are drawn with erase off, as EraseBkgnd has already dealt with the area under
    // them.
    if (range.IsValid())
        forEachCell(rows, cols, [&](int r, int c, const paint::Rect& rect) { DrawOneCell(dc, r, c, rect, false); });
    DrawLines(dc, range, vis);
    if (m_bVirtualMode) {
        // An empty range after the last cell tells the owner that this paint is done.
        GridCacheHint hint{{this, m_nId, gridmsg::NmCacheHint}, CGridRange()};
        platform::SendWindowMessage(m_owner ? m_owner : parent(), gridmsg::WM_NOTIFY, m_nId,
                                    reinterpret_cast<platform::LPARAM>(&hint));
    }
}

// Draws the lines the grid's flags ask for, each on the last pixel of its row or column, where the
// cell rectangles end too.
void CGridCtrl::DrawLines(paint::Dc* dc, const CGridRange& range, const paint::Rect& vis)
{
    const int fixedW = GetFixedColumnWidth(), fixedH = GetFixedRowHeight();
    const auto rowH = [this](int r) { return GetRowHeight(r); };
    const auto line = [&](int x0, int y0, int x1, int y1) {
        if (x0 != x1 && y0 != y1) {
            dc->MoveTo(x0, y0);
            dc->LineTo(x1, y1);
            return;
        }
        // The pixels a pen stroke covers: from the start up to, not including, the end.
        const auto span = [](int a, int b) { return b < a ? std::pair(b + 1, a + 1) : std::pair(a, b); };
        const bool across = y0 == y1;
        // A stroke from 5 to 2 covers pixels 5, 4 and 3, which span turns into 3 up to 6.
        const auto [from, to] = across ? span(x0, x1) : span(y0, y1);
        const paint::Rect pixels = across ? paint::Rect(from, y0, to, y0 + 1) : paint::Rect(x0, from, x0 + 1, to);
        ForEachPaintedPart(m_paintRegion, pixels, [&](const paint::Rect& part) {
            dc->MoveTo(part.left, part.top);
            dc->LineTo(across ? part.right : part.left, across ? part.top : part.bottom);
        });
    };
    if (m_nGridLines & GVL_VERT) {
        dc->SelectPen(paint::Pen{paint::PenStyle::Solid, 1, m_crGridLineColour});
        line(0, 0, 0, vis.bottom);
        if (range.minCol >= 0)
            WalkBand(Band{range.minCol, range.maxCol, fixedW}, INT_MIN, INT_MAX, [this](int c) { return GetColumnWidth(c); },
                     [&](int, int x, int w) { line(x + w - 1, fixedH, x + w - 1, vis.bottom); });
    }
    if (m_nGridLines & GVL_FIXEDROWLINE) {
        dc->SelectPen(paint::Pen{paint::PenStyle::Solid, 1, m_crFixedLineColour});
        WalkBand(Band{0, m_nFixedRows - 1, 0}, INT_MIN, INT_MAX, rowH,
                 [&](int, int y, int h) { line(0, y + h - 1, vis.right, y + h - 1); });
    }
    if ((m_nGridLines & GVL_HORZ) && range.minRow >= 0) {
        dc->SelectPen(paint::Pen{paint::PenStyle::Solid, 1, m_crGridLineColour});
        // Row lines start after the fixed columns, unlike the fixed-row lines above, which start
        // at 0.
        WalkBand(Band{range.minRow, range.maxRow, fixedH}, INT_MIN, INT_MAX, rowH,
                 [&](int, int y, int h) { line(fixedW, y + h - 1, vis.right, y + h - 1); });
    }
    // Leaves the context without a pen, so what is drawn next gets no outline in the line colour.
    dc->SelectPen(paint::Pen{paint::PenStyle::Null, 0, 0});
}

// Schedules a repaint and returns at once. False means that drawing is off or the cell is not on
// screen, so nothing was scheduled.
bool CGridCtrl::InvalidateCellRect(int row, int col)
{
    if (!m_bAllowDraw)
        return false;
    paint::Rect rect;
    if (!GetCellRect(row, col, rect) || rect.left >= ClientWidth() || rect.top >= ClientHeight())
        return false;
    update(QRect(rect.left, rect.top, rect.Width() + 1, rect.Height() + 1));
    return true;
}

bool CGridCtrl::RedrawCell(int row, int col) { return InvalidateCellRect(row, col); }

bool CGridCtrl::RedrawRow(int row)
{
    bool all = true;
    for (int c = 0; c < m_nCols; ++c)
        all = RedrawCell(row, c) && all;
    return all;
}

bool CGridCtrl::RedrawColumn(int col)
{
    bool all = true;
    const CGridRange range = GetVisibleNonFixedCellRange();
    for (int r = 0; r < m_nFixedRows; ++r)
        all = RedrawCell(r, col) && all;
    // Only rows on screen are tried; the r >= 0 test stops the loop for a range that starts at -1.
    for (int r = range.minRow; r >= 0 && r <= range.maxRow; ++r)
        all = RedrawCell(r, col) && all;
    return all;
}

// ---- Scroll bars ----

int CGridCtrl::VScrollLimit() const { return m_nVScrollMax > 0 ? std::max(0, m_nVScrollMax - m_nVPage + 1) : 0; }

// Sole place that clamps the vertical position. For 1000 pixels of rows and a page of 300,
// m_nVScrollMax is 999 and the limit 999 - 300 + 1 = 700.
void CGridCtrl::SetVScrollPos(int pos)
{
    m_nVScrollPos = std::clamp(pos, 0, VScrollLimit());
    if (m_pSkinBar) {
        // Keeps the bar from reporting a change that was made here as if the user had scrolled.
        const QSignalBlocker block(m_pSkinBar);
        m_pSkinBar->setValue(m_nVScrollPos);
    }
    m_topLeftStale = true;
}

void CGridCtrl::PlaceSkinBar()
{
    if (!m_pSkinBar)
        return;
    const int top = m_bBarCoversHeader ? 0 : GetFixedRowHeight();
    // isHidden tells whether the bar itself was hidden, so it also answers correctly while the
    // grid is not on screen yet.
    const int bottom = height() - (m_pHorzBar && !m_pHorzBar->isHidden() ? kSkinBarWidth : 0);
    m_pSkinBar->setGeometry(width() - kSkinBarWidth, top, kSkinBarWidth, std::max(0, bottom - top));
    if (m_pHorzBar)
        m_pHorzBar->setGeometry(0, height() - kSkinBarWidth,
                                width() - (!m_pSkinBar->isHidden() ? kSkinBarWidth : 0), kSkinBarWidth);
}

// Fits both bars to the rows and columns the grid holds and keeps the scroll positions where the
// new ranges allow. Must run after any change to the grid's size or to its row and column sizes.
void CGridCtrl::ResetScrollBars()
{
    // Set before the early returns, because the cached top-left cell is out of date even when no
    // bar can be laid out.
    m_topLeftStale = true;
    if (!m_bAllowDraw || !m_pSkinBar || width() <= 0 || height() <= 0)
        return;
    if (m_bOwnHorzBar && !m_pHorzBar)
        CreateHorzBar();
    const int fixedW = GetFixedColumnWidth(), fixedH = GetFixedRowHeight();
    int availW = width() - fixedW;
    int availH = height() - fixedH;
    if (availW <= 0 || availH <= 0) {
        if (m_pHorzBar)
            m_pHorzBar->setEnabled(false);
        m_pSkinBar->setEnabled(false);
        return;
    }
    const int nonFixedH = GetVirtualHeight() - fixedH;
    const int nonFixedW = GetVirtualWidth() - fixedW;
    // Each bar takes room from the other axis. Rows that fitted may no longer fit once the
    // horizontal bar is needed, so the vertical test comes after both subtractions.
    if (nonFixedH > availH && m_bOwnHorzBar)
        availW -= kSkinBarWidth;
    if (nonFixedW > availW && m_bOwnHorzBar)
        availH -= kSkinBarWidth;
    if (nonFixedH > availH) {
        m_pSkinBar->setEnabled(true);
        m_pSkinBar->show();
        // The maximum is the last pixel, not the count: 1000 pixels of rows give 999.
        m_nVScrollMax = nonFixedH - 1;
    } else {
        m_pSkinBar->setEnabled(false);
        m_pSkinBar->hide();
        m_nVScrollMax = 0;
    }
    m_nHScrollMax = nonFixedW > availW ? nonFixedW - 1 : 0;
    if (m_bOwnHorzBar && m_pHorzBar) {
        m_nHPage = m_nHScrollMax < 1 ? 0 : availW;
        m_pHorzBar->setVisible(m_nHScrollMax > 0);
        m_pHorzBar->setEnabled(m_nHScrollMax > 0);
        m_pHorzBar->setRange(0, m_nHScrollMax > 0 ? std::max(0, m_nHScrollMax - m_nHPage + 1) : 0);
        m_pHorzBar->setPageStep(std::max(1, m_nHPage));
        // Pulls the position back when the range has shrunk, for example after columns were
        // narrowed.
        m_nHScrollPos = std::min(m_nHScrollPos, m_pHorzBar->maximum());
        m_pHorzBar->setValue(m_nHScrollPos);
    } else {
        // Without a bar of its own the grid reports the range to the owner. The message is sent,
        // so info only has to live through the call.
        ScrollInfo info;
        info.nMax = std::max(0, m_nHScrollMax + fixedW - width() + 180);
        info.nPage = 100;
        platform::SendWindowMessage(m_owner ? m_owner : parent(), gridmsg::HorzRange,
                                    reinterpret_cast<platform::WPARAM>(&info), 0);
    }
    m_nVPage = m_nVScrollMax < 1 ? 0 : availH;
    {
        // Changing the range can move the bar's value, which must not come back as a scroll.
        const QSignalBlocker block(m_pSkinBar);
        m_pSkinBar->setRange(0, VScrollLimit());
        m_pSkinBar->setPageStep(std::max(1, m_nVPage));
        m_pSkinBar->setSingleStep(std::max(1, GetRowHeight(m_nFixedRows)));
    }
    // Clamps the kept position to the new limit and moves the bar to it.
    SetVScrollPos(m_nVScrollPos);
    PlaceSkinBar();
}

// Sizes the bar for the whole list of m_nListTotal rows instead of the rows the grid holds, taking
// every row to be as high as the first data row. m_nFirstListRow follows from the position.
void CGridCtrl::ResetSkinScrollBar()
{
    m_topLeftStale = true;
    m_nHorzPos = 0;
    if (!m_pSkinBar)
        return;
    if (m_nListTotal == 0 || m_nRows <= m_nFixedRows) {
        m_pSkinBar->setEnabled(false);
        m_pSkinBar->hide();
        if (m_nFirstListRow > 0)
            m_nFirstListRow = 1;
        return;
    }
    const int rowH = GetRowHeight(m_nFixedRows);
    const int fixedW = GetFixedColumnWidth(), fixedH = GetFixedRowHeight();
    const int availH = height() - fixedH;
    const int availW = width() - fixedW;
    if (rowH <= 0 || availH <= 0 || availW <= 0)
        return;
    // One more row is added when the view does not hold a whole number of them, so the last row
    // can be brought fully into view: with 105 pixels and rows of 20, 5 are left over.
    const int nonFixedH = m_nListTotal * rowH + (availH % rowH ? rowH : 0);
    const CGridRange range = GetVisibleNonFixedCellRange();
    int hidden = 0;
    // The columns right of the visible range make up the horizontal distance; without an own bar
    // it is measured with m_nHorzPos at 0, as set above.
    for (int c = range.maxCol + 1; c < m_nCols && range.maxCol >= 0; ++c)
        hidden += GetColumnWidth(c);
    m_nHScrollMax = hidden;
    if (m_bCentreHorz) {
        m_nHorzPos = m_nHScrollMax / 2;
        if (m_pHorzBar)
            m_pHorzBar->setValue(m_nHorzPos);
    }
    if (nonFixedH > availH) {
        m_pSkinBar->setEnabled(true);
        m_pSkinBar->show();
        m_nVScrollMax = nonFixedH - 1;
    } else {
        m_pSkinBar->setEnabled(false);
        m_pSkinBar->hide();
        m_nVScrollMax = 0;
    }
    m_nVPage = m_nVScrollMax < 1 ? 0 : availH;
    {
        const QSignalBlocker block(m_pSkinBar);
        m_pSkinBar->setRange(0, VScrollLimit());
        m_pSkinBar->setPageStep(std::max(1, m_nVPage));
        m_pSkinBar->setSingleStep(rowH);
    }
    SetVScrollPos(m_nVScrollPos);
    if (m_nVScrollMax > 0) {
        // List rows count from 1: position 45 with rows of 20 gives 45 / 20 + 1 = 3.
        const int first = m_nVScrollPos / rowH + 1;
        // The parent hears of it only when the first row really changes, and by a posted message,
        // so after this call has finished.
        if (first != m_nFirstListRow) {
            m_nFirstListRow = first;
            platform::PostWindowMessage(parent(), gridmsg::FirstRowChanged, 1, 0);
        }
    }
    PlaceSkinBar();
}

void CGridCtrl::HideTitleTip() { m_TitleTip.Hide(); }

// Works out the new position for each scroll code, stores it and repaints as little as it can.
// Line steps follow the heights of the actual rows, page steps the height below the header.
void CGridCtrl::OnVScroll(int code, int pos)
{
    HideTitleTip();
    const CCellID tl = GetTopleftNonFixedCell();
    const int limit = VScrollLimit();
    const int availH = height() - GetFixedRowHeight();
    int p = m_nVScrollPos;
    bool whole = false;
    switch (code) {
    case SB_LINEUP:
        if (p > 0 && tl.row > m_nFixedRows) {
            int r = tl.row - 1;
            // Rows of height 0 are passed over, or the step would not move the view.
            while (r > m_nFixedRows && GetRowHeight(r) == 0)
                --r;
            p = std::max(0, p - GetRowHeight(r));
        }
        break;
    case SB_LINEDOWN:
        if (p < limit) {
            int r = tl.row;
            while (r < m_nRows - 1 && GetRowHeight(r) == 0)
                ++r;
            p = std::min(limit, p + std::max(0, GetRowHeight(r)));
        }
        // At the limit a further step down neither repaints nor starts a view request.
        if (p == m_nVScrollPos)
            return;
        break;
    case SB_PAGEUP:
        p = std::max(0, p - availH);
        break;
    case SB_PAGEDOWN:
        p = std::min(limit, p + availH);
        break;
    case SB_TOP:
        p = 0;
        whole = true;
        break;
    case SB_BOTTOM:
        p = limit;
        whole = true;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        p = std::clamp(pos, 0, limit);
        break;
    default:
        return;
    }
    SetVScrollPos(p);
    const CCellID newTl = GetTopleftNonFixedCell(true);
    const bool thumb = code == SB_THUMBTRACK || code == SB_THUMBPOSITION;
    // Rows are drawn from whole-row boundaries, so dragging the thumb within the same top row
    // changes nothing on screen.
    if (!thumb || newTl != tl) {
        if (whole)
            update();
        else if (!ScrollRowsBy(tl.row, newTl.row))
            update(QRect(0, GetFixedRowHeight(), width(), height()));
    }
    if (GetVisibleNonFixedCellRange().IsValid())
        m_timers.Set(kTimerViewRequest, 1000);
}

bool CGridCtrl::ScrollRowsBy(int oldTop, int newTop)
{
    // The rows that stay on screen are moved rather than painted again:
    // only the strip that comes into view is painted.
    if (!m_bAllowDraw || !isVisible() || oldTop == newTop || oldTop < m_nFixedRows || newTop < m_nFixedRows ||
        oldTop >= m_nRows || newTop >= m_nRows)
        return false;
    int dy = 0;
    // Sums the rows between both tops: from row 3 to row 5 with rows of 20, the picture moves up
    // 40 pixels.
    for (int r = std::min(oldTop, newTop); r < std::max(oldTop, newTop); ++r)
        dy += GetRowHeight(r);
    const int fixedH = GetFixedRowHeight();
    const int w = width() - (m_pSkinBar && !m_pSkinBar->isHidden() ? kSkinBarWidth : 0);
    const int h = height() - fixedH - (m_pHorzBar && !m_pHorzBar->isHidden() ? kSkinBarWidth : 0);
    // When no part of the old picture would stay on screen, the caller repaints instead.
    if (w <= 0 || h <= 0 || dy <= 0 || dy >= h)
        return false;
    // The header and the visible bars stay outside the moved rectangle, or they would be dragged
    // along.
    scroll(0, newTop > oldTop ? -dy : dy, QRect(0, fixedH, w, h));
    return true;
}

// The sideways counterpart of OnVScroll. It works only with the grid's own bar, whose maximum is
// the limit, and it repaints instead of moving pixels.
void CGridCtrl::OnHScroll(int code, int pos)
{
    HideTitleTip();
    if (!m_bOwnHorzBar || !m_pHorzBar)
        return;
    const CCellID tl = GetTopleftNonFixedCell();
    const int limit = m_pHorzBar->maximum();
    const int page = width() - GetFixedColumnWidth();
    int p = m_nHScrollPos;
    switch (code) {
    case SB_LINEUP:
        if (p > 0 && tl.col > m_nFixedCols) {
            int c = tl.col - 1;
            while (c > m_nFixedCols && GetColumnWidth(c) == 0)
                --c;
            p = std::max(0, p - GetColumnWidth(c));
        }
        break;
    case SB_LINEDOWN:
        if (p < limit) {
            int c = tl.col;
            while (c < m_nCols - 1 && GetColumnWidth(c) == 0)
                ++c;
            p = std::min(limit, p + GetColumnWidth(c));
        }
        break;
    case SB_PAGEUP: p = std::max(0, p - page); break;
    case SB_PAGEDOWN: p = std::min(limit, p + page); break;
    case SB_TOP: p = 0; break;
    case SB_BOTTOM: p = limit; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: p = std::clamp(pos, 0, limit); break;
    default: return;
    }
    m_nHScrollPos = p;
    {
        // The bar is only brought in line here; its signal would start another scroll.
        const QSignalBlocker block(m_pHorzBar);
        m_pHorzBar->setValue(p);
    }
    m_topLeftStale = true;
    // Starts at the top because the header cells move with the columns, while the fixed columns
    // stay.
    update(QRect(GetFixedColumnWidth(), 0, width(), height()));
}

// ---- Timers and view requests ----

void CGridCtrl::OnTimer(int id)
{
    switch (id) {
    case kTimerHighlight: {
        // The flags are read in the column whose id is 1. Each changed cell there is reset and
        // repainted, so a change is handled once.
        int idCol = -1;
        for (int c = 0; c < m_nCols && idCol < 0; ++c)
            if (ColumnIdAt(c) == 1)
                idCol = c;
        if (idCol < 0 || m_bVirtualMode)
            return;
        for (int r = m_nFixedRows; r < m_nRows; ++r) {
            CGridCellBase* cell = GetCell(r, idCol);
            if (cell && cell->IsChanged()) {
                cell->SetChanged(false);
                InvalidateCellRect(r, idCol);
            }
        }
        return;
    }
    case kTimerViewRequest:
        // Makes the timer fire once; the next scroll sets it again.
        m_timers.Kill(kTimerViewRequest);
        SendViewRequest(m_nFirstListRow, m_nRows - m_nFixedRows);
        return;
    case kTimerAutoScroll: {
        // Keeps a selection drag moving while the mouse is outside the cells.
        const QPoint p = mapFromGlobal(QCursor::pos());
        // One direction per tick, the vertical ones first, so a mouse beyond a corner scrolls the
        // rows.
        if (p.y() >= height())
            OnVScroll(SB_LINEDOWN);
        else if (p.y() < GetFixedRowHeight())
            OnVScroll(SB_LINEUP);
        else if (p.x() >= width())
            OnHScroll(SB_LINEDOWN);
        else if (p.x() < GetFixedColumnWidth())
            OnHScroll(SB_LINEUP);
        return;
    }
    case kTimerHoverTip: {
        m_timers.Kill(kTimerHoverTip);
        CGridCellBase* cell = GetCell(m_idHoverCell.row, m_idHoverCell.col);
        // Asked again because the cell or the mouse may have changed during the delay. The
        // rectangle lets the tip vanish once the mouse leaves that area.
        if (cell && cell->HasTipText() && !cell->GetTipText().isEmpty() && underMouse())
            QToolTip::showText(QCursor::pos(), cell->GetTipText(), this, m_lastTipRect.ToQRect());
        return;
    }
    default:
        return;
    }
}

// Fills the grid's single request with the visible rows and returns it. The grid owns it and later
// calls overwrite it, so callers should not keep its contents for long.
GridViewRequest* CGridCtrl::GetViewRequest()
{
    if (!m_pViewRequest)
        m_pViewRequest = std::make_unique<GridViewRequest>();
    GridViewRequest& req = *m_pViewRequest;
    const CGridRange range = GetVisibleNonFixedCellRange();
    if (!range.IsValid()) {
        req = GridViewRequest{1, 500, 0, 1};
        return &req;
    }
    req.firstRow = range.minRow;
    // Both ends count: rows 3 to 12 are 10 rows.
    req.rowCount = range.maxRow - range.minRow + 1;
    // No sort column, or id 26 while it is not allowed, is passed on as 0.
    req.sortId = (m_nSortId == -1 || (m_nSortId == 26 && !m_bAllowSortId26)) ? 0 : m_nSortId;
    req.direction = m_bAscending ? 1 : 2;
    return &req;
}

// Stores the request and then sends it to the owner, or to the parent when no owner is set.
// Direction is 1 for ascending and 2 for descending.
void CGridCtrl::SendViewRequest(int firstRow, int count)
{
    QObject* owner = m_owner ? m_owner : parent();
    if (!owner)
        return;
    if (!m_pViewRequest)
        m_pViewRequest = std::make_unique<GridViewRequest>();
    *m_pViewRequest = GridViewRequest{firstRow, count, m_nSortId, m_bAscending ? 1 : 2};
    // The stored request is already up to date here, but without a sort id nothing is sent.
    if (m_nSortId == -1)
        return;
    platform::SendWindowMessage(owner, gridmsg::ViewRequest, reinterpret_cast<platform::WPARAM>(m_pViewRequest.get()),
                                0);
}

// Puts back an unsorted, ascending request for the current rows; it sends nothing and does not
// create a request.
void CGridCtrl::ResetViewRequest()
{
    if (m_pViewRequest)
        *m_pViewRequest = GridViewRequest{m_nFirstListRow, m_nRows - m_nFixedRows, 0, 1};
}

// Brings a list position, counted from 1, into view and selects it. A position past the end of the
// list goes to 1.
void CGridCtrl::ScrollToRow(int position)
{
    if (!m_bEnableSelection || position < m_nFixedRows)
        return;
    if (position > m_nListTotal)
        position = 1;
    const int last = GetLastVisibleRow();
    if (last < 1)
        return;
    const int first = m_nFirstListRow;
    int newFirst = first;
    if (position > first + last)
        newFirst = position - last;
    else if (position < first)
        newFirst = position;
    SetVScrollPos((newFirst - 1) * GetRowHeight(m_nFixedRows));
    SetSelectedRow(position - newFirst + 1);
    // Only a changed first row is announced and followed by a delayed view request; otherwise the
    // rows at hand are enough.
    if (newFirst != first) {
        m_nFirstListRow = newFirst;
        platform::PostWindowMessage(parent(), gridmsg::FirstRowChanged, 1, 0);
        m_timers.Set(kTimerViewRequest, 1000);
    }
}

// ---- Events ----

platform::LRESULT CGridCtrl::OnWindowMessage(const platform::WindowMessage& m)
{
    if (m.message == gridmsg::WM_NOTIFY)
        return OnEditorNotify(m);
    // wheelEvent posts its steps to this branch: wParam is the scroll code and lParam the thumb
    // position.
    if (m.message == gridmsg::WM_VSCROLL) {
        OnVScroll(static_cast<int>(m.wParam), static_cast<int>(m.lParam));
        return 0;
    }
    if (m.message == gridmsg::WM_HSCROLL) {
        OnHScroll(static_cast<int>(m.wParam), static_cast<int>(m.lParam));
        return 0;
    }
    return 0;
}

void CGridCtrl::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Showing or hiding bars inside ResetScrollBars can lead back here, and the flag stops that
    // nested round.
    if (m_inSize)
        return;
    m_inSize = true;
    ResetScrollBars();
    m_inSize = false;
    PlaceSkinBar();
    // Sent after the bars are placed, so the owner finds the final layout.
    if (m_pSkinBar)
        platform::SendWindowMessage(m_owner ? m_owner : parent(), gridmsg::Resized, m_nId, 0);
}

void CGridCtrl::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Bars placed while the grid was hidden are placed again once it shows.
    ResetScrollBars();
}

// Turns wheel movement into posted scroll messages, which run one by one from the event queue.
void CGridCtrl::wheelEvent(QWheelEvent* e)
{
    const int delta = e->angleDelta().y();
    if (delta == 0)
        return;
    // -1 stands for a page per notch; a notch is 120 units.
    if (m_nRowsPerWheelNotch == -1) {
        for (int i = 0; i < std::abs(delta) / 120; ++i)
            platform::PostWindowMessage(this, gridmsg::WM_VSCROLL, delta > 0 ? SB_PAGEUP : SB_PAGEDOWN);
    } else {
        // With 3 rows per notch, a delta of 240 gives 240 * 3 / 120 = 6 line steps.
        const int lines = std::abs(delta) * m_nRowsPerWheelNotch / 120;
        for (int i = 0; i < lines; ++i)
            platform::PostWindowMessage(this, gridmsg::WM_VSCROLL, delta > 0 ? SB_LINEUP : SB_LINEDOWN);
    }
    e->accept();
}

// Follows the mouse from cell to cell: tells cells that track hovering when it leaves and enters,
// starts the delayed tip and shows the title tip at once.
void CGridCtrl::ShowTips(QPoint point)
{
    const CCellID id = GetCellFromPt(point);
    if (id != m_idHoverCell) {
        if (CGridCellBase* old = GetCell(m_idHoverCell.row, m_idHoverCell.col); old && old->TracksHover()) {
            paint::Rect r;
            // The cell may have scrolled away since it was entered, in which case it has no
            // rectangle and is not told. The 1 added to right and bottom gives the callbacks edges
            // past the last pixel.
            if (GetCellRect(m_idHoverCell.row, m_idHoverCell.col, r))
                old->OnMouseLeave(this, paint::Rect(r.left, r.top, r.right + 1, r.bottom + 1));
        }
        // Changed between leave and enter, so the entered cell already finds itself as the hover
        // cell.
        m_idHoverCell = id;
        if (CGridCellBase* cell = GetCell(id.row, id.col); cell && cell->TracksHover()) {
            paint::Rect r;
            if (GetCellRect(id.row, id.col, r))
                cell->OnMouseEnter(this, paint::Rect(r.left, r.top, r.right + 1, r.bottom + 1));
        }
    }
    CGridCellBase* cell = GetCell(id.row, id.col);
    paint::Rect cellRect;
    if (!cell || !GetCellRect(id.row, id.col, cellRect))
        return;
    if (cell->HasTipText() && !cell->GetTipText().isEmpty()) {
        const paint::Rect tipRect = cell->GetTipRect(cellRect);
        // The delay starts again only on reaching a different tip area; otherwise every small
        // movement would put the tip off.
        if (tipRect != m_lastTipRect) {
            m_lastTipRect = tipRect;
            QToolTip::hideText();
            m_timers.Set(kTimerHoverTip, std::max(10, m_nTipDelay));
        }
    }
    if (m_bTitleTips && !(QApplication::mouseButtons() & Qt::RightButton)) {
        const QString text = cell->GetTitleTipText();
        if (!text.isEmpty() && !cell->IsEditing()) {
            paint::Rect textRect = cellRect;
            // The cell adjusts textRect in place, and an empty result means no title tip.
            cell->GetTipTextRect(textRect);
            if (!textRect.IsEmpty()) {
                const LogFontRecord* font = cell->GetFont();
                m_TitleTip.Show(text, &cellRect, font, m_crTTipTextClr, m_crTTipBackClr, textRect);
            }
        }
    }
}

void CGridCtrl::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    // An outdated title tip is hidden first, because ShowTips may show the next one.
    if (m_TitleTip.isVisible() && !m_TitleTip.InHoverRect(p))
        m_TitleTip.Hide();
    ShowTips(p);
    QWidget::mouseMoveEvent(e);
}

void CGridCtrl::leaveEvent(QEvent* e)
{
    if (CGridCellBase* old = GetCell(m_idHoverCell.row, m_idHoverCell.col); old && old->TracksHover()) {
        paint::Rect r;
        if (GetCellRect(m_idHoverCell.row, m_idHoverCell.col, r))
            old->OnMouseLeave(this, paint::Rect(r.left, r.top, r.right + 1, r.bottom + 1));
    }
    // Forgetting the cell makes the next ShowTips send it an enter again, even if the mouse
    // returns to the same cell.
    m_idHoverCell = CCellID();
    m_timers.Kill(kTimerHoverTip);
    QWidget::leaveEvent(e);
}

// Moves colours on to the new palette only where they still equal the old system colour, so
// colours set by hand stay. The stored system colours must therefore be replaced last.
void CGridCtrl::OnSysColorChange()
{
    const COLORREF text = platform::FromQColor(QApplication::palette().color(QPalette::WindowText));
    const COLORREF window = platform::FromQColor(QApplication::palette().color(QPalette::Base));
    const COLORREF face = platform::FromQColor(QApplication::palette().color(QPalette::Button));
    const COLORREF shadow = platform::FromQColor(QApplication::palette().color(QPalette::Dark));
    for (int i = 0; i < 4; ++i) {
        CGridDefaultCell& cell = m_defaultCells[i];
        if (cell.GetTextClr() == m_crWindowText)
            cell.SetTextClr(text);
        if (cell.GetBackClr() == m_crWindowColour)
            cell.SetBackClr(window);
    }
    if (m_crGridBkColour == m_crShadow)
        m_crGridBkColour = shadow;
    m_crWindowText = text;
    m_crWindowColour = window;
    m_cr3DFace = face;
    m_crShadow = shadow;
}

void CGridCtrl::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::PaletteChange)
        OnSysColorChange();
    else if (e->type() == QEvent::FontChange && testAttribute(Qt::WA_SetFont)) {
        const QFont f = font();
        // pixelSize is -1 for a font given in points, so the measured height stands in. The minus
        // sign below follows the LOGFONT rule that a negative height means character height.
        const int px = f.pixelSize() > 0 ? f.pixelSize() : QFontMetrics(f).height();
        SetGridFont(MakeLogFont(f.family(), -px, f.weight(), 1));
    }
    QWidget::changeEvent(e);
}
