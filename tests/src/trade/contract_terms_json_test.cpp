// The contract terms text: the full text of a fixture product, the
// stop distance by pips ratio, trading-time lines around midnight and the
// members that depend on the product.
#include "trade/hub/contract_terms_json.h"

#include "trade_store_fixture.h"

#include "libs/langtext/text_res.h"
#include "tests/support/shipped_text_tables.h"

#include <json/reader.h>

#include <memory>
#include <sstream>

namespace {

// One product, EURUSD with symbol id 7, is put both in the dictionary and in the store, because
// the text draws on both. Texts come out as their ids, so a test sees which text was chosen
// without loading a language table.
class ProductSpecJsonTest : public TradeStoreTest {
protected:
    void SetUp() override
    {
        TradeStoreTest::SetUp();
        // The dictionary entry carries the display name, which comes out as showName; the store's
        // symbol added below carries the currencies and contract size.
        SymbolInfo& entry = AddEntry(QStringLiteral("EURUSD"), 5);
        entry.name = QStringLiteral("欧元美元");
        product = AddSymbol(7, QStringLiteral("EURUSD"), 5, 1, 100000, QStringLiteral("EUR"), QStringLiteral("USD"));
        ASSERT_NE(product, nullptr);
        codeId = CodeIdFromString(QStringLiteral("EURUSD"));
        // Every text its id, but the stop distance's format keeps a place for the number.
        settings.text = [](int id) { return id == 70200 ? QStringLiteral("%1 pt") : QStringLiteral("T%1").arg(id); };
        settings.formatTime = &FormatDisplayTime;
    }

    // Valid only while product->symbol is set; the unknown-product test clears it and therefore
    // calls the builder directly from then on.
    QMR7_DATA_SYMBOL& Symbol() { return *product->symbol; }

    // Start and end are minutes of the day and day 0 is Sunday, all before the time zone shift:
    // day 1, 480 to 1020 is Monday 08:00 to 17:00.
    void AddSession(uint32_t id, uint8_t day, uint16_t start, uint16_t end, uint32_t symbolId = 7)
    {
        QMR7_TRADETIME_INFO t;
        t.ID = id;
        t.SymbolID = symbolId;
        t.weekday = day;
        t.startMinute = start;
        t.endMinute = end;
        t.Enable = 1;
        store->SetTradeTime(&t);
    }

    // Builds the text anew on every call, so a change to the symbol, dictionary or settings shows
    // in the next call. A function that returns a value cannot use ASSERT, so a missing text is
    // parsed as an empty string, fails both expectations and leaves a null root.
    Json::Value Parsed()
    {
        const std::optional<std::string> text = BuildProductSpecJson(*store, codeId, settings);
        EXPECT_TRUE(text.has_value());
        Json::Value root;
        std::istringstream in(text.value_or(std::string()));
        std::string errors;
        EXPECT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &root, &errors)) << errors;
        return root;
    }

    TradeProduct* product = nullptr;
    int32_t codeId = 0;
    ProductSpecSettings settings;
};

// Compares the whole text, so key order, number formats and layout count as well as the values.
TEST_F(ProductSpecJsonTest, FixtureProductGivesTheStyledSortedText)
{
    QMR7_DATA_SYMBOL& s = Symbol();
    s.StopLevel = 30;
    s.spread = 0;
    s.carried220 = QStringLiteral("USD");
    s.marginInitial = 1000;
    s.marginHedged = 500;
    s.marginMaintenance = 800;
    s.marginStopOut = 300;
    // The order is initial, maintenance, stop-out, as the expected text shows. The margin amounts
    // all differ, so a mix-up between members would change the result.
    s.holidayMargin = {2000, 1600, 600};
    s.holidayHedged = 1000;
    s.specialMargin = {3000, 2400, 900};
    s.specialHedged = 1500;
    s.minVolume = 0.01;
    s.maxVolume = 50;
    s.volumeStep = 0.01;
    // With this interest type the rates print with two decimals and a percent sign: -1.25 becomes
    // "-1.25%".
    s.interestType = 1;
    s.buyInterest = -1.25;
    s.sellInterest = 0.5;
    s.tripleInterestDay = 3;
    s.starttime = 1704067200;  // 2024-01-01
    s.endtime = 1735689599;    // 2024-12-31 23:59:59
    // A fixed clock keeps the result independent of the day and hour the test runs.
    SetClock(kWednesdayNoon);
    AddSession(1, 3, 0, 1439);
    AddSession(2, 1, 480, 1020);
    // Eight hours add 480 minutes to the sessions. Day 3, 0 to 1439 becomes 480 to 1919, that is
    // 08:00-24:00 on day 3 and 00:00-07:59 on day 4; day 1, 480 to 1020 becomes 16:00-24:00 and
    // 00:00-01:00 on day 2. The end time is not moved and stays 23:59:59.
    settings.timeZoneHours = 8;

    const std::optional<std::string> text = BuildProductSpecJson(*store, codeId, settings);
    ASSERT_TRUE(text.has_value());
    const std::string expected = R"({
	"baseCurrency" : "EUR",
	"buyRate" : "-1.25%",
	"contractSize" : "100000.00",
	"deal" : "T70220",
	"digits" : 5,
	"endTime" : "2024-12-31 23:59:59",
	"holidayMarginHedged" : 1000,
	"holidayMarginInitial" : 2000,
	"holidayMarginMaintenance" : 1600,
	"holidayMarginStopout" : 600,
	"interestType" : "T63360",
	"marginCurrency" : "USD",
	"marginHedged" : 500,
	"marginInitial" : 1000,
	"marginMaintenance" : 800,
	"marginStopout" : 300,
	"maxVolume" : "50.00",
	"minSLRange" : "3.0 pt",
	"minVolume" : "0.01",
	"orderType" : "T70221",
	"orderValidRange" : "T63381",
	"pointDiff" : "T63387",
	"profitCurrency" : "USD",
	"saleRate" : "0.50%",
	"showEndTime" : 1,
	"showName" : "\u6b27\u5143\u7f8e\u5143",
	"specialMarginHedged" : 1500,
	"specialMarginInitial" : 3000,
	"specialMarginMaintenance" : 2400,
	"specialMarginStopout" : 900,
	"symbolID" : 7,
	"symbolType" : 0,
	"threeDayInterest" : "T70204",
	"tradeLicense" : "T63372",
	"tradeMode" : "T63384",
	"tradeStatus" : "T70211",
	"tradeTime" : 
	[
		"",
		"16:00-24:00. ",
		"00:00-01:00. ",
		"08:00-24:00. ",
		"00:00-07:59. ",
		"",
		""
	],
	"useLevelMargin" : true,
	"volumeStep" : "0.01"
}
)";
    EXPECT_EQ(*text, expected);
}

// Three ways to have no terms: in neither place, in the dictionary only, and in the store without
// a symbol record.
TEST_F(ProductSpecJsonTest, UnknownProductGivesNothing)
{
    EXPECT_FALSE(BuildProductSpecJson(*store, CodeIdFromString(QStringLiteral("GBPUSD")), settings));
    AddEntry(QStringLiteral("GBPUSD"), 5);  // in the dictionary, not in the store
    EXPECT_FALSE(BuildProductSpecJson(*store, CodeIdFromString(QStringLiteral("GBPUSD")), settings));
    product->symbol = nullptr;
    EXPECT_FALSE(BuildProductSpecJson(*store, codeId, settings));
}

TEST_F(ProductSpecJsonTest, StopRangeFollowsThePipsRatio)
{
    // The stop level is divided by the ratio and printed with as many decimals as the ratio has
    // zeros: 30 / 10 gives 3.0, 250 / 100 gives 2.50, and a ratio of 1 gives 30.
    struct Case {
        uint8_t pips;
        uint32_t largePips;
        uint32_t stopLevel;
        const char* expected;
    } cases[] = {
        {10, 0, 30, "3.0 pt"},
        {1, 0, 30, "30 pt"},
        {0, 0, 30, "30 pt"},  // no ratio: taken as 1
        {10, 100, 250, "2.50 pt"},  // the large ratio wins
    };
    for (const Case& c : cases) {
        Symbol().PipsRatio = c.pips;
        Symbol().LargePipsRatio = c.largePips;
        Symbol().StopLevel = c.stopLevel;
        EXPECT_EQ(QString::fromStdString(Parsed()["minSLRange"].asString()), QString::fromUtf8(c.expected))
            << int(c.pips) << " " << c.largePips;
    }
}

// The end time alone is not enough; the member appears once the start time is set too.
TEST_F(ProductSpecJsonTest, EndTimeOnlyWithBothContractTimes)
{
    EXPECT_FALSE(Parsed().isMember("endTime"));
    Symbol().endtime = 1735689599;
    EXPECT_FALSE(Parsed().isMember("endTime"));
    Symbol().starttime = 1704067200;
    EXPECT_EQ(Parsed()["endTime"].asString(), "2024-12-31 23:59:59");
}

TEST_F(ProductSpecJsonTest, MarketKindsFourAndFiveHaveNoCurrencies)
{
    for (uint8_t kind : {4, 5}) {
        dict[codeId].market[0] = kind;
        const Json::Value root = Parsed();
        EXPECT_EQ(root["baseCurrency"].asString(), "");
        EXPECT_EQ(root["profitCurrency"].asString(), "");
    }
    // Another kind brings the currencies back, so the blanks came from the kind and not from lost
    // symbol data.
    dict[codeId].market[0] = 3;
    EXPECT_EQ(Parsed()["baseCurrency"].asString(), "EUR");
}

TEST_F(ProductSpecJsonTest, SpreadTextFollowsTheSwitchThenTheSymbol)
{
    // Switch 1 gives T63387 even with a spread of 5, and switch 2 gives T63500 even with 0. Only
    // switch 0 leaves it to the symbol, where a zero spread gives T63387 and a non-zero one
    // T63500.
    struct Case {
        int spreadFloat;
        int16_t spread;
        const char* expected;
    } cases[] = {{1, 5, "T63387"}, {2, 0, "T63500"}, {0, 0, "T63387"}, {0, 5, "T63500"}};
    for (const Case& c : cases) {
        settings.spreadFloat = c.spreadFloat;
        Symbol().spread = c.spread;
        EXPECT_EQ(Parsed()["pointDiff"].asString(), c.expected) << c.spreadFloat << " " << c.spread;
    }
}

// The shipped tables: the terms' own words (stop unit, weekday, status,
// deal and order kinds) read in the chosen language.
TEST_F(ProductSpecJsonTest, OwnWordsComeFromTheChosenLanguage)
{
    // Not used by name below, but kept in scope while the loop reads the tables through CTextRes.
    const ShippedTextTables texts;
    Symbol().tripleInterestDay = 3;
    Symbol().PipsRatio = 10;
    Symbol().StopLevel = 30;
    struct Case {
        int lang;
        const char* stop;
        const char* weekday;
        const char* deal;
    } cases[] = {
        {0, "3.0点", "周三", "全部/取消"},
        {1, "3.0點", "週三", "全部/取消"},
        {2, "3.0 points", "Wednesday", "All/Cancel"},
    };
    for (const Case& c : cases) {
        // The language is captured by value because the function stays in settings after this
        // pass's case is gone.
        settings.text = [lang = c.lang](int id) { return CTextRes::GetInstance()->Table(lang)->Text(id); };
        const Json::Value root = Parsed();
        EXPECT_EQ(root["minSLRange"].asString(), c.stop) << c.lang;
        EXPECT_EQ(root["threeDayInterest"].asString(), c.weekday) << c.lang;
        EXPECT_EQ(root["deal"].asString(), c.deal) << c.lang;
        EXPECT_FALSE(root["tradeStatus"].asString().empty()) << c.lang;
        EXPECT_FALSE(root["orderType"].asString().empty()) << c.lang;
        if (c.lang != 2)
            continue;
        for (const char* key : {"minSLRange", "threeDayInterest", "deal", "orderType", "tradeStatus"}) {
            // The bytes are read as unsigned: where char is signed, the UTF-8 bytes of Chinese
            // would be negative and pass as below 0x80.
            for (const unsigned char b : root[key].asString())
                EXPECT_LT(b, 0x80) << key << " holds Chinese in English";
        }
    }
}

// Days not named stay null strings, which compare equal to empty ones.
std::array<QString, 7> Lines(std::initializer_list<std::pair<int, QString>> set)
{
    std::array<QString, 7> lines;
    for (const auto& [day, text] : set)
        lines[day] = text;
    return lines;
}

TEST(TradeTimeLinesTest, SessionsAroundMidnightAreSplitOverTwoDays)
{
    // The zone is added in minutes and the day follows, wrapping round the week. Day 6, 1000 to
    // 1200 with +8 becomes 1480 to 1680, so 00:40-04:00 on day 0. Day 0, 60 to 100 with -2 becomes
    // -60 to -20, so 23:00-23:40 on day 6.
    struct Case {
        const char* name;
        uint8_t day;
        uint16_t start;
        uint16_t end;
        int zone;
        std::array<QString, 7> expected;
    } cases[] = {
        {"inside the day", 1, 480, 1020, 0, Lines({{1, "08:00-17:00. "}})},
        {"end past midnight", 1, 840, 1080, 8, Lines({{1, "22:00-24:00. "}, {2, "00:00-02:00. "}})},
        {"start past midnight", 6, 1000, 1200, 8, Lines({{0, "00:40-04:00. "}})},
        {"start before midnight", 1, 60, 600, -2, Lines({{1, "00:00-08:00. "}, {0, "23:00-24:00. "}})},
        {"end before midnight", 0, 60, 100, -2, Lines({{6, "23:00-23:40. "}})},
        {"day 7 is Sunday", 7, 0, 60, 0, Lines({{0, "00:00-01:00. "}})},
    };
    for (const Case& c : cases) {
        QMR7_TRADETIME_INFO r;
        r.SymbolID = 7;
        r.weekday = c.day;
        r.startMinute = c.start;
        r.endMinute = c.end;
        r.Enable = 1;
        EXPECT_EQ(BuildTradeTimeLines({&r}, 7, c.zone), c.expected) << c.name;
    }
}

TEST(TradeTimeLinesTest, OnlyEnabledWorkingSessionsOfTheSymbolCount)
{
    // Gives a valid one-hour session on day 2; the entries below then spoil one property at a
    // time. Their start times differ, so a session wrongly let through can be told by its hour.
    auto make = [](uint32_t symbol, uint16_t start) {
        auto r = std::make_unique<QMR7_TRADETIME_INFO>();
        r->SymbolID = symbol;
        r->weekday = 2;
        r->startMinute = start;
        r->endMinute = static_cast<uint16_t>(start + 60);
        r->Enable = 1;
        return r;
    };
    std::vector<std::unique_ptr<QMR7_TRADETIME_INFO>> owned;
    owned.push_back(make(7, 60));
    owned.push_back(make(8, 120));           // another symbol
    owned.push_back(make(7, 180));
    owned.back()->Enable = 0;
    owned.push_back(make(7, 240));
    owned.back()->carried25[0] = 1;           // holiday
    owned.push_back(make(7, 300));
    owned.back()->carried28 = 1;
    owned.push_back(make(7, 360));
    owned.back()->ignored = 1;
    owned.push_back(make(7, 600));
    // The list holds plain pointers into owned, which must outlive the call. The leading null
    // checks that empty entries are skipped.
    std::vector<QMR7_TRADETIME_INFO*> list{nullptr};
    for (auto& r : owned)
        list.push_back(r.get());
    // Only the sessions starting at 60 and 600 remain, joined in one line with ". " after each,
    // the last included.
    EXPECT_EQ(BuildTradeTimeLines(list, 7, 0)[2], QStringLiteral("01:00-02:00. 10:00-11:00. "));
}

TEST(TradeTimeLinesTest, MinutesFormatAsHoursAndMinutes)
{
    EXPECT_EQ(FormatMinutesOfDay(0), QStringLiteral("00:00"));
    // The end of the day is 24:00 and not 00:00, as the first half of a session split at midnight
    // needs.
    EXPECT_EQ(FormatMinutesOfDay(1440), QStringLiteral("24:00"));
    EXPECT_EQ(FormatMinutesOfDay(59), QStringLiteral("00:59"));
}

}  // namespace
