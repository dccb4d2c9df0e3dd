// Open positions (2801), pending orders (2802), today's deals (2803) and
// today's profit and loss (2804) summed per product and side.
#include "tradepanel/summary_grids.h"

#include "tradepanel/panel_row_cells.h"
#include "tradepanel/trade_panel.h"
#include "tradepanel/trade_panel_views.h"

#include "app/config/config.h"
#include "app/config_blobs/config_steps.h"
#include "app/lang/lang_public.h"
#include "data/price_format.h"
#include "libs/controls/trade_window.h"
#include "shell/change_color.h"
#include "trade/store/trade_data.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_set>

namespace {

using panel_cells::ColourCell;

// The positions grid tests against this twice: before dividing an amount by its lots, and when
// deciding whether a side has a row. Sharing one value means a row that is kept has an average
// that was really divided out, not the 0 that stands in for no lots.
constexpr double kNoLots = 1e-6;

using panel_cells::LotsText;

// The side of the position a deal belongs to: a closing deal trades against it.
int PositionSide(const QMR7_DATA_DEAL& deal)
{
    // The two flags are compared, so a closing deal flips the side. An opening buy (dr 1) gives 1,
    // a closing buy gives 2 because it reduces a sell position, and a closing sell gives 1.
    const bool buy = deal.dr == 1;
    return TradePanelViews::IsOpeningReason(deal.Reason) == buy ? 1 : 2;
}

// A sum ignores what is not a number: one bad deal does not blank the day.
double Finite(double v) { return std::isfinite(v) ? v : 0; }

// A cell rewritten only when its text changes, and then repainted alone: a
// quote changes a few cells of one product, not the grid.
void WriteCell(CtrlDll::CGridCtrl2* grid, int row, int col, const QString& text)
{
    if (grid->GetItemText(row, col) == text)
        return;
    grid->SetItemText(row, col, text);
    grid->RedrawCell(row, col);
}

}  // namespace

// The store comes as a function and is asked for again at each use, so no reference to it is kept
// between calls.
PanelSummaryGrids::PanelSummaryGrids(CDlgIndent* panel, std::function<CTradeData&()> store)
    : panel_(panel), store_(std::move(store))
{
    // Columns are fitted to the cells written since the last fit: a day of
    // deals measures each new text once, not every row at every deal.
    for (int id : {CDlgIndent::kGridSummaryPositions, CDlgIndent::kGridSummaryOrders, CDlgIndent::kGridSummaryDeals,
                   CDlgIndent::kGridSummaryProfit})
        if (CtrlDll::CGridCtrl2* grid = Grid(id))
            grid->SetTracksWrittenCells(true);
}

// panel_ is a QPointer and turns null once the panel is destroyed, so callers must be ready for a
// null grid even after the constructor found one.
CtrlDll::CGridCtrl2* PanelSummaryGrids::Grid(int id) const { return panel_ ? panel_->Grid(id) : nullptr; }

QString PanelSummaryGrids::ShowName(const QString& code) const
{
    return store_().GetProductShowNameByLang(ProductNameLanguage(), code.toStdString());
}

QString PanelSummaryGrids::KeyOf(int grid, const QString& code, int direction)
{
    // Sides are 1 or 2, so multiplying the grid id by 4 leaves room for them without two grids
    // sharing a number. Grid 2801 with side 2 and XAUUSD gives "11206:XAUUSD".
    return QString::number(grid * 4 + direction) + QLatin1Char(':') + code;
}

// Brings records_ and keys_ back in line with a grid whose rows were deleted without RemoveRow. It
// must run before a key is trusted, which is why FindRow and RecordOf start with it.
void PanelSummaryGrids::Prune(int gridId)
{
    CtrlDll::CGridCtrl2* grid = Grid(gridId);
    const int rows = grid ? grid->GetRowCount() - 1 : 0;
    GridState& state = state_[gridId];
    // The usual case ends here: AddRow and RemoveRow keep the count in step, so the scan below is
    // paid for only after rows changed elsewhere. A missing grid counts as zero rows, which drops
    // its records.
    if (state.records == rows)
        return;
    std::unordered_set<int64_t> live;
    for (int r = 1; r <= rows; ++r)
        live.insert(static_cast<int64_t>(grid->GetItemData(r, 0)));
    int kept = 0;
    for (auto it = records_.begin(); it != records_.end();) {
        if (it->second.grid != gridId) {
            ++it;
        } else if (!live.count(it->first)) {
            // Totals rows were given no key by AddRow, so there is none to take out. The key has
            // to go before the record, since it is built from the record's code and side.
            if (!it->second.total)
                keys_.erase(KeyOf(gridId, it->second.code, it->second.direction));
            it = records_.erase(it);
        } else {
            ++kept;
            ++it;
        }
    }
    // The number of records found is stored, not the number of rows. Rows without a record
    // therefore keep the two counts apart, and the next call scans again.
    state.records = kept;
    state.rowsChanged = state.rowsLeft = true;
    if (gridId == CDlgIndent::kGridSummaryPositions)
        positionLotsStale_ = true;
}

// The pointer stays good while other records are added, because unordered_map does not move its
// elements. It dies when its own row is removed or pruned, so don't hold it across those calls.
PanelSummaryGrids::Record* PanelSummaryGrids::Lookup(CtrlDll::CGridCtrl2* grid, int row)
{
    const auto it = records_.find(static_cast<int64_t>(grid->GetItemData(row, 0)));
    return it == records_.end() ? nullptr : &it->second;
}

const PanelSummaryGrids::Record* PanelSummaryGrids::RecordOf(int gridId, int row)
{
    Prune(gridId);
    CtrlDll::CGridCtrl2* grid = Grid(gridId);
    if (!grid || row < 1 || row >= grid->GetRowCount())
        return nullptr;
    return Lookup(grid, row);
}

int PanelSummaryGrids::FindRow(int gridId, const QString& code, int direction)
{
    Prune(gridId);
    CtrlDll::CGridCtrl2* grid = Grid(gridId);
    const auto key = keys_.find(KeyOf(gridId, code, direction));
    if (!grid || key == keys_.end())
        return -1;
    const int64_t id = key->second;
    // Keys and records are erased together, so a key that was found has its record and at() does
    // not throw.
    Record& rec = records_.at(id);
    // The remembered row is only a hint. It counts when the grid still carries this id there,
    // which costs one read instead of a search.
    const auto at = [&](int row) {
        return row >= 1 && row < grid->GetRowCount() && static_cast<int64_t>(grid->GetItemData(row, 0)) == id;
    };
    if (at(rec.row))
        return rec.row;
    // Rows moved (one inserted above or removed): every row's place read again at once.
    for (int r = 1; r < grid->GetRowCount(); ++r)
        if (Record* seen = Lookup(grid, r))
            seen->row = r;
    // The scan refreshed the hint if the id is still in the grid. If it is not, the old hint fails
    // the test again and the caller gets -1.
    return at(rec.row) ? rec.row : -1;
}

int PanelSummaryGrids::AddRow(int gridId, Record record, bool top, int height)
{
    CtrlDll::CGridCtrl2* grid = Grid(gridId);
    // Row 0 is the header, so 1 puts the row directly beneath it and -1 appends.
    const int row = grid->InsertRow(QString(), top ? 1 : -1);
    if (row < 0)
        return row;
    record.grid = gridId;
    record.row = row;
    // Ids start at 1 and only count up, so the id of a removed row is not handed to a later one.
    const int64_t id = nextId_++;
    // The key is made before the record is moved into the map, as the move may empty its code. A
    // totals row gets no key, so FindRow cannot return it as a product.
    if (!record.total)
        keys_[KeyOf(gridId, record.code, record.direction)] = id;
    records_.emplace(id, std::move(record));
    GridState& state = state_[gridId];
    ++state.records;
    state.rowsChanged = true;
    // This id is the only link from the row to its record. Until it is set, Lookup cannot find the
    // record, and Prune would take it for a lost row.
    grid->SetItemData(row, 0, static_cast<platform::LPARAM>(id));
    TradePanelViews::StyleListRow(grid, row, height);
    return row;
}

void PanelSummaryGrids::RemoveRow(int gridId, int row, bool refit)
{
    CtrlDll::CGridCtrl2* grid = Grid(gridId);
    GridState& state = state_[gridId];
    // The id is read and the record dropped while the row still exists. After DeleteRow the same
    // number may belong to the row that was below.
    const auto it = records_.find(static_cast<int64_t>(grid->GetItemData(row, 0)));
    if (it != records_.end()) {
        if (!it->second.total)
            keys_.erase(KeyOf(gridId, it->second.code, it->second.direction));
        records_.erase(it);
        --state.records;
    }
    grid->DeleteRow(row);
    state.rowsChanged = true;
    // A pending whole fit is kept: removing a totals row with refit false must not cancel the one
    // an earlier removal asked for.
    state.rowsLeft = state.rowsLeft || refit;
}

// Callers run this once after their writes, with a grid they have checked for null. WriteCell has
// already repainted single cells, so the whole grid is repainted only if rows or column widths
// changed.
void PanelSummaryGrids::Finish(int gridId)
{
    CtrlDll::CGridCtrl2* grid = Grid(gridId);
    GridState& state = state_[gridId];
    // Widths are compared for at most eight columns; the min below keeps a wider grid from running
    // past the array.
    std::array<int, 8> before{};
    const int columns = std::min(grid->GetColumnCount(), static_cast<int>(before.size()));
    for (int c = 0; c < columns; ++c)
        before[static_cast<size_t>(c)] = grid->GetColumnWidth(c);
    if (state.rowsLeft) {
        // A wide name may have gone: fitted whole, which also narrows.
        grid->AutoSizeColumns(0, 20);
        grid->SetTracksWrittenCells(true);
        state.rowsLeft = false;
    } else {
        grid->AutoSizeWrittenColumns(20);
    }
    // A new width shifts the columns to its right, which repainting the written cells alone would
    // not show.
    for (int c = 0; c < columns; ++c)
        if (grid->GetColumnWidth(c) != before[static_cast<size_t>(c)])
            state.rowsChanged = true;
    if (state.rowsChanged)
        grid->update();
    state.rowsChanged = false;
}

void PanelSummaryGrids::UpdateOrderSummary(int operation, const QMR7_DATA_ORDER& order)
{
    constexpr int kGrid = CDlgIndent::kGridSummaryOrders;
    CtrlDll::CGridCtrl2* grid = Grid(kGrid);
    if (!grid)
        return;
    // Any dir other than 2 counts as a buy, so each order falls on one of the two sides.
    const int direction = order.dir == 2 ? 2 : 1;
    const int row = FindRow(kGrid, order.symbol, direction);
    if (row > 0) {
        Record& rec = *Lookup(grid, row);
        if (operation == 1) {
            rec.lots += Finite(order.volume);
            ++rec.count;
        } else if (operation == 0) {
            rec.lots -= Finite(order.volume);
            // The count decides when the row goes, not the lots, because adding and subtracting
            // doubles need not end at exactly 0. With two orders on a side, the first removal
            // leaves count 1 and the row stays; the second removes it.
            if (--rec.count <= 0) {
                RemoveRow(kGrid, row);
                Finish(kGrid);
                return;
            }
        }
        WriteCell(grid, row, 2, LotsText(rec.lots));
        WriteCell(grid, row, 3, QString::number(rec.count));
    } else if (operation != 0) {
        Record rec;
        rec.code = order.symbol;
        rec.direction = direction;
        rec.lots = Finite(order.volume);
        rec.count = 1;
        const int added = AddRow(kGrid, rec, false, kProductRowHeight);
        if (added < 0)
            return;
        grid->SetItemText(added, 0, ShowName(order.symbol));
        grid->SetItemText(added, 1, LoadTextRes(direction == 2 ? kTextOrderSell : kTextOrderBuy));
        grid->SetItemText(added, 2, LotsText(order.volume));
        grid->SetItemText(added, 3, QStringLiteral("1"));
    }
    Finish(kGrid);
}

// Lots only add up here, on the side of the position and not of the deal. Buying 0.10 to open and
// selling 0.10 to close both count on side 1, which then shows 0.20.
void PanelSummaryGrids::UpdateDealSummary(const QMR7_DATA_DEAL& deal)
{
    constexpr int kGrid = CDlgIndent::kGridSummaryDeals;
    CtrlDll::CGridCtrl2* grid = Grid(kGrid);
    if (!grid)
        return;
    const int side = PositionSide(deal);
    const int row = FindRow(kGrid, deal.Symbol, side);
    if (row > 0) {
        Record& rec = *Lookup(grid, row);
        rec.lots += Finite(deal.volume);
        WriteCell(grid, row, 2, LotsText(rec.lots));
    } else {
        Record rec;
        rec.code = deal.Symbol;
        rec.direction = side;
        rec.lots = Finite(deal.volume);
        const int added = AddRow(kGrid, rec, false, kProductRowHeight);
        if (added < 0)
            return;
        grid->SetItemText(added, 0, ShowName(deal.Symbol));
        grid->SetItemText(added, 1, TradePanelViews::GetDirectionText(side));
        grid->SetItemText(added, 2, LotsText(deal.volume));
    }
    Finish(kGrid);
}

// Shared by product rows and the totals row, so both use the same columns. The caller writes the
// name and side in columns 0 and 1.
void PanelSummaryGrids::WriteProfitCells(CtrlDll::CGridCtrl2* grid, int row, const Record& r)
{
    WriteCell(grid, row, 2, LotsText(r.lots));
    WriteCell(grid, row, 3, TradePanelViews::MoneyText(r.swap));
    WriteCell(grid, row, 4, TradePanelViews::MoneyText(r.commission));
    WriteCell(grid, row, 5, TradePanelViews::MoneyText(r.profit));
    ColourCell(grid, row, 5, GetChangeColor(r.profit));
}

// Takes the totals row out, adds the deal to its product's row, then sums the records into a new
// totals row at the end.
void PanelSummaryGrids::UpdateTodayProfitSummary(const QMR7_DATA_DEAL& deal)
{
    constexpr int kGrid = CDlgIndent::kGridSummaryProfit;
    CtrlDll::CGridCtrl2* grid = Grid(kGrid);
    if (!grid)
        return;
    Prune(kGrid);
    // The totals row goes, to come back last with the new sums.
    for (int r = grid->GetRowCount() - 1; r >= 1; --r) {
        const Record* rec = Lookup(grid, r);
        if (rec && rec->total)
            RemoveRow(kGrid, r, false);
    }
    // This is the deal's own direction, unlike the deals grid: a sell that closes a buy position
    // is summed under side 2 here.
    const int side = deal.dr == 1 ? 1 : 2;
    int row = FindRow(kGrid, deal.Symbol, side);
    if (row < 0) {
        Record rec;
        rec.code = deal.Symbol;
        rec.direction = side;
        row = AddRow(kGrid, rec, false, kProductRowHeight);
        if (row < 0)
            return;
        grid->SetItemText(row, 0, ShowName(deal.Symbol));
        grid->SetItemText(row, 1, TradePanelViews::GetDirectionText(side));
    }
    Record& rec = *Lookup(grid, row);
    rec.lots += Finite(deal.volume);
    rec.swap += Finite(deal.Swap);
    rec.commission += Finite(deal.Commission);
    rec.profit += Finite(deal.Profit);
    WriteProfitCells(grid, row, rec);

    // Summed afresh from the records, not from cell texts, so rounding for display does not build
    // up. The old totals row is already gone and cannot be counted into the new one.
    Record total;
    total.total = true;
    for (int r = 1; r < grid->GetRowCount(); ++r) {
        const Record* p = Lookup(grid, r);
        if (!p)
            continue;
        total.lots += p->lots;
        total.swap += p->swap;
        total.commission += p->commission;
        total.profit += p->profit;
    }
    // AddRow takes its own copy, so the local total can still be used to fill the cells.
    const int totalRow = AddRow(kGrid, total, false, kProductRowHeight);
    if (totalRow > 0) {
        grid->SetItemText(totalRow, 0, LoadTextRes(kTextTotal));
        WriteProfitCells(grid, totalRow, total);
    }
    Finish(kGrid);
}

// ---- Open positions ----

void PanelSummaryGrids::UpdatePositionSummary(const std::string& given)
{
    constexpr int kGrid = CDlgIndent::kGridSummaryPositions;
    CtrlDll::CGridCtrl2* grid = Grid(kGrid);
    if (!grid)
        return;
    // Done before the product is looked up, so that lost rows are noticed and the totals lots
    // marked stale even if the name matches no product.
    Prune(kGrid);
    CTradeData& td = store_();
    // The hub names a product by its source in the quote path, by its code elsewhere.
    const TradeProduct* product = td.GetProductByCode(td.MapCodeAlias(given));
    if (!product)
        product = td.FindProductBySource(given);
    // A quote touches only its product's rows, found by their keys.
    if (product) {
        const QString code = product->code;
        if (!product->positionRows.empty()) {
            // The totals are kept under the positions' own code.
            const ProductInfo* info = td.FindProductInfoByName(product->positionRows.front()->code);
            const int digits = td.GetProductDigits(code.toStdString());
            for (int direction : {1, 2}) {
                double lots = 0, amount = 0, profit = 0;
                if (info) {
                    const std::array<double, 3>& side = direction == 2 ? info->sell : info->buy;
                    lots = side[0], amount = side[1], profit = side[2];
                }
                // The amount is the sum of lots times open price, so this is a weighted average.
                // 0.10 lots at 2031.45 and 0.30 at 2033.45 make 813.18, and divided by 0.40 that
                // gives 2032.95. Without totals the lots stay 0, and UpdateSummaryRow removes the
                // row.
                const double average = std::fabs(lots) <= kNoLots ? 0 : amount / lots;
                UpdateSummaryRow(direction, lots, average, profit, code, digits);
            }
        } else {
            for (int direction : {1, 2})
                if (const int row = FindRow(kGrid, code, direction); row > 0)
                    RemoveRow(kGrid, row);
        }
    }
    // Without this the totals row would stay behind alone. Deleting the rows directly bypasses
    // RemoveRow, so Prune has to follow to drop their records and keys.
    if (td.PositionRowCount() == 0 && grid->GetRowCount() > 1) {
        grid->DeleteNonFixedRows();
        Prune(kGrid);
    }
    if (td.PositionRowCount() != positionCountSummed_)
        positionLotsStale_ = true;
    // Product rows go in at the top, so the totals row stays last and looking at the last row is
    // enough to find it.
    const int last = grid->GetRowCount() - 1;
    if (last >= 1) {
        const Record* rec = Lookup(grid, last);
        if (!rec || !rec->total) {
            // The figures come with the next call.
            Record total;
            total.total = true;
            const int row = AddRow(kGrid, total, false, kTotalRowHeight);
            if (row > 0)
                grid->SetItemText(row, 0, LoadTextRes(kTextTotal));
            positionLotsStale_ = true;
        } else {
            // The store's sum over every product, taken again only when lots moved.
            if (positionLotsStale_) {
                WriteCell(grid, last, 2, LotsText(td.SumProductInfoAmounts()));
                positionLotsStale_ = false;
                positionCountSummed_ = td.PositionRowCount();
            }
            // The profit is read on every call that finds a totals row, whether or not the name
            // matched a product, while the lots wait for the stale flag.
            const double profit = td.m_openProfitTotal;
            WriteCell(grid, last, 4, TradePanelViews::MoneyText(profit));
            ColourCell(grid, last, 4, GetChangeColor(profit));
        }
    }
    Finish(kGrid);
}

// Compares the new figures with those last shown and writes only what differs. It does not call
// Finish, so the caller must do that to have columns fitted and added or removed rows repainted.
void PanelSummaryGrids::UpdateSummaryRow(int direction, double lots, double averagePrice, double profit,
                                         const QString& code, int digits)
{
    constexpr int kGrid = CDlgIndent::kGridSummaryPositions;
    CtrlDll::CGridCtrl2* grid = Grid(kGrid);
    if (!grid)
        return;
    const int row = FindRow(kGrid, code, direction);
    // Sums of doubles leave crumbs: within 1e-6 lots is none.
    const bool none = !(std::fabs(lots) > kNoLots);
    if (row > 0) {
        if (none) {
            RemoveRow(kGrid, row);
            positionLotsStale_ = true;
            return;
        }
        // A quote moves the profit; lots and price move with the positions.
        Record& rec = *Lookup(grid, row);
        // An exact comparison is right here, as the record holds the very values last written. A
        // changed average alone rewrites the cells without making the totals lots stale.
        if (rec.lots != lots || rec.price != averagePrice) {
            if (rec.lots != lots)
                positionLotsStale_ = true;
            rec.lots = lots;
            rec.price = averagePrice;
            WriteCell(grid, row, 2, LotsText(lots));
            WriteCell(grid, row, 3, FormatPriceOrZero(averagePrice, digits));
        }
        if (rec.profit != profit) {
            rec.profit = profit;
            WriteCell(grid, row, 4, TradePanelViews::MoneyText(profit));
            ColourCell(grid, row, 4, GetChangeColor(profit));
        }
        return;
    }
    // Negative lots do not start a row, though a row already there is still updated with them.
    if (none || lots < 0)
        return;
    Record rec;
    rec.code = code;
    rec.direction = direction;
    rec.lots = lots;
    rec.price = averagePrice;
    rec.profit = profit;
    // Inserting at the top pushes the other rows down by one. Their remembered places are then out
    // of date, and FindRow reads them again when it next misses.
    const int added = AddRow(kGrid, rec, true, kProductRowHeight);
    if (added < 0)
        return;
    positionLotsStale_ = true;
    grid->SetItemText(added, 0, ShowName(code));
    grid->SetItemText(added, 1, TradePanelViews::GetDirectionText(direction));
    grid->SetItemText(added, 2, LotsText(lots));
    grid->SetItemText(added, 3, CPelmoraWnd::FormatPrice(averagePrice, digits));
    grid->SetItemText(added, 4, TradePanelViews::MoneyText(profit));
    grid->SetItemFgColour(added, 4, GetChangeColor(profit));
}
