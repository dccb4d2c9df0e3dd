// The quote list's sorting per tab, the grid's switches per list, the
// optional columns, the widths and order the user sets, the first column's
// header click and the sideways scrolling.
#include "quote/view/report_view.h"

#include "app/catalogues/stock_public.h"
#include "app/config/client_config.h"
#include "app/config/config.h"
#include "app/log/log_writer.h"
#include "platform/notice_codes.h"
#include "trade/hub/trading_module.h"
#include "trade/store/trade_data.h"
#include "ui/grid/grid_cell.h"
#include "ui/grid/grid_ctrl.h"

#include <QApplication>

#include <algorithm>

namespace {

// The step of one arrow click, in the same units as the bar's value and the grid's m_nHorzPos;
// page clicks use the bar's own page step instead.
constexpr int kReportViewLineStep = 50;

// Any non-zero setting counts as on. It is read again on each call. When it is off, ApplyTabSort
// does nothing and OnGridViewRequest records nothing, though it still refills the rows.
bool ReportViewKeepsSorts()
{
    return GetClientConfig()->ReadInt(QStringLiteral("FUNCCTL"), QStringLiteral("reportviewsort"), 1) != 0;
}

}  // namespace

// Records the sort under the tab's key, then copies it to whichever of the grid and the tile panel
// is showing. It does not call for a refill itself, so the caller must see to the rows.
void CReportView::ApplyTabSort(int sortId, int direction)
{
    if (!ReportViewKeepsSorts() || !m_pTabs)
        return;
    const int key = CurrentKey();
    m_pTabs->SetPageAttr(key, PageAttr{key, sortId, direction});
    if (m_nShowType != 0) {
        if (CGridCtrl* grid = m_grid.Grid()) {
            // Direction 2 alone means descending here: 0 and 1 both give an ascending grid. The
            // tile panel below takes the raw number.
            grid->m_bAscending = direction != 2;
            grid->SetSortColumnId(sortId);
        }
    } else if (m_pTiles) {
        m_pTiles->m_nSortColumn = sortId;
        m_pTiles->m_bAscending = direction;
    }
}

int CReportView::OnGridViewRequest(GridViewRequest* request)
{
    if (!request || !m_grid.Grid())
        return 0;
    // The sort the user picked by header stays with the tab.
    if (ReportViewKeepsSorts() && m_pTabs && CurrentKey() != -1)
        m_pTabs->SetPageAttr(CurrentKey(), PageAttr{CurrentKey(), request->sortId, request->direction});
    // Runs even when sorts are not kept: the setting decides what the tab remembers, not whether
    // this request is served.
    RefreshRows(1, request);
    return 0;
}

// The switches are worked out from the current tab alone, so this has to run again after the tab
// changes; otherwise the grid keeps the previous list's rules.
void CReportView::ApplyListGridFlags()
{
    const PageTabInfo tab = CurrentTab();
    CGridCtrl* grid = m_grid.Grid();
    if (tab.key == -1 || !grid)
        return;
    const bool favourites = tab.key == report_view::kFavouritesKey;
    grid->m_bAllowSortId26 = favourites;
    // OnGridRowMoved checks only for the favourites key, so the held block is kept from being
    // reordered by this switch.
    grid->m_bRowDragMode = favourites && tab.name != CZiXuan::HeldBlockName();
    const int band = tab.key == report_view::kBandListKey ? 1 : 0;
    // Layout is redone only when the band appears or goes; moving between two lists without it
    // leaves the layout alone.
    if (band != m_bExtraBand) {
        m_bExtraBand = band;
        RecalcLayout();
    }
    // The band list and the two lists of kind 2 keep whole-list requests.
    grid->m_bWholeListRequest = tab.key == 0x20301 || tab.key == 0x20302 || tab.key == report_view::kBandListKey;
}

// Flips the matching switch and edits the column list before the observers are told, so they find
// the new set. Command 52224, for example, flips entry 2, which adds or removes column 5.
void CReportView::OnToggleColumnCommand(int command)
{
    for (size_t i = 0; i < report_view::kOptionalColumns.size(); ++i)
        if (report_view::kOptionalColumns[i].command == command)
            m_columnSwitch[i] = m_columnSwitch[i] ? 0 : 1;
    ApplyColumnToggles();
    GetConfig()->NotifyObservers17();
}

// Brings the list in line with the switches and can be repeated without harm. A column already
// present keeps its place and width. One switched on goes to the end at its table width, so
// switching a column off and on again loses the width the user gave it.
void CReportView::ApplyColumnToggles()
{
    // This is a reference, so the changes below go into the current list's own columns and not
    // into a copy.
    ColumnList& columns = GetColumns();
    for (size_t i = 0; i < report_view::kOptionalColumns.size(); ++i) {
        const auto& optional = report_view::kOptionalColumns[i];
        const auto it = std::find_if(columns.begin(), columns.end(),
                                     [&](const CataloguePair& e) { return e.column == optional.columnId; });
        if (m_columnSwitch[i] && it == columns.end())
            columns.push_back(CataloguePair{optional.columnId, optional.width});
        else if (!m_columnSwitch[i] && it != columns.end())
            columns.erase(it);
    }
}

int CReportView::OnGridColumnWidth(int column)
{
    CGridCtrl* grid = m_grid.Grid();
    if (!m_pTabs || !grid || column < 0 || column >= grid->GetColumnCount())
        return 0;
    // Row 0 carries the column id as cell data. The width is stored by that id because the user
    // can move columns, which makes the index unreliable.
    const CGridCellBase* head = grid->GetCell(0, column);
    const int id = head ? static_cast<int>(head->GetData()) : -1;
    if (id != -1)
        GetStockPublic()->SetColumnWidth(id, grid->GetColumnWidth(column), CurrentKey());
    return 0;
}

int CReportView::OnGridColumnsChanged()
{
    CGridCtrl* grid = m_grid.Grid();
    if (!grid || CurrentKey() == -1)
        return 0;
    // The list is rebuilt from the header cells, left to right, so it takes over both the order
    // and the widths on screen. Columns without a header cell or with id -1 are left out.
    ColumnList list;
    for (int c = 0; c < grid->GetColumnCount(); ++c) {
        const CGridCellBase* head = grid->GetCell(0, c);
        const int id = head ? static_cast<int>(head->GetData()) : -1;
        if (id != -1)
            list.push_back(CataloguePair{id, grid->GetColumnWidth(c)});
    }
    GetStockPublic()->SetListColumns(CurrentKey(), list);
    return 0;
}

int CReportView::FitColumns()
{
    CGridCtrl* grid = m_grid.Grid();
    if (!m_pTabs || !grid || CurrentKey() == -1)
        return GetColumnsWidth();
    // A copy is fitted. GetColumns returns a reference, and fitting that would overwrite the
    // widths the user set.
    ColumnList shown = GetColumns();
    CStockPublic::FitColumns(shown, grid->width());
    m_grid.ApplyColumnWidths(shown);
    int sum = 0;
    for (const CataloguePair& e : shown)
        sum += e.width;
    return sum;
}

// Adds up the stored widths, which can differ from the fitted sum FitColumns returns.
int CReportView::GetColumnsWidth() const
{
    if (CurrentKey() == -1)
        return 0;
    int sum = 0;
    for (const CataloguePair& e : GetColumns())
        sum += e.width;
    return sum;
}

void CReportView::OnHeaderClick(int row, int col)
{
    CGridCtrl* grid = m_grid.Grid();
    if (row != 0 || col < 0 || !grid)
        return;
    // A click that reached the grid while another window had the focus.
    QWidget* focus = QApplication::focusWidget();
    // With no focused widget at all the click is accepted; only focus outside the grid and its
    // children rejects it.
    if (focus && focus != grid && !grid->isAncestorOf(focus))
        return;
    if (col == 0) {
        WriteLog(1, "click reportview head");
        GetConfig()->ToggleNameDisplay();
        if (TradingModule().hub)
            GetTradeData()->NotifyObservers(platform::notice::TradeViewsRefresh, 0);
        RefreshTradeViews();
        return;
    }
    // Any other header sorts: the grid leaves it to its owner and asks for
    // the rows in the new order.
    const CGridCellBase* head = grid->GetCell(0, col);
    const int id = head ? static_cast<int>(head->GetData()) : -1;
    // Column 26 sorts only where ApplyListGridFlags allowed it, that is, on favourites tabs.
    if (id == -1 || (id == 26 && !grid->m_bAllowSortId26))
        return;
    // A new column starts ascending and a second click on the same one reverses it.
    grid->SortItems(col, col == grid->GetSortColumn() ? !grid->m_bAscending : true, 0, true);
    grid->update();
}

// The bar clamps pos to its range but the grid takes it as given, so pos should already lie within
// the range.
void CReportView::SetHorzPos(int pos)
{
    if (m_pHorzBar)
        m_pHorzBar->setValue(pos);
    if (CGridCtrl* grid = m_grid.Grid()) {
        grid->m_nHorzPos = pos;
        grid->update();
    }
}

int CReportView::OnGridHScrollInfo(const ScrollInfo* info)
{
    if (!info || !m_pHorzBar)
        return 0;
    // nMax is the last unit of the content, while the bar's maximum is the last start position.
    // With nMin 0, nMax 999 and a page of 400 the maximum is 600. Content narrower than the page,
    // such as nMax 299, would give -100 and is held at nMin.
    m_pHorzBar->setRange(info->nMin, std::max(info->nMin, info->nMax - static_cast<int>(info->nPage) + 1));
    m_pHorzBar->setPageStep(static_cast<int>(info->nPage));
    m_pHorzBar->setEnabled(true);
    m_pHorzBar->setValue(info->nPos);
    // The bar has clamped nPos to the range set above, so its value is read back for the grid to
    // show the same position.
    SetHorzPos(m_pHorzBar->value());
    return 0;
}

void CReportView::OnHScroll(int code, int trackPos)
{
    if (!m_pHorzBar)
        return;
    const int pos = m_pHorzBar->value();
    const int min = m_pHorzBar->minimum();
    const int max = m_pHorzBar->maximum();
    const int page = m_pHorzBar->pageStep();
    int now = pos;
    switch (code) {
    case SB_LINEUP: now = std::max(pos - kReportViewLineStep, 0); break;      // SB_LINELEFT
    case SB_LINEDOWN: now = std::min(pos + kReportViewLineStep, max); break;  // SB_LINERIGHT
    case SB_PAGEUP: now = std::max(min, pos - page); break;                   // SB_PAGELEFT
    case SB_PAGEDOWN: now = std::min(max, pos + page); break;                 // SB_PAGERIGHT
    case SB_THUMBTRACK: now = trackPos; break;
    default: break;
    }
    // A step at the end of the range changes nothing and causes no repaint. From 30, a line left
    // gives max(-20, 0) = 0; another stays at 0.
    if (now != pos)
        SetHorzPos(now);
}

int CReportView::OnGridResized(int controlId)
{
    if (controlId == CGridManager::kGridControlId)
        m_grid.FitRowCount();
    return 0;
}
