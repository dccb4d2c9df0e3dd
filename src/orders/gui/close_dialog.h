#pragma once
// CDlgPingCang: the close-position window. Opened on one position row, it
// shows the position's product, direction and close price, takes the lots
// to close (a part or all) and sends one market close through the request
// cycle, then shows the result page. Titled frame, moved by its caption;
// the skinned base's close zone hides it, also while it submits (the answer
// still reaches it by its awaited request id). Leaves room for the batch
// page. UI thread only.
#include "orders/core/close_order.h"
#include "orders/core/order_quotes.h"
#include "orders/core/order_ticket.h"
#include "orders/core/trade_request_cycle.h"
#include "orders/gui/order_dialog.h"

#include "trade/hub/hub_trade_views.h"

#include "libs/controls/trade_edit.h"
#include "platform/id_timers.h"
#include "platform/window_message.h"
#include "ui/controls/png_button.h"
#include "ui/controls/skin_button.h"
#include "ui/controls/skin_dialog.h"
#include "ui/grid/trade_grid_setup.h"

#include <QFont>
#include <QImage>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>

struct ProductTradeRule;
class CTradeComboboxEx;

class CDlgPingCang : public platform::MessageWindow<IBaseSkinDialog>, public IOrderCycleView {
public:
    static constexpr int kTemplateId = 1667;
    static constexpr int kClientWidth = 406;
    static constexpr int kClientHeight = 239;
    // The batch page's client size.
    static constexpr int kBatchClientWidth = 712;
    static constexpr int kBatchClientHeight = 313;
    static constexpr int kSpinTimer = 2000;

    // Control ids.
    enum : int {
        kLotsEdit = 1338, kRangeEdit = 1557, kSubmit = 1364, kSecond = 1365, kStatus = 2011,
        kRadioSell = 1501, kRadioBuy = 1502,
        // The batch page.
        kBatchList = 1376, kProductCombo = 2102, kProductMirror = 2101, kSideBuy = 1503, kSideSell = 1504,
    };
    enum : uint32_t {
        kMsgSubmit = platform::WM_USER + 222, kMsgSecond = platform::WM_USER + 223,
        kMsgStatus = platform::WM_USER + 228,
        kMsgSideBuy = platform::WM_USER + 327, kMsgSideSell = platform::WM_USER + 326,
    };
    static constexpr int kFocusTimer = 112;
    static constexpr int kBatchRangeMax = 100;
    // Batch list columns.
    enum : int { kColTick = 0, kColId = 1, kColPrice = 2, kColLots = 3, kColProfit = 4, kBatchColumns = 5 };
    // Hit areas: the close zone is 0.
    enum : int { kHitFooter = 11, kHitLotsUp = 101, kHitLotsDown = 102, kHitRangeUp = 103, kHitRangeDown = 104 };

    explicit CDlgPingCang(OrderDialogServices services, QWidget* parent = nullptr);
    ~CDlgPingCang() override;

    // Loads a position row with a close price (0 allowed) and, with
    // noAutoSubmit 0 in a quick close mode, submits at once. False (nothing
    // changed) while submitting, for a null row, or when the product is not
    // loaded yet (a message says so; the opener shows nothing).
    bool SetPosition(const QMR7_CHICANG_INDENT* row, int unused, int noAutoSubmit, double price);
    // The batch page of one product's buy (side not 0) or sell positions.
    // Ignored while a single close is submitting.
    void OpenBatchClose(const std::string& code, int side);
    // Focus to the range edit, and again once timer 112 fires.
    void FocusRangeEdit();
    // Rows and typed lots forgotten (the trade windows closing).
    void ClearBatchList();
    // The batch product's positions changed: the list follows while shown.
    void OnBatchPositionAdded(const QMR7_CHICANG_INDENT& row);
    void OnBatchPositionChanged(const QMR7_CHICANG_INDENT& row);
    void OnBatchPositionRemoved(const QMR7_CHICANG_INDENT& row);
    // Centred when hidden, shown and raised.
    void ShowDialog();
    // The busy rule's way back to a submitting window.
    void ShowWindowScrolled(bool show);

    // The answer to the close request: ignored unless submitting.
    void OnCloseResult(const _st_Data2_Pos* position, int result);
    void OnMarketData(const ProductQuote& quote);
    void ApplyTexts();
    void ApplySkin();

    // Submit in the input state, first button on the result page.
    void SubmitMarketClose();
    void OnCancelButton();
    // Esc and the caption's close box: nothing while submitting; the
    // time-out page reloads the trade lists first.
    void OnCancel();
    void reject() override { OnCancel(); }
    void StepLots(bool up);
    void StepRange(bool up);
    int HitTest(const QPoint& pos) const;
    // Notice 152 of the window's symbol.
    void ReloadSymbolRules();

    // What the hub fills while the close is answered.
    QMR7_DATA_ORDER& Acknowledgement() { return cycle_->acknowledgement(); }
    const QMR7_DATA_ORDER& Acknowledgement() const { return cycle_->acknowledgement(); }
    void SetClosedPosition(const _st_Data2_Pos& position) { closedPosition_ = position; }
    void SetClosedDeal(const QMR7_DATA_DEAL& deal);
    // The last successful close, once, for the hub's summary line.
    bool TakeCloseTrade(CloseDialogTrade* out) const;
    uint32_t PositionId() const;

    TradeRequestCycle& Cycle() { return *cycle_; }
    const TradeRequestCycle& Cycle() const { return *cycle_; }
    const OrderTicket& Ticket() const { return ticket_; }
    const QMR7_CHICANG_INDENT& Position() const { return position_; }
    const _st_Data2_Pos& ClosedPosition() const { return closedPosition_; }
    const QMR7_DATA_DEAL& ClosedDeal() const { return closedDeal_; }
    int State() const { return cycle_->state(); }
    bool SuccessFlag() const { return success_; }
    int ResultCode() const { return resultCode_; }
    // The success page's deal line: side, lots with their unit, fill price.
    QString SuccessDealText() const;
    double EstimatedProfit() const { return profit_; }
    double LotsSent() const { return lotsSent_; }
    int RangeLimit() const { return rangeLimit_; }
    bool BatchPage() const { return batch_; }
    CTradeEdit2* LotsEdit() const { return lotsEdit_; }
    CTradeEdit2* RangeEdit() const { return rangeEdit_; }
    CPngButtonEx* SubmitButton() const { return submit_; }
    CPngButtonEx* SecondButton() const { return second_; }
    CPngButtonEx* StatusButton() const { return status_; }
    CMySkinRadioButton* Radio(int id) const { return id == kRadioSell ? radios_[0] : radios_[1]; }

    // The batch page.
    CtrlDll::CGridCtrl2* BatchList() const { return batchList_; }
    CTradeComboboxEx* ProductCombo(int id) const { return id == kProductMirror ? productMirror_ : productCombo_; }
    CMySkinRadioButton* SideButton(int id) const { return id == kSideBuy ? sideButtons_[0] : sideButtons_[1]; }
    const std::string& BatchProductCode() const { return batchCode_; }
    bool BatchBuySide() const { return batchBuy_; }
    int SelectedCount() const { return selectedCount_; }
    double TotalProfit() const { return totalProfit_; }
    double BoundLow() const { return boundLow_; }
    double BoundHigh() const { return boundHigh_; }
    const std::map<uint32_t, double>& TypedLots() const { return typedLots_; }
    // The position id of a list row; 0 for the header or a row past the end.
    uint32_t BatchRowPosition(int row) const;
    bool IsBatchRowTicked(int row) const;
    // Tests: the volume rule of the product (the hub's by default).
    void SetRuleLookup(std::function<const ProductTradeRule*(const std::string& code)> lookup)
    {
        ruleLookup_ = std::move(lookup);
    }
    // Tests: the deviation switch (the hub's by default).
    void SetDeviationSwitchSource(std::function<bool()> source) { deviationSwitch_ = std::move(source); }

    // IOrderCycleView.
    void LayoutForState(int state) override;
    void UpdateActionButtons() override;
    void SetStatusText(const QString& text) override;
    void Hide() override { hide(); }

    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;

protected:
    bool IsCaptionPoint(const QPoint&) const override { return false; }
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* e) override;

private:
    friend class CloseDialogPainter;
    void CreateControls();
    void CreateBatchControls();
    CMySkinRadioButton* MakeRadio(int id, const QString& caption, uint32_t message);
    void ApplyBatchSkin();
    void SetBatchHeaderTexts();
    void LayoutBatch();
    void OnProductSelected(int index);
    void SelectSide(bool buy);
    void RefillBatchList(uint32_t leaving = 0);
    bool IsBatchProductRow(const QMR7_CHICANG_INDENT& row) const;
    void RecountSelection();
    void SumSelectedLots();
    void WriteRowProfits();
    void UpdateHeaderCheck();
    void CalcBatchPriceBounds();
    void RecomputeBatch();
    double BatchRowProfit(const QMR7_CHICANG_INDENT& row) const;
    platform::LRESULT OnGridNotify(const GridNotifyRecord& record);
    void OnGridClick(int row, int col);
    void OnGridLotsEdited(int row, int col);
    void SubmitBatchClose();
    void ScrollBatchListHome();
    void LoadSymbolRules(const TradeProduct* product);
    void LoadCaptionAndRange();
    void RecalcProfit();
    void SaveRange();
    void SubmitClose();
    void OnResultFirstButton();
    void ClearAcknowledgement();
    void UpdateControls();
    void Layout();
    void RepeatSpin(int item);
    void OnTimer(int id);
    void OnDataNotice(int code, intptr_t lParam);
    void ShowMessage(const QString& text, const QString& caption);
    const ProductTradeRule* Rule() const;
    CPelmoraDlg* Hub() const;
    bool DeviationSwitch() const;
    int CloseMode() const;
    const QMR7_DATA_SYMBOL* Symbol() const;
    double ClosePrice() const { return ClosePriceOf(ticket_.quote, position_.direction); }
    bool Timeout() const { return cycle_->state() == kCycleResult && resultCode_ == kResultTimeout; }

    OrderDialogServices services_;
    RecordingOrderQuoteSubscription noSubscription_;
    OrderTicket ticket_;
    OrderQuotes quotes_;
    std::unique_ptr<TradeRequestCycle> cycle_;
    platform::IdTimers timers_;
    std::function<const ProductTradeRule*(const std::string&)> ruleLookup_;
    std::function<bool()> deviationSwitch_;

    QMR7_CHICANG_INDENT position_;
    TradeProduct* product_ = nullptr;
    double openingPrice_ = 0;
    uint32_t symbolId_ = 0;
    int rangeLimit_ = 500;
    bool batch_ = false;
    bool success_ = true;
    int resultCode_ = 0;
    double profit_ = 0;
    double lotsSent_ = 0;
    bool held_ = false;
    QString productName_;
    // The last product and position pair seen: a new pair starts at range 100.
    std::string lastPairCode_;
    QString lastPairId_;
    _st_Data2_Pos closedPosition_;
    QMR7_DATA_DEAL closedDeal_;
    mutable bool tradePending_ = false;
    CloseDialogTrade trade_;

    std::array<QFont, 4> fonts_;  // label, title, button, radio
    std::unique_ptr<OrderResultImages> images_;
    CTradeEdit2* lotsEdit_ = nullptr;
    CTradeEdit2* rangeEdit_ = nullptr;
    CPngButtonEx* submit_ = nullptr;
    CPngButtonEx* second_ = nullptr;
    CPngButtonEx* status_ = nullptr;
    std::array<CMySkinRadioButton*, 2> radios_{};  // 1501, 1502

    // The batch page: rows keyed by position id, looked up when used.
    std::string batchCode_;
    TradeProduct* batchProduct_ = nullptr;
    bool batchBuy_ = true;
    std::map<uint32_t, double> typedLots_;
    std::set<uint32_t> tickedIds_;  // kept over refills and side switches
    int selectedCount_ = 0;
    double totalProfit_ = 0;
    double boundLow_ = 0, boundHigh_ = 0;
    QImage tickStrip_;
    CtrlDll::CGridCtrl2* batchList_ = nullptr;
    CTradeComboboxEx* productCombo_ = nullptr;   // 2102
    CTradeComboboxEx* productMirror_ = nullptr;  // 2101, disabled
    std::array<CMySkinRadioButton*, 2> sideButtons_{};  // 1503 buy, 1504 sell
};
