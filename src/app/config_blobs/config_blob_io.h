#pragma once
// The configuration's load and save steps for its store blobs, over the
// registered store (config_store.h). Missing blobs leave the targets as they
// are, except the period order, which gets its default table.

#include "app/config_blobs/config_blobs.h"
#include "app/config_blobs/config_store.h"
#include "app/hotkeys/hot_key_table.h"

#include <array>
#include <cstdint>
#include <vector>

// Colours of a skin's colour table that override a default scheme of that skin.
struct SkinSchemeOverrides {
    COLORREF dialogBack = 0;     // CLR_DIALOG_BACK
    COLORREF tilePanelBack = 0;  // CLR_TILE_PANEL_BACK
    COLORREF color29 = 0;        // colour id 29
};

class CColorManager;
// Both skins' overrides as the colour table holds them.
std::array<SkinSchemeOverrides, 2> SchemeOverridesOfBothSkins(const CColorManager& colours);

// The skin a default scheme is made for: the first (id 0) is the dark one.
inline int DefaultSchemeSkin(const ColorScheme& scheme) { return scheme.id == 0 ? 0 : 1; }

// The record of a scheme list that a skin applies: the first for the dark
// skin; the third for the light one, or the second where the list has two
// (the shipped default store); null when the list has none.
const ColorScheme* SchemeRecordForSkin(const std::vector<ColorScheme>& schemes, int skin);

// 0 when the blob is missing (fonts unchanged), else 1; font 9 is then
// height -14, weight 400.
int LoadFontsBlob(IConfigStore& store, bool defaultStore, FontTable& fonts);
int SaveFontsBlob(IConfigStore& store, const FontTable& fonts);

// 0 when missing; options 1, 6, 8 and 12 become 1 after a load.
int LoadOptionsBlob(IConfigStore& store, OptionTable& options);
int SaveOptionsBlob(IConfigStore& store, const OptionTable& options);

int LoadIndicatorNamesBlob(IConfigStore& store, IndicatorNames& names);
int SaveIndicatorNamesBlob(IConfigStore& store, const IndicatorNames& names);

// Always leaves a non-empty order (the default when nothing usable is stored).
void LoadPeriodOrderBlob(IConfigStore& store, std::vector<PeriodOrderItem>& order);
void SavePeriodOrderBlob(IConfigStore& store, const std::vector<PeriodOrderItem>& order);

// Blob 101; false when the store refused it.
bool SaveHotKeysBlob(IConfigStore& store, const HotKeyList& keys);

// Returns 1 when the stored version predates kCurrentSettingsVersion (the
// caller then wipes the account's store); version becomes the current one.
int LoadConfigVersionBlob(IConfigStore& store, int32_t& version, int32_t& storedVersion);
int SaveConfigVersionBlob(IConfigStore& store, int32_t version);

int LoadUserColorSchemes(IConfigStore& store, std::vector<ColorScheme>& schemes, int32_t currentSkin,
                         SchemeColors& chartColors);
int SaveUserColorSchemes(IConfigStore& store, const std::vector<ColorScheme>& schemes);
// Each scheme takes the overrides of its own skin (bySkin[0] dark, [1]
// light); the chart colours become the current skin's scheme.
int LoadDefaultColorSchemes(IConfigStore& store, std::vector<ColorScheme>& schemes,
                            const std::array<SkinSchemeOverrides, 2>& bySkin, int currentSkin,
                            SchemeColors& chartColors);
