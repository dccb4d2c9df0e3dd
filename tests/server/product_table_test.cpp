// The shipped product table against the terminal's own trading-day file, and
// the loader's answers to bad tables.
#include <gtest/gtest.h>

#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <optional>
#include <set>

#include "server/market/market_feeds.h"
#include "server/price_engine.h"
#include "server/product_table.h"
#include "tests/server/dealer_fixture.h"

namespace dealer::test {
namespace {

// Loads the dealer's product file for the given moment. EXPECT_TRUE only records a failure, since
// ASSERT_TRUE cannot leave a function that returns a value, and the caller then goes on with t as
// it is.
ProductTable Shipped(int64_t now = kWednesday)
{
    ProductTable t;
    QString error;
    EXPECT_TRUE(ProductTable::LoadFile(QStringLiteral(TRADER_DEALER_PRODUCTS), now, &t, &error)) << error.toStdString();
    return t;
}

// Looks for a session with exactly these bounds, not for one that covers them. Minutes count from
// midnight and the end is the last minute included, so a session up to midnight ends at 1439.
bool HasSession(const Product& p, int weekday, int start, int end)
{
    return std::any_of(p.sessions.begin(), p.sessions.end(), [&](const TradingSession& s) {
        return s.weekday == weekday && s.startMinute == start && s.endMinute == end;
    });
}

// Takes the text by position, "09:30:00" giving 9 * 60 + 30 = 570 with the seconds dropped, so
// hours and minutes need two digits each.
int Minute(const QString& hhmmss) { return hhmmss.left(2).toInt() * 60 + hhmmss.mid(3, 2).toInt(); }

TEST(ProductTable, SessionsAgreeWithTheTradingDayFileOfTheTerminal)
{
    const ProductTable t = Shipped();
    for (const char* file : {"gamename.xml", "gamename1.xml", "gamename2.xml"}) {
        QFile f(QStringLiteral(TRADER_SOURCE_DIR "/config/") + QLatin1String(file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file;
        QXmlStreamReader xml(&f);
        // Set while the reader is between the start and the end of WINTER; the hours outside it
        // are passed over.
        bool winter = false;
        std::string group;
        int groupsSeen = 0;
        while (!xml.atEnd()) {
            // False means that an end tag was met instead, or the end of the text or a fault in
            // it. The loop goes on, since another element may follow an end tag, and atEnd()
            // finishes it in the other two cases.
            if (!xml.readNextStartElement()) {
                if (xml.isEndElement() && xml.name() == QLatin1String("WINTER")) winter = false;
                continue;
            }
            if (xml.name() == QLatin1String("WINTER")) winter = true;
            if (!winter) continue;
            // Any other element in here is a session group: its name is the group's and its code
            // attribute lists the products, parted by spaces. It stays the current group for the
            // day elements that follow.
            if (xml.name() != QLatin1String("day") && xml.name() != QLatin1String("WINTER")) {
                group = xml.name().toString().toStdString();
                ++groupsSeen;
                for (const QString& code : xml.attributes().value(QLatin1String("code")).toString().split(
                         QLatin1Char(' '), Qt::SkipEmptyParts)) {
                    const Product* p = t.Find(code.toStdString());
                    ASSERT_TRUE(p) << code.toStdString();
                    EXPECT_EQ(p->sessionGroup, group) << code.toStdString();
                }
            } else if (xml.name() == QLatin1String("day")) {
                const int week = xml.attributes().value(QLatin1String("week")).toInt();
                const int open = Minute(xml.attributes().value(QLatin1String("open")).toString());
                const int close = Minute(xml.attributes().value(QLatin1String("close")).toString());
                int products = 0;
                for (const Product& p : t.products()) {
                    if (p.sessionGroup != group) continue;
                    ++products;
                    SCOPED_TRACE(p.code + " week " + std::to_string(week));
                    // Hours that cross midnight are held as two sessions. Open 22:00 and close
                    // 02:00 on day 6 would be 1320 to 1439 on day 6 and 0 to 120 on day 0, the
                    // remainder by 7 leading from Saturday to Sunday.
                    if (close < open) {
                        EXPECT_TRUE(HasSession(p, week, open, 1439));
                        EXPECT_TRUE(HasSession(p, (week + 1) % 7, 0, close));
                    } else {
                        EXPECT_TRUE(HasSession(p, week, open, close));
                    }
                }
                EXPECT_GT(products, 0) << "no product trades in " << group;
            }
        }
        // Guards the whole walk: a file that breaks off early ends the loop without a complaint
        // and would show here as too few groups.
        EXPECT_EQ(groupsSeen, 13) << file;
    }
}

TEST(ProductTable, HoldsTheCodesTheTerminalAsksForAndTheRollingContracts)
{
    const ProductTable t = Shipped();
    // These numbers are second names: Find takes them as well as the code, 101 leading to XAUUSD.
    for (const char* code : {"101", "201", "301", "121"}) EXPECT_TRUE(t.Find(code)) << code;
    EXPECT_EQ(t.Find("101")->code, "XAUUSD");
    EXPECT_TRUE(t.Find("121")->quoteOnly());
    EXPECT_TRUE(t.Find("USDX")->quoteOnly());
    // The group name makes an account family of kind 1: "pm" without "fx".
    const std::string& name = t.group().name;
    EXPECT_NE(name.find("PM"), std::string::npos);
    EXPECT_EQ(name.find("FX"), std::string::npos);
    EXPECT_EQ(name.find("fx"), std::string::npos);
    for (const std::string prefix : {"CL", "B"}) {
        int live = 0;
        for (const Product& p : t.products()) {
            // Keeps contracts with exactly two characters after the prefix. The length matters for
            // B, whose contracts have three characters in all: BTCUSD begins with B too, but has
            // six.
            if (p.symbolType != 2 || p.code.rfind(prefix, 0) != 0 || p.code.size() != prefix.size() + 2) continue;
            EXPECT_LE(p.code.size(), 4u);
            EXPECT_LT(p.startTime, p.endTime);
            // An open contract adds 1. Periods of one family that overlap at this moment would
            // give 2 or more, and a gap between them 0.
            live += t.IsOpen(p, kWednesday);
        }
        EXPECT_EQ(live, 1) << prefix << ": one contract trades at a time";
    }
    for (const Product& p : t.products()) {
        EXPECT_LE(p.market.size(), 4u) << p.code;
        EXPECT_GT(p.spread, 0) << p.code << " quotes a spread";
        EXPECT_FALSE(p.names.en.empty() || p.names.zhCN.empty() || p.names.zhTW.empty()) << p.code;
    }
    // Crypto trades every day, all day, holidays too.
    const Product& btc = *t.Find("BTCUSD");
    EXPECT_TRUE(t.IsOpen(btc, kSaturday));
    EXPECT_TRUE(t.IsOpen(btc, kChristmas));
    EXPECT_FALSE(t.IsOpen(*t.Find("XAUUSD"), kChristmas));
}

TEST(ProductTable, RefusesBadTables)
{
    const struct {
        const char* what;
        const char* json;
    } cases[] = {
        {"not JSON", "{"},
        {"no products", R"({"sessionGroups":{"A":{"week":[1],"open":"01:00","close":"02:00"}},"products":[]})"},
        {"market code too long",
         R"({"sessionGroups":{"A":{"week":[1],"open":"01:00","close":"02:00"}},
            "products":[{"id":1,"code":"X","market":"12345","group":"A","startPrice":1}]})"},
        {"code twice",
         R"({"sessionGroups":{"A":{"week":[1],"open":"01:00","close":"02:00"}},
            "products":[{"id":1,"code":"X","market":"1","group":"A","startPrice":1},
                        {"id":2,"code":"X","market":"2","group":"A","startPrice":1}]})"},
        {"unknown session group",
         R"({"sessionGroups":{},"products":[{"id":1,"code":"X","market":"1","group":"A","startPrice":1}]})"},
        {"weekday 7", R"({"sessionGroups":{"A":{"week":[7],"open":"01:00","close":"02:00"}},"products":[]})"},
        {"hour 25", R"({"sessionGroups":{"A":{"week":[1],"open":"25:00","close":"02:00"}},"products":[]})"},
        {"no price",
         R"({"sessionGroups":{"A":{"week":[1],"open":"01:00","close":"02:00"}},
            "products":[{"id":1,"code":"X","market":"1","group":"A","startPrice":0}]})"},
        {"contract size past what a deal's money holds",
         R"({"sessionGroups":{"A":{"week":[1],"open":"01:00","close":"02:00"}},
            "products":[{"id":1,"code":"X","market":"1","group":"A","startPrice":1,"contractSize":1e83}]})"},
        {"negative spread",
         R"({"sessionGroups":{"A":{"week":[1],"open":"01:00","close":"02:00"}},
            "products":[{"id":1,"code":"X","market":"1","group":"A","startPrice":1,"spread":-5}]})"},
        {"spread past 16 bits",
         R"({"sessionGroups":{"A":{"week":[1],"open":"01:00","close":"02:00"}},
            "products":[{"id":1,"code":"X","market":"1","group":"A","startPrice":1,"spread":40000}]})"},
        {"holiday ending before it starts",
         R"({"sessionGroups":{"A":{"week":[1],"open":"01:00","close":"02:00"}},
            "products":[{"id":1,"code":"X","market":"1","group":"A","startPrice":1}],
            "holidays":[{"id":1,"from":"2027-01-02T00:00:00Z","to":"2027-01-01T00:00:00Z"}]})"},
    };
    for (const auto& c : cases) {
        ProductTable t;
        QString error;
        EXPECT_FALSE(ProductTable::Load(c.json, kWednesday, &t, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
}

// A number past what the walk's float records and an account's money hold is
// refused with the product's line and the field, never cast.
TEST(ProductTable, RefusesNumbersOutOfRangeWithTheLineAndTheField)
{
    const struct {
        const char* field;
        const char* value;
    } cases[] = {
        {"startPrice", R"("startPrice": 1e308)"},  {"startPrice", R"("startPrice": -1)"},
        {"volatility", R"("volatility": 1e308)"},  {"volatility", R"("volatility": -0.1)"},
        {"swap", R"("swap": [1e308, 0])"},         {"swap", R"("swap": [0, -1e308])"},
        {"margin", R"("margin": [1e308, 1, 1])"},  {"margin", R"("margin": [100, -1, 1])"},
        {"holidayMargin", R"("holidayMargin": [1, 1, 1e308])"},
        {"maxVolume", R"("maxVolume": 1e308)"},    {"lots", R"("lots": [0.1, 1e308])"},
        {"tiers", R"("tiers": [[0, 1, 1e308, 1]])"},
    };
    for (const auto& c : cases) {
        const QByteArray json = QByteArray(R"({"sessionGroups":{"A":{"week":[1],"open":"01:00","close":"02:00"}},
"products":[
 {"id":1,"code":"X","market":"1","group":"A","startPrice":1},
 {"id":2,"code":"Y","market":"2","group":"A","startPrice":1, )") + c.value + "}]}";
        ProductTable t;
        QString error;
        EXPECT_FALSE(ProductTable::Load(json, kWednesday, &t, &error)) << c.value;
        EXPECT_TRUE(error.contains(QLatin1String("product Y (line 4)"))) << c.value << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.field))) << c.value << ": " << error.toStdString();
    }
}

// The product table reads its session times loosely; the live schedule takes
// exactly "HH:MM" and shows any other text as it is.
TEST(ProductTable, ClockTimesInTheLooseAndTheTwoDigitForm)
{
    const struct {
        const char* text;
        // An empty value means that the text is refused in that form, which keeps it apart from 0,
        // the minute of "00:00". 570 is 9 * 60 + 30 and 1439 is 23 * 60 + 59. A one-digit hour,
        // seconds or a leading blank pass only the loose form; hour 24 and minute 60 pass neither.
        std::optional<int> loose, twoDigits;
    } cases[] = {
        {"00:00", 0, 0},
        {"23:59", 1439, 1439},
        {"09:30", 570, 570},
        {"9:30", 570, std::nullopt},
        {"09:30:15", 570, std::nullopt},
        {" 09:30", 570, std::nullopt},
        {"24:00", std::nullopt, std::nullopt},
        {"12:60", std::nullopt, std::nullopt},
        {"-1:00", std::nullopt, std::nullopt},
        {"0930", std::nullopt, std::nullopt},
        {"ab:cd", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(ParseMinuteOfDay(text, ClockTimeForm::kLoose), c.loose) << c.text;
        EXPECT_EQ(ParseMinuteOfDay(text, ClockTimeForm::kTwoDigits), c.twoDigits) << c.text;
    }
}

// The shipped table lists 12 currency pairs (USDX and USDCNY are quote-only
// products of the reference list): 1,988 generated ones make 2,000.
TEST(ProductTable, GeneratedPairsFillTheCurrencyListToTwoThousandOpenEveryDay)
{
    ProductTable t;
    QString error;
    ASSERT_TRUE(ProductTable::LoadFile(QStringLiteral(TRADER_DEALER_PRODUCTS), kWednesday, &t, &error, 1988))
        << error.toStdString();
    int pairs = 0, generated = 0;
    std::set<uint32_t> codeIds;
    std::set<double> prices;
    for (const Product& p : t.products()) {
        pairs += market::MarketKeyOf(p) == market::kKeyCurrencyPairs;
        codeIds.insert(market::CodeIdOf(p));
        if (p.sessionGroup != kGeneratedPairGroup) continue;
        ++generated;
        prices.insert(p.startPrice);
        for (int64_t when : {kWednesday, kSaturday, kChristmas}) EXPECT_TRUE(t.IsOpen(p, when)) << p.code;
    }
    EXPECT_EQ(pairs, 2000);
    EXPECT_EQ(generated, 1988);
    EXPECT_EQ(codeIds.size(), t.products().size());  // every code id its own
    EXPECT_GT(prices.size(), 900u);
    // The codes count from 0 in base 36, with three digits after the G, so 1988 pairs run from
    // G000 to G1J7, which is number 1987; G1J8 would be the next one.
    ASSERT_NE(t.Find("G000"), nullptr);
    ASSERT_NE(t.Find("G1J7"), nullptr);  // 1987 = 1 * 1296 + 19 * 36 + 7
    EXPECT_EQ(t.Find("G1J8"), nullptr);
    EXPECT_EQ(t.FindById(t.Find("G1J7")->id), t.Find("G1J7"));

    QByteArray out;
    // One count below and one above the range allowed. The message is cleared before each call so
    // that the one of the round before cannot pass for this one.
    for (int count : {-1, kMaxGeneratedPairs + 1}) {
        error.clear();
        EXPECT_FALSE(AddGeneratedCurrencyPairs("{}", count, &out, &error)) << count;
        EXPECT_TRUE(error.contains(QLatin1String("outside"))) << error.toStdString();
    }
    EXPECT_FALSE(AddGeneratedCurrencyPairs("[", 1, &out, &error));
    ASSERT_TRUE(ProductTable::LoadFile(QStringLiteral(TRADER_DEALER_PRODUCTS), kWednesday, &t, &error,
                                       kMaxGeneratedPairs));
    // In base 36 P is 25 and R is 27, so 7PR is 7 * 1296 + 25 * 36 + 27 = 9999.
    EXPECT_NE(t.Find("G7PR"), nullptr);  // 9999
}

TEST(PriceEngine, TheWalkIsAFunctionOfTimeAndStandsStillWhileTheMarketIsShut)
{
    const ProductTable t = Shipped();
    // Two engines built apart from the same table must agree exactly, so the price cannot hang on
    // a random start of its own in each engine.
    PriceEngine a(t), b(t);
    const Product& gold = *t.Find("XAUUSD");
    EXPECT_EQ(a.QuoteAt(gold, kWednesday).bid, b.QuoteAt(gold, kWednesday).bid);
    EXPECT_NE(a.QuoteAt(gold, kWednesday).bid, a.QuoteAt(*t.Find("XAGUSD"), kWednesday).bid);
    // It moves second by second, but stays near its start.
    std::set<double> seen;
    // Sixty seconds need not give sixty prices, since neighbours can round to the same one; more
    // than ten is enough to show that the price moves.
    for (int s = 0; s < 60; ++s) seen.insert(a.QuoteAt(gold, kWednesday + s).bid);
    EXPECT_GT(seen.size(), 10u);
    for (const Product& p : t.products()) {
        const double price = a.QuoteAt(p, kWednesday).bid;
        // The buy price stands the product's spread above the sell price.
        EXPECT_NEAR(a.QuoteAt(p, kWednesday).ask - price, p.spread * p.point(), p.point() / 2) << p.code;
        EXPECT_GT(price, p.startPrice * 0.5) << p.code;
        EXPECT_LT(price, p.startPrice * 2.0) << p.code;
    }
    // Saturday keeps Friday's last price: 21:58:59 UTC is 05:58:59 in the zone.
    const int64_t fridayClose = kSaturday - 14 * 3600 - 61;
    // kSaturday is 12:00 UTC: 14 hours earlier is Friday 22:00, and 61 seconds more lead back to
    // 21:58:59, when gold still traded. While the market is shut, any moment asked for gets the
    // price of that last open time.
    EXPECT_EQ(a.QuoteAt(gold, kSaturday).bid, a.QuoteAt(gold, fridayClose).bid);
    EXPECT_EQ(a.QuoteAt(gold, kSaturday).bid, a.QuoteAt(gold, kSaturday + 3600).bid);
    // Half a minute earlier the price is another one, so the equal prices above come from the shut
    // market and not from a walk that had already stopped.
    EXPECT_NE(a.QuoteAt(gold, fridayClose).bid, a.QuoteAt(gold, fridayClose - 30).bid);
}

TEST(PriceEngine, APricePathOverridesTheWalkAndHoldsItsLastPrice)
{
    const ProductTable t = Shipped();
    PriceEngine e(t);
    const Product& gold = *t.Find("XAUUSD");
    const double walk = e.QuoteAt(gold, kWednesday - 10).bid;
    // The later point is given first, so the engine has to order the points by time itself.
    e.SetPricePath("XAUUSD", {{kWednesday + 10, 2010.00}, {kWednesday, 2000.00}});
    EXPECT_EQ(e.QuoteAt(gold, kWednesday - 10).bid, walk);
    EXPECT_DOUBLE_EQ(e.QuoteAt(gold, kWednesday).bid, 2000.00);
    // Between two points the price runs in a straight line: 5 of 10 seconds into a rise of 10.00
    // gives 2005.00. EXPECT_DOUBLE_EQ leaves room for rounding in that sum, while the walk's
    // prices are compared exactly.
    EXPECT_DOUBLE_EQ(e.QuoteAt(gold, kWednesday + 5).bid, 2005.00);
    EXPECT_DOUBLE_EQ(e.QuoteAt(gold, kWednesday + 3600).bid, 2010.00);
    e.SetPricePath("XAUUSD", {});
    EXPECT_EQ(e.QuoteAt(gold, kWednesday - 10).bid, walk);
}

}  // namespace
}  // namespace dealer::test
