/*
 * Checks how product session tables are read from XML and looked up by product code, weekday and
 * season. The fixture writes the XML into its temporary directory and loads it into its own
 * CConfig, so a test calls Load first and then queries m_config. Two further tests read tables
 * from the source tree and compute the daylight saving period around one date.
 */
#include "app/sessions/product_sessions.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ProductSessionsTest : public ::testing::Test {
protected:
    // A failed ASSERT leaves only this helper, not the calling test; m_loaded then stays false,
    // which a test has to check itself.
    void Load(const char* xml)
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString path = m_dir.filePath(QStringLiteral("g.xml"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml);
        // Closing flushes the buffered bytes; the loader gets only the path and could otherwise
        // read a short file.
        f.close();
        m_loaded = LoadProductTablesFromFile(m_config, path);
    }
    QTemporaryDir m_dir;
    CConfig m_config;
    bool m_loaded = false;
};

const char* kTables = R"(<?xml version="1.0" encoding="UTF-8"?>
<TIMEZONE>
  <WINTER>
    <FX code="EURUSD XAUUSD"><day week="1" UPTREND="06:00:00" UPTREND2="05:30:00" open="06:05:00" close="05:55:00"/></FX>
    <Gold code="XAUUSD"><day week="1" UPTREND="07:00:00" UPTREND2="06:00:00" open="07:00:00" close="05:58:00"/></Gold>
    <USOIL><day week="2" UPTREND="07:15:00" UPTREND2="06:45:00" open="x" close="7:00:00"/></USOIL>
    <UKOIL><day week="2" UPTREND="09:00:00" UPTREND2="07:00:00"/></UKOIL>
    <HSI><day week="3" UPTREND="09:15:00" UPTREND2="03:00:00"/></HSI>
  </WINTER>
  <SUMMER>
    <FX code="EURUSD"><day week="1" UPTREND="05:00:00" UPTREND2="05:00:00"/></FX>
  </SUMMER>
  <HISTORY time="1483228800"/>
</TIMEZONE>)";

TEST_F(ProductSessionsTest, GroupsPrefixesAndDefaults)
{
    Load(kTables);
    ASSERT_TRUE(m_loaded);
    EXPECT_EQ(m_config.m_nHistoryCutover, 1483228800u);
    int sh, sm, eh, em;
    // FX gives 06:00 and 05:30 for this code, Gold 07:00 and 06:00. The expected end of 6:00 also
    // shows that it comes from UPTREND2, not from close, which is 05:58.
    GetWinterSessionTimes(m_config, QStringLiteral("XAUUSD"), 1, sh, sm, eh, em);  // later group wins
    EXPECT_EQ(std::tie(sh, sm, eh, em), std::make_tuple(7, 0, 6, 0));
    GetWinterSessionTimes(m_config, QStringLiteral("EURUSD"), 1, sh, sm, eh, em);
    EXPECT_EQ(std::tie(sh, sm, eh, em), std::make_tuple(6, 0, 5, 30));
    GetSummerSessionTimes(m_config, QStringLiteral("EURUSD"), 1, sh, sm, eh, em);
    EXPECT_EQ(sh, 5);

    // Only the two oil groups have a row for week 2, so 7 or 9 tells which group a code reached
    // and 4 is the winter default. CLWTI gets the default although it begins with CL.
    struct Case {
        const char* code;
        int startHour;  // winter, weekday 2
    } cases[] = {{"USOil", 7}, {"CL", 7}, {"CLWTI", 4}, {"Brent", 9}, {"UKOil", 9}, {"HK50", 4}};
    for (const Case& c : cases) {
        GetWinterSessionTimes(m_config, QString::fromLatin1(c.code), 2, sh, sm, eh, em);
        EXPECT_EQ(sh, c.startHour) << c.code;
    }
    GetSummerSessionTimes(m_config, QStringLiteral("HK50"), 3, sh, sm, eh, em);  // no summer HSI
    EXPECT_EQ(std::tie(sh, eh), std::make_tuple(3, 3));

    std::vector<SessionRecord> list;
    FindSessionList(m_config, QStringLiteral("USOil"), list, false);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].open[0], 0);   // malformed time
    EXPECT_EQ(list[0].close[0], 0);  // 7 characters
    EXPECT_EQ(list[0].dayStart[1], 15);
    // Two blank records serve as a marker: a lookup that cleared the list for an unknown code
    // would leave 0.
    list.assign(2, SessionRecord{});
    FindSessionList(m_config, QStringLiteral("NOPE"), list, false);
    EXPECT_EQ(list.size(), 2u);  // untouched
}

TEST_F(ProductSessionsTest, BrokenFileLeavesTablesEmpty)
{
    // The FX element is complete, but WINTER and TIMEZONE are never closed. Its 06:00 must not
    // survive the failed load, so the lookup below gives the default 4:00.
    Load("<TIMEZONE><WINTER><FX code=\"EURUSD\"><day week=\"1\" UPTREND=\"06:00:00\"/></FX>");
    EXPECT_FALSE(m_loaded);
    int sh, sm, eh, em;
    GetWinterSessionTimes(m_config, QStringLiteral("EURUSD"), 1, sh, sm, eh, em);
    EXPECT_EQ(std::tie(sh, sm, eh, em), std::make_tuple(4, 0, 4, 0));
}

TEST_F(ProductSessionsTest, ShippedTablesLoad)
{
    for (const char* name : {"gamename.xml", "gamename1.xml", "gamename2.xml"}) {
        CConfig config;
        ASSERT_TRUE(LoadProductTablesFromFile(config, QStringLiteral(TRADER_SOURCE_DIR "/config/") + QLatin1String(name)));
        std::vector<SessionRecord> list;
        FindSessionList(config, QStringLiteral("XAUUSD"), list, true);
        EXPECT_EQ(list.size(), 5u) << name;
    }
}

TEST(ProductSessionsDstTest, DaylightSavingPeriodOf2024)
{
    int64_t start = 0, end = 0;
    // The date and both bounds are built in local time; the bounds are midnight of the second
    // Sunday in March and of the first Sunday in November.
    GetDaylightSavingPeriod(QDateTime(QDate(2024, 6, 1), QTime(12, 0)).toSecsSinceEpoch(), start, end);
    EXPECT_EQ(start, QDateTime(QDate(2024, 3, 10), QTime(0, 0)).toSecsSinceEpoch());
    EXPECT_EQ(end, QDateTime(QDate(2024, 11, 3), QTime(0, 0)).toSecsSinceEpoch());
}

}  // namespace
