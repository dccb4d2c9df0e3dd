/*
 * Chooses where orders go: to the registered object if there is one, else to a static forwarder
 * built on first use.
 */
#include "chart/intraday/quick_orders.h"

#include "trade/hub/trading_module.h"

namespace {

class TradingModuleOrders : public IQuickOrders {
public:
    // The leading :: picks the global function; without it the member would call itself.
    void OpenOrderDialog(int32_t codeId, int side, double value) override { ::OpenOrderDialog(codeId, side, value); }
    bool SendQuickMarketOrder(int32_t codeId, int side, int slippage, double lots) override
    {
        return ::SendQuickMarketOrder(codeId, side, slippage, lots);
    }
};

IQuickOrders* g_orders = nullptr;

}  // namespace

IQuickOrders* QuickOrders()
{
    static TradingModuleOrders module;
    return g_orders ? g_orders : &module;
}

void SetQuickOrders(IQuickOrders* orders) { g_orders = orders; }
