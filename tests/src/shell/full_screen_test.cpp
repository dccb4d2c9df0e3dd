// Full-screen mode offscreen: the hint and its stored setting, entering and
// leaving, the menus while it lasts, the re-login leaving it; the floating
// tool bar's slide, slots, buttons and titles.
#include "workspace_fixture.h"

#include "app/config_blobs/config_store.h"
#include "libs/clientstore/client_store.h"
#include "shell/floating_toolbar.h"
#include "shell/frame_commands.h"
#include "shell/full_screen_hint.h"
#include "shell/main_frame_relogin.h"
#include "shell/title_bar.h"
#include "ui/controls/popup_menu.h"

#include <QCheckBox>
#include <QScreen>
#include <QTimer>
#include <QToolBar>

#include <cstring>

namespace {

// Drives a real main frame into and out of full-screen mode and compares geometry, window flags,
// command states and menu items before and after. The first fixture opens a client store in a
// temporary directory, publishes the frame through the shared services and puts a counting stub in
// place of the modal hint, so that a toggle does not block. The stored "fullscreen" blob decides
// whether the hint is asked, and its answer decides whether the mode is entered. The tool bar's
// titles act on pages and menus, so their test uses a workspace fixture instead.
constexpr int kCmdToolBar = 33221, kCmdFullScreen = 33226;

class FullScreenTest : public testing::Test {
protected:
    // The directories are set before OpenDb and the store is installed before CreateFrame, so the
    // frame is built on this test's own data. The services are copied before mainFrame is
    // replaced, as TearDown puts that copy back.
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
        platform::SetDataDirForTesting(m_data.path() + QLatin1Char('/'));
        GetLangPublic()->SetLanguage(2);
        GetConfig()->m_bDemo = 0;
        GetConfig()->m_hotKeys.clear();
        m_store = CClientStore::GetInstance();
        ASSERT_NE(m_store->OpenDb(QStringLiteral("fulluser")), 0);
        SetConfigStore(m_store);
        m_saved = GetAppServices();
        GetAppServices().mainFrame = &m_service;
        ASSERT_TRUE(m_service.CreateFrame());
        m_frame = m_service.Frame();
        // Stands in for the modal dialog, which would wait for a click. With the answer 1 the
        // frame enters the mode, with 2 it stays as it was.
        m_frame->SetFullScreenHintRunner([this](QWidget*) {
            ++m_hints;
            return m_hintAnswer;
        });
    }
    // The global pointer to the store is cleared before the instance is released, since m_service
    // is a member and is destroyed only after this returns. The hot keys live in the shared
    // configuration and would otherwise reach the next test.
    void TearDown() override
    {
        GetAppServices() = m_saved;
        SetConfigStore(nullptr);
        CClientStore::ReleaseInstance();
        GetConfig()->m_hotKeys.clear();
    }

    // Puts the text at the start of a zeroed buffer and stores the whole buffer, so "0" becomes
    // one '0' followed by zeros. The text must be no longer than kBlobBytes.
    void StoreHintSetting(const QByteArray& text)
    {
        unsigned char buffer[CFullScreenTishi::kBlobBytes] = {};
        std::memcpy(buffer, text.constData(), size_t(text.size()));
        ASSERT_NE(m_store->SavUserLayoutBlobInfo(6, QStringLiteral("fullscreen"), 0, 0, buffer, sizeof buffer), 0);
    }

    CommandState State(int id) const { return m_frame->Commands().State(id); }

    QTemporaryDir m_data;
    CClientStore* m_store = nullptr;
    AppServices m_saved;
    MainFrameService m_service;
    CMainFrame* m_frame = nullptr;
    int m_hints = 0;
    int m_hintAnswer = 1;
};

TEST_F(FullScreenTest, TheStoredSettingDecidesWhetherTheHintShows)
{
    // The case without a blob has to stay first, since nothing deletes a blob once a later case
    // has stored one. No simple comparison fits the list: "x" shows the hint though it is not "1",
    // and "2" hides it though it is not "0".
    const struct {
        const char* stored;  // null: no blob
        bool shown;
    } cases[] = {{nullptr, true}, {"1", true}, {"0", false}, {"x", true}, {"", true}, {"2", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        if (c.stored)
            StoreHintSetting(c.stored);
        m_hints = 0;
        m_frame->OnFullScreen();
        EXPECT_EQ(m_hints, c.shown ? 1 : 0);
        EXPECT_TRUE(m_frame->m_bFullScreen);
        m_frame->OnFullScreen();
        EXPECT_FALSE(m_frame->m_bFullScreen);
    }
}

TEST_F(FullScreenTest, CancellingTheHintLeavesTheWindowAsItWas)
{
    m_frame->setGeometry(100, 80, 1100, 700);
    m_frame->show();
    PumpEvents();
    const QRect before = m_frame->geometry();
    m_hintAnswer = 2;
    m_frame->Commands().Route(kCmdFullScreen);
    PumpEvents();
    // A count of 1 proves that the command got as far as the hint. The checks below would also
    // pass if it had done nothing.
    EXPECT_EQ(m_hints, 1);
    EXPECT_FALSE(m_frame->m_bFullScreen);
    EXPECT_EQ(m_frame->geometry(), before);
    EXPECT_FALSE(m_frame->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(m_frame->TitleBar()->isVisible());
    EXPECT_TRUE(m_frame->ToolBarPlaceholder()->isVisible());
    EXPECT_FALSE(m_frame->FloatingToolbar()->isVisible());
}

TEST_F(FullScreenTest, OkWithTheBoxClearedStoresZeroAndTheNextToggleShowsNoHint)
{
    // The entry is appended first and then filled through a reference, which holds as long as the
    // vector does not grow. The copy writes six characters and no terminator, so the end of the
    // text relies on what HotKeyItem{} left in the array.
    GetConfig()->m_hotKeys.push_back(HotKeyItem{});
    HotKeyItem& item = GetConfig()->m_hotKeys.back();
    item.function = CFullScreenTishi::kHotKeyFunction;
    std::u16string key = u"CTRL+F";
    std::copy(key.begin(), key.end(), item.key);

    // The real dialog: its box cleared, then OK.
    m_frame->SetFullScreenHintRunner({});
    QString shownKey;
    bool boxWasChecked = false;
    // Queued before OnFullScreen, because that call does not return until the dialog is closed.
    // The dialog's own event loop runs the timer, which finds it as the active modal widget. What
    // it shows is copied to the outer locals and checked after it has closed.
    QTimer::singleShot(0, [&] {
        auto* hint = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        auto* dialog = dynamic_cast<CFullScreenTishi*>(hint);
        ASSERT_NE(dialog, nullptr);
        shownKey = dialog->m_strHotKey;
        boxWasChecked = dialog->ShowAgainBox()->isChecked();
        dialog->ShowAgainBox()->setChecked(false);
        QTest::mouseClick(&dialog->OkButton(), Qt::LeftButton);
    });
    m_frame->OnFullScreen();
    EXPECT_TRUE(m_frame->m_bFullScreen);
    EXPECT_EQ(shownKey, QStringLiteral("CTRL+F"));
    EXPECT_TRUE(boxWasChecked);

    // "0" in 128 zeroed bytes.
    unsigned char stored[200] = {};
    // On the way in this is the room in the buffer, on the way out the length of the blob. The
    // buffer is larger than kBlobBytes, so a blob that is too long shows up here.
    int size = sizeof stored;
    ASSERT_NE(m_store->LoadUserLayoutBlobInfo(6, QStringLiteral("fullscreen"), stored, size), 0);
    EXPECT_EQ(size, CFullScreenTishi::kBlobBytes);
    EXPECT_EQ(stored[0], '0');
    EXPECT_TRUE(std::all_of(stored + 1, stored + CFullScreenTishi::kBlobBytes, [](unsigned char b) { return b == 0; }));

    m_frame->OnFullScreen();
    m_frame->SetFullScreenHintRunner([this](QWidget*) {
        ++m_hints;
        return 1;
    });
    m_frame->OnFullScreen();
    EXPECT_EQ(m_hints, 0);
    EXPECT_TRUE(m_frame->m_bFullScreen);

    // Cancel in the real dialog stores nothing.
    m_frame->OnFullScreen();
    // The setting goes back to "1", as the stored "0" would keep the dialog from opening.
    // ShouldShow being true after Cancel means that the "1" was left alone.
    StoreHintSetting("1");
    m_frame->SetFullScreenHintRunner({});
    QTimer::singleShot(0, [] {
        if (auto* dialog = dynamic_cast<CFullScreenTishi*>(QApplication::activeModalWidget()))
            QTest::mouseClick(&dialog->CancelButton(), Qt::LeftButton);
    });
    m_frame->OnFullScreen();
    EXPECT_FALSE(m_frame->m_bFullScreen);
    EXPECT_TRUE(CFullScreenTishi::ShouldShow(m_store));
}

TEST_F(FullScreenTest, EnteringCoversTheScreenAndLeavingRestoresTheWindow)
{
    StoreHintSetting("0");
    CMainView* view = m_frame->MainView();
    ASSERT_NE(view->Menu().ViewMenu(), nullptr);
    const QScreen* screen = m_frame->screen();
    // The offscreen screen is smaller than the frame's least size.
    m_frame->setMinimumSize(200, 200);
    for (bool maximised : {true, false}) {
        SCOPED_TRACE(maximised ? "maximised" : "normal");
        if (maximised) {
            m_frame->showMaximized();
        } else {
            m_frame->showNormal();
            m_frame->setGeometry(60, 40, 600, 500);
        }
        PumpEvents();
        const QRect before = m_frame->geometry();

        m_frame->Commands().Route(kCmdFullScreen);
        PumpEvents();
        ASSERT_TRUE(m_frame->m_bFullScreen);
        EXPECT_EQ(m_frame->geometry(), screen->geometry());
        EXPECT_TRUE(m_frame->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_FALSE(m_frame->TitleBar()->isVisible());
        EXPECT_FALSE(m_frame->ToolBarPlaceholder()->isVisible());
        // The tool bar's item unchecked and disabled, full screen checked.
        EXPECT_FALSE(State(kCmdToolBar).enabled);
        EXPECT_FALSE(State(kCmdToolBar).checked);
        EXPECT_FALSE(view->Menu().ViewMenu()->IsCommandEnabled(kCmdToolBar));
        EXPECT_FALSE(view->Menu().ViewMenu()->IsCommandChecked(kCmdToolBar));
        EXPECT_TRUE(State(kCmdFullScreen).checked);
        m_frame->Commands().Route(kCmdToolBar);
        EXPECT_FALSE(m_frame->ToolBarPlaceholder()->isVisible()) << "the tool bar stays hidden";
        // The floating tool bar centred at the top edge, sliding up out of view.
        CFloatingToolbar* bar = m_frame->FloatingToolbar();
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(bar->width(), CFloatingToolbar::kWidth);
        // This is left + (width - kWidth) / 2 with one division at the end, so it rounds once. For
        // a frame at left 10 and 301 wide, a bar of 100 would give (20 + 301 - 100) / 2 = 110.
        EXPECT_EQ(bar->x(), (2 * m_frame->geometry().left() + m_frame->width() - CFloatingToolbar::kWidth) / 2);
        EXPECT_TRUE(bar->Sliding());
        EXPECT_LT(bar->Speed(), 0);

        m_frame->Commands().Route(kCmdFullScreen);
        PumpEvents();
        EXPECT_FALSE(m_frame->m_bFullScreen);
        EXPECT_EQ(m_frame->isMaximized(), maximised);
        EXPECT_EQ(m_frame->geometry(), maximised ? screen->availableGeometry() : before);
        EXPECT_FALSE(m_frame->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_TRUE(m_frame->TitleBar()->isVisible());
        EXPECT_TRUE(m_frame->ToolBarPlaceholder()->isVisible());
        EXPECT_TRUE(State(kCmdToolBar).enabled);
        EXPECT_TRUE(State(kCmdToolBar).checked);
        EXPECT_TRUE(view->Menu().ViewMenu()->IsCommandChecked(kCmdToolBar));
        EXPECT_FALSE(State(kCmdFullScreen).checked);
        EXPECT_FALSE(bar->isVisible());
    }
}

TEST_F(FullScreenTest, TheReLoginLeavesFullScreenAndTheHubReshowsTheFloatingToolBar)
{
    StoreHintSetting("0");
    m_frame->showMaximized();
    PumpEvents();
    CFloatingToolbar* bar = m_frame->FloatingToolbar();

    // The hub's request outside full-screen mode changes nothing.
    platform::SendWindowMessage(m_frame, CMainFrame::kPopupControl, 1, 0);
    EXPECT_FALSE(bar->isVisible());

    m_frame->OnFullScreen();
    bar->StartSlideWithSpeed(0);
    bar->hide();
    platform::SendWindowMessage(m_frame, CMainFrame::kPopupControl, 1, 0);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->Sliding());

    m_frame->Relogin()->ShowReLoginDlg(QStringLiteral("lost"));
    PumpEvents();
    EXPECT_FALSE(m_frame->m_bFullScreen);
    EXPECT_FALSE(m_frame->isVisible());
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(m_frame->windowFlags() & Qt::WindowStaysOnTopHint);
    // The frame itself is hidden by now, so isVisible() would be false for its title bar too.
    // isVisibleTo asks whether it would show if the frame did.
    EXPECT_TRUE(m_frame->TitleBar()->isVisibleTo(m_frame));
    EXPECT_FALSE(m_frame->SizingAllowed());
}

// The tool bar alone, its timer driven by hand.
TEST_F(FullScreenTest, TheFloatingToolBarSlidesOutToFivePixelsAndBackToTheTop)
{
    CFloatingToolbar* bar = m_frame->FloatingToolbar();
    const int screenTop = bar->screen()->geometry().top();
    bar->move(bar->x(), screenTop);
    bar->StartSlide(false);
    EXPECT_EQ(bar->Speed(), -9);
    std::vector<int> tops;
    // The limit of 50 steps turns a slide that does not stop into a failed check instead of an
    // endless loop.
    for (int i = 0; i < 50 && bar->Sliding(); ++i) {
        bar->SlideStep();
        tops.push_back(bar->TopOnScreen());
    }
    // Each step moves the bar by the speed, which then shrinks by one: 9 + 8 + ... + 1 = 45. A
    // start at 9 is thus just enough for the 45 pixels between the top edge and the resting place,
    // where 5 still show.
    EXPECT_EQ(tops, (std::vector<int>{-9, -17, -24, -30, -35, -39, -42, -44, -45}));
    EXPECT_EQ(bar->BottomOnScreen(), CFloatingToolbar::kVisibleEdge);
    EXPECT_FALSE(bar->Sliding());

    bar->StartSlide(true);
    EXPECT_EQ(bar->Speed(), 9);
    for (int i = 0; i < 50 && bar->Sliding(); ++i)
        bar->SlideStep();
    EXPECT_EQ(bar->TopOnScreen(), 0);
    EXPECT_FALSE(bar->Sliding());

    // The mouse reaching the 5 pixels slides it in, leaving slides it out.
    bar->move(bar->x(), screenTop - 45);
    // With the bar's top 45 pixels above the screen, y = 47 inside the bar is 2 pixels below the
    // screen's edge, within the 5 that still show.
    const QPoint edge(200, 47);
    QMouseEvent move(QEvent::MouseMove, edge, bar->mapToGlobal(edge), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(bar, &move);
    EXPECT_TRUE(bar->Hovering());
    EXPECT_EQ(bar->Speed(), 9);
    bar->move(bar->x(), screenTop);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(bar, &leave);
    EXPECT_FALSE(bar->Hovering());
    EXPECT_EQ(bar->HotSlot(), -1);
    EXPECT_EQ(bar->Speed(), -9);

    // Nothing left to slide: speed 0 stops at the first tick.
    bar->move(bar->x(), screenTop - 46);
    // One pixel beyond the resting place at -45 there is no distance left, so the start speed
    // comes out as 0 and not as a step back.
    bar->StartSlide(false);
    EXPECT_EQ(bar->Speed(), 0);
    bar->SlideStep();
    EXPECT_FALSE(bar->Sliding());
}

TEST_F(FullScreenTest, TheFloatingToolBarsSlotsButtonsAndCommands)
{
    CFloatingToolbar* bar = m_frame->FloatingToolbar();
    // Slots 0 to 4 are the titles in the upper row, 113 wide; a step of 121 takes the first to the
    // last: 90 + 4 * 121 = 574. Slots 5 to 16 are the buttons below, 24 wide with a step of 32: 90
    // + 11 * 32 = 442.
    const struct {
        int slot;
        paint::Rect rect;
    } slotCases[] = {{0, {90, 5, 203, 25}}, {4, {574, 5, 687, 25}}, {5, {90, 26, 114, 48}}, {16, {442, 26, 466, 48}}};
    for (const auto& c : slotCases) {
        const paint::Rect& r = bar->Slots()[size_t(c.slot)];
        EXPECT_EQ(QRect(r.left, r.top, r.Width(), r.Height()), QRect(c.rect.left, c.rect.top, c.rect.Width(), c.rect.Height()))
            << c.slot;
    }
    EXPECT_EQ(bar->HitTest(QPoint(95, 30)), 5);
    EXPECT_EQ(bar->HitTest(QPoint(116, 30)), -1) << "between two buttons";
    EXPECT_EQ(bar->HitTest(QPoint(10, 10)), -1);

    const std::vector<int> realCommands = {33226, 51054, 51061, 51062, 33235, 33237,
                                           33429, 33424, 33428, 51056, 51063, 51055};
    // The demo list drops 51056 and 51063 and adds 51064 after 51055, which leaves eleven buttons
    // against twelve. The order is compared too, as a button's place decides its slot.
    const std::vector<int> demoCommands = {33226, 51054, 51061, 51062, 33235, 33237, 33429, 33424, 33428, 51055, 51064};
    for (bool demo : {false, true}) {
        std::vector<int> commands;
        for (const CFloatingToolbar::Button& b : CFloatingToolbar::ButtonsFor(demo))
            commands.push_back(b.command);
        EXPECT_EQ(commands, demo ? demoCommands : realCommands);
    }
    // Every tip and title has its text (each from its own text source).
    for (const QStringList* texts : {&bar->TipTexts(), &bar->Titles()})
        for (const QString& text : *texts)
            EXPECT_FALSE(text.isEmpty()) << texts->indexOf(text);
    // The real account's twelfth button answers a hit, none does on demo
    // once the account kind is known (from the second dictionary notice).
    EXPECT_EQ(bar->HitTest(QPoint(445, 30)), 16);
    GetConfig()->m_bDemo = 1;
    const auto notice = [&] {
        platform::SendWindowMessage(bar, platform::msg::Notify, platform::notice::DictionaryRebuilding, 0);
    };
    // The first notice leaves the twelve buttons alone and the second takes up m_bDemo. From then
    // on one notice is enough, as the change back to the real account shows.
    notice();
    EXPECT_EQ(bar->Buttons().size(), 12u) << "not on the first notice";
    notice();
    EXPECT_EQ(bar->Buttons().size(), 11u);
    EXPECT_EQ(bar->HitTest(QPoint(445, 30)), -1);
    EXPECT_EQ(bar->TipTexts().size(), 11);
    GetConfig()->m_bDemo = 0;
    notice();
    EXPECT_EQ(bar->Buttons().size(), 12u);

    // The first button posts full screen to the frame: it leaves the mode.
    StoreHintSetting("0");
    m_frame->OnFullScreen();
    ASSERT_TRUE(m_frame->m_bFullScreen);
    bar->PressSlot(CFloatingToolbar::kFirstButtonSlot);
    PumpEvents();
    EXPECT_FALSE(m_frame->m_bFullScreen);
    // So does a double click on the logo.
    m_frame->OnFullScreen();
    QTest::mouseDClick(bar, Qt::LeftButton, {}, bar->LogoArea().center());
    PumpEvents();
    EXPECT_FALSE(m_frame->m_bFullScreen);
}

class FloatingToolbarTitlesTest : public WorkspaceTest {
protected:
    // The hook captures locals of the test body by reference and those are gone by now, so it is
    // removed before the base class does its own clean-up.
    void TearDown() override
    {
        CPopupMenu::SetTrackHookForTesting({});
        WorkspaceTest::TearDown();
    }
};

TEST_F(FloatingToolbarTitlesTest, TheAnalysisTitleOpensOnlyOverAChartView)
{
    PlaceholderChartView* chart = ChartPage();
    ASSERT_NE(chart, nullptr);
    m_view->ReloadMainMenu();
    CFloatingToolbar* bar = m_view->FloatingToolbar();
    const CPopupMenu* tracked = nullptr;
    // Takes the place of opening the popup, which would wait for a choice: it notes the menu's
    // address and answers 0.
    CPopupMenu::SetTrackHookForTesting([&](const CPopupMenu& menu) {
        tracked = &menu;
        return 0;
    });
    const int analysis = 2;
    ASSERT_EQ(bar->Titles().value(analysis), LoadLangString(CFloatingToolbar::kTextAnalysis));

    // No active pane: the titles do not show and do nothing.
    IBusinessWnd::Activate(nullptr);
    bar->PressSlot(0);
    EXPECT_EQ(tracked, nullptr);

    IBusinessWnd::Activate(chart);
    PumpEvents();
    ASSERT_NE(m_view->Menu().ChartMenu(), nullptr);
    bar->PressSlot(analysis);
    EXPECT_EQ(tracked, m_view->Menu().ChartMenu());
    // Cleared between presses, otherwise a press that opens nothing would still find the menu from
    // the press before.
    tracked = nullptr;
    bar->PressSlot(0);
    EXPECT_EQ(tracked, m_view->Menu().SystemMenu());

    // Over a quote list the analysis title is ignored; the charts title
    // still opens the charts popup.
    auto* list = m_view->SwitchView(chart, BusinessWindowType::QuoteList, nullptr);
    ASSERT_NE(list, nullptr);
    IBusinessWnd::Activate(list);
    PumpEvents();
    tracked = nullptr;
    bar->PressSlot(analysis);
    EXPECT_EQ(tracked, nullptr);
    EXPECT_EQ(bar->LastOpenedTitle(), -1);
    bar->PressSlot(3);
    EXPECT_EQ(tracked, m_view->Menu().Menu()->SubMenu(m_view->Menu().Pos().charts));
}

}  // namespace
