#pragma once
// The store-blob steps of CConfig::LoadUserSettings and CConfig::Clear, over
// the local store, the catalogues and the favourites.

#include "app/config/config.h"

class ConfigStoreSteps : public IConfigStoreSteps {
public:
    void LoadUserSettings(CConfig& config) override;
    void SaveUserSettings(CConfig& config) override;
};

// Registers the steps with the configuration singleton (start-up).
void InstallConfigStoreSteps();
