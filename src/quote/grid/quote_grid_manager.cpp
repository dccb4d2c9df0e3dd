/*
 * Builds, styles and resizes the table that shows a quote list. InitGridList stores each column's
 * id in its header cell, and later steps look columns up through ColumnId rather than by position,
 * so they still work after columns are reordered. Cell looks are worked out once per column by
 * ColumnStyles and then applied cell by cell with StyleCellWith. Methods that change many cells
 * clear the grid's m_bAllowDraw first and finish with SetRedraw. The header has to exist before
 * CreateRows, which takes its columns from it, and m_rowCodes is sized again whenever the row
 * count changes here.
 */
#include "quote/grid/quote_grid_manager.h"

#include "app/color/color_manager.h"
#include "app/config/client_config.h"
#include "app/gui/shared_draw/public_draw.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "trade/store/trade_data.h"
#include "ui/controls/log_font.h"
#include "ui/controls/skin_dialog.h"
#include "ui/grid/grid_cell_combo.h"
#include "ui/grid/grid_ctrl.h"

#include <QFontInfo>

#include <algorithm>
#include <cstring>
#include <optional>
#include <cstdlib>
#include <new>

using namespace quote_grid;

namespace {

// Folds any skin number other than 1 to 0, so BySkin is handed one of two values.
int Skin() { return GetColorManager()->m_nSkin == 1 ? 1 : 0; }

// Looked up at each call, so a method run after a palette change picks up the new colours.
COLORREF Colour(int id) { return GetColorManager()->GetColor(id); }

// A shared font as a cell takes it; the fallback when the kind has none.
LogFontRecord SharedFont(int kind)
{
    const QFont* font = GetPublicDraw()->GetFont(nullptr, kind);
    if (!font)
        return MakeLogFont(QStringLiteral("Microsoft YaHei"), -12, 400, 1);
    // QFont::pixelSize is -1 for a font sized in points, and QFontInfo then gives the size really
    // used. The height is passed negative, the Windows convention for character height: 12 pixels
    // become -12.
    const int px = font->pixelSize() > 0 ? font->pixelSize() : QFontInfo(*font).pixelSize();
    return MakeLogFont(font->family(), -px, font->weight(), 1);
}

// Returns a copy, so the caller keeps no pointer into the configuration. Callers choose the
// fallback, here the shared font of kind 2.
LogFontRecord OptionFontOr(int n, const LogFontRecord& fallback)
{
    const LogFontRecord* font = GetConfig()->OptionFont(n);
    return font ? *font : fallback;
}

// A palette colour the row background would swallow (the shipped scheme's
// name colour is the panel background) is drawn in the grid's text colour.
COLORREF Readable(COLORREF c)
{
    // The weights add up to 1000, so the result stays between 0 and 255 in whole numbers.
    const auto luminance = [](COLORREF x) {
        return (299 * GetRValue(x) + 587 * GetGValue(x) + 114 * GetBValue(x)) / 1000;
    };
    // A grey text of 0x333333 has luminance 51; on a row background of 0x141414 (20) the gap is
    // 31, under 48, so the grid's text colour replaces it. The replacement itself is not measured.
    return std::abs(luminance(c) - luminance(Colour(CLR_GRID_ROW_BACK))) < 48 ? Colour(CLR_GRID_TEXT) : c;
}

// Mode 0 drops the lots column, modes 1 and 2 each choose a price tip; a changed mode therefore
// needs the header or the tips redone.
int TradeMode() { return GetTradeData()->Settings().tradeMode; }

const ColumnMap& Captions() { return GetStockPublic()->CatalogueAt(CStockPublic::CAT_FULL); }

// The grid's prototypes of the header and fixed cells.
void StyleFixedPrototypes(CGridCtrl* grid, COLORREF text, COLORREF back)
{
    // The pairs are fixed row, fixed column and both. The data cells' prototype, false and false,
    // is left out because StyleCellWith colours data cells one by one.
    for (auto [row, col] : {std::pair{true, false}, std::pair{false, true}, std::pair{true, true}}) {
        CGridDefaultCell* cell = grid->GetDefaultCell(row, col);
        cell->SetTextClr(text);
        cell->SetBackClr(back);
    }
}

}  // namespace

// The grid starts without a parent, so until CreateGrid succeeds this object's destructor is what
// frees it.
CGridManager::CGridManager()
    : m_page(std::make_unique<MarketInfoPage>()), m_previousPage(std::make_unique<MarketInfoPage>())
{
    CGridCtrl* grid = new CGridCtrl();
    grid->SetCellFactory([] { return std::make_unique<CGridCellCombo>(); });
    // A switch to a long list, or a list refilled from empty, reuses the
    // cells of the longest list shown so far rather than making thousands
    // anew.
    grid->SetKeepsSpareCells(true);
    m_pGrid = grid;
}

// The QPointer reads null once Qt has destroyed the grid along with its parent, and deleting null
// does nothing.
CGridManager::~CGridManager()
{
    // The view may have gone first and taken its child with it.
    delete m_pGrid.data();
}

CGridCtrl* CGridManager::Grid() const { return m_pGrid.data(); }

// A failed creation deletes the grid and clears the pointer, so later calls return false at once
// and the methods that test m_pGrid become no-ops.
bool CGridManager::CreateGrid(QWidget* parent)
{
    if (!m_pGrid)
        return false;
    m_parent = parent;
    if (!m_pGrid->Create(QRect(), parent, kGridControlId)) {
        delete m_pGrid.data();
        m_pGrid = nullptr;
        return false;
    }
    m_pGrid->SetOwner(parent);
    return true;
}

// Reads the id InitGridList put into row 0. Callers treat -1, given when there is no grid or no
// header cell, as a column that matches nothing.
int CGridManager::ColumnId(int col) const
{
    const CGridCellBase* cell = m_pGrid ? m_pGrid->GetCell(0, col) : nullptr;
    return cell ? static_cast<int>(cell->GetData()) : -1;
}

void CGridManager::LoadStyle()
{
    if (!m_pGrid)
        return;
    CGridCtrl* grid = m_pGrid;
    grid->m_bAllowDraw = false;
    // The palette and the fonts must be loaded before ColumnStyles runs below, since the styles
    // copy colours from m_palette and point at the font members.
    LoadPalette();
    const LogFontRecord fallback = SharedFont(2);
    m_cellFont = OptionFontOr(255, fallback);
    m_nameFont = OptionFontOr(209, fallback);
    m_headerFont = OptionFontOr(186, fallback);
    m_priceFont = SharedFont(8);
    LoadTradeDialogResources();
    m_sharedFont = GetTradeDialogResources().textLogFont;
    const int skin = Skin();
    m_headerText = BySkin(skin, 0xCCCCCC, 0x333333);

    for (auto [row, col] : {std::pair{false, false}, std::pair{true, false}, std::pair{false, true}})
        grid->GetDefaultCell(row, col)->SetSelBackClr(Colour(CLR_GRID_SELECT_BACK));
    grid->m_crGridBkColour = Colour(CLR_GRID_BACK);
    grid->m_crGridLineColour = Colour(CLR_GRID_BACK);
    grid->m_crFixedLineColour = Colour(CLR_GRID_LINE);
    grid->m_crCellFrame = m_palette.cellFrame;
    grid->FlushTextCaches();

    // Computed once and indexed by column, so neither the option colours nor the header ids are
    // read again for every row.
    const std::vector<CellStyle> styles = ColumnStyles(m_cellFont, m_nameFont);
    const COLORREF back = Colour(CLR_GRID_ROW_BACK);
    for (int r = 0; r < grid->GetRowCount(); ++r) {
        for (int c = 0; c < grid->GetColumnCount(); ++c) {
            CGridCellBase* cell = grid->GetCell(r, c);
            if (!cell)
                continue;
            if (r < grid->GetFixedRowCount()) {
                cell->SetTextClr(m_headerText);
                cell->SetFont(&m_headerFont);
                cell->SetBackClr(back);
            } else {
                StyleCellWith(cell, styles[static_cast<size_t>(c)], back);
            }
        }
    }
    // The header fits its font; data rows keep their 30 pixels.
    for (int r = 0; r < grid->GetFixedRowCount(); ++r)
        grid->AutoSizeRow(r, false);
    grid->SetRedraw(true, true);
}

// Text colours pass through Readable, which depends on the row background, so they must be
// reloaded when either the options or the skin's colours change. The frame colour is no text and
// is taken as it is.
void CGridManager::LoadPalette()
{
    const CConfig* config = GetConfig();
    m_palette.name = Readable(config->OptionColor(16));
    m_palette.count = Readable(config->OptionColor(17));
    m_palette.time = Readable(config->OptionColor(18));
    m_palette.volume = Readable(config->OptionColor(19));
    m_palette.defaultText = Readable(config->OptionColor(20));
    m_palette.volumeChanged = Readable(config->OptionColor(21));
    m_palette.cellFrame = config->OptionColor(22);
}

// Gives one entry per grid column, in grid order. The entries point at the fonts passed in and at
// m_priceFont, so those must outlive the result; a temporary font must not be passed.
std::vector<CGridManager::CellStyle> CGridManager::ColumnStyles(const LogFontRecord& cellFont,
                                                               const LogFontRecord& nameFont) const
{
    CGridCtrl* grid = m_pGrid;
    // Compared byte by byte with each style's font below. A difference in unused bytes only means
    // that the cell is given a font of its own.
    const LogFontRecord* standard = grid->GetDefaultCell(false, false)->GetFont();
    std::vector<CellStyle> styles;
    styles.reserve(static_cast<size_t>(grid->GetColumnCount()));
    for (int col = 0; col < grid->GetColumnCount(); ++col) {
        CellStyle style{&cellFont, false, m_palette.defaultText};
        if (!grid->GetCell(0, col)) {
            style = {&nameFont, false, m_palette.name};
        } else {
            switch (ColumnId(col)) {
            case 0:
            case 8: style = {&nameFont, false, m_palette.name}; break;
            case 2:
            // No colour is set for the price columns, so StyleCellWith leaves their text colour
            // alone.
            case 3: style = {&m_priceFont, false, std::nullopt}; break;
            case 5:
            case 26: style.colour = m_palette.time; break;
            case 6:
            case 7:
            case 13:
            case 533: style.colour = m_palette.volume; break;
            default: break;
            }
        }
        // Cells in the data cells' default font keep no font of their own.
        style.standardFont = standard && std::memcmp(standard, style.font, sizeof *standard) == 0;
        styles.push_back(style);
    }
    return styles;
}

void CGridManager::StyleCellWith(CGridCellBase* cell, const CellStyle& style, COLORREF back)
{
    // A cell gets its own font only when it differs from the default. A cell that held one earlier
    // and now matches is put back to the default; one already on the default is not touched.
    if (!style.standardFont)
        cell->SetFont(style.font);
    else if (!cell->IsDefaultFont())
        cell->SetFont(nullptr);
    if (style.colour)
        cell->SetTextClr(*style.colour);
    cell->SetBackClr(back);
}

// Header rows and rows out of range are refused. Unlike LoadStyle, this and CreateRows use shared
// font 2 for both the plain and the name columns.
void CGridManager::StyleRow(int row)
{
    if (!m_pGrid || row < m_pGrid->GetFixedRowCount() || row >= m_pGrid->GetRowCount() ||
        m_pGrid->GetColumnCount() == 0)
        return;
    LoadPalette();
    const LogFontRecord font = SharedFont(2);
    const std::vector<CellStyle> styles = ColumnStyles(font, font);
    const COLORREF back = Colour(CLR_GRID_ROW_BACK);
    for (int c = 0; c < m_pGrid->GetColumnCount(); ++c)
        if (CGridCellBase* cell = m_pGrid->GetCell(row, c))
            StyleCellWith(cell, styles[static_cast<size_t>(c)], back);
    m_pGrid->SetRowHeight(row, kRowHeight);
}

// Clears the old list's total, scroll position, pending view state and row codes before the
// columns change, so nothing of them is applied to the new table. InitGridList turns drawing on
// again, whether it succeeds or fails.
void CGridManager::ResetGridTitle(const ColumnList& columns)
{
    if (!HasWindow())
        return;
    WriteLog(4, "CGridManager::ResetGridTitle size(%d)", static_cast<int>(columns.size()));
    CGridCtrl* grid = m_pGrid;
    grid->m_nListTotal = 0;
    grid->m_nFirstListRow = 0;
    grid->m_bAllowDraw = false;
    grid->DeleteAllItems();
    grid->m_nHorzPos = 0;
    grid->update();
    grid->ResetSkinScrollBar();
    grid->ResetViewRequest();
    m_rowCodes.clear();
    InitGridList(columns);
    WriteLog(4, "out CGridManager::ResetGridTitle");
}

// Leaves a table with only its header row; CreateRows adds the data rows.
int CGridManager::InitGridList(const ColumnList& columns)
{
    if (!HasWindow())
        return 0;
    CGridCtrl* grid = m_pGrid;
    const int skin = Skin();

    // The grid's own settings for a paged quote list.
    grid->m_bTitleTips = false;
    grid->m_crGridBkColour = Colour(CLR_GRID_BACK);
    grid->m_bAlternateRowColours = true;
    grid->m_crOddRow = Colour(CLR_GRID_ROW_BACK);
    grid->m_crEvenRow = Colour(CLR_GRID_BACK);
    grid->SetListMode(true);
    grid->m_bFixedRowSelection = true;
    grid->m_bColumnReorder = true;
    grid->m_bSingleRowSelection = true;
    grid->m_bSingleColSelection = true;
    grid->SetGridLines(GVL_HORZ | GVL_VERT);
    grid->m_crGridLineColour = Colour(CLR_GRID_BACK);
    grid->m_crFixedLineColour = Colour(CLR_GRID_BACK);
    grid->m_bAllowColHide = false;
    grid->m_bSortOnClick = true;
    grid->m_bButtonFaces = true;  // the price cells' flash mark
    grid->m_bOwnerSorting = true;
    grid->m_bAllowRowResize = false;
    grid->m_bAllowColResize = true;
    grid->m_bBarCoversHeader = false;
    grid->m_bFixedColumnSelection = true;
    // Forgets the numeric column of the previous list, whose index could now mean another column.
    // CreateRows repeats SetNumericColumn only for an index of 0 or more.
    grid->m_nNumberColumn = -1;
    StyleFixedPrototypes(grid, Colour(CLR_GRID_TEXT), Colour(CLR_GRID_BACK));

    WriteLog(4, "CGridManager::InitGridList");

    // The entries that become columns: the lots column only with one-click
    // trading on; an id without a caption is skipped (it would leave a hole).
    const bool dropLots = TradeMode() == 0;
    const ColumnMap& captions = Captions();
    // Positions come from this filtered list, not from the one passed in: with trade mode 0, ids
    // 0, 30, 2 become 0, 2, and id 2 lands in column 1.
    ColumnList shown;
    for (const CataloguePair& entry : columns) {
        if (entry.column == kLotsColumnId && dropLots)
            continue;
        if (!captions.count(entry.column)) {
            WriteLog(4, "CGridManager::InitGridList: column %d has no caption, skipped", entry.column);
            continue;
        }
        shown.push_back(entry);
    }

    bool sized = false;
    try {
        // The old rows go first, so the column change has no data rows to rework. The chain stops
        // at the first step that fails, and running out of memory counts as a failure too.
        sized = grid->SetRowCount(0) && grid->SetColumnCount(static_cast<int>(shown.size())) &&
                grid->SetFixedRowCount(1) && grid->SetFixedColumnCount(0);
    } catch (const std::bad_alloc&) {
        sized = false;
    }
    if (!sized) {
        WriteLog(3, "CGridManager::InitGridList: out of memory for %d columns", static_cast<int>(shown.size()));
        grid->SetRedraw(true, true);
        return 0;
    }
    grid->m_localSortIds = {kLotsColumnId};
    grid->m_secondColumnIds = {30, 0, 8, 21, 2, 3, 10, 11, 5, 14};
    // One entry for each grid row, the header included, so a grid row number indexes it directly;
    // 0 means no product.
    m_rowCodes.assign(static_cast<size_t>(grid->GetRowCount()), 0);

    grid->m_bAllowDraw = false;
    const LogFontRecord headerFont = SharedFont(1);
    for (int col = 0; col < static_cast<int>(shown.size()); ++col) {
        const CataloguePair& entry = shown[static_cast<size_t>(col)];
        // The lookup with at() cannot throw here, because ids without a caption were filtered out
        // above.
        grid->SetItemText(0, col, captions.at(entry.column));
        grid->SetItemFont(0, col, &headerFont);
        if (entry.column == 14)
            grid->SetColumnSortType(col, 3);  // real numbers
        if (!grid->IsVirtualMode()) {
            // ColumnId reads this value back; styles, tips, widths and sorting all depend on it.
            grid->SetItemData(0, col, entry.column);
            grid->SetModified(0, col);
        }
        // A negative width means none was given, and the column keeps the width it has.
        if (entry.width >= 0)
            grid->SetColumnWidth(col, entry.width);
        if (entry.column == kLotsColumnId)
            grid->SetNumericColumn(col);
    }
    grid->SortByDefaultColumn();
    grid->SetGridLines(GVL_HORZ | GVL_VERT);
    grid->m_crGridLineColour = Colour(CLR_GRID_BACK);
    grid->m_crFixedLineColour = Colour(CLR_GRID_BACK);
    StyleFixedPrototypes(grid, BySkin(skin, 0xD6D6D6, 0x333333), Colour(CLR_GRID_BACK));
    grid->SetRedraw(true, true);
    WriteLog(4, "out CGridManager::InitGridList");
    return 1;
}

// Only the first four characters of the text are used. Any other mode gives an empty string, which
// the callers take as tips off.
QString CGridManager::PriceTipText() const
{
    const int mode = TradeMode();
    if (mode == 1)
        return LoadTextRes(46129).left(4);
    if (mode == 2)
        return LoadTextRes(46132).left(4);
    return {};
}

bool CGridManager::IsPriceTipColumn(int col) const
{
    const int id = ColumnId(col);
    return id == 2 || id == 3;
}

// Needs a grid; ReloadTitles checks that before calling. An empty tip is still sent, with enable
// false, so that a tip shown in an earlier trade mode is switched off.
void CGridManager::SetPriceTips(const QString& tip)
{
    for (int c = 0; c < m_pGrid->GetColumnCount(); ++c) {
        if (!IsPriceTipColumn(c))
            continue;
        GridTipRequest request;
        request.row = -1;
        request.col = c;
        request.enable = !tip.isEmpty();
        request.text = tip;
        request.delay = kPriceTipDelay;
        m_pGrid->SetItemTipText(request);
    }
}

void CGridManager::ReloadTitles()
{
    if (!m_pGrid)
        return;
    CGridCtrl* grid = m_pGrid;
    grid->m_bAllowDraw = false;
    const ColumnMap& captions = Captions();
    for (int c = 0; c < grid->GetColumnCount(); ++c) {
        // A column whose id has no caption, -1 included, keeps the text it has.
        const auto it = captions.find(ColumnId(c));
        if (it != captions.end())
            grid->SetItemText(0, c, it->second);
    }
    SetPriceTips(PriceTipText());
    // Back to the member's starting value, the state before texts were taken for any language.
    m_stringsLanguage = -1;
    grid->SetRedraw(true, true);
}

// Goes through the grid's columns and finds each by id, so reordered or skipped columns do no
// harm. Columns missing from the list keep their width, and if an id appears twice its first entry
// counts.
void CGridManager::ApplyColumnWidths(const ColumnList& columns)
{
    if (!m_pGrid)
        return;
    for (int c = 0; c < m_pGrid->GetColumnCount(); ++c) {
        const int id = ColumnId(c);
        const auto it = std::find_if(columns.begin(), columns.end(),
                                     [id](const CataloguePair& e) { return e.column == id; });
        if (it != columns.end() && it->width >= 0)
            m_pGrid->SetColumnWidth(c, it->width);
    }
    // Done once after the loop, since every width can change the total the scroll range is based
    // on.
    m_pGrid->ResetScrollBars();
}

// An id of -1 means no sort column, and an id not in the header changes nothing. Direction 1 is
// ascending, any other value descending. No view request is sent from here.
void CGridManager::SetSortColumn(GridViewRequest request)
{
    if (!m_pGrid || request.sortId == -1)
        return;
    CGridCtrl* grid = m_pGrid;
    for (int c = 0; c < grid->GetColumnCount(); ++c) {
        if (ColumnId(c) != request.sortId)
            continue;
        grid->SetSortColumn(c, request.direction == 1);
        grid->InvalidateCellRect(0, c);
        if (const int id = ColumnId(c); id != -1)
            grid->m_nSortId = id;
        return;
    }
}

void CGridManager::CreateRows(int count)
{
    if (!m_pGrid)
        return;
    CGridCtrl* grid = m_pGrid;
    grid->m_bAllowDraw = false;
    // Selection and focus are dropped before the rows change, so neither is left on a row that is
    // reset or removed.
    grid->ClearSelection();
    grid->SetFocusCell(-1, -1);
    const int fixed = grid->GetFixedRowCount();
    const int rows = std::max(count, 0);
    // The rows are replaced in one step: the rows kept are reset to fresh
    // cells, the others are added or dropped at the end, so a long list
    // costs no row-by-row rebuilding of the scroll range.
    LoadPalette();
    const LogFontRecord font = SharedFont(2);
    CGridDefaultCell* standard = grid->GetDefaultCell(false, false);
    // Must come before ColumnStyles, which compares against this font: columns using it then count
    // as standard, and their cells carry no font of their own.
    standard->SetFont(&font);
    standard->SetHeight(kRowHeight);
    // Counts the rows, header included, that exist both before and after. With 101 grid rows and a
    // count of 300 it is 101: rows 101 to 300 are filled as they are added, rows 1 to 100 are
    // reset afterwards. With a count of 20 it is 21 and the rest are dropped.
    const int kept = std::min(grid->GetRowCount(), fixed + rows);
    const QString dash = QStringLiteral("---");
    const std::vector<CellStyle> styles = ColumnStyles(font, font);
    const COLORREF back = Colour(CLR_GRID_ROW_BACK);
    const int columns = grid->GetColumnCount();
    // The price columns' tips are written with the rest of each cell, while
    // it is in the cache, not in a pass of their own over thousands of rows.
    const QString tip = rows > 0 ? PriceTipText() : QString();
    std::vector<uint8_t> tipColumns(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c)
        tipColumns[static_cast<size_t>(c)] = rows > 0 && IsPriceTipColumn(c);
    // Shared by SetRowCount, for rows being added, and by the loop after it, for rows kept; the
    // first test keeps the header out of both.
    const auto fill = [&](int row) {
        if (row < fixed)
            return;
        for (int c = 0; c < columns; ++c) {
            CGridCellBase* cell = grid->GetCell(row, c);
            if (!cell)
                continue;
            // Only a row that was there before can hold old text, colours or tips.
            if (row < kept)
                cell->Reset();
            if (c == 0)
                cell->SetText(dash);
            StyleCellWith(cell, styles[static_cast<size_t>(c)], back);
            if (tipColumns[static_cast<size_t>(c)]) {
                cell->EnableTipText(!tip.isEmpty());
                cell->SetTipText(tip);
            }
        }
        if (grid->GetRowHeight(row) != kRowHeight)
            grid->SetRowHeight(row, kRowHeight);
    };
    bool sized = false;
    try {
        // The rows added are filled as they are made, the rows kept after.
        sized = grid->SetRowCount(fixed + rows, fill);
    } catch (const std::bad_alloc&) {
        sized = false;
    }
    // Leaves before m_rowCodes and the list total are touched, but drawing still has to be turned
    // on again.
    if (!sized) {
        WriteLog(3, "CGridManager::CreateRows: no room for %d rows", rows);
        grid->SetRedraw(true, true);
        return;
    }
    for (int row = fixed; row < kept; ++row)
        fill(row);
    if (rows > 0) {
        if (grid->m_nNumberColumn >= 0)
            grid->SetNumericColumn(grid->m_nNumberColumn);
        grid->m_nTipDelay = kPriceTipDelay;  // the tips themselves came with the cells
    }
    // Every row starts without a product, since the cells are only placeholders now.
    m_rowCodes.assign(static_cast<size_t>(grid->GetRowCount()), 0);
    grid->m_nListTotal = std::max(count, 0);
    grid->m_nFirstListRow = 1;
    // A setting that is no number reads 0.
    if (GetClientConfig()->ReadInt(QStringLiteral("FUNCCTL"), QStringLiteral("grid-sort"), 0) != 0) {
        // With this setting on, the list is sorted by its first column, keeping the current
        // direction, and the rows are requested at once: 300 data rows ask for 300 rows from list
        // row 1.
        grid->SetSortColumn(0, grid->GetSortAscending());
        if (const int id = ColumnId(0); id != -1)
            grid->m_nSortId = id;
        grid->SendViewRequest(grid->m_nFirstListRow, grid->GetRowCount() - grid->GetFixedRowCount());
    }
    grid->SetRedraw(true, true);
}

// Matches the data rows to m_nListTotal while keeping those already there, where CreateRows resets
// them all. With 47 rows and a total of 50 three are inserted; with 52, the last two are deleted.
void CGridManager::FitRowCount()
{
    if (!m_pGrid)
        return;
    CGridCtrl* grid = m_pGrid;
    grid->m_bAllowDraw = false;
    const int target = std::max(grid->m_nListTotal, 0);
    while (grid->GetRowCount() - grid->GetFixedRowCount() < target) {
        const int row = grid->InsertRow(QStringLiteral("---"));
        // A failed insert ends the loop, as a failed delete does below; otherwise the count would
        // never reach the target.
        if (row < 0)
            break;
        StyleRow(row);
        grid->AutoSizeRow(row, false);
        // Set after AutoSizeRow so that the fixed height wins over the fitted one.
        grid->SetRowHeight(row, kRowHeight);
        for (int c = 0; c < grid->GetColumnCount(); ++c)
            grid->SetItemText(row, c, QStringLiteral("---"));
    }
    while (grid->GetRowCount() - grid->GetFixedRowCount() > target)
        if (!grid->DeleteRow(grid->GetRowCount() - 1))
            break;
    // Resizing keeps the codes of the rows that stay and gives new rows 0.
    m_rowCodes.resize(static_cast<size_t>(grid->GetRowCount()), 0);
    grid->SetRedraw(true, true);
}
