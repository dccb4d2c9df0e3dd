#pragma once
// The market-data store as the application object sees it, registered by
// the composition root (src/main.cpp).

#include "app/gui/app_services.h"

class MarketDataAppService : public IMarketDataService {
public:
    void InstallConfigStoreSteps() override;
    void PruneBarCache() override;
    void EnableData() override;
    int QuoteState() override;
    void ResetSessionMarker() override;
    void AnnounceWorkspaceShown() override;
    void DestroyData() override;
    void ClearState() override;
};
