/*
 * Tests the product dictionary from the encoded block to the answers it gives. Records are built,
 * encoded with the protocol's own encoder and passed to OnRecvDict, after which the tests examine
 * the stored symbols, the notices, the classification lists and the request for the first quotes.
 * The dictionary belongs to the shared data object, and it also depends on the data settings and
 * on the quote state, so the fixture resets all three around each test.
 */
#include "data/product_dictionary.h"

#include "data/data_settings.h"
#include "libs/protocol/market_records.h"
#include "platform/notice_codes.h"
#include "platform/window_message.h"
#include "tests/support/notice_recorder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstring>
#include <vector>

namespace {

using protocol::market::DictRecord;

// Gives the two flags different values so that swapped fields would show. The default mask has bit
// 0 set, which company mode 1 accepts; the traditional name repeats the simplified one unless a
// test changes it.
DictRecord Product(uint32_t id, const QString& code, uint32_t marketKey, const QString& simplified,
                   const QString& english, uint64_t mask = 1)
{
    DictRecord d;
    d.codeId = id;
    d.code = code;
    d.marketKey = marketKey;
    d.digits = 2;
    d.unit = 7;
    d.flagA = 0xA1;
    d.flagB = 0xB2;
    d.simplifiedName = simplified;
    d.traditionalName = simplified;
    d.englishName = english;
    d.companyMask = mask;
    return d;
}

QByteArray Block(const std::vector<DictRecord>& records)
{
    const QByteArray b = protocol::market::EncodeDict(records);
    // ASSERT cannot be used in a function that returns a value, so a failed encoding is reported
    // here and the test carries on.
    EXPECT_FALSE(b.isEmpty());
    return b;
}

// Points into the array's own buffer, so the array must outlive the call that uses the result.
const uint8_t* Bytes(const QByteArray& b) { return reinterpret_cast<const uint8_t*>(b.constData()); }

class ProductDictionaryTest : public ::testing::Test {
protected:
    // The order matters: GetData() installs the real requester, so the recording one has to be set
    // after it or it would be overwritten.
    void SetUp() override
    {
        SetDataSettingsForTesting(DataSettings{});
        GetData();  // the quote store installs its requester; this test records instead
        product_dictionary::SetFirstQuoteRequester([this](int32_t first, int32_t second) {
            requests.push_back({first, second});
        });
        GetState()->m_nQuoteState = 0;
    }
    void TearDown() override
    {
        // The recording lambda holds this fixture's address and must be removed before the fixture
        // is destroyed.
        product_dictionary::SetFirstQuoteRequester(nullptr);
        GetState()->m_nQuoteState = 0;  // a later test's first dictionary is not a re-login
        DestroyData();
    }
    // The block lives only for the duration of the call, so the tests that read symbols afterwards
    // also show that the dictionary keeps its own copies.
    void Receive(const std::vector<DictRecord>& records)
    {
        const QByteArray b = Block(records);
        dict().OnRecvDict(Bytes(b), static_cast<size_t>(b.size()));
    }
    CDict& dict() { return GetData()->Dict(); }
    // Returns a copy. An unknown id is reported as a failure and yields a default symbol, so the
    // comparisons that follow may fail as well.
    SymbolInfo Get(int32_t id)
    {
        SymbolInfo s;
        EXPECT_TRUE(dict().GetSymbolInfo(id, s)) << id;
        return s;
    }

    std::vector<std::pair<int32_t, int32_t>> requests;
};

TEST_F(ProductDictionaryTest, RecordDecodingTrimsNamesFallsBackToEnglishAndKeepsEveryField)
{
    // The key is given a fourth byte, 0x7F, that must be cut off, and the mask uses bit 40 to show
    // that more than the low 32 bits survive.
    DictRecord gold = Product(10, QStringLiteral("XAUUSD"), 0x040101 | 0x7F000000u, QStringLiteral("  伦敦金 "),
                              QStringLiteral(" Spot Gold "), uint64_t{1} << 40);
    // With the traditional name empty, names[1] must take the trimmed English one. The record
    // below reaches the same fallback from a name of spaces, which is empty once trimmed.
    gold.traditionalName.clear();
    DictRecord blank = Product(11, QStringLiteral("EURUSD"), 0x040101, QStringLiteral("   "), QStringLiteral("Euro"));
    Receive({gold, blank});

    const SymbolInfo g = Get(10);
    EXPECT_EQ(g.MarketKey(), 0x040101u);  // the record's fourth key byte is not part of the key
    EXPECT_EQ(g.keyPad, 0);
    EXPECT_EQ(g.digits, 2);
    EXPECT_EQ(g.unit, 7);
    EXPECT_EQ(g.flagA, 0xA1);
    EXPECT_EQ(g.flagB, 0xB2);
    EXPECT_EQ(g.companyMask, uint64_t{1} << 40);
    EXPECT_EQ(g.names[0], QStringLiteral("伦敦金"));
    EXPECT_EQ(g.names[1], QStringLiteral("Spot Gold"));
    EXPECT_EQ(g.names[2], QStringLiteral("Spot Gold"));
    EXPECT_EQ(g.name, QStringLiteral("XAUUSD"));  // no language yet: the trade name
    const SymbolInfo b = Get(11);
    EXPECT_EQ(b.names[0], QStringLiteral("Euro"));
    EXPECT_EQ(b.names[1], QStringLiteral("Euro"));

    // Switching the language rewrites the names of products already loaded; no new dictionary has
    // to arrive.
    dict().SelectNameLanguage(2);
    EXPECT_EQ(Get(10).name, QStringLiteral("Spot Gold"));
    dict().SelectNameLanguage(7);  // no such language: unchanged
    EXPECT_EQ(Get(10).name, QStringLiteral("Spot Gold"));
}

TEST_F(ProductDictionaryTest, HostileBlocksReadOnlyWholeRecordsAndTextsEndAtTheirField)
{
    QByteArray b = Block({Product(1, QStringLiteral("AAA"), 0x040101, QStringLiteral("甲"), QStringLiteral("A")),
                          Product(2, QStringLiteral("BBB"), 0x040101, QStringLiteral("乙"), QStringLiteral("B"))});
    // The code field filled to its end without a terminator.
    for (int i = 0; i < 25; ++i) {
        // After the four-byte count the code field starts at offset 18 of the first record and
        // holds 25 two-byte characters, low byte first. Filling all of them leaves no terminator,
        // so reading must stop at the field's end.
        b[4 + 18 + 2 * i] = 'Z';
        b[4 + 18 + 2 * i + 1] = 0;
    }
    // The length overrules the count: the first record is complete and is stored, the second lacks
    // ten bytes and is left out.
    b.chop(10);  // the second record is cut short; the count still says 2
    dict().OnRecvDict(Bytes(b), static_cast<size_t>(b.size()));
    EXPECT_EQ(dict().Count(), 1u);
    EXPECT_EQ(Get(1).code, QString(25, u'Z'));

    // Three bytes cannot hold the count. Such a block, like the null one, is ignored and does not
    // empty the dictionary.
    const uint8_t tiny[3] = {9, 0, 0};
    dict().OnRecvDict(tiny, sizeof tiny);
    dict().OnRecvDict(nullptr, 0);
    EXPECT_EQ(dict().Count(), 1u);
}

TEST_F(ProductDictionaryTest, ArrivalPostsItsNoticesFilesClassificationsAndRequestsTheFirstQuotesOnce)
{
    NoticeRecorder window;
    dict().AddObserver(&window);
    const std::vector<DictRecord> records = {
        Product(0x313031, QStringLiteral("101"), 0x040101, QStringLiteral("伦敦金"), QStringLiteral("Gold")),
        Product(0x313032, QStringLiteral("102"), 0x040102, QStringLiteral("伦敦银"), QStringLiteral("Silver")),
        Product(0x313033, QStringLiteral("103"), 0x040101, QStringLiteral("铂金"), QStringLiteral("Platinum")),
    };
    Receive(records);
    // Notices are posted, not delivered directly, so the window has nothing to compare until the
    // events are processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(window.codes, (std::vector<int>{platform::notice::DictionaryRebuilding,
                                              platform::notice::DictionaryRebuilt, platform::notice::DictionaryReady}));
    EXPECT_EQ(dict().ArrivalCount(), 1);
    // "101" is the configured first product; the lowest code is never the second.
    EXPECT_EQ(requests, (std::vector<std::pair<int32_t, int32_t>>{{0x313031, 0x313032}}));
    std::vector<int32_t> codes;
    ASSERT_TRUE(GetData()->FenLei().GetCodeList(0x040101, codes));
    EXPECT_EQ(codes, (std::vector<int32_t>{0x313031, 0x313033}));
    // A key whose two low bytes are zero gathers the keys beneath it: two products of 0x040101 and
    // one of 0x040102 make three.
    ASSERT_TRUE(GetData()->FenLei().GetCodeList(0x040000, codes));
    EXPECT_EQ(codes.size(), 3u);

    Receive(records);  // a second arrival asks nothing
    EXPECT_EQ(dict().ArrivalCount(), 2);
    EXPECT_EQ(requests.size(), 1u);
    // Quote state 3 makes the next arrival start the count again at 1, and with it the request for
    // the first quotes is sent a second time.
    GetState()->m_nQuoteState = 3;  // logged in again: counts as the first
    Receive(records);
    EXPECT_EQ(dict().ArrivalCount(), 1);
    EXPECT_EQ(requests.size(), 2u);

    GetData()->Clear();
    EXPECT_EQ(dict().ArrivalCount(), 0);
    EXPECT_EQ(dict().Count(), 0u);
    dict().RemoveObserver(&window);
}

TEST_F(ProductDictionaryTest, RepeatedDictionaryDoesNotDoubleContractSuffixes)
{
    // The contract suffix is added to the name while the block is loaded. It has to be built on
    // the name in the record, because building on the stored name would lengthen it with each
    // arrival.
    const DictRecord futures = Product(0x7A, QStringLiteral("CU0Z7"), 0x20302, QStringLiteral("铜"), QStringLiteral("Copper"));
    Receive({futures});
    const QString once = Get(0x7A).names[0];
    EXPECT_NE(once, QStringLiteral("铜"));
    Receive({futures});
    EXPECT_EQ(Get(0x7A).names[0], once);
}

TEST_F(ProductDictionaryTest, DefaultProducts)
{
    // The first product is the configured one if it is present and allowed, otherwise the lowest
    // allowed code. The second is the next allowed code above the lowest that is not already the
    // first; 0 means there is none. With 10, 20 and 30 and 30 configured, this gives 30 and 20.
    struct Case {
        const char* what;
        int32_t configured;
        std::vector<DictRecord> records;
        int32_t first;
        int32_t second;
    };
    const auto p = [](uint32_t id, uint64_t mask = 1) {
        return Product(id, QString::number(id), 0x040101, QStringLiteral("名"), QStringLiteral("N"), mask);
    };
    const Case cases[] = {
        {"configured and allowed", 30, {p(10), p(20), p(30)}, 30, 20},
        {"configured absent", 99, {p(10), p(20), p(30)}, 10, 20},
        {"configured not allowed", 30, {p(10), p(20), p(30, 2)}, 10, 20},
        {"lowest never second", 30, {p(10), p(30)}, 30, 0},
        {"only disallowed ones", 10, {p(10, 2), p(20, 2)}, 0, 0},
        {"empty", 10, {}, 0, 0},
    };
    for (const Case& c : cases) {
        DataSettings settings;
        settings.firstQueryId = c.configured;
        SetDataSettingsForTesting(settings);
        // Removes the products of the preceding case, so that the empty block is really tested
        // against an empty dictionary.
        dict().Clear();
        Receive(c.records);
        EXPECT_EQ(dict().GetFirstQueryCode(), c.first) << c.what;
        EXPECT_EQ(dict().GetSecondQueryCode(), c.second) << c.what;
    }
}

TEST_F(ProductDictionaryTest, FindSymbolByNameAndTheCompanyTest)
{
    Receive({Product(1, QStringLiteral("EUR/USD"), 0x040101, QStringLiteral("欧"), QStringLiteral("E")),
             Product(2, QStringLiteral("HK.50"), 0x040101, QStringLiteral("港"), QStringLiteral("H")),
             Product(3, QStringLiteral("OIL"), 0x040101, QStringLiteral("油"), QStringLiteral("O"), 2),
             Product(4, QStringLiteral("BIG"), 0x040101, QStringLiteral("大"), QStringLiteral("B"), uint64_t{1} << 40)});
    // Separators are ignored in the stored code but not in the typed text: "HK50" finds "HK.50",
    // while "HK/50" does not. Mode -2 has every bit set except bit 0, so it accepts mask 1 << 40
    // and refuses mask 1.
    struct Case {
        int64_t companyMode;
        const char* text;
        int32_t found;  // 0: none
    } cases[] = {
        {1, "EURUSD", 1}, {1, "EUR/USD", 1}, {1, "HK50", 2}, {1, "HK/50", 0}, {1, "OIL", 0},
        {2, "OIL", 3},    {1, "BIG", 0},     {-2, "BIG", 4},  {-2, "EURUSD", 0}, {1, "", 0},
    };
    for (const Case& c : cases) {
        DataSettings settings;
        settings.companyMode = c.companyMode;
        SetDataSettingsForTesting(settings);
        SymbolInfo out;
        // Preset so that a failed search can be seen to leave the output untouched.
        out.codeId = -1;
        const bool found = dict().FindSymbolByName(QString::fromUtf8(c.text), out);
        EXPECT_EQ(found, c.found != 0) << c.text << " mode " << c.companyMode;
        EXPECT_EQ(out.codeId, found ? c.found : -1) << c.text;
    }
}

TEST_F(ProductDictionaryTest, PickTradableCodeAdvancesPastTheEnd)
{
    // Product 2 has mask 2 and is refused under company mode 1, which leaves 1 and 3 to choose
    // from.
    Receive({Product(1, QStringLiteral("A"), 0x040101, QStringLiteral("甲"), QStringLiteral("A")),
             Product(2, QStringLiteral("B"), 0x040101, QStringLiteral("乙"), QStringLiteral("B"), 2),
             Product(3, QStringLiteral("C"), 0x040101, QStringLiteral("丙"), QStringLiteral("C"))});
    int index = 0;
    EXPECT_EQ(dict().PickTradableCode(index, 1), 3);  // 1 is current, 2 not allowed
    EXPECT_EQ(index, 1);
    index = 3;
    // The index goes on counting and is not brought back into range: from 3 it moves to 4 although
    // three products are loaded, and the choice wraps round to code 1.
    EXPECT_EQ(dict().PickTradableCode(index, 1), 1);
    EXPECT_EQ(index, 4);
}

TEST_F(ProductDictionaryTest, RetiredProductsAndSpreads)
{
    DictRecord retired = Product(5, QStringLiteral("OLD"), 0x040101, QString(), QStringLiteral(" Old "));
    const QByteArray b = Block({retired});
    // Retired products are kept apart from the live ones, so HasCode does not see them. Names are
    // trimmed and fall back to English as usual, but the mask of 1 in the record is stored as 0.
    dict().OnRecvPastDict(Bytes(b), static_cast<size_t>(b.size()));
    EXPECT_FALSE(dict().HasCode(5));
    SymbolInfo s;
    ASSERT_TRUE(dict().GetPastSymbolInfo(5, s));
    EXPECT_EQ(s.names[0], QStringLiteral("Old"));
    EXPECT_EQ(s.companyMask, 0u);
    // The language choice reaches the retired products too; until it is made, only the names array
    // is checked here.
    dict().SelectNameLanguage(0);
    ASSERT_TRUE(dict().GetPastSymbolInfo(5, s));
    EXPECT_EQ(s.name, QStringLiteral("Old"));

    // A block describes three groups, with their ids at offsets 0, 2 and 4 and their item counts
    // at 8, 10 and 12.
    auto spreadBlock = [](std::array<uint16_t, 3> ids, std::array<uint16_t, 3> counts) {
        std::vector<uint8_t> block(product_dictionary::kSpreadBlockSize, 0);
        for (int g = 0; g < 3; ++g) {
            std::memcpy(block.data() + 2 * g, &ids[g], 2);
            std::memcpy(block.data() + 8 + 2 * g, &counts[g], 2);
        }
        return block;
    };
    // The limit is 51 items for a group in one block. The group claiming 52 is skipped entirely,
    // so id 9 never enters the list.
    std::vector<uint8_t> first = spreadBlock({7, 8, 9}, {2, 51, 52});  // the third group claims too many
    dict().AddSpreadInfo(first.data(), first.size());
    // Items of a known id are added to those already held, which lets id 8 reach 51 + 1 = 52 over
    // two blocks. Ids keep the order of first appearance, so 5 comes last.
    std::vector<uint8_t> second = spreadBlock({8, 5, 7}, {1, 3, 1});
    dict().AddSpreadInfo(second.data(), second.size());
    EXPECT_EQ(dict().SpreadIds(), (std::vector<uint16_t>{7, 8, 5}));
    EXPECT_EQ(dict().SpreadItemCount(0), 3u);   // id 7: 2 + 1
    EXPECT_EQ(dict().SpreadItemCount(1), 52u);  // id 8: 51 + 1
    EXPECT_EQ(dict().SpreadItemCount(2), 3u);   // id 5
    dict().AddSpreadInfo(first.data(), 100);    // short block: ignored
    EXPECT_EQ(dict().SpreadItemCount(0), 3u);

    dict().Clear();
    EXPECT_FALSE(dict().GetPastSymbolInfo(5, s));
    // Clear drops the items but not the ids, so an index still refers to the same id afterwards
    // and simply reports no items.
    EXPECT_EQ(dict().SpreadItemCount(0), 0u);
    EXPECT_EQ(dict().SpreadIds().size(), 3u);  // ids are kept
}

}  // namespace
