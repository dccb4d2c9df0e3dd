/*
 * Fills parts of a CConfig from the registered store and from the language texts. The two load
 * steps ask GetConfigStore on each call, so the store has to be registered first; without one the
 * version step answers 1 and the defaults step changes nothing. Names are derived from codes
 * already in the configuration, so LoadItemNames must run after the period order is filled, and
 * again after that list is replaced.
 */
#include "app/config_blobs/config_steps.h"

#include "app/color/color_manager.h"
#include "app/config_blobs/config_blob_io.h"
#include "app/hotkeys/hot_key_table.h"
#include "app/lang/lang_public.h"

int LoadConfigVersion(CConfig& config)
{
    IConfigStore* store = GetConfigStore();
    if (!store) {
        config.m_nStoredSettingsVersion = 0;
        config.m_nSettingsVersion = kCurrentSettingsVersion;
        return 1;
    }
    int32_t version = 0, stored = 0;
    const int result = LoadConfigVersionBlob(*store, version, stored);
    config.m_nSettingsVersion = version;
    config.m_nStoredSettingsVersion = stored;
    return result;
}

void LoadDefaultConfigBlobs(CConfig& config)
{
    IConfigStore* store = GetConfigStore();
    if (!store)
        return;
    // The colour manager has to exist before this step, since its skin is read here along with the
    // overrides.
    const CColorManager* colors = GetColorManager();
    LoadDefaultColorSchemes(*store, config.m_defaultSchemes, SchemeOverridesOfBothSkins(*colors), colors->m_nSkin,
                            config.m_colors);
    LoadFontsBlob(*store, true, config.m_fonts);
}

QString PeriodName(int32_t code)
{
    switch (code) {
    case 0: return LoadLangString(2020);
    case 35: return LoadLangString(2021);
    case 36: return LoadLangString(2073);
    case 1: return LoadLangString(2022);
    case 2: return LoadLangString(2023);
    case 3: return LoadLangString(2024);
    case 4: return LoadLangString(6119);
    // Codes 37 and 38 put their number before the same language text, so one entry serves both.
    case 37: return QStringLiteral("120") + LoadLangString(50265);
    case 38: return QStringLiteral("240") + LoadLangString(50265);
    case 5: return LoadLangString(2028);
    case 6: return LoadLangString(2029);
    case 7: return LoadLangString(2030);
    case 16: return LoadLangString(2033);
    case 17: return LoadLangString(50263);
    case 15: return LoadLangString(50264);
    default: return QStringLiteral("未知周期");
    }
}

// Modes 0 and 1 become 1 for language 1 and 0 for any other language; other modes are left alone.
void AlignNameDisplay(CConfig& config, int language)
{
    // Names follow the language (the dictionary's names of it); codes stay codes.
    if (config.m_nNameDisplay == 0 || config.m_nNameDisplay == 1)
        config.m_nNameDisplay = language == 1 ? 1 : 0;
}

void LoadItemNames(CConfig& config, int language)
{
    AlignNameDisplay(config, language);
    LoadHotKeyNames(config.m_hotKeys, HotKeyTexts{[](int id) { return LoadLangString(id); },
                                                  [](int id) { return LoadTextRes(id); }});
    for (PeriodOrderItem& item : config.m_periodOrder)
        item.name = PeriodName(item.code);
}
