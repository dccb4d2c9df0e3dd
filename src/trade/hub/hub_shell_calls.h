#pragma once
// What the hub asks of the layout window, tool bar, status bar, mini mode
// and order dialogs when an account switch completes, and of the account
// list after a plain login. Declared on the hub's side; the shell and the
// trade panel implement it. Every call has a do-nothing default.
class IHubShellCalls {
public:
    virtual ~IHubShellCalls() = default;
    // After a plain login: the account joins the user's account list.
    virtual void SaveLoginAccount() {}

    // The steps of a completed account switch, in the order they run.
    virtual void ReloadToolBarButtons() {}          // load, empty the overflow, move and fit the buttons
    virtual void NotifyMainWindowTextsChanged() {}  // notice 23 to the main window
    virtual void ReloadMenusAndHotKeys() {}         // language main menu, frame menu, hot keys
    virtual void RefreshMiniMode() {}               // custom product list, repaint, account switched
    virtual void ApplyTradeSettings() {}            // the panel's trade-mode controls
    virtual void RefreshAllChartViews() {}          // and the view's refresh command
    // Shows `hours` in the status bar's time-zone combo; returns the
    // selected index, or -1 without a status bar or a selection.
    virtual int SyncTimeZoneCombo(int hours) { (void)hours; return -1; }
    // The mini-mode window's skin, after the trade windows' (the hub's RefreshTradeDialogsSkin).
    virtual void RefreshTradeDialogsSkin() {}

    // The status bar's trade notice: emptied when a session's login
    // information arrives, its product name rendered again after a
    // language or dictionary change.
    virtual void ClearStatusBarNotice() {}
    virtual void RefreshStatusBarNotice() {}
    // The main view's tick-list pages take their product again.
    virtual void RefreshTickPages() {}
    // The page's quote list asks for its page again (after the trade symbols
    // arrived: a re-login or an account switch).
    virtual void RefreshQuoteList() {}
    // The mini-mode window's product list refilled and repainted.
    virtual void RefreshMiniModeProducts() {}

    // At the switched account's login information, with its display habits.
    virtual bool MainFrameVisible() { return false; }
    virtual void ApplyDefaultPageLayout() {}
    virtual void SetAccountSwitched() {}     // the main frame's flag the login dialog reads
    virtual void ClearAccountSwitched() {}   // the same flag, when the trade windows close
    virtual void UpdateAccountModeText() {}  // the top logo's real/demo text
    // The main frame's colour scheme from the habits' theme, everywhere.
    virtual void ApplyColorScheme() {}
};
