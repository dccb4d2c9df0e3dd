#pragma once
// The records the grid control shares with its owners: cell ids and ranges,
// the item record, the notification records, the view request and the
// numeric-edit settings of a cell.

#include "app/config/config.h"
#include "platform/colorref.h"
#include "platform/window_message.h"

#include <QString>

#include <cstdint>

class QObject;

// Cell state bits.
enum : uint32_t {
    GVIS_FOCUSED = 0x0001,
    GVIS_SELECTED = 0x0002,
    GVIS_DROPHILITED = 0x0004,
    GVIS_READONLY = 0x0008,
    GVIS_FIXED = 0x0010,
    GVIS_FIXEDROW = 0x0020,
    GVIS_FIXEDCOL = 0x0040,
    GVIS_MODIFIED = 0x0080,
    GVIS_CHECKED = 0x0100,
    GVIS_FOURSTATESKIN = 0x0200,
    GVIS_SKINDISABLED = 0x0400,
    GVIS_TIPTEXT = 0x0800,
    GVIS_FLAG1000 = 0x1000,
};

// Item record mask bits.
enum : uint32_t {
    GVIF_TEXT = 0x01,
    GVIF_IMAGE = 0x02,
    GVIF_PARAM = 0x04,
    GVIF_STATE = 0x08,
    GVIF_BKCLR = 0x10,
    GVIF_FGCLR = 0x20,
    GVIF_FORMAT = 0x40,
    GVIF_FONT = 0x80,
    GVIF_MARGIN = 0x100,
    GVIF_ALL = 0x1FF,
};

// Grid-line bits.
enum : unsigned {
    GVL_FIXEDROWLINE = 0x1,
    GVL_HORZ = 0x4,
    GVL_VERT = 0x8,
};

namespace gridmsg {
constexpr uint32_t WM_NOTIFY = 0x004E;
constexpr uint32_t WM_VSCROLL = 0x0115;
constexpr uint32_t WM_HSCROLL = 0x0114;
constexpr uint32_t HorzRange = platform::WM_USER + 998;   // 2022, to the owner: wParam ScrollInfo*
constexpr uint32_t ViewRequest = platform::WM_USER + 999; // 2023, to the owner: wParam GridViewRequest*
constexpr uint32_t FirstRowChanged = platform::WM_USER + 1;  // posted to the parent, wParam 1
constexpr uint32_t Resized = 0x0369;                      // to the owner after a size change, wParam control id
constexpr int NmGetDispInfo = -177;
constexpr int NmCacheHint = -113;
constexpr int NmToggle = 1753;
// Interaction: messages and notification codes to the owner.
constexpr uint32_t WM_COMMAND = 0x0111;                  // posted after a release on a cell: wParam id, lParam grid
constexpr uint32_t WM_NEXTDLGCTL = 0x0028;               // Tab leaves the grid
constexpr uint32_t RowMoved = platform::WM_USER + 994;      // 2018: wParam source row, lParam target row
constexpr uint32_t ColumnMoved = platform::WM_USER + 995;   // a header drag moved a column
constexpr uint32_t ColumnResized = platform::WM_USER + 996; // the user sized a column: wParam column
constexpr int NmClick = -2;
constexpr int NmDblClick = -3;
constexpr int NmRClick = -5;
constexpr int NmItemChanging = -100;
constexpr int NmItemChanged = -101;
constexpr int NmBeginLabelEdit = -175;
constexpr int NmEndLabelEdit = -176;
constexpr int NmNumberCommit = -199;
constexpr int NmCellAction = 2126;  // Enter on a data cell that does not edit
constexpr int EditorId = 8;  // control id of the in-place editors
}  // namespace gridmsg

// Scroll request codes of WM_VSCROLL / WM_HSCROLL.
enum : int {
    SB_LINEUP = 0,
    SB_LINEDOWN = 1,
    SB_PAGEUP = 2,
    SB_PAGEDOWN = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
    SB_TOP = 6,
    SB_BOTTOM = 7,
    SB_ENDSCROLL = 8,
};

struct CCellID {
    int row = -1;
    int col = -1;
    CCellID() = default;
    CCellID(int r, int c) : row(r), col(c) {}
    bool IsValid() const { return row >= 0 && col >= 0; }
    friend bool operator==(const CCellID& a, const CCellID& b) { return a.row == b.row && a.col == b.col; }
    friend bool operator!=(const CCellID& a, const CCellID& b) { return !(a == b); }
    friend bool operator<(const CCellID& a, const CCellID& b)
    {
        return a.row != b.row ? a.row < b.row : a.col < b.col;
    }
};

struct CGridRange {
    int minRow = -1, minCol = -1, maxRow = -1, maxCol = -1;
    CGridRange() = default;
    CGridRange(int r1, int c1, int r2, int c2) : minRow(r1), minCol(c1), maxRow(r2), maxCol(c2) {}
    bool IsValid() const
    {
        return minRow >= 0 && minCol >= 0 && maxRow >= 0 && maxCol >= 0 && maxRow >= minRow && maxCol >= minCol;
    }
    bool InRange(int row, int col) const { return row >= minRow && row <= maxRow && col >= minCol && col <= maxCol; }
    bool InRange(const CCellID& c) const { return InRange(c.row, c.col); }
    friend bool operator==(const CGridRange&, const CGridRange&) = default;
};

struct _GV_ITEM {
    int row = 0;
    int col = 0;
    uint32_t mask = 0;
    uint32_t nState = 0;
    uint32_t nFormat = 0;
    int iImage = -1;
    COLORREF crBkClr = CLR_DEFAULT;
    COLORREF crFgClr = CLR_DEFAULT;
    platform::LPARAM lParam = 0;
    LogFontRecord lfFont;
    int nMargin = 0;
    QString strText;
};

// A cell's user data record: two values its owner reads back.
struct GridUserData {
    int value1 = 0;
    int value2 = 0;
    friend bool operator==(const GridUserData&, const GridUserData&) = default;
};

struct NotifyHeader {
    QObject* hwndFrom = nullptr;
    int idFrom = 0;
    int code = 0;
};

struct GridNotifyRecord {
    NotifyHeader hdr;
    int iRow = -1;
    int iColumn = -1;
    platform::LPARAM lParam = 0;
};

struct GridNotifyInfo {
    NotifyHeader hdr;
    _GV_ITEM item;
};

// The cache hint sent before painting or measuring a range in virtual mode.
struct GridCacheHint {
    NotifyHeader hdr;
    CGridRange range;
};

struct CellEditFormat {
    uint8_t numeric = 0;
    uint8_t alphaNumeric = 0;
    uint8_t numberStyle = 0;
    uint8_t allowPoint = 0;
    uint8_t keepMinimum = 0;
    uint8_t askOwner = 0;
    double maximum = 9999999999999.0;
    double minimum = 0.0;
    int decimals = 0;
};

struct CellSpinRange {
    double minimum = 1.0;
    double maximum = 99999.0;
    double step = 1.0;
};

// Hover tip of one cell or (row -1) of every non-fixed row of a column.
struct GridTipRequest {
    int row = -1;
    int col = 0;
    bool enable = true;
    QString text;
    int delay = 500;
};

struct GridViewRequest {
    int firstRow = 1;
    int rowCount = 500;
    int sortId = 0;
    int direction = 1;  // 1 ascending, 2 descending
};

// The horizontal range handed to the owner when the grid has no bar of its own.
struct ScrollInfo {
    int nMin = 0;
    int nMax = 0;
    unsigned nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};
