#pragma once
// The configuration's store steps that need only the application core: the
// settings-version check at login, the default blobs at start-up and the
// names of hot keys and chart periods. The whole LoadUserSettings / Clear
// sequence (with the favourites and the market list) is in
// data/config_store_steps.h.

#include "app/config/config.h"

// Blob 105 at login: 1 when the stored settings predate the current version
// (the caller closes and deletes the account's store), else 0. Without a
// store the version counts as missing (1).
int LoadConfigVersion(CConfig& config);

// Start-up: the default colour schemes (with the current skin's colours) and
// the default fonts of the shipped default store.
void LoadDefaultConfigBlobs(CConfig& config);

// Product-label mode aligned with the language, hot-key names, period names.
// The product-label mode of a name (0 or 1) becomes the language's name.
void AlignNameDisplay(CConfig& config, int language);
void LoadItemNames(CConfig& config, int language);
QString PeriodName(int32_t code);
