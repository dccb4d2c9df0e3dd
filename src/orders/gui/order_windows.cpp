/*
 * Creates the four order windows once and keeps them for its own lifetime, so opening one means
 * loading it with data and bringing it forward. Calls from the module and answers, quotes and
 * position changes from the hub are handed on to the window concerned. Request state is not kept
 * here: it lives in the windows' cycles, which the methods below ask for the awaited id, the
 * waited order or a running submission. The constructor decides which services and quote
 * subscription a window gets.
 */
#include "orders/gui/order_windows.h"

#include "platform/id_timers.h"

#include <QTimer>

namespace {

constexpr int kFocusDelayMs = 0;  // timer 101: once the window is shown

}  // namespace

OrderWindows::OrderWindows(CPelmoraDlg* hub, OrderDialogServices services)
{
    // Set before the copy for the close dialog is taken, so that the copy carries the hub too.
    if (!services.hub)
        services.hub = hub;
    StopsDialogServices stops;
    stops.sender = services.sender;
    stops.module = services.module;
    stops.store = services.store;
    stops.timings = services.timings;
    // Wrapped only when there is a handler: an unset one must stay unset, because the stops dialog
    // tests it and falls back to the module's message box.
    if (services.showMessage)
        stops.showMessage = [show = services.showMessage](const QString& text, const QString& caption) {
            show(OrderMessage{text, caption, 0, false});
        };
    // The close dialog keeps a quote subscription of its own.
    OrderDialogServices closeServices = services;
    if (!closeServices.subscription)
        closeServices.subscription = &closeSubscription_;
    // Has to follow the copy for the close dialog; set earlier, subscription_ would be in that
    // copy and shared with it. A subscription given by the caller does go to both.
    if (!services.subscription)
        services.subscription = &subscription_;
    dialog_ = std::make_unique<CDlgOdd>(services);
    oneClick_ = std::make_unique<CDlgFlashTradeShow>(services);
    close_ = std::make_unique<CDlgPingCang>(std::move(closeServices));
    stops_ = std::make_unique<CDlgSettingStopLoseWin>(std::move(stops));
}

// Members are destroyed in reverse order of declaration, so a dialog that was given one of the
// subscriptions goes before it; keep that order in the class.
OrderWindows::~OrderWindows() = default;

void OrderWindows::ShowOnTop()
{
    CDlgOdd* dlg = dialog_.get();
    dlg->show();
    dlg->raise();
    dlg->activateWindow();
    // The first input takes the focus once the window is up.
    QTimer::singleShot(kFocusDelayMs, dlg, [dlg] {
        // Chosen when the timer fires, not when it is set: a market ticket starts at Lots, other
        // tickets at BandOrPrice. With dlg as the timer's context the lambda is dropped if the
        // dialog is destroyed first.
        QWidget* first = dlg->Edit(dlg->Ticket().IsMarket() ? OrderEdit::Lots : OrderEdit::BandOrPrice);
        if (first && first->isVisible() && first->isEnabled())
            first->setFocus(Qt::OtherFocusReason);
    });
}

void OrderWindows::OpenOrderDialog(const OrderDialogParams& params)
{
    dialog_->AddProductComboBox(&params);
    ShowOnTop();
}

void OrderWindows::OpenModifyOrder(const QMR7_DATA_ORDER& copy, int kind)
{
    dialog_->OpenModifyOrder(&copy, kind);
    ShowOnTop();
}

void OrderWindows::ShowCloseDialog(const QMR7_CHICANG_INDENT& row)
{
    if (close_->SetPosition(&row, 0, 1, 0))
        close_->ShowDialog();
}

void OrderWindows::ShowBatchCloseDialog(const std::string& code, int side)
{
    close_->OpenBatchClose(code, side);
    close_->ShowDialog();
    close_->FocusRangeEdit();
}

void OrderWindows::InsertChiCangList(const QMR7_CHICANG_INDENT& row) { close_->OnBatchPositionAdded(row); }

void OrderWindows::UpdateChiCangList(const QMR7_CHICANG_INDENT& row) { close_->OnBatchPositionChanged(row); }

void OrderWindows::RemoveChiCangList(const QMR7_CHICANG_INDENT& row) { close_->OnBatchPositionRemoved(row); }

void OrderWindows::ShowStopsDialog(const QMR7_CHICANG_INDENT& copy, int kind)
{
    if (stops_->SetPosition(copy, kind))
        stops_->ShowDialog(kind);
}

// The one-click window is not asked. ShowBusyRequestDialog tests the same three states, so a true
// answer here means it has a window to bring forward; change both together.
bool OrderWindows::AnyRequestDialogSubmitting()
{
    return dialog_->Cycle().state() == kCycleSubmitting || close_->State() == kCycleSubmitting ||
           stops_->Cycle().state() == kCycleSubmitting;
}

void OrderWindows::ShowBusyRequestDialog()
{
    if (dialog_->Cycle().state() == kCycleSubmitting) {
        dialog_->show();
        dialog_->raise();
    }
    if (close_->State() == kCycleSubmitting)
        close_->ShowWindowScrolled(true);
    if (stops_->Cycle().state() == kCycleSubmitting) {
        stops_->show();
        stops_->raise();
    }
}

void OrderWindows::HideAll()
{
    dialog_->hide();
    oneClick_->hide();
    close_->hide();
    close_->ClearBatchList();
    stops_->hide();
}

void OrderWindows::ReloadTexts()
{
    // The one step ReloadDialogTexts leaves out: the product list is rebuilt too, before the
    // texts.
    dialog_->RebuildProductList();
    dialog_->ReloadTexts();
    oneClick_->ReloadTexts();
    close_->ApplyTexts();
    stops_->ApplyTexts();
}

// The first non-zero id wins. If the order dialog and the one-click window answer 0 and the close
// dialog 57, the result is 57 and the stops dialog is not asked; 0 means that none awaits this
// kind.
uint32_t OrderWindows::AwaitedRequestId(int kind) const
{
    if (const uint32_t id = dialog_->Cycle().AwaitedRequestId(kind))
        return id;
    if (const uint32_t id = oneClick_->Cycle().AwaitedRequestId(kind))
        return id;
    if (const uint32_t id = close_->Cycle().AwaitedRequestId(kind))
        return id;
    return stops_->Cycle().AwaitedRequestId(kind);
}

void OrderWindows::ApplyTradeSkin()
{
    dialog_->UpdateSkin();
    oneClick_->UpdateSkin();
    close_->ApplySkin();
    stops_->ApplySkin();
}

void OrderWindows::ReloadDialogTexts()
{
    dialog_->ReloadTexts();
    oneClick_->ReloadTexts();
    close_->ApplyTexts();
    stops_->ApplyTexts();
}

void OrderWindows::ClearOrderDialogProducts() { dialog_->ClearProducts(); }

bool OrderWindows::IsOrderDialogVisible() const { return dialog_->isVisible(); }

// Points into the dialog's own cycle, so it is not null and stays valid as long as the dialog;
// CopyOrderToOrderDialog overwrites the same record.
const QMR7_DATA_ORDER* OrderWindows::OrderDialogWaitedOrder() const { return &dialog_->Cycle().acknowledgement(); }

void OrderWindows::CopyOrderToOrderDialog(const QMR7_DATA_ORDER* order)
{
    if (order)
        dialog_->Cycle().acknowledgement() = *order;
}

void OrderWindows::OnPendingOrderResult(const QMR7_DATA_ORDER* order, int result, int modify)
{
    dialog_->OnPendingOrderResult(order, result, modify);
}

void OrderWindows::OnMarketOrderResult(const QMR7_CHICANG_INDENT* row, int result)
{
    dialog_->OnMarketOrderResult(row, result);
}

void OrderWindows::UpdateMargin()
{
    // A hidden dialog needs no repaint, and update() only queues one, so a burst of calls does not
    // paint each time.
    if (dialog_->isVisible())
        dialog_->update();
}

void OrderWindows::OrderDialogMarketData(const ProductQuote& quote) { dialog_->OnMarketData(quote); }

void OrderWindows::RedrawTimes()
{
    if (dialog_->isVisible())
        dialog_->update();
    if (stops_->isVisible())
        stops_->update();
    if (oneClick_->isVisible())
        oneClick_->update();
}

const QMR7_DATA_ORDER* OrderWindows::OneClickWaitedOrder() const { return &oneClick_->Cycle().acknowledgement(); }

void OrderWindows::CopyOrderToOneClickWindow(const QMR7_DATA_ORDER* order)
{
    if (order)
        oneClick_->Cycle().acknowledgement() = *order;
}

void OrderWindows::OnOneClickTradeResult(const QMR7_CHICANG_INDENT* row, int result)
{
    oneClick_->OnTradeResult(row, result);
}

bool OrderWindows::IsCloseDialogVisible() const { return close_->isVisible(); }

const QMR7_DATA_ORDER* OrderWindows::CloseDialogWaitedOrder() const { return &close_->Acknowledgement(); }

uint32_t OrderWindows::CloseDialogPositionId() const { return close_->PositionId(); }

void OrderWindows::CopyOrderToCloseDialog(const QMR7_DATA_ORDER* order)
{
    if (order)
        close_->Acknowledgement() = *order;
}

void OrderWindows::SetCloseDialogPosition(const _st_Data2_Pos& position) { close_->SetClosedPosition(position); }

void OrderWindows::SetCloseDialogDeal(const QMR7_DATA_DEAL& deal) { close_->SetClosedDeal(deal); }

void OrderWindows::OnCloseResult(const _st_Data2_Pos* position, int result) { close_->OnCloseResult(position, result); }

bool OrderWindows::GetCloseDialogTrade(CloseDialogTrade* out) const { return close_->TakeCloseTrade(out); }

void OrderWindows::CloseDialogMarketData(const ProductQuote& quote) { close_->OnMarketData(quote); }

bool OrderWindows::IsStopsDialogVisible() const { return stops_->isVisible(); }

void OrderWindows::OnStopLossTakeProfitResult(const _st_Data2_Pos* position, int result)
{
    stops_->OnStopLossTakeProfitResult(position, result);
}

void OrderWindows::OnStopsDialogPositionClosed(const _st_Data2_Pos& position) { stops_->OnPositionClosed(position); }

void OrderWindows::StopsDialogMarketData(const ProductQuote& quote) { stops_->OnMarketData(quote); }
