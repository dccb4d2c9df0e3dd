/*
 * Pins the byte layouts of the settings blobs by encoding known tables, checking sizes and single
 * bytes, and decoding the result again. The load and save helpers run against an in-memory store
 * whose blobs the tests read and overwrite directly, which is how cut or missing records reach the
 * loaders. Bad input leads to a default, a shorter result or a refusal, depending on the kind of
 * blob.
 */
#include "app/config_blobs/config_blob_io.h"
#include "app/config_blobs/config_blobs.h"
#include "tests/support/memory_config_store.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using MemStore = MemoryConfigBlobStore;

TEST(ConfigBlobsTest, FontsRoundTripByteExactAndFixFontNine)
{
    FontTable fonts{};
    for (int i = 0; i < kFontCount; ++i) {
        // Height and weight differ per index, so records that were swapped or shifted would show
        // up in the comparisons below.
        fonts[i].lfHeight = -10 - i;
        fonts[i].lfWeight = 100 * i;
        fonts[i].lfCharSet = static_cast<uint8_t>(i);
        fonts[i].lfPitchAndFamily = 0xFE;
        fonts[i].lfFaceName[0] = u'宋';
        fonts[i].lfFaceName[31] = 0;
    }
    const Bytes bytes = EncodeFonts(fonts);
    // Ten records of 92 bytes: five 4-byte numbers, eight single-byte fields, then 32 UTF-16 units
    // of face name (20 + 8 + 64).
    ASSERT_EQ(bytes.size(), 920u);
    EXPECT_EQ(bytes[92 * 1 + 0], static_cast<unsigned char>(-11));  // height LE
    EXPECT_EQ(bytes[92 * 2 + 23], 2);                                // charset at byte 23
    EXPECT_EQ(bytes[92 + 28], 0x8B);                                 // 宋 = U+5B8B, LE
    FontTable back{};
    EXPECT_EQ(DecodeFonts(bytes, back), 10);
    EXPECT_EQ(EncodeFonts(back), bytes);

    MemStore store;
    Bytes stored = bytes;
    stored.resize(920 + 50);  // partial trailing record
    store.blobs[DB_CONFIG_FONTS] = stored;
    FontTable loaded{};
    EXPECT_EQ(LoadFontsBlob(store, false, loaded), 1);
    EXPECT_EQ(loaded[3].lfHeight, fonts[3].lfHeight);
    EXPECT_EQ(loaded[3].lfFaceName[0], fonts[3].lfFaceName[0]);
    // The loader overrides font 9: the blob holds height -19 and weight 900 for it, yet -14 and
    // 400 come back, while font 3 keeps its stored values.
    EXPECT_EQ(loaded[9].lfHeight, -14);
    EXPECT_EQ(loaded[9].lfWeight, 400);
    store.blobs.clear();
    EXPECT_EQ(LoadFontsBlob(store, false, loaded), 0);
}

TEST(ConfigBlobsTest, OptionsIndicatorNamesAndPeriodOrder)
{
    MemStore store;
    OptionTable options{};
    for (int i = 0; i < kOptionCount; ++i)
        options[i] = i * 3;
    // These four slots are stored as 0 and must load as 1, so the loader, not the saver, forces
    // them on.
    options[1] = options[6] = options[8] = options[12] = 0;
    ASSERT_EQ(SaveOptionsBlob(store, options), 1);
    ASSERT_EQ(store.blobs[DB_CONFIG_OPTIONS].size(), 200u);
    OptionTable loaded{};
    ASSERT_EQ(LoadOptionsBlob(store, loaded), 1);
    EXPECT_EQ(loaded[49], 147);
    for (int i : {1, 6, 8, 12})
        EXPECT_EQ(loaded[i], 1);

    IndicatorNames names;
    names[0] = QStringLiteral("成交量");
    // The 10240-byte blob gives 20 names 512 bytes apiece. 255 two-byte characters take 510 bytes;
    // a 256th would fill the slot and leave no room for a terminator.
    names[19] = QString(600, QChar(u'中'));  // 1200 GBK bytes: cut to whole characters
    ASSERT_EQ(SaveIndicatorNamesBlob(store, names), 1);
    const Bytes& slotBytes = store.blobs[DB_CONFIG_INDICATOR_NAMES];
    ASSERT_EQ(slotBytes.size(), 10240u);
    EXPECT_EQ(slotBytes[0], 0xB3);  // GBK of 成
    IndicatorNames back;
    ASSERT_EQ(LoadIndicatorNamesBlob(store, back), 1);
    EXPECT_EQ(back[0], names[0]);
    EXPECT_EQ(back[19], QString(255, QChar(u'中')));

    std::vector<PeriodOrderItem> order;
    LoadPeriodOrderBlob(store, order);  // missing: the default
    ASSERT_EQ(order.size(), 15u);
    int disabled = 0;
    for (const auto& p : order)
        disabled += p.enabled == 0 ? 1 : 0;
    EXPECT_EQ(disabled, 4);
    // Three entries at 8 bytes apiece make the 24 bytes expected below. The shorter list must come
    // back as three entries, not be topped up to the default 15.
    order.resize(3);
    SavePeriodOrderBlob(store, order);
    EXPECT_EQ(store.blobs[DB_CONFIG_PERIOD_ORDER].size(), 24u);
    std::vector<PeriodOrderItem> again;
    LoadPeriodOrderBlob(store, again);
    EXPECT_EQ(again.size(), 3u);
    EXPECT_EQ(again[1].code, 35);
}

TEST(ConfigBlobsTest, FavouritesRoundTripAndDamagedCountsRefused)
{
    std::vector<FavouriteBlock> blocks = {{QStringLiteral("自选板块"), {0x555255, 0x4A5055}},
                                          {QStringLiteral("empty"), {}}};
    const Bytes bytes = EncodeFavourites(blocks);
    // A 4-byte block count, then per block 50 name bytes and a 4-byte code count followed by 4
    // bytes per code. The first block has two codes, the empty one has none.
    ASSERT_EQ(bytes.size(), 4u + 54 + 8 + 54);
    EXPECT_EQ(bytes[4 + 50], 2);  // code count at byte 50 of the block
    std::vector<FavouriteBlock> back;
    ASSERT_TRUE(DecodeFavourites(bytes, back));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].name, blocks[0].name);
    EXPECT_EQ(back[0].codes, blocks[0].codes);

    struct Case {
        const char* what;
        Bytes bytes;
    };
    Bytes hugeBlocks = bytes;
    // Byte 3 is the high byte of the little-endian block count, so the count becomes 0x7F000002,
    // far more than the data can hold.
    hugeBlocks[3] = 0x7F;
    Bytes hugeCodes = bytes;
    // The code count becomes 0x40000002. Times 4 that is 0x100000008, which wraps to 8 in 32 bits,
    // exactly the real size of the codes, so a check done in 32-bit arithmetic would accept it.
    hugeCodes[4 + 53] = 0x40;
    Bytes negative = bytes;
    // Setting the top bit makes the count negative when read as a signed 32-bit number.
    negative[4 + 53] = 0x80;
    Bytes truncated(bytes.begin(), bytes.end() - 10);
    for (const Case& c : {Case{"block count", hugeBlocks}, Case{"code count", hugeCodes},
                          Case{"negative count", negative}, Case{"truncated", truncated}, Case{"short", Bytes{1, 0}}}) {
        EXPECT_FALSE(DecodeFavourites(c.bytes, back)) << c.what;
        // A refusal must also empty the output; before the first case it still holds the two
        // blocks decoded above.
        EXPECT_TRUE(back.empty()) << c.what;
    }
}

TEST(ConfigBlobsTest, CataloguePairsSchemeColorsAndVersion)
{
    const std::vector<CataloguePair> pairs = {{8, 110}, {3, 65}};
    const Bytes bytes = EncodeCataloguePairs(pairs);
    ASSERT_EQ(bytes.size(), 16u);
    Bytes partial = bytes;
    // One stray byte after two 8-byte pairs: the whole pairs are kept, in their stored order, and
    // the remainder is dropped.
    partial.push_back(9);
    EXPECT_EQ(DecodeCataloguePairs(partial), pairs);
    EXPECT_TRUE(EncodeCataloguePairs({}).empty());

    SchemeColors colors{};
    colors[0] = 0xFFFFFFFF;  // an unset colour stays as stored
    colors[59] = 0x123456;
    SchemeColors back{};
    Bytes long_ = EncodeSchemeColors(colors);
    long_.resize(long_.size() + 40, 0xEE);  // more than 60 colours: extra ignored
    EXPECT_EQ(DecodeSchemeColors(long_, back), 60);
    EXPECT_EQ(back, colors);

    EXPECT_EQ(DecodeSettingsVersion(EncodeSettingsVersion(9)), 9);
    // Two bytes are too short for the stored number, so the version reads as 0 instead of 9.
    EXPECT_EQ(DecodeSettingsVersion(Bytes{9, 0}), 0);
}

}  // namespace
