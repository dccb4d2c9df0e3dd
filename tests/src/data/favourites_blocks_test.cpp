/*
 * Drives the favourites block list that GetData()->ZiXuan() returns and checks what callers depend
 * on: result codes, notices, code limits, market filtering and the saved bytes. The fixture puts
 * an in-memory blob store behind the list, so a test can count writes and read or replace the
 * stored blob. Edits go in through the list's own calls and are read back with Codes() or
 * GetBlockNames(). Config, language texts and the config store are shared by the process, so
 * whatever a test changes there has to be put back before the next one runs.
 */
#include "app/config/client_config.h"
#include "quote_store_fixture.h"
#include "tests/support/memory_config_store.h"

#include "app/config/config.h"
#include "app/config_blobs/config_blobs.h"
#include "app/config_blobs/config_store.h"
#include "app/lang/lang_public.h"
#include "libs/langtext/text_res.h"
#include "libs/langtext/text_table.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "platform/notice_codes.h"
#include "platform/profile_ini.h"

#include <numeric>

using namespace quote_test;

namespace {

using MemoryConfigStore = MemoryConfigBlobStore;  // the user's blobs in memory

const QString kFav = CZiXuan::DefaultBlockName();
const QString kHeld = CZiXuan::HeldBlockName();

class FavouritesBlocksTest : public QuoteStoreFixture {
protected:
    // The login kind is remembered because the market filter test overwrites it in the shared
    // config.
    void SetUp() override
    {
        QuoteStoreFixture::SetUp();
        SetConfigStore(&store);
        savedKind = GetConfig()->m_nAccountKind[2];
    }
    void TearDown() override
    {
        GetConfig()->m_nAccountKind[2] = savedKind;
        GetData()->ZiXuan().RemoveAll();  // no save into a store that is going
        SetConfigStore(nullptr);
        QuoteStoreFixture::TearDown();
    }
    CZiXuan& Blocks() { return GetData()->ZiXuan(); }
    std::vector<int32_t> Codes(const QString& name)
    {
        std::vector<int32_t> out;
        Blocks().GetBlockCodes(name, out);
        return out;
    }

    // The list's save path gets this object's address, so TearDown detaches it while the member
    // still exists.
    MemoryConfigStore store;
    int savedKind = 0;
};

// The codes pinned here are 0 for done, -2 unknown block, -3 name taken, -4 no room for another
// block, -5 a fixed block may not be renamed or deleted, and -6 codes may not be taken out of the
// held block.
TEST_F(FavouritesBlocksTest, EditingResultsAndNotices)
{
    NoticeWindow window;
    Blocks().AddObserver(&window);
    CZiXuan& z = Blocks();
    struct Step {
        const char* what;
        // Held as a callable so that the edit runs in the loop below, not while the table is being
        // built.
        std::function<int()> call;
        int result;
        int notice;  // 0: none
    };
    using namespace platform::notice;
    // The steps share one list, so their order matters. The two fixed blocks plus A to D make six,
    // which is why E is refused. A becomes A2, so deleting "A" afterwards gives -2. A success
    // without a change, such as adding 7 twice, sends no notice, yet removing an absent code still
    // does.
    const Step steps[] = {
        {"fixed blocks exist", [&] { return z.AddBlock(kFav); }, -3, 0},
        {"user block", [&] { return z.AddBlock("A"); }, 0, BlockListChanged},
        {"", [&] { return z.AddBlock("B"); }, 0, BlockListChanged},
        {"", [&] { return z.AddBlock("C"); }, 0, BlockListChanged},
        {"sixth", [&] { return z.AddBlock("D"); }, 0, BlockListChanged},
        {"seventh", [&] { return z.AddBlock("E"); }, -4, 0},
        {"rename fixed", [&] { return z.RenameBlock(kFav, "X"); }, -5, 0},
        {"rename held", [&] { return z.RenameBlock(kHeld, "X"); }, -5, 0},
        {"rename unknown", [&] { return z.RenameBlock("nope", "X"); }, -2, 0},
        {"rename onto a name", [&] { return z.RenameBlock("A", "B"); }, -3, 0},
        {"rename", [&] { return z.RenameBlock("A", "A2"); }, 0, BlockListChanged},
        {"delete fixed", [&] { return z.DeleteBlock(kHeld); }, -5, 0},
        {"delete unknown", [&] { return z.DeleteBlock("A"); }, -2, 0},
        {"delete", [&] { return z.DeleteBlock("D"); }, 0, BlockListChanged},
        {"add code", [&] { return z.AddCode("B", 7); }, 0, BlockProductsChanged},
        {"add it again", [&] { return z.AddCode("B", 7); }, 0, 0},
        {"add code 0", [&] { return z.AddCode("B", 0); }, 0, 0},
        {"add to unknown", [&] { return z.AddCode("nope", 7); }, -2, 0},
        {"remove absent code", [&] { return z.RemoveCode("B", 8); }, 0, BlockProductsChanged},
        {"remove from held", [&] { return z.RemoveCode(kHeld, 8); }, -6, 0},
        {"move", [&] { return z.MoveCode("B", 7, 0); }, 0, BlockProductMoved},
        {"move an absent code", [&] { return z.MoveCode("B", 9, 0); }, 0, 0},
        {"clear", [&] { return z.ClearBlock("B"); }, 0, BlockProductsChanged},
        {"clear unknown", [&] { return z.ClearBlock("nope"); }, -2, 0},
        {"set codes of unknown", [&] { return z.SetBlockCodes("nope", {1}); }, -2, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Notices left from the previous step would otherwise be counted for this one.
        window.notices.clear();
        EXPECT_EQ(s.call(), s.result);
        // Draining before the check lets queued notices arrive. The comparison is with a whole
        // vector, so a second notice fails as well as a missing one.
        Drain();
        if (s.notice)
            EXPECT_EQ(window.notices, (std::vector<Notice>{{static_cast<uint32_t>(s.notice), 0}}));
        else
            EXPECT_TRUE(window.notices.empty());
    }
    // A renamed block keeps its place: A2 stands where A was, ahead of B.
    EXPECT_EQ(z.GetBlockNames(), (std::vector<QString>{kFav, kHeld, "A2", "B", "C"}));
}

TEST_F(FavouritesBlocksTest, CodeLimitsStepsAndMoves)
{
    CZiXuan& z = Blocks();
    // ASSERT stops at the first refusal, since the next check needs exactly 50 codes in the block.
    for (int32_t c = 1; c <= 50; ++c)
        ASSERT_EQ(z.AddCode(kFav, c), 0);
    EXPECT_EQ(z.AddCode(kFav, 51), -1);
    std::vector<int32_t> many(120);
    std::iota(many.begin(), many.end(), 1);
    // The limit of 50 does not bind the held block, which takes all 120.
    EXPECT_EQ(z.SetBlockCodes(kHeld, many), 0);
    EXPECT_EQ(z.GetCount(kHeld), 120);
    // Here -1 does not mean that nothing was stored: the list is cut to what fits.
    EXPECT_EQ(z.SetBlockCodes(kFav, many), -1);
    EXPECT_EQ(z.GetCount(kFav), 50);  // the first 50 kept

    z.SetBlockCodes(kFav, {10, 20, 30});
    // Stepping wraps round at both ends: after 30, the last code, comes 10, and before 10 comes
    // 30.
    EXPECT_EQ(z.GetNextCode(kFav, 30), 10);
    EXPECT_EQ(z.GetPrevCode(kFav, 10), 30);
    EXPECT_EQ(z.GetNextCode(kFav, 99), 10);  // not in the block: the first
    // With no such block, the code passed in comes straight back.
    EXPECT_EQ(z.GetNextCode("nope", 99), 99);
    z.MoveCode(kFav, 30, 0);
    EXPECT_EQ(Codes(kFav), (std::vector<int32_t>{30, 10, 20}));
    z.MoveCode(kFav, 30, 7);  // not a position: to the end
    EXPECT_EQ(Codes(kFav), (std::vector<int32_t>{10, 20, 30}));
    // Position 3 is one past the three codes, and 0 stands for no code there.
    EXPECT_EQ(z.GetCodeAt(kFav, 3), 0);
}

TEST_F(FavouritesBlocksTest, LoginKindFiltersMarketsAndUnknownCodesGo)
{
    GetData()->Dict().SetSymbols(
        {Symbol(1, 0x80301, "A"), Symbol(2, 0x80302, "B"), Symbol(3, 0x80306, "C"), Symbol(4, 0x80303, "D")});
    // Kind 1 keeps the four markets, kind 2 drops 0x80302 and 0x80306, and kind 4 drops 0x80306
    // alone. Code 99 is not in the dictionary, has no market to judge by, and passes under each
    // kind.
    const std::pair<int, std::vector<int32_t>> kinds[] = {
        {1, {1, 2, 3, 4, 99}}, {2, {1, 4, 99}}, {4, {1, 2, 4, 99}}};
    for (const auto& [kind, kept] : kinds) {
        GetConfig()->m_nAccountKind[2] = kind;
        Blocks().SetBlockCodes(kFav, {1, 2, 3, 4, 99});
        EXPECT_EQ(Codes(kFav), kept) << "kind " << kind;
    }
    // Kind 4 is still set from the last round, so only 99 is left to drop.
    Blocks().RemoveUnknownCodes();
    EXPECT_EQ(Codes(kFav), (std::vector<int32_t>{1, 2, 4}));
}

// The layout pinned here is a 4-byte block count, then per block a name field of 25 UTF-16 units
// (50 bytes), a 4-byte code count and 4 bytes per code, low byte first. The held block is left
// out.
TEST_F(FavouritesBlocksTest, BlobOneHundredByteForByte)
{
    CZiXuan& z = Blocks();
    z.RemoveAll();
    z.AddBlock(kHeld);
    EXPECT_FALSE(z.SaveToStore());  // only the held block: nothing written
    EXPECT_EQ(store.writes, 0);

    z.AddBlock(kFav);
    z.SetBlockCodes(kHeld, {5});
    z.SetBlockCodes(kFav, {0x01020304});
    // A long name is cut to 25 units before anything else sees it.
    const QString longName = QString(24, QChar(u'x')) + QStringLiteral("\U0001F600");
    ASSERT_EQ(z.AddBlock(longName), 0);
    EXPECT_EQ(z.GetBlockNames().back(), QString(24, QChar(u'x')));  // never half a pair
    ASSERT_TRUE(z.SaveToStore());
    const Bytes& blob = store.blobs.at(DB_CONFIG_FAVOURITES);
    // The favourites record spans bytes 4 to 61: name from 4, count at 54, its one code at 58. The
    // second record starts at 62 and has no codes, giving 4 + 108 + 4 = 116.
    ASSERT_EQ(blob.size(), 4u + 54 * 2 + 4);
    EXPECT_EQ(blob[0], 2);
    EXPECT_EQ(blob[4], 0xEA);  // 自 = U+81EA
    EXPECT_EQ(blob[5], 0x81);
    EXPECT_EQ(blob[4 + 8], 0);  // four units, then zeros
    EXPECT_EQ(Bytes(blob.begin() + 54, blob.begin() + 62), (Bytes{1, 0, 0, 0, 4, 3, 2, 1}));
    EXPECT_EQ(blob[62 + 46], 'x');  // 24 units and a terminator
    EXPECT_EQ(blob[62 + 48], 0);

    // A 25-unit name fills its field, so a reader has to stop at 25 units and not search for a
    // zero.
    const QString full = QString(30, QChar(u'y'));
    z.RenameBlock(QString(24, QChar(u'x')), full);
    ASSERT_TRUE(z.SaveToStore());
    const Bytes& again = store.blobs.at(DB_CONFIG_FAVOURITES);
    EXPECT_EQ(again[62 + 48], 'y');  // 25 units, no terminator

    // Loading it back: the fixed blocks first, a stored block emptied first.
    z.RemoveAll();
    // Code 42 must vanish on load, because the stored block of this name is empty. The block
    // itself keeps its place ahead of the fixed ones.
    z.AddBlock(QString(25, QChar(u'y')));
    z.AddCode(QString(25, QChar(u'y')), 42);
    EXPECT_EQ(LoadFavouriteBlocks(z, 1), 1);
    EXPECT_EQ(z.GetBlockNames(), (std::vector<QString>{QString(25, QChar(u'y')), kFav, kHeld}));
    EXPECT_EQ(Codes(kFav), (std::vector<int32_t>{0x01020304}));
    EXPECT_TRUE(Codes(QString(25, QChar(u'y'))).empty());
    EXPECT_TRUE(Codes(kHeld).empty());
    // These kinds load nothing, but the two fixed blocks are still created.
    for (int kind : {3, 5}) {
        z.RemoveAll();
        EXPECT_EQ(LoadFavouriteBlocks(z, kind), 0);
        EXPECT_EQ(z.GetBlockNames(), (std::vector<QString>{kFav, kHeld}));
    }
    store.blobs[DB_CONFIG_FAVOURITES] = {9, 0, 0, 0};  // claims nine blocks
    z.RemoveAll();
    EXPECT_EQ(LoadFavouriteBlocks(z, 1), 0);
    EXPECT_EQ(z.GetBlockNames(), (std::vector<QString>{kFav, kHeld}));
}

TEST_F(FavouritesBlocksTest, ClearSavesOnceAndInitStartsOver)
{
    CZiXuan& z = Blocks();
    z.AddCode(kFav, 3);
    // Clear() writes the list before emptying it; a second call finds nothing to save until Init()
    // has run.
    z.Clear();
    EXPECT_EQ(store.writes, 1);
    EXPECT_TRUE(z.GetBlockNames().empty());
    z.Clear();
    EXPECT_EQ(store.writes, 1);
    z.Init();
    z.AddCode(kFav, 4);
    z.Clear();
    EXPECT_EQ(store.writes, 2);
}

TEST_F(FavouritesBlocksTest, LocalisedNameFindsTheFavouritesBlock)
{
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("en"));
    QFile texts(root.filePath(QStringLiteral("en/textres-a.txt")));
    ASSERT_TRUE(texts.open(QIODevice::WriteOnly));
    texts.write("60066\tFavourites\n");
    texts.close();
    // The folder has to be set before the old instance is dropped, so that the new one reads its
    // texts from there.
    SetLangRootDirForTesting(root.path());
    CTextRes::DestroyInstance();
    CTextRes::GetInstance()->SetLangType(2);
    const QString localised = LoadTextRes(60066);
    ASSERT_EQ(localised, QStringLiteral("Favourites"));
    CZiXuan& z = Blocks();
    EXPECT_EQ(z.AddCode(localised, 5), 0);
    EXPECT_EQ(Codes(kFav), (std::vector<int32_t>{5}));
    // Deleting does not translate the localised name and finds no such block, while renaming does
    // and meets the fixed block.
    EXPECT_EQ(z.DeleteBlock(localised), -2);
    EXPECT_EQ(z.RenameBlock(localised, "X"), -5);
    // Later tests must not keep texts that came from the temporary folder.
    CTextRes::DestroyInstance();
    SetLangRootDirForTesting(QString());
}

// The shipped text 60066 is the shipped caption of block 255 in every
// language ("blockname" for simplified Chinese, "blocknamew" otherwise), so
// the favourites tab's name reaches the favourites block.
TEST_F(FavouritesBlocksTest, ShippedFavouritesTextIsTheBlockCaptionInEveryLanguage)
{
    const QString ini = QStringLiteral(TRADER_SOURCE_DIR "/config/ziver.ini");
    int block = 0;
    // Finds which numbered entry describes block 255; that number then forms the caption's key.
    for (int n = 1; n <= 9 && block == 0; ++n)
        if (platform::ReadProfileInt(QStringLiteral("BLOCK"), QStringLiteral("blockid%1").arg(n), 0, ini) == 255)
            block = n;
    ASSERT_NE(block, 0) << "no block 255 in ziver.ini";
    SetLangRootDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/res/lang"));
    // Each round adds a new code (11, 12, 13), because adding one already present also returns 0
    // and would prove nothing.
    int code = 10;
    for (int type = 0; type < 3; ++type) {
        CTextRes::DestroyInstance();
        CTextRes::GetInstance()->SetLangType(type);
        const QString key = (type == 0 ? QStringLiteral("blockname%1") : QStringLiteral("blocknamew%1")).arg(block);
        const QString caption =
            CClientConfig::ResolveCaption(platform::ReadProfileString(QStringLiteral("BLOCK"), key, QString(), ini));
        const QString localised = LoadTextRes(60066);
        EXPECT_FALSE(caption.isEmpty()) << type;
        EXPECT_EQ(localised, caption) << "language type " << type;
        EXPECT_EQ(Blocks().AddCode(localised, ++code), 0) << type;
        EXPECT_EQ(Codes(kFav).back(), code) << type;
    }
    CTextRes::DestroyInstance();
    SetLangRootDirForTesting(QString());
}

TEST_F(FavouritesBlocksTest, TradableCountAsksTheTradeSide)
{
    GetData()->Dict().SetSymbols({Symbol(1, 0x80301, "A"), Symbol(2, 0x80301, "B")});
    Blocks().SetBlockCodes(kFav, {1, 2, 3});
    EXPECT_EQ(Blocks().GetTradableCount(kFav), 2);  // the dictionary's company test; 3 unknown
}

}  // namespace
