#pragma once
// The trading module's windows behind the entry functions and the hub: the
// status box, the message boxes and the dialog rules of the mini mode.
#include "trade/hub/session_hub.h"
#include "trade/hub/trading_module.h"

#include <QPointer>

#include <memory>

class CDlgWaiting;
class CHubStatusBox;
class QWidget;

// True for a visible top-level dialog of Qt's own classes (message, file,
// input dialogs): those are not the application's and block the mini mode.
bool IsForeignDialog(const QWidget* widget);

// The skinned scroll bars' picture, "ScrollBar.bmp" of the installation,
// with the grey colours; a missing file leaves them without a picture.
void LoadScrollBarSkin();

class TradeModuleWindows : public ITradeModuleUi, public IHubGui, public IAccountLinkingUi {
public:
    TradeModuleWindows();
    ~TradeModuleWindows() override;

    // ITradeModuleUi
    // The status box, and the mini-mode window (hidden) from the setup's
    // factory when it has one.
    void CreateWindows(CPelmoraDlg* hub) override;
    void DestroyWindows() override;
    IMiniModeWindow* MiniModeWindow() override { return miniMode_.get(); }
    IOrderWindows* OrderWindows() override { return orders_.get(); }
    // Forwarded to the order windows; nothing without them.
    void OpenOrderDialog(const OrderDialogParams& params) override;
    void OpenModifyOrder(const QMR7_DATA_ORDER& copy, int kind) override;
    void ShowStopsDialog(const QMR7_CHICANG_INDENT& copy, int kind) override;
    void ShowCloseDialog(const QMR7_CHICANG_INDENT& row) override;
    bool AnyRequestDialogSubmitting() override;
    void ShowBusyRequestDialog() override;
    void ShowMessageBox(const QString& text) override;
    void ShowQuestionBox(const QString& text, const QString& caption) override;
    bool ConfirmQuestion(const QString& text, const QString& caption) override;
    void ShowWarningBox(const QString& text, const QString& caption) override;
    bool StatusBoxVisible() override;
    void ShowStatusBoxAtRightEdge() override;
    void HideStatusBox() override;
    void RepaintStatusBox() override;
    int ForeignDialogCount() override;
    void CloseForeignDialogs() override;
    void ApplyMiniMode(bool on) override;
    void ReloadTexts() override;
    // Answered from the setup's layout window (the shell's pane manager).
    QObject* LayoutWindow() override;
    int TradePanelLayoutMode() override;
    // Answered from the trade panel CreateWindows made; nothing without one.
    ITradePanelWindow* TradePanelWindow() { return panel_.get(); }
    QObject* TradePanel() override;
    void SelectTradePanelTab(int tab) override;
    bool TradePanelVisible() override;
    void CentreTradePanelOnOwner() override;
    void ShowTradePanelScrolled() override;
    void ReadTradePanelFloatSize() override;
    void BringTradePanelToTop() override;
    void ShowTradePanelCentred() override;
    void ShowSwapReportCentred() override;
    // Forwarded to the setup's account summary; nothing without one.
    void ShowAccountDialog() override;

    // IHubGui
    void CloseTradeWindows() override;
    // Asks the layout window to close the pane (code 3, no panel).
    void CloseTradePane() override;
    void BackToLogin(int textId) override;
    void SetSvrTime(uint64_t ms) override;
    void ShowTradeWindow() override;

    // IAccountLinkingUi
    void ShowWaitingBox(bool show) override;
    void ShowMessage(const QString& text) override { ShowMessageBox(text); }
    bool AskOkCancel(const QString& text, const QString& caption) override;
    void OpenLink(const QString& url) override;

    CHubStatusBox* StatusBox() const { return statusBox_.get(); }
    CDlgWaiting* WaitingBox() const { return waitingBox_.get(); }
    // Message boxes are not run in tests; questions then answer Cancel.
    void SetModalBoxes(bool modal) { modal_ = modal; }
    const QStringList& shownTexts() const { return shownTexts_; }

private:
    std::unique_ptr<CHubStatusBox> statusBox_;
    std::unique_ptr<CDlgWaiting> waitingBox_;
    std::unique_ptr<IMiniModeWindow> miniMode_;
    std::unique_ptr<IOrderWindows> orders_;
    std::unique_ptr<ITradePanelWindow> panel_;
    // The account summary's part of the hub's trade views: its figures follow the quotes and
    // the session's reset, its colours the skin.
    struct AccountSummaryViews : IHubTradeViews {
        void UpdateAccountDialog() override;
        void ApplyTradeSkin() override;
    } accountViews_;
    CPelmoraDlg* hub_ = nullptr;
    bool modal_ = true;
    QStringList shownTexts_;
};
