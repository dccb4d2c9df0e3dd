#pragma once
// CDlgSettingStopLoseWin: the stop-loss / take-profit window of one open
// position. It shows the StopLevels model (two level boxes and edits with
// their hints and the profit at each level), sends the position's new
// levels at once through the request cycle and shows the answer on its
// result page. Titled frame, moved by its caption; the skinned base's close
// area hides it. UI thread only.
#include "orders/core/stop_levels.h"
#include "orders/core/trade_request_cycle.h"

#include "libs/controls/trade_edit.h"
#include "platform/id_timers.h"
#include "platform/window_message.h"
#include "ui/controls/png_button.h"
#include "ui/controls/skin_button.h"
#include "ui/controls/skin_dialog.h"

#include <QFont>
#include <QImage>

#include <functional>
#include <memory>

class CTradeData;

// What the window works with; tests and tools pass recording ones.
struct StopsDialogServices {
    ITradeRequestSender* sender = nullptr;
    IOrderCycleModule* module = nullptr;
    CTradeData* store = nullptr;  // null: the process-wide store
    OrderTimings timings;
    // A message box (text, caption); null shows the trading module's.
    std::function<void(const QString&, const QString&)> showMessage;
};

class CDlgSettingStopLoseWin : public platform::MessageWindow<IBaseSkinDialog>, public IOrderCycleView {
public:
    static constexpr int kTemplateId = 466;
    static constexpr int kClientWidth = 454;
    static constexpr int kClientHeight = 211;
    static constexpr int kSpinTimer = 2000;

    enum : int {
        kSubmit = 1001, kSecond = 1002, kStatus = 1003, kStopLossBox = 1005, kTakeProfitBox = 1006,
        kStopLossEdit = 4050, kTakeProfitEdit = 4051,
    };
    // Spin areas beside the edits, and the close area.
    enum : int { kStopLossUp = 201, kStopLossDown = 202, kTakeProfitUp = 203, kTakeProfitDown = 204, kCloseArea = 501 };
    enum : uint32_t {
        kMsgSubmit = platform::WM_USER + 111, kMsgSecond = platform::WM_USER + 112,
        kMsgStopLossBox = platform::WM_USER + 115, kMsgTakeProfitBox = platform::WM_USER + 116,
        kMsgStatus = platform::WM_USER + 117,
    };
    // Opening modes: the chart's dragged stop-loss or take-profit line, or none.
    static constexpr int kModeNormal = -1;

    explicit CDlgSettingStopLoseWin(StopsDialogServices services = {}, QWidget* parent = nullptr);
    ~CDlgSettingStopLoseWin() override;

    // Loads the position (false, with a message, when its product is not
    // loaded yet; nothing changes while submitting).
    bool SetPosition(const QMR7_CHICANG_INDENT& row, int mode);
    // Title, levels (mode -1), centred when hidden, shown and raised.
    void ShowDialog(int mode);
    void OnMarketData(const ProductQuote& quote);
    // The answer to the request: the updated position and 0, or no record
    // and the server's code (-2 the time-out).
    void OnStopLossTakeProfitResult(const _st_Data2_Pos* record, int code);
    // Hides the window when it shows the closed position.
    void OnPositionClosed(const _st_Data2_Pos& record);
    void ApplyTexts();
    void ApplySkin();
    void SubmitStopLossTakeProfit();

    StopLevels& Levels() { return levels_; }
    const StopLevels& Levels() const { return levels_; }
    TradeRequestCycle& Cycle() { return *cycle_; }
    const TradeRequestCycle& Cycle() const { return *cycle_; }
    int ResultCode() const { return cycle_->resultCode(); }
    const _st_Data2_Pos& ResultRecord() const { return resultRecord_; }
    CTradeEdit2* Edit(bool stopLoss) const { return stopLoss ? stopLossEdit_ : takeProfitEdit_; }
    CMySkinCheckBox* Box(bool stopLoss) const { return stopLoss ? stopLossBox_ : takeProfitBox_; }
    CPngButtonEx* SubmitButton() const { return submit_; }
    CPngButtonEx* SecondButton() const { return second_; }
    CPngButtonEx* StatusButton() const { return status_; }
    bool IsTimerActive(int id) const { return timers_.IsActive(id); }
    bool IsLevelRed(bool stopLoss) const;
    // The spin area under a point, the close area, or 0.
    int HitTest(const QPoint& pos) const;
    void OnTimer(int id);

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
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* e) override;

public:
    // Esc and the caption's close button.
    void reject() override;
    void accept() override;

private:
    friend class StopsDialogPainter;
    void CreateControls();
    void SyncEdits();
    void RefreshEditColours();
    void ShowInputControls(bool shown);
    void OnBox(bool stopLoss);
    void OnFirstButton();
    void StepLevel(bool stopLoss, bool up);
    void RepeatSpin(int area);
    void ShowMessage(const QString& text);
    void UpdateTitle();
    void Relayout();

    StopsDialogServices services_;
    StopLevels levels_;
    std::unique_ptr<TradeRequestCycle> cycle_;
    platform::IdTimers timers_;
    _st_Data2_Pos resultRecord_;
    bool held_ = false;
    bool syncing_ = false;
    QString statusText_;

    QFont font14_, font12_;
    QImage successIcon_, failureIcon_, timeoutIcon_;
    CTradeEdit2* stopLossEdit_ = nullptr;
    CTradeEdit2* takeProfitEdit_ = nullptr;
    CMySkinCheckBox* stopLossBox_ = nullptr;
    CMySkinCheckBox* takeProfitBox_ = nullptr;
    CPngButtonEx* submit_ = nullptr;
    CPngButtonEx* second_ = nullptr;
    CPngButtonEx* status_ = nullptr;
};

// The window's texts: the language library's, else the module's.
QString StopsDialogText(int id);
