// The mini window's account summary as texts and colours from account
// figures, the colour of signed amounts, and the margin warning's sound
// once per crossing (a recording player stands in for the speakers).
#include "app/color/color_manager.h"
#include "app/common/login_user.h"
#include "app/config/user_usage_habit.h"
#include "app/gui/wave_player.h"
#include "shell/change_color.h"
#include "shell/mini_account_summary.h"
#include "tests/src/shell/mini_account_figures_fixture.h"

#include <QStringList>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

// Figures that are not numbers must end as dashes or the flat colour. The tests compare the
// resulting texts and colours, since NaN never compares equal to itself.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Puts the rows into one list, so that a case compares all of them at once and a failure prints
// the whole set. The order is that of the summary's rows.
QStringList Values(const MiniAccountSummary& s) { return QStringList(s.values.begin(), s.values.end()); }

class MiniAccountSummaryTest : public ::testing::Test {
protected:
    // The skin, the colour mode, the warned state, the sound switch and the last trade event live
    // outside the fixture and survive a test, so each test starts from known values. The event
    // starts at -1, so a 4 found later must come from the margin check.
    void SetUp() override
    {
        GetColorManager()->m_nSkin = 0;
        GetUserUsageHabit()->m_nUpDownColorMode = 0;
        ResetMarginWarningForTesting();
        SetWavePlayerHookForTesting([this](const QString& path) { played_ << path; });
        GetLoginUser()->soundSwitch = 1;
        GetLoginUser()->lastTradeEvent = -1;
    }
    void TearDown() override
    {
        // The hook holds this fixture's pointer and must be gone before the fixture is destroyed.
        SetWavePlayerHookForTesting({});
        ResetMarginWarningForTesting();
        GetLoginUser()->soundSwitch = 1;
        GetLoginUser()->lastTradeEvent = -1;
    }
    // Up and Down ask for colour mode 0 by number, so they agree with GetChangeColor only while
    // the habit's mode is 0 too.
    COLORREF Up() const { return GetColorManager()->GetUpColor(0); }
    COLORREF Down() const { return GetColorManager()->GetDownColor(0); }
    COLORREF Flat() const { return GetChangeColor(0); }

    QStringList played_;
};

TEST_F(MiniAccountSummaryTest, RowsFromTheFigures)
{
    // Values run account, balance, equity, warning, margin, free margin, profit, level. Equity is
    // balance plus profit, free margin is equity less margin, and level is equity over margin. In
    // the first case 10000 - 250.456 gives 9749.54, less 2000 gives 7749.54, and 9749.544 / 2000
    // gives 487.48%. With negative equity, -100 / 50 is expected as -199.99% and not -200.00%, so
    // symmetric rounding would fail here.
    struct Case {
        const char* what;
        MiniAccountFigures figures;
        QStringList values;
    } cases[] = {
        {"a losing position",
         NamedAccountFigures(10000, 2000, 1000, -250.456),
         {"Alice(USD)", "10000.00", "9749.54", "1000.00", "2000.00", "7749.54", "-250.46", "487.48%"}},
        {"a winning position, level rounded half up",
         NamedAccountFigures(1000, 3000, 1500, 234.5678),
         {"Alice(USD)", "1000.00", "1234.57", "1500.00", "3000.00", "-1765.43", "234.57", "41.15%"}},
        {"no positions: zero warning is a dash, zero margin 0.00, no level",
         NamedAccountFigures(5000, 0, 0, 0),
         {"Alice(USD)", "5000.00", "5000.00", "---", "0.00", "5000.00", "0.00", "---"}},
        {"below 1e-4 the profit is 0.00, a warning under a cent a dash",
         NamedAccountFigures(5000, 0, 0.004, 0.00004),
         {"Alice(USD)", "5000.00", "5000.00", "---", "0.00", "5000.00", "0.00", "---"}},
        {"negative equity rounds the level toward zero",
         NamedAccountFigures(-100, 50, 25, 0),
         {"Alice(USD)", "-100.00", "-100.00", "25.00", "50.00", "-150.00", "0.00", "-199.99%"}},
        {"figures not valid: every row but the account is a dash",
         NamedAccountFigures(10000, 2000, 1000, -250.456, false),
         {"Alice(USD)", "---", "---", "---", "---", "---", "---", "---"}},
        {"NaN and infinity from the dealer show dashes, the rest stands",
         NamedAccountFigures(kNaN, kInf, 300, 12.5),
         {"Alice(USD)", "---", "---", "300.00", "---", "---", "12.50", "---"}},
        {"a margin under 1e-6 gives no level",
         NamedAccountFigures(100, 5e-7, 0, 0),
         {"Alice(USD)", "100.00", "100.00", "---", "0.00", "100.00", "0.00", "---"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Values(ComputeMiniAccountSummary(c.figures)), c.values) << c.what;

    // Without a user name the account row falls back to the user number, still followed by the
    // currency.
    MiniAccountFigures unnamed = NamedAccountFigures(1, 0, 0, 0);
    unnamed.userName.clear();
    EXPECT_EQ(ComputeMiniAccountSummary(unnamed).values[kRowAccount], QStringLiteral("8001(USD)"));
}

TEST_F(MiniAccountSummaryTest, EquityAndProfitColours)
{
    // Equity is coloured by its move away from the balance, not by its sign: 10000 - 250.456 is a
    // positive amount and still takes the down colour. In each case both colours therefore agree.
    struct Case {
        double balance, profit;
        COLORREF equity, profit_;
    } cases[] = {
        {10000, -250.456, Down(), Down()},
        {10000, 12.34, Up(), Up()},
        // Rounding noise: the balance's fourth decimal alone, a profit of 0.0005.
        {10000.0004, 0.0005, Flat(), Flat()},
        {10000, kNaN, Flat(), Flat()},
    };
    for (const Case& c : cases) {
        const MiniAccountSummary s = ComputeMiniAccountSummary(NamedAccountFigures(c.balance, 100, 0, c.profit));
        EXPECT_EQ(s.equityColor, c.equity) << c.balance << " " << c.profit;
        EXPECT_EQ(s.profitColor, c.profit_) << c.balance << " " << c.profit;
    }
}

TEST_F(MiniAccountSummaryTest, ChangeColourThresholdAndColourMode)
{
    // An amount has to pass 0.001 in either direction to take a colour; exactly 0.001 is still
    // flat, and so is NaN.
    EXPECT_EQ(GetChangeColor(0.0011), Up());
    EXPECT_EQ(GetChangeColor(-0.0011), Down());
    for (double v : {0.0, 0.001, -0.001, 0.0009, kNaN})
        EXPECT_EQ(GetChangeColor(v), GetColorManager()->GetColor(CLR_FLAT)) << v;
    // Mode 1 swaps the pair: its up colour is the down colour of mode 0, which the second check
    // pins.
    GetUserUsageHabit()->m_nUpDownColorMode = 1;
    EXPECT_EQ(GetChangeColor(5), GetColorManager()->GetUpColor(1));
    EXPECT_EQ(GetChangeColor(5), Down());
    // TearDown leaves the colour mode alone, so it is put back here for whatever test runs next.
    GetUserUsageHabit()->m_nUpDownColorMode = 0;
}

TEST_F(MiniAccountSummaryTest, WarningSoundsOncePerCrossing)
{
    // Balance 1000, warning 600: equity falls with the floating profit.
    struct Step {
        // Equity is 1000 plus the profit and warns at 600 or less, so -400 is the first step that
        // sounds. The invalid step must neither sound nor clear the warned state; if it cleared
        // it, the following -450 would sound again.
        double profit;
        bool valid;
        bool plays;
    } steps[] = {
        {-100, true, false},  // equity 900
        {-400, true, true},   // equity 600: at the warning amount
        {-450, true, false},  // still below: once per crossing
        {-500, false, false}, // link down: decides nothing
        {-450, true, false},  // back up, still below: no second sound
        {-300, true, false},  // rises above: the warning clears
        {-420, true, true},   // falls again
    };
    int expected = 0;
    for (const Step& s : steps) {
        // The return value and the recorded sound are checked separately, the sounds as a running
        // total, so an extra or a missing one shows at its own step.
        const bool played = CheckMarginWarning(NamedAccountFigures(1000, 800, 600, s.profit, s.valid));
        EXPECT_EQ(played, s.plays) << s.profit;
        expected += s.plays ? 1 : 0;
        EXPECT_EQ(played_.size(), expected) << s.profit;
    }
    // QStringList::value gives an empty string when nothing was played, so a missing sound fails
    // the check instead of reading past the list.
    EXPECT_EQ(played_.value(0), MarginWarningSoundPath());
    EXPECT_TRUE(played_.value(0).endsWith(QLatin1String("sound/margin_warn.wav")));
    EXPECT_EQ(GetLoginUser()->lastTradeEvent, 4);
}

TEST_F(MiniAccountSummaryTest, WarningWithSoundsOffOrNoWarningAmount)
{
    // Sounds off: the alert state and the warned flag are set all the same.
    GetLoginUser()->soundSwitch = 0;
    // The result reports the crossing, not the sound, so it is true even in silence. The second
    // call, with sounds on again and equity still 500, returns false: the crossing was used up.
    EXPECT_TRUE(CheckMarginWarning(NamedAccountFigures(1000, 800, 600, -500)));
    EXPECT_TRUE(played_.isEmpty());
    EXPECT_EQ(GetLoginUser()->lastTradeEvent, 4);
    GetLoginUser()->soundSwitch = 1;
    EXPECT_FALSE(CheckMarginWarning(NamedAccountFigures(1000, 800, 600, -500)));
    EXPECT_TRUE(played_.isEmpty());

    // No warning amount (0, or below a cent): an empty or negative account never warns.
    ResetMarginWarningForTesting();
    // Equity 0 or -50 is at or below a warning of 0, so a bare comparison would warn for an empty
    // account. 0.004 counts as no amount, just as it shows as a dash.
    for (double warning : {0.0, 0.004})
        for (double balance : {0.0, -50.0})
            EXPECT_FALSE(CheckMarginWarning(NamedAccountFigures(balance, 0, warning, 0))) << warning << " " << balance;
    EXPECT_FALSE(CheckMarginWarning(NamedAccountFigures(1000, 800, 600, kNaN)));
    EXPECT_TRUE(played_.isEmpty());
}

TEST(MiniAccountValidity, TradeLoginSetAndNotOneQuoteConnectedOrLoggedIn)
{
    // The tested trade states fail at 0 and 1, and the quote states pass only at 1 and 3. Each
    // failing case keeps the other side at 3, so only one state can be the cause.
    struct Case {
        int trade, quote;
        bool valid;
    } cases[] = {{3, 3, true}, {2, 1, true}, {0, 3, false}, {1, 3, false},
                 {3, 0, false}, {3, 2, false}, {3, 4, false}, {3, 5, false}};
    for (const Case& c : cases)
        EXPECT_EQ(MiniAccountFiguresValid(c.trade, c.quote), c.valid) << c.trade << " " << c.quote;
}

}  // namespace
