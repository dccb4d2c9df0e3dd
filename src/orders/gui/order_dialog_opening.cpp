// The order dialog opened for a product or for a change of a pending order,
// its product list, and the answers the hub hands it.
#include "orders/gui/order_dialog.h"

#include "orders/core/order_input_rules.h"
#include "orders/core/order_inputs_file.h"
#include "orders/core/order_product_list.h"
#include "orders/gui/trade_result_sound.h"

#include "app/common/common_helpers.h"
#include "app/common/login_user.h"
#include "app/config/config.h"
#include "app/config_blobs/config_steps.h"
#include "app/gui/wave_player.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "data/price_format.h"
#include "platform/locale_numbers.h"
#include "trade/hub/trade_summary_file.h"
#include "trade/hub/trading_module.h"
#include "trade/store/interface_symbol.h"
#include "trade/store/trade_data.h"

#include <cmath>

namespace {

// Direction 2 is the sell side; every other value, 0 included, gets the second text.
QString SideText(int direction) { return OrderDialogText(direction == 2 ? 23410 : 23413); }

// A summary line's number as "%f" writes it, whatever the locale.
QString SummaryNumber(double value) { return QString::fromStdString(platform::FormatFixed(value, 6)); }

// The pending type of a stored order: limit 2 or stop 4, by its direction.
int PendingTypeOfOrder(const QMR7_DATA_ORDER& order)
{
    // Direction 2 makes the order a sell and any other value a buy, so type 2 with dir 1 gives
    // kBuyLimit and type 4 with dir 2 gives kSellStop.
    if (order.type == 2)
        return order.dir == 2 ? kSellLimit : kBuyLimit;
    if (order.type == 4)
        return order.dir == 2 ? kSellStop : kBuyStop;
    // An order type other than 2 or 4 is treated as a sell limit whatever its direction, so the
    // result is one of the four types that have a radio button.
    return kSellLimit;
}

// Maps a pending type to its radio button. The default branch carries kSellStop together with
// every unknown value, so a new pending type needs its own case here.
int RadioOfPendingType(int type)
{
    switch (type) {
    case kBuyLimit: return CDlgOdd::kRadioBuyLimit;
    case kSellLimit: return CDlgOdd::kRadioSellLimit;
    case kBuyStop: return CDlgOdd::kRadioBuyStop;
    default: return CDlgOdd::kRadioSellStop;
    }
}

}  // namespace

// A hub supplied through services_ wins over the trading module's own. The result can be null, so
// the answer handlers test it before they write a summary.
CPelmoraDlg* CDlgOdd::Hub() const { return services_.hub ? services_.hub : TradingModule().hub.get(); }

int CDlgOdd::Edition() const { return services_.edition ? services_.edition() : GetConfig()->m_nEdition; }

// ---- the product list

int CDlgOdd::GetProductInsertIndex(uint32_t symbolId) const
{
    // An id without a symbol record still gets an index: it is passed on as type -1.
    const QMR7_DATA_SYMBOL* symbol = GetInterfaceSymbol()->Find(symbolId);
    // entryTypes_ holds the symbol type of each row in list order. The position is worked out from
    // it, so it has to match the visible rows exactly.
    return ProductInsertIndex(OrderListSequence(), !services_.store->ProductsByCode().empty(),
                              symbol ? symbol->type : -1, entryTypes_);
}

// Adds one row if the product passes the listing rules and is not there yet. listedIds_ makes
// repeated calls harmless, which lets FillProductList run over a partly filled list.
void CDlgOdd::AddProductToList(const TradeProduct& product, const std::unordered_set<uint32_t>* inSession)
{
    if (!IsProductListable(product, *services_.store, Edition(), inSession))
        return;
    const int symbolId = int(product.symbol->id);
    if (listedIds_.count(symbolId))
        return;
    const QString name = services_.store->GetProductShowNameByLang(ProductNameLanguage(), product.code.toStdString());
    const int index = GetProductInsertIndex(product.symbol->id);
    // The row that InsertString returns, not the index asked for, is used for everything below, so
    // the id and the type land on the row that was really made.
    const int row = productList_->InsertString(index, name.isEmpty() ? product.symbol->Name : name);
    productList_->SetItemData(row, symbolId);
    // Inserted at the same row as the text. If the two drift apart, GetProductInsertIndex places
    // later products by the wrong types.
    entryTypes_.insert(entryTypes_.begin() + row, product.symbol->type);
    listedIds_.insert(symbolId);
}

void CDlgOdd::FillProductList()
{
    // A list with at least as many rows as there are tradable products is taken as complete. With
    // 12 tradable products, 12 rows return here, while 11 rows run the loop again and listedIds_
    // lets only missing ones in. An empty list goes on even when the count is 0.
    const int count = productList_->GetCount();
    if (count >= 1 && count >= services_.store->CountTradableProducts())
        return;
    // Taken once, so all products of this pass are judged against the same set of open sessions.
    const std::unordered_set<uint32_t> inSession = SymbolsInTradeTime();
    for (const auto& [code, product] : services_.store->ProductsByCode()) {
        WriteLog(1, "_AddProductComboBox %s", code.toUtf8().constData());
        AddProductToList(*product, &inSession);
    }
}

void CDlgOdd::AddTradableProduct(const std::string& code)
{
    // A code the store does not know is ignored. The product is added without a session set,
    // unlike in the two loops over the whole store.
    const TradeProduct* product = services_.store->GetProductByCode(code);
    if (product)
        AddProductToList(*product);
}

void CDlgOdd::RebuildProductList()
{
    // Looked up before ClearProducts, because the selected id lives only in the row data that the
    // clearing removes. The symbol record itself is not part of the list and can be used
    // afterwards.
    const QMR7_DATA_SYMBOL* selected =
        GetInterfaceSymbol()->Find(uint32_t(productList_->GetItemData(productList_->GetCurSel())));
    ClearProducts();
    const std::unordered_set<uint32_t> inSession = SymbolsInTradeTime();
    for (const auto& [code, product] : services_.store->ProductsByCode())
        AddProductToList(*product, &inSession);
    // Without an earlier selection the first row is chosen. With one, row stays -1 unless the
    // product is found again, so a product that dropped out leaves nothing selected instead of
    // silently switching to another.
    int row = 0;
    if (selected) {
        // Rows carry display names, so the symbol name is turned into the same text
        // AddProductToList shows, including its fallback to the plain symbol name.
        const std::string code = services_.store->MapCodeAlias(selected->Name.toStdString());
        const QString name = services_.store->GetProductShowNameByLang(ProductNameLanguage(), code);
        row = -1;
        for (int i = 0; i < productList_->GetCount() && row < 0; ++i)
            if (productList_->itemText(i).startsWith(name.isEmpty() ? selected->Name : name))
                row = i;
    }
    productList_->SetCurSel(productList_->GetCount() ? row : -1);
}

// The rows, their types and the listed ids go together. Ids left behind would make
// AddProductToList skip those products on the next fill, and the list would stay short.
void CDlgOdd::ClearProducts()
{
    productList_->clear();
    entryTypes_.clear();
    listedIds_.clear();
}

void CDlgOdd::SelectProductByCode(const std::string& code)
{
    // A product change from outside is ignored while the ticket is busy, so the order in progress
    // keeps its product.
    if (!ticket_.IsIdle())
        return;
    const TradeProduct* product = services_.store->GetProductByCode(code);
    if (!product || !product->symbol)
        return;
    const int symbolId = int(product->symbol->id);
    if (productList_->GetItemData(productList_->GetCurSel()) != symbolId) {
        for (int i = 0; i < productList_->GetCount(); ++i)
            if (productList_->GetItemData(i) == symbolId) {
                productList_->SetCurSel(i);
                break;
            }
    }
    // Checked again after the search, because a product that is not listed leaves the old
    // selection in place and must not trigger a reload of that one. If the product was selected
    // already, it is still loaded afresh.
    if (productList_->GetItemData(productList_->GetCurSel()) == symbolId)
        OnProductSelChange();
}

// Brings the ticket in line with the selected row: product first, then its remembered inputs, then
// the derived values, then the controls. Each step reads what the one before it wrote.
void CDlgOdd::OnProductSelChange()
{
    const QMR7_DATA_SYMBOL* symbol =
        GetInterfaceSymbol()->Find(uint32_t(productList_->GetItemData(productList_->GetCurSel())));
    if (!symbol)
        return;
    LoadProduct(*symbol);
    // The inputs are looked up under the ticket's product code, so LoadProduct has to come first.
    LoadOrderInputs(ticket_.product.code, ticket_.inputs);
    ApplyOrderInputs(ticket_, ticket_.IsMarket(), true);
    if (!ticket_.IsMarket())
        SetDefaultPendingPrice(ticket_);
    ConfigureEdits();
    Recompute(ticket_, kRefreshBandRange | kRefreshPendingBands | kRefreshStopHints | kRefreshProfits);
    SyncEdits();
    RefreshEditColours();
    update();
}

// ---- opening

bool CDlgOdd::AddProductComboBox(const OrderDialogParams* param)
{
    // Opens the dialog for a new order, market or pending. It refuses while an order is being
    // submitted, since the lines below would reset the ticket under a running request.
    if (!param || ticket_.requestState == OrderRequestState::Submitting)
        return false;
    // The product's own symbol record gives its rules, listed or not.
    const TradeProduct* product = nullptr;
    // The quote code id has precedence. The symbol name is tried only when the id is 0 or leads to
    // no product.
    if (param->codeId != 0)
        product = services_.store->FindProductBySourceText(CodeIdToString(param->codeId));
    if (!product && !param->symbolName.isEmpty()) {
        product = services_.store->FindProductByCode(param->symbolName);
        if (!product)
            product = services_.store->GetProductOfSymbol(param->symbolName);
    }
    // Last point of refusal. Ticket and controls are untouched up to here, so a false answer
    // leaves the dialog as it was.
    if (!product || !product->symbol)
        return false;

    cycle_->Reset();
    // Side 1 is a buy and any other value a sell. The pending type starts as the limit order of
    // the same side.
    const bool buy = param->side == 1;
    ticket_.ReloadTexts();
    ticket_.expiryIndex = 1;
    ticket_.buy = buy;
    ticket_.pendingType = buy ? kBuyLimit : kSellLimit;
    ticket_.pointsMode = false;
    ticket_.requestState = OrderRequestState::Idle;
    ticket_.page = param->pending ? OrderPage::Pending : OrderPage::Market;
    // Leaves the modify mode of an earlier OpenModifyOrder. The flag, the order id and the two
    // controls that method disables all have to be put back here, or the new order would open with
    // locked lots and expiry.
    ticket_.modify = false;
    modifyOrderId_ = 0;
    lotsEdit_->setEnabled(true);
    expiryList_->setEnabled(true);
    expiryList_->SetCurSel(1);
    Radio(kMarketBuy)->SetCheck(buy);
    Radio(kMarketSell)->SetCheck(!buy);
    // Sets all four boxes, so exactly one is checked whatever was checked before.
    for (int type : {kBuyLimit, kSellLimit, kBuyStop, kSellStop})
        Radio(RadioOfPendingType(type))->SetCheck(type == ticket_.pendingType);
    SetCheckBoxState(stopLossBox_, 0);
    SetCheckBoxState(takeProfitBox_, 0);

    FillProductList();
    // Loads from the product's symbol and not from the list row, so opening also works for a
    // product the list leaves out.
    LoadProduct(*product->symbol);
    LoadOrderInputs(ticket_.product.code, ticket_.inputs);
    ApplyOrderInputs(ticket_, ticket_.IsMarket(), true);
    if (!ticket_.IsMarket())
        SetDefaultPendingPrice(ticket_);
    // Comes after the remembered inputs, so the clearing has the last word: a new order opens
    // without stops, in step with the two boxes unchecked above.
    ClearStops(ticket_);
    ClearResultFields();
    ConfigureEdits();
    OnEditChanged(ticket_, OrderEdit::Lots);
    Recompute(ticket_, kRefreshBandRange | kRefreshPendingBands | kRefreshStopHints | kRefreshProfits);
    SyncEdits();
    LayoutForState(kCycleIdle);
    UpdateWindowTitle();
    pointsBox_->setEnabled(IsPointsBoxEnabled(ticket_));
    RefreshEditColours();
    show();
    update();
    return true;
}

// Opens the dialog on a stored pending order. The order argument fills the edits, while the
// acknowledgement slot of the cycle holds the values to compare against; kind says how the two
// differ. -1 copies the order whole, 4, 5 and 6 mark a dragged price, stop loss or take profit,
// and other kinds leave the slot alone.
void CDlgOdd::OpenModifyOrder(const QMR7_DATA_ORDER* order, int kind)
{
    if (!order || ticket_.requestState == OrderRequestState::Submitting)
        return;
    // A copy with a non-finite level (a chart's drag gone wrong) is refused.
    if (!std::isfinite(order->price) || !std::isfinite(order->stoploss) || !std::isfinite(order->takeprofit))
        return;
    QMR7_DATA_ORDER& slot = cycle_->acknowledgement();
    if (kind == -1) {
        slot = *order;
    } else if (kind >= 4 && kind <= 6) {
        // The chart's copy carries the dragged value, which the edits show;
        // the slot keeps the order's own, so the change is seen as one.
        const QMR7_DATA_ORDER* stored = services_.store->FindOrder(order->id);
        // Copied by value before the slot is overwritten, because the slot itself is the source
        // when the store no longer has the order. Example for kind 4: stored price 1.1000, dragged
        // to 1.1050, leaves 1.1000 in the slot and 1.1050 in the edit.
        const QMR7_DATA_ORDER own = stored ? *stored : slot;
        slot = *order;
        if (kind == 4)
            slot.price = own.price;
        else if (kind == 5)
            slot.stoploss = own.stoploss;
        else
            slot.takeprofit = own.takeprofit;
    }
    // The slot is already filled at this point. If Reset ever cleared acknowledgement(), the
    // order's own values would be lost here.
    cycle_->Reset();
    ticket_.modify = true;
    ticket_.page = OrderPage::Pending;
    ticket_.requestState = OrderRequestState::Idle;
    modifyOrderId_ = order->id;
    ticket_.buy = order->dir == 1;
    // Only the value 1 selects the first expiry entry; all others select the second.
    ticket_.expiryIndex = order->carried137 == 1 ? 0 : 1;
    expiryList_->SetCurSel(ticket_.expiryIndex);
    if (productList_->GetCount() == 0)
        FillProductList();

    // The alias is resolved first and the part after the slash is used as the code. If that finds
    // nothing, the order's unchanged symbol is tried.
    const std::string code = GetNameAfterSlash(QString::fromStdString(services_.store->MapCodeAlias(order->symbol.toStdString()))).toStdString();
    const TradeProduct* product = services_.store->GetProductByCode(code);
    if (!product)
        product = services_.store->GetProductOfSymbol(order->symbol);
    if (product && product->symbol) {
        const QString name = services_.store->GetProductShowName(product->code.toStdString());
        for (int i = 0; i < productList_->GetCount(); ++i)
            if (!name.isEmpty() && productList_->itemText(i).startsWith(name)) {
                productList_->SetCurSel(i);
                break;
            }
        // Runs whether or not a matching row was found, so the rules and digits come from the
        // order's product and not from the list selection.
        LoadProduct(*product->symbol);
    }
    ClearStops(ticket_);
    SetCheckBoxState(stopLossBox_, 0);
    SetCheckBoxState(takeProfitBox_, 0);

    ticket_.pendingType = PendingTypeOfOrder(*order);
    for (int type : {kBuyLimit, kSellLimit, kBuyStop, kSellStop})
        Radio(RadioOfPendingType(type))->SetCheck(type == ticket_.pendingType);
    // Read after LoadProduct, so price and levels are written with the decimals of the order's own
    // product.
    const int digits = ticket_.product.digits;
    ticket_.bandOrPriceText = QString::number(order->price, 'f', digits);
    ticket_.lotsText = QString::asprintf("%.2f", order->volume);

    // A level below 0.001 in size counts as not set. The points flag alone is enough to enter,
    // because such an order may carry its stops as points with both levels at 0.
    const bool hasStops = std::fabs(order->stoploss) >= 0.001 || std::fabs(order->takeprofit) >= 0.001 || order->usedip;
    if (hasStops) {
        ticket_.pointsMode = order->usedip != 0;
        SetCheckBoxState(pointsBox_, ticket_.pointsMode ? 1 : 0);
        const bool sl = std::fabs(order->stoploss) >= 0.001 || order->losspoint != 0;
        const bool tp = std::fabs(order->takeprofit) >= 0.001 || order->winpoint != 0;
        ticket_.stopLossChecked = sl;
        ticket_.takeProfitChecked = tp;
        SetCheckBoxState(stopLossBox_, sl ? 1 : 0);
        SetCheckBoxState(takeProfitBox_, tp ? 1 : 0);
        // Picks the text by mode. An order with usedip set, losspoint 50 and winpoint 0 shows "50"
        // for the stop loss and the not-set text for the take profit.
        auto text = [&](double level, uint16_t points) {
            if (ticket_.pointsMode)
                return points ? QString::number(points) : ticket_.notSetText;
            return std::fabs(level) >= 0.001 ? QString::number(level, 'f', digits) : ticket_.notSetText;
        };
        ticket_.stopLossText = text(order->stoploss, order->losspoint);
        ticket_.takeProfitText = text(order->takeprofit, order->winpoint);
    }
    ClearResultFields();
    ConfigureEdits();
    // The ticket is on the pending page here, so kRefreshBandRange is left out, unlike in the two
    // methods that also serve the market page.
    Recompute(ticket_, kRefreshPendingBands | kRefreshStopHints | kRefreshProfits);
    SyncEdits();
    LayoutForState(kCycleIdle);
    UpdateWindowTitle();
    // Lots and expiry are fixed while an order is being changed. AddProductComboBox enables them
    // again.
    lotsEdit_->setEnabled(false);
    expiryList_->setEnabled(false);
    pointsBox_->setEnabled(IsPointsBoxEnabled(ticket_));
    RefreshEditColours();
    show();
    update();
}

// ---- answers

bool CDlgOdd::ShowEmptiedLoginWindow()
{
    // Without a login window it returns false and the dialog stays visible, so the user is never
    // left with neither window.
    QWidget* window = services_.loginDialog ? services_.loginDialog() : nullptr;
    if (!window)
        return false;
    hide();
    window->show();
    window->update();
    return true;
}

void CDlgOdd::ClearResultFields() { resultFields_ = OrderResultFields(); }

void CDlgOdd::PlayResultSound(const char* file, int kind) { PlayTradeResultSound(file, kind); }

// Turns a filled position into the values the result page paints. It only reads the store and the
// row.
OrderResultFields MarketFillFields(const CTradeData& store, const QMR7_CHICANG_INDENT& row)
{
    OrderResultFields f;
    f.number = row.idText;
    f.productName = store.GetProductShowNameByLang(ProductNameLanguage(), row.code);
    f.direction = row.direction;
    f.lots = row.lots;
    f.price = row.openPrice;
    // The row the hub passes carries the open time: the position itself is
    // stored only after the result is handed on.
    f.time = row.openTime;
    f.stopLoss = row.stoploss;
    f.takeProfit = row.takeprofit;
    f.digits = store.GetProductDigits(row.code);
    return f;
}

void CDlgOdd::OnMarketOrderResult(const QMR7_CHICANG_INDENT* row, int result)
{
    // An answer that arrives when no request is running is dropped, without sound or change to the
    // ticket.
    if (cycle_->state() == kCycleIdle)
        return;
    CTradeData& store = *services_.store;
    // Filled before OnResult passes the result on, because the success page paints from
    // resultFields_. A failed order leaves them as they were.
    if (result == 0 && row)
        resultFields_ = MarketFillFields(store, *row);
    // The inputs are remembered and the sound is played for a refused order as well as for a
    // filled one.
    RememberOrderInputs(ticket_);
    PlayResultSound("deal_build.wav", 0);
    cycle_->OnResult(kRequestMarketOrder, result);
    CPelmoraDlg* hub = Hub();
    if (result == 0 && row && hub && hub->IsTradeSummaryEnabled()) {
        // Numbers are written with six decimals, so 0.1 lots reads 0.100000. The product name was
        // put into resultFields_ above under the same success condition.
        hub->SetTradeResultText(TradeSummaryLine(
            "市价开仓成功", store.GetLoginAccount(),
            {{"订单号", row->idText}, {"方向", SideText(row->direction)}, {"手数", SummaryNumber(row->lots)},
             {"产品", resultFields_.productName}, {"价格", SummaryNumber(row->openPrice)},
             {"止盈", SummaryNumber(row->takeprofit)}, {"止损", SummaryNumber(row->stoploss)}}));
        hub->WriteTradeDynamics();
    }
    // Done last, after OnResult has run. OpenModifyOrder uses the same slot, so the ids of this
    // deal are not left in it.
    cycle_->acknowledgement().id = 0;
    cycle_->acknowledgement().pos = 0;
}

// Serves both new and changed pending orders; modify only decides the request kind reported to the
// cycle at the end.
void CDlgOdd::OnPendingOrderResult(const QMR7_DATA_ORDER* order, int result, int modify)
{
    if (cycle_->state() == kCycleIdle)
        return;
    CTradeData& store = *services_.store;
    if (result == 0 && order) {
        OrderResultFields f;
        f.number = QString::number(order->id);
        const std::string code = store.MapCodeAlias(order->symbol.toStdString());
        f.productName = store.GetProductShowNameByLang(ProductNameLanguage(), code);
        // With no display name for the code, the order's own symbol is shown.
        if (f.productName.isEmpty())
            f.productName = order->symbol;
        f.direction = order->dir;
        f.lots = order->volume;
        f.price = order->price;
        f.time = order->orderTime;
        f.stopLoss = order->stoploss;
        f.takeProfit = order->takeprofit;
        f.points = order->usedip != 0;
        f.stopLossPoints = order->losspoint;
        f.takeProfitPoints = order->winpoint;
        // A known product given in points never shows 0 points.
        if (f.points && store.GetProductByCode(code)) {
            // Only the displayed copy is changed, not the order. With losspoint 0 and winpoint 80
            // the page gets 1 and 80.
            f.stopLossPoints = f.stopLossPoints ? f.stopLossPoints : 1;
            f.takeProfitPoints = f.takeProfitPoints ? f.takeProfitPoints : 1;
        }
        f.digits = store.GetProductDigits(code);
        resultFields_ = f;
        CPelmoraDlg* hub = Hub();
        if (hub && hub->IsTradeSummaryEnabled()) {
            const QString account = store.GetLoginAccount();
            const IHubTradeViews& views = hub->TradeViews();
            auto cell = [&](TradePanelGrid grid, int column) { return views.TradePanelCell(grid, column); };
            // Emptied first, so the three lines appended below describe this order alone.
            hub->ClearTradeSummary();
            hub->AppendTradeSummary(
                TradeSummaryLine("挂单成功", account,
                                 {{"订单号", QString::number(order->id)}, {"方向", SideText(order->dir)},
                                  {"手数", SummaryNumber(order->volume)}, {"产品", f.productName},
                                  {"价格", SummaryNumber(order->price)}, {"止盈", SummaryNumber(order->takeprofit)},
                                  {"止损", SummaryNumber(order->stoploss)}}),
                true);
            // The column numbers follow the layout of the pending orders grid. Moving a column
            // there puts a different value under these captions.
            const TradePanelGrid p = TradePanelGrid::PendingOrders;
            hub->AppendTradeSummary(TradeSummaryLine("仓位动态-挂单", account,
                                                     {{"订单号", cell(p, 9)}, {"方向", cell(p, 1)},
                                                      {"手数", cell(p, 2)}, {"产品", cell(p, 0)},
                                                      {"价格", cell(p, 4)}, {"类型", cell(p, 3)},
                                                      {"有效期", cell(p, 7)}}),
                                    true);
            hub->AppendTradeSummary(TradeSummaryRealTimeLine(account, cell), true);
        }
    }
    RememberOrderInputs(ticket_);
    PlayResultSound("pending_order.wav", 2);
    cycle_->OnResult(modify ? kRequestModifyOrder : kRequestPendingOrder, result);
}
