#pragma once
// The trade windows the hub answers and keeps current: the order dialog,
// the one-click window, the close dialog, the stop-loss / take-profit
// dialog, the trade panel and the chart's trade lines. Declared here, on
// the caller's side; the order and panel subsystems implement it. Every
// call has a do-nothing default, so a window that does not exist is simply
// not answered.
#include "trade/hub/trade_summary_file.h"

#include "libs/gateway/comm_tools.h"
#include "libs/protocol/trade_records.h"

#include <cstdint>
#include <string>
#include <vector>

struct TradeNoticeItem;
struct ProductQuote;

// What the close dialog shows of the position it closes, for the summary file.
struct CloseDialogTrade {
    int account = 0;
    int position = 0;
    int side = 0;  // 2 sell
    double lots = 0;
    QString productCode;
    double price = 0;
};

class IHubTradeViews {
public:
    virtual ~IHubTradeViews() = default;

    // The request id the window of a request kind waits for (while it
    // submits or shows that request's result page); 0 when none waits. The
    // hub answers a window only for the request it awaits.
    virtual uint32_t AwaitedRequestId(int kind) const { (void)kind; return 0; }
    // Skin and texts of the order windows; the order dialog's product list
    // emptied after an account switch.
    virtual void ApplyTradeSkin() {}
    virtual void ReloadDialogTexts() {}
    virtual void ClearOrderDialogProducts() {}

    // Order dialog (the order it waits for is its copy of the request's order).
    virtual bool OrderDialogExists() const { return false; }
    virtual bool IsOrderDialogVisible() const { return false; }
    virtual const QMR7_DATA_ORDER* OrderDialogWaitedOrder() const { return nullptr; }
    virtual void CopyOrderToOrderDialog(const QMR7_DATA_ORDER* order) { (void)order; }
    virtual void OnPendingOrderResult(const QMR7_DATA_ORDER* order, int result, int modify)
    {
        (void)order, (void)result, (void)modify;
    }
    virtual void OnMarketOrderResult(const QMR7_CHICANG_INDENT* row, int result) { (void)row, (void)result; }
    virtual void UpdateMargin() {}

    // One-click window.
    virtual const QMR7_DATA_ORDER* OneClickWaitedOrder() const { return nullptr; }
    virtual void CopyOrderToOneClickWindow(const QMR7_DATA_ORDER* order) { (void)order; }
    virtual void OnOneClickTradeResult(const QMR7_CHICANG_INDENT* row, int result) { (void)row, (void)result; }

    // Close dialog: the order it waits for and the position it closes.
    virtual bool IsCloseDialogVisible() const { return false; }
    virtual const QMR7_DATA_ORDER* CloseDialogWaitedOrder() const { return nullptr; }
    virtual uint32_t CloseDialogPositionId() const { return 0; }
    virtual void CopyOrderToCloseDialog(const QMR7_DATA_ORDER* order) { (void)order; }
    virtual void SetCloseDialogPosition(const _st_Data2_Pos& position) { (void)position; }
    virtual void SetCloseDialogDeal(const QMR7_DATA_DEAL& deal) { (void)deal; }
    virtual void OnCloseResult(const _st_Data2_Pos* position, int result) { (void)position, (void)result; }
    virtual bool GetCloseDialogTrade(CloseDialogTrade* out) const { (void)out; return false; }

    // Stop-loss / take-profit dialog.
    virtual bool IsStopsDialogVisible() const { return false; }
    virtual void OnStopLossTakeProfitResult(const _st_Data2_Pos* position, int result) { (void)position, (void)result; }
    virtual void OnStopsDialogPositionClosed(const _st_Data2_Pos& position) { (void)position; }

    // Trade panel.
    virtual void InsertOrderList(const QMR7_DATA_ORDER& order) { (void)order; }
    virtual void UpdateOrderList(const QMR7_DATA_ORDER& order) { (void)order; }
    virtual void RemoveOrderList(const QMR7_DATA_ORDER& order) { (void)order; }
    virtual void InsertChiCangList(const QMR7_CHICANG_INDENT& row) { (void)row; }
    virtual void UpdateChiCangList(const QMR7_CHICANG_INDENT& row) { (void)row; }
    virtual void RemoveChiCangList(const QMR7_CHICANG_INDENT& row) { (void)row; }
    // Reason 1, 2, 4: today's deals; 8..160: also today's profit and loss.
    virtual void InsertDealList(const QMR7_DATA_DEAL& deal, bool withProfit) { (void)deal, (void)withProfit; }
    virtual void ClearDayLists() {}
    // Every grid emptied, as at a logout: a new login's account is arriving.
    virtual void ResetPanel() {}
    // Text of a column of a grid's first row.
    virtual QString TradePanelCell(TradePanelGrid grid, int column) const { (void)grid, (void)column; return {}; }
    virtual void UpdateAccountInfo() {}
    // After an account switch: the close mode's captions from the settings
    // read again, and the deviation switch back on.
    virtual void ApplyCloseMode() {}

    // Chart lines: kind 7 orders, 3 positions; action 1 added, 2 changed, 0 removed.
    virtual void UpdateTradeLines(int32_t codeId, uint32_t id, int kind, int action)
    {
        (void)codeId, (void)id, (void)kind, (void)action;
    }
    virtual void RefreshTradeLines() {}

    // Quotes of the trade products: the order, close and stop-loss /
    // take-profit dialogs and the trade panel (with the quote code id and
    // the product's source code).
    virtual void OrderDialogMarketData(const ProductQuote& quote) { (void)quote; }
    virtual void CloseDialogMarketData(const ProductQuote& quote) { (void)quote; }
    virtual void StopsDialogMarketData(const ProductQuote& quote) { (void)quote; }
    virtual void PanelMarketData(const ProductQuote& quote, int32_t codeId, const std::string& source)
    {
        (void)quote, (void)codeId, (void)source;
    }
    // The panel's per-product summary row of `product`.
    virtual void UpdateSummaryRows(int flag, const std::string& product) { (void)flag, (void)product; }
    // The panel leaves its summary view when the position list wrote no row.
    virtual void LeaveSummaryIfNoPositions() {}
    virtual void RepaintPanel() {}
    virtual void UpdateAccountDialog() {}    // the account summary dialog
    virtual void RefreshProductNames() {}    // the panel, after a dictionary rebuild or the trade symbols
    virtual void NotifyMiniModeDictionary() {}
    // Times must be redrawn: the panel's time texts, the four order windows,
    // and the trade report when the hub's first report window shows it.
    virtual void RedrawTimes() {}

    // A new trade notice: the panel lists it, the status bar shows it.
    virtual void OnTradeNotice(const TradeNoticeItem& item) { (void)item; }

    // The workspace is shown once the download of a login is complete.
    virtual void ShowWorkspace() {}
};

// The hub's views made of parts that come and go: the workspace's part set
// at start-up, the order windows' part added when the module opens them.
// Every call goes to every part; a query answers true when any part does,
// the first non-null pointer, the first non-zero id or non-empty text.
class TradeViewsComposite : public IHubTradeViews {
public:
    void Add(IHubTradeViews* part);
    void Remove(IHubTradeViews* part);
    const std::vector<IHubTradeViews*>& Parts() const { return parts_; }

    uint32_t AwaitedRequestId(int kind) const override;
    void ApplyTradeSkin() override;
    void ReloadDialogTexts() override;
    void ClearOrderDialogProducts() override;
    bool OrderDialogExists() const override;
    bool IsOrderDialogVisible() const override;
    const QMR7_DATA_ORDER* OrderDialogWaitedOrder() const override;
    void CopyOrderToOrderDialog(const QMR7_DATA_ORDER* order) override;
    void OnPendingOrderResult(const QMR7_DATA_ORDER* order, int result, int modify) override;
    void OnMarketOrderResult(const QMR7_CHICANG_INDENT* row, int result) override;
    void UpdateMargin() override;
    const QMR7_DATA_ORDER* OneClickWaitedOrder() const override;
    void CopyOrderToOneClickWindow(const QMR7_DATA_ORDER* order) override;
    void OnOneClickTradeResult(const QMR7_CHICANG_INDENT* row, int result) override;
    bool IsCloseDialogVisible() const override;
    const QMR7_DATA_ORDER* CloseDialogWaitedOrder() const override;
    uint32_t CloseDialogPositionId() const override;
    void CopyOrderToCloseDialog(const QMR7_DATA_ORDER* order) override;
    void SetCloseDialogPosition(const _st_Data2_Pos& position) override;
    void SetCloseDialogDeal(const QMR7_DATA_DEAL& deal) override;
    void OnCloseResult(const _st_Data2_Pos* position, int result) override;
    bool GetCloseDialogTrade(CloseDialogTrade* out) const override;
    bool IsStopsDialogVisible() const override;
    void OnStopLossTakeProfitResult(const _st_Data2_Pos* position, int result) override;
    void OnStopsDialogPositionClosed(const _st_Data2_Pos& position) override;
    void InsertOrderList(const QMR7_DATA_ORDER& order) override;
    void UpdateOrderList(const QMR7_DATA_ORDER& order) override;
    void RemoveOrderList(const QMR7_DATA_ORDER& order) override;
    void InsertChiCangList(const QMR7_CHICANG_INDENT& row) override;
    void UpdateChiCangList(const QMR7_CHICANG_INDENT& row) override;
    void RemoveChiCangList(const QMR7_CHICANG_INDENT& row) override;
    void InsertDealList(const QMR7_DATA_DEAL& deal, bool withProfit) override;
    void ClearDayLists() override;
    void ResetPanel() override;
    QString TradePanelCell(TradePanelGrid grid, int column) const override;
    void UpdateAccountInfo() override;
    void ApplyCloseMode() override;
    void UpdateTradeLines(int32_t codeId, uint32_t id, int kind, int action) override;
    void RefreshTradeLines() override;
    void OrderDialogMarketData(const ProductQuote& quote) override;
    void CloseDialogMarketData(const ProductQuote& quote) override;
    void StopsDialogMarketData(const ProductQuote& quote) override;
    void PanelMarketData(const ProductQuote& quote, int32_t codeId, const std::string& source) override;
    void UpdateSummaryRows(int flag, const std::string& product) override;
    void LeaveSummaryIfNoPositions() override;
    void RepaintPanel() override;
    void UpdateAccountDialog() override;
    void RefreshProductNames() override;
    void NotifyMiniModeDictionary() override;
    void RedrawTimes() override;
    void OnTradeNotice(const TradeNoticeItem& item) override;
    void ShowWorkspace() override;

private:
    std::vector<IHubTradeViews*> parts_;
};
