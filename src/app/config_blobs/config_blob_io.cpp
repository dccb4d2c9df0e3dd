/*
 * Moves configuration tables between memory and a store, with the matching encode and decode
 * functions turning them into bytes and back. Several loaders return 0 before touching their
 * target when the blob is missing, and some force fixed values after decoding. Colour schemes are
 * stored as one named blob each, so their loaders first list the entries and then read them by
 * name, stopping at the first failure. Default schemes are also recoloured with overrides the
 * caller supplies, which SchemeOverridesOfBothSkins can collect.
 */
#include "app/config_blobs/config_blob_io.h"

#include "app/color/color_manager.h"

int LoadFontsBlob(IConfigStore& store, bool defaultStore, FontTable& fonts)
{
    Bytes bytes;
    if (!(defaultStore ? ReadDefaultBlob(store, DB_CONFIG_FONTS, bytes) : ReadUserBlob(store, DB_CONFIG_FONTS, bytes)))
        return 0;
    // A size that is not a whole number of records is only logged; decoding still goes ahead.
    if (bytes.size() % kLogFontBytes != 0)
        LogBadBlob(DB_CONFIG_FONTS, "partial font record ignored");
    DecodeFonts(bytes, fonts);
    // Set after decoding, so the stored height and weight of font 9 have no effect. A negative
    // lfHeight asks for character height rather than cell height.
    fonts[9].lfHeight = -14;
    fonts[9].lfWeight = 400;
    return 1;
}

int SaveFontsBlob(IConfigStore& store, const FontTable& fonts) { return WriteUserBlob(store, DB_CONFIG_FONTS, EncodeFonts(fonts)); }

int LoadOptionsBlob(IConfigStore& store, OptionTable& options)
{
    Bytes bytes;
    if (!ReadUserBlob(store, DB_CONFIG_OPTIONS, bytes))
        return 0;
    DecodeOptions(bytes, options);
    // Has to follow the decoding, or a stored 0 would win. A 0 saved for one of these options
    // therefore reads back as 1.
    for (int i : {1, 6, 8, 12})
        options[static_cast<size_t>(i)] = 1;
    return 1;
}

int SaveOptionsBlob(IConfigStore& store, const OptionTable& options)
{
    return WriteUserBlob(store, DB_CONFIG_OPTIONS, EncodeOptions(options));
}

int LoadIndicatorNamesBlob(IConfigStore& store, IndicatorNames& names)
{
    Bytes bytes;
    if (!ReadUserBlob(store, DB_CONFIG_INDICATOR_NAMES, bytes))
        return 0;
    DecodeIndicatorNames(bytes, names);
    return 1;
}

int SaveIndicatorNamesBlob(IConfigStore& store, const IndicatorNames& names)
{
    return WriteUserBlob(store, DB_CONFIG_INDICATOR_NAMES, EncodeIndicatorNames(names));
}

void LoadPeriodOrderBlob(IConfigStore& store, std::vector<PeriodOrderItem>& order)
{
    order.clear();
    Bytes bytes;
    if (ReadUserBlob(store, DB_CONFIG_PERIOD_ORDER, bytes))
        order = DecodePeriodOrder(bytes);
    // A blob that decodes to nothing is treated like a missing one.
    if (order.empty())
        order = DefaultPeriodOrder();
}

void SavePeriodOrderBlob(IConfigStore& store, const std::vector<PeriodOrderItem>& order)
{
    // An empty order is not written, so the previously stored one stays.
    if (!order.empty())
        WriteUserBlob(store, DB_CONFIG_PERIOD_ORDER, EncodePeriodOrder(order));
}

bool SaveHotKeysBlob(IConfigStore& store, const HotKeyList& keys)
{
    return WriteUserBlob(store, DB_CONFIG_HOTKEYS, EncodeHotKeys(keys)) != 0;
}

int LoadConfigVersionBlob(IConfigStore& store, int32_t& version, int32_t& storedVersion)
{
    Bytes bytes;
    ReadUserBlob(store, DB_CONFIG_VERSION, bytes);
    // Both start equal; storedVersion keeps what was decoded while version may be raised below. A
    // stored version above the current one is kept and gives 0.
    storedVersion = version = DecodeSettingsVersion(bytes);
    if (version < kCurrentSettingsVersion) {
        version = kCurrentSettingsVersion;
        return 1;
    }
    return 0;
}

int SaveConfigVersionBlob(IConfigStore& store, int32_t version)
{
    return WriteUserBlob(store, DB_CONFIG_VERSION, EncodeSettingsVersion(version));
}

// The list is emptied even when the result is 0, and a failure midway leaves the schemes read so
// far in it. If no scheme has the current skin, chartColors stays unchanged and the result is
// still 1.
int LoadUserColorSchemes(IConfigStore& store, std::vector<ColorScheme>& schemes, int32_t currentSkin,
                         SchemeColors& chartColors)
{
    schemes.clear();
    std::vector<_LayoutInfo> entries;
    store.LoadUserAllLayoutBlobInfo(DB_CONFIG_COLOR_SCHEME, entries);
    if (entries.empty())
        return 0;
    for (const _LayoutInfo& entry : entries) {
        Bytes bytes;
        if (!ReadUserLayoutBlob(store, DB_CONFIG_COLOR_SCHEME, entry.name, bytes))
            return 0;
        ColorScheme scheme;
        scheme.name = entry.name;
        DecodeSchemeColors(bytes, scheme.colors);
        scheme.skin = entry.first;
        scheme.flag = entry.second;
        // With several schemes of the same skin, the last one listed supplies the chart colours.
        if (scheme.skin == currentSkin)
            chartColors = scheme.colors;
        schemes.push_back(std::move(scheme));
    }
    return 1;
}

int SaveUserColorSchemes(IConfigStore& store, const std::vector<ColorScheme>& schemes)
{
    for (const ColorScheme& s : schemes) {
        const Bytes bytes = EncodeSchemeColors(s.colors);
        // The first refused scheme ends the save; those before it have already been handed to the
        // store.
        if (!store.SavUserLayoutBlobInfo(DB_CONFIG_COLOR_SCHEME, s.name, s.skin, s.flag, bytes.data(),
                                         static_cast<int>(bytes.size())))
            return 0;
    }
    return 1;
}

std::array<SkinSchemeOverrides, 2> SchemeOverridesOfBothSkins(const CColorManager& colours)
{
    std::array<SkinSchemeOverrides, 2> result;
    for (const int skin : {0, 1}) {
        SkinSchemeOverrides& o = result[static_cast<size_t>(skin)];
        o.dialogBack = colours.GetColor(CLR_DIALOG_BACK, skin);
        o.tilePanelBack = colours.GetColor(CLR_TILE_PANEL_BACK, skin);
        o.color29 = colours.GetColor(29, skin);
    }
    return result;
}

const ColorScheme* SchemeRecordForSkin(const std::vector<ColorScheme>& schemes, int skin)
{
    // For skin 1, three records give index 2 and two give index 1. A single record also gives
    // index 1, which is past the end, hence null. The returned pointer goes into the list and is
    // valid only until the list changes.
    const size_t record = skin != 1 ? 0 : schemes.size() > 2 ? 2 : 1;
    return record < schemes.size() ? &schemes[record] : nullptr;
}

// Unlike the user's schemes, an empty list is no failure here: the result is 1 and chartColors is
// untouched.
int LoadDefaultColorSchemes(IConfigStore& store, std::vector<ColorScheme>& schemes,
                            const std::array<SkinSchemeOverrides, 2>& bySkin, int currentSkin,
                            SchemeColors& chartColors)
{
    schemes.clear();
    std::vector<_LayoutInfo> entries;
    store.LoadDefaultAllLayoutBlobInfo(DB_CONFIG_COLOR_SCHEME, entries);
    for (const _LayoutInfo& entry : entries) {
        Bytes bytes;
        if (!ReadDefaultLayoutBlob(store, DB_CONFIG_COLOR_SCHEME, entry.name, bytes))
            return 0;
        ColorScheme scheme;
        scheme.name = entry.name;
        scheme.id = entry.first;
        DecodeSchemeColors(bytes, scheme.colors);
        SchemeColors& c = scheme.colors;
        // Depends on the id set above and yields only 0 or 1, which keeps the index into bySkin in
        // range.
        const int skin = DefaultSchemeSkin(scheme);
        const SkinSchemeOverrides& o = bySkin[static_cast<size_t>(skin)];
        c[0] = o.dialogBack;
        c[24] = c[28] = o.tilePanelBack;
        c[30] = o.color29;
        // The tick lists' time column: light grey vanishes on the light
        // skin's white lists, which keep their scheme's own colour.
        if (skin == 0)
            c[5] = 0xD6D6D6;
        // COLORREF holds blue, green, red from high to low byte, so 0x38BC6C is red 108, green
        // 188, blue 56, a green, and 0x5543FF below is red 255, green 67, blue 85.
        c[8] = c[35] = 0x38BC6C;
        c[9] = c[37] = 0x5543FF;
        schemes.push_back(std::move(scheme));
    }
    // Runs after the recolouring so the chart gets the overridden colours. A light skin with just
    // one scheme falls back to that first scheme.
    if (const ColorScheme* current = SchemeRecordForSkin(schemes, currentSkin))
        chartColors = current->colors;
    else if (!schemes.empty())
        chartColors = schemes.front().colors;
    return 1;
}
