/*
 * Checks which trading sessions apply to a product on a given day and the minute arithmetic built
 * on them. The fixture saves the global session tables and cut-over, empties them, and registers
 * three products: one for opening records, one without any rule of its own and one for an
 * overnight table. Tests add a record or a table and then query through GetData and the free
 * functions. Session answers are cached, so a direct change to the config must be followed by
 * DropSessionCache, while saving a session record drops the cache itself.
 */
#include "data/day_sessions.h"

#include "app/config/config.h"
#include "app/sessions/product_sessions.h"
#include "data/data_settings.h"
#include "data/market_stores.h"
#include "data/price_format.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr int64_t kDay = 86400;
constexpr int64_t kJuly = 1721001600;    // Monday 2024-07-15 00:00 UTC
constexpr int64_t kJanuary = 1705276800; // Monday 2024-01-15 00:00 UTC
constexpr int64_t kTuesday = kJuly + kDay;

DaySession S(int bh, int bm, int eh, int em)
{
    DaySession s;
    s.beginHour = static_cast<uint8_t>(bh);
    s.beginMinute = static_cast<uint8_t>(bm);
    s.endHour = static_cast<uint8_t>(eh);
    s.endMinute = static_cast<uint8_t>(em);
    return s;
}

// Compares every byte, so fields that S leaves at their defaults count as well.
bool Same(const DaySession& a, const DaySession& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class DaySessionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDataSettingsForTesting({});
        CConfig* config = GetConfig();
        // The config is a global shared with other tests, so its values are copied here and put
        // back in TearDown.
        m_saved = {config->m_sessions, config->m_sessionCodes, config->m_nHistoryCutover};
        // Only the innermost lists are emptied; the season and group levels keep their shape, so
        // they can still be indexed.
        for (auto& season : config->m_sessions)
            for (auto& group : season)
                group.clear();
        for (auto& season : config->m_sessionCodes)
            for (auto& codes : season)
                codes.clear();
        config->m_nHistoryCutover = 0;
        // The digits differ (2, 3 and 5), so a wrong product or a fallback value shows up in the
        // checks.
        GetData()->Dict().SetSymbols({Symbol(m_recorded, "XAUUSD", 2), Symbol(m_plain, "USOIL", 3),
                                      Symbol(m_night, "EURUSD", 5)});
    }
    void TearDown() override
    {
        CConfig* config = GetConfig();
        config->m_sessions = m_saved.sessions;
        config->m_sessionCodes = m_saved.codes;
        config->m_nHistoryCutover = m_saved.cutover;
        DestroyData();
    }
    static SymbolInfo Symbol(int32_t id, const char* code, int digits)
    {
        SymbolInfo s;
        s.codeId = id;
        s.code = QString::fromLatin1(code);
        s.digits = digits;
        return s;
    }
    // Builds a raw record with the product id in the first four bytes and the opening minute, low
    // byte first, at offsets 20 and 21. For 6:00, 360 minutes is 0x0168, stored as 0x68 and 0x01.
    // The other bytes stay zero.
    void SaveOpening(int32_t codeId, uint16_t minutes)
    {
        uint8_t record[SessionOpenRecord::kSize] = {};
        std::memcpy(record, &codeId, 4);
        record[20] = static_cast<uint8_t>(minutes);
        record[21] = static_cast<uint8_t>(minutes >> 8);
        GetData()->SaveSessionInfo(record, sizeof record);
    }
    // The night product trades 21:00 to 02:30 Monday to Saturday, both seasons.
    void AddNightTable()
    {
        CConfig* config = GetConfig();
        for (int season : {kSummer, kWinter}) {
            config->m_sessionCodes[season][0] = QStringLiteral("EURUSD");
            for (uint8_t week = 0; week < 6; ++week) {
                SessionRecord r;
                r.dayStart[0] = 21;
                r.dayEnd[0] = 2;
                r.dayEnd[1] = 30;
                r.week = week;
                config->m_sessions[season][SG_FX].push_back(r);
            }
        }
        // The tables were changed behind the store's back, so days worked out earlier would
        // otherwise still be served.
        GetData()->DropSessionCache();
    }
    DaySessions At(int32_t codeId, int64_t time)
    {
        DaySessions d;
        EXPECT_TRUE(GetData()->GetDaySessionTimeAt(codeId, d, time));
        return d;
    }

    const int32_t m_recorded = 0x414141;
    const int32_t m_plain = 0x424242;
    const int32_t m_night = 0x434343;
    struct {
        decltype(CConfig::m_sessions) sessions;
        decltype(CConfig::m_sessionCodes) codes;
        uint32_t cutover;
    } m_saved;
};

TEST(SessionArithmetic, CountsAndBounds)
{
    // Both end minutes count: 9:00 to 11:30 is 150 + 1 = 151. An end before the begin runs past
    // midnight, so 21:00 to 2:30 is 330 + 1. Equal begin and end mean a full day, 1440 + 1. An
    // hour of 24 or a minute of 60 makes the count 0.
    const struct {
        DaySession s;
        int count;
    } counts[] = {
        {S(9, 0, 11, 30), 151}, {S(21, 0, 2, 30), 331}, {S(6, 0, 6, 0), 1441}, {S(0, 0, 23, 59), 1440},
        {S(24, 0, 1, 0), 0},    {S(9, 60, 10, 0), 0},
    };
    for (const auto& c : counts)
        EXPECT_EQ(GetSessionMinuteCount(c.s), c.count) << int(c.s.beginHour) << ":" << int(c.s.beginMinute);

    const int64_t d = kJuly;
    // The closing bound is exact to the second: 11:30:00 is inside and 11:30:01 is outside. For an
    // overnight session both 23:00 and 1:00 are inside, though only the clock time is compared.
    // Time 0 and an invalid hour are never inside.
    const struct {
        DaySession s;
        int64_t time;
        bool in;
    } inside[] = {
        {S(9, 0, 11, 30), d + 9 * 3600, true},
        {S(9, 0, 11, 30), d + 11 * 3600 + 1800, true},
        {S(9, 0, 11, 30), d + 11 * 3600 + 1801, false},
        {S(9, 0, 11, 30), d + 9 * 3600 - 1, false},
        {S(21, 0, 2, 30), d + 1 * 3600, true},
        {S(21, 0, 2, 30), d + 23 * 3600, true},
        {S(21, 0, 2, 30), d + 3 * 3600, false},
        {S(21, 0, 2, 30), d + 21 * 3600 - 60, false},
        {S(6, 0, 6, 0), d + 5 * 3600 + 59 * 60, true},
        {S(9, 0, 11, 30), 0, false},
        {S(25, 0, 11, 30), d + 10 * 3600, false},
    };
    for (const auto& c : inside)
        EXPECT_EQ(IsInSession(c.time, c.s), c.in) << c.time - d;
}

TEST_F(DaySessionsTest, RulesChooseTheDay)
{
    // From here m_recorded has its own opening of 6:00, which wins over the seasonal defaults that
    // m_plain falls back to.
    SaveOpening(m_recorded, 6 * 60);
    // Just below kOldSessionRuleLimit, digits are 2 for both products, even for m_plain, which is
    // registered with 3. The limit itself already belongs to the new rule.
    const struct {
        const char* what;
        int32_t code;
        int64_t time;
        DaySession session;
        int digits;
    } cases[] = {
        {"session record", m_recorded, kJuly + 3600, S(6, 0, 6, 0), 2},
        {"July default", m_plain, kJuly + 3600, S(3, 0, 3, 0), 3},
        {"January default", m_plain, kJanuary + 3600, S(4, 0, 4, 0), 3},
        {"time 0 takes summer", m_plain, 0, S(3, 0, 3, 0), 3},
        {"old rule without record", m_plain, kOldSessionRuleLimit - 1, S(0, 0, 0, 0), 2},
        {"old rule with record", m_recorded, kOldSessionRuleLimit - 1, S(6, 0, 6, 0), 2},
        {"old rule ends", m_plain, kOldSessionRuleLimit, S(3, 0, 3, 0), 3},
    };
    for (const auto& c : cases) {
        const DaySessions d = At(c.code, c.time);
        EXPECT_EQ(d.count, 1) << c.what;
        EXPECT_TRUE(Same(d.sessions[0], c.session)) << c.what;
        EXPECT_EQ(d.digits, c.digits) << c.what;
    }
    EXPECT_EQ(GetData()->GetDayMinuteCount(m_recorded, kJuly), 1441);
    EXPECT_FALSE(IsOutsideSessions(m_recorded, kJuly + 5 * 3600 + 59 * 60, kJuly));
    // A day from 6:00 to 6:00 contains 6:00 twice. 5:59 wraps to 1439, and 6:00 is taken as the
    // closing minute 1440 instead of index 0, so 6:01 is 1.
    EXPECT_EQ(GetMinuteIndexInDay(m_recorded, kJuly + 5 * 3600 + 59 * 60, kJuly), 1439);
    EXPECT_EQ(GetMinuteIndexInDay(m_recorded, kJuly + 6 * 3600, kJuly), 1440);
    EXPECT_EQ(GetMinuteIndexInDay(m_recorded, kJuly + 6 * 3600 + 60, kJuly), 1);

    // Cut-over: before it every product without record runs 21:00 to 21:00.
    GetConfig()->m_nHistoryCutover = static_cast<uint32_t>(kJuly + 2 * kDay);
    GetData()->DropSessionCache();
    EXPECT_TRUE(Same(At(m_plain, kJuly + 3600).sessions[0], S(21, 0, 21, 0)));
    EXPECT_TRUE(Same(At(m_plain, kJuly + 2 * kDay).sessions[0], S(3, 0, 3, 0)));
    // Time 0 is not treated as lying before the cut-over, so it still gets the summer default.
    EXPECT_TRUE(Same(At(m_plain, 0).sessions[0], S(3, 0, 3, 0)));
    EXPECT_TRUE(Same(At(m_recorded, kJuly + 3600).sessions[0], S(6, 0, 6, 0)));

    // A new session record replaces the old one at once (the cache is dropped).
    SaveOpening(m_recorded, 8 * 60 + 15);
    // 8 * 60 + 15 is 495 minutes, which comes back as 8:15.
    EXPECT_TRUE(Same(At(m_recorded, kJuly + 3600).sessions[0], S(8, 15, 8, 15)));
}

TEST_F(DaySessionsTest, MinuteIndexRoundTripsOverNightSessions)
{
    AddNightTable();
    const DaySessions d = At(m_night, kTuesday);
    ASSERT_TRUE(Same(d.sessions[0], S(21, 0, 2, 30)));
    EXPECT_EQ(d.digits, 5);
    EXPECT_EQ(GetData()->GetDayMinuteCount(m_night, kTuesday), 331);
    // An evening session's day is dated by its close; a morning one closes the next date.
    EXPECT_EQ(GetData()->GetDayCloseTime(m_night, kTuesday, kTuesday), kTuesday + 2 * 3600 + 1800);
    SaveOpening(m_recorded, 6 * 60);
    EXPECT_EQ(GetData()->GetDayCloseTime(m_recorded, kTuesday, kTuesday), kTuesday + kDay + 6 * 3600);

    // The setting decides whether the evening part lies on the date before the trading day or on
    // the day itself. The index must survive the trip to a time and back under both.
    for (bool oneDayBack : {true, false}) {
        DataSettings settings;
        settings.uptrendOneDay = oneDayBack;
        SetDataSettingsForTesting(settings);
        for (int index = 0; index < 331; ++index) {
            const int64_t t = GetTimeOfMinuteIndex(kTuesday, m_night, index, kTuesday);
            ASSERT_NE(t, 0) << index;
            ASSERT_EQ(GetMinuteIndexInDay(m_night, t, kTuesday), index) << index;
            ASSERT_FALSE(IsOutsideSessions(m_night, t, kTuesday));
        }
        const int64_t first = GetTimeOfMinuteIndex(kTuesday, m_night, 0, kTuesday);
        // Index 0 is 21:00 on Monday with the setting on and 21:00 on Tuesday with it off.
        EXPECT_EQ(first, (oneDayBack ? kJuly : kTuesday) + 21 * 3600);
        // Valid indexes run from 0 to 330, so 331 is one past the end. Both ends out of range
        // answer 0, which the loop above relies on as the failure value.
        EXPECT_EQ(GetTimeOfMinuteIndex(kTuesday, m_night, 331, kTuesday), 0);
        EXPECT_EQ(GetTimeOfMinuteIndex(kTuesday, m_night, -1, kTuesday), 0);
    }
    // Noon lies between the 2:30 close and the 21:00 opening, so there is no index for it.
    EXPECT_EQ(GetMinuteIndexInDay(m_night, kTuesday + 12 * 3600, kTuesday), -1);
    EXPECT_TRUE(IsOutsideSessions(m_night, kTuesday + 12 * 3600, kTuesday));
    EXPECT_EQ(GetTimeOfMinuteIndex(kTuesday, 0x7A7A7A, 0, kTuesday), 0);  // not in the dictionary
    // Begin of the session a time lies in; none before 21:00 on that day's clock.
    EXPECT_EQ(GetSessionBeginTime(m_night, kTuesday + 22 * 3600, kTuesday),
              GetLocalDayStart(kTuesday + 22 * 3600) + 21 * 3600);
    EXPECT_EQ(GetSessionBeginTime(m_night, kTuesday + 3600, kTuesday), 0);
}

TEST_F(DaySessionsTest, BadSessionBytesGiveNothing)
{
    // The record is stored, but hour 25 fails the range check. Each query then gives its own empty
    // answer: 0 for counts and times, -1 for an index, and true for being outside.
    SaveOpening(m_recorded, 1500);  // 25:00
    EXPECT_EQ(GetData()->GetDayMinuteCount(m_recorded, kJuly), 0);
    EXPECT_EQ(GetData()->GetDayCloseTime(m_recorded, kJuly, kJuly), 0);
    EXPECT_EQ(GetMinuteIndexInDay(m_recorded, kJuly + 3600, kJuly), -1);
    EXPECT_TRUE(IsOutsideSessions(m_recorded, kJuly + 3600, kJuly));
    EXPECT_EQ(GetTimeOfMinuteIndex(kJuly, m_recorded, 0, kJuly), 0);
    EXPECT_EQ(GetSessionBeginTime(m_recorded, kJuly + 3600, kJuly), 0);
}

}  // namespace
