// The account column: its eight figures, the margin warning with its latch
// and sound, the hide toggle and the deposit or registration link.
#include "trade_panel_test_environment.h"

#include "tradepanel/account_strip.h"
#include "tests/src/shell/mini_account_figures_fixture.h"

#include "app/common/login_user.h"
#include "app/config/user_usage_habit.h"
#include "app/gui/wave_player.h"
#include "shell/change_color.h"

#include <QFile>
#include <QPainter>

#include <vector>

namespace {

// The arguments are balance, margin, warning amount and profit. With 500, 100, 300 and -20.5 the
// equity is 479.50, the free margin 379.50 and the level 479.5 / 100 = 479.50%. No margin shows
// the level as "---", but a margin that only rounds to 0.00 shows "0.00%". Without valid figures
// every row but the name is "---".
TEST(AccountFiguresTest, RowsOfTheAccountAsTheColumnShowsThem)
{
    // Without a user name the first row falls back to the account number.
    MiniAccountFigures unnamed = NamedAccountFigures(500, 0, 0, 0);
    unnamed.userName.clear();
    const struct {
        const char* name;
        MiniAccountFigures in;
        std::array<const char*, 8> rows;
    } cases[] = {
        {"no margin", NamedAccountFigures(500, 0, 0, 0),
         {"Alice(USD)", "500.00", "500.00", "---", "0.00", "500.00", "0.00", "---"}},
        {"margin under a cent", NamedAccountFigures(500, 0.003, 0, 0),
         {"Alice(USD)", "500.00", "500.00", "---", "0.00", "500.00", "0.00", "0.00%"}},
        {"open positions", NamedAccountFigures(500, 100, 300, -20.5),
         {"Alice(USD)", "500.00", "479.50", "300.00", "100.00", "379.50", "-20.50", "479.50%"}},
        {"not available", NamedAccountFigures(500, 100, 300, -20.5, false),
         {"Alice(USD)", "---", "---", "---", "---", "---", "---", "---"}},
        {"no user name", unnamed, {"8001(USD)", "500.00", "500.00", "---", "0.00", "500.00", "0.00", "---"}},
    };
    for (const auto& c : cases) {
        const AccountFigures f = ComputeAccountFigures(c.in);
        for (int row = 0; row < AccountFigures::kRows; ++row)
            EXPECT_EQ(f.values[static_cast<size_t>(row)], QString::fromUtf8(c.rows[static_cast<size_t>(row)]))
                << c.name << ", row " << row;
    }
}

TEST(AccountFiguresTest, EquityAndProfitTakeTheColourOfTheirMove)
{
    EXPECT_EQ(ComputeAccountFigures(NamedAccountFigures(500, 0, 0, 12)).equityColour, GetChangeColor(1));
    EXPECT_EQ(ComputeAccountFigures(NamedAccountFigures(500, 0, 0, -12)).profitColour, GetChangeColor(-1));
    const AccountFigures flat = ComputeAccountFigures(NamedAccountFigures(500, 0, 0, 0));
    EXPECT_EQ(flat.equityColour, GetChangeColor(0));
    EXPECT_EQ(flat.profitColour, GetChangeColor(0));
    // Guards the checks above: if rising and flat had the same colour, they could not tell the two
    // apart.
    EXPECT_NE(GetChangeColor(1), GetChangeColor(0));
}

class MarginWarningTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hook replaces the player and notes each path. It captures this fixture, so TearDown
        // has to remove it.
        SetWavePlayerHookForTesting([this](const QString& path) { played_.push_back(path); });
        GetLoginUser()->soundSwitch = 1;
        // A value the warning does not write, so the 4 checked later must come from the warning.
        GetLoginUser()->lastTradeEvent = -1;
    }
    void TearDown() override
    {
        SetWavePlayerHookForTesting({});
        GetLoginUser()->soundSwitch = 1;
    }
    std::vector<QString> played_;
};

TEST_F(MarginWarningTest, WarnsOncePerCrossingAndOnlyWithFiguresAndAWarningAmount)
{
    // One latch runs through all steps, so their order matters. Equity at or below the warning
    // amount warns once: 300 warns, 250 stays quiet, 301 arms the latch again and 299 warns again.
    // Figures that are not available never warn, and neither does a warning amount of 0, even with
    // equity at -10.
    MarginWarningLatch latch;
    const struct {
        const char* step;
        double equity, warning;
        bool valid;
        bool warns;
    } steps[] = {
        {"above", 400, 300, true, false},
        {"equal", 300, 300, true, true},
        {"further down", 250, 300, true, false},
        {"back above", 301, 300, true, false},
        {"down again", 299, 300, true, true},
        {"above again", 400, 300, true, false},
        {"down while not available", 200, 300, false, false},
        {"empty account record", 0, 0, true, false},
        {"no warning amount, negative equity", -10, 0, true, false},
    };
    int warned = 0;
    for (const auto& s : steps) {
        EXPECT_EQ(latch.Check(NamedAccountFigures(s.equity, 0, s.warning, 0, s.valid)), s.warns) << s.step;
        warned += s.warns ? 1 : 0;
    }
    // One sound for each warning; the ASSERT also protects the access to the first entry below.
    ASSERT_EQ(played_.size(), static_cast<size_t>(warned));
    EXPECT_TRUE(played_[0].endsWith(QStringLiteral("sound/margin_warn.wav"))) << played_[0].toStdString();
    EXPECT_EQ(GetLoginUser()->lastTradeEvent, 4);
}

TEST_F(MarginWarningTest, SoundSwitchOffStillLatchesAndClearingReArms)
{
    MarginWarningLatch latch;
    GetLoginUser()->soundSwitch = 0;
    // The switch mutes only the sound: the crossing is still reported, latched and recorded as the
    // last trade event.
    EXPECT_TRUE(latch.Check(NamedAccountFigures(250, 0, 300, 0)));
    EXPECT_TRUE(latch.IsLatched());
    EXPECT_EQ(GetLoginUser()->lastTradeEvent, 4);
    EXPECT_TRUE(played_.empty());

    GetLoginUser()->soundSwitch = 1;
    // Turning the sound on later does not make up for the missed one, because the latch is still
    // set.
    EXPECT_FALSE(latch.Check(NamedAccountFigures(250, 0, 300, 0)));
    latch.Clear();  // the next account's crossing is heard
    EXPECT_TRUE(latch.Check(NamedAccountFigures(250, 0, 300, 0)));
    EXPECT_EQ(played_.size(), 1u);
}

// The panel over the trade store's account, with a user's settings and
// server file in the test's data folder.
class AccountStripTest : public TradePanelTest {
protected:
    void SetUp() override
    {
        TradePanelTest::SetUp();
        SetWavePlayerHookForTesting([this](const QString& path) { played_.push_back(path); });
        // Balance 1000, margin 200, warning amount 600 and no profit: the margin level is 1000 /
        // 200 = 500%, well clear of a warning.
        panel_fixture::SetStoreAccount(1000, 200, 600, 0);
    }
    void TearDown() override
    {
        SetWavePlayerHookForTesting({});
        // Undone in the reverse order of SetUp, with the base class last.
        panel_fixture::ClearStoreAccount();
        TradePanelTest::TearDown();
    }
    // Writes the same text for both modes, so a test need not care which of them the panel reads.
    void PutServerFile(const QByteArray& text)
    {
        QDir().mkpath(data_.path() + QStringLiteral("/config"));
        for (const char* mode : {"real", "demo"}) {
            QFile f(data_.path() + QStringLiteral("/config/rurid%1.ini").arg(QLatin1String(mode)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
        // Values read earlier may still be cached; without this the next read could answer from
        // the previous file.
        platform::ClearProfileCache();
    }
    int StoredHide() { return GetUserUsageHabit()->ReadInt(QStringLiteral("IndentInfo"), QStringLiteral("AccountHide"), 0); }

    std::vector<QString> played_;
};

TEST_F(AccountStripTest, FiguresFollowTheStoreAndTheWarningSoundsOnceUntilTheLatchIsCleared)
{
    CDlgIndent& panel = Panel();
    panel.UpdateAccountInfo();
    EXPECT_EQ(panel.AccountValue(0), QStringLiteral("8001234(USD)"));
    EXPECT_EQ(panel.AccountValue(2), QStringLiteral("1000.00"));
    EXPECT_EQ(panel.AccountValue(7), QStringLiteral("500.00%"));
    EXPECT_TRUE(played_.empty());

    GetTradeData()->m_openProfitTotal = -400;  // equity 600: at the warning amount
    panel.UpdateAccountInfo();
    // The second update sees the same equity and must stay silent, which leaves one sound in all.
    panel.UpdateAccountInfo();
    EXPECT_EQ(panel.AccountValue(2), QStringLiteral("600.00"));
    EXPECT_EQ(played_.size(), 1u);
    EXPECT_TRUE(panel.IsMarginLatched());

    // The equity is still 600, so with the latch cleared the next update warns a second time.
    panel.ResetPanel();  // at logout
    EXPECT_FALSE(panel.IsMarginLatched());
    panel.UpdateAccountInfo();
    EXPECT_EQ(played_.size(), 2u);
}

TEST_F(AccountStripTest, HideToggleFlipsTheStoredValueAndDoesNothingForAGuest)
{
    CDlgIndent& panel = Panel();
    ASSERT_EQ(StoredHide(), 0);
    panel.OnToggleAccountHide(0, 0);
    EXPECT_EQ(StoredHide(), 1);
    EXPECT_TRUE(panel.IsAccountHidden());
    EXPECT_EQ(GetUserUsageHabit()->m_nAccountHide, 1);
    // The same toggle by way of the button's window message, which takes the stored value from 1
    // back to 0.
    platform::SendWindowMessage(&panel, CDlgIndent::kMsgAccountHide, CDlgIndent::kButtonAccountHide, 0);
    EXPECT_EQ(StoredHide(), 0);
    EXPECT_FALSE(panel.IsAccountHidden());

    GetState()->m_bGuestLogin = 1;
    panel.OnToggleAccountHide(0, 0);
    // For a guest the stored value stays 0, where the same call gave 1 above.
    EXPECT_EQ(StoredHide(), 0);
}

TEST_F(AccountStripTest, LinkOpensDepositOrRegistrationByTheServerFile)
{
    CDlgIndent& panel = Panel();
    std::vector<AccountLinkTarget> opened;
    // Replaces the real opener, so the test records the target and opens nothing.
    panel.SetAccountLinkOpener([&](AccountLinkTarget t) { opened.push_back(t); });
    // The value picks the target: 0 or a missing key means deposit, 1 registration, and 2 opens
    // nothing.
    const struct {
        const char* file;
        std::vector<AccountLinkTarget> expected;
    } cases[] = {
        {"[INDENT]\ngofrontid=0\n", {AccountLinkTarget::Deposit}},
        {"[OTHER]\nx=1\n", {AccountLinkTarget::Deposit}},  // absent: 0
        {"[INDENT]\ngofrontid=1\n", {AccountLinkTarget::Registration}},
        {"[INDENT]\ngofrontid=2\n", {}},
    };
    for (const auto& c : cases) {
        opened.clear();
        PutServerFile(c.file);
        platform::SendWindowMessage(&panel, CDlgIndent::kMsgGoFront, CDlgIndent::kButtonGoFront, 0);
        EXPECT_EQ(opened, c.expected) << c.file;
    }
    GetState()->m_bGuestLogin = 1;
    opened.clear();
    // This file would open the deposit link for a logged-in user, so the empty result is due to
    // the guest login alone.
    PutServerFile("[INDENT]\ngofrontid=0\n");
    panel.OnAccountLink(0, 0);
    EXPECT_TRUE(opened.empty());
}

}  // namespace

namespace {

// A quote repaints only the values whose text or colour it changed; what
// it paints there over the earlier picture must be what a whole repaint
// shows.
TEST_F(AccountStripTest, AQuoteRepaintsTheValuesItChangedAsAWholeRepaintShowsThem)
{
    CDlgIndent& panel = Panel();
    panel.UpdateAccountInfo();
    auto setHide = [](int hide) { GetUserUsageHabit()->WriteInt(QStringLiteral("IndentInfo"), QStringLiteral("AccountHide"), hide); };
    const std::vector<int> all{0, 1, 2, 3, 4, 5, 6, 7};
    // Each step starts from the state the one before left. A profit of 12.34 turns equity into
    // 1012.34, free margin into 812.34 and the level into 1012.34 / 200 = 506.17%; name, balance,
    // warning amount and margin keep their texts. Hiding or showing changes all eight rows, while
    // a move under the hidden state changes no visible text and so repaints nothing.
    const struct {
        const char* step;
        double profit;
        int hide;
        std::vector<int> rows;
    } steps[] = {
        {"profit moves", 12.34, 0, {2, 5, 6, 7}},  // equity, free margin, profit, margin level
        {"same figures", 12.34, 0, {}},
        {"profit turns to a loss", -3, 0, {2, 5, 6, 7}},
        {"hidden", -3, 1, all},
        {"moves while hidden", 50, 1, {}},
        {"shown again", 50, 0, all},
    };
    for (const auto& s : steps) {
        // The picture before the change, which the partial repaint below is drawn onto.
        QImage screen = panel.grab().toImage().convertToFormat(QImage::Format_RGB32);
        GetTradeData()->m_openProfitTotal = s.profit;
        setHide(s.hide);
        const QRegion changed = panel.UpdateAccountInfo();
        QRegion expected;
        for (int row : s.rows)
            expected += panel.AccountValueRect(row);
        // Compares the exact region, so repainting too much fails just as repainting too little
        // does.
        EXPECT_EQ(changed, expected) << s.step;
        if (!changed.isEmpty()) {
            QPainter painter(&screen);
            // The offset is where the region's top left corner lands in the picture, so passing
            // that same corner puts the values back in their own place.
            panel.render(&painter, changed.boundingRect().topLeft(), changed);
        }
        // Compares the whole panel, so leftovers of an old value or a row missed by the region
        // show up as a difference.
        EXPECT_EQ(screen, panel.grab().toImage().convertToFormat(QImage::Format_RGB32)) << s.step;
    }
    // The setting is stored outside the panel, so it is put back to shown.
    setHide(0);
}

}  // namespace
