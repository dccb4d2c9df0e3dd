// The account summary on a fixture trade store: the figures of every cell,
// their colours, the margin warning's sound once per fall to the stop-out
// margin, the account notice, the language and skin updates and the keys.
#include "dialogs/settings/account_summary_dlg.h"

#include "app/common/login_user.h"
#include "app/gui/wave_player.h"
#include "platform/notice_codes.h"
#include "tests/src/dialogs/settings/settings_test_support.h"
#include "trade/store/tools/trade_account_fixture.h"
#include "trade/store/trade_data.h"
#include "ui/grid/grid_cell.h"
#include "ui/grid/grid_ctrl.h"

#include <QKeyEvent>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using settings_test::SettingsFixture;

// The colour table's plain, negative and positive value colours of the summary.
constexpr int kNormal = CLR_ACCOUNT_6, kNegative = CLR_ACCOUNT_4, kPositive = CLR_ACCOUNT_5;

// The tests put figures into the global trade store, refresh the window and read its cells back.
// Login state, sound switch and warning state are global as well, so SetUp and TearDown have to
// set them for each test.
class AccountSummaryTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // The hook notes the path of every sound asked for, which lets the tests count warnings.
        SetWavePlayerHookForTesting([this](const QString& path) { sounds.push_back(path); });
        GetLoginUser()->soundSwitch = 1;
        // The warning writes 4 here, so starting from -1 shows that the warning was recorded.
        GetLoginUser()->lastTradeEvent = -1;
        // The warning state is static and outlives the window; left set, it would silence the
        // first warning of the next test.
        CDlgAccount::ResetMarginWarningForTesting();
        SetTradeLoginUp(QStringLiteral("81000123"));
        window = std::make_unique<CDlgAccount>();  // after the texts' folder is set
    }
    void TearDown() override
    {
        // The window goes first, while the hook and the store it works with are still in place.
        window.reset();
        // The hook captures this fixture, so it must not stay installed after the fixture is gone.
        SetWavePlayerHookForTesting({});
        GetState()->m_nTradeLoginState = 0;
        GetState()->m_nQuoteState = 0;
        SetTradeAccountFigures(0, 0, 0, 0);
        SettingsFixture::TearDown();
    }
    // Balance, floating profit, margin, stop-out and warning margins.
    void Figures(double b, double f, double m, double s, double w = 0)
    {
        // The order differs from this helper's own: balance, margin, warning margin, then floating
        // profit.
        SetTradeAccountFigures(b, m, w, f);
        // The call above takes no stop-out margin, so the account is read back, given that amount
        // and stored again. Done the other way round, the copy would carry the old figures.
        QMR7_ACCOUNT_INFO account = GetTradeData()->GetCurrentAccount();
        account.SetStopOutAmount(s);
        GetTradeData()->SetCurrentAccount(account);
    }
    QString Cell(int row, int col) const { return window->Grid()->GetItemText(row, col); }
    COLORREF Ink(int row, int col) const { return window->Grid()->GetCell(row, col)->GetTextClr(); }
    static COLORREF Colour(int id) { return GetColorManager()->GetColor(id); }

    std::unique_ptr<CDlgAccount> window;
    QStringList sounds;
};

TEST_F(AccountSummaryTest, CellsFollowTheFigures)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The texts follow from b, f and m. In the first row equity is 1000 - 250 = 750, free margin
    // 750 - 300 = 450 and the level 750 / 300 = 250%. A stop-out of 0 shows dashes, and so does
    // the level without a margin, but a margin of 0 shows 0.00.
    struct Case {
        const char* what;
        double b, f, m, s, w;
        const char *equity, *margin, *stopOut, *free, *profit, *level;
        // The stop-out cell changes colour by the warning margin: equity 750 has reached 900 but
        // not 700. In the first row it is below the stop-out of 800, yet w is 0 and the colour
        // stays plain. A profit of 0.00005 shows as 0.00 and is coloured plain, not positive.
        int stopOutInk, profitInk;
    } cases[] = {
        {"at the stop-out", 1000, -250, 300, 800, 0, "750.00", "300.00", "800.00", "450.00", "-250.00", "250.00%",
         kNormal, kNegative},
        {"no margin", 1000, 20, 0, 0, 0, "1020.00", "0.00", "---", "1020.00", "20.00", "---", kNormal, kPositive},
        {"profit under a cent", 1000, 0.00005, 300, 100, 0, "1000.00", "300.00", "100.00", "700.00", "0.00", "333.33%",
         kNormal, kNormal},
        {"warning reached", 1000, -250, 300, 0, 900, "750.00", "300.00", "---", "450.00", "-250.00", "250.00%",
         kNegative, kNegative},
        {"warning not reached", 1000, -250, 300, 0, 700, "750.00", "300.00", "---", "450.00", "-250.00", "250.00%",
         kNormal, kNegative},
        {"balance not a number", nan, 10, 300, 100, 0, "---", "300.00", "100.00", "---", "10.00", "---", kNormal,
         kPositive},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This only fills the store; the cells change with the direct refresh that follows, so no
        // notice has to be waited for.
        Figures(c.b, c.f, c.m, c.s, c.w);
        window->UpdateAccountInfo();
        EXPECT_EQ(Cell(0, 1), QStringLiteral("81000123"));
        EXPECT_EQ(Cell(1, 1), QStringLiteral("USD"));
        EXPECT_EQ(Cell(2, 1), QLatin1String(c.equity));
        EXPECT_EQ(Cell(2, 3), QLatin1String(c.margin));
        EXPECT_EQ(Cell(3, 1), QLatin1String(c.stopOut));
        EXPECT_EQ(Cell(3, 3), QLatin1String(c.free));
        EXPECT_EQ(Cell(4, 1), QLatin1String(c.profit));
        EXPECT_EQ(Cell(4, 3), QLatin1String(c.level));
        EXPECT_EQ(Ink(3, 1), Colour(c.stopOutInk));
        EXPECT_EQ(Ink(4, 1), Colour(c.profitInk));
    }
}

TEST_F(AccountSummaryTest, NotLoggedInShowsTheAccountAndDashes)
{
    // With a login these figures would warn, as equity 750 is under both 800 and 900. The dashes,
    // the plain colour and the silence therefore come from the login state alone.
    Figures(1000, -250, 300, 800, 900);
    TradeLoginRecord user;
    user.userId = 4711;  // no account text: the number
    GetTradeData()->SetLoginRecord(user);
    // State 1 does not count as logged in: the account still shows, but its figures do not.
    GetState()->m_nTradeLoginState = 1;
    window->UpdateAccountInfo();
    EXPECT_EQ(Cell(0, 1), QStringLiteral("4711"));
    for (auto [row, col] : {std::pair{1, 1}, {1, 3}, {2, 1}, {2, 3}, {3, 1}, {3, 3}, {4, 1}, {4, 3}})
        EXPECT_EQ(Cell(row, col), QStringLiteral("---")) << row << "," << col;
    EXPECT_EQ(Ink(3, 1), Colour(kNormal)) << "the warning colour needs a login";
    EXPECT_TRUE(sounds.isEmpty());
}

TEST_F(AccountSummaryTest, WarningSoundsOncePerFallToTheStopOutMargin)
{
    // Equity 1000 - 250 = 750 is under the stop-out margin of 800, so the first refresh already
    // warns.
    Figures(1000, -250, 300, 800);
    window->UpdateAccountInfo();
    ASSERT_EQ(sounds.size(), 1);
    EXPECT_TRUE(sounds[0].endsWith(QStringLiteral("sound/margin_warn.wav")));
    EXPECT_EQ(GetLoginUser()->lastTradeEvent, 4);
    window->UpdateAccountInfo();
    EXPECT_EQ(sounds.size(), 1) << "same figures, no second warning";
    Figures(1000, -150, 300, 800);  // equity 850: above again
    window->UpdateAccountInfo();
    // The refresh at 850 clears the flag that held back the second warning; without that, the next
    // fall to 750 would stay silent.
    EXPECT_FALSE(CDlgAccount::MarginWarningGiven());
    Figures(1000, -250, 300, 800);
    window->UpdateAccountInfo();
    EXPECT_EQ(sounds.size(), 2);
    // A stop-out closed every position (no stop-out level left): the next fall warns again.
    Figures(750, 0, 0, 0);
    window->UpdateAccountInfo();
    EXPECT_FALSE(CDlgAccount::MarginWarningGiven());
    // Equity is 750 - 700 = 50, under the new stop-out margin of 60.
    Figures(750, -700, 200, 60);
    window->UpdateAccountInfo();
    EXPECT_EQ(sounds.size(), 3);

    // The user's sound switch off: the state still records the warning.
    CDlgAccount::ResetMarginWarningForTesting();
    // The figures stay at 50 against 60, and the reset makes the next refresh count as a first
    // fall. Only the event changes to 4; the sound count stays at 3.
    GetLoginUser()->soundSwitch = 0;
    GetLoginUser()->lastTradeEvent = -1;
    window->UpdateAccountInfo();
    EXPECT_EQ(sounds.size(), 3);
    EXPECT_EQ(GetLoginUser()->lastTradeEvent, 4);
}

TEST_F(AccountSummaryTest, EmptyStoreAndBadFiguresGiveNoWarning)
{
    // A reset store reads zeros everywhere: stop-out 0 is not reached equity 0.
    Figures(0, 0, 0, 0);
    window->UpdateAccountInfo();
    GetState()->m_nTradeLoginState = 0;
    window->UpdateAccountInfo();
    GetState()->m_nTradeLoginState = 3;
    // Infinity less 250 is still infinite, and 1000 plus NaN is NaN. Neither counts as an equity
    // that has reached 800, so there is no sound and the flag stays clear.
    Figures(std::numeric_limits<double>::infinity(), -250, 300, 800);
    window->UpdateAccountInfo();
    Figures(1000, std::numeric_limits<double>::quiet_NaN(), 300, 800);
    window->UpdateAccountInfo();
    EXPECT_TRUE(sounds.isEmpty());
    EXPECT_FALSE(CDlgAccount::MarginWarningGiven());
}

TEST_F(AccountSummaryTest, AccountNoticeRefreshesAndOtherNoticesDoNot)
{
    Figures(1000, 0, 0, 0);
    // The balance of 1000 is already in the store, so a refresh on this notice would show in the
    // cell.
    GetTradeData()->NotifyObservers(platform::notice::TradeSymbolUpdated);
    QCoreApplication::processEvents();
    EXPECT_EQ(Cell(1, 3), QStringLiteral("0")) << "the first fill";
    GetTradeData()->NotifyObservers(platform::notice::TradeAccountUpdated);
    // Notices reach the window through the event loop, so events must run before the cell is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(Cell(1, 3), QStringLiteral("1000.00"));
}

TEST_F(AccountSummaryTest, LabelsTitleAndColoursOfTheUpdates)
{
    // A new window starts with fixed Chinese texts and shows the language table's texts only after
    // UpdateLangText.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("账户汇总"));
    EXPECT_EQ(Cell(3, 0), QStringLiteral("斩仓保证金"));
    EXPECT_EQ(Cell(4, 2), QStringLiteral("保证金水平"));
    // The value cell starts with a literal colour, while the label beside it already uses the
    // colour table. UpdateSkinColors then gives value cells such as (1, 3) their table colour.
    EXPECT_EQ(Ink(0, 1), COLORREF(0xDDDDDD));
    EXPECT_EQ(Ink(0, 0), Colour(CLR_ACCOUNT_3));
    window->UpdateLangText();
    EXPECT_EQ(window->windowTitle(), LoadTextRes(16015));
    EXPECT_EQ(Cell(1, 0), LoadTextRes(61578));
    EXPECT_EQ(Cell(2, 2), LoadTextRes(16036));
    EXPECT_EQ(Cell(3, 0), LoadTextRes(46156));
    window->UpdateSkinColors();
    EXPECT_EQ(Ink(1, 3), Colour(CLR_ACCOUNT_2));
    EXPECT_EQ(Ink(1, 2), Colour(CLR_ACCOUNT_3));
    EXPECT_EQ(window->Grid()->GetCell(2, 0)->GetBackClr(), Colour(CLR_ACCOUNT_BACK));
}

TEST_F(AccountSummaryTest, EnterKeepsTheWindowEscapeHidesIt)
{
    window->ShowCentred();
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(550, 250));
    // Either widget can have the focus, and Return and the keypad's Enter are separate key codes,
    // so all four pairs are sent.
    for (QWidget* target : {static_cast<QWidget*>(window->Grid()), static_cast<QWidget*>(window.get())}) {
        for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &press);
        }
    }
    // Lets a close that was merely queued take effect before the check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isVisible());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &escape);
    EXPECT_FALSE(window->isVisible());
}

}  // namespace
