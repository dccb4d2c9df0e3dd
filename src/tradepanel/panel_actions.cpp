// The trade panel's actions on positions and pending orders: the clicks,
// double clicks, Enter and right clicks of the two grids, their menus, the
// buttons of the tab row, the close mode, cancellations and the reset at
// logout. Each action looks its row's record up afresh by the row's id,
// checks the product, the request in flight and the market-data link, and
// hands over to an order window; cancellations go straight to the sender.
#include "tradepanel/trade_panel.h"

#include "tradepanel/trade_panel_views.h"

#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/gui/morante_app.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "chart/intraday/trade_disclaimer_dialog.h"
#include "data/market_stores.h"
#include "orders/core/close_order.h"
#include "orders/core/trade_request_sender.h"
#include "orders/gui/order_windows.h"
#include "shell/tip_window.h"
#include "trade/hub/chart_trade_actions.h"
#include "trade/hub/hub_small_handlers.h"
#include "trade/hub/trading_module.h"
#include "trade/store/trade_data.h"
#include "ui/controls/png_button.h"
#include "ui/controls/popup_menu.h"

#include <QCursor>

namespace {

constexpr int kTextCaption = 31018, kTextCannotTrade = 10027, kTextCloseOnly = 30921, kTextDisabled = 16057,
              kTextUnknownProduct = 46150;
constexpr int kTextCancelQuestion = 31015, kTextCancelAllQuestion = 63000;
constexpr int kTextNoPosition = 29261, kTextNoOrderToModify = 46153, kTextNoOrderToCancel = 46144,
              kTextButtonCaption = 46147;
constexpr int kTextMenuClose = 23340, kTextMenuStops = 62006, kTextMenuModify = 46114, kTextMenuCancel = 46117,
              kTextMenuCancelAll = 46120;
// Message box flags: 0x21 joins the question icon, 0x20, with the OK and Cancel buttons, 0x1.
constexpr uint32_t kWarning = 0x30, kOkCancelQuestion = 0x21;
constexpr int kIdOk = 1;
// Position rows: the price, stop-loss and take-profit columns.
constexpr int kPriceColumn = 4, kStopLossColumn = 5, kTakeProfitColumn = 6;
constexpr int kStopsNoPreset = -1;
// Order status bytes that have no menu.
constexpr uint8_t kStatusNoMenuA = 2, kStatusNoMenuB = 5;

// The same three column numbers serve both grids: the orders grid also has its price in 4,
// stop-loss in 5 and take-profit in 6.
bool IsLevelColumn(int col) { return col == kPriceColumn || col == kStopLossColumn || col == kTakeProfitColumn; }

}  // namespace

// ---- Services ----

CTradeData& CDlgIndent::ActionStore() const { return m_actions.store ? *m_actions.store : *GetTradeData(); }

// Returns the id of the button pressed, which callers compare with kIdOk. A message box set in
// m_actions takes the place of the real one.
int CDlgIndent::Ask(int textId, int captionId, uint32_t flags)
{
    const QString text = LoadTextRes(textId), caption = LoadTextRes(captionId);
    if (m_actions.messageBox)
        return m_actions.messageBox(text, caption, flags);
    return ShowMessageBoxWithCaption(text, caption, flags);
}

// Tells the user why the product refuses the action. State 1 with mode 3 means close only, and
// only a quick click on such a product gets the other caption.
void CDlgIndent::ShowProductStatus(const std::string& code, bool quickClick)
{
    int state = -1, mode = -1;
    ActionStore().GetProductModes(code, &state, &mode);
    const bool closeOnly = state == 1 && mode == 3;
    Ask(CloseRefusalText(state, mode), quickClick && closeOnly ? kTextCannotTrade : kTextCaption, kWarning);
}

// True when no request is in flight. Otherwise it brings up the busy request's dialog and returns
// false, so callers simply stop without a message of their own.
bool CDlgIndent::PassBusyRule()
{
    // The first source present answers: the callback in m_actions, then the hub's handlers, then
    // the order windows. With none of them nothing counts as busy.
    bool noneBusy = true;
    HubSmallHandlers* handlers = TradingModule().smallHandlers;
    if (m_actions.isNoRequestBusy)
        noneBusy = m_actions.isNoRequestBusy();
    else if (handlers)
        noneBusy = handlers->IsNoRequestBusy();
    else if (m_actions.orders)
        noneBusy = !m_actions.orders->AnyRequestDialogSubmitting();
    if (noneBusy)
        return true;
    // Chosen separately from the question above, so a callback that only answers whether a request
    // is busy still leaves the dialog to the handlers or order windows.
    if (m_actions.showBusyRequestDialog)
        m_actions.showBusyRequestDialog();
    else if (handlers)
        handlers->ShowBusyRequestDialog();
    else if (m_actions.orders)
        m_actions.orders->ShowBusyRequestDialog();
    return false;
}

// Asks the callback, then the hub's handlers. Without either, quote states 1 and 3 count as
// linked.
bool CDlgIndent::TradeLinked()
{
    if (m_actions.checkTradeLinked)
        return m_actions.checkTradeLinked();
    if (HubSmallHandlers* handlers = TradingModule().smallHandlers)
        return handlers->CheckTradeLinked();
    const int state = GetState()->m_nQuoteState.load();
    return state == 1 || state == 3;
}

void CDlgIndent::CloseOtherDialogs()
{
    if (m_actions.closeOtherDialogs)
        m_actions.closeOtherDialogs();
    else if (HubSmallHandlers* handlers = TradingModule().smallHandlers)
        handlers->CloseOtherDialogs();
}

// The callback replaces the hub rather than adding to it; with neither, the switch changes nothing
// outside the panel.
void CDlgIndent::SetHubDeviation(bool on)
{
    if (m_actions.setHubDeviation)
        m_actions.setHubDeviation(on);
    else if (CPelmoraDlg* hub = TradingModule().hub.get())
        hub->SetDeviationSwitch(on);
}

// ---- Records and preconditions ----

const QMR7_CHICANG_INDENT* CDlgIndent::PositionRecord(int row) const
{
    // Row 0 is the header and also what FirstSelectedRow returns for no selection, so both end up
    // as no record.
    if (!m_gridPositions || row < 1 || row >= m_gridPositions->GetRowCount())
        return nullptr;
    // The pointer leads to the store's own record. Callers that open a window copy the record
    // first.
    return ActionStore().FindPositionRow(m_gridPositions->GetItemText(row, TradePanelViews::kPositionIdColumn));
}

const QMR7_DATA_ORDER* CDlgIndent::OrderRecord(int row) const
{
    if (!m_gridOrders || row < 1 || row >= m_gridOrders->GetRowCount())
        return nullptr;
    // A cell that does not hold a number gives no record, instead of a search for order 0.
    bool ok = false;
    const uint32_t id = m_gridOrders->GetItemText(row, TradePanelViews::kOrderIdColumn).toUInt(&ok);
    return ok ? ActionStore().FindOrder(id) : nullptr;
}

// The gate for position actions: the record must exist, its product must allow closing, no request
// may be in flight and the link must be up. A missing record returns null silently, while a
// refused product or a busy request is shown to the user here.
const QMR7_CHICANG_INDENT* CDlgIndent::CheckPosition(int row, bool quickClick)
{
    const QMR7_CHICANG_INDENT* rec = PositionRecord(row);
    if (!rec)
        return nullptr;
    if (!ActionStore().IsCloseAllowed(rec->code)) {
        ShowProductStatus(rec->code, quickClick);
        return nullptr;
    }
    if (!PassBusyRule() || !TradeLinked())
        return nullptr;
    return rec;
}

// The same gate for pending orders. It asks whether closing is allowed, for a change of the order
// as well as for its cancellation, so ModifyOrder adds a check of its own.
const QMR7_DATA_ORDER* CDlgIndent::CheckOrder(int row)
{
    const QMR7_DATA_ORDER* order = OrderRecord(row);
    if (!order)
        return nullptr;
    const std::string code = order->symbol.toStdString();
    if (!ActionStore().IsCloseAllowed(code)) {
        ShowProductStatus(code, false);
        return nullptr;
    }
    if (!PassBusyRule() || !TradeLinked())
        return nullptr;
    return order;
}

int CDlgIndent::FirstSelectedRow(int gridId, bool positions) const
{
    const CtrlDll::CGridCtrl2* grid = Grid(gridId);
    if (!grid)
        return 0;
    // A selected row counts only if its record is still in the store, so the search goes on past
    // stale rows. The result is 0 if none is left.
    for (int r = 1; r < grid->GetRowCount(); ++r)
        if (grid->IsCellSelected(r, 0) && (positions ? PositionRecord(r) != nullptr : OrderRecord(r) != nullptr))
            return r;
    return 0;
}

// ---- Position actions ----

bool CDlgIndent::QuickClose(int row, bool click)
{
    // The result tells OnPositionsClick whether to go on to its repaint: false means that a check
    // refused, not that no dialog was shown.
    const QMR7_CHICANG_INDENT* rec = CheckPosition(row, click);
    if (!rec)
        return false;
    // The click in the double-click mode passes the checks and does nothing more.
    if (click && ActionStore().Settings().closeMode == 2)
        return true;
    if (!m_actions.orders)
        return true;
    // The dialog gets a copy, so it does not work on the store's own record.
    const QMR7_CHICANG_INDENT copy = *rec;
    CDlgPingCang& dialog = m_actions.orders->CloseDialog();
    // The dialog starts from the position's open price here, whereas OnCloseButton hands it the
    // current close price. It is shown only if it accepts the position.
    if (dialog.SetPosition(&copy, 0, 0, copy.openPrice))
        dialog.ShowDialog();
    return true;
}

bool CDlgIndent::OpenStopLevels(int row)
{
    // Without order windows this ends before any check, so the user sees no refusal message
    // either.
    if (!m_actions.orders || !PositionRecord(row))
        return false;
    const QMR7_CHICANG_INDENT* rec = CheckPosition(row, false);
    if (!rec)
        return false;
    const QMR7_CHICANG_INDENT copy = *rec;
    m_actions.orders->ShowStopsDialog(copy, kStopsNoPreset);
    return true;
}

void CDlgIndent::ClosePosition(int row)
{
    const QMR7_CHICANG_INDENT* rec = CheckPosition(row, false);
    // The checks run before the order windows are looked for, so a refusal is reported even when
    // there is no dialog to open.
    if (!rec || !m_actions.orders)
        return;
    const QMR7_CHICANG_INDENT copy = *rec;
    m_actions.orders->ShowCloseDialog(copy);
}

// ---- Pending-order actions ----

void CDlgIndent::ShowModifyDialog(const QMR7_DATA_ORDER& order)
{
    // Shown on top with its first input focused.
    if (m_actions.orders)
        m_actions.orders->OpenModifyOrder(QMR7_DATA_ORDER(order), -1);
}

void CDlgIndent::ModifyOrder(int row)
{
    const QMR7_DATA_ORDER* order = CheckOrder(row);
    if (!order)
        return;
    int state = -1, mode = -1;
    ActionStore().GetProductModes(order->symbol.toStdString(), &state, &mode);
    // A close-only product takes no changed order: state 1 with mode 3 stops here with its own
    // text.
    if (state == 1 && mode == 3) {
        Ask(kTextCloseOnly, kTextCaption, kWarning);
        return;
    }
    ShowModifyDialog(*order);
}

void CDlgIndent::SendCancels(const std::vector<uint32_t>& orderIds)
{
    // One sender for all calls, created on first use; it serves whenever m_actions supplies none.
    static HubTradeRequestSender hubSender;
    ITradeRequestSender* sender = m_actions.sender ? m_actions.sender : &hubSender;
    CTradeData& store = ActionStore();
    // Read once, so every cancel in the batch goes out under the same account and group.
    const uint32_t account = store.GetLoginRecord().value76, group = store.GetAccountGroupId();
    for (uint32_t orderId : orderIds) {
        // Registered first: the answer may come back before the call returns.
        const uint32_t requestId = RegisterTradeRequest(store, kRequestCancelOrder);
        WriteLog(3, "[撤销挂单] orderid=%u requestid=%u", orderId, requestId);
        sender->CancelOrder(orderId, account, requestId, group);
    }
}

// Takes the id and not the record, because a pointer to the record might not outlast the question
// box.
void CDlgIndent::ConfirmAndCancel(uint32_t orderId)
{
    CloseOtherDialogs();
    if (Ask(kTextCancelQuestion, kTextCaption, kOkCancelQuestion) != kIdOk)
        return;
    // The order may have gone while the question was up: its cancel is answered as such.
    SendCancels({orderId});
}

void CDlgIndent::CancelOrder(int row)
{
    if (const QMR7_DATA_ORDER* order = CheckOrder(row))
        ConfirmAndCancel(order->id);
}

// The given row's order only opens the way: it must pass the checks, but the cancellation then
// covers every order in the store, including those of other products.
void CDlgIndent::CancelAllOrders(int row)
{
    if (!CheckOrder(row))
        return;
    CloseOtherDialogs();
    if (Ask(kTextCancelAllQuestion, kTextCaption, kOkCancelQuestion) != kIdOk)
        return;
    // Every order the store holds, ascending, back to back; no product check.
    std::vector<uint32_t> ids;
    // The ids are collected before anything is sent. An answer may arrive during a send and change
    // the order list, which must not happen while that list is being walked.
    ids.reserve(ActionStore().Orders().size());
    for (const auto& [id, order] : ActionStore().Orders())
        ids.push_back(id);
    SendCancels(ids);
}

// A command carries no row: it acts on the focus cell of the grid it belongs to, which
// OnGridNotify sets on a click, double click or right click.
void CDlgIndent::OnTradeCommand(int id)
{
    const CCellID positions = m_gridPositions ? m_gridPositions->GetFocusCell() : CCellID();
    const CCellID orders = m_gridOrders ? m_gridOrders->GetFocusCell() : CCellID();
    switch (id) {
    case kCmdClosePosition: ClosePosition(positions.row); break;
    case kCmdStopLevels: OpenStopLevels(positions.row); break;
    case kCmdModifyOrder: ModifyOrder(orders.row); break;
    case kCmdCancelOrder: CancelOrder(orders.row); break;
    case kCmdCancelAllOrders: CancelAllOrders(orders.row); break;
    default: break;
    }
}

// ---- The grids' notifications ----

bool CDlgIndent::OnGridNotify(int grid, int code, int row, int col)
{
    // False tells the caller that the notification was not handled here; only the positions and
    // orders grids are.
    if (grid != kGridPositions && grid != kGridOrders)
        return false;
    const bool positions = grid == kGridPositions;
    // The menus and commands act on the grid's current cell: the clicked one.
    if (row >= 1 && (code == gridmsg::NmClick || code == gridmsg::NmDblClick || code == gridmsg::NmRClick))
        Grid(grid)->SetFocusCell(row, col);
    switch (code) {
    case gridmsg::NmClick: positions ? OnPositionsClick(row, col) : OnOrdersClick(row, col); break;
    case gridmsg::NmDblClick: positions ? OnPositionsDblClk(row, col) : OnOrdersDblClk(row, col); break;
    case gridmsg::NmRClick: positions ? OnPositionsRClick(row, col) : OnOrdersRClick(row, col); break;
    case gridmsg::NmCellAction: positions ? OnPositionsCellAction(row, col) : OnOrdersCellAction(row, col); break;
    // Any other code is reported as not handled, even for these two grids.
    default: return false;
    }
    return true;
}

void CDlgIndent::OnPositionsClick(int row, int col)
{
    // The header's product column is the trade views' (the name language).
    if (row < 1)
        return;
    // A refused action returns without the repaint at the end; a click on any other column goes
    // straight to it.
    if (col == kPriceColumn && !QuickClose(row, true))
        return;
    if ((col == kStopLossColumn || col == kTakeProfitColumn) && !OpenStopLevels(row))
        return;
    m_gridPositions->update();
}

void CDlgIndent::OnPositionsDblClk(int row, int col)
{
    if (row < 1)
        return;
    if (col == kPriceColumn) {
        // Close mode 2 is the double-click mode: the single click stopped after its checks, and
        // passing false here lets QuickClose go on to the dialog. In the other modes the click has
        // already done so, and the double click does nothing more.
        if (ActionStore().Settings().closeMode == 2)
            QuickClose(row, false);
    } else if (!IsLevelColumn(col)) {
        // The stop-loss and take-profit columns are left out because a single click there already
        // opens the stops dialog.
        OnTradeCommand(kCmdClosePosition);
    }
}

void CDlgIndent::OnPositionsCellAction(int row, int col)
{
    // Only the action in the id column closes the position; other cells ignore it.
    if (row >= 1 && col == TradePanelViews::kPositionIdColumn)
        OnTradeCommand(kCmdClosePosition);
}

// The item ids are the commands that OnTradeCommand takes, so a new item also needs a case there.
std::unique_ptr<CPopupMenu> CDlgIndent::PositionRowMenu()
{
    auto menu = std::make_unique<CPopupMenu>();
    menu->AppendItem(kCmdClosePosition, LoadTextRes(kTextMenuClose));
    menu->AppendSeparator();
    menu->AppendItem(kCmdStopLevels, LoadTextRes(kTextMenuStops));
    return menu;
}

std::unique_ptr<CPopupMenu> CDlgIndent::OrderRowMenu()
{
    auto menu = std::make_unique<CPopupMenu>();
    menu->AppendItem(kCmdModifyOrder, LoadTextRes(kTextMenuModify));
    menu->AppendItem(kCmdCancelOrder, LoadTextRes(kTextMenuCancel));
    menu->AppendSeparator();
    menu->AppendItem(kCmdCancelAllOrders, LoadTextRes(kTextMenuCancelAll));
    return menu;
}

void CDlgIndent::OnPositionsRClick(int row, int)
{
    // A row without a record gets no menu. The menu is a temporary and is destroyed as soon as
    // Track has returned.
    if (PositionRecord(row))
        PositionRowMenu()->Track(QCursor::pos(), this, false);
}

void CDlgIndent::OnOrdersClick(int row, int col)
{
    if (row < 1)
        return;
    // One click on the price, stop-loss or take-profit opens the modify dialog, since all three
    // are changed there.
    if (IsLevelColumn(col))
        OnTradeCommand(kCmdModifyOrder);
    m_gridOrders->update();
}

void CDlgIndent::OnOrdersDblClk(int row, int col)
{
    // The level columns are excluded because their single click means modify; a double click
    // anywhere else in the row asks to cancel.
    if (row >= 1 && !IsLevelColumn(col))
        OnTradeCommand(kCmdCancelOrder);
}

void CDlgIndent::OnOrdersCellAction(int row, int col)
{
    if (row >= 1 && col == TradePanelViews::kOrderIdColumn)
        OnTradeCommand(kCmdCancelOrder);
}

void CDlgIndent::OnOrdersRClick(int row, int)
{
    const QMR7_DATA_ORDER* order = OrderRecord(row);
    // Orders in these two states get no menu and no message.
    if (!order || order->status == kStatusNoMenuA || order->status == kStatusNoMenuB)
        return;
    CTradeData& store = ActionStore();
    const std::string code = order->symbol.toStdString();
    // An unknown product ends this silently, before its modes are asked for.
    if (!store.GetProductOfSymbol(order->symbol))
        return;
    int state = -1, mode = -1;
    store.GetProductModes(code, &state, &mode);
    // State 0 is tested ahead of the general closing rule so that a disabled product gets its own
    // text.
    if (state == 0) {
        Ask(kTextDisabled, kTextCaption, kWarning);
        return;
    }
    if (!store.IsCloseAllowed(code)) {
        ShowProductStatus(code, false);
        return;
    }
    OrderRowMenu()->Track(QCursor::pos(), this, false);
}

// ---- Buttons ----

platform::LRESULT CDlgIndent::OnCloseButton()
{
    // With nothing selected the row is 0 and the record null, so the user is told there is no
    // position. A position whose product is unknown gets the same message.
    const QMR7_CHICANG_INDENT* rec = PositionRecord(FirstSelectedRow(kGridPositions, true));
    const TradeProduct* product = rec ? ActionStore().GetProductOfSymbol(QString::fromStdString(rec->code)) : nullptr;
    if (!product) {
        Ask(kTextNoPosition, kTextCaption, kWarning);
        return 0;
    }
    if (!ActionStore().IsCloseAllowed(rec->code)) {
        ShowProductStatus(rec->code, false);
        return 0;
    }
    if (!PassBusyRule() || !TradeLinked() || !m_actions.orders)
        return 0;
    // The close price of the position's side.
    ProductQuote quote;
    // Built from the product's prices at this moment; ClosePriceOf then picks the one that fits
    // the position's direction.
    quote.bid = product->bid;
    quote.ask = product->ask;
    const QMR7_CHICANG_INDENT copy = *rec;
    CDlgPingCang& dialog = m_actions.orders->CloseDialog();
    if (dialog.SetPosition(&copy, 0, 0, ClosePriceOf(quote, copy.direction)))
        dialog.ShowDialog();
    return 0;
}

platform::LRESULT CDlgIndent::OnBatchCloseButton()
{
    int row = FirstSelectedRow(kGridPositions, true);
    if (row == 0 && PositionRecord(1))
        row = 1;  // none selected: the top position's product and side
    // Tested apart from CheckPosition, which returns null without a word when there is no record.
    if (!PositionRecord(row)) {
        Ask(kTextNoPosition, kTextCaption, kWarning);
        return 0;
    }
    const QMR7_CHICANG_INDENT* rec = CheckPosition(row, false);
    if (!rec || !m_actions.orders)
        return 0;
    // The position supplies only the product and the side: direction 1 is passed as 1, any other
    // as 0, so direction 2 becomes 0.
    m_actions.orders->ShowBatchCloseDialog(rec->code, rec->direction == 1 ? 1 : 0);
    return 0;
}

// Shared start of the modify and cancel buttons. The busy rule comes first, so a request in flight
// is shown even if no order is selected; noneTextId lets each button word its own message for no
// order.
const QMR7_DATA_ORDER* CDlgIndent::ButtonOrder(int noneTextId)
{
    if (!PassBusyRule())
        return nullptr;
    const QMR7_DATA_ORDER* order = OrderRecord(FirstSelectedRow(kGridOrders, false));
    if (!order) {
        Ask(noneTextId, kTextButtonCaption, 0);
        return nullptr;
    }
    if (ActionStore().IsProductActive(order->symbol.toStdString()) != 1) {
        Ask(kTextUnknownProduct, kTextCaption, 0);
        return nullptr;
    }
    return order;
}

platform::LRESULT CDlgIndent::OnModifyButton()
{
    const QMR7_DATA_ORDER* order = ButtonOrder(kTextNoOrderToModify);
    if (!order)
        return 0;
    // A change needs the product to be open for new trades, while OnCancelButton only needs
    // closing to be allowed.
    if (!ActionStore().IsOpenAllowed(order->symbol.toStdString(), nullptr)) {
        Ask(kTextCannotTrade, kTextCaption, kWarning);
        return 0;
    }
    // The link is checked last, after the refusals that have a message here.
    if (TradeLinked())
        ShowModifyDialog(*order);
    return 0;
}

platform::LRESULT CDlgIndent::OnCancelButton()
{
    const QMR7_DATA_ORDER* order = ButtonOrder(kTextNoOrderToCancel);
    if (!order)
        return 0;
    if (!ActionStore().IsCloseAllowed(order->symbol.toStdString())) {
        Ask(kTextCannotTrade, kTextCaption, kWarning);
        return 0;
    }
    // The question comes up only with the link in place, and only the order's id is handed on.
    if (TradeLinked())
        ConfirmAndCancel(order->id);
    return 0;
}

platform::LRESULT CDlgIndent::OnToggleDeviation()
{
    m_bDeviation = !m_bDeviation;
    // The hub gets the value after the flip, so the panel and the hub switch hold the same state.
    SetHubDeviation(m_bDeviation);
    update();
    return 0;
}

// ---- Close mode ----

platform::LRESULT CDlgIndent::OnCloseModeButton()
{
    // Leaving mode 1 goes back to 0 without the disclaimer. This is the only path that returns 1.
    if (ActionStore().Settings().closeMode == 1) {
        SaveCloseMode(0);
        return 1;
    }
    // Into a quick mode only behind the disclaimer, unless agreed to already.
    ITradeDisclaimerDialog* disclaimer = m_actions.disclaimer ? m_actions.disclaimer : TradeDisclaimerDialog();
    // The dialog runs only if the user has not agreed yet; declining it leaves the mode unchanged.
    if (!GetUserUsageHabit()->m_bTradeDisclaimerAgreed && !disclaimer->RunModal())
        return 0;
    CycleCloseMode();
    return 0;
}

// Steps through 0, 2, 1 and back to 0. From the button only the steps out of the other modes come
// here, since mode 1 is handled before.
void CDlgIndent::CycleCloseMode()
{
    const int mode = ActionStore().Settings().closeMode;
    SaveCloseMode(mode == 0 ? 2 : mode == 2 ? 1 : 0);
}

// Takes the caption from the stored setting, so the setting must be written before this is called.
// The deviation button is hidden in every mode, and controls that do not exist are passed over.
void CDlgIndent::ShowCloseModeChange()
{
    const QString caption = CloseModeCaptionOf(ActionStore().Settings().closeMode);
    if (m_btnCloseMode) {
        m_btnCloseMode->setWindowTitle(caption);
        m_btnCloseMode->update();
    }
    if (m_btnDeviation)
        m_btnDeviation->hide();
    if (m_gridPositions)
        UpdateToolTipText(this, m_gridPositions, caption);
}

void CDlgIndent::SaveCloseMode(int mode)
{
    CTradeData& store = ActionStore();
    // Set first, because both the caption and the saved settings are read from it.
    store.Settings().closeMode = mode;
    ShowCloseModeChange();
    store.SaveTradeSetting();
    WriteLog(1, "CloseMode=%d", mode);
}

// Shows and saves the mode already in the settings without changing it, and turns deviation on for
// the panel and the hub alike.
void CDlgIndent::ApplyCloseMode()
{
    ShowCloseModeChange();
    ActionStore().SaveTradeSetting();
    m_bDeviation = true;
    SetHubDeviation(true);
    update();
}

// ---- Reset ----

void CDlgIndent::ResetPanel()
{
    ClearAllGrids();
    m_strLatestNotice.clear();
    m_strLatestNoticeTime.clear();
    // A latch left set would keep the margin warning silent for the next login until its equity
    // rose above the warning amount.
    ClearMarginLatch();
    update();
}
