#pragma once
// ITradeDisclaimerDialog: the trade disclaimer the quick-trade panel shows
// before a one-click mode. The dialog belongs to the settings dialogs, which
// come later in the building order and register theirs at start-up; until
// then the trading module's question box asks instead. The dialog sets the
// user's in-memory agreement from its check box when confirmed. UI thread
// only.

class ITradeDisclaimerDialog {
public:
    virtual ~ITradeDisclaimerDialog() = default;
    // Modal; true when the user confirmed.
    virtual bool RunModal() = 0;
};

// The registered dialog, or the stand-in question when none is.
ITradeDisclaimerDialog* TradeDisclaimerDialog();
// Not owned; null restores the stand-in.
void SetTradeDisclaimerDialog(ITradeDisclaimerDialog* dialog);
