#pragma once
// Stand-ins of the trading module's application services until the module
// is built: no session hub, no mini mode.

#include "app/gui/app_services.h"

class TradeHubStandIn : public ITradeHubService {
public:
    bool HubExists() override { return false; }
    void SendLayoutRefresh() override {}
    bool IsMiniMode() override { return false; }
    bool HasMiniModeWindow() override { return false; }
    void DeleteDataInterface() override {}
};
