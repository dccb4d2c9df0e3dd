#pragma once
// The terminal's one order window: made on first use, opened for a product
// by its symbol name (or quote code id), fed the hub's quotes. The full
// opening rules (product list, remembered inputs, modify mode) come with the
// opening of the order dialog; this host loads the product, the side and
// the lots and shows the window. Owned by the terminal's main, after its
// application object. UI thread only.
#include "orders/gui/order_dialog.h"

#include "trade/hub/trading_module.h"

#include <memory>

class OrderDialogHost {
public:
    OrderDialogHost();
    ~OrderDialogHost();

    // False when the product is not among the tradable symbols.
    bool Open(const OrderDialogParams& params);
    void OnMarketData(const ProductQuote& quote);
    bool Exists() const { return dialog_ != nullptr; }
    bool IsVisible() const;
    CDlgOdd* Dialog() { return dialog_.get(); }

private:
    MarketDataOrderQuoteSubscription subscription_;
    std::unique_ptr<CDlgOdd> dialog_;
};
