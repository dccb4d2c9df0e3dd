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
