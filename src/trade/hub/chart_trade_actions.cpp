/*
 * Carries out the actions a trader starts on the chart's trade lines, and the quick market order.
 * A drag or double click runs the chart guards in order, then opens the dialog of the line's order
 * or position on a copy of the stored record. Cancelling asks a question before it sends, and
 * closing ends in the close dialog. The one-click path has its own checks, builds a market order
 * and hands it to the one-click window. Requests are registered in the trade store under a fresh
 * id before they go to the hub's session, so that an early answer finds its entry.
 */
#include "trade/hub/chart_trade_actions.h"

#include "trade/hub/hub_small_handlers.h"
#include "trade/hub/session_hub.h"
#include "trade/hub/trading_module.h"
#include "trade/store/trade_data.h"

#include "app/lang/lang_public.h"
#include "data/price_format.h"
#include "libs/gateway/comm_tools.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTextNotLoggedIn = 32024;
constexpr int kTextQuoteOnly = 32030;
constexpr int kTextCancelQuestion = 31015;
constexpr int kTextCaption = 31018;
constexpr int kTextTooManyOpen = 46174;
// Lies outside the line kinds 0 to 6, so a dialog opened without a dragged value cannot be taken
// for one opened by a drag.
constexpr int kStopsDialogNoPreset = -1;

// Logged in and the trade link up; the first that fails has told the user.
bool PassesSessionGuards()
{
    TradingModuleState& m = TradingModule();
    if (!m.hub || m.hub->sessionState(0) != LoggedIn) {
        PostHubText(kTextNotLoggedIn);
        return false;
    }
    HubSmallHandlers* handlers = m.smallHandlers;
    return handlers && handlers->CheckTradeLinked();
}

// No request of the user is waiting for its answer; else the busy dialog.
bool PassesBusyGuard()
{
    HubSmallHandlers* handlers = TradingModule().smallHandlers;
    if (!handlers || !handlers->IsNoRequestBusy()) {
        if (handlers)
            handlers->ShowBusyRequestDialog();
        return false;
    }
    return true;
}

// The guards every chart action but close and cancel runs, in order; the
// first that fails has told the user and ends the action.
bool PassesChartGuards(int32_t codeId)
{
    if (!PassesSessionGuards())
        return false;
    // Asked before tradability so that a quote-only symbol gets its own text and not a status
    // text.
    if (IsQuoteOnlySymbol(codeId)) {
        PostHubText(kTextQuoteOnly);
        return false;
    }
    int status = 0;
    if (!IsQuoteTradable(codeId, &status)) {
        PostHubText(TradabilityText(status));
        return false;
    }
    // Comes last: the busy dialog appears only for an action that would otherwise have gone ahead.
    return PassesBusyGuard();
}

// Opens the dialog of a line's order or position on a copy; `value`, when
// given, goes into the field the line stands for.
void OpenLineDialog(uint32_t recordId, int kind, const double* value, int dialogKind)
{
    // Kinds 4 to 6 look the record up among the orders, 0 to 3 among the positions; another kind
    // does nothing. The record may have gone since the line was drawn, and then no dialog opens.
    CTradeData* data = GetTradeData();
    ITradeModuleUi& ui = TradeModuleUi();
    if (kind >= kLineOrderPrice && kind <= kLineOrderTakeProfit) {
        const QMR7_DATA_ORDER* order = data->FindOrder(recordId);
        if (!order)
            return;
        // The dialog gets a copy, so a dragged value that the user then drops never reaches the
        // stored order.
        QMR7_DATA_ORDER copy = *order;
        if (value) {
            double& field = kind == kLineOrderPrice ? copy.price : kind == kLineOrderStopLoss ? copy.stoploss
                                                                                               : copy.takeprofit;
            field = *value;
        }
        ui.OpenModifyOrder(copy, dialogKind);
    } else if (kind >= kLinePosition && kind <= kLinePositionPlain) {
        const QMR7_CHICANG_INDENT* row = data->FindPositionRow(QString::number(recordId));
        if (!row)
            return;
        QMR7_CHICANG_INDENT copy = *row;
        // Only the two stop lines of a position have a field to fill. For kinds 0 and 3 a given
        // value is ignored and the dialog shows the row as stored.
        if (value && kind == kLinePositionStopLoss)
            copy.stoploss = *value;
        else if (value && kind == kLinePositionTakeProfit)
            copy.takeprofit = *value;
        ui.ShowStopsDialog(copy, dialogKind);
    }
}

// The checks of the other chart actions but tradability: a closed market
// still lets the trader cancel.
void CancelOrderFromChart(uint32_t orderId)
{
    if (!PassesSessionGuards() || !PassesBusyGuard())
        return;
    TradingModuleState& m = TradingModule();
    if (m.smallHandlers)
        m.smallHandlers->CloseOtherDialogs();
    if (!TradeModuleUi().ConfirmQuestion(LoadTextRes(kTextCancelQuestion), LoadTextRes(kTextCaption)))
        return;
    // Looked at again after the question, since the session may have ended while it was open.
    if (!m.hub || !m.hub->session())
        return;
    CTradeData* data = GetTradeData();
    // Registered first: the answer may come back before CancelOrder returns.
    const uint32_t requestId = CTradeData::NextRequestId();
    data->AddRequest({requestId, kRequestCancelOrder});
    m.hub->session()->CancelOrder(orderId, data->GetLoginRecord().value76, requestId, data->GetAccountGroupId());
}

// Opens the close dialog and sends nothing itself. Whether the product may be closed is asked
// first, so a refusal names its reason even while another request is waiting; the busy check and
// the trade link follow.
void ClosePositionFromChart(uint32_t positionId)
{
    CTradeData* data = GetTradeData();
    const QMR7_CHICANG_INDENT* row = data->FindPositionRow(QString::number(positionId));
    if (!row)
        return;
    ITradeModuleUi& ui = TradeModuleUi();
    if (!data->IsCloseAllowed(row->code)) {
        // Both stay -1 when the product's modes are not filled in, the pair CloseRefusalText reads
        // as an unknown product.
        int state = -1, mode = -1;
        data->GetProductModes(row->code, &state, &mode);
        ui.ShowWarningBox(LoadTextRes(CloseRefusalText(state, mode)), LoadTextRes(kTextCaption));
        return;
    }
    HubSmallHandlers* handlers = TradingModule().smallHandlers;
    if (!handlers)
        return;
    if (!handlers->IsNoRequestBusy())
        handlers->ShowBusyRequestDialog();
    else if (handlers->CheckTradeLinked())
        ui.ShowCloseDialog(*row);
}

}  // namespace

bool OneClickOrderStandIn::SendOrder(const QMR7_DATA_ORDER& order)
{
    CPelmoraDlg* hub = TradingModule().hub.get();
    if (!hub || !hub->session())
        return false;
    // The caller's order stays untouched; the copy takes the new request id, which must equal the
    // registered one for the answer to be matched. Without a session the method leaves before
    // anything is registered.
    QMR7_DATA_ORDER sent = order;
    sent.requestId = CTradeData::NextRequestId();
    GetTradeData()->AddRequest({sent.requestId, kRequestOneClickOrder});
    hub->session()->PendOrder(0, sent);
    sent_.push_back(sent);
    return true;
}

int CloseRefusalText(int state, int tradeMode)
{
    // The pairs are tested in turn and what matches none falls to the last text. State 1 with mode
    // 2 gives 33300, state 3 gives 30918 whatever the mode, and state 1 with mode 1 gives 10027.
    if (state == 1 && (tradeMode == 0 || tradeMode == 2))
        return 33300;
    if (state == 1 && tradeMode == 3)
        return 30921;
    if (state == 3)
        return 30918;
    if (state == -1 && tradeMode == -1)
        return 46150;  // the product is unknown
    return 10027;
}

void ApplyChartLineDrag(int32_t codeId, uint32_t recordId, int kind, double value)
{
    if (PassesChartGuards(codeId))
        OpenLineDialog(recordId, kind, &value, kind);
}

void OpenChartLineDialog(int32_t codeId, uint32_t recordId, int kind)
{
    if (PassesChartGuards(codeId))
        OpenLineDialog(recordId, kind, nullptr, kStopsDialogNoPreset);
}

void CloseOrCancelFromChart(int32_t codeId, uint32_t recordId, int kind)
{
    (void)codeId;
    if (kind == kLineOrderPrice)
        CancelOrderFromChart(recordId);
    else if (kind == kLinePosition)
        ClosePositionFromChart(recordId);
}

bool SendOneClickOrder(int32_t codeId, int side, int slippage, double lots)
{
    // Login, quote-only and busy guards are not run here; a caller that needs them has to run them
    // first.
    int status = 0;
    if (!IsQuoteTradable(codeId, &status)) {
        PostHubText(TradabilityText(status));
        return false;
    }
    CTradeData* data = GetTradeData();
    ITradeModuleUi& ui = TradeModuleUi();
    // Positions and pending orders count together: 60 and 39 still pass, 60 and 40 are refused.
    if (data->PositionCount() + data->OrderCount() >= kOneClickOpenItemLimit) {
        ui.ShowWarningBox(LoadTextRes(kTextTooManyOpen)
                              .replace(QLatin1String("%d"), QString::number(kOneClickOpenItemLimit)),
                          LoadTextRes(kTextCaption));
        return false;
    }
    // Lots are rounded to four decimals before the test, so 0.12346 is sent as 0.1235, while
    // 0.00004 rounds to 0 and is refused. The negated comparison also refuses a NaN.
    const float rounded = static_cast<float>(std::round(lots * 1e4) / 1e4);
    if (!(rounded > 1e-5f)) {
        ui.ShowMessageBox(QStringLiteral("闪电下单手数不能小于等于0！"));
        return false;
    }
    const TradeProduct* product = data->FindProductBySource(CodeIdToString(codeId).toStdString());
    if (!product || !product->symbol)
        return false;
    QMR7_DATA_ORDER order;
    CCommTools::ZeroStruct(order);
    order.accountid = data->GetLoginRecord().value76;
    order.dir = static_cast<uint8_t>(side);
    order.type = kOrderTypeMarket;
    order.status = kOrderStatePending;
    order.symbol = product->symbol->Name;
    order.volume = rounded;
    // The product's first price is the one a buy takes, the second a sell's.
    order.price = RoundPrice(product->symbol->Digits, side == kDirectionBuy ? product->bid : product->ask);
    // Clamped before narrowing to 16 bits: 70000 becomes 65535, where a bare cast would wrap it to
    // 4464, and a negative slippage becomes 0.
    order.range = static_cast<uint16_t>(std::clamp(slippage, 0, 0xFFFF));
    order.carried137 = 1;
    // Remembered before sending, so the lots are kept for the product even when the window then
    // refuses the order.
    SaveOrderHands(product->code, rounded);
    return OneClickOrderWindow().SendOrder(order);
}
