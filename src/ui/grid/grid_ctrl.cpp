/*
 * Keeps the grid's table: rows of owned cells, sizes and data per row and column, the selection,
 * and the sort, check and number columns. Normal mode has a cell slot for each position; virtual
 * mode stores no cells and lets a callback fill one shared cell at each lookup. GetCell takes
 * display columns and turns them into storage slots through m_colOrder. The constructor builds the
 * table, and Create must follow before Redraw has any effect. Several arrays run in parallel per
 * row and per column, so a change of size has to alter them together and then refresh the scroll
 * bars.
 */
#include "ui/grid/grid_ctrl.h"
#include "ui/grid/grid_skin_scroll_bar.h"

#include "platform/colorref_qcolor.h"
#include "ui/controls/log_font.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

COLORREF PaletteColour(QPalette::ColorRole role)
{
    return platform::FromQColor(QApplication::palette().color(role));
}

}  // namespace

// The default cells are set up before the counts, because SetRowCount and CreateCell read heights
// and formats from them. The fixed counts come last: SetFixedColumnCount refuses more fixed
// columns than there are columns, while SetFixedRowCount would add the missing rows.
CGridCtrl::CGridCtrl(int rows, int cols, int fixedRows, int fixedCols)
    : m_timers([this](int id) { OnTimer(id); })
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    m_crWindowText = PaletteColour(QPalette::WindowText);
    m_crWindowColour = PaletteColour(QPalette::Base);
    m_cr3DFace = PaletteColour(QPalette::Button);
    m_crShadow = PaletteColour(QPalette::Dark);
    m_crGridBkColour = m_crShadow;
    const int wheel = QApplication::styleHints()->wheelScrollLines();
    // A setting of zero or less falls back to three rows per notch.
    m_nRowsPerWheelNotch = wheel > 0 ? wheel : 3;
    for (int i = 0; i < 4; ++i) {
        m_defaultCells[i].SetGrid(this);
        m_defaultCells[i].SetTextClr(m_crWindowText);
        // Only index 0, the data area, takes the window colour; the other three serve the fixed
        // rows, the fixed columns and their crossing.
        m_defaultCells[i].SetBackClr(i == 0 ? m_crWindowColour : m_cr3DFace);
    }
    SetRowCount(rows);
    SetColumnCount(cols);
    SetFixedRowCount(fixedRows);
    SetFixedColumnCount(fixedCols);
    m_TitleTip.Create(this);
}

// The timers stop first because they call OnTimer on this grid. The cells then go while the grid's
// other members still exist.
CGridCtrl::~CGridCtrl()
{
    m_timers.KillAll();
    DeleteAllItems();
}

// Turns the constructed object into a live child widget. The bars are made hidden, and
// ResetScrollBars and PlaceSkinBar run last because they need the bars, the geometry and the
// parent in place.
bool CGridCtrl::Create(const QRect& rect, QWidget* parent, int id)
{
    setParent(parent);
    m_nId = id;
    setGeometry(rect);
    m_pSkinBar = new GridSkinScrollBar(Qt::Vertical, this);
    m_pSkinBar->setObjectName(QStringLiteral("grid_skin_bar_%1").arg(kSkinBarId));
    m_pSkinBar->setProperty("ctrlId", kSkinBarId);
    m_pSkinBar->setFocusPolicy(Qt::NoFocus);
    m_pSkinBar->setAutoFillBackground(true);
    m_pSkinBar->hide();
    // Turns Qt's slider actions into the SB_ codes that OnVScroll takes. Other actions leave the
    // grid alone.
    QObject::connect(m_pSkinBar, &QAbstractSlider::actionTriggered, this, [this](int action) {
        int code = -1;
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
        case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
        case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
        case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
        case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
        case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
        case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
        default: return;
        }
        OnVScroll(code, m_pSkinBar->sliderPosition());
        // Qt emits actionTriggered after moving sliderPosition but before the value follows, so
        // the position written here wins. If Qt proposed 43 and OnVScroll settled on 40, the bar
        // goes to 40.
        m_pSkinBar->setSliderPosition(m_nVScrollPos);
    });
    if (m_bOwnHorzBar)
        CreateHorzBar();
    m_timers.Set(kTimerHighlight, 2000);
    m_DragWnd.hide();
    show();
    ResetScrollBars();
    PlaceSkinBar();
    return true;
}

// Works as the vertical bar does, except that jumps to the minimum or maximum are not passed on to
// the grid.
void CGridCtrl::CreateHorzBar()
{
    m_pHorzBar = new QScrollBar(Qt::Horizontal, this);
    m_pHorzBar->setFocusPolicy(Qt::NoFocus);
    m_pHorzBar->setAutoFillBackground(true);
    m_pHorzBar->hide();
    QObject::connect(m_pHorzBar, &QAbstractSlider::actionTriggered, this, [this](int action) {
        int code = -1;
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
        case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
        case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
        case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
        case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
        default: return;
        }
        OnHScroll(code, m_pHorzBar->sliderPosition());
        m_pHorzBar->setSliderPosition(m_nHScrollPos);
    });
}

// ---- Cells ----

std::unique_ptr<CGridCellBase> CGridCtrl::CreateCell(int row, int col)
{
    // Spares are used up before new cells are made, and Reset clears what their last use left
    // behind. The result is null when the factory gives nothing, so a slot in a row can be null
    // and callers have to check for it.
    std::unique_ptr<CGridCellBase> cell;
    if (!m_spareCells.empty()) {
        // A list of thousands of rows takes thousands of spares in a row,
        // each from memory: ask for one a few places ahead while this one
        // is reset. The whole cell: a text cell's own fields (text, colours,
        // place) lie past its first 256 bytes, and a drop-down cell is 384.
#if defined(__GNUC__)
        constexpr size_t kAhead = 8, kLines = 7;
        // With 20 spares, index 19 is taken now and index 11 is fetched ahead. With 8 or fewer the
        // unsigned subtraction would wrap, so the fetch is left out. Seven lines of 64 bytes make
        // 448, enough to cover the 384 of a drop-down cell.
        if (m_spareCells.size() > kAhead) {
            const char* ahead = reinterpret_cast<const char*>(m_spareCells[m_spareCells.size() - 1 - kAhead].get());
            for (size_t line = 0; line < kLines; ++line)
                __builtin_prefetch(ahead + 64 * line, 1);
        }
#endif
        cell = std::move(m_spareCells.back());
        m_spareCells.pop_back();
        cell->Reset();
    } else {
        cell = m_cellFactory ? m_cellFactory() : std::make_unique<CGridCell>();
    }
    if (!cell)
        return nullptr;
    cell->SetGrid(this);
    cell->SetCoords(row, col);
    // The flags are added to whatever state the cell already has. With one fixed row and one fixed
    // column, cell (0,0) gets GVIS_FIXED, GVIS_FIXEDROW and GVIS_FIXEDCOL, and with them the
    // format of default cell 3.
    uint32_t state = cell->GetState();
    if (col < m_nFixedCols)
        state |= GVIS_FIXED | GVIS_FIXEDCOL;
    if (row < m_nFixedRows)
        state |= GVIS_FIXED | GVIS_FIXEDROW;
    if (state != cell->GetState())
        cell->SetState(state);
    cell->SetFormat(GetDefaultCell(state & GVIS_FIXEDROW, state & GVIS_FIXEDCOL)->GetFormat());
    return cell;
}

// Empties one slot but leaves the slot itself in the row; shortening or erasing the row is up to
// the caller. Setting the state to 0 first also takes the position out of m_selected.
void CGridCtrl::DestroyCell(int row, int col)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || col < 0 || col >= static_cast<int>(m_rows[row].size()))
        return;
    SetItemState(row, col, 0);
    ReleaseCell(m_rows[row][col]);
}

// Gives the rows their right numbers again after inserts and deletes. Those only lower
// m_nStaleCoordsFrom, so a run of many changes costs one pass here instead of one pass each.
// INT_MAX means that nothing is stale.
void CGridCtrl::RefreshCellCoords() const
{
    if (m_nStaleCoordsFrom == INT_MAX)
        return;
    const int from = m_nStaleCoordsFrom;
    // Marked as done before the loop, so a call that comes back here while the loop runs returns
    // at once.
    m_nStaleCoordsFrom = INT_MAX;
    for (int r = from; r < static_cast<int>(m_rows.size()); ++r)
        for (const auto& cell : m_rows[r])
            if (cell)
                cell->SetCoords(r, cell->GetColumn());
}

// m_writtenCells holds bare pointers, so the cell's entries must go before it is freed or reused.
// A cell with an open editor is not kept as a spare, since the editor still belongs to its old
// place; destroying the cell makes the editor give up without reporting back.
void CGridCtrl::ReleaseCell(std::unique_ptr<CGridCellBase>& cell)
{
    if (!m_writtenCells.empty() && cell)
        std::erase(m_writtenCells, cell.get());
    if (m_bKeepSpareCells && cell && !cell->IsEditing() && !cell->GetEditWnd())
        m_spareCells.push_back(std::move(cell));
    // The pointer is already null if the cell was moved to the spares, so this frees only a cell
    // that was not kept.
    cell.reset();
}

// Finds a cell by its display position; null means outside the table or an empty slot. In virtual
// mode the result is the one shared cell, which the next call fills anew, so a caller must not
// hold on to it or work with two results at a time.
CGridCellBase* CGridCtrl::GetCell(int row, int col) const
{
    if (row < 0 || row >= m_nRows || col < 0 || col >= m_nCols)
        return nullptr;
    if (m_bVirtualMode) {
        if (!m_virtualCell)
            m_virtualCell = std::make_unique<CGridCell>();
        const bool fixedRow = row < m_nFixedRows, fixedCol = col < m_nFixedCols;
        const CGridDefaultCell* def = GetDefaultCell(fixedRow, fixedCol);
        GridNotifyInfo info;
        info.hdr.hwndFrom = const_cast<CGridCtrl*>(this);
        info.hdr.idFrom = m_nId;
        info.hdr.code = gridmsg::NmGetDispInfo;
        info.item.row = row;
        info.item.col = col;
        info.item.mask = GVIF_ALL;
        // The request starts out with the look of the matching default cell, so the callback needs
        // to fill in only what differs.
        info.item.nFormat = def->GetFormat();
        info.item.iImage = def->GetImage();
        info.item.crBkClr = def->GetBackClr();
        info.item.crFgClr = def->GetTextClr();
        info.item.lParam = def->GetData();
        info.item.lfFont = *def->GetFont();
        info.item.nMargin = def->GetMargin();
        // Selection and focus come from the grid's own records, because virtual mode has no stored
        // cell to hold them.
        uint32_t state = 0;
        if (IsCellSelected(row, col))
            state |= GVIS_SELECTED;
        if (fixedRow)
            state |= GVIS_FIXED | GVIS_FIXEDROW;
        if (fixedCol)
            state |= GVIS_FIXED | GVIS_FIXEDCOL;
        if (CCellID(row, col) == m_idCurrentCell)
            state |= GVIS_FOCUSED;
        info.item.nState = state;
        if (m_pfnCallback) {
            // The callback is asked in source coordinates, while the cell below is given the
            // display row and column. With m_rowOrder {2,0,1}, display row 0 asks for source row
            // 2.
            if (row < static_cast<int>(m_rowOrder.size()))
                info.item.row = m_rowOrder[row];
            if (col < static_cast<int>(m_colOrder.size()))
                info.item.col = m_colOrder[col];
            m_pfnCallback(&info, m_lParam);
        }
        CGridCell* cell = m_virtualCell.get();
        cell->SetGrid(const_cast<CGridCtrl*>(this));
        cell->SetState(info.item.nState);
        cell->SetImage(info.item.iImage);
        cell->SetFormat(info.item.nFormat);
        cell->SetBackClr(info.item.crBkClr);
        cell->SetTextClr(info.item.crFgClr);
        cell->SetData(info.item.lParam);
        cell->SetFont(&info.item.lfFont);
        cell->SetMargin(info.item.nMargin);
        cell->SetText(info.item.strText);
        cell->SetCoords(row, col);
        return cell;
    }
    // For a moment m_rows can be shorter than m_nRows, as in DeleteRow between erasing the row and
    // lowering the count.
    if (row >= static_cast<int>(m_rows.size()))
        return nullptr;
    // With m_colOrder {2,0,1}, display column 0 is read from slot 2 of the row.
    const int pos = col < static_cast<int>(m_colOrder.size()) ? m_colOrder[col] : col;
    if (pos < 0 || pos >= static_cast<int>(m_rows[row].size()))
        return nullptr;
    return m_rows[row][pos].get();
}

// The cell is taken over even when the call is refused, so after a false result it is gone. Unlike
// CreateCell, this adds no fixed flags and no default format; the caller has to set them.
bool CGridCtrl::SetCell(int row, int col, std::unique_ptr<CGridCellBase> cell)
{
    if (m_bVirtualMode || !cell || row < 0 || row >= m_nRows || col < 0 || col >= m_nCols)
        return false;
    cell->SetCoords(row, col);
    cell->SetGrid(this);
    const int pos = m_colOrder[col];
    m_rows[row][pos] = std::move(cell);
    return true;
}

// Index 0 is the data area, 1 a fixed column, 2 a fixed row and 3 the crossing of both.
CGridDefaultCell* CGridCtrl::GetDefaultCell(bool fixedRow, bool fixedCol)
{
    return &m_defaultCells[(fixedRow ? 2 : 0) + (fixedCol ? 1 : 0)];
}

const CGridDefaultCell* CGridCtrl::GetDefaultCell(bool fixedRow, bool fixedCol) const
{
    return &m_defaultCells[(fixedRow ? 2 : 0) + (fixedCol ? 1 : 0)];
}

// The key is the raw bytes of the record, so two records share a font only when every byte agrees,
// unused ones included. The last record is also remembered on its own, so a run of cells in one
// font needs neither a key nor a search.
const QFont* CGridCtrl::CachedFont(const LogFontRecord& font)
{
    if (m_lastCachedFont && std::memcmp(&m_lastCachedFontRecord, &font, sizeof font) == 0)
        return m_lastCachedFont;
    const QByteArray key(reinterpret_cast<const char*>(&font), sizeof font);
    auto it = m_fontCache.find(key);
    if (it == m_fontCache.end())
        it = m_fontCache.emplace(key, FontFromLogFont(font)).first;
    std::memcpy(&m_lastCachedFontRecord, &font, sizeof font);
    m_lastCachedFont = &it->second;
    return m_lastCachedFont;
}

// ---- Table size ----

bool CGridCtrl::SetRowCount(int count) { return SetRowCount(count, {}); }

// Shrinking releases the cells while m_nRows still covers them. Growing raises m_nRows before the
// cells are made, so that made, called once a new row has its cells, can already reach the row
// through GetCell. Virtual mode makes no cells and does not call made. The present count returns
// true with nothing done, a negative one false. When memory runs out the result is false and the
// change may be partly done.
bool CGridCtrl::SetRowCount(int count, const std::function<void(int row)>& made)
{
    if (count < 0 || count == m_nRows)
        return count >= 0;
    try {
        if (m_nFixedRows > count)
            m_nFixedRows = count;
        const int old = m_nRows;
        const int height = GetDefaultCell(false, false)->GetHeight();
        if (count < old && !m_bVirtualMode) {
            for (int r = count; r < old; ++r)
                for (int c = 0; c < m_nCols; ++c)
                    DestroyCell(r, c);
        }
        m_rowHeights.resize(count, height);
        // Makes the next GetVirtualHeight add up all rows again.
        m_nVirtualHeight = -1;
        m_rowData.resize(count);
        if (!m_bVirtualMode) {
            m_rows.resize(count);
            m_nRows = count;
            for (int r = old; r < count; ++r) {
                m_rows[r].resize(m_nCols);
                for (int c = 0; c < m_nCols; ++c)
                    m_rows[r][c] = CreateCell(r, c);
                if (made)
                    made(r);
            }
        }
        m_nRows = count;
        if (m_bVirtualMode) {
            // A change of count puts the virtual rows back in source order, so an earlier
            // reordering is lost.
            m_rowOrder.resize(count);
            for (int i = 0; i < count; ++i)
                m_rowOrder[i] = i;
        }
        // DestroyCell has already dropped the entries of stored cells, but in virtual mode no
        // cells are destroyed and the entries past the end must go here.
        for (auto it = m_selected.begin(); it != m_selected.end();)
            it = it->first >= count ? m_selected.erase(it) : std::next(it);
        if (m_idCurrentCell.row >= count)
            m_idCurrentCell = CCellID();
    } catch (const std::bad_alloc&) {
        ResetScrollBars();
        return false;
    }
    RefreshSortHeader();
    Redraw();
    return true;
}

// Follows the same plan as SetRowCount: cells are released while the old count still holds, and
// new ones are made after it is raised. The display order goes back to 0, 1, 2 and so on, so a
// caller that had moved columns must set its order again. New columns start out resizable, with
// the width of the default fixed-column cell.
bool CGridCtrl::SetColumnCount(int count)
{
    if (count < 0)
        return false;
    if (count == m_nCols)
        return true;
    try {
        const int old = m_nCols;
        if (m_nFixedCols > count)
            m_nFixedCols = count;
        if (count < old && !m_bVirtualMode)
            for (int r = 0; r < m_nRows; ++r)
                for (int c = count; c < old; ++c)
                    DestroyCell(r, c);
        m_colWidths.resize(count, GetDefaultCell(false, true)->GetWidth());
        m_colResizable.resize(count, 1);
        m_colData.resize(count);
        m_nCols = count;
        m_colOrder.resize(count);
        for (int i = 0; i < count; ++i)
            m_colOrder[i] = i;
        if (!m_bVirtualMode) {
            for (int r = 0; r < m_nRows; ++r) {
                m_rows[r].resize(count);
                for (int c = old; c < count; ++c)
                    m_rows[r][c] = CreateCell(r, c);
            }
        }
        for (auto it = m_selected.begin(); it != m_selected.end();)
            it = it->second >= count ? m_selected.erase(it) : std::next(it);
        if (m_idCurrentCell.col >= count)
            m_idCurrentCell = CCellID();
    } catch (const std::bad_alloc&) {
        return false;
    }
    Redraw();
    return true;
}

// Here col counts in storage order: it indexes the rows and the per-column arrays directly, and
// the display order then drops that value. Deleting 1 from an order of {2,0,1} leaves {2,0}, which
// is renumbered to {1,0}. The selection is cleared first because its entries carry the old column
// numbers.
bool CGridCtrl::DeleteColumn(int col)
{
    if (col < 0 || col >= m_nCols)
        return false;
    ClearSelection();
    if (!m_bVirtualMode) {
        for (int r = 0; r < m_nRows; ++r) {
            DestroyCell(r, col);
            m_rows[r].erase(m_rows[r].begin() + col);
            for (int c = col; c < static_cast<int>(m_rows[r].size()); ++c)
                if (m_rows[r][c])
                    m_rows[r][c]->SetCoords(r, c);
        }
    }
    m_colWidths.erase(m_colWidths.begin() + col);
    m_colResizable.erase(m_colResizable.begin() + col);
    m_colData.erase(m_colData.begin() + col);
    --m_nCols;
    if (col < m_nFixedCols)
        --m_nFixedCols;
    // The display order loses the column; later columns move one left.
    std::erase(m_colOrder, col);
    for (int& c : m_colOrder)
        if (c > col)
            --c;
    // Per-cell selected text colours follow their cells.
    std::map<std::pair<int, int>, COLORREF> selectedFg;
    for (const auto& [cell, colour] : m_selectedFg) {
        if (cell.second == col)
            continue;
        selectedFg[{cell.first, cell.second > col ? cell.second - 1 : cell.second}] = colour;
    }
    m_selectedFg = std::move(selectedFg);
    // A special column that is itself deleted becomes -1, meaning none; one further right follows
    // its cells. Deleting column 2 turns a sort column of 4 into 3.
    auto shift = [col](int& index) {
        if (index == col)
            index = -1;
        else if (index > col)
            --index;
    };
    shift(m_nSortColumn);
    shift(m_nCheckColumn);
    shift(m_nNumberColumn);
    if (m_idCurrentCell.col == col)
        m_idCurrentCell = CCellID();
    else if (m_idCurrentCell.col > col)
        --m_idCurrentCell.col;
    ResetScrollBars();
    SetModified(-1, -1);
    return true;
}

// Asking for more fixed rows than there are rows adds the missing ones. Those are made while
// m_nFixedRows still has its old value, so they start as data cells and the loop below marks them
// as fixed. A current cell that would end up in the fixed part is dropped.
bool CGridCtrl::SetFixedRowCount(int count)
{
    if (count < 0)
        return false;
    if (count == m_nFixedRows)
        return true;
    ClearSelection();
    if (count > m_nRows && !SetRowCount(count))
        return false;
    if (m_idCurrentCell.row >= 0 && m_idCurrentCell.row < count)
        m_idCurrentCell = CCellID();
    if (!m_bVirtualMode) {
        if (count > m_nFixedRows) {
            for (int r = m_nFixedRows; r < count; ++r)
                for (int c = 0; c < m_nCols; ++c) {
                    CGridCellBase* cell = GetCell(r, c);
                    if (!cell)
                        continue;
                    cell->SetState(cell->GetState() | GVIS_FIXED | GVIS_FIXEDROW);
                    // A cell that changes between data and fixed gives up its own colours, so that
                    // it does not keep the look of its former role.
                    cell->SetBackClr(CLR_DEFAULT);
                    cell->SetTextClr(CLR_DEFAULT);
                }
        } else {
            for (int r = count; r < m_nFixedRows; ++r)
                for (int c = 0; c < m_nCols; ++c) {
                    CGridCellBase* cell = GetCell(r, c);
                    if (!cell)
                        continue;
                    // A cell in a fixed column stays fixed. Going from two fixed rows to one with
                    // one fixed column, cell (1,0) loses only GVIS_FIXEDROW, while (1,1) loses
                    // GVIS_FIXED too.
                    if (c < m_nFixedCols)
                        cell->SetState(cell->GetState() & ~GVIS_FIXEDROW);
                    else
                        cell->SetState(cell->GetState() & ~(GVIS_FIXED | GVIS_FIXEDROW));
                    cell->SetBackClr(CLR_DEFAULT);
                    cell->SetTextClr(CLR_DEFAULT);
                }
        }
    }
    m_nFixedRows = count;
    Redraw();
    return true;
}

// No columns are added to reach the count: more than m_nCols is refused. The flags of every stored
// cell are worked out again from its position, and a cell that leaves the fixed columns but lies
// in a fixed row keeps GVIS_FIXED.
bool CGridCtrl::SetFixedColumnCount(int count)
{
    if (count < 0 || count > m_nCols)
        return false;
    if (count == m_nFixedCols)
        return true;
    if (!m_bVirtualMode) {
        for (int r = 0; r < m_nRows; ++r)
            for (int c = 0; c < m_nCols; ++c) {
                CGridCellBase* cell = GetCell(r, c);
                if (!cell)
                    continue;
                const bool fixed = c < count;
                uint32_t state = cell->GetState();
                if (fixed)
                    state |= GVIS_FIXED | GVIS_FIXEDCOL;
                else if (r < m_nFixedRows)
                    state &= ~GVIS_FIXEDCOL;
                else
                    state &= ~(GVIS_FIXED | GVIS_FIXEDCOL);
                // Only a cell that enters or leaves the fixed columns loses its colours; the
                // others keep what they were given.
                if (((state & GVIS_FIXEDCOL) != 0) != ((cell->GetState() & GVIS_FIXEDCOL) != 0)) {
                    cell->SetBackClr(CLR_DEFAULT);
                    cell->SetTextClr(CLR_DEFAULT);
                }
                cell->SetState(state);
            }
    }
    m_nFixedCols = count;
    Redraw();
    return true;
}

// A negative index appends; one inside the fixed rows or past the end gives -1. The arrays grow
// first and m_nRows after them, because the later steps reach the new row through GetCell, which
// refuses rows beyond the count. A heading sets the row's height by its text; without one the
// height of the default fixed-row cell is used. A grid without columns gets one first.
int CGridCtrl::InsertRow(const QString& heading, int index)
{
    if (index >= 0 && (index < m_nFixedRows || index > m_nRows))
        return -1;
    ClearSelection();
    if (m_nCols == 0 && !SetColumnCount(1))
        return -1;
    try {
        const int at = index < 0 ? m_nRows : index;
        const int height = GetDefaultCell(false, false)->GetHeight();
        m_rowHeights.insert(at, height);
        // A known total is kept up to date. An unknown one stays at -1 until GetVirtualHeight adds
        // up the rows.
        if (m_nVirtualHeight >= 0)
            m_nVirtualHeight += height;
        m_rowData.insert(at, RowData{});
        if (!m_bVirtualMode) {
            m_rows.insert(at, Row(m_nCols));
        } else if (index < 0) {
            m_rowOrder.push_back(at);
        }
        ++m_nRows;
        // Appending has left the virtual order as it was, but an insert at a given index puts all
        // rows back in source order.
        if (m_bVirtualMode && index >= 0) {
            m_rowOrder.resize(m_nRows);
            for (int i = 0; i < m_nRows; ++i)
                m_rowOrder[i] = i;
        }
        if (!m_bVirtualMode) {
            for (int c = 0; c < m_nCols; ++c)
                m_rows[at][c] = CreateCell(at, c);
            // The rows below now carry numbers one too low, which RefreshCellCoords corrects later
            // from the lowest row marked. Inserting at 3 while 10 is already marked lowers the
            // mark to 4.
            if (at + 1 < m_nRows)
                m_nStaleCoordsFrom = std::min(m_nStaleCoordsFrom, at + 1);
        }
        SetItemText(at, 0, heading);
        if (!heading.isEmpty()) {
            if (CGridCellBase* cell = GetCell(at, 0))
                SetRowHeightValue(at, cell->GetTextExtent(heading).height());
        } else {
            SetRowHeightValue(at, GetDefaultCell(true, false)->GetHeight());
        }
        // Keeps the current cell on the same data, which has moved down by one.
        if (m_idCurrentCell.row >= at && index >= 0)
            ++m_idCurrentCell.row;
        // Gives a new data row the box and the numeric edit that SetCheckColumn and
        // SetNumericColumn gave to the rows present at their time.
        if (!m_bVirtualMode && at >= m_nFixedRows) {
            if (m_nCheckColumn >= 0)
                if (CGridCellBase* cell = GetCell(at, m_nCheckColumn)) {
                    cell->SetCheckBox(true);
                    cell->SetState(cell->GetState() & ~GVIS_CHECKED);
                }
            if (m_nNumberColumn >= 0 && m_bEditable)
                if (CGridCellBase* cell = GetCell(at, m_nNumberColumn))
                    cell->SetNumericEdit(true, nullptr, false, nullptr);
        }
        // An appended row needs only its own colour. An insert higher up swaps odd and even for
        // the rows below it, so the whole table is coloured again.
        if (m_bAlternateRowColours)
            ApplyAlternateRowColours(index < 0 ? at : -1);
        ResetScrollBars();
        RefreshSortHeader();
        m_bModified = true;
        return at;
    } catch (const std::bad_alloc&) {
        ResetScrollBars();
        return -1;
    }
}

// Takes the row out of the cells, heights and row data, then lowers the counts and the current
// cell that lie past it. A current cell on the deleted row is cleared, not moved to a neighbour.
// The selection is dropped first because its entries carry the old row numbers.
bool CGridCtrl::DeleteRow(int row)
{
    if (row < 0 || row >= m_nRows)
        return false;
    ClearSelection();
    if (m_bVirtualMode) {
        if (row < static_cast<int>(m_rowOrder.size())) {
            const int removed = m_rowOrder[row];
            m_rowOrder.erase(m_rowOrder.begin() + row);
            // The order holds source rows, and those above the removed one close up. Deleting
            // display row 0 from {1,2,0} removes source row 1 and leaves {2,0}, which becomes
            // {1,0}.
            for (int& v : m_rowOrder)
                if (v > removed)
                    --v;
        }
    } else {
        for (int c = 0; c < m_nCols; ++c)
            DestroyCell(row, c);
        m_rows.erase(row);
        // The row that moved up into this place is the first with a wrong number. Deleting the
        // last row moves nothing, so nothing is marked.
        if (row < static_cast<int>(m_rows.size()))
            m_nStaleCoordsFrom = std::min(m_nStaleCoordsFrom, row);
    }
    // Has to read the height before the row's entry is erased below.
    if (m_nVirtualHeight >= 0)
        m_nVirtualHeight -= m_rowHeights[row];
    m_rowHeights.erase(row);
    m_rowData.erase(row);
    --m_nRows;
    if (row < m_nFixedRows)
        --m_nFixedRows;
    if (m_idCurrentCell.row == row)
        m_idCurrentCell = CCellID();
    else if (m_idCurrentCell.row > row)
        --m_idCurrentCell.row;
    // The box in the last fixed row shows whether all countable rows are checked, so deleting the
    // only unchecked row turns it on.
    if (m_bCheckOnClick && m_nCheckColumn >= 0 && m_nFixedRows > 0)
        if (CGridCellBase* head = GetCell(m_nFixedRows - 1, m_nCheckColumn); head && head->IsCheckBox()) {
            head->SetStateFlag(GVIS_CHECKED, AreAllItemsChecked());
            InvalidateCellRect(m_nFixedRows - 1, m_nCheckColumn);
        }
    ApplyAlternateRowColours(-1);
    ResetScrollBars();
    SetModified(-1, -1);
    return true;
}

// Colouring is switched off for the loop, because DeleteRow would otherwise recolour the remaining
// rows each time; one pass at the end does it. Going from the last row upwards, no row has to
// move, so no row numbers go stale.
bool CGridCtrl::DeleteNonFixedRows()
{
    const bool alternate = m_bAlternateRowColours;
    m_bAlternateRowColours = false;
    for (int r = m_nRows - 1; r >= m_nFixedRows; --r)
        DeleteRow(r);
    m_bAlternateRowColours = alternate;
    ApplyAlternateRowColours(-1);
    return true;
}

// Leaves a table of no rows, no columns and no fixed part, so the counts must be set again before
// it is used. The cells go to the spares only with m_bKeepSpareCells set; otherwise they are freed
// along with their rows.
bool CGridCtrl::DeleteAllItems()
{
    ClearSelection();
    if (m_bKeepSpareCells && !m_bVirtualMode)
        for (size_t r = 0; r < m_rows.size(); ++r)
            for (auto& cell : m_rows[r])
                ReleaseCell(cell);
    // These are bare pointers to cells that the rows own, so they go before the rows do.
    m_writtenCells.clear();
    m_nStaleCoordsFrom = INT_MAX;
    m_rows.clear();
    m_rowHeights.clear();
    // Zero is the right sum for no rows, so the total counts as known, unlike the -1 that asks for
    // a new sum.
    m_nVirtualHeight = 0;
    m_rowData.clear();
    m_colWidths.clear();
    m_colResizable.clear();
    m_colData.clear();
    m_colOrder.clear();
    m_rowOrder.clear();
    m_nRows = m_nCols = m_nFixedRows = m_nFixedCols = 0;
    m_nTitleRow = 0;
    m_idCurrentCell = CCellID();
    m_selectedFg.clear();
    m_topLeftStale = true;
    if (!m_timers.IsActive(kTimerHighlight) && m_pSkinBar == nullptr)
        return true;
    ResetScrollBars();
    return true;
}

// The table is emptied while the old mode still holds, so that stored cells are released as stored
// cells. Counts, sizes and column order are gone afterwards and must be set again.
void CGridCtrl::SetVirtualMode(bool on)
{
    DeleteAllItems();
    m_bVirtualMode = on;
}

// ---- Items ----

bool CGridCtrl::SetItem(const _GV_ITEM* item)
{
    // Writes only the fields named in mask. Unlike SetItemText, it stores the text unchanged and
    // does not note the cell for AutoSizeWrittenColumns.
    if (!item || m_bVirtualMode)
        return false;
    CGridCellBase* cell = GetCell(item->row, item->col);
    if (!cell)
        return false;
    // Comes before the state is written, because SetItemState replaces the whole state: with
    // GVIF_STATE in the mask, the given nState decides whether GVIS_MODIFIED remains.
    SetModified(item->row, item->col);
    if (item->mask & GVIF_TEXT)
        cell->SetText(item->strText);
    if (item->mask & GVIF_PARAM)
        cell->SetData(item->lParam);
    if (item->mask & GVIF_IMAGE)
        cell->SetImage(item->iImage);
    if (item->mask & GVIF_STATE)
        SetItemState(item->row, item->col, item->nState);
    if (item->mask & GVIF_FORMAT)
        cell->SetFormat(item->nFormat);
    if (item->mask & GVIF_BKCLR)
        cell->SetBackClr(item->crBkClr);
    if (item->mask & GVIF_FGCLR)
        cell->SetTextClr(item->crFgClr);
    if (item->mask & GVIF_FONT)
        cell->SetFont(&item->lfFont);
    if (item->mask & GVIF_MARGIN)
        cell->SetMargin(item->nMargin);
    return true;
}

// Each "QV" becomes "WEMI" before the text is stored, so GetItemText can return something other
// than what was passed: "QV5" reads back as "WEMI5". With m_bTrackWrittenCells on, every write
// notes the cell for AutoSizeWrittenColumns, repeats included.
bool CGridCtrl::SetItemText(int row, int col, const QString& text)
{
    if (m_bVirtualMode)
        return false;
    CGridCellBase* cell = GetCell(row, col);
    if (!cell)
        return false;
    QString stored = text;
    stored.replace(QStringLiteral("QV"), QStringLiteral("WEMI"));
    cell->SetText(stored);
    SetModified(row, col);
    if (m_bTrackWrittenCells)
        m_writtenCells.push_back(cell);
    return true;
}

QString CGridCtrl::GetItemText(int row, int col) const
{
    const CGridCellBase* cell = GetCell(row, col);
    return cell ? cell->GetText() : QString();
}

// In the title row this value is the column's id, as ColumnIdAt reads it, so changing it there
// changes which column the sort id means.
bool CGridCtrl::SetItemData(int row, int col, platform::LPARAM data)
{
    if (m_bVirtualMode)
        return false;
    CGridCellBase* cell = GetCell(row, col);
    if (!cell)
        return false;
    cell->SetData(data);
    SetModified(row, col);
    return true;
}

platform::LPARAM CGridCtrl::GetItemData(int row, int col) const
{
    const CGridCellBase* cell = GetCell(row, col);
    return cell ? cell->GetData() : 0;
}

// Replaces the whole state, so a caller that wants to add a flag must combine it with GetItemState
// first, as SetSelectedRow does. A selection is held both in the cell and in m_selected, and this
// call keeps the two in step. In virtual mode m_selected is the only record, and the result just
// tells whether the position exists.
bool CGridCtrl::SetItemState(int row, int col, uint32_t state)
{
    CGridCellBase* cell = m_bVirtualMode ? nullptr : GetCell(row, col);
    if (state & GVIS_SELECTED)
        m_selected.insert({row, col});
    else
        m_selected.erase({row, col});
    if (!cell)
        return m_bVirtualMode && row >= 0 && row < m_nRows && col >= 0 && col < m_nCols;
    cell->SetState(state);
    return true;
}

uint32_t CGridCtrl::GetItemState(int row, int col) const
{
    const CGridCellBase* cell = GetCell(row, col);
    return cell ? cell->GetState() : 0;
}

bool CGridCtrl::SetItemFormat(int row, int col, uint32_t format)
{
    CGridCellBase* cell = m_bVirtualMode ? nullptr : GetCell(row, col);
    if (!cell)
        return false;
    cell->SetFormat(format);
    return true;
}

// Runs fn on one cell, or with a negative col on the whole row, fixed cells included. For a single
// cell ok carries the result of fn; for a row that result is not used. A missing cell ends the
// walk with ok false, although the cells before it have already been changed.
void CGridCtrl::RowForEach(int row, int col, const std::function<bool(CGridCellBase*)>& fn, bool* ok)
{
    *ok = false;
    if (m_bVirtualMode || row < 0 || row >= m_nRows)
        return;
    if (col >= 0) {
        CGridCellBase* cell = GetCell(row, col);
        *ok = cell && fn(cell);
        return;
    }
    *ok = true;
    for (int c = 0; c < m_nCols; ++c) {
        CGridCellBase* cell = GetCell(row, c);
        if (!cell) {
            *ok = false;
            return;
        }
        fn(cell);
    }
}

bool CGridCtrl::SetItemBkColour(int row, int col, COLORREF c)
{
    bool ok;
    RowForEach(row, col, [c](CGridCellBase* cell) { cell->SetBackClr(c); return true; }, &ok);
    return ok;
}

bool CGridCtrl::SetItemFgColour(int row, int col, COLORREF c)
{
    bool ok;
    RowForEach(row, col, [c](CGridCellBase* cell) { cell->SetTextClr(c); return true; }, &ok);
    return ok;
}

bool CGridCtrl::SetItemEnableCoverBk(int row, int col, bool enable)
{
    bool ok;
    RowForEach(row, col, [enable](CGridCellBase* cell) { cell->SetSelectionShown(enable); return true; }, &ok);
    return ok;
}

bool CGridCtrl::SetItemSelectedBkColour(int row, int col, COLORREF c)
{
    bool ok;
    RowForEach(row, col, [c](CGridCellBase* cell) { cell->SetSelBackClr(c); return true; }, &ok);
    return ok;
}

bool CGridCtrl::SetItemSelectedFgColour(int row, int col, COLORREF c)
{
    bool ok;
    // The colour is kept under the cell's coordinates and not in the cell, which is why
    // DeleteColumn has to renumber these entries.
    RowForEach(row, col, [this, c](CGridCellBase* cell) {
        m_selectedFg[{cell->GetRow(), cell->GetColumn()}] = c;
        return true;
    }, &ok);
    return ok;
}

// CLR_DEFAULT tells the caller that no colour was set for this cell.
COLORREF CGridCtrl::GetItemSelectedFgColour(int row, int col) const
{
    const auto it = m_selectedFg.find({row, col});
    return it == m_selectedFg.end() ? CLR_DEFAULT : it->second;
}

COLORREF CGridCtrl::GetItemBkColour(int row, int col) const
{
    const CGridCellBase* cell = GetCell(row, col);
    return cell ? cell->GetBackClr() : 0;
}

bool CGridCtrl::SetItemFont(int row, int col, const LogFontRecord* font)
{
    bool ok;
    RowForEach(row, col, [font](CGridCellBase* cell) { cell->SetFont(font); return true; }, &ok);
    return ok;
}

// A negative row covers all rows after the fixed ones. A missing cell ends the call before the
// delay is set. The delay is one value for the whole grid, so the last call decides it for all
// cells.
void CGridCtrl::SetItemTipText(const GridTipRequest& request)
{
    if (m_bVirtualMode)
        return;
    const int first = request.row < 0 ? m_nFixedRows : request.row;
    const int last = request.row < 0 ? m_nRows - 1 : request.row;
    for (int r = first; r <= last; ++r) {
        CGridCellBase* cell = GetCell(r, request.col);
        if (!cell)
            return;
        cell->EnableTipText(request.enable);
        cell->SetTipText(request.text);
    }
    m_nTipDelay = request.delay;
}

// Has the effect of SetItemEnableCoverBk with false, and marks the cells as modified besides.
bool CGridCtrl::ClearCellFlag(int row, int col)
{
    bool ok;
    RowForEach(row, col, [this](CGridCellBase* cell) {
        cell->SetSelectionShown(false);
        SetModified(cell->GetRow(), cell->GetColumn());
        return true;
    }, &ok);
    return ok;
}

void CGridCtrl::SetCellChanged(int row, int col)
{
    if (CGridCellBase* cell = m_bVirtualMode ? nullptr : GetCell(row, col))
        cell->SetChanged(true);
}

// Works only with m_bButtonFaces on and with stored cells. It turns the button face on and does
// not turn it off again.
bool CGridCtrl::FlashCell(int row, int col)
{
    if (!m_bButtonFaces || m_bVirtualMode)
        return false;
    CGridCellBase* cell = GetCell(row, col);
    if (!cell)
        return false;
    cell->SetButtonFace(true);
    SetModified(row, col);
    return true;
}

// A column's id is the item data of its cell in the title row, so it stays with the column's title
// and not with its position. -1 means that there is no such cell.
int CGridCtrl::ColumnIdAt(int col) const
{
    const CGridCellBase* cell = GetCell(m_nTitleRow, col);
    return cell ? static_cast<int>(cell->GetData()) : -1;
}

// Takes the id of the sort column over into m_nSortId and repaints its title. Without a valid sort
// column, or with an id of -1, the old m_nSortId stands.
void CGridCtrl::RefreshSortHeader()
{
    if (m_nSortColumn < 0 || m_nSortColumn >= m_nCols)
        return;
    InvalidateCellRect(m_nTitleRow, m_nSortColumn);
    const int id = ColumnIdAt(m_nSortColumn);
    if (id != -1 && GetCell(m_nTitleRow, m_nSortColumn))
        m_nSortId = id;
}

// A negative col means a change to the table as a whole and refreshes the sort header, as after
// DeleteRow. With both indexes given, a stored cell also gets GVIS_MODIFIED added to its state.
// m_bModified is set in every case.
void CGridCtrl::SetModified(int row, int col)
{
    if (col < 0)
        RefreshSortHeader();
    else if (row >= 0)
        if (CGridCellBase* cell = m_bVirtualMode ? nullptr : GetCell(row, col))
            cell->SetState(cell->GetState() | GVIS_MODIFIED);
    m_bModified = true;
}

// Gives every data row an unchecked box, so ticks already in that column are lost. InsertRow uses
// the column number kept here to do the same for later rows. In virtual mode only the settings are
// recorded.
void CGridCtrl::SetCheckColumn(int col)
{
    m_bSingleCheck = true;
    m_nCheckColumn = col;
    if (m_bVirtualMode)
        return;
    for (int r = m_nFixedRows; r < m_nRows; ++r)
        if (CGridCellBase* cell = GetCell(r, col)) {
            cell->SetCheckBox(true);
            cell->SetState(cell->GetState() & ~GVIS_CHECKED);
            SetModified(r, col);
        }
}

// A cell without a box is left alone. A disabled box can still be set here, although IsItemChecked
// reports it as not checked.
void CGridCtrl::SetItemCheck(int row, int col, bool checked)
{
    CGridCellBase* cell = m_bVirtualMode ? nullptr : GetCell(row, col);
    if (!cell || !cell->IsCheckBox())
        return;
    cell->SetStateFlag(GVIS_CHECKED, checked);
    SetModified(row, col);
}

bool CGridCtrl::IsItemChecked(int row, int col) const
{
    const CGridCellBase* cell = m_bVirtualMode ? nullptr : GetCell(row, col);
    return cell && cell->IsCheckBox() && !cell->IsCheckDisabled() && (cell->GetState() & GVIS_CHECKED);
}

// Disabled boxes are passed over, while a row without a box counts as unchecked. Of three rows,
// one disabled and two checked give true. With no row to count, as in an empty table, the result
// is false. Column 0 is examined when no check column is set.
bool CGridCtrl::AreAllItemsChecked() const
{
    const int col = m_nCheckColumn >= 0 ? m_nCheckColumn : 0;
    int counted = 0;
    for (int r = m_nFixedRows; r < m_nRows; ++r) {
        const CGridCellBase* cell = GetCell(r, col);
        if (cell && cell->IsCheckBox() && cell->IsCheckDisabled())
            continue;
        if (!IsItemChecked(r, col))
            return false;
        ++counted;
    }
    return counted > 0;
}

// Has no effect unless m_bEditable is already on, so that must be set first.
void CGridCtrl::SetNumericColumn(int col)
{
    if (!m_bEditable || col < 0 || col >= m_nCols)
        return;
    m_nNumberColumn = col;
    for (int r = m_nFixedRows; r < m_nRows; ++r)
        if (CGridCellBase* cell = GetCell(r, col))
            cell->SetNumericEdit(true, nullptr, false, nullptr);
}

// A negative row colours all rows from 1 on whose row data has alternate set, and repaints the
// grid. A single given row is coloured without regard to that mark. Fixed rows count towards odd
// and even: with one fixed row, the first data row is row 1 and takes m_crOddRow.
void CGridCtrl::ApplyAlternateRowColours(int row)
{
    if (!m_bAlternateRowColours)
        return;
    if (row < 0) {
        for (int r = 1; r < m_nRows; ++r)
            if (m_rowData[r].alternate)
                SetItemBkColour(r, -1, (r % 2) ? m_crOddRow : m_crEvenRow);
        Redraw();
        return;
    }
    if (row < m_nRows) {
        SetItemBkColour(row, -1, (row % 2) ? m_crOddRow : m_crEvenRow);
        RedrawRow(row);
    }
}

int CGridCtrl::GetColumnSortType(int col) const
{
    return col >= 0 && col < m_nCols ? m_colData[col].sortType : 0;
}

// ---- Sizes ----

bool CGridCtrl::SetRowHeight(int row, int height)
{
    if (row < 0 || row >= m_nRows || height < 0)
        return false;
    SetRowHeightValue(row, height);
    ResetScrollBars();
    return true;
}

// Widths are held by storage column: with m_colOrder {2,0,1}, setting display column 0 writes
// entry 2. A width of 0 is accepted, and the auto-sizing methods then leave that column alone.
bool CGridCtrl::SetColumnWidth(int col, int width)
{
    if (col < 0 || col >= m_nCols || width < 0)
        return false;
    m_colWidths[m_colOrder[col]] = width;
    ResetScrollBars();
    return true;
}

int CGridCtrl::GetRowHeight(int row) const
{
    return row >= 0 && row < m_nRows ? m_rowHeights[row] : -1;
}

int CGridCtrl::GetColumnWidth(int col) const
{
    return col >= 0 && col < m_nCols ? m_colWidths[m_colOrder[col]] : -1;
}

// Heights are held by display row and can be read directly, whereas widths have to go through
// m_colOrder.
int CGridCtrl::GetFixedRowHeight() const
{
    int h = 0;
    for (int r = 0; r < m_nFixedRows; ++r)
        h += m_rowHeights[r];
    return h;
}

int CGridCtrl::GetFixedColumnWidth() const
{
    int w = 0;
    for (int c = 0; c < m_nFixedCols; ++c)
        w += GetColumnWidth(c);
    return w;
}

int CGridCtrl::GetVirtualWidth() const
{
    int w = 0;
    for (int c = 0; c < m_nCols; ++c)
        w += GetColumnWidth(c);
    return w;
}

// The sum is kept in m_nVirtualHeight, where -1 means not known. While the heights and m_nRows
// disagree, as in InsertRow before the count goes up, the rows are added up without touching the
// kept value.
int CGridCtrl::GetVirtualHeight() const
{
    if (m_nRows != static_cast<int>(m_rowHeights.size())) {  // inside a change of the row count
        int h = 0;
        for (int r = 0; r < m_nRows; ++r)
            h += m_rowHeights[r];
        return h;
    }
    if (m_nVirtualHeight < 0) {
        m_nVirtualHeight = 0;
        for (int r = 0; r < m_nRows; ++r)
            m_nVirtualHeight += m_rowHeights[r];
    }
    return m_nVirtualHeight;
}

// Bit 1 of style takes in the fixed rows and bit 2 the data rows; 0 stands for the grid's own
// setting. With one fixed row out of 100, style 1 measures row 0, style 2 rows 1 to 99 and style 3
// all of them. A column that is not resizable or has width 0 gives false. If the range holds no
// cells, the width becomes 0.
bool CGridCtrl::AutoSizeColumn(int col, unsigned style, bool resetScroll)
{
    if (col < 0 || col >= m_nCols || GetColumnWidth(col) <= 0 || !m_colResizable[m_colOrder[col]])
        return false;
    if (style == 0)
        style = m_nAutoSizeColumnStyle;
    const int first = (style & 1) ? 0 : m_nFixedRows;
    const int last = (style & 2) ? m_nRows : m_nFixedRows;
    const GridTextMeasureScope measureOnce;
    // Tells the owner which rows the loop is about to ask for through the callback. A second hint
    // with a default range follows when the loop is over.
    if (m_bVirtualMode) {
        GridCacheHint hint{{this, m_nId, gridmsg::NmCacheHint}, CGridRange(first, col, last - 1, col)};
        platform::SendWindowMessage(m_owner ? m_owner : parent(), gridmsg::WM_NOTIFY, m_nId,
                                    reinterpret_cast<platform::LPARAM>(&hint));
    }
    int width = 0;
    for (int r = first; r < last; ++r) {
        const CGridCellBase* cell = GetCell(r, col);
        if (!cell)
            continue;
        int w = cell->GetCellExtent().width();
        if (m_bSortOnClick && r == m_nTitleRow && col == m_nSortColumn)
            w += 5;
        if (w > width)
            width = w + 5;
    }
    if (m_bVirtualMode) {
        GridCacheHint hint{{this, m_nId, gridmsg::NmCacheHint}, CGridRange()};
        platform::SendWindowMessage(m_owner ? m_owner : parent(), gridmsg::WM_NOTIFY, m_nId,
                                    reinterpret_cast<platform::LPARAM>(&hint));
    }
    m_colWidths[m_colOrder[col]] = width;
    if (resetScroll)
        ResetScrollBars();
    return true;
}

// Fits the columns to their contents and then spreads spare client width over them. The scroll
// bars are reset once at the end and not for each column, which is why AutoSizeColumn is called
// with false.
void CGridCtrl::AutoSizeColumns()
{
    int k = 0;
    for (uint8_t r : m_colResizable)
        k += r ? 1 : 0;
    for (int c = 0; c < k && c < m_nCols; ++c)
        if (GetColumnWidth(c) > 0)
            AutoSizeColumn(c, 0, false);
    int total = GetVirtualWidth();
    int fixedWidth = 0;
    for (int c = 0; c < m_nCols; ++c)
        if (!m_colResizable[m_colOrder[c]] && GetColumnWidth(c) > 0)
            fixedWidth += GetColumnWidth(c);
    const int client = ClientWidth();
    if (k > 0 && total - fixedWidth < client) {
        // For a client width of 500, a total of 380, four resizable columns and no others, each
        // gets (500 - 380 - 20) / 4 + 1 = 26 more. The division is a whole-number one, and a
        // result of zero or less changes nothing.
        const int add = (client + fixedWidth - total - 20) / k + 1;
        if (add > 0)
            for (int c = 0; c < k && c < m_nCols; ++c)
                if (m_colResizable[m_colOrder[c]] && GetColumnWidth(c) > 0)
                    m_colWidths[m_colOrder[c]] += add;
    }
    ResetScrollBars();
}

// Only columns that were really measured get extra on top, so columns of width 0 and those that
// cannot be resized stay as they are.
void CGridCtrl::AutoSizeColumns(unsigned style, int extra)
{
    for (int c = 0; c < m_nCols; ++c)
        if (m_colResizable[m_colOrder[c]] && GetColumnWidth(c) > 0 && AutoSizeColumn(c, style, false))
            m_colWidths[m_colOrder[c]] += extra;
    ResetScrollBars();
}

// Looks only at cells written through SetItemText since the last call, which needs
// m_bTrackWrittenCells on beforehand. Columns grow here and do not shrink, so repeated entries for
// a cell do no harm. ReleaseCell removes the pointers of cells it takes away, which keeps this
// list usable after rows are deleted.
void CGridCtrl::AutoSizeWrittenColumns(int extra)
{
    bool wider = false;
    for (const CGridCellBase* cell : m_writtenCells) {
        const int col = cell->GetColumn();
        if (col < 0 || col >= m_nCols || !m_colResizable[m_colOrder[col]] || GetColumnWidth(col) <= 0)
            continue;
        // Lists repeat their texts (names, sides, lots, zero amounts): one
        // measurement serves each text in a font and column (the data cells
        // of a column are alike: same pictures, same margins).
        const quintptr where = reinterpret_cast<quintptr>(cell->GetFontObject()) ^ (quintptr(col) << 48) ^
                               (quintptr(cell->IsFixed() ? 1 : 0) << 62);
        // The column number starts at bit 48 and the fixed flag sits at bit 62, above the bits
        // that addresses commonly use in a 64-bit process, so one number tells font, column and
        // kind apart. The font counts by its address, not its content, so the map has to be
        // emptied when fonts change, as SetGridFont does through FlushTextCaches.
        const auto key = std::make_pair(cell->GetText(), where);
        auto it = m_writtenWidths.find(key);
        if (it == m_writtenWidths.end()) {
            // Keeps the map from growing without end. Starting over costs only new measurements.
            if (m_writtenWidths.size() > 20000)
                m_writtenWidths.clear();
            it = m_writtenWidths.insert(key, cell->GetCellExtent().width());
        }
        // A cell 60 wide with an extra of 4 asks for 69: a column of 65 grows to 69, and one of 80
        // stays.
        const int w = it.value() + 5 + extra;
        int& width = m_colWidths[m_colOrder[col]];
        if (w > width) {
            width = w;
            wider = true;
        }
    }
    m_writtenCells.clear();
    if (wider)
        ResetScrollBars();
}

// The row takes the height of its tallest cell. A row of height 0 is refused and so stays at 0.
bool CGridCtrl::AutoSizeRow(int row, bool resetScroll)
{
    if (row < 0 || row >= m_nRows || m_rowHeights[row] <= 0)
        return false;
    int height = 0;
    for (int c = 0; c < m_nCols; ++c) {
        const CGridCellBase* cell = GetCell(row, c);
        if (!cell)
            continue;
        height = std::max(height, cell->GetCellExtent().height());
        // A skin counts with a third of its height plus 2, so a picture 60 high asks for at least
        // 22.
        if (const QImage* skin = cell->GetSkinBitmap())
            height = std::max(height, skin->height() / 3 + 2);
    }
    SetRowHeightValue(row, height);
    if (resetScroll)
        ResetScrollBars();
    return true;
}

// Each row is sized without touching the scroll bars, which then need only one reset.
void CGridCtrl::AutoSizeRows()
{
    for (int r = 0; r < m_nRows; ++r)
        if (m_rowHeights[r] > 0)
            AutoSizeRow(r, false);
    ResetScrollBars();
}

void CGridCtrl::SetGridLines(unsigned lines)
{
    m_nGridLines = lines;
    Redraw();
}

// Besides switching the mode, this makes column 0 the sort column, whether enable is true or
// false. The old sort title is invalidated before m_nSortColumn changes, because afterwards its
// position is no longer known.
void CGridCtrl::SetListMode(bool enable)
{
    ClearSelection();
    if (m_nSortColumn >= 0)
        InvalidateCellRect(m_nTitleRow, m_nSortColumn);
    m_nSortColumn = 0;
    InvalidateCellRect(m_nTitleRow, 0);
    const int id = ColumnIdAt(0);
    if (id != -1 && GetCell(m_nTitleRow, 0))
        m_nSortId = id;
    m_bListMode = enable;
    m_bFixedColumnSelection = false;
    Redraw();
}

// Changes only the recorded column and direction and the titles; no rows are reordered here. The
// old title is invalidated first, and RefreshSortHeader then does the same for the new one. With a
// col of -1 there is no sort column, but m_nSortId keeps its last value.
void CGridCtrl::SetSortColumn(int col, bool ascending)
{
    if (m_nSortColumn >= 0)
        InvalidateCellRect(m_nTitleRow, m_nSortColumn);
    m_nSortColumn = col;
    m_bAscending = ascending;
    RefreshSortHeader();
}

// Changes the cells directly and not through SetItemState, which would erase entries from
// m_selected while the loop is walking it. In virtual mode only the set is emptied, and no cell is
// invalidated here.
void CGridCtrl::ClearSelection()
{
    for (const auto& [r, c] : m_selected)
        if (CGridCellBase* cell = m_bVirtualMode ? nullptr : GetCell(r, c)) {
            cell->SetState(cell->GetState() & ~GVIS_SELECTED);
            InvalidateCellRect(r, c);
        }
    m_selected.clear();
}

// Replaces any earlier selection and makes column 0 of the row the current cell. A fixed row or
// one outside the table leaves nothing selected and no current cell, so -1 serves to clear both.
void CGridCtrl::SetSelectedRow(int row)
{
    ClearSelection();
    if (CGridCellBase* old = GetCell(m_idCurrentCell.row, m_idCurrentCell.col))
        old->SetState(old->GetState() & ~GVIS_FOCUSED);
    if (row < m_nFixedRows || row >= m_nRows) {
        m_idCurrentCell = CCellID();
        return;
    }
    m_idCurrentCell = CCellID(row, 0);
    // The selected flag is added to each cell's present state, because SetItemState would
    // otherwise wipe the fixed, checked and modified flags.
    for (int c = 0; c < m_nCols; ++c)
        SetItemState(row, c, (GetItemState(row, c) | GVIS_SELECTED));
    RedrawRow(row);
    if (CGridCellBase* cell = GetCell(row, 0))
        cell->SetState(cell->GetState() | GVIS_FOCUSED);
}

// While drawing is off, Redraw returns early, so many changes can be made for the price of one
// repaint. Calls are not counted: a single true turns drawing on again, however many times it was
// turned off.
void CGridCtrl::SetRedraw(bool allow, bool resetScrollbars)
{
    m_bAllowDraw = allow;
    if (allow) {
        if (resetScrollbars)
            ResetScrollBars();
        update();
    }
}

// Does nothing before Create has made the skin bar, so the constructor can use the methods that
// set the counts.
void CGridCtrl::Redraw()
{
    if (!m_bAllowDraw || !m_pSkinBar)
        return;
    ResetScrollBars();
    update();
}

// Changes the default cells only. The text caches are emptied before the repaint, so that nothing
// measured or drawn in the old font is used again.
void CGridCtrl::SetGridFont(const LogFontRecord& font)
{
    for (auto& cell : m_defaultCells)
        cell.SetFont(&font);
    FlushTextCaches();
    Redraw();
}

void CGridCtrl::FlushTextCaches()
{
    m_writtenWidths.clear();
    m_textCache.Clear();
    m_textImageCache.Clear();
    m_priceGlyphs.Clear();
}

// Sends to m_owner if there is one and otherwise to the parent; with neither, the result is 0. The
// record lives on this call's stack, so a receiver must copy what it wants to keep before it
// returns.
platform::LRESULT CGridCtrl::SendMessageToParent(int row, int col, int code, platform::LPARAM extra)
{
    QObject* owner = m_owner ? m_owner : parent();
    if (!owner)
        return 0;
    GridNotifyRecord record;
    record.hdr = {this, m_nId, code};
    record.iRow = row;
    record.iColumn = col;
    record.lParam = extra;
    return platform::SendWindowMessage(owner, gridmsg::WM_NOTIFY, m_nId, reinterpret_cast<platform::LPARAM>(&record));
}
