/*
 * Moves the user's settings between the configuration object and the local store, one blob or
 * catalogue at a time. Loading falls back to defaults when there is no store, and saving then
 * writes nothing. Both are reached through the single steps object that InstallConfigStoreSteps
 * hands to the configuration.
 */
#include "data/config_store_steps.h"

#include "app/catalogues/stock_public.h"
#include "app/config_blobs/config_blob_io.h"
#include "app/config_blobs/config_steps.h"
#include "app/hotkeys/hot_key_table.h"
#include "app/lang/lang_public.h"
#include "data/market_stores.h"

void ConfigStoreSteps::LoadUserSettings(CConfig& config)
{
    IConfigStore* store = GetConfigStore();
    // Only hot keys, period order and item names are set up without a store; the other settings
    // keep what the configuration already holds.
    if (!store) {
        LoadHotKeys(config.m_hotKeys, nullptr);
        config.m_periodOrder = DefaultPeriodOrder();
        LoadItemNames(config, g_nLangIndex);
        return;
    }
    for (int type = DB_CONFIG_CATALOGUE_FIRST; type <= DB_CONFIG_CATALOGUE_LAST; ++type)
        GetStockPublic()->LoadCataloguePairs(*store, type);
    Bytes hotKeys;
    const bool haveHotKeys = ReadUserBlob(*store, DB_CONFIG_HOTKEYS, hotKeys);
    // A remainder is only logged, and the blob still goes to LoadHotKeys. A null pointer there
    // stands for no saved hot keys.
    if (haveHotKeys && hotKeys.size() % kHotKeyRecordBytes != 0)
        LogBadBlob(DB_CONFIG_HOTKEYS, "partial hot-key record ignored");
    LoadHotKeys(config.m_hotKeys, haveHotKeys ? &hotKeys : nullptr);
    LoadPeriodOrderBlob(*store, config.m_periodOrder);
    LoadItemNames(config, g_nLangIndex);
    LoadUserColorSchemes(*store, config.m_userSchemes, config.m_nSkin, config.m_colors);
    LoadFontsBlob(*store, false, config.m_fonts);
    LoadOptionsBlob(*store, config.m_options);
    LoadIndicatorNamesBlob(*store, config.m_indicatorNames);
    LoadFavouriteBlocks(GetData()->ZiXuan(), config.m_nAccountKind[2]);
}

void ConfigStoreSteps::SaveUserSettings(CConfig& config)
{
    IConfigStore* store = GetConfigStore();
    if (!store) {
        config.m_hotKeys.clear();
        return;
    }
    SaveUserColorSchemes(*store, config.m_userSchemes);
    SaveFontsBlob(*store, config.m_fonts);
    SaveOptionsBlob(*store, config.m_options);
    SaveIndicatorNamesBlob(*store, config.m_indicatorNames);
    GetStockPublic()->SaveCataloguePairs(*store, GetData()->Markets());
    SaveHotKeysBlob(*store, config.m_hotKeys);
    SavePeriodOrderBlob(*store, config.m_periodOrder);
    // Cleared only after SaveHotKeysBlob has read them, otherwise an empty table would be saved.
    config.m_hotKeys.clear();
    // Writes the larger of the two versions, so a store that carries a higher version is not
    // marked down.
    SaveConfigVersionBlob(*store, config.m_nSettingsVersion >= kCurrentSettingsVersion ? config.m_nSettingsVersion
                                                                                       : kCurrentSettingsVersion);
}

void InstallConfigStoreSteps()
{
    // Static because the configuration is given its address and calls it later.
    static ConfigStoreSteps steps;
    GetConfig()->SetStoreSteps(&steps);
}
