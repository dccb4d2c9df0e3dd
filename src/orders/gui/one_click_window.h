#pragma once
// CDlgFlashTradeShow: the one-click order window. It shows a market order
// the hub prepared from a quote tile or a quick-trade panel, sends it once
// the trade delay has passed, and then shows the fill, the refusal or the
// time-out notice. Skinned, dragged by its top strip; Enter, Esc and the
// close box only hide it, and an order goes on while it is hidden. One
// order at a time: another one is refused while the first waits. UI thread.
#include "orders/core/trade_request_cycle.h"
#include "orders/gui/order_dialog.h"

#include "platform/window_message.h"
#include "trade/hub/chart_trade_actions.h"
#include "ui/controls/png_button.h"
#include "ui/controls/skin_dialog.h"

#include <QFont>
#include <QImage>

#include <array>
#include <memory>

class CDlgFlashTradeShow : public platform::MessageWindow<IBaseSkinDialog>,
                           public IOrderCycleView,
                           public IOneClickOrderWindow {
public:
    static constexpr int kTemplateId = 504;
    static constexpr int kClientWidth = 441;
    static constexpr int kClientHeight = 260;
    static constexpr int kTimeoutHeight = 350;
    static constexpr int kButtonId = 4058;
    static constexpr int kButtonWidth = 132;
    static constexpr int kButtonHeight = 28;
    static constexpr int kButtonBottomGap = 48;
    static constexpr uint32_t kMsgButton = platform::WM_USER + 111;

    enum class Page { Waiting, Fill, Refusal, Timeout };
    enum FontKind { kNormalFont = 0, kSmallFont = 1, kBoldFont = 2, kMessageFont = 3 };

    // Uses the sender, module, store and timings of `services` (the hub's,
    // the module's and the process-wide ones when null).
    explicit CDlgFlashTradeShow(OrderDialogServices services, QWidget* parent = nullptr);
    ~CDlgFlashTradeShow() override;

    // IOneClickOrderWindow: false when refused.
    bool SendOrder(const QMR7_DATA_ORDER& order) override { return ShowAndSend(&order); }
    // Takes the order and sends it after the trade delay. No order: true,
    // nothing done. While an order waits the window comes to the front,
    // shown or hidden, and the new one is refused.
    bool ShowAndSend(const QMR7_DATA_ORDER* order);
    // An answer for the awaited request (row on a fill), or -2 from the
    // time-out; a late answer replaces the time-out notice.
    void OnTradeResult(const QMR7_CHICANG_INDENT* row, int result);
    // The action button: hides the window unless an order waits.
    platform::LRESULT OnButton();
    void ReloadTexts();
    void UpdateSkin();

    bool Waiting() const { return cycle_->state() == kCycleSubmitting; }
    Page CurrentPage() const;
    TradeRequestCycle& Cycle() { return *cycle_; }
    const TradeRequestCycle& Cycle() const { return *cycle_; }
    const QMR7_DATA_ORDER& ShownOrder() const { return shown_; }
    const OrderResultFields& ResultFields() const { return result_; }
    // The fill's open time; the hub stores the position just after it
    // answers, so a time unknown then is looked up when asked.
    int64_t FillTime() const;
    CPngButtonEx* Button() const { return button_; }
    int Digits() const { return digits_; }
    const QFont& Font(FontKind kind) const { return fonts_[size_t(kind)]; }
    // The order line of the waiting and fill pages.
    QString OrderLine(uint8_t direction, double lots, const QString& name, double price, int digits) const;
    // Text colour of the pages.
    COLORREF TextColour() const;

    // IOrderCycleView.
    void LayoutForState(int state) override;
    void UpdateActionButtons() override;
    void SetStatusText(const QString& text) override;
    void Hide() override { hide(); }

    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class OneClickWindowPainter;
    void ShowResultPage();
    void RememberInputs();
    void PlaceButton();
    void ShowCentred();
    void BringToTop();
    void SetButtonText(const QString& text);
    QString ProductCode(const QString& symbol) const;

    OrderDialogServices services_;
    std::unique_ptr<TradeRequestCycle> cycle_;
    QMR7_DATA_ORDER shown_;
    OrderResultFields result_;
    int digits_ = 2;
    std::array<QFont, 4> fonts_;  // 14 normal, 12 normal, 14 bold, 12 normal
    QImage orderIcon_, refusalIcon_, timeoutIcon_;
    CPngButtonEx* button_ = nullptr;
};
