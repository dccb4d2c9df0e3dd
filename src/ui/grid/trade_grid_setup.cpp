/*
 * Gives the trading grids their shape, header texts, fonts and colours. The two Init functions
 * first size the grid through ShapeGrid and stop there if that fails, then write the header texts
 * and style the rows. The Apply functions recolour a grid that already has its shape, and both end
 * in ColourRows. Row 0 is treated as the header throughout, and a column of -1 addresses the whole
 * row. The CGridCtrl2 methods at the end search a column or change a single cell.
 */
#include "ui/grid/trade_grid_setup.h"

#include "app/color/color_manager.h"
#include "app/log/log_writer.h"
#include "libs/langtext/text_res.h"
#include "platform/paint/dc.h"
#include "ui/controls/log_font.h"
#include "ui/controls/skin_dialog.h"

namespace {

// Looked up at the time of the call, so a grid holds the colours of its last styling until one of
// the Apply functions runs again.
COLORREF Colour(int id) { return GetColorManager()->GetColor(id); }

LogFontRecord TradeTextFont()
{
    const TradeDialogResources& res = GetTradeDialogResources();
    // A fixed font stands in until the dialog resources are loaded. Grids styled before that keep
    // it until they are styled again.
    return res.loaded ? res.textLogFont : MakeLogFont(QStringLiteral("宋体"), 14, 400, 136);
}

constexpr uint32_t kHeaderFormat =
    paint::DT_CENTER | paint::DT_VCENTER | paint::DT_SINGLELINE | paint::DT_END_ELLIPSIS;

// Shape and header colours; false when the grid could not grow.
bool ShapeGrid(CGridCtrl* grid, int rows, int columns)
{
    // The behaviour flags and the background are set before sizing, so they hold even when the
    // grid can't get its rows.
    grid->m_bEditable = false;
    grid->m_bSortOnClick = false;
    grid->m_bTitleTips = false;
    grid->m_crGridBkColour = Colour(CLR_GRID_BACK);
    // The chain stops at the first failure, leaving the steps before it in effect. Callers must
    // then leave the cells alone, as the rows or columns they expect may not exist.
    if (!grid->SetRowCount(rows) || !grid->SetColumnCount(columns) || !grid->SetFixedRowCount(1) ||
        !grid->SetFixedColumnCount(0)) {
        WriteLog(1, "trade grid: out of memory for %d rows and %d columns", rows, columns);
        return false;
    }
    return true;
}

void SetHeaderText(CGridCtrl* grid, int col, int textId)
{
    _GV_ITEM item;
    item.row = 0;
    item.col = col;
    // The mask names the two fields filled in here, text and format; colours and font are set
    // separately by the callers.
    item.mask = GVIF_TEXT | GVIF_FORMAT;
    item.nFormat = kHeaderFormat;
    item.strText = CTextRes::GetInstance()->LoadStringW(textId, 1);
    grid->SetItem(&item);
}

// Rows without colours of their own: the grid picks the background by the
// row's parity when it paints.
void ColourParityRows(CGridCtrl* grid, const LogFontRecord& font)
{
    // Same striping as the explicit branch in ColourRows: odd rows get the row colour and even
    // rows the head colour. Both places must change together, or the stripes would differ between
    // the two modes.
    grid->m_crOddRow = Colour(CLR_GRID_ROW_BACK);
    grid->m_crEvenRow = Colour(CLR_GRID_HEAD_BACK);
    // Text colour, selection colour and font go into the default cell, so rows added later can
    // start from them without being styled one by one.
    CGridDefaultCell* def = grid->GetDefaultCell(false, false);
    def->SetTextClr(Colour(CLR_GRID_TEXT));
    def->SetSelBackClr(Colour(CLR_GRID_SELECT_BACK));
    def->SetFont(&font);
}

void ColourRows(CGridCtrl* grid, int keepColumn)
{
    const LogFontRecord font = TradeTextFont();
    grid->m_crGridBkColour = Colour(CLR_GRID_BACK);
    grid->SetItemBkColour(0, -1, Colour(CLR_GRID_HEAD_BACK));
    grid->SetItemFgColour(0, -1, Colour(CLR_GRID_HEAD_TEXT));
    if (grid->m_bParityRowColours)
        ColourParityRows(grid, font);
    for (int r = 1; r < grid->GetRowCount(); ++r) {
        // CLR_DEFAULT takes away the row's own background, so that the parity colour can show.
        // Otherwise row 1 gets the row colour, row 2 the head colour, and so on.
        if (grid->m_bParityRowColours)
            grid->SetItemBkColour(r, -1, CLR_DEFAULT);
        else
            grid->SetItemBkColour(r, -1, Colour(r % 2 == 0 ? CLR_GRID_HEAD_BACK : CLR_GRID_ROW_BACK));
        grid->SetItemFont(r, -1, &font);
        grid->SetItemSelectedBkColour(r, -1, Colour(CLR_GRID_SELECT_BACK));
        // The text colour is set cell by cell so that keepColumn can be left out; -1 matches no
        // column and colours them all. The exception covers the text colour only: background, font
        // and selection colour still change in that column.
        for (int c = 0; c < grid->GetColumnCount(); ++c)
            if (c != keepColumn)
                grid->SetItemFgColour(r, c, Colour(CLR_GRID_TEXT));
    }
    grid->m_crGridLineColour = Colour(CLR_GRID_LINE);
    // The columns are measured after the fonts are set, since the text width depends on them.
    grid->AutoSizeColumns(0, 20);
    grid->update();
}

}  // namespace

void InitTradeGridHeader(CGridCtrl* grid, int rows, int columns, int firstTextId)
{
    if (!grid || !ShapeGrid(grid, rows, columns))
        return;
    for (int i = 0; i < columns; ++i)
        SetHeaderText(grid, i, firstTextId + 3 * i);
    const LogFontRecord font = TradeTextFont();
    for (int r = 0; r < grid->GetRowCount(); ++r) {
        // Data rows all get the same background here, without the stripes of ColourRows, and also
        // a colour for selected text.
        if (r == 0) {
            grid->SetItemBkColour(r, -1, Colour(CLR_GRID_HEAD_BACK));
            grid->SetItemFgColour(r, -1, Colour(CLR_GRID_HEAD_TEXT));
        } else {
            grid->SetItemBkColour(r, -1, Colour(CLR_GRID_ROW_BACK));
            grid->SetItemFgColour(r, -1, Colour(CLR_GRID_TEXT));
            grid->SetItemSelectedFgColour(r, -1, Colour(CLR_GRID_SELECT_TEXT));
        }
        grid->SetItemFont(r, -1, &font);
        grid->SetRowHeight(r, 30);
    }
    grid->m_crGridLineColour = Colour(CLR_GRID_LINE);
    grid->AutoSizeColumns(0, 20);
}

void InitTradeGridColumns(CGridCtrl* grid, int columns, const std::vector<int>& ids)
{
    if (!grid || !ShapeGrid(grid, 0, columns))
        return;
    // The shorter of the two counts decides. With 6 columns and 4 ids, columns 4 and 5 get no
    // header text from here.
    for (int i = 0; i < columns && i < static_cast<int>(ids.size()); ++i)
        SetHeaderText(grid, i, ids[i]);
    const LogFontRecord font = TradeTextFont();
    // ColourRows sets fonts from row 1 on, so the header gets its font here, before that call
    // measures the columns.
    grid->SetItemFont(0, -1, &font);
    grid->SetRowHeight(0, 30);
    ColourRows(grid, -1);
}

void ApplyTradeGridColors(CGridCtrl* grid, bool keepColumn4)
{
    // Column 4 keeps its text colours when asked, for cells whose colour was set elsewhere; -1
    // keeps none.
    if (grid)
        ColourRows(grid, keepColumn4 ? 4 : -1);
}

void ApplyTradeGridColorsExcept(CGridCtrl* grid, int column)
{
    if (grid)
        ColourRows(grid, column);
}

void UseTradeGridRowParity(CGridCtrl* grid)
{
    if (!grid)
        return;
    // The flag lasts, so later ColourRows calls take the parity branch as well. Rows that already
    // have a background of their own are not reset here; that happens in the next ColourRows call.
    grid->m_bParityRowColours = true;
    ColourParityRows(grid, TradeTextFont());
    grid->update();
}

namespace CtrlDll {

int CGridCtrl2::FindItem(int col, const QString& text) const
{
    // Starts below the fixed rows, so a header text can't match. Missing cells are skipped, the
    // comparison is exact including case, and the first matching row wins; -1 means none.
    for (int r = GetFixedRowCount(); r < GetRowCount(); ++r)
        if (const CGridCellBase* cell = GetCell(r, col); cell && cell->GetText() == text)
            return r;
    return -1;
}

bool CGridCtrl2::SetCellTextLeftRightImage(int row, int col, const QImage* left, const QImage* right, const QImage*)
{
    // This setter and the four after it share one shape: WithCell gets the position and a lambda
    // that makes the change on the cell, and its result is passed back, so callers should look at
    // it before relying on the change.
    return WithCell(row, col, [&](CGridCellBase& c) { c.SetLeftRightImages(left, right); });
}

bool CGridCtrl2::SetCellProductStatusEnable(int row, int col, int flag)
{
    return WithCell(row, col, [&](CGridCellBase& c) { c.SetArrowFlag(flag); });
}

bool CGridCtrl2::SetCellMouseMoveShowPic(int row, int col, bool on)
{
    return WithCell(row, col, [&](CGridCellBase& c) { c.SetMouseMoveShowPic(on); });
}

bool CGridCtrl2::SetItemMouseOnAndClickFrame(int row, int col, COLORREF colour)
{
    return WithCell(row, col, [&](CGridCellBase& c) { c.SetMouseOnAndClickFrame(colour); });
}

bool CGridCtrl2::SetItemUserData(int row, int col, const GridUserData& data)
{
    return WithCell(row, col, [&](CGridCellBase& c) { c.SetUserData(data); });
}

}  // namespace CtrlDll
