#pragma once
// CGridCtrl: the program's grid window. A table of cells with fixed header
// rows and columns, list selection, check-box and number columns, alternate
// row colours, a changed-value highlight cleared by a timer, hover and title
// tips and a skinned vertical bar. An owner with a longer list than the grid
// shows (the quote list) keeps the list position and is asked for the rows
// on screen through the view request (message 2023).

#include "platform/colorref.h"
#include "platform/id_timers.h"
#include "platform/paint/dc.h"
#include "platform/paint/gdi_rect.h"
#include "platform/window_message.h"
#include "ui/controls/title_tip.h"
#include "ui/grid/drag_show_wnd.h"
#include "ui/grid/grid_cell.h"
#include "ui/grid/grid_price_glyphs.h"
#include "ui/grid/grid_row_store.h"
#include "ui/grid/grid_text_cache.h"
#include "ui/grid/grid_text_image_cache.h"
#include "ui/grid/grid_types.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QRegion>
#include <QWidget>

#include <array>
#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class QPagedPaintDevice;
class QScrollBar;

// What the printing operations are told of the printout.
struct GridPrintInfo {
    int page = 1;     // the page being printed, from 1
    int maxPage = 0;  // pages of the printout, set when printing begins
    QRect pageRect;   // printable area in device pixels
    int dpi = 96;     // device resolution
};

// Print margins in characters of the printer font.
struct GridPrintMargins {
    int header = 2, footer = 2, left = 4, right = 4, top = 1, bottom = 1, gap = 1;
};

class CGridCtrl : public platform::MessageWindow<QWidget> {
public:
    // Makes the cells of a grid; the combo cell's grid is given its own.
    using CellFactory = std::function<std::unique_ptr<CGridCellBase>()>;
    // Virtual mode: fills the record of the cell asked for; true when it did.
    using VirtualCallback = std::function<bool(GridNotifyInfo*, platform::LPARAM)>;

    static constexpr int kSkinBarId = 5678;
    static constexpr int kSkinBarWidth = 16;
    static constexpr int kTimerHighlight = 123;
    static constexpr int kTimerViewRequest = 124;
    static constexpr int kTimerAutoScroll = 513;

    explicit CGridCtrl(int rows = 0, int cols = 0, int fixedRows = 0, int fixedCols = 0);
    ~CGridCtrl() override;

    bool Create(const QRect& rect, QWidget* parent, int id);
    int GetDlgCtrlID() const { return m_nId; }
    void SetOwner(QObject* owner) { m_owner = owner; }

    // ---- Table and cells ----
    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nCols; }
    int GetFixedRowCount() const { return m_nFixedRows; }
    int GetFixedColumnCount() const { return m_nFixedCols; }
    bool SetRowCount(int count);
    // The same, handing each added row to `made` as soon as its cells exist,
    // while they are still in the cache: filling thousands of rows in a pass
    // of its own afterwards reads every cell from memory again.
    bool SetRowCount(int count, const std::function<void(int row)>& made);
    bool SetColumnCount(int count);
    // Removes one column with its cells; later columns move one to the left.
    bool DeleteColumn(int col);
    bool SetFixedRowCount(int count);
    bool SetFixedColumnCount(int count);
    int InsertRow(const QString& heading, int index = -1);
    bool DeleteRow(int row);
    bool DeleteNonFixedRows();
    bool DeleteAllItems();
    // With this on, the cells the grid drops (all items deleted, rows or
    // columns cut) are kept as spares unless being edited, until the grid
    // goes: the next cells made take them back reset instead of new ones. A
    // list emptied and filled again with thousands of rows saves their
    // allocation.
    void SetKeepsSpareCells(bool keep)
    {
        m_bKeepSpareCells = keep;
        if (!keep)
            m_spareCells.clear();
    }
    size_t SpareCellCount() const { return m_spareCells.size(); }
    // The background erased under every cell before the cells paint, as
    // before cells that fill their own slot were spared it: tests compare
    // the two paints.
    void SetErasesUnderEveryCellForTesting(bool on) { m_bEraseUnderEveryCell = on; }

    void SetCellFactory(CellFactory factory)
    {
        m_cellFactory = std::move(factory);
        m_spareCells.clear();  // spares are the old factory's kind
    }
    virtual std::unique_ptr<CGridCellBase> CreateCell(int row, int col);
    virtual void DestroyCell(int row, int col);
    CGridCellBase* GetCell(int row, int col) const;
    // Inserting or deleting a row leaves the row numbers of the cells below
    // it to be renumbered here, when a cell's row is next asked: a list that
    // grows at the top does not renumber every cell on every insert.
    void RefreshCellCoords() const;
    bool SetCell(int row, int col, std::unique_ptr<CGridCellBase> cell);
    CGridDefaultCell* GetDefaultCell(bool fixedRow, bool fixedCol);
    const CGridDefaultCell* GetDefaultCell(bool fixedRow, bool fixedCol) const;

    bool SetItem(const _GV_ITEM* item);
    bool SetItemText(int row, int col, const QString& text);
    QString GetItemText(int row, int col) const;
    bool SetItemData(int row, int col, platform::LPARAM data);
    platform::LPARAM GetItemData(int row, int col) const;
    bool SetItemState(int row, int col, uint32_t state);
    uint32_t GetItemState(int row, int col) const;
    bool SetItemFormat(int row, int col, uint32_t format);
    bool SetItemBkColour(int row, int col, COLORREF c);
    bool SetItemFgColour(int row, int col, COLORREF c);
    bool SetItemSelectedBkColour(int row, int col, COLORREF c);
    // Off: a selected cell keeps its own background (a price cell's colour
    // stays visible under the selection).
    bool SetItemEnableCoverBk(int row, int col, bool enable);
    bool SetItemSelectedFgColour(int row, int col, COLORREF c);
    COLORREF GetItemSelectedFgColour(int row, int col) const;
    COLORREF GetItemBkColour(int row, int col) const;
    bool SetItemFont(int row, int col, const LogFontRecord* font);
    void SetItemTipText(const GridTipRequest& request);
    bool ClearCellFlag(int row, int col);
    void SetCellChanged(int row, int col);
    bool FlashCell(int row, int col);
    void SetModified(int row, int col);
    void SetCheckColumn(int col);
    void SetItemCheck(int row, int col, bool checked);
    bool IsItemChecked(int row, int col) const;
    bool AreAllItemsChecked() const;
    void SetNumericColumn(int col);
    void ApplyAlternateRowColours(int row = -1);
    int GetColumnSortType(int col) const;

    bool SetRowHeight(int row, int height);
    bool SetColumnWidth(int col, int width);
    int GetRowHeight(int row) const;
    int GetColumnWidth(int col) const;
    int GetFixedRowHeight() const;
    int GetFixedColumnWidth() const;
    int GetVirtualWidth() const;
    int GetVirtualHeight() const;
    bool AutoSizeColumn(int col, unsigned style = 0, bool resetScroll = true);
    void AutoSizeColumns();
    // The control library's call: the style chooses the rows measured (0 =
    // the grid's), extra pixels are added to each measured column.
    void AutoSizeColumns(unsigned style, int extra);
    // With tracking on, the cells whose text is written are remembered until
    // the next fit of them: it measures only those and only widens, so a
    // list of thousands of rows is not measured whole for one changed row.
    void SetTracksWrittenCells(bool on)
    {
        m_bTrackWrittenCells = on;
        m_writtenCells.clear();
    }
    void AutoSizeWrittenColumns(int extra);
    size_t WrittenCellCount() const { return m_writtenCells.size(); }
    bool AutoSizeRow(int row, bool resetScroll = true);
    void AutoSizeRows();
    void SetGridLines(unsigned lines);
    unsigned GetGridLines() const { return m_nGridLines; }
    void SetListMode(bool enable);
    void SetSortColumn(int col, bool ascending = true);
    int GetSortColumn() const { return m_nSortColumn; }
    bool GetSortAscending() const { return m_bAscending; }
    void SetSelectedRow(int row);  // the focus row, selected whole
    void ClearSelection();
    CCellID GetFocusCell() const { return m_idCurrentCell; }
    bool IsCellSelected(int row, int col) const { return m_selected.count({row, col}) > 0; }
    bool IsVirtualMode() const { return m_bVirtualMode; }
    void SetVirtualMode(bool on);
    void SetCallbackFunc(VirtualCallback callback, platform::LPARAM data)
    {
        m_pfnCallback = std::move(callback);
        m_lParam = data;
    }

    // ---- Painting and geometry ----
    virtual void OnDraw(paint::Dc* dc);
    bool RedrawCell(int row, int col);
    bool RedrawRow(int row);
    bool RedrawColumn(int col);
    bool InvalidateCellRect(int row, int col);
    void DrawToDC(paint::Dc* dc);
    paint::Rect GetFocusRowRect();
    bool GetCellOrigin(int row, int col, QPoint& origin);
    bool GetCellRect(int row, int col, paint::Rect& rect);
    CCellID GetCellFromPt(QPoint point, bool allowFixed = true);
    CCellID GetTopleftNonFixedCell(bool force = false);
    CGridRange GetVisibleNonFixedCellRange(paint::Rect* rect = nullptr, bool force = false);
    CGridRange GetVisibleFixedCellRange();
    bool IsCellVisible(int row, int col);
    bool IsCellFullyVisible(int row, int col);
    void EnsureVisible(int row, int col);
    int GetLastVisibleRow();
    void ResetScrollBars();
    void ResetSkinScrollBar();
    void OnVScroll(int code, int pos = 0);
    void OnHScroll(int code, int pos = 0);
    int GetScrollPos(bool vertical) const { return vertical ? m_nVScrollPos : m_nHScrollPos; }
    QScrollBar* SkinScrollBar() const { return m_pSkinBar; }
    void OnTimer(int id);
    GridViewRequest* GetViewRequest();
    void SendViewRequest(int firstRow, int count);
    void ResetViewRequest();
    void ScrollToRow(int position);
    CtrlDll3::CTitleTip* TitleTip() { return &m_TitleTip; }
    CDragShowWnd* DragWnd() { return &m_DragWnd; }
    platform::IdTimers& Timers() { return m_timers; }
    void SetRedraw(bool allow, bool resetScrollbars = false);
    void Redraw();  // recompute the bars and invalidate, when drawing is allowed
    // Notification to the owner: answer of the owner, 0 when none.
    platform::LRESULT SendMessageToParent(int row, int col, int code, platform::LPARAM extra = 0);
    // Gives the four default cells the font and redraws.
    void SetGridFont(const LogFontRecord& font);

    // ---- Printing ----
    // Prints every page of the grid on the device; false when it cannot.
    bool Print(QPagedPaintDevice* device);
    virtual void OnBeginPrinting(paint::Dc* dc, GridPrintInfo* info);
    virtual void OnPrint(paint::Dc* dc, GridPrintInfo* info);
    virtual void OnEndPrinting(paint::Dc* dc, GridPrintInfo* info);
    virtual void PrintColumnHeadings(paint::Dc* dc, GridPrintInfo* info);
    virtual void PrintHeader(paint::Dc* dc, GridPrintInfo* info);
    virtual void PrintFooter(paint::Dc* dc, GridPrintInfo* info);
    virtual void PrintRowButtons(paint::Dc* dc, GridPrintInfo* info);
    virtual void PrintFixedCells(paint::Dc* dc, GridPrintInfo* info);
    bool IsPrintingMonochrome() const { return m_print.monochrome; }

    // Read by the cells while drawing.
    QImage* GetSkinBitmap() const { return m_pButtonSkin; }
    const QImage* GetCheckBoxStrip() const { return m_pCheckStrip; }
    // The picture a cell with the hover picture on shows under the pointer.
    const QImage* GetMouseMovePicture() const { return &m_mouseMovePic; }
    void SetMouseMovePicture(const QImage& picture) { m_mouseMovePic = picture; }
    const std::vector<QImage>* GetImageList() const { return m_pImageList; }
    void SetImageList(const std::vector<QImage>* list) { m_pImageList = list; }
    const QFont* CachedFont(const LogFontRecord& font);
    GridTextCache& TextCache() { return m_textCache; }
    GridTextImageCache& TextImageCache() { return m_textImageCache; }
    GridPriceGlyphs& PriceGlyphs() { return m_priceGlyphs; }
    // Whether the paint under way may blend new text pictures: one of most of
    // the window, not of a few changed cells.
    bool AddsTextPictures() const { return m_addTextPictures; }
    // Drops laid-out and pre-blended texts: fonts or skin colours changed.
    void FlushTextCaches();

    // ---- State the owners write (defaults as constructed) ----
    int m_nListTotal = 0;
    int m_nFirstListRow = 0;
    int m_nHorzPos = 0;
    bool m_bCentreHorz = false;
    int m_nTipDelay = 500;
    float m_fNumberMin = 0, m_fNumberMax = 0;
    bool m_bRowDragMode = false;
    std::set<int> m_localSortIds;
    COLORREF m_crFixedLineColour = 0xC0C0C0;
    COLORREF m_crGridBkColour;
    COLORREF m_crGridLineColour = 0xC0C0C0;
    COLORREF m_crWindowText, m_crWindowColour, m_cr3DFace, m_crShadow;
    COLORREF m_crTTipBackClr = CLR_DEFAULT, m_crTTipTextClr = CLR_DEFAULT;
    COLORREF m_crHighlight = 0xFF6100;
    bool m_bEditable = true;
    bool m_bDoubleClickEdit = true;
    bool m_bModified = false;
    bool m_bListMode = false;
    bool m_bSingleRowSelection = false;
    bool m_bAllowDraw = true;
    bool m_bEnableSelection = true;
    bool m_bFixedColumnSelection = true;
    bool m_bFixedRowSelection = true;
    bool m_bSortOnClick = false;
    bool m_bHandleTabKey = true;
    bool m_bDoubleBuffer = true;
    bool m_bTitleTips = true;
    bool m_bHiddenColUnhide = true, m_bHiddenRowUnhide = true;
    bool m_bAllowColHide = true, m_bAllowRowHide = true;
    bool m_bTrackFocusCell = true;
    bool m_bFrameFocus = true;
    unsigned m_nAutoSizeColumnStyle = 3;
    bool m_bCheckOnClick = true;
    bool m_bColumnReorder = false;
    QImage* m_pButtonSkin = nullptr;  // not owned
    bool m_bAllowSortId26 = false;
    bool m_bBarCoversHeader = false;
    bool m_bOwnHorzBar = false;
    bool m_bOwnerSorting = false;
    const QImage* m_pCheckStrip = nullptr;  // not owned
    bool m_bSkinWhiteKey = false;
    int m_nNumberColumn = -1;
    int m_nTitleRow = 0;
    int m_nSortId = 0;
    IDragMoveCellHander* m_pRowDragHandler = nullptr;  // not owned
    int m_nCheckColumn = -1;
    bool m_bSingleCheck = false;
    bool m_bAlternateRowColours = false;
    COLORREF m_crOddRow = 0xFFFFFF, m_crEvenRow = 0xFFFFFF;
    // Data rows without a background of their own take m_crOddRow or
    // m_crEvenRow by their row number when painted: nothing is written per
    // row, so a row inserted at the top costs no re-colouring of the rest.
    bool m_bParityRowColours = false;
    bool m_bButtonFaces = false;
    bool m_bAllowRowResize = true, m_bAllowColResize = true;
    int m_nRowsPerWheelNotch = 3;
    bool m_bAscending = true;
    bool m_bShowSortArrow = true;
    // Kept for the quote list; nothing in the grid reads them.
    bool m_bWholeListRequest = false;
    std::set<int> m_secondColumnIds;
    bool m_bSingleColSelection = false;
    COLORREF m_crCellFrame = 0;
    // Printing: cells print their colours (else black text, no backgrounds).
    bool m_bShadedPrintOut = true;
    GridPrintMargins m_printMargins;

    // ---- Mouse, keys, selection and editing (grid_ctrl_mouse/keys/selection/edit.cpp) ----
    enum MouseMode {
        MOUSE_NOTHING, MOUSE_SELECT_ALL, MOUSE_SELECT_COL, MOUSE_SELECT_ROW, MOUSE_SELECT_CELLS,
        MOUSE_SCROLLING_CELLS, MOUSE_OVER_ROW_DIVIDE, MOUSE_SIZING_ROW, MOUSE_OVER_COL_DIVIDE,
        MOUSE_SIZING_COL, MOUSE_PREPARE_EDIT,
    };
    static constexpr int kResizeCaptureRange = 3;
    static constexpr int kAutoScrollInterval = 25;
    int GetMouseMode() const { return m_MouseMode; }
    CCellID SetFocusCell(int row, int col);
    bool SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol, bool force = false, bool select = true);
    void SelectAllCells();
    void SelectRows(CCellID cell);
    void SelectCells(CCellID cell);
    void OnSelecting(CCellID cell);
    void ResetSelectedRange();
    CGridRange GetSelectedCellRange() const;
    bool SelectRow(int row);
    virtual void OnFixedRowClick(CCellID& cell);
    virtual void OnFixedColumnClick(CCellID& cell);
    bool IsCellEditable(int row, int col) const;
    virtual void OnEditCell(int row, int col, QPoint point, uint32_t firstChar);
    virtual void OnEndEditCell(int row, int col, const QString& text);
    virtual bool ValidateEdit(int row, int col, const QString& text);
    void EndEditing();
    bool ValidateAndModifyCellContents(int row, int col, const QString& text);
    CCellID GetEditingCell() const { return m_idEditingCell; }
    // Keys as the grid handles them (also replayed after an editor ended on one).
    void OnKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void OnChar(uint32_t ch, Qt::KeyboardModifiers modifiers);
    bool m_bLeaveOnTab = false;
    bool m_bHeaderReorder = false;
    const QCursor* m_pRowDragCursor = nullptr;  // not owned; none: the north-south cursor

    // ---- Sorting, clipboard and dragging (grid_ctrl_sorting/clipboard/drag.cpp) ----
    using CompareFunc = std::function<int(const CGridCellBase*, const CGridCellBase*, platform::LPARAM)>;
    // Virtual mode: a less-than test of two rows (their order numbers) in the sort column.
    using VirtualCompareFunc = std::function<bool(int, int)>;
    static int CompareCellText(const CGridCellBase* a, const CGridCellBase* b, platform::LPARAM data);
    static int CompareCellInteger(const CGridCellBase* a, const CGridCellBase* b, platform::LPARAM data);
    static int CompareCellFloat(const CGridCellBase* a, const CGridCellBase* b, platform::LPARAM data);
    static int CompareCellData(const CGridCellBase* a, const CGridCellBase* b, platform::LPARAM data);
    void SetCompareFunction(CompareFunc f) { m_pfnCompare = std::move(f); }
    void SetVirtualCompare(VirtualCompareFunc f) { m_pfnVirtualCompare = std::move(f); }
    void SetColumnSortType(int col, int type);
    bool SortItems(int col, bool ascending, platform::LPARAM data = 0, bool request = false);
    bool SortItemsWith(const CompareFunc& compare, int col, bool ascending, platform::LPARAM data, bool request);
    void SortByDefaultColumn();
    void SetSortColumnRequest(int col, bool request);
    void SetSortColumnId(int id);
    int GetVirtualRowOrder(int row) const
    {
        return row >= 0 && row < static_cast<int>(m_rowOrder.size()) ? m_rowOrder[row] : row;
    }
    QString CopyTextFromGrid();
    bool PasteTextToGrid(CCellID target, const QString& text, bool selectPasted = true);
    void CutSelectedText();
    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    void OnEditSelectAll();
    bool CanEditCopy() const;
    bool CanEditCut() const;
    bool CanEditPaste() const;
    bool CanEditSelectAll() const { return m_bEnableSelection; }
    void MoveColumn(int from, int to);
    bool SwapColumns(int a, int b);
    int GetRowDragSource() const { return m_nRowDragSource; }

protected:
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    virtual void OnLButtonDown(QPoint point, Qt::KeyboardModifiers mods);
    virtual void OnLButtonUp(QPoint point, Qt::KeyboardModifiers mods);
    virtual void OnLButtonDblClk(QPoint point, Qt::KeyboardModifiers mods);
    virtual void OnRButtonDown(QPoint point);
    virtual void OnRButtonUp(QPoint point);
    // True when the move belonged to a gesture and needs nothing more.
    bool OnMouseMoveGesture(QPoint point, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods);
    void OnCaptureLost();
    // Editor notifications (-176, -199), from the in-place editors.
    platform::LRESULT OnEditorNotify(const platform::WindowMessage& m);

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    struct RowData {
        bool alternate = true;
    };
    struct ColData {
        int sortType = 1;
    };
    using Row = std::vector<std::unique_ptr<CGridCellBase>>;

    void EraseBkgnd(paint::Dc* dc, const paint::Rect& clip);
    template <class Fill>
    void EraseBetweenCells(const paint::Rect& area, const paint::Rect& clip, Fill fill);
    void DrawLines(paint::Dc* dc, const CGridRange& range, const paint::Rect& visRect);
    void DrawOneCell(paint::Dc* dc, int row, int col, const paint::Rect& rect, bool erase);
    bool InPaintRegion(const paint::Rect& r) const;
    void PlaceSkinBar();
    void CreateHorzBar();
    int ClientWidth() const { return width(); }
    int ClientHeight() const { return height(); }
    int VScrollLimit() const;  // largest position the bar takes
    void SetVScrollPos(int pos);
    void RefreshSortHeader();
    int ColumnIdAt(int col) const;
    void OnSysColorChange();
    void ShowTips(QPoint point);
    void HideTitleTip();
    void RowForEach(int row, int col, const std::function<bool(CGridCellBase*)>& fn, bool* ok);
    bool ScrollRowsBy(int oldTop, int newTop);
    void PrintCells(paint::Dc* dc, int firstRow, int lastRow, int top, int firstCol, int lastCol, int left);

    int m_nId = 0;
    QObject* m_owner = nullptr;
    int m_nRows = 0, m_nFixedRows = 0, m_nCols = 0, m_nFixedCols = 0;
    // Lists grow at the top (row 1): the row stores make room there without
    // moving every row below.
    GridRowStore<int> m_rowHeights;
    // The sum of m_rowHeights, kept as they change (-1: to be summed again):
    // every insert resets the bars, and summing thousands of rows each time
    // added up.
    mutable int m_nVirtualHeight = -1;
    void SetRowHeightValue(int row, int height)
    {
        if (m_nVirtualHeight >= 0)
            m_nVirtualHeight += height - m_rowHeights[row];
        m_rowHeights[row] = height;
    }
    std::vector<int> m_colWidths;
    std::vector<int> m_colOrder;
    std::vector<uint8_t> m_colResizable;
    std::vector<ColData> m_colData;
    GridRowStore<RowData> m_rowData;
    GridRowStore<Row> m_rows;
    std::vector<int> m_rowOrder;
    std::array<CGridDefaultCell, 4> m_defaultCells;
    CellFactory m_cellFactory;
    std::vector<std::unique_ptr<CGridCellBase>> m_spareCells;
    bool m_bKeepSpareCells = false;
    bool m_bTrackWrittenCells = false;
    mutable int m_nStaleCoordsFrom = INT_MAX;
    std::vector<CGridCellBase*> m_writtenCells;
    QHash<std::pair<QString, quintptr>, int> m_writtenWidths;  // cell extents by text and font
    QImage m_mouseMovePic;
    void ReleaseCell(std::unique_ptr<CGridCellBase>& cell);
    bool m_bVirtualMode = false;
    platform::LPARAM m_lParam = 0;
    VirtualCallback m_pfnCallback;
    mutable std::unique_ptr<CGridCell> m_virtualCell;
    int m_nVScrollMax = 0, m_nHScrollMax = 0;
    int m_nVScrollPos = 0, m_nHScrollPos = 0;
    int m_nVPage = 0, m_nHPage = 0;
    CCellID m_idTopLeftCell;
    bool m_topLeftStale = true;
    CCellID m_idCurrentCell;
    CCellID m_idHoverCell;
    std::set<std::pair<int, int>> m_selected;
    paint::Rect m_lastTipRect;
    int m_nSortColumn = -1;
    unsigned m_nGridLines = 15;
    std::unique_ptr<GridViewRequest> m_pViewRequest;
    QScrollBar* m_pSkinBar = nullptr;
    QScrollBar* m_pHorzBar = nullptr;
    const std::vector<QImage>* m_pImageList = nullptr;
    std::map<QByteArray, QFont> m_fontCache;
    // The font found last: most cells of a paint share it, and making the
    // key costs an allocation per cell.
    const QFont* m_lastCachedFont = nullptr;
    LogFontRecord m_lastCachedFontRecord{};
    std::map<std::pair<int, int>, COLORREF> m_selectedFg;
    CtrlDll3::CTitleTip m_TitleTip;
    CDragShowWnd m_DragWnd;
    platform::IdTimers m_timers;
    const QRegion* m_paintRegion = nullptr;
    bool m_inSize = false;
    GridTextCache m_textCache;
    GridTextImageCache m_textImageCache;
    GridPriceGlyphs m_priceGlyphs;
    bool m_addTextPictures = true;
    bool m_bEraseUnderEveryCell = false;
    // Layout of the printout in grid pixels, while printing.
    struct PrintLayout {
        QFont font;
        int charW = 1, charH = 1;
        double scale = 1;
        int pageW = 0, pageH = 0, bodyTop = 0, bodyBottom = 0;
        std::vector<int> pageFirstRows;
        int firstRow = 0, lastRow = -1;
        bool monochrome = false;
    } m_print;


    // Interaction state.
    int OverColumnDivider(QPoint p);  // the column whose right edge is under p, or -1
    int OverRowDivider(QPoint p);
    void SetModeCursor(int mode);
    void ShowTrackLine(bool vertical, int at);
    void HideTrackLine();
    void ToggleCheck(int row, int col, bool single);
    void UpdateHeaderCheck(int col);
    void EndColumnDrag(QPoint globalPoint, bool drop);
    void EndHandedRowDrag(QPoint point);
    void SortRows(const CompareFunc& compare, platform::LPARAM data, int col, int lo, int hi, bool ascending);
    void ExchangeRows(int a, int b);
    int m_MouseMode = MOUSE_NOTHING;
    bool m_bLMouseButtonDown = false, m_bRMouseButtonDown = false;
    bool m_bCapture = false;
    QPoint m_LeftClickDownPoint, m_LastMousePoint;
    CCellID m_LeftClickDownCell, m_SelectionStartCell;
    std::set<std::pair<int, int>> m_PrevSelectedCellMap;
    CCellID m_idEditingCell;
    int m_nResizeIndex = -1;   // row or column being sized
    int m_nResizeOrigin = 0;   // its top or left edge
    QWidget* m_pTrackLine = nullptr;
    int m_nPendingReorderCol = -1;
    bool m_bColumnMovedByDrag = false;
    int m_nRowDragSource = -1, m_nRowDragTarget = -1;
    CompareFunc m_pfnCompare;
    VirtualCompareFunc m_pfnVirtualCompare;
};
