#pragma once
// The hub's small handlers: posted texts, the product picked in the trade
// window, copy-data commands, the status box's buttons, the busy-request
// checks, the mini mode and the module's language.
#include "platform/window_message.h"

#include <QString>

class CPelmoraDlg;

// Messages the hub takes through its small handlers.
constexpr uint32_t kHubShowText = platform::WM_USER + 399;  // payload: the text (QString)
constexpr uint32_t kHubIgnored = platform::WM_USER + 400;
constexpr uint32_t kHubOpenProduct = platform::msg::TradeWindowPick;  // payload: the product's code (QString)
// To the main window when the mini mode changes: wParam 0 entered, 1 left.
constexpr uint32_t kMainMiniModeSwitched = 1470;

// Status-box buttons: the caption's close button and the six labels.
enum StatusBoxButton : int {
    kButtonNone = -1,
    kButtonClose = 0,
    kButtonTradePanel = 11,
    kButtonLabel12 = 12,
    kButtonReport = 13,
    kButtonAccount = 14,
    kButtonMiniMode = 15,
    kButtonExpand = 16,
};

class HubSmallHandlers {
public:
    explicit HubSmallHandlers(CPelmoraDlg* hub);
    ~HubSmallHandlers();

    // The hub's message hook; true when the message was one of these.
    bool OnMessage(const platform::WindowMessage& m);
    // Commands of other windows and processes; anything outside 0-5 is dropped.
    void OnCopyData(int command);
    // A release over a status-box button after a press on the box.
    void OnStatusBoxButton(int button);
    bool statusBoxExpanded() const { return expanded_; }

    // True while the type-1 quote server is up; else posts text 60754.
    bool CheckTradeLinked();
    bool IsNoRequestBusy();
    void ShowBusyRequestDialog();
    void CloseOtherDialogs();
    // 1 enters, 0 leaves the mini mode; false when entering was refused.
    bool SwitchMiniMode(int mode);
    void ApplyLanguage();
    void ReconnectWithChosenServers(bool chosenServersSet);

private:
    void OpenOrderDialogForProduct(const QString& product);

    CPelmoraDlg* hub_;
    bool expanded_ = true;
};
