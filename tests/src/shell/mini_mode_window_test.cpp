// The mini-mode window as a real offscreen widget: the switch in and out
// (refused by the hub, centred once), its buttons and key filter, its
// notices, the account summary with masking, collapsing and the margin
// warning, and docking with a fixed screen, an injected cursor and injected
// timer ticks.
#include "app/color/color_manager.h"
#include "app/common/login_user.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/gui/wave_player.h"
#include "app/lang/lang_public.h"
#include "data/market_stores.h"
#include "libs/langtext/text_res.h"
#include "platform/app_paths.h"
#include "platform/profile_ini.h"
#include "shell/mini_mode_window.h"
#include "tests/support/wait_for.h"
#include "trade/store/tools/trade_account_fixture.h"
#include "trade/store/trade_data.h"
#include "ui/controls/png_button.h"
#include "ui/grid/trade_grid_setup.h"

#include <QImage>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Stands in for the frame and the hub. Each action is recorded as a text, so a test can compare
// which calls came, how often and in what order; the two queries, MainWindow and HubExists, leave
// no trace.
class RecordingMiniCalls : public IMiniModeCalls {
public:
    QWidget* MainWindow() override { return main; }
    bool HubExists() override { return hub; }
    bool SwitchHubMiniMode(bool on) override
    {
        calls << QStringLiteral("hub %1").arg(on ? 1 : 0);
        // Refusing affects only the switch into mini mode; the way back succeeds. The call is
        // recorded in either case.
        return !(on && refuse);
    }
    void CloseMainFrame() override { calls << QStringLiteral("close"); }
    void SwitchDemoToReal() override { calls << QStringLiteral("demo2real"); }
    void OpenAccountMenuLink(const QString& caption) override { calls << QStringLiteral("link ") + caption; }
    void DockTradePanel() override { calls << QStringLiteral("dock"); }
    void RunProductChooser(QWidget*) override { calls << QStringLiteral("chooser"); }
    QWidget* main = nullptr;
    bool hub = true;
    bool refuse = false;
    QStringList calls;
};

// A hidden main window and a mini window over it, with the account, login and settings objects
// filled before the window is built. Those objects outlive the test, so TearDown puts them back.
class MiniModeWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT here skips the test body but still runs TearDown, which therefore has to
        // cope with a window that was never made.
        ASSERT_TRUE(m_data.isValid());
        platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
        // The data directory is a temporary one, so the masking setting a test stores does not
        // reach a real user's files. It has to be in place before anything below reads or writes
        // settings.
        platform::SetDataDirForTesting(m_data.path() + QLatin1Char('/'));
        // The language is held in two places, and a test that changes it must set both. Language 0
        // gives the Chinese texts expected below.
        GetLangPublic()->SetLanguage(0);
        CTextRes::GetInstance()->SetLangType(0);
        GetConfig()->m_strUserName = QStringLiteral("miniuser");
        GetConfig()->m_bDemo = 0;
        GetConfig()->m_nSkin = 1;
        GetColorManager()->m_nSkin = 1;
        GetUserUsageHabit()->m_nAccountHide = 0;
        // Trade state 3 with quote state 3 makes the account figures valid; without them the
        // summary would show dashes and the margin warning would decide nothing.
        GetState()->m_nTradeLoginState = 3;
        GetState()->m_nQuoteState = 3;
        SetAccount(10000, 0, 2000, 1000);
        TradeLoginRecord user;
        user.texts20[0] = QStringLiteral("Li Lei");
        user.userId = 8801234;
        GetTradeData()->SetLoginRecord(user);
        QMR7_GROUP_INFO group;
        group.Currency = QStringLiteral("USD");
        GetTradeData()->SetCurrentGroup(group);
        ResetMarginWarningForTesting();
        SetWavePlayerHookForTesting([this](const QString& path) { m_played << path; });
        // Whether the window was already centred is remembered beyond a single window. Without
        // this reset only the first test to switch would see the centring.
        CDlgMiniMode::ResetFirstShowForTesting();

        // The main window needs a real position for the centring check and has to be visible, so
        // that hiding it can be observed.
        m_main.setGeometry(100, 100, 1000, 700);
        m_main.show();
        m_calls.main = &m_main;
        // The calls object is installed before the window exists, so that nothing the window does
        // can miss it.
        SetMiniModeCalls(&m_calls);
        m_window = std::make_unique<CDlgMiniMode>(&m_main);
        ASSERT_TRUE(m_window->OnInitDialog());
    }
    void TearDown() override
    {
        // The window goes first, while the main window, the calls object and the sound hook it may
        // use are still there.
        m_window.reset();
        SetMiniModeCalls(nullptr);
        SetWavePlayerHookForTesting({});
        ResetMarginWarningForTesting();
        GetTradeData()->SetCurrentAccount({});
        GetTradeData()->m_openProfitTotal = 0;
        GetTradeData()->SetLoginRecord({});
        GetState()->m_nTradeLoginState = 0;
        GetState()->m_nQuoteState = 0;
        GetState()->m_nMiniModeShown = 0;
        GetState()->m_nMainWindowShown = 0;
        GetConfig()->m_strUserName.clear();
        GetConfig()->m_bDemo = 0;
        GetConfig()->m_nSkin = 0;
        GetColorManager()->m_nSkin = 0;
        // Drops the whole habit object, and with it the copy of the masking setting a test may
        // have changed.
        DestroyUserUsageHabit();
        GetLoginUser()->lastTradeEvent = -1;
    }

    // The order differs from the helper it calls: profit comes second here but last in
    // SetTradeAccountFigures. All four are doubles, so a mix-up would compile.
    static void SetAccount(double balance, double profit, double margin, double warning)
    {
        SetTradeAccountFigures(balance, margin, warning, profit);
    }
    // Clicks the middle of the button as a user would, then lets queued events run. A missing
    // button ends only this helper, not the test that called it.
    void Click(int id)
    {
        CPngButtonEx* button = m_window->Button(id);
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() / 2, button->height() / 2));
        PumpEvents();
    }
    // The message is sent, not queued, so a test can check the result straight after the call.
    void Notify(int code) { platform::SendWindowMessage(m_window.get(), platform::msg::Notify, code, 0); }
    // Reads the file itself, past the habit's copy. The default of -1 tells a setting that was
    // never written from a stored 0 or 1.
    int StoredAccountHide() const
    {
        return platform::ReadProfileInt(QStringLiteral("IndentInfo"), QStringLiteral("AccountHide"), -1,
                                        CUserUsageHabit::SettingPath());
    }

    // Members are destroyed in reverse order, so the directory outlasts the widgets and the window
    // goes before its main window.
    QTemporaryDir m_data;
    QWidget m_main;
    RecordingMiniCalls m_calls;
    std::unique_ptr<CDlgMiniMode> m_window;
    QStringList m_played;
};

TEST_F(MiniModeWindowTest, CreatedHiddenWithItsLayout)
{
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_EQ(CDlgMiniMode::Instance(), m_window.get());
    EXPECT_EQ(m_window->size(), QSize(240, 560));
    ASSERT_NE(m_window->Grid(), nullptr);
    // The grid has a margin of 2 at each side, 240 - 4 = 236, and ends 31 above the bottom, where
    // the chooser button starts at 529.
    EXPECT_EQ(m_window->Grid()->geometry(), QRect(2, 227, 236, 560 - 31 - 227));
    EXPECT_EQ(m_window->Grid()->GetColumnCount(), 4);
    // The caption buttons stand 25 apart from the right. The three small ones are 24 apart, at 35,
    // 59 and 83.
    struct Case {
        int id;
        QRect rect;
    } cases[] = {{CDlgMiniMode::kCloseId, QRect(213, 1, 25, 25)},    {CDlgMiniMode::kMinimizeId, QRect(188, 1, 25, 25)},
                 {CDlgMiniMode::kBackId, QRect(163, 1, 25, 25)},     {CDlgMiniMode::kTradePanelId, QRect(135, 1, 25, 25)},
                 {CDlgMiniMode::kFiguresId, QRect(217, 35, 20, 20)}, {CDlgMiniMode::kSwitchId, QRect(217, 59, 20, 20)},
                 {CDlgMiniMode::kExpandId, QRect(217, 83, 20, 20)},  {CDlgMiniMode::kChooserId, QRect(2, 529, 236, 29)}};
    for (const Case& c : cases)
        EXPECT_EQ(m_window->Button(c.id)->geometry(), c.rect) << c.id;
    EXPECT_EQ(m_window->Button(CDlgMiniMode::kChooserId)->windowTitle(), QStringLiteral("选择品种"));
}

TEST_F(MiniModeWindowTest, SwitchHidesTheFrameAndCentresOnlyTheFirstTime)
{
    ASSERT_TRUE(m_window->ShowMiniMode(true));
    // The hub is asked exactly once for a switch.
    EXPECT_EQ(m_calls.calls, QStringList{QStringLiteral("hub 1")});
    EXPECT_FALSE(m_main.isVisible());
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_FALSE(m_window->windowFlags().testFlag(Qt::Tool));  // a task-bar entry from now on
    // The main window is hidden by now, but its geometry still holds and serves as the reference
    // for centring.
    EXPECT_EQ(m_window->frameGeometry().center(), m_main.frameGeometry().center());
    EXPECT_EQ(m_window->Summary().values[kRowBalance], QStringLiteral("10000.00"));

    // A position away from the centre shows whether the second switch leaves the window where the
    // user put it.
    m_window->move(40, 60);
    ASSERT_TRUE(m_window->ShowMiniMode(false));
    EXPECT_TRUE(m_main.isVisible());
    EXPECT_FALSE(m_window->isVisible());
    ASSERT_TRUE(m_window->ShowMiniMode(true));
    EXPECT_EQ(m_window->pos(), QPoint(40, 60));
}

TEST_F(MiniModeWindowTest, ARefusedSwitchChangesNothing)
{
    m_calls.refuse = true;
    // The hub is asked before either window changes, so a refusal has nothing to undo.
    EXPECT_FALSE(m_window->ShowMiniMode(true));
    EXPECT_TRUE(m_main.isVisible());
    EXPECT_FALSE(m_window->isVisible());
    // Not centred either: the first switch that happens still centres.
    m_calls.refuse = false;
    ASSERT_TRUE(m_window->ShowMiniMode(true));
    EXPECT_EQ(m_window->frameGeometry().center(), m_main.frameGeometry().center());
    // Without a hub only the two windows change.
    m_calls.hub = false;
    m_calls.calls.clear();
    ASSERT_TRUE(m_window->ShowMiniMode(false));
    EXPECT_TRUE(m_calls.calls.isEmpty());
    EXPECT_TRUE(m_main.isVisible());
}

TEST_F(MiniModeWindowTest, EnterAndEscapeDoNothing)
{
    ASSERT_TRUE(m_window->ShowMiniMode(true));
    m_calls.calls.clear();
    // The keys go to the window and to its grid, because the grid can have the focus and would
    // then receive them first.
    for (QWidget* target : {static_cast<QWidget*>(m_window.get()), static_cast<QWidget*>(m_window->Grid())}) {
        for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &press);
        }
    }
    // Lets queued events run before the checks, so that a close or a switch that was only posted
    // would show.
    PumpEvents();
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_FALSE(m_main.isVisible());
    EXPECT_TRUE(m_calls.calls.isEmpty());
}

TEST_F(MiniModeWindowTest, ButtonsReachTheFrameTheHubAndTheAccountPages)
{
    ASSERT_TRUE(m_window->ShowMiniMode(true));
    // The switch button depends on the account kind: a demo account goes to demo2real, a real one
    // opens the link with the deposit caption in the current language. The kind is read at the
    // click, since nothing refreshes the window between the change and the click.
    struct Case {
        int id;
        int demo;
        const char* call;
    } cases[] = {{CDlgMiniMode::kCloseId, 0, "close"},
                 {CDlgMiniMode::kSwitchId, 1, "demo2real"},
                 {CDlgMiniMode::kSwitchId, 0, "link 存款"},
                 {CDlgMiniMode::kTradePanelId, 0, "dock"},
                 {CDlgMiniMode::kChooserId, 0, "chooser"}};
    for (const Case& c : cases) {
        GetConfig()->m_bDemo = uint8_t(c.demo);
        m_calls.calls.clear();
        Click(c.id);
        // Compares the whole list, so a button that also triggers a second call fails.
        EXPECT_EQ(m_calls.calls, QStringList{QString::fromUtf8(c.call)}) << c.id;
    }
    // Closing the window is closing the program: the frame's close runs, the window stays.
    m_calls.calls.clear();
    m_window->close();
    EXPECT_EQ(m_calls.calls, QStringList{QStringLiteral("close")});
    EXPECT_TRUE(m_window->isVisible());

    // The switch-account button's image follows the account kind.
    for (int demo : {1, 0}) {
        GetConfig()->m_bDemo = uint8_t(demo);
        // The image is chosen when the skin is applied, so changing the account kind has to be
        // followed by this call.
        m_window->ApplyMiniModeSkin();
        EXPECT_EQ(m_window->ButtonImage(CDlgMiniMode::kSwitchId), (std::pair{demo ? 699 : 653, 4}));
    }
}

TEST_F(MiniModeWindowTest, BackToTheWorkspace)
{
    ASSERT_TRUE(m_window->ShowMiniMode(true));
    // Set by hand, so that the 0 checked below can only come from the way back.
    GetState()->m_nMiniModeShown = 1;
    m_calls.calls.clear();
    Click(CDlgMiniMode::kBackId);
    EXPECT_EQ(m_calls.calls, QStringList{QStringLiteral("hub 0")});
    EXPECT_TRUE(m_main.isVisible());
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_EQ(GetState()->m_nMiniModeShown.load(), 0);
    EXPECT_EQ(GetState()->m_nMainWindowShown.load(), 1);
}

// The shown flag is the window's: shown and hidden with it, and off once the
// window is gone (a login after the program's last window closed reads it).
TEST_F(MiniModeWindowTest, TheShownFlagFollowsTheWindow)
{
    GetState()->m_nMiniModeShown = 0;
    ASSERT_TRUE(m_window->ShowMiniMode(true));
    EXPECT_EQ(GetState()->m_nMiniModeShown.load(), 1);
    Click(CDlgMiniMode::kBackId);
    EXPECT_EQ(GetState()->m_nMiniModeShown.load(), 0);
    ASSERT_TRUE(m_window->ShowMiniMode(true));
    // The window is destroyed while shown, without a switch back, and the flag must fall all the
    // same. TearDown's own reset then meets an empty pointer, which is harmless.
    m_window.reset();
    EXPECT_EQ(GetState()->m_nMiniModeShown.load(), 0);
}

TEST_F(MiniModeWindowTest, NoticesRefreshWhatTheyConcern)
{
    // The first five codes refresh the product list once each; the others must leave it alone,
    // even those that update another part of the window.
    struct Case {
        int code;
        int refreshes;
    } cases[] = {{13, 1}, {15, 1}, {25, 1}, {40, 1}, {152, 1}, {1, 0}, {4, 0}, {18, 0}, {174, 0}, {181, 0}};
    for (const Case& c : cases) {
        // The counter runs for the window's whole life, so only the difference across one notice
        // counts.
        const int before = m_window->ProductListRefreshes();
        Notify(c.code);
        EXPECT_EQ(m_window->ProductListRefreshes() - before, c.refreshes) << c.code;
    }
    // 174 and 181 recompute the summary.
    for (int code : {174, 181}) {
        // 12345.675 is shown as 12345.68, rounded half up to cents.
        SetAccount(12345.675, 0, 2000, 1000);
        Notify(code);
        EXPECT_EQ(m_window->Summary().values[kRowBalance], QStringLiteral("12345.68")) << code;
        SetAccount(10000, 0, 2000, 1000);
        // The account is back at 10000, but 18 does not concern the summary, so the earlier text
        // stays. The summary is a stored result, not read from the account each time.
        Notify(18);
        EXPECT_EQ(m_window->Summary().values[kRowBalance], QStringLiteral("12345.68")) << code;
    }
    // 23 re-reads the chooser's text.
    GetLangPublic()->SetLanguage(2);
    CTextRes::GetInstance()->SetLangType(2);
    // Setting the language does not reach the button by itself; the notice makes the window fetch
    // the text again.
    Notify(23);
    EXPECT_EQ(m_window->Button(CDlgMiniMode::kChooserId)->windowTitle(), QStringLiteral("Choose products"));
    GetLangPublic()->SetLanguage(0);
    CTextRes::GetInstance()->SetLangType(0);
}

TEST_F(MiniModeWindowTest, MaskingIsSharedThroughTheStoredSettingAndTheHabitsCopy)
{
    ASSERT_TRUE(m_window->ShowMiniMode(true));
    EXPECT_FALSE(m_window->FiguresHidden());
    // One click has to change three places: the window, the stored setting and the habit's copy.
    Click(CDlgMiniMode::kFiguresId);
    EXPECT_TRUE(m_window->FiguresHidden());
    EXPECT_EQ(StoredAccountHide(), 1);
    EXPECT_EQ(GetUserUsageHabit()->m_nAccountHide, 1);
    EXPECT_EQ(m_window->ButtonImage(CDlgMiniMode::kFiguresId), (std::pair{662, 3}));

    // Every value, the account row too, is drawn as stars in grey.
    const QImage picture = m_window->grab().toImage();
    int grey = 0;
    // Scans the value part of the first row, 24 pixels high and 120 wide. Text edges may blend
    // with the background, so at least one pixel of the exact grey is enough.
    for (int y = 33; y < 33 + 24; ++y)
        for (int x = 93; x < 213; ++x)
            grey += picture.pixelColor(x, y) == QColor(0x99, 0x99, 0x99) ? 1 : 0;
    EXPECT_GT(grey, 0);

    // The trade panel unmasks: the window follows at its next refresh.
    platform::WriteProfileString(QStringLiteral("IndentInfo"), QStringLiteral("AccountHide"), QStringLiteral("0"),
                                 CUserUsageHabit::SettingPath());
    // The file was changed behind the window's back. Notice 174 makes it read the setting again
    // and bring the habit's copy into line.
    Notify(174);
    EXPECT_FALSE(m_window->FiguresHidden());
    EXPECT_EQ(GetUserUsageHabit()->m_nAccountHide, 0);
    // The toggle starts from the stored value, not the window's, and takes
    // effect even when the habit's copy lags behind the file.
    platform::WriteProfileString(QStringLiteral("IndentInfo"), QStringLiteral("AccountHide"), QStringLiteral("1"),
                                 CUserUsageHabit::SettingPath());
    // The file says 1 while the window still shows its figures. Toggling the stored value gives 0;
    // toggling the window's own would have hidden the figures and stored 1.
    Click(CDlgMiniMode::kFiguresId);
    EXPECT_FALSE(m_window->FiguresHidden());
    EXPECT_EQ(StoredAccountHide(), 0);
}

TEST_F(MiniModeWindowTest, CollapsingMovesTheGridAndTheWarningStillSounds)
{
    ASSERT_TRUE(m_window->ShowMiniMode(true));
    Click(CDlgMiniMode::kExpandId);
    EXPECT_FALSE(m_window->Expanded());
    // Collapsing moves the top from 227 to 107, 120 pixels or five rows of 24, and the grid takes
    // up the space.
    EXPECT_EQ(m_window->Grid()->geometry().top(), 107);
    // QRect's bottom is the last row inside, hence the extra 1: the lower end of the grid has not
    // moved.
    EXPECT_EQ(m_window->Grid()->geometry().bottom(), 560 - 31 - 1);
    EXPECT_EQ(m_window->ButtonImage(CDlgMiniMode::kExpandId), (std::pair{656, 4}));

    // Equity is 1000 - 450 = 550, below the warning of 600. The second notice finds it still below
    // and must not sound again, so one sound is expected from two notices.
    SetAccount(1000, -450, 800, 600);
    Notify(174);
    Notify(174);
    EXPECT_EQ(m_played.size(), 1);
    EXPECT_EQ(GetLoginUser()->lastTradeEvent, 4);

    Click(CDlgMiniMode::kExpandId);
    EXPECT_EQ(m_window->Grid()->geometry().top(), 227);
    EXPECT_EQ(m_window->ButtonImage(CDlgMiniMode::kExpandId), (std::pair{655, 3}));
}

// Adds a fixed screen and a cursor the test moves itself, then switches to mini mode, so docking
// does not depend on the machine's screen or mouse.
class MiniModeDockingWindowTest : public MiniModeWindowTest {
protected:
    void SetUp() override
    {
        MiniModeWindowTest::SetUp();
        // The whole screen and its work area; the 40 pixels between them are the task bar, which
        // gives the docked height its lower end at 1040.
        m_window->SetScreenForTesting(QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040));
        // The position is asked for at each use, so assigning m_cursor is enough to move the
        // mouse.
        m_window->SetCursorSourceForTesting([this] { return m_cursor; });
        ASSERT_TRUE(m_window->ShowMiniMode(true));
    }
    // Ticks of the slide timer until the slide ends; the ticks taken.
    int SlideTicks()
    {
        // Calls the timer handler directly instead of waiting for real ticks. The limit of 50 ends
        // the loop if a slide never becomes idle.
        int ticks = 0;
        while (!m_window->DockState().idle && ticks < 50) {
            m_window->OnTimer(CDlgMiniMode::kSlideTimer);
            ++ticks;
        }
        return ticks;
    }
    // Starts far from the docked positions used below, so the mouse counts as away until a test
    // moves it.
    QPoint m_cursor{1500, 900};
};

TEST_F(MiniModeDockingWindowTest, LeftDockingStretchesAndUndockingRestoresTheHeight)
{
    // Gives the window its 560 height before the drag, the height that undocking has to bring
    // back.
    m_window->MoveTo({400, 300, 640, 860});
    // As in a real drag, OnMoving receives the proposed rectangle and returns the corrected one,
    // and MoveTo applies it.
    m_window->MoveTo(m_window->OnMoving({1, 300, 241, 860}));
    EXPECT_EQ(m_window->WindowRect(), paint::Rect(0, -2, 240, 1040));
    // Docked: the sizing zones are off, the caption still drags.
    EXPECT_EQ(m_window->OnNcHitTest(QPoint(238, 1040)), MiniHitZone::Client);
    EXPECT_TRUE(m_window->TimerActive(CDlgMiniMode::kWatchTimer));
    // Lets a slide that may have begun come to its end first, since the hit zones answer only
    // while idle.
    SlideTicks();
    m_window->MoveTo(m_window->OnMoving({500, 200, 740, 1242}));
    // The proposed height is the stretched 1042; the saved 560 replaces it, so the bottom is 200 +
    // 560.
    EXPECT_EQ(m_window->WindowRect(), paint::Rect(500, 200, 740, 760));
    EXPECT_FALSE(m_window->TimerActive(CDlgMiniMode::kWatchTimer));
    EXPECT_EQ(m_window->OnNcHitTest(QPoint(238, 558)), MiniHitZone::BottomRight);
}

TEST_F(MiniModeDockingWindowTest, TopDockingSlidesAwayUntilTheBottomIsTwoAndBack)
{
    m_window->MoveTo(m_window->OnMoving({700, 0, 940, 560}));
    ASSERT_EQ(m_window->WindowRect(), paint::Rect(700, -2, 940, 558));
    // The mouse over the window starts the watch.
    m_cursor = QPoint(800, 100);
    m_window->OnNcHitTest(QPoint(100, 100));
    SlideTicks();
    // Within 10 pixels of the window the mouse keeps it in.
    m_cursor = QPoint(945, 300);
    m_window->OnTimer(CDlgMiniMode::kWatchTimer);
    EXPECT_TRUE(m_window->DockState().idle);
    EXPECT_TRUE(m_window->DockState().watching);
    // Further away it slides out, keeping its height, until 2 pixels show.
    m_cursor = QPoint(960, 300);
    m_window->OnTimer(CDlgMiniMode::kWatchTimer);
    // Once the window starts to slide out, the watch has done its work and stops; the slide timer
    // takes over.
    EXPECT_FALSE(m_window->TimerActive(CDlgMiniMode::kWatchTimer));
    const int ticks = SlideTicks();
    EXPECT_GE(ticks, 9);
    EXPECT_LE(ticks, 11);
    EXPECT_EQ(m_window->WindowRect(), paint::Rect(700, -558, 940, 2));
    // Only 2 pixels remain to be found by the mouse, so the strip has to stay above other windows.
    EXPECT_TRUE(m_window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // A tick that finds the slide already finished leaves its timer off.
    m_window->OnTimer(CDlgMiniMode::kSlideTimer);
    EXPECT_FALSE(m_window->TimerActive(CDlgMiniMode::kSlideTimer));
    // The mouse over the strip brings it back.
    m_cursor = QPoint(800, 1);
    m_window->OnNcHitTest(QPoint(100, 557));
    SlideTicks();
    // The window returns to the docked rectangle exactly, with the height of 560 it had before.
    EXPECT_EQ(m_window->WindowRect(), paint::Rect(700, -2, 940, 558));
}

}  // namespace
