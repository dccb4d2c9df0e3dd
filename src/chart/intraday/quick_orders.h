#pragma once
// IQuickOrders: how the side panels and the quick-trade panel hand a trade
// to the trading module: the order dialog for a product and side, or a
// one-click market order. The default forwards to the trading module's
// entry functions; tests register a recorder. UI thread only.

#include <cstdint>

class IQuickOrders {
public:
    virtual ~IQuickOrders() = default;
    // side: 0 buy, 1 sell.
    virtual void OpenOrderDialog(int32_t codeId, int side, double value) = 0;
    virtual bool SendQuickMarketOrder(int32_t codeId, int side, int slippage, double lots) = 0;
};

// The registered orders, or the trading module's when none is.
IQuickOrders* QuickOrders();
// Not owned; null restores the trading module's.
void SetQuickOrders(IQuickOrders* orders);
