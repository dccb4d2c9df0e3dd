// Product names in the chosen language across the panel's grids, the header
// clicks that cycle that language, and the quote references the position and
// pending-order rows hold: one per row, taken and given back with the row.
#include "tradepanel/trade_panel_views.h"

#include "tradepanel/panel_row_cells.h"
#include "tradepanel/trade_panel.h"

#include "app/config/config.h"
#include "app/config_blobs/config_steps.h"
#include "app/lang/lang_public.h"
#include "data/market_data_interface.h"
#include "data/market_stores.h"
#include "trade/hub/trading_module.h"
#include "trade/store/trade_data.h"
#include "trade/store/trade_side_records.h"

namespace {

using namespace panel_cells;

constexpr int kTextSummaryTotal = 31396;

// Reads the chosen language at every call, so names written after a toggle already come out in the
// new one.
QString ShowName(const CTradeData& td, const QString& code)
{
    return td.GetProductShowNameByLang(ProductNameLanguage(), code.toStdString());
}


// Deal rows: the deal of the id in `idColumn` names the product in
// `nameColumn`; the first row whose deal is unknown ends the rewrite.
void RenameDealRows(const CTradeData& td, CtrlDll::CGridCtrl2* grid, int idColumn, int nameColumn)
{
    // Row 0 is the header, so deals start at row 1. An id cell that is empty or not a number
    // clears `ok` and ends the loop just as an unknown deal does.
    if (!grid)
        return;
    for (int r = 1; r < grid->GetRowCount(); ++r) {
        bool ok = false;
        const uint32_t id = grid->GetItemText(r, idColumn).toUInt(&ok);
        const QMR7_DATA_DEAL* deal = ok ? td.FindDeal(id) : nullptr;
        if (!deal)
            break;
        // SetText compares first, so a refresh that changes no name writes no cell.
        SetText(grid, r, nameColumn, ShowName(td, deal->Symbol));
    }
    grid->update();
}

}  // namespace

// ---- Names ----

void TradePanelViews::RefreshProductNames()
{
    RefreshPositionNames();
    RefreshOrderNames();
    RefreshDealNames();
    RefreshTodayWinNames();
    RefreshSummaryNames();
    RefreshSummaryTotalNames();
}

void TradePanelViews::RefreshPositionNames()
{
    CtrlDll::CGridCtrl2* grid = PositionsGrid();
    if (!grid)
        return;
    const CTradeData& td = Store();
    for (int r = 1; r < grid->GetRowCount(); ++r) {
        // The id text in the row is the key to the store. The first row the store does not know
        // ends the loop, and the rows below it keep the names they had.
        const QMR7_CHICANG_INDENT* rec = td.FindPositionRow(grid->GetItemText(r, kPositionIdColumn));
        if (!rec)
            break;
        SetText(grid, r, 0, ShowName(td, QString::fromStdString(rec->code)));
    }
    // Names differ in length between languages, so the columns are fitted again after the rewrite.
    FitColumns(grid);
    grid->update();
}

void TradePanelViews::RefreshOrderNames()
{
    CtrlDll::CGridCtrl2* grid = OrdersGrid();
    if (!grid)
        return;
    const CTradeData& td = Store();
    for (int r = 1; r < grid->GetRowCount(); ++r) {
        bool ok = false;
        const uint32_t id = grid->GetItemText(r, kOrderIdColumn).toUInt(&ok);
        // A row counts as an order only when its id parses and its first cell carries non-zero
        // item data. Failing either ends the loop like an order the store does not hold.
        const QMR7_DATA_ORDER* order = ok && grid->GetItemData(r, 0) != 0 ? td.FindOrder(id) : nullptr;
        if (!order)
            break;
        SetText(grid, r, 0, ShowName(td, order->symbol));
    }
    FitColumns(grid);
    grid->update();
}

void TradePanelViews::RefreshDealNames()
{
    // Id in column 0, name in column 2. OnTodayDealGridClick tests the same name column, so the
    // two must move together.
    RenameDealRows(Store(), panel_ ? panel_->Grid(CDlgIndent::kGridDeals) : nullptr, 0, 2);
}

void TradePanelViews::RefreshTodayWinNames()
{
    // Here the id sits in column 8 and the name in column 0, the column OnTodayWinGridClick tests.
    RenameDealRows(Store(), panel_ ? panel_->Grid(CDlgIndent::kGridTodayProfit) : nullptr, 8, 0);
}

void TradePanelViews::RefreshSummaryNames()
{
    // The profit summary is left to RefreshSummaryTotalNames, which writes its totals caption even
    // without the row callback.
    for (int id : {CDlgIndent::kGridSummaryPositions, CDlgIndent::kGridSummaryOrders, CDlgIndent::kGridSummaryDeals})
        RenameSummaryRows(id);
}

void TradePanelViews::RenameSummaryRows(int gridId)
{
    CtrlDll::CGridCtrl2* grid = panel_ ? panel_->Grid(gridId) : nullptr;
    // The grid holds no product key of its own; summaryRow_ tells which product and direction a
    // row stands for, so without it no row can be renamed.
    if (!grid || !summaryRow_)
        return;
    const CTradeData& td = Store();
    // The positions summary ends with its totals row; the pending-order and
    // deal summaries have none. The pending-order side texts are fixed.
    const bool totals = gridId == CDlgIndent::kGridSummaryPositions;
    // A positions summary of 5 rows has the header at 0, products at 1 to 3 and totals at 4: `end`
    // is 4 and the loop stops after row 3. With the header alone `end` is 0 and nothing runs.
    const int end = totals ? grid->GetRowCount() - 1 : grid->GetRowCount();
    for (int r = 1; r < end; ++r) {
        SummaryRowProduct p;
        // A row without a product is skipped, not taken as the end, so the rows after it are still
        // renamed.
        if (!summaryRow_(gridId, r, &p))
            continue;
        SetText(grid, r, 0, ShowName(td, p.code));
        if (gridId != CDlgIndent::kGridSummaryOrders)
            SetText(grid, r, 1, LoadTextRes(p.direction == 1 ? kTextBuy : kTextSell));
    }
    // With only the header left, the last row would be row 0, and the caption would overwrite it.
    if (totals && grid->GetRowCount() > 1)
        SetText(grid, grid->GetRowCount() - 1, 0, LoadTextRes(kTextSummaryTotal));
    grid->update();
}

void TradePanelViews::RefreshSummaryTotalNames()
{
    CtrlDll::CGridCtrl2* grid = panel_ ? panel_->Grid(CDlgIndent::kGridSummaryProfit) : nullptr;
    if (!grid)
        return;
    const CTradeData& td = Store();
    // Only the product rows need the callback; the totals caption below is written either way.
    if (summaryRow_) {
        for (int r = 1; r < grid->GetRowCount() - 1; ++r) {
            SummaryRowProduct p;
            if (!summaryRow_(CDlgIndent::kGridSummaryProfit, r, &p))
                continue;
            SetText(grid, r, 0, ShowName(td, p.code));
            SetText(grid, r, 1, LoadTextRes(p.direction == 1 ? kTextBuy : kTextSell));
        }
    }
    // The totals row closes the list; the header is never renamed.
    if (grid->GetRowCount() > 1)
        SetText(grid, grid->GetRowCount() - 1, 0, LoadTextRes(kTextSummaryTotal));
    grid->update();
}

void TradePanelViews::OnTodayDealGridClick(int row, int col) { OnNameHeaderClick(CDlgIndent::kGridDeals, row, col == 2); }

void TradePanelViews::OnTodayWinGridClick(int row, int col)
{
    OnNameHeaderClick(CDlgIndent::kGridTodayProfit, row, col == 0);
}

void TradePanelViews::OnNameHeaderClick(int gridId, int row, bool productColumn)
{
    CtrlDll::CGridCtrl2* grid = panel_ ? panel_->Grid(gridId) : nullptr;
    // The language must change before the refresh, because the rename reads it cell by cell.
    // Clicks on other rows or columns only repaint the grid.
    if (row == 0 && productColumn) {
        GetConfig()->ToggleNameDisplay();
        // The hub renames every trade view, this panel's grids among them.
        if (TradingModule().hub)
            ::RefreshTradeViews();
        else
            RefreshProductNames();
    }
    if (grid)
        grid->update();
}

// ---- Watched products ----

void TradePanelViews::WatchRow(bool positions, const QString& key, int32_t codeId)
{
    // While the stale flag is set the map no longer speaks for the rows, so a single entry is
    // neither added nor removed until RebuildWatch has run. The key must not be watched yet: the
    // map keeps one code per key, and a second call would take a reference that one removal does
    // not return.
    if (positions ? positionWatchStale_ : orderWatchStale_)
        return;  // the rebuild takes this row too
    (positions ? watchPositions_ : watchOrders_)[key] = codeId;
    // A row without a usable quote code stays in the map but takes no reference; UnwatchRow makes
    // the same test, which keeps the count balanced.
    if (codeId <= 0)
        return;
    // Positions also keep the quote that converts their profit subscribed.
    GetDataInterface()->Subscriptions().ChangeRefCount(1, positions, 0, {codeId});
}

void TradePanelViews::UnwatchRow(bool positions, const QString& key)
{
    if (positions ? positionWatchStale_ : orderWatchStale_)
        return;
    auto& watched = positions ? watchPositions_ : watchOrders_;
    const auto it = watched.find(key);
    if (it == watched.end())
        return;
    // The reference goes back under the same `positions` flag it was taken with, and before the
    // erase, which ends the iterator's life.
    if (it->second > 0)
        GetDataInterface()->Subscriptions().RemoveCodes(positions, 0, {it->second});
    watched.erase(it);
}

void TradePanelViews::RebuildWatch(bool positions)
{
    auto& watched = positions ? watchPositions_ : watchOrders_;
    CSubscribeManager& subs = GetDataInterface()->Subscriptions();
    std::vector<int32_t> old;
    for (const auto& [key, code] : watched)
        old.push_back(code);
    // The old references are returned from the map before it is cleared, since nothing else
    // records what was taken.
    subs.RemoveCodes(positions, 0, old);
    // The map is emptied and the flag lowered before the loop: WatchRow returns at once while the
    // flag is up, and the rebuild would then watch nothing.
    watched.clear();
    (positions ? positionWatchStale_ : orderWatchStale_) = false;
    const CTradeData& td = Store();
    // The keys come from the row index, so the caller must have synced it first, as
    // UpdateWatchedProducts does.
    for (const QString& key : (positions ? positions_ : orders_).KeysInRowOrder()) {
        const TradeProduct* product = nullptr;
        if (positions) {
            if (const QMR7_CHICANG_INDENT* rec = td.FindPositionRow(key))
                product = td.GetProductOfSymbol(QString::fromStdString(rec->code));
        } else if (const QMR7_DATA_ORDER* order = td.FindOrder(key.toUInt())) {
            product = td.GetProductByCode(td.MapCodeAlias(order->symbol.toStdString()));
        }
        // A row whose record or product is unknown gets no entry, and a later UnwatchRow for it
        // finds nothing to give back.
        if (product)
            WatchRow(positions, key, static_cast<int32_t>(product->quoteCodeId));
    }
}

void TradePanelViews::UpdateWatchedProducts(int changed)
{
    // `changed` is 0 for positions and 1 for orders. Each list is handled when its tab is in front
    // or when it is the one that changed, so a position change seen from the orders tab handles
    // both. Without a panel only `changed` counts.
    const int tab = panel_ ? panel_->CurrentTab() : -1;
    bool send = false;
    if (tab == CDlgIndent::kTabPositions || changed == 0) {
        SyncPositionIndex();
        // The sync comes first, because the rebuild walks the index's keys.
        if (positionWatchStale_)
            RebuildWatch(true);
        send = true;
    }
    if (tab == CDlgIndent::kTabOrders || changed == 1) {
        SyncOrderIndex();
        if (orderWatchStale_)
            RebuildWatch(false);
        send = true;
    }
    // One push covers both lists, sent after the references are settled.
    if (send)
        GetDataInterface()->SendPushCodes(true);
}

std::vector<int32_t> TradePanelViews::PositionWatchList() const
{
    // One code per watched row, not per product: two positions in product 7 give 7 twice, and rows
    // without a usable code are listed too.
    std::vector<int32_t> codes;
    for (const auto& [key, code] : watchPositions_)
        codes.push_back(code);
    return codes;
}

std::vector<int32_t> TradePanelViews::OrderWatchList() const
{
    std::vector<int32_t> codes;
    for (const auto& [key, code] : watchOrders_)
        codes.push_back(code);
    return codes;
}
