#pragma once
// The trading module's order windows: made when the module opens its
// windows, opened through the module's calls, answered by the hub through
// their part of the trade views. Owns the order dialog (and, later, the
// one-click, close and stop-loss / take-profit windows). UI thread only.
#include "orders/core/order_quotes.h"
#include "orders/gui/one_click_window.h"
#include "orders/gui/close_dialog.h"
#include "orders/gui/order_dialog.h"
#include "orders/gui/stops_dialog.h"

#include "trade/hub/hub_trade_views.h"
#include "trade/hub/trading_module.h"

#include <memory>

class OrderWindows : public IOrderWindows, public IHubTradeViews {
public:
    // `services` configure the order dialog (tests pass recording ones);
    // its subscription defaults to the market data's.
    explicit OrderWindows(CPelmoraDlg* hub, OrderDialogServices services = {});
    ~OrderWindows() override;

    CDlgOdd& OrderDialog() { return *dialog_; }
    CDlgFlashTradeShow& OneClickWindow() { return *oneClick_; }
    CDlgPingCang& CloseDialog() { return *close_; }
    CDlgSettingStopLoseWin& StopsDialog() { return *stops_; }

    // IOrderWindows
    // Opens, shows, raises and focuses the first input, whatever the
    // opening answered.
    void OpenOrderDialog(const OrderDialogParams& params) override;
    void OpenModifyOrder(const QMR7_DATA_ORDER& copy, int kind) override;
    // The chart's and the panel's close action: the row loaded, then shown
    // unless its product is not loaded yet.
    void ShowCloseDialog(const QMR7_CHICANG_INDENT& row) override;
    // The panel's batch close: the page opened, shown, the range edit focused.
    void ShowBatchCloseDialog(const std::string& code, int side) override;
    // Loads the position into the stop-loss / take-profit dialog and, when
    // its product is known, shows it (kinds 1 and 2: a dragged chart line).
    void ShowStopsDialog(const QMR7_CHICANG_INDENT& copy, int kind) override;
    bool AnyRequestDialogSubmitting() override;
    void ShowBusyRequestDialog() override;
    IHubTradeViews& Views() override { return *this; }
    IOneClickOrderWindow* OneClick() override { return oneClick_.get(); }
    void HideAll() override;
    void ReloadTexts() override;

    // The order dialog's part of IHubTradeViews.
    uint32_t AwaitedRequestId(int kind) const override;
    void ApplyTradeSkin() override;
    void ReloadDialogTexts() override;
    void ClearOrderDialogProducts() override;
    bool OrderDialogExists() const override { return true; }
    bool IsOrderDialogVisible() const override;
    const QMR7_DATA_ORDER* OrderDialogWaitedOrder() const override;
    void CopyOrderToOrderDialog(const QMR7_DATA_ORDER* order) override;
    void OnPendingOrderResult(const QMR7_DATA_ORDER* order, int result, int modify) override;
    void OnMarketOrderResult(const QMR7_CHICANG_INDENT* row, int result) override;
    void UpdateMargin() override;
    void OrderDialogMarketData(const ProductQuote& quote) override;
    void RedrawTimes() override;

    // The one-click window's part.
    const QMR7_DATA_ORDER* OneClickWaitedOrder() const override;
    void CopyOrderToOneClickWindow(const QMR7_DATA_ORDER* order) override;
    void OnOneClickTradeResult(const QMR7_CHICANG_INDENT* row, int result) override;
    // The close dialog's part of IHubTradeViews.
    bool IsCloseDialogVisible() const override;
    const QMR7_DATA_ORDER* CloseDialogWaitedOrder() const override;
    uint32_t CloseDialogPositionId() const override;
    void CopyOrderToCloseDialog(const QMR7_DATA_ORDER* order) override;
    void SetCloseDialogPosition(const _st_Data2_Pos& position) override;
    void SetCloseDialogDeal(const QMR7_DATA_DEAL& deal) override;
    void OnCloseResult(const _st_Data2_Pos* position, int result) override;
    bool GetCloseDialogTrade(CloseDialogTrade* out) const override;
    void CloseDialogMarketData(const ProductQuote& quote) override;
    // Its batch list follows the positions.
    void InsertChiCangList(const QMR7_CHICANG_INDENT& row) override;
    void UpdateChiCangList(const QMR7_CHICANG_INDENT& row) override;
    void RemoveChiCangList(const QMR7_CHICANG_INDENT& row) override;
    // The stop-loss / take-profit dialog's part.
    bool IsStopsDialogVisible() const override;
    void OnStopLossTakeProfitResult(const _st_Data2_Pos* position, int result) override;
    void OnStopsDialogPositionClosed(const _st_Data2_Pos& position) override;
    void StopsDialogMarketData(const ProductQuote& quote) override;

private:
    void ShowOnTop();

    MarketDataOrderQuoteSubscription subscription_;
    std::unique_ptr<CDlgOdd> dialog_;
    std::unique_ptr<CDlgFlashTradeShow> oneClick_;
    MarketDataOrderQuoteSubscription closeSubscription_;
    std::unique_ptr<CDlgPingCang> close_;
    std::unique_ptr<CDlgSettingStopLoseWin> stops_;
};
