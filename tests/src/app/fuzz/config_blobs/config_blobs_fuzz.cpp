// Feeds arbitrary bytes to every store-blob decoder: none may read past the
// input, loop on a zero size or crash.
#include "app/config_blobs/config_blobs.h"
#include "app/hotkeys/hot_key_table.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Bytes bytes(data, data + size);
    FontTable fonts{};
    DecodeFonts(bytes, fonts);
    OptionTable options{};
    DecodeOptions(bytes, options);
    IndicatorNames names;
    DecodeIndicatorNames(bytes, names);
    DecodePeriodOrder(bytes);
    std::vector<FavouriteBlock> blocks;
    if (DecodeFavourites(bytes, blocks))
        EncodeFavourites(blocks);
    DecodeCataloguePairs(bytes);
    SchemeColors colors{};
    DecodeSchemeColors(bytes, colors);
    DecodeSettingsVersion(bytes);
    HotKeyList table;
    LoadHotKeys(table, &bytes);
    FindHotKey(table, QStringLiteral("F4"));
    return 0;
}
