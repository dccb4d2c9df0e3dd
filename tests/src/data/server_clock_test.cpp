/*
 * Tests the market clock and the trade clock, each of which reads as its last server time plus the
 * whole seconds elapsed on the tick source, and the calendar helpers and display zone that work on
 * such times. A thread-local tick replaces the real source, so readings are exact. OnServerTime
 * sets the market clock and passes the time to the trade clock, or to a registered link instead.
 * Clocks, settings, link and display zone are shared by the process, so the fixtures reset them
 * around each test.
 */
#include "data/server_clock.h"

#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "data/data_settings.h"
#include "data/market_stores.h"
#include "data/trade_side_link.h"
#include "platform/app_paths.h"
#include "platform/notice_codes.h"
#include "platform/window_message.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// The source is called on the thread that sets or reads a clock, so the writer and the readers of
// the torn-pair test can stand at different ticks.
thread_local uint32_t t_tick = 0;
uint32_t ThreadTick() { return t_tick; }

class ServerClockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetClockTickSourceForTesting(&ThreadTick);
        ResetServerClocksForTesting();
        SetDataSettingsForTesting({});
        t_tick = 0;
    }
    void TearDown() override
    {
        SetClockTickSourceForTesting(nullptr);
        ResetServerClocksForTesting();
        // A test's link is a local object that is gone by now, so its pointer must not stay
        // registered for the next OnServerTime.
        RegisterTradeSideLink(nullptr);
    }
};

TEST_F(ServerClockTest, ClocksReadZeroUntilFirstTimeThenExtrapolateAcrossTickWrap)
{
    EXPECT_EQ(GetMarketTimeNow(), 0u);
    EXPECT_EQ(GetServerTimeNow(), 0);

    // Both clocks are set at one tick and read at another. In the wrap row 4096 ms pass before the
    // tick reaches zero and 4000 ms after it, so the unsigned difference is 8096 ms and 8 whole
    // seconds are added.
    struct Case {
        uint32_t setTick;
        uint32_t readTick;
        uint32_t expectedAdvance;
    } cases[] = {
        {1000, 1000, 0},
        {1000, 3999, 2},               // whole seconds only
        {0xFFFFF000u, 0x00000FA0u, 8},  // 8096 ms across the wrap
    };
    for (const Case& c : cases) {
        t_tick = c.setTick;
        SetMarketServerTime(1700000000u);
        SetTradeServerTime(int64_t{5000000000});
        t_tick = c.readTick;
        EXPECT_EQ(GetMarketTimeNow(), 1700000000u + c.expectedAdvance) << c.setTick;
        EXPECT_EQ(GetServerTimeNow(), int64_t{5000000000} + c.expectedAdvance) << c.setTick;
    }

    // Time 0 changes neither clock.
    t_tick = 0;
    SetMarketServerTime(0);
    SetTradeServerTime(0);
    // The last row's setting still holds: tick 0 is 4096 ms after 0xFFFFF000, so the clock stands
    // 4 s ahead.
    EXPECT_EQ(GetMarketTimeNow(), 1700000000u + (0u - 0xFFFFF000u) / 1000);
    EXPECT_NE(GetServerTimeNow(), 0);
}

class TradeLinkSpy : public ITradeSideLink {
public:
    bool GetCodeTradeStatus(int32_t, TradeCodeStatus&) const override { return false; }
    QString MapCodeAlias(const QString& code) const override { return code; }
    bool GetProductOfSource(const QString&, TradeProductInfo&) const override { return false; }
    int32_t GetQuoteCodeId(const QString&) const override { return 0; }
    QString GetAccountCurrency() const override { return QStringLiteral("EUR"); }
    int GetQuoteDisplayDigits(int32_t) const override { return 0; }
    bool MakeContractCode(const QString&, QString&) const override { return false; }
    void OnMarketServerTime(int64_t serverTime) override { received.push_back(serverTime); }
    std::vector<int64_t> received;
};

TEST_F(ServerClockTest, MarketServerTimeFeedsTradeSide)
{
    CDataInterface callbacks;
    // Without a trade side the market time reaches the trade clock directly.
    t_tick = 500;
    callbacks.OnServerTime(1700000100u);
    EXPECT_EQ(GetMarketTimeNow(), 1700000100u);
    EXPECT_EQ(GetServerTimeNow(), 1700000100);

    TradeLinkSpy spy;
    RegisterTradeSideLink(&spy);
    callbacks.OnServerTime(0);  // resets shift and season, clock untouched, still handed on
    callbacks.OnServerTime(1700000200u);
    EXPECT_EQ(GetMarketTimeNow(), 1700000200u);
    // With a link registered the trade clock is not written directly. It shows the first call's
    // time, as the tick is still 500.
    EXPECT_EQ(GetServerTimeNow(), 1700000100);
    EXPECT_EQ(spy.received, (std::vector<int64_t>{0, 1700000200}));
    EXPECT_EQ(GetDataTimeShift(), 0);
    EXPECT_EQ(GetDataSeason(), -1);
}

TEST_F(ServerClockTest, ReadersNeverSeeATornPair)
{
    // Pair k: time 1000 + k at tick R - 1000 k, so a whole pair reads
    // 1000 + 2k at tick R and any mixed pair reads an odd value.
    constexpr uint32_t kR = 100000;
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread writer([&] {
        for (int i = 0; i < 200000; ++i) {
            // Rounds alternate between two pairs: time 1000 at tick 100000 and time 1001 at tick
            // 99000. Read at tick 100000 they give 1000 and 1002, while either time with the
            // other's tick gives 1001.
            const uint32_t k = i & 1;
            t_tick = kR - 1000 * k;
            SetMarketServerTime(1000 + k);
            SetTradeServerTime(1000 + k);
        }
        stop = true;
    });
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&] {
            t_tick = kR;
            while (!stop) {
                const uint32_t m = GetMarketTimeNow();
                const int64_t s = GetServerTimeNow();
                if ((m != 0 && m % 2 != 0) || (s != 0 && s % 2 != 0))
                    ++torn;
            }
        });
    }
    // The writer sets stop as its last step, so once it is joined the reader loops are bound to
    // end.
    writer.join();
    for (auto& t : readers)
        t.join();
    EXPECT_EQ(torn.load(), 0);
}

TEST(CalendarFields, DataTimeAndFields)
{
    TimeInfo f;
    f.year = 7;
    EXPECT_EQ(GetTimeFields(0, f), 0);
    EXPECT_EQ(f.year, 7);  // untouched
    const int64_t t = 1721066399;  // 2024-07-15 17:59:59 UTC, a Monday
    EXPECT_EQ(GetTimeFields(t, f), 1);
    EXPECT_EQ(f.year, 2024);
    EXPECT_EQ(f.month, 7);
    EXPECT_EQ(f.day, 15);
    EXPECT_EQ(f.hour, 17);
    EXPECT_EQ(f.minute, 59);
    EXPECT_EQ(f.second, 59);
    // Counted from 0 on 1 January: 182 days before July in a leap year, plus 14.
    EXPECT_EQ(f.dayOfYear, 196);
    EXPECT_EQ(GetDataMinute(t), 59);
    EXPECT_EQ(GetDataHour(t), 17);
    EXPECT_EQ(GetDataWeekday(t), 1);
    EXPECT_EQ(GetDataMinute(0), -1);
    EXPECT_EQ(GetDataHour(0), -1);
    EXPECT_EQ(GetDataWeekday(0), -1);
    EXPECT_EQ(GetLocalMinute(0), 0);
    EXPECT_EQ(GetLocalDayStart(int64_t{1} << 60), 0);  // beyond any date
    // The start of the local day depends on the machine's zone, so only a wide bound is checked.
    EXPECT_GT(GetLocalDayStart(t), t - 2 * 86400);
}

TEST(CalendarFields, UsDaylightSavingBoundsAndTradingDate)
{
    EXPECT_EQ(UsDstWeekdayBefore(2024, 3), 4);
    EXPECT_EQ(UsDstWeekdayBefore(2026, 11), 6);
    for (int y = 1971; y < 2400; ++y)
        for (int m : {3, 11}) {
            const int64_t lastDayBefore = DaysFromCivil(y, m, 1) - 1;
            // Day 0, 1 January 1970, was a Thursday, so the weekday is the day number plus 4,
            // modulo 7; 11 gives the same remainder. Day 19782, 29 February 2024, is a multiple of
            // 7 and yields 4.
            ASSERT_EQ(UsDstWeekdayBefore(y, m), (lastDayBefore % 7 + 11) % 7) << y << "-" << m;
        }
    SetDataSettingsForTesting({});
    // Here 1 is standard time, 0 daylight saving and -1 no time. The exact second of 02:00 still
    // belongs to the old period, the next second to the new one.
    const struct {
        int64_t time;
        int standard;
    } dst[] = {
        {0, -1},
        {1710036000, 1},      // 2024-03-10 02:00:00 UTC
        {1710036001, 0},
        {1730599200, 0},      // 2024-11-03 02:00:00 UTC
        {1730599201, 1},
        {1721001600, 0},      // July
        {1704067200, 1},      // 2024-01-01
    };
    for (const auto& c : dst)
        EXPECT_EQ(IsUsStandardTime(c.time), c.standard) << c.time;

    const int64_t monday = 1721001600;  // 2024-07-15 00:00 UTC
    // The date turns at 18:00, six hours before midnight, which equals the 21600 s checked below:
    // 17:59:59 is still Monday, 18:00:00 already Tuesday.
    const struct {
        int64_t time;
        int64_t date;
    } dates[] = {
        {0, 0},
        {monday + 17 * 3600 + 3599, monday},
        {monday + 18 * 3600, monday + 86400},
        {monday, monday},
    };
    for (const auto& c : dates)
        EXPECT_EQ(GetTradingDate(c.time), c.date) << c.time;
    EXPECT_EQ(GetForeignTimeSpan(), 21600);
}

class DisplayZoneTest : public ::testing::Test, public platform::MessageReceiver {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        platform::SetDataDirForTesting(m_dir.path());
        GetConfig()->m_strUserName = QStringLiteral("zoneuser");
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("UserData/zoneuser")));
        m_window.reset(new Window(this));
        GetData()->AddObserver(m_window.get());
        // Setting the zone sends a notice even if the value is unchanged, so it is delivered and
        // discarded before the test starts counting.
        SetDisplayTimeZone(0);
        QCoreApplication::processEvents();
        m_notices.clear();
    }
    void TearDown() override
    {
        // Comes first because it also saves the zone, which needs the user name and the temporary
        // directory still in place.
        SetDisplayTimeZone(0);
        m_window.reset();
        DestroyData();
        GetConfig()->m_strUserName.clear();
        platform::SetDataDirForTesting(QString());
    }
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        if (m.message == platform::msg::Notify)
            m_notices.push_back(static_cast<int>(m.wParam));
        return 0;
    }
    struct Window : platform::MessageWindow<QObject> {
        explicit Window(DisplayZoneTest* owner) : owner(owner) {}
        platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
        {
            return owner->OnWindowMessage(m);
        }
        DisplayZoneTest* owner;
    };
    void WriteStoredZone(int hours)
    {
        QFile f(m_dir.path() + QStringLiteral("/UserData/zoneuser/setting.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[GMT]\nTimeZone=%1\n").arg(hours).toUtf8());
    }
    QTemporaryDir m_dir;
    std::unique_ptr<Window> m_window;
    std::vector<int> m_notices;
};

TEST_F(DisplayZoneTest, ZonesShiftDisplayAndNotify)
{
    SetDisplayTimeZone(8);
    EXPECT_EQ(FormatDisplayTime(0), QStringLiteral("1970-01-01 08:00:00"));
    TimeInfo f;
    GetDisplayTimeFields(0, f);
    EXPECT_EQ(f.hour, 8);
    EXPECT_EQ(GetUserUsageHabit()->GetTimeZone(), 8);  // saved
    SetDisplayTimeZone(8);                             // same value: notice only
    SetDisplayTimeZone(13);                            // out of range: ignored
    EXPECT_EQ(GetDisplayTimeZone(), 8);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_notices, (std::vector<int>{platform::notice::TimesRedraw, platform::notice::TimesRedraw}));

    SetDisplayTimeZone(0);
    const int64_t year3001 = 32535216000;
    EXPECT_EQ(FormatDisplayTime(year3001 - 1), QStringLiteral("3000-12-31 23:59:59"));
    EXPECT_TRUE(FormatDisplayTime(year3001).isEmpty());
    SetDisplayTimeZone(1);
    // The limit applies to the shifted time: 23:00 UTC on the last day of 3000 is already 3001 in
    // zone 1.
    EXPECT_TRUE(FormatDisplayTime(year3001 - 3600).isEmpty());

    WriteStoredZone(13);
    // Loading returns the stored number as it is but adopts it only within the range, so 13 leaves
    // the zone at 1.
    EXPECT_EQ(LoadDisplayTimeZone(), 13);
    EXPECT_EQ(GetDisplayTimeZone(), 1);
    WriteStoredZone(-5);
    EXPECT_EQ(LoadDisplayTimeZone(), -5);
    EXPECT_EQ(GetDisplayTimeZone(), -5);
}

}  // namespace
