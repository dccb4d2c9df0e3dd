// Orders, positions, deals and the answers of trade requests: the trade
// store is kept current and the waiting windows are answered.
#include "trade/hub/session_hub.h"
#include "trade/hub/trade_result_texts.h"
#include "trade/store/profit_conversion.h"
#include "trade/store/trade_data.h"

#include "app/log/log_writer.h"
#include "libs/langtext/text_res.h"
#include "data/deep_report_data.h"
#include "data/price_format.h"
#include "libs/protocol/command_codes.h"
#include "platform/locale_numbers.h"
#include "platform/notice_codes.h"

#include <cmath>

namespace {

// Values of an order's type. An order with any other type changes neither the store nor a window
// in OnOrderAdded and OnOrderUpdated.
enum : uint8_t { kOrderMarket = 1, kOrderPendingLimit = 2, kOrderPendingStop = 4, kOrderMarketClose = 8 };
constexpr int kOrderLineKind = 7;
constexpr int kPositionLineKind = 3;

bool IsPending(const QMR7_DATA_ORDER& o) { return o.type == kOrderPendingLimit || o.type == kOrderPendingStop; }
// OnOrderUpdated takes a pending order with any other status as ended and removes it.
bool IsWorking(const QMR7_DATA_ORDER& o) { return o.status == 1 || o.status == 3; }

// A window is answered only for the request it awaits: an answer for another
// terminal's request, or one that arrives after the window left its result
// page, reaches no window.
bool Awaits(const IHubTradeViews& views, int kind, uint32_t requestId)
{
    // Id 0 means no request. Without the first test, a window that awaits nothing would match an
    // order that carries no request id.
    return requestId != 0 && views.AwaitedRequestId(kind) == requestId;
}

// The acknowledgement slot of a window, when the request it answers is awaited.
const QMR7_DATA_ORDER* AwaitedSlot(const IHubTradeViews& views, int kind, const QMR7_DATA_ORDER* slot)
{
    // The slot's own request id is compared, so a slot left over from an earlier request counts as
    // empty.
    return slot && Awaits(views, kind, slot->requestId) ? slot : nullptr;
}

// The row's floating, swap and net profit; 0 and the row untouched without
// a product.
double RecaleChicangProfit(QMR7_CHICANG_INDENT& row)
{
    if (!row.product || !row.product->symbol) {
        WriteLog(2, "RecaleChicangProfit error.");
        return 0;
    }
    // Each part is rounded before adding, so the net figure equals the sum of the figures shown:
    // floating 12.346, swap -0.504 and commission -3 give 12.35 - 0.50 - 3.00 = 8.85. The rounded
    // swap is written back; the commission field is left as it was.
    row.floatingProfit = RoundPrice(2, CalcProfit(row.direction, row.product, row.openPrice, row.lots));
    row.swap = RoundPrice(2, row.swap);
    row.netProfit = RoundPrice(2, row.commission) + row.floatingProfit + row.swap;
    return row.netProfit;
}

// Holds lots, lots times open price, and net profit, which can be added across rows: 2 lots at 100
// and 1 lot at 130 add up to 3 and 330, an average price of 110. The buy array is filled for both
// sides, and direction tells them apart.
ProductInfo SummaryOf(const QMR7_CHICANG_INDENT& row, double sign = 1)
{
    ProductInfo info;
    info.code = row.code;
    info.direction = row.direction;
    info.buy = {sign * row.lots, sign * row.lots * row.openPrice, sign * row.netProfit};
    return info;
}

}  // namespace

// The one margin rule of a position row: lots times the symbol's margin per
// lot (its holiday margin on a holiday), to hundredths.
double CalcPositionMargin(const QMR7_CHICANG_INDENT& row)
{
    // A row without a product counts as 0, so it can be added to and taken from the margin total
    // without effect.
    if (!row.product || !row.product->symbol)
        return 0;
    const QMR7_DATA_SYMBOL& s = *row.product->symbol;
    const uint32_t perLot = IsHolidayNow(QString::fromStdString(row.code)) ? s.holidayMargin[0] : s.marginInitial;
    return MultiplyByHundredths(perLot, row.lots);
}

// Builds a row that the caller owns and that is not yet in the store. The product must be set
// before the rate code, which is looked up from it; an unknown symbol leaves the product null, and
// the profit and margin helpers then give 0.
std::unique_ptr<QMR7_CHICANG_INDENT> CPelmoraDlg::MakePositionRow(const _st_Data2_Pos& position) const
{
    auto row = std::make_unique<QMR7_CHICANG_INDENT>();
    CCommTools::CopyStruct(*row, position);
    row->product = tradeData_->GetProductOfSymbol(position.symbol);
    row->quoteCodeId = GetUsdRateCodeId(row->product);
    return row;
}

// The chart line is addressed by the code of the product's source, not by the order's symbol, so
// an order of an unknown product has no line. The action is 1 for a new line, 2 for a changed one
// and 0 for removal.
void CPelmoraDlg::UpdateOrderLine(const QMR7_DATA_ORDER& order, int action)
{
    const TradeProduct* p = tradeData_->GetProductOfSymbol(order.symbol);
    if (!p)
        return;
    views_->UpdateTradeLines(CodeIdFromString(QString::fromStdString(p->source)), order.id, kOrderLineKind, action);
}

void CPelmoraDlg::UpdatePositionLine(const _st_Data2_Pos& position, int action)
{
    const TradeProduct* p = tradeData_->GetProductOfSymbol(position.symbol);
    if (!p)
        return;
    views_->UpdateTradeLines(CodeIdFromString(QString::fromStdString(p->source)), position.posid, kPositionLineKind,
                             action);
}

// Only working pending orders are stored and listed. A market or close order merely fills the slot
// of the window that sent it; that window gets its result later, from the position, the deal or a
// failure answer.
void CPelmoraDlg::OnOrderAdded(const QMR7_DATA_ORDER& order)
{
    const int* kind = tradeData_->FindRequest(order.requestId);
    if (IsPending(order)) {
        notices_->AddPendingOrderNotice(&order);
        if (kind && *kind == kRequestPendingOrder) {
            if (Awaits(*views_, kRequestPendingOrder, order.requestId)) {
                views_->CopyOrderToOrderDialog(&order);
                views_->OnPendingOrderResult(&order, IsWorking(order) ? 0 : -1, 0);
            }
            // The request is dropped even when no window awaits it any more, so an abandoned one
            // does not stay registered.
            tradeData_->RemoveRequest(order.requestId);
        }
        if (IsWorking(order)) {
            // This has to be asked before SetOrder, after which the order would be found in any
            // case and a new one would never reach the list or the chart.
            const bool isNew = tradeData_->FindOrder(order.id) == nullptr;
            tradeData_->SetOrder(&order);
            if (isNew) {
                views_->InsertOrderList(order);
                UpdateOrderLine(order, 1);
            }
        }
        return;
    }
    if (order.type == kOrderMarket && kind && (*kind == kRequestMarketOrder || *kind == kRequestOneClickOrder)) {
        const bool awaited = Awaits(*views_, *kind, order.requestId);
        if (awaited && *kind == kRequestMarketOrder)
            views_->CopyOrderToOrderDialog(&order);
        else if (awaited)
            views_->CopyOrderToOneClickWindow(&order);
        // From here on the request id finds nothing in the store. Later answers to this order are
        // matched through the copy in the window's slot, by order id or position id.
        tradeData_->RemoveRequest(order.requestId);
    } else if (order.type == kOrderMarketClose && kind && *kind == kRequestClosePosition) {
        if (Awaits(*views_, kRequestClosePosition, order.requestId))
            views_->CopyOrderToCloseDialog(&order);
        tradeData_->RemoveRequest(order.requestId);
    }
}

void CPelmoraDlg::OnOrderUpdated(const QMR7_DATA_ORDER& order)
{
    if (order.type == kOrderMarket) {
        // The first round matches by order id. Both slots go through AwaitedSlot, so a window that
        // has moved on to another request is not overwritten.
        const QMR7_DATA_ORDER* dialog = AwaitedSlot(*views_, kRequestMarketOrder, views_->OrderDialogWaitedOrder());
        const QMR7_DATA_ORDER* oneClick = AwaitedSlot(*views_, kRequestOneClickOrder, views_->OneClickWaitedOrder());
        if (dialog && dialog->id == order.id)
            views_->CopyOrderToOrderDialog(&order);
        if (oneClick && oneClick->id == order.id)
            views_->CopyOrderToOneClickWindow(&order);
        // The slots are fetched again because the copies above may have changed them. This round
        // matches on carried16, which still finds the window when the slot's id differs from the
        // order's.
        dialog = AwaitedSlot(*views_, kRequestMarketOrder, views_->OrderDialogWaitedOrder());
        oneClick = AwaitedSlot(*views_, kRequestOneClickOrder, views_->OneClickWaitedOrder());
        if (dialog && dialog->carried16 == order.carried16)
            views_->CopyOrderToOrderDialog(&order);
        else if (oneClick && oneClick->carried16 == order.carried16)
            views_->CopyOrderToOneClickWindow(&order);
        return;
    }
    if (order.type == kOrderMarketClose) {
        const QMR7_DATA_ORDER* w = AwaitedSlot(*views_, kRequestClosePosition, views_->CloseDialogWaitedOrder());
        if (w && (w->id == order.id || w->carried16 == order.carried16))
            views_->CopyOrderToCloseDialog(&order);
        return;
    }
    if (!IsPending(order))
        return;
    if (IsWorking(order)) {
        QMR7_DATA_ORDER* stored = tradeData_->FindOrder(order.id);
        // The notice is given the old and the new order, so it must come before the stored one is
        // overwritten. The stored order may be null here.
        notices_->AddPendingModifiedNotice(&order, stored);
        if (stored)
            *stored = order;
        UpdateOrderLine(order, 2);
        views_->UpdateOrderList(order);
        // A change requested here is answered by its request id and then unregistered. Otherwise
        // the order dialog is refreshed if it is in the middle of changing this same order.
        if (const int* kind = tradeData_->FindRequest(order.requestId); kind && *kind == kRequestModifyOrder) {
            if (Awaits(*views_, kRequestModifyOrder, order.requestId))
                views_->OnPendingOrderResult(&order, 0, 1);
            tradeData_->RemoveRequest(order.requestId);
        } else if (const QMR7_DATA_ORDER* w = views_->OrderDialogWaitedOrder();
                   views_->AwaitedRequestId(kRequestModifyOrder) != 0 && w && w->id == order.id) {
            views_->CopyOrderToOrderDialog(&order);  // the order being changed, changed elsewhere
        }
        return;
    }
    // Ended by the server: filled (2), rejected or cancelled.
    views_->RemoveOrderList(order);
    // A filled order gets no cancellation notice; its outcome shows as a position.
    if (order.status != 2)
        notices_->AddOrderCancelledNotice(&order, order.status, true);
    UpdateOrderLine(order, 0);
    tradeData_->RemoveOrder(order.id);
}

void CPelmoraDlg::OnOrderCancelled(uint32_t id, const QMR7_DATA_ORDER& order, bool bySystem)
{
    // The list row is removed using the stored order, found by the separate id, because the
    // incoming record may carry no id.
    if (const QMR7_DATA_ORDER* stored = tradeData_->FindOrder(id))
        views_->RemoveOrderList(*stored);
    notices_->AddOrderCancelledNotice(&order, order.status, bySystem);
    UpdateOrderLine(order, 0);
    // A record with id 0 falls back to the separate id: id 57 with order.id 0 removes order 57.
    tradeData_->RemoveOrder(order.id != 0 ? order.id : id);
}

// Answers the windows whose waited order has this id, then drops the order from the store if the
// result is an error. The three checks are independent, since each window has its own slot.
void CPelmoraDlg::OnOrderSystem(uint32_t id, int result, const QString& comment)
{
    const int64_t now = serverTimeMs_ / 1000;
    if (const QMR7_DATA_ORDER* w = AwaitedSlot(*views_, kRequestOneClickOrder, views_->OneClickWaitedOrder());
        w && w->id == id) {
        notices_->AddRequestFailedNotice(result, kRequestOneClickOrder, now);
        views_->OnOneClickTradeResult(nullptr, result);
    }
    if (const QMR7_DATA_ORDER* w = AwaitedSlot(*views_, kRequestMarketOrder, views_->OrderDialogWaitedOrder());
        w && w->id == id) {
        notices_->AddRequestFailedNotice(result, kRequestMarketOrder, now);
        views_->OnMarketOrderResult(nullptr, result);
    }
    if (const QMR7_DATA_ORDER* w = AwaitedSlot(*views_, kRequestClosePosition, views_->CloseDialogWaitedOrder());
        w && w->id == id) {
        notices_->AddRequestFailedNotice(result, kRequestClosePosition, now);
        views_->OnCloseResult(nullptr, result);
    }
    // Result 0 leaves the stored order alone; any other value takes it out of the list, the chart
    // and the store.
    if (result == 0)
        return;
    WriteLogText(2, QStringLiteral("CPelmoraDlg::OnOrderSystem ,id=%1,ret=%2,comment=\"%3\"").arg(id).arg(result).arg(comment));
    if (const QMR7_DATA_ORDER* stored = tradeData_->FindOrder(id)) {
        // The list and the chart line work on a copy, so they do not depend on the store's record
        // while the order is being taken out.
        const QMR7_DATA_ORDER copy = *stored;
        views_->RemoveOrderList(copy);
        UpdateOrderLine(copy, 0);
        tradeData_->RemoveOrder(id);
    }
}

// Used for live positions and, through FillPositionRows, for the downloaded list, so both build
// the totals and summaries in the same way.
void CPelmoraDlg::OnPositionAdded(const _st_Data2_Pos& position)
{
    std::unique_ptr<QMR7_CHICANG_INDENT> owned = MakePositionRow(position);
    const QString idText = owned->idText;
    if (tradeData_->FindPositionRow(idText)) {
        OnPositionChanged(position);  // a repeated add must not count the position twice
        return;
    }
    // The profit is worked out before the row is stored and listed, so the list does not start
    // with empty figures.
    RecaleChicangProfit(*owned);
    tradeData_->AddPositionRow(std::move(owned));
    // Ownership has moved to the store, so the row is looked up again; the pointer now refers to
    // the store's own row.
    QMR7_CHICANG_INDENT* row = tradeData_->FindPositionRow(idText);
    if (!row)
        return;
    views_->InsertChiCangList(*row);
    UpdatePositionLine(position, 1);
    // The margin is kept in the row because closing or changing the position later subtracts
    // exactly this figure from the total.
    row->margin = CalcPositionMargin(*row);
    tradeData_->m_openMarginTotal += row->margin;
    tradeData_->m_openProfitTotal += RecaleChicangProfit(*row);
    tradeData_->AddProductInfo(SummaryOf(*row));
    // A market order succeeds for its window when the position named in the waited order arrives.
    // The order dialog goes first, and only one of the two windows is answered.
    const QMR7_DATA_ORDER* dialog = AwaitedSlot(*views_, kRequestMarketOrder, views_->OrderDialogWaitedOrder());
    const QMR7_DATA_ORDER* oneClick = AwaitedSlot(*views_, kRequestOneClickOrder, views_->OneClickWaitedOrder());
    if (dialog && dialog->pos == position.posid)
        views_->OnMarketOrderResult(row, 0);
    else if (oneClick && oneClick->pos == position.posid)
        views_->OnOneClickTradeResult(row, 0);
    views_->UpdateAccountInfo();
    if (views_->OrderDialogExists())
        views_->UpdateMargin();
    views_->RefreshTradeLines();
}

// Status selects the path: closed, open, closed by stops, or 6 and 8. The waiting stops request is
// answered after it, whichever path ran.
void CPelmoraDlg::OnPositionUpdated(const _st_Data2_Pos& position, uint32_t seq)
{
    if (position.Status == kPositionStateClosed) {
        tradeData_->RemovePosition(position.posid);
        OnPositionClosed(position);
        if (views_->IsStopsDialogVisible())
            views_->OnStopsDialogPositionClosed(position);
    } else if (position.Status == kPositionStateOpen) {
        // The row still holds the old stops at this point. They must be compared before
        // OnPositionChanged overwrites them, and at the product's own digits, so that differences
        // below its price step raise no notice.
        if (const QMR7_CHICANG_INDENT* row = tradeData_->FindPositionRow(QString::number(position.posid))) {
            const int digits = tradeData_->GetProductDigits(row->code);
            if (!IsPriceEqual(digits, row->stoploss, position.stoploss) ||
                !IsPriceEqual(digits, row->takeprofit, position.takeprofit))
                notices_->AddStopsChangedNotice(row, &position, seq != 0);
        }
        tradeData_->UpdatePosition(position.posid, &position);
        OnPositionChanged(position);
    } else if (position.Status == kPositionStateClosedByStops) {
        // The dialog editing the position must not stay open on it.
        if (views_->IsStopsDialogVisible())
            views_->OnStopsDialogPositionClosed(position);
    } else if (position.Status == 6 || position.Status == 8) {
        if (const QMR7_CHICANG_INDENT* row = tradeData_->FindPositionRow(QString::number(position.posid))) {
            const int digits = tradeData_->GetProductDigits(row->code);
            auto zero = [&](double v) { return IsPriceEqual(digits, v, 0); };
            // The notice needs both new values to be zero and at least one old value set: a row
            // with stop loss 1.2000 and no take profit qualifies when 0 and 0 arrive, while a row
            // that had neither does not.
            if (zero(position.stoploss) && zero(position.takeprofit) && (!zero(row->stoploss) || !zero(row->takeprofit)))
                notices_->AddStopsCancelledNotice(row, &position);
        }
        OnPositionChanged(position);
    }
    if (const int* kind = tradeData_->FindRequest(seq); kind && *kind == kRequestStops && Awaits(*views_, kRequestStops, seq))
        views_->OnStopLossTakeProfitResult(&position, 0);  // the simple response removes the request
    if (views_->OrderDialogExists())
        views_->UpdateMargin();
    views_->RefreshTradeLines();
}

void CPelmoraDlg::OnPositionClosed(const _st_Data2_Pos& position)
{
    // This separate row outlives the stored one and is what the list gets for removal at the end.
    std::unique_ptr<QMR7_CHICANG_INDENT> temp = MakePositionRow(position);
    QMR7_CHICANG_INDENT* stored = tradeData_->FindPositionRow(temp->idText);
    // The stored row's own margin and profit are subtracted, because those are the amounts in the
    // totals; recalculating at the current price would leave a difference behind. A position
    // without a stored row changes no total.
    if (stored) {
        tradeData_->m_openMarginTotal -= stored->margin;
        tradeData_->m_openProfitTotal -= stored->netProfit;
        tradeData_->DeleteProductInfo(SummaryOf(*stored));
    }
    RecaleChicangProfit(*temp);
    GetDeepReportData()->NotifyObservers(platform::notice::DeepReportChanged, 0);
    UpdatePositionLine(position, 0);
    // The stored row must not be used after this call.
    tradeData_->RemovePositionRow(temp->idText);
    // Rounding must not leave a total behind the last position.
    if (tradeData_->PositionCount() == 0) {
        tradeData_->m_openMarginTotal = 0;
        tradeData_->m_openProfitTotal = 0;
    }
    views_->RemoveChiCangList(*temp);
    if (views_->OrderDialogExists())
        views_->UpdateMargin();
    views_->RefreshTradeLines();
}

// Replaces a position's share in the totals and the summary. A position without a stored row is
// still calculated and passed to the list and the chart, but adds nothing to the totals, as there
// is no old share to take out.
void CPelmoraDlg::OnPositionChanged(const _st_Data2_Pos& position)
{
    std::unique_ptr<QMR7_CHICANG_INDENT> temp = MakePositionRow(position);
    QMR7_CHICANG_INDENT* stored = tradeData_->FindPositionRow(temp->idText);
    if (stored) {
        // The old share goes out before the new one comes in: margin 200 in a total of 500,
        // changed to 100, gives 500 - 200 + 100 = 400.
        tradeData_->m_openMarginTotal -= stored->margin;
        tradeData_->m_openProfitTotal -= stored->netProfit;
        temp->margin = CalcPositionMargin(*temp);
        tradeData_->m_openMarginTotal += temp->margin;
        tradeData_->m_openProfitTotal += RecaleChicangProfit(*temp);
        // The summary is adjusted by the difference. Going from 2 lots to 1 at open price 100 adds
        // -1 lot and -100, so other positions of the same code keep their share.
        ProductInfo delta = SummaryOf(*temp);
        const ProductInfo old = SummaryOf(*stored);
        for (size_t i = 0; i < delta.buy.size(); ++i)
            delta.buy[i] -= old.buy[i];
        tradeData_->AddProductInfo(delta);
    } else {
        temp->margin = CalcPositionMargin(*temp);
        RecaleChicangProfit(*temp);
    }
    // Copied only now, because the subtraction and the difference above need the old values. Later
    // recalculations start from the profit stored here.
    if (stored)
        CTradeData::CopyPositionRow(stored, *temp);
    views_->UpdateChiCangList(*temp);
    UpdatePositionLine(position, 2);
    const QMR7_DATA_ORDER* w = AwaitedSlot(*views_, kRequestClosePosition, views_->CloseDialogWaitedOrder());
    // Keeps the close dialog's figures current while its request is pending, for example after a
    // partial close.
    if (w && w->pos == position.posid)
        views_->SetCloseDialogPosition(position);
    if (views_->OrderDialogExists())
        views_->UpdateMargin();
    views_->RefreshTradeLines();
}

void CPelmoraDlg::OnDealAdded(const QMR7_DATA_DEAL& deal, uint32_t requestId, bool balance)
{
    notices_->OnDealRecord(&deal);
    // Reasons 1, 2 and 4 are listed with the flag false, the others named here with true; a deal
    // with any other reason gets no row but still passes through the steps below.
    switch (deal.Reason) {
    case 1:
    case 2:
    case 4:
        views_->InsertDealList(deal, false);
        break;
    case 8:
    case 16:
    case 32:
    case 64:
    case 128:
    case 160:
        views_->InsertDealList(deal, true);
        break;
    default:
        break;
    }
    if (deal.Reason == 8 || deal.Reason == 128) {
        const int* kind = tradeData_->FindRequest(requestId);
        // This match is by request id and needs the request to be registered still; the one below
        // goes through the dialog's slot and works after the request has been dropped.
        if (kind && *kind == kRequestClosePosition && Awaits(*views_, kRequestClosePosition, requestId))
            views_->SetCloseDialogDeal(deal);
        const QMR7_DATA_ORDER* w = AwaitedSlot(*views_, kRequestClosePosition, views_->CloseDialogWaitedOrder());
        // The deal must belong both to the position of the waited order and to the position the
        // dialog shows before the dialog is told that the close succeeded.
        if (w && deal.posid == w->pos && deal.posid == views_->CloseDialogPositionId()) {
            _st_Data2_Pos p;
            tradeData_->GetPosition(QString::number(deal.posid), &p);
            // Set after the lookup, so the result carries the right id even if the store no longer
            // has the position.
            p.posid = deal.posid;
            views_->SetCloseDialogDeal(deal);  // its price and time for the result page
            views_->OnCloseResult(&p, 0);
        }
    }
    // Only a caller that passes balance lets the deal set the account balance. The account is
    // written back whole before the observers are told, so they read the new value.
    if (balance) {
        QMR7_ACCOUNT_INFO account = tradeData_->GetCurrentAccount();
        account.Balance = deal.ADst;
        tradeData_->SetCurrentAccount(account);
        tradeData_->NotifyObservers(platform::notice::TradeAccountUpdated, 0);
    }
    // A whole close (8) or a partial one (128) of the close dialog.
    CloseDialogTrade close;
    // GetCloseDialogTrade is tested last: it fills the record for the line below, and false means
    // there is no close to write.
    if ((deal.Reason == 8 || deal.Reason == 128) && tradeSummary_.IsTradeSummaryEnabled() &&
        views_->GetCloseDialogTrade(&close)) {
        const QString account = QString::number(close.account);
        const QString side = CTextRes::GetInstance()->LoadStringW(close.side == 2 ? 23410 : 23413, 1);
        // The price follows a full-width comma in this line.
        const QString line =
            TradeSummaryLine("平仓成功", account,
                             {{"订单号", QString::number(close.position)}, {"方向", side},
                              {"手数", QString::fromStdString(platform::FormatFixed(close.lots, 2))},
                              {"产品", tradeData_->GetProductShowNameOf(close.productCode)}}) +
            QStringLiteral("，价格=\"") + QString::fromStdString(platform::FormatFixed(close.price, 6)) +
            QLatin1Char('"');
        tradeSummary_.WriteCloseDeal(line, account, PanelCells());
    }
}

TradePanelCellReader CPelmoraDlg::PanelCells() const
{
    // Captures a copy of the views pointer and not the hub, so the reader needs the views alive
    // for as long as it is used.
    return [views = views_](TradePanelGrid grid, int column) { return views->TradePanelCell(grid, column); };
}

void CPelmoraDlg::WriteTradeDynamics()
{
    tradeSummary_.WriteTradeDynamics(tradeResultText_, tradeData_->GetLoginAccount(), PanelCells());
}

// Handles the plain result of a request. A registered request is answered by its kind; for an
// order command whose request is no longer registered, the window is found through the order it
// waits for.
void CPelmoraDlg::OnSimpleResponse(const protocol::QMR7_SIMPLE_RESPONSE& r)
{
    using namespace protocol;
    switch (r.cmd) {
    case kCmdGroupSymbolList:
    case kCmdOrderList:
    case kCmdDealTodayList:
    case kCmdPositionList:
        // A failed list both marks the download as failed and refuses the login; success needs
        // nothing here.
        if (r.ret != 0) {
            download_.listRequestFailed = true;
            RefuseLogin(r.ret);
        }
        return;
    case kCmdUserLogin:
    case kCmdInitLoginInfo:
        if (r.ret != 0)
            RefuseLogin(r.ret);
        return;
    case kCmdOrderAdd:
    case kCmdOrderUpdate:
    case kCmdOrderSystem:
    case kCmdOrderCancel: {
        const int64_t now = serverTimeMs_ / 1000;
        if (const int* found = tradeData_->FindRequest(r.Msgid)) {
            const int kind = *found;
            notices_->AddRequestFailedNotice(r.ret, kind, now);
            // The failure notice has already been raised for any registered request; this only
            // decides whether a window hears about it too.
            const bool awaited = Awaits(*views_, kind, r.Msgid);
            switch (kind) {
            case kRequestMarketOrder:
                if (awaited)
                    views_->OnMarketOrderResult(nullptr, r.ret);
                break;
            case kRequestOneClickOrder:
                if (awaited)
                    views_->OnOneClickTradeResult(nullptr, r.ret);
                break;
            case kRequestPendingOrder:
            case kRequestModifyOrder:
                if (awaited)
                    views_->OnPendingOrderResult(nullptr, r.ret, kind == kRequestModifyOrder ? 1 : 0);
                break;
            case kRequestClosePosition:
                // Result 0 does not finish a close: the dialog gets its success from the closing
                // deal in OnDealAdded, which has the price and time.
                if (awaited && r.ret != 0)
                    views_->OnCloseResult(nullptr, r.ret);
                break;
            // Kind 6 has no window to answer, but its request is still removed below.
            case 6:
                break;
            default:
                return;  // the request stays registered
            }
            tradeData_->RemoveRequest(r.Msgid);
            return;
        }
        // An order-system answer without a registered request has its own handler, which can also
        // drop the stored order.
        if (r.cmd == kCmdOrderSystem) {
            OnOrderSystem(r.id, r.ret, r.comment);
            return;
        }
        // Reached when OnOrderAdded has already dropped the request; the order id in the window's
        // slot is then the remaining link to the answer.
        if (const QMR7_DATA_ORDER* w = AwaitedSlot(*views_, kRequestOneClickOrder, views_->OneClickWaitedOrder());
            w && w->id == r.id) {
            notices_->AddRequestFailedNotice(r.ret, kRequestOneClickOrder, now);
            views_->OnOneClickTradeResult(nullptr, r.ret);
        }
        if (const QMR7_DATA_ORDER* w = AwaitedSlot(*views_, kRequestMarketOrder, views_->OrderDialogWaitedOrder());
            w && w->id == r.id) {
            notices_->AddRequestFailedNotice(r.ret, kRequestMarketOrder, now);
            views_->OnMarketOrderResult(nullptr, r.ret);
        }
        if (const QMR7_DATA_ORDER* w = AwaitedSlot(*views_, kRequestClosePosition, views_->CloseDialogWaitedOrder());
            w && w->id == r.id) {
            notices_->AddRequestFailedNotice(r.ret, kRequestClosePosition, now);
            views_->OnCloseResult(nullptr, r.ret);
        }
        return;
    }
    case kCmdPositionUpdate:
        if (const int* kind = tradeData_->FindRequest(r.Msgid)) {
            notices_->AddRequestFailedNotice(r.ret, *kind, serverTimeMs_ / 1000);
            // Only a stops request is answered and removed here; another kind gets its notice and
            // stays registered. OnPositionUpdated relies on this for removing the request after a
            // successful change.
            if (*kind == kRequestStops) {
                if (Awaits(*views_, kRequestStops, r.Msgid))
                    views_->OnStopLossTakeProfitResult(nullptr, r.ret);
                tradeData_->RemoveRequest(r.Msgid);
            }
        }
        return;
    default:
        return;
    }
}

// Recalculates the rows of one product at current prices and rebuilds its summaries. Returns the
// sum of net profits, while the running total moves only by the change.
double CPelmoraDlg::RecalcProductPositions(TradeProduct* product, double* marginOut, bool addToTotals, bool withMargins)
{
    // Cleared before the early return, so a product without positions reports a margin of 0.
    if (marginOut)
        *marginOut = 0;
    if (!product || product->positionRows.empty())
        return 0;
    // The summaries are keyed by the rows' own codes, as the position
    // handlers add them; one record per code and side.
    std::vector<ProductInfo> sums;
    double sum = 0;
    double change = 0;
    for (QMR7_CHICANG_INDENT* row : product->positionRows) {
        // Taken before the recalculation overwrites it. Rows going from 10.00 to 12.50 and from
        // -3.00 to -4.00 give a sum of 8.50 and a change of 1.50.
        const double old = RoundPrice(2, row->netProfit);
        RecaleChicangProfit(*row);
        sum += row->netProfit;
        change += row->netProfit - old;
        if (withMargins && marginOut)
            *marginOut += CalcPositionMargin(*row);
        const ProductInfo delta = SummaryOf(*row);
        const bool sell = delta.direction == 2;
        // Rows of the same code and side are merged: two buys of 1 and 2 lots become one record of
        // 3 lots, while a sell of that code keeps its own.
        auto it = std::find_if(sums.begin(), sums.end(), [&](const ProductInfo& s) {
            return (s.direction == 2) == sell && s.code == delta.code;
        });
        if (it == sums.end()) {
            sums.push_back(delta);
            continue;
        }
        for (size_t i = 0; i < it->buy.size(); ++i)
            it->buy[i] += delta.buy[i];
    }
    // Clearing goes by code alone, so it must be finished before anything is added: in a single
    // loop, clearing for the sell record would wipe the buy record of the same code just added.
    for (const ProductInfo& s : sums)
        tradeData_->ClearOneProductInfo(s.code);
    for (const ProductInfo& s : sums)
        tradeData_->AddProductInfo(s);
    // The total already holds the old profits, so adding the full sum would count them twice.
    if (addToTotals)
        tradeData_->m_openProfitTotal += RoundPrice(2, change);
    return sum;
}

// A quote affects its own product and also products whose profit is converted at its rate, such as
// one settled in yen when the dollar-yen quote moves.
void CPelmoraDlg::RecalcPositionsOnQuote(TradeProduct* product, uint32_t quoteCodeId)
{
    RecalcProductPositions(product, nullptr, true, false);
    // Products whose profit converts through this quote.
    std::vector<TradeProduct*> others;
    // Each product is collected once, since one recalculation covers all its rows. Rows without a
    // product are skipped.
    for (const auto& [id, row] : tradeData_->PositionRows()) {
        if (row->quoteCodeId == quoteCodeId && row->product && row->product != product &&
            std::find(others.begin(), others.end(), row->product) == others.end())
            others.push_back(row->product);
    }
    for (TradeProduct* other : others)
        RecalcProductPositions(other, nullptr, true, false);
}

void CPelmoraDlg::FillPositionRows()
{
    if (download_.positionRowsFilled)
        return;
    // Set before the loop so that a further call returns at once and the positions are entered
    // once per download.
    download_.positionRowsFilled = true;
    std::map<uint32_t, const _st_Data2_Pos*> positions;
    tradeData_->CopyPositions(&positions);
    for (const auto& [id, p] : positions)
        OnPositionAdded(*p);
    // After the list's last page: an account without positions does not
    // open on an empty summary. (Its rows are written only once the whole
    // list is in, so an earlier page would find the grid empty.)
    views_->LeaveSummaryIfNoPositions();
}

void CPelmoraDlg::FillOrderRows()
{
    if (download_.orderRowsFilled)
        return;
    download_.orderRowsFilled = true;
    // Only the list is filled; the orders are already in the store.
    for (const auto& [id, order] : tradeData_->Orders())
        views_->InsertOrderList(*order);
}

void CPelmoraDlg::FillDealRows()
{
    if (download_.dealRowsFilled)
        return;
    download_.dealRowsFilled = true;
    for (const QMR7_DATA_DEAL* d : tradeData_->Deals())
        OnDealAdded(*d, 0, false);
}
