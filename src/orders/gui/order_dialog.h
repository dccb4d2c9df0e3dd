#pragma once
// CDlgOdd: the order-entry window (market order, pending order, change of a
// pending order). It owns the ticket and the request cycle and only shows
// them: its controls, which of them are visible and enabled in each page,
// mode and state, their places, captions and skin, what it paints between
// them and what the pointer does. Titled frame, moved by its caption only;
// the skinned base's close box hides it. UI thread only.
#include "orders/core/order_quotes.h"
#include "orders/core/order_submission.h"
#include "orders/core/order_ticket.h"
#include "orders/core/trade_request_cycle.h"

#include "libs/controls/trade_combobox_ex.h"
#include "libs/controls/trade_edit.h"
#include "platform/id_timers.h"
#include "platform/window_message.h"
#include "ui/controls/png_button.h"
#include "ui/controls/skin_button.h"
#include "ui/controls/skin_dialog.h"

#include <QFont>
#include <QImage>

#include <array>
#include <memory>
#include <unordered_set>
#include <vector>

class CTradeData;
class CPelmoraDlg;
struct OrderResultImages;
class TradeProduct;
struct OrderDialogParams;

// What the result page shows of the last success (kept until the next one).
struct OrderResultFields {
    QString number;       // position id text, or the order id
    QString productName;  // in the UI language
    uint8_t direction = 0;  // 1 buy
    double lots = 0;
    double price = 0;
    int64_t time = 0;
    double stopLoss = 0;
    double takeProfit = 0;
    bool points = false;
    uint16_t stopLossPoints = 0;
    uint16_t takeProfitPoints = 0;
    int digits = 2;
};

// What the window works with; tests and tools pass recording ones.
struct OrderDialogServices {
    IOrderQuoteSubscription* subscription = nullptr;
    ITradeRequestSender* sender = nullptr;
    IOrderCycleModule* module = nullptr;
    CTradeData* store = nullptr;  // null: the process-wide store
    OrderTimings timings;
    // The guest session's flag; null reads the market-data state's.
    std::function<bool()> isGuest;
    // The client language code (1 English); null reads the trading module's.
    std::function<int()> languageCode;
    // A refused submission's message; null shows the trading module's box.
    std::function<void(const OrderMessage&)> showMessage;
    // The hub whose summary file the results write; null: the module's.
    CPelmoraDlg* hub = nullptr;
    // The deployment edition of the product list; null reads the configuration's.
    std::function<int()> edition;
    // The login dialog the guest's login button shows, its account list,
    // account and password emptied; null (or a null answer) when none exists.
    std::function<QWidget*()> loginDialog;
};

// The dialog's texts: the language library's, else the module's.
QString OrderDialogText(int id);

// A market fill's result fields from its position row.
OrderResultFields MarketFillFields(const CTradeData& store, const QMR7_CHICANG_INDENT& row);

class CDlgOdd : public platform::MessageWindow<IBaseSkinDialog>, public IOrderCycleView {
public:
    static constexpr int kTemplateId = 1657;
    static constexpr int kClientWidth = 406;
    static constexpr int kCollapsedHeight = 271;
    static constexpr int kExpandedHeight = 426;
    static constexpr int kSpinTimer = 2000;
    static constexpr int kHandTimer = 8010;

    // Control ids.
    enum : int {
        kPendingTypeList = 1118, kProductList = 1119, kExpiryList = 1120,
        kMarketSell = 2201, kMarketBuy = 2202, kRadioSellStop = 2203, kRadioBuyStop = 2204, kRadioSellLimit = 2205,
        kRadioBuyLimit = 2206,
        kQuickLot0 = 9001, kToggleStops = 3001, kStopLossBox = 8001, kTakeProfitBox = 8002, kPointsBox = 2233,
        kSubmit = 1362, kSecond = 1363,
    };
    // Notify messages of the controls.
    enum : uint32_t {
        kMsgSubmit = platform::WM_USER + 111, kMsgSecond = platform::WM_USER + 112,
        kMsgBuy = platform::WM_USER + 221, kMsgSell = platform::WM_USER + 222,
        kMsgStopLossBox = platform::WM_USER + 223, kMsgTakeProfitBox = platform::WM_USER + 224,
        kMsgPointsBox = platform::WM_USER + 225, kMsgToggleStops = platform::WM_USER + 226,
        kMsgBuyStop = platform::WM_USER + 227, kMsgSellStop = platform::WM_USER + 228,
        kMsgBuyLimit = platform::WM_USER + 229, kMsgSellLimit = platform::WM_USER + 230,
        kMsgStatus = platform::WM_USER + 501, kMsgLogin = platform::WM_USER + 502,
        kMsgQuickLot0 = platform::WM_USER + 601,
    };
    // Font kinds of the painted labels.
    enum FontKind { kLabelFont = 0, kTabFont = 1, kTitleFont = 2, kSmallFont = 3 };

    explicit CDlgOdd(OrderDialogServices services, QWidget* parent = nullptr);
    ~CDlgOdd() override;

    OrderTicket& Ticket() { return ticket_; }
    const OrderTicket& Ticket() const { return ticket_; }
    OrderQuotes& Quotes() { return quotes_; }
    TradeRequestCycle& Cycle() { return *cycle_; }
    const TradeRequestCycle& Cycle() const { return *cycle_; }

    // The chosen product: its rules from the symbol, the quote copy, the
    // quote subscription, the edits' ranges and texts; its list entry
    // selected when the list holds it (none selected otherwise).
    void LoadProduct(const QMR7_DATA_SYMBOL& symbol);

    // Opening for a product: false (nothing changed) for a null parameter,
    // while submitting, or for a product without a symbol record.
    bool AddProductComboBox(const OrderDialogParams* param);
    // Modify mode for a copy of a pending order: kind -1 from the panel;
    // 4, 5, 6 from a dragged chart line (price, stop-loss, take-profit).
    void OpenModifyOrder(const QMR7_DATA_ORDER* order, int kind);
    // The product list.
    void FillProductList();
    void AddProductToList(const TradeProduct& product, const std::unordered_set<uint32_t>* inSession = nullptr);
    int GetProductInsertIndex(uint32_t symbolId) const;
    void SelectProductByCode(const std::string& code);
    void OnProductSelChange();
    void AddTradableProduct(const std::string& code);
    void RebuildProductList();
    void ClearProducts();
    CTradeComboboxEx* ProductList() const { return productList_; }

    // Answers routed by the hub.
    void OnMarketOrderResult(const QMR7_CHICANG_INDENT* row, int result);
    void OnPendingOrderResult(const QMR7_DATA_ORDER* order, int result, int modify);
    const OrderResultFields& ResultFields() const { return resultFields_; }
    // The kind of the request whose result page shows (1, 3 or 4).
    int ResultKind() const { return resultKind_; }
    int DepositMode() const { return depositMode_; }
    CPngButtonEx* SubmitButton() const { return submit_; }
    // The submit and login buttons' picture: buy or sell on the input page,
    // the plain one while submitting and on the result page.
    void UpdateSubmitButtonImage();
    int SubmitImageId() const { return submitImage_; }
    CPngButtonEx* SecondButton() const { return second_; }
    // A quote from the hub; repaints when the ticket changed.
    void OnMarketData(const ProductQuote& quote);
    // Page and modify mode as the opening sets them (the ticket's page).
    void SetPage(OrderPage page);
    void SetModify(bool modify, uint32_t orderId);
    // The result page of the last answer (failure page when !success).
    void ShowResult(int resultCode, bool success);
    bool Expanded() const { return expanded_; }
    bool SuccessPage() const { return successPage_; }
    int ResultCode() const { return resultCode_; }
    // The failure page's words for the dealer's code, in the current language.
    QString FailureText() const;

    void UpdateControls();
    void UpdateWindowTitle();
    void ReloadTexts();
    void UpdateSkin();
    platform::LRESULT OnToggleStops();
    void CalcLayout();

    // Pointer.
    int HitTest(const QPoint& pos) const;
    int HoverItem() const { return m_nHotItem; }
    bool ButtonHeld() const { return held_; }
    void RepeatSpin(int item);
    void StepPriceEdit(bool up);
    void StepLots(bool up);
    void StepStopLoss(bool up);
    void StepTakeProfit(bool up);
    bool IsTimerActive(int id) const { return timers_.IsActive(id); }
    // Timers 2000 (spin repeat) and 8010.
    void OnTimer(int id);

    // Red text of an out-of-range edit (1557, 4050, 4051).
    bool IsEditOutOfRange(OrderEdit edit) const;

    // Controls by id (the status and login buttons by name).
    QWidget* Control(int id) const;
    CTradeEdit2* Edit(OrderEdit edit) const;
    CPngButtonEx* StatusButton() const { return status_; }
    CPngButtonEx* LoginButton() const { return login_; }
    CMySkinRadioButton* Radio(int id) const;
    CMySkinCheckBox* StopBox(bool takeProfit) const { return takeProfit ? takeProfitBox_ : stopLossBox_; }
    CPngButtonEx* ToggleButton() const { return toggle_; }
    int ToggleImageId() const { return toggleImage_; }
    CPngButtonEx* QuickLot(int index) const { return quickLots_[size_t(index)]; }
    const QFont& Font(FontKind kind) const;
    int TabAreaWidth() const;

    // IOrderCycleView.
    void LayoutForState(int state) override;
    void UpdateActionButtons() override;
    void SetStatusText(const QString& text) override;
    void Hide() override { hide(); }
    void RefreshInputs(bool quickLots, bool stopRanges) override;
    // The guest's login button: the login dialog, when it exists, shown with
    // its account list, account and password emptied.
    bool ShowEmptiedLoginWindow() override;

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
    friend class OrderDialogPainter;
    void CreateControls();
    void ConnectEdit(CTradeEdit2* edit, OrderEdit id);
    void SyncEdits();
    void ConfigureEdits();
    void RefreshEditColours();
    void OnDataNotice(int code, intptr_t lParam);
    void OnDirection(bool buy);
    void OnPendingType(int type);
    void OnStopBox(bool takeProfit);
    void OnSubmit();
    void SetActionButtonTexts(const QString& first, const QString& second);
    void ClearResultFields();
    void PlayResultSound(const char* file, int kind);
    CPelmoraDlg* Hub() const;
    int Edition() const;
    void SwitchTab(int item);
    void UpdateCursor();
    void ApplyRadioLooks();
    bool IsGuest() const;
    int LanguageCode() const;
    COLORREF Entry(int id) const;

    OrderDialogServices services_;
    RecordingOrderQuoteSubscription noSubscription_;
    OrderTicket ticket_;
    OrderQuotes quotes_;
    std::unique_ptr<TradeRequestCycle> cycle_;
    std::unique_ptr<OrderSubmission> submission_;
    platform::IdTimers timers_;

    bool expanded_ = false;
    bool successPage_ = true;
    int resultCode_ = 0;
    bool held_ = false;
    bool syncing_ = false;
    uint32_t modifyOrderId_ = 0;
    uint32_t symbolId_ = 0;
    int toggleImage_ = 0;
    int submitImage_ = 0;
    // The product list's symbol ids and their symbol types, in list order.
    std::vector<int> entryTypes_;
    std::unordered_set<int> listedIds_;
    OrderResultFields resultFields_;
    int resultKind_ = kRequestMarketOrder;
    int depositMode_ = 0;
    QString statusText_;

    std::array<QFont, 7> fonts_;  // button, tab, title, small, label, combo, radio
    std::unique_ptr<OrderResultImages> images_;

    CTradeComboboxEx* productList_ = nullptr;
    CTradeComboboxEx* pendingTypeList_ = nullptr;
    CTradeComboboxEx* expiryList_ = nullptr;
    std::array<CMySkinRadioButton*, 6> radios_{};  // 2201..2206
    CTradeEdit2* priceEdit_ = nullptr;
    CTradeEdit2* lotsEdit_ = nullptr;
    CTradeEdit2* stopLossEdit_ = nullptr;
    CTradeEdit2* takeProfitEdit_ = nullptr;
    std::array<CPngButtonEx*, kQuickLotSlots> quickLots_{};
    CPngButtonEx* toggle_ = nullptr;
    CMySkinCheckBox* stopLossBox_ = nullptr;
    CMySkinCheckBox* takeProfitBox_ = nullptr;
    CMySkinCheckBox* pointsBox_ = nullptr;
    CPngButtonEx* submit_ = nullptr;
    CPngButtonEx* second_ = nullptr;
    CPngButtonEx* status_ = nullptr;
    CPngButtonEx* login_ = nullptr;
};
