#pragma once
// The order windows on a logged-in hub for the end-to-end benchmarks: their
// message boxes silent, hearing the hub's trade views while they live.
#include "orders/gui/order_windows.h"
#include "trade/hub/session_hub.h"

namespace bench {

struct OrderWindowsOnHub {
    CPelmoraDlg* hub;
    OrderWindows windows;

    explicit OrderWindowsOnHub(CPelmoraDlg* h) : hub(h), windows(h, SilentServices())
    {
        hub->AddTradeViews(&windows.Views());
    }
    ~OrderWindowsOnHub() { hub->RemoveTradeViews(&windows.Views()); }

    // The order dialog opened on params with the product's prices and 0.10
    // lots, ready for Enter.
    CDlgOdd& PrepareOrder(const OrderDialogParams& params, const ProductQuote& quote)
    {
        windows.OpenOrderDialog(params);
        windows.OrderDialogMarketData(quote);
        CDlgOdd& dlg = windows.OrderDialog();
        dlg.Edit(OrderEdit::Lots)->setText(QStringLiteral("0.10"));
        return dlg;
    }
    OrderWindowsOnHub(const OrderWindowsOnHub&) = delete;
    OrderWindowsOnHub& operator=(const OrderWindowsOnHub&) = delete;

    static OrderDialogServices SilentServices()
    {
        OrderDialogServices services;
        services.showMessage = [](const OrderMessage&) {};
        return services;
    }
};

}  // namespace bench
