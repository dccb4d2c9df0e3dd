#pragma once
// Stand-ins of the trading module's application services until the module
// is built: no session hub, no mini mode, no shared dialog resources.

#include "app/gui/app_services.h"

class TradeHubStandIn : public ITradeHubService, public ITradeDialogResources {
public:
    bool HubExists() override { return false; }
    void SendLayoutRefresh() override {}
    bool IsMiniMode() override { return false; }
    bool HasMiniModeWindow() override { return false; }
    void DeleteDataInterface() override {}
    void FreeTradeDialogResources() override {}
};
