#pragma once
// What the trade panel's actions reach: the order windows they open, the
// store whose records they look up, the sender of cancellations, the
// message boxes, the trade disclaimer and the hub's request and link
// rules. Every member left empty takes the trading module's own.
#include <QString>

#include <cstdint>
#include <functional>

class CTradeData;
class ITradeDisclaimerDialog;
class ITradeRequestSender;
class OrderWindows;

struct PanelActionServices {
    // The module's order windows; null: no dialog opens.
    OrderWindows* orders = nullptr;
    // Null: the trade store singleton.
    CTradeData* store = nullptr;
    // Null: the hub's trade session.
    ITradeRequestSender* sender = nullptr;
    // A skinned box (text, caption, flags); answers 1 for OK. Null: the application's.
    std::function<int(const QString& text, const QString& caption, uint32_t flags)> messageBox;
    // Null: the registered disclaimer (or its stand-in question).
    ITradeDisclaimerDialog* disclaimer = nullptr;
    // The hub's one-request rule, its busy dialog, its link test (which
    // tells the user itself) and its closing of other dialogs. Null: the
    // module's small handlers; without them the order windows' own state
    // and the market-data state.
    std::function<bool()> isNoRequestBusy;
    std::function<void()> showBusyRequestDialog;
    std::function<bool()> checkTradeLinked;
    std::function<void()> closeOtherDialogs;
    // The hub's copy of the deviation switch; null: the module's hub.
    std::function<void(bool)> setHubDeviation;
};
