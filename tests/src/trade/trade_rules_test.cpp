// Trade status, product rules, permissions and the trade calendar, with the
// per-user OrderInfo.ini in a temporary data directory.
#include "trade_store_fixture.h"

#include "app/config/config.h"
#include "platform/app_paths.h"
#include "platform/profile_ini.h"
#include "libs/protocol/market_records.h"

#include <QDir>
#include <QTemporaryDir>

namespace {
// Gives each test its own data directory and user. The base fixture comes up first and goes down
// last, because the store it makes is in use for the whole test.
class TradeRulesTest : public TradeStoreTest {
protected:
    void SetUp() override
    {
        TradeStoreTest::SetUp();
        ASSERT_TRUE(dataDir.isValid());
        platform::SetDataDirForTesting(dataDir.path() + QLatin1Char('/'));
        ASSERT_TRUE(GetConfig()->SetCurrentUser(QStringLiteral("trader1"), QString(), 0));
        QDir().mkpath(dataDir.path() + QStringLiteral("/UserData/trader1"));
        // Drops what the profile layer kept from an earlier test, so that the first read of
        // OrderInfo.ini goes to this test's directory.
        platform::ClearProfileCache();
    }
    void TearDown() override
    {
        // Resets the path while the temporary directory still exists; the member removes the
        // directory later, when the fixture object is destroyed.
        platform::SetDataDirForTesting(QString());
        TradeStoreTest::TearDown();
    }
    QTemporaryDir dataDir;
};
}  // namespace

TEST_F(TradeRulesTest, UnknownCodeGetsTheDefaults)
{
    ProductTradeStatus r;
    // False means that no product was found, yet the record is filled all the same. A caller that
    // ignores the result works with two digits, a ratio of 10, status 404 and allowed set to 1.
    EXPECT_FALSE(store->GetTradeStatus(CodeIdFromString(QStringLiteral("ZZZ")), &r));
    EXPECT_EQ(r.digits, 2);
    EXPECT_EQ(r.pipsRatio, 10);
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.allowed, 1);
    EXPECT_EQ(GetSymbolTradeState("ZZZ"), 3);
    EXPECT_EQ(store->GetProductDigits("ZZZZ"), 5);  // the configured default
}

// The hub's batch of position and order updates works digits out once; the
// batch forgets them when the hub handles anything else, and ends with it.
TEST_F(TradeRulesTest, ABatchKeepsDigitsUntilItForgetsOrEnds)
{
    // "GLD" has no entry of its own, so its digits depend on the configuration alone: 2 while it
    // is the gold code, 5 otherwise. Switching goldCode therefore shows whether an answer was kept
    // or worked out anew.
    config.goldCode = QStringLiteral("GLD");
    store->BeginDigitsBatch();
    EXPECT_EQ(store->GetProductDigits("GLD"), 2);
    config.goldCode.clear();  // a change the batch does not see
    EXPECT_EQ(store->GetProductDigits("GLD"), 2);
    // Forgetting does not end the batch. The next call works out 5 and keeps it, which is why 5
    // still comes back after the gold code is restored; only EndDigitsBatch returns to 2.
    store->ForgetBatchDigits();
    EXPECT_EQ(store->GetProductDigits("GLD"), 5);
    config.goldCode = QStringLiteral("GLD");
    EXPECT_EQ(store->GetProductDigits("GLD"), 5);
    store->EndDigitsBatch();
    EXPECT_EQ(store->GetProductDigits("GLD"), 2);
}

TEST_F(TradeRulesTest, UnknownSilverWithAndWithoutOrderInfo)
{
    ProductTradeStatus r;
    // With no product passed in, the rule by name supplies three digits. The call reports success,
    // but allowed and valid are 0, unlike the defaults for a wholly unknown code.
    EXPECT_TRUE(ApplyProductRules(&r, nullptr, "XAGUSD"));
    EXPECT_EQ(r.digits, 3);
    EXPECT_EQ(r.allowed, 0);
    EXPECT_EQ(r.valid, 0);
    EXPECT_EQ(store->GetProductDigits("XAGUSD"), 3);
    EXPECT_EQ(store->GetProductDigits("USDJPY"), 3);
    EXPECT_EQ(store->GetProductDigits("CLWTI"), 2);
    config.goldCode = QStringLiteral("GLD");
    EXPECT_EQ(store->GetProductDigits("GLD"), 2);

    const QString file = TradeUserFilePath(QStringLiteral("OrderInfo.ini"));
    // The file is read once per session: edits behind the store show after a reset.
    platform::WriteProfileString(QStringLiteral("XAGUSD"), QStringLiteral("Digit"), QStringLiteral("4"), file);
    store->ResetSession();
    // Digit without Pips: not found, the name rule holds.
    EXPECT_TRUE(ApplyProductRules(&r, nullptr, "XAGUSD"));
    EXPECT_EQ(r.digits, 3);
    // The pair is complete now, but the session still holds what it read before, so the next call
    // gives 3. Only the reset that follows lets the 4 from the file through.
    platform::WriteProfileString(QStringLiteral("XAGUSD"), QStringLiteral("Pips"), QStringLiteral("10"), file);
    EXPECT_TRUE(ApplyProductRules(&r, nullptr, "A/XAGUSD"));
    EXPECT_EQ(r.digits, 3);
    store->ResetSession();
    // The part up to the slash is dropped before the lookup: "A/XAGUSD" finds the section XAGUSD,
    // and the trade name comes back without the prefix.
    EXPECT_TRUE(ApplyProductRules(&r, nullptr, "A/XAGUSD"));
    EXPECT_EQ(r.digits, 4);
    EXPECT_EQ(r.pipsRatio, 10);
    EXPECT_EQ(r.tradeName, QStringLiteral("XAGUSD"));
}

TEST_F(TradeRulesTest, KnownProductTakesTheSymbolAndTheDemoRuleBlocks121)
{
    SetGroup(QStringLiteral("FX01"));
    AddEntry(QStringLiteral("EURUSD"), 4, 10);
    TradeProduct* p = AddSymbol(1, QStringLiteral("EURUSD"), 5, 1);
    // Entry and symbol differ on purpose: the entry has 4 digits and a ratio of 10, the symbol 5
    // and 100. The values read below are the symbol's, so it wins over the entry.
    p->symbol->LargePipsRatio = 100;
    ProductTradeStatus r;
    EXPECT_TRUE(store->GetTradeStatus(CodeIdFromString(QStringLiteral("EURUSD")), &r));
    EXPECT_EQ(r.digits, 5);
    EXPECT_EQ(r.pipsRatio, 100);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.allowed, 1);
    EXPECT_EQ(r.displayCode, QStringLiteral("EURUSD"));
    EXPECT_EQ(GetSymbolTradeState("EURUSD"), 5);

    // The product is still found, so the call stays true; only allowed and valid fall to 0. The
    // mode is set back afterwards, which leaves the demo flag as the one difference in the checks
    // on "121".
    config.companyMode = 2;  // not offered in this client
    EXPECT_TRUE(store->GetTradeStatus(CodeIdFromString(QStringLiteral("EURUSD")), &r));
    EXPECT_EQ(r.allowed, 0);
    EXPECT_EQ(r.valid, 0);
    config.companyMode = 1;

    AddEntry(QStringLiteral("121"), 2);
    AddSymbol(2, QStringLiteral("121"), 2);
    // The comma operator runs the lookup for its effect on r, drops its result and yields
    // r.allowed. The same code gives 1 here and 0 once demo is set.
    EXPECT_EQ((store->GetTradeStatus(CodeIdFromString(QStringLiteral("121")), &r), r.allowed), 1);
    config.demo = true;
    EXPECT_EQ((store->GetTradeStatus(CodeIdFromString(QStringLiteral("121")), &r), r.allowed), 0);
}

TEST_F(TradeRulesTest, OpenAndClosePermissions)
{
    TradeProduct* fx = AddSymbol(1, QStringLiteral("EURUSD"), 5, 1);
    TradeProduct* closeOnly = AddSymbol(2, QStringLiteral("GBPUSD"), 5, 3);
    TradeProduct* contract = AddSymbol(3, QStringLiteral("CLZ8"), 2, 1);
    contract->symbol->type = 2;
    // The contract's span ends at the very second the clock is set to below. The later checks move
    // only this span, so a change in the answer for CLZ8 comes from it.
    contract->symbol->starttime = kWednesdayNoon - 100;
    contract->symbol->endtime = kWednesdayNoon;
    (void)fx;
    (void)closeOnly;
    int status = 0;
    EXPECT_FALSE(store->IsOpenAllowed("NONE", &status));
    EXPECT_EQ(status, 404);

    SetClock(kWednesdayNoon);
    EXPECT_FALSE(store->IsOpenAllowed("EURUSD", &status));  // no trading time yet
    EXPECT_EQ(status, 406);
    EXPECT_FALSE(store->IsCloseAllowed("EURUSD"));
    // Without weekly times even a fully tradable product stays at status 406, so all three get
    // them before mode and contract span are tested.
    for (uint32_t id : {1u, 2u, 3u})
        OpenAllWeek(id);

    EXPECT_TRUE(store->IsOpenAllowed("EURUSD", &status));
    EXPECT_EQ(status, 1);
    // A close-only product refuses to open and hands back its own mode, 3, as the status. Closing
    // is still allowed, so the two permissions must not be merged into one.
    EXPECT_FALSE(store->IsOpenAllowed("GBPUSD", &status));
    EXPECT_EQ(status, 3);
    EXPECT_TRUE(store->IsCloseAllowed("GBPUSD"));

    EXPECT_TRUE(store->IsOpenAllowed("CLZ8", &status));  // now equals the end: inside
    // One second before now is outside the span: opening gives 405, and closing is refused as
    // well, unlike with the close-only product.
    contract->symbol->endtime = kWednesdayNoon - 1;
    EXPECT_FALSE(store->IsOpenAllowed("CLZ8", &status));
    EXPECT_EQ(status, 405);
    EXPECT_FALSE(store->IsCloseAllowed("CLZ8"));
    contract->symbol->starttime = kWednesdayNoon;
    contract->symbol->endtime = kWednesdayNoon + 10;
    // The status pointer is optional; a caller that needs only the yes or no passes null.
    EXPECT_TRUE(store->IsOpenAllowed("CLZ8", nullptr));  // the start is inside too

    EXPECT_TRUE(IsQuoteTradable(CodeIdFromString(QStringLiteral("EURUSD")), &status));
    int enable = 0, mode = 0;
    store->GetProductModes("GBPUSD", &enable, &mode);
    EXPECT_EQ(enable, 1);
    EXPECT_EQ(mode, 3);
    store->GetProductModes("NONE", &enable, &mode);
    // An unknown product shows as enable -1, a value that a real product's 0 or 1 cannot be
    // mistaken for.
    EXPECT_EQ(enable, -1);

    // Offered, full trading, inside its time: EURUSD and CLZ8 (GBPUSD is close-only).
    AddEntry(QStringLiteral("EURUSD"), 5);
    AddEntry(QStringLiteral("GBPUSD"), 5);
    AddEntry(QStringLiteral("CLZ8"), 2);
    EXPECT_EQ(store->CountTradableProducts(), 2);
}

TEST_F(TradeRulesTest, SymbolStates)
{
    struct Case {
        uint8_t type;
        uint8_t enable;
        bool named;
        int expected;
    };
    // Type 2 needs a name: enable 1 gives 1, enable 0 or 2 gives 2, and 3 gives -1. For the other
    // types, type 0 with enable 0 and type 1 with enable 2 give 2; type 0 with enable 1, and type
    // 5, give -1.
    const Case cases[] = {{2, 1, true, 1},  {2, 0, true, 2}, {2, 2, true, 2},  {2, 3, true, -1}, {2, 1, false, -1},
                          {0, 0, true, 2},  {1, 2, true, 2}, {0, 1, true, -1}, {5, 0, true, -1}};
    for (const Case& c : cases) {
        // A new record for each row, so that a name set in one round cannot leak into the unnamed
        // case.
        QMR7_DATA_SYMBOL s;
        s.type = c.type;
        s.Enable = c.enable;
        if (c.named)
            s.Name = QStringLiteral("n");
        // The casts make a failure print numbers; a uint8_t would go to the stream as a character.
        EXPECT_EQ(ClassifySymbolState(&s), c.expected) << int(c.type) << "/" << int(c.enable);
    }
    EXPECT_EQ(ClassifySymbolState(nullptr), -1);
}

TEST_F(TradeRulesTest, TradeCalendarAtMinuteBoundsWeekdayAndIgnoredFlag)
{
    QMR7_TRADETIME_INFO t;
    t.ID = 1;
    t.SymbolID = 9;
    t.weekday = 3;  // Wednesday
    // Bounds are minutes since midnight, so the period runs from 540 to 720.
    t.startMinute = 9 * 60;
    t.endMinute = 12 * 60;
    t.Enable = 1;
    store->SetTradeTime(&t);
    EXPECT_FALSE(IsInTradeTime(9));  // before the first server time

    const int64_t nineAm = kWednesdayNoon - 3 * 3600;
    // The end minute counts in full. Minute 720 covers 12:00:00 to 12:00:59, so noon plus 59
    // seconds is inside and plus 60 is outside. The last entry is noon again one day later, where
    // only the weekday differs.
    const std::vector<std::pair<int64_t, bool>> times = {
        {nineAm - 60, false}, {nineAm, true}, {kWednesdayNoon, true}, {kWednesdayNoon + 59, true},
        {kWednesdayNoon + 60, false}, {kWednesdayNoon + 86400, false} /* Thursday */};
    for (const auto& [time, inside] : times) {
        SetClock(time);
        EXPECT_EQ(IsInTradeTime(9), inside) << time;
    }
    // Back to a moment inside the period, so that only the flags can decide. Each one is tested
    // alone: first ignored with Enable still 1, then Enable 0 with ignored cleared.
    SetClock(kWednesdayNoon);
    t.ignored = 1;
    store->SetTradeTime(&t);
    EXPECT_FALSE(IsInTradeTime(9));
    t.ignored = 0;
    t.Enable = 0;
    store->SetTradeTime(&t);
    EXPECT_FALSE(IsInTradeTime(9));

    // A trading-time id listed once; deleting it removes it from the list.
    store->DeleteTradeTime(1);
    EXPECT_TRUE(store->TradeTimes().empty());
}

TEST_F(TradeRulesTest, HolidayNowNeedsEnabledUndeletedCoveringEntry)
{
    QMR7_HOLIDAY_INFO h;
    h.ID = 1;
    // The entry covers noon plus and minus 60 seconds, and its end is included: plus 60 is a
    // holiday, plus 61 is not. The codes come as one comma-separated text, and EURUSD, which is
    // not in it, is unaffected.
    h.FromTime = kWednesdayNoon - 60;
    h.ToTime = kWednesdayNoon + 60;
    h.Enable = 1;
    h.symbols = QStringLiteral("XAUUSD,XAGUSD");
    store->SetHoliday(&h);
    EXPECT_FALSE(IsHolidayNow(QStringLiteral("XAUUSD")));  // no server time yet
    SetClock(kWednesdayNoon + 60);
    EXPECT_TRUE(IsHolidayNow(QStringLiteral("XAUUSD")));
    EXPECT_FALSE(IsHolidayNow(QStringLiteral("EURUSD")));
    SetClock(kWednesdayNoon + 61);
    EXPECT_FALSE(IsHolidayNow(QStringLiteral("XAUUSD")));
    // Noon lies inside the span again, so the deleted flag set next is the only reason for the
    // answer to turn false. The entry is sent anew under the same ID.
    SetClock(kWednesdayNoon);
    h.deleted = 1;
    store->SetHoliday(&h);
    EXPECT_FALSE(IsHolidayNow(QStringLiteral("XAUUSD")));
}

namespace {
// The store's own market side over the process's dictionary, whose search
// answers it keeps while the dictionary stays as it was.
class ProductRulesOverTheDictionary : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Removes both process-wide stores, the trade store first, so that no product or kept
        // answer from an earlier test can reach this one.
        DestroyTradeData();
        DestroyData();
        ASSERT_TRUE(dataDir.isValid());
        platform::SetDataDirForTesting(dataDir.path());
        ASSERT_TRUE(GetConfig()->SetCurrentUser(QStringLiteral("trader1"), QString(), 0));
    }
    void TearDown() override
    {
        DestroyTradeData();
        DestroyData();
        platform::SetDataDirForTesting(QString());
    }
    static protocol::market::DictRecord Record(const char* code, uint8_t digits)
    {
        protocol::market::DictRecord r;
        // The id is derived from the text, so two records for the same code carry the same id.
        // That is what makes a second Receive an update of the product rather than a new one.
        r.codeId = static_cast<uint32_t>(CodeIdFromString(QString::fromLatin1(code)));
        r.code = QString::fromLatin1(code);
        r.marketKey = 0x080301;
        r.englishName = r.code;
        r.digits = digits;
        r.companyMask = 1;
        return r;
    }
    static void Receive(const std::vector<protocol::market::DictRecord>& records)
    {
        // The records are encoded and handed to the dictionary's receive call as bytes, so they
        // take the same way in as a received block. The array must live until the call returns.
        const QByteArray block = protocol::market::EncodeDict(records);
        GetData()->Dict().OnRecvDict(reinterpret_cast<const uint8_t*>(block.constData()),
                                     static_cast<size_t>(block.size()));
    }
    // The digits are written only on a hit. After a false result the caller's variable still holds
    // the value of an earlier lookup.
    static bool Found(const char* code, int* digits = nullptr)
    {
        SymbolInfo entry;
        if (!GetTradeData()->LookupSymbolByName(QString::fromLatin1(code), entry))
            return false;
        if (digits)
            *digits = entry.digits;
        return true;
    }
    QTemporaryDir dataDir;
};
}  // namespace

// Every change to the dictionary makes a kept answer stale: a product that
// arrives after a "not found" is seen, one that leaves is not, and a new
// dictionary never inherits the answers of an old one.
TEST_F(ProductRulesOverTheDictionary, AnswersFollowEveryChangeToTheDictionary)
{
    EXPECT_EQ(GetTradeData()->GetProductDigits("XAUUSD"), 2);  // by its name
    EXPECT_FALSE(Found("XAUUSD"));
    EXPECT_FALSE(Found("XAUUSD"));  // asked again: the kept answer

    Receive({Record("XAUUSD", 4)});
    int digits = 0;
    EXPECT_TRUE(Found("XAUUSD", &digits));
    EXPECT_EQ(digits, 4);
    EXPECT_EQ(GetTradeData()->GetProductDigits("XAUUSD"), 4);

    // The product was found a moment ago with 4 digits, so an answer kept past this update would
    // still say 4 instead of 6.
    Receive({Record("XAUUSD", 6)});  // the same product again, changed
    EXPECT_TRUE(Found("XAUUSD", &digits));
    EXPECT_EQ(digits, 6);

    SymbolInfo other;
    other.codeId = CodeIdFromString(QStringLiteral("OTHER"));
    other.code = QStringLiteral("OTHER");
    // Here the change is a removal: XAUUSD must vanish although its last answer was a hit, and its
    // digits fall back from 6 to the 2 that the name rule gives.
    GetData()->Dict().SetSymbols({other});  // replaces the dictionary
    EXPECT_FALSE(Found("XAUUSD"));
    EXPECT_TRUE(Found("OTHER"));
    EXPECT_EQ(GetTradeData()->GetProductDigits("XAUUSD"), 2);

    GetData()->Dict().Clear();
    EXPECT_FALSE(Found("OTHER"));

    Receive({Record("XAUUSD", 4)});
    EXPECT_TRUE(Found("XAUUSD"));
    // The trade store lives on while the dictionary under it is replaced, so its hit for XAUUSD
    // belongs to an object that is gone. The miss below shows that this answer is not carried
    // over.
    DestroyData();  // a new, empty dictionary
    EXPECT_FALSE(Found("XAUUSD"));
    Receive({Record("LATER", 3)});
    EXPECT_TRUE(Found("LATER"));
}
