// The pending-orders grid's rows: one per working order, newest on top,
// keyed by the order id in column 9 and written from the order the hub hands
// over; the price cell's arrow and its near-price mark follow the quotes of
// the order's product.
#include "tradepanel/trade_panel_views.h"

#include "tradepanel/panel_row_cells.h"
#include "tradepanel/trade_panel.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/config_blobs/config_steps.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "data/server_clock.h"
#include "libs/controls/trade_window.h"
#include "platform/window_message.h"
#include "trade/store/trade_data.h"
#include "trade/store/trade_side_records.h"

#include <cmath>

namespace {

using namespace panel_cells;

constexpr int kTextLimit = 12042, kTextStop = 8818;
constexpr int kTextExpiryFirst = 13072, kTextExpiryOther = 13090;
// The type values 2 and 4 match the deal reasons that the deals grid names as limit and stop.
constexpr uint8_t kOrderLimit = 2, kOrderStop = 4;



// A stop in points (a point stop of 0 beside a price stop shows 1), as a
// price, or empty when neither is set.
QString StopText(double level, uint16_t points, bool inPoints, int digits)
{
    // Both must be unset for a blank cell: a level of 0 with 30 points shows "30" when the order's
    // stops are in points.
    if (IsZero(level) && points == 0)
        return {};
    if (inPoints)
        return QString::number(points == 0 ? 1 : points);
    return CPelmoraWnd::FormatPrice(level, digits);
}

// A price of 0 leaves the cell blank.
QString PriceText(double price, int digits)
{
    return IsZero(price) ? QString() : CPelmoraWnd::FormatPrice(price, digits);
}

}  // namespace

// A type other than limit or stop gives an empty text.
QString TradePanelViews::OrderTypeText(int type)
{
    return type == kOrderLimit ? LoadTextRes(kTextLimit) : type == kOrderStop ? LoadTextRes(kTextStop) : QString();
}

QString TradePanelViews::OrderExpiryText(const QMR7_DATA_ORDER& order)
{
    // The expiry kind the order dialog sends: 1 the first choice.
    return LoadTextRes(order.carried137 == 1 ? kTextExpiryFirst : kTextExpiryOther);
}

// Writes the cells an update may change, for both new and changed orders. The product name,
// direction, type and order id are written by InsertOrderList alone.
void TradePanelViews::WriteOrderCells(int row, const QMR7_DATA_ORDER& order, int digits, bool insert)
{
    CtrlDll::CGridCtrl2* grid = OrdersGrid();
    SetText(grid, row, 2, QString::number(order.volume, 'f', 2));
    SetText(grid, row, 4, PriceText(order.price, digits));
    const TradeProduct* product = Store().GetProductOfSymbol(order.symbol);
    // An update whose product is not found keeps the price colour it had. A new row is coloured
    // even then, so that it starts out with the plain grid text colour.
    if (product || insert)
        MarkOrderPriceNearMarket(row, order, product);
    grid->SetCellProductStatusEnable(row, 4, OrderArrowFlag(order));
    SetText(grid, row, 5, StopText(order.stoploss, order.losspoint, order.usedip != 0, digits));
    SetText(grid, row, 6, StopText(order.takeprofit, order.winpoint, order.usedip != 0, digits));
    // The expiry kind the order dialog sends: 1 the first choice.
    SetText(grid, row, 7, OrderExpiryText(order));
    SetText(grid, row, 8, FormatDisplayTime(order.orderTime));
}

void TradePanelViews::InsertOrderList(const QMR7_DATA_ORDER& order)
{
    CtrlDll::CGridCtrl2* grid = OrdersGrid();
    if (!grid)
        return;
    CTradeData& td = Store();
    const std::string mapped = td.MapCodeAlias(order.symbol.toStdString());
    // An order whose product is not known is not listed at all; the product's quote code is needed
    // below to watch the row.
    const TradeProduct* product = td.GetProductByCode(mapped);
    if (!product)
        return;
    SyncOrderIndex();
    const QString key = QString::number(order.id);
    if (orders_.Contains(key)) {
        UpdateOrderList(order);  // listed once, however often it is added
        return;
    }
    const int digits = td.GetProductDigits(mapped);
    const QMR7_DATA_ORDER* stored = td.FindOrder(order.id);

    const int row = grid->InsertRow(QString(), 1);
    if (row < 0)
        return;
    // The index must follow the grid step by step: its new top entry stands for the row just
    // inserted at 1, and RowOf is later used as a grid row. It is added only after the insert
    // succeeded, so no key is left without a row.
    orders_.InsertTop(key, ProductKey(order.symbol));
    // The item data carries the order id only if the store holds the order, otherwise 0.
    grid->SetItemData(row, 0, stored ? static_cast<platform::LPARAM>(order.id) : 0);
    StyleRow(grid, row, false);

    grid->SetItemText(row, 0, td.GetProductShowNameByLang(ProductNameLanguage(), order.symbol.toStdString()));
    grid->SetItemText(row, 1, LoadTextRes(order.dir == 1 ? kTextBuy : kTextSell));
    const int skin = GetColorManager()->m_nSkin;
    grid->SetCellTextLeftRightImage(row, 4, panel_->PriceCellUpArrow(skin), panel_->PriceCellDownArrow(skin));
    WriteOrderCells(row, order, digits, true);
    grid->SetItemText(row, 3, OrderTypeText(order.type));
    grid->SetItemText(row, kOrderIdColumn, key);

    FitColumns(grid);
    grid->update();
    // The first argument says what happened to the order: 1 added, 2 changed as in
    // UpdateOrderList, 0 removed as in RemoveOrderList.
    UpdateOrderSummary(1, order);
    panel_->UpdateTabCaptions();
    WatchRow(false, key, static_cast<int32_t>(product->quoteCodeId));
    UpdateWatchedProducts(1);
}

void TradePanelViews::UpdateOrderList(const QMR7_DATA_ORDER& order)
{
    CtrlDll::CGridCtrl2* grid = OrdersGrid();
    if (!grid)
        return;
    const int row = OrderRow(order.id);
    // Row 0 is the header, so anything below 1 means the order has no row; an update does not add
    // one.
    if (row < 1)
        return;
    UpdateOrderSummary(2, order);
    const CTradeData& td = Store();
    WriteOrderCells(row, order, td.GetProductDigits(td.MapCodeAlias(order.symbol.toStdString())), false);
    FitColumns(grid);
    grid->update();
}

void TradePanelViews::RemoveOrderList(const QMR7_DATA_ORDER& order)
{
    CtrlDll::CGridCtrl2* grid = OrdersGrid();
    if (!grid)
        return;
    const int row = OrderRow(order.id);
    const QString key = QString::number(order.id);
    // The index, the summary and the watch change only if the grid really dropped the row, which
    // keeps them in step with it.
    if (row >= 1 && grid->DeleteRow(row)) {
        orders_.Remove(key);
        platform::PostWindowMessage(grid, gridmsg::WM_VSCROLL, SB_ENDSCROLL, 0);
        grid->update();
        WriteLog(1, "Remove Order List: id=%d", static_cast<int>(order.id));
        UpdateOrderSummary(0, order);
        UnwatchRow(false, key);
    }
    if (panel_)
        panel_->UpdateTabCaptions();
    // Runs for an order that had no row too, as does the refresh of the tab captions.
    UpdateWatchedProducts(1);
}

// Colours the price cell when the market is near the order price. A missing product, a ratio of 0
// or a reference price of 0 leaves the plain text colour.
void TradePanelViews::MarkOrderPriceNearMarket(int row, const QMR7_DATA_ORDER& order, const TradeProduct* product)
{
    CtrlDll::CGridCtrl2* grid = OrdersGrid();
    if (!grid)
        return;
    COLORREF colour = GetColorManager()->GetColor(CLR_GRID_TEXT);
    if (product && product->symbol) {
        const int ratio = static_cast<int>(product->symbol->GetPipsRatio());
        // Buy orders are measured against the buy price, sell orders against the sale price.
        const double reference = order.dir == 1 ? product->bid : product->ask;
        if (ratio != 0 && !IsZero(reference) &&
            IsNearPrice(reference, order.price, product->symbol->Digits, ratio))
            colour = kNearPriceColour;
    }
    // Written whether near or not, so that an earlier mark goes away once the market has moved
    // off.
    grid->SetItemFgColour(row, 4, colour);
}

void TradePanelViews::UpdateMarketOrderList(const std::string& code)
{
    CtrlDll::CGridCtrl2* grid = OrdersGrid();
    if (!grid)
        return;
    SyncOrderIndex();
    // This is a reference into the index, so the index is synchronised before it is taken and the
    // loop must not add or remove orders.
    const std::unordered_set<QString>& keys = orders_.KeysOfProduct(code);
    if (keys.empty())
        return;
    // Redrawing stops for the whole loop and is turned on again once at the end. The early returns
    // come before this line, and the loop only skips orders, so redrawing cannot stay off.
    grid->SetRedraw(false, false);
    CTradeData& td = Store();
    for (const QString& key : keys) {
        const QMR7_DATA_ORDER* order = td.FindOrder(key.toUInt());
        // A key whose order the store no longer holds is passed over and its cell left as it is.
        if (!order)
            continue;
        const TradeProduct* product = td.GetProductByCode(td.MapCodeAlias(order->symbol.toStdString()));
        if (product)
            MarkOrderPriceNearMarket(orders_.RowOf(key), *order, product);
    }
    grid->SetRedraw(true, true);
}
