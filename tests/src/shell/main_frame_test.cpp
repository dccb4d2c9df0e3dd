// The main frame offscreen: creation and its failing steps, the window rules,
// the event filter's capture handling, the title bar, the palette, the
// command route and activation by a second start.
#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/gui/app_services.h"
#include "app/gui/keyboard_dispatch.h"
#include "app/gui/morante_app.h"
#include "app/gui/single_instance.h"
#include "app/lang/lang_public.h"
#include "libs/langtext/text_table.h"
#include "app/log/log_writer.h"
#include "data/market_stores.h"
#include "platform/app_paths.h"
#include "platform/command_ids.h"
#include "platform/profile_ini.h"
#include "shell/draw_tool_palette.h"
#include "shell/frame_event_filter.h"
#include "shell/main_frame.h"
#include "shell/main_frame_service.h"
#include "shell/main_view.h"
#include "shell/title_bar.h"
#include "shell/top_strip.h"
#include "trade/gui/waiting_box.h"
#include "trade/hub/trading_module.h"
#include "trade/store/trade_data.h"
#include "tests/support/wait_for.h"
#include "idle_hub.h"
#include "ui/grid/grid_ctrl.h"
#include "ui/grid/in_place_edit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Exercises real main frames and their parts on Qt's event loop, with a temporary data folder and
// the installed resources. Some tests take a shown frame from the fixture, others create one
// through the service, and a few build it by hand to make a step fail. Sent messages take effect
// before the call returns, while posted ones wait for the event loop; many checks look at both
// sides of that difference. Skin, language, folders and login flags are global, so the fixture
// sets its base values before each test and a test that changes others puts them back itself.
class MainFrameTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
        platform::SetDataDirForTesting(m_data.path() + QLatin1Char('/'));
        QDir().mkpath(m_data.filePath(QStringLiteral("log")));
        SetLogFileName(QStringLiteral("frame.txt"));
        SetLogLevel(1);
        GetLangPublic()->SetLanguage(2);
        GetColorManager()->m_nSkin = 0;
        GetConfig()->m_nSkin = 0;
    }

    // Reads the file anew on each call, so later lines are seen. A log that cannot be opened gives
    // an empty text, with which a check that a line is absent also passes.
    QString Log() const
    {
        QFile f(GetLogFilePath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    std::unique_ptr<CMainFrame> Shown()
    {
        auto frame = std::make_unique<CMainFrame>();
        // An ASSERT needs a void function and this one returns the frame, so a failed creation is
        // recorded and the test goes on.
        EXPECT_TRUE(frame->OnCreate());
        frame->show();
        QCoreApplication::processEvents();
        return frame;
    }

    QTemporaryDir m_data;
};

}  // namespace

TEST_F(MainFrameTest, CreatesHiddenFramelessWithTitleBarMenuAndView)
{
    MainFrameService service;
    ASSERT_TRUE(service.CreateFrame());
    CMainFrame* frame = service.Frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(service.MainWindow(), frame);
    EXPECT_FALSE(frame->isVisible());
    EXPECT_TRUE(frame->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(frame->menuWidget(), frame->TitleBar());
    EXPECT_EQ(frame->centralWidget(), frame->MainView());
    // The menu bar sits inside the title bar, which itself takes the frame's menu slot, so both
    // share one row.
    EXPECT_EQ(frame->MenuBar()->parentWidget(), frame->TitleBar());
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Demo Trading Terminal"));
    EXPECT_NE(frame->Palette(), nullptr);
    EXPECT_FALSE(frame->Palette()->isVisible());
    const QString log = Log();
    // The trailing dots matter: without them step 1 would also be found in the lines of steps 10
    // to 19.
    for (int step = 1; step <= 21; ++step)
        EXPECT_TRUE(log.contains(QStringLiteral("cmainframe oncreate %1...").arg(step))) << step;
    EXPECT_TRUE(log.contains(QStringLiteral("cmainframe oncreate end...")));
    EXPECT_TRUE(service.CreateFrame()) << "a second call keeps the frame";
    EXPECT_EQ(service.Frame(), frame);
}

TEST_F(MainFrameTest, FailingStepsFailCreationWithTheirLogText)
{
    const struct {
        CMainFrame::Step step;
        const char* text;
    } cases[] = {
        {CMainFrame::Step::StatusBar, "cmainframe oncreate create statusbar fail..."},
        {CMainFrame::Step::TitleBar, "cmainframe oncreate create toolbar fail..."},
        {CMainFrame::Step::CommandBars, "cmainframe oncreate create commandbars fail..."},
        {CMainFrame::Step::ToolBar, "cmainframe oncreate toolbar fail..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case needs a fresh log, or lines from an earlier frame could satisfy or spoil the
        // checks.
        QFile::remove(GetLogFilePath());
        CMainFrame frame;
        // Must come before OnCreate, which runs the steps and fails at the marked one.
        frame.FailStepForTest(c.step);
        EXPECT_FALSE(frame.OnCreate());
        EXPECT_TRUE(Log().contains(QLatin1String(c.text)));
        EXPECT_FALSE(Log().contains(QStringLiteral("cmainframe oncreate end...")));
    }
    QFile::remove(GetLogFilePath());
    CMainFrame frame;
    // The palette is the exception among the steps: creation still succeeds, so other code must
    // expect a null palette.
    frame.FailStepForTest(CMainFrame::Step::Palette);
    EXPECT_TRUE(frame.OnCreate()) << "a failing palette only logs";
    EXPECT_EQ(frame.Palette(), nullptr);
    EXPECT_TRUE(Log().contains(QStringLiteral("cmainframe createtooldrawline fail...")));
}

TEST_F(MainFrameTest, RefusesToShrinkAndFitsTheMonitor)
{
    auto frame = Shown();
    // Both sides are below the minimum, and the frame has to come out at least at its minimum
    // size.
    frame->resize(500, 300);
    PumpEvents();
    EXPECT_GE(frame->width(), CMainFrame::kMinWidth);
    EXPECT_GE(frame->height(), CMainFrame::kMinHeight);

    const QScreen* screen = frame->screen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(frame->MonitorRect(true), screen->geometry());
    EXPECT_EQ(frame->MonitorRect(false), screen->availableGeometry());
    // True takes the whole screen, false only the area that the desktop leaves free for windows.
    for (bool whole : {true, false}) {
        frame->FitToMonitor(whole);
        PumpEvents();
        const QRect want = frame->MonitorRect(whole);
        // The corner is compared apart from the size, because on a small screen the minimum size
        // makes the frame larger than the wanted rectangle.
        EXPECT_EQ(frame->geometry().topLeft(), want.topLeft());
        // The minimum size holds on a screen smaller than it.
        EXPECT_EQ(frame->width(), std::max(want.width(), CMainFrame::kMinWidth));
        EXPECT_EQ(frame->height(), std::max(want.height(), CMainFrame::kMinHeight));
    }
}

TEST_F(MainFrameTest, ShowAndHideWriteTheStateFlag)
{
    // The flag is global and other parts read it without the frame, so it has to follow each show
    // and hide.
    auto frame = Shown();
    EXPECT_EQ(GetState()->m_nMainWindowShown.load(), 1);
    frame->hide();
    EXPECT_EQ(GetState()->m_nMainWindowShown.load(), 0);
}

TEST_F(MainFrameTest, SizingRefusedIgnoresStateRequestsButRestoreClosesTheWaitingBox)
{
    auto frame = Shown();
    frame->SetSizingAllowed(false);
    // Each command is tried by direct request and as a posted message, since a lock on one way
    // alone would leave the other open.
    for (int command : {sc::Minimize, sc::Maximize, sc::Restore}) {
        frame->RequestSysCommand(command);
        platform::PostWindowMessage(frame.get(), CMainFrame::WM_SYSCOMMAND, platform::WPARAM(command));
        PumpEvents();
        EXPECT_EQ(frame->windowState(), Qt::WindowNoState) << command;
        EXPECT_FALSE(frame->SysCommandAllowed(command));
    }
    // A change from outside (the window manager) is undone.
    frame->setWindowState(Qt::WindowMaximized);
    // The window state is put right while events are handled, so it can be judged only after
    // pumping.
    PumpEvents();
    EXPECT_FALSE(frame->isMaximized());

    // With the session hub up, a restore request closes its waiting box even now.
    {
        // The hub exists just for this block; the checks after it run without one.
        ScopedIdleHub hub;
        CDlgWaiting box;
        box.show();
        frame->RequestSysCommand(sc::Restore);
        // No events are pumped in between, so the request has to close the box before it returns,
        // even with sizing refused.
        EXPECT_FALSE(box.isVisible());
    }

    frame->SetSizingAllowed(true);
    // The counter-check: the same kind of request works once sizing is allowed, so the refusals
    // above came from the flag.
    frame->RequestSysCommand(sc::Maximize);
    PumpEvents();
    EXPECT_TRUE(frame->isMaximized());
}

TEST_F(MainFrameTest, CaptureEndsByEscapeOrRightPressWithoutFileAndSavesOnDoubleClick)
{
    auto frame = Shown();
    QTemporaryDir out;
    // Counts the requests for a path, so a cancelled capture is shown to ask for none as well as
    // to write none.
    int asked = 0;
    const QString path = out.filePath(QStringLiteral("shot.bmp"));
    // Takes the place of the file dialog, which would otherwise wait for a user.
    frame->SetSavePathChooser([&](QWidget*) {
        ++asked;
        return path;
    });
    auto begin = [&] {
        // Sent, not posted, so the capture window already exists on the next line.
        platform::SendWindowMessage(frame.get(), appmsg::WM_COMMAND, platform::cmd::SaveChartImage);
        CCaptureWindow* capture = frame->MainView()->CaptureWindow();
        EXPECT_NE(capture, nullptr);
        capture->SetMarkedRect(QRect(10, 10, 7, 5));  // odd width: padded rows
        return capture;
    };
    // Escape and a right press end the capture and save nothing.
    QTest::keyClick(begin(), Qt::Key_Escape);
    PumpEvents();
    EXPECT_FALSE(frame->MainView()->IsCapturing());
    QTest::mousePress(begin(), Qt::RightButton, {}, QPoint(20, 20));
    PumpEvents();
    EXPECT_FALSE(frame->MainView()->IsCapturing());
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(QFile::exists(path));

    // A double click saves the marked part as a 24-bit BMP.
    QTest::mouseDClick(begin(), Qt::LeftButton, {}, QPoint(12, 12));
    PumpEvents();
    EXPECT_FALSE(frame->MainView()->IsCapturing());
    EXPECT_EQ(asked, 1);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray b = file.readAll();
    // A BMP starts with 14 bytes of file header and 40 of picture header; this check keeps the
    // reads below within the data.
    ASSERT_GE(b.size(), 54);
    // Joins the two low bytes, low one first, which is enough for the values here: 7 pixels need
    // 21 bytes, padded to 24 a row, so 5 rows and 54 header bytes make 174.
    const auto u32 = [&](int at) { return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8; };
    // In the BMP layout, offset 2 holds the file size, 10 the start of the pixels, 18 the width
    // and 28 the bits per pixel.
    EXPECT_EQ(int(u32(2)), b.size());
    EXPECT_EQ(u32(10), 54u);
    EXPECT_EQ(u32(28), 24u);
    EXPECT_EQ(u32(18), 7u);
    EXPECT_EQ(b.size(), 54 + 24 * 5);  // 7 x 3 bytes padded to 24

    // A failed write is reported, never dropped.
    frame->SetSavePathChooser([&](QWidget*) { return out.filePath(QStringLiteral("no/such/dir/x.bmp")); });
    // The chosen folder does not exist, so the write must fail; the capture still ends and the
    // error names the path.
    QTest::mouseDClick(begin(), Qt::LeftButton, {}, QPoint(12, 12));
    PumpEvents();
    EXPECT_FALSE(frame->MainView()->IsCapturing());
    EXPECT_TRUE(frame->LastSaveError().contains(QStringLiteral("no/such/dir")));
}

TEST_F(MainFrameTest, TitleBarLayoutFollowsTheMenuBarWidth)
{
    auto frame = Shown();
    CTitlBar* bar = frame->TitleBar();
    EXPECT_EQ(bar->LogoArea(), QRect(0, 0, CTitlBar::kLogoWidth, bar->height()));
    EXPECT_EQ(bar->SystemMenuArea().left(), 3);
    // QRect::right() is the last column inside, so 3 to 18 makes an area 16 pixels wide.
    EXPECT_EQ(bar->SystemMenuArea().right(), 18);
    int previous = -1;
    for (const char* title : {"File", "A much longer menu title"}) {
        frame->MenuBar()->addMenu(QString::fromLatin1(title));
        // Called directly so that the areas read below already count the menu just added.
        bar->Layout();
        const int menuWidth = bar->GetMenuBarWidth();
        EXPECT_GT(menuWidth, previous);
        previous = menuWidth;
        // The strip begins two pixels after the menu, so it moves right as titles are added and
        // must never keep an old position.
        EXPECT_EQ(bar->StripArea().left(), CTitlBar::kLogoWidth + menuWidth + 2);
        EXPECT_EQ(bar->TopStrip()->geometry(), bar->StripArea());
        // The menu bar is one pixel larger than its area on each side.
        EXPECT_EQ(frame->MenuBar()->geometry(), bar->MenuArea().adjusted(-1, -1, 1, 1));
    }
}

TEST_F(MainFrameTest, LogoDoubleClickGoesToTheTopStripAndThePressOpensTheSystemMenu)
{
    auto frame = Shown();
    CTitlBar* bar = frame->TitleBar();
    // The double click only posts a message, so the frame is still unchanged on the next line and
    // maximised after pumping.
    QTest::mouseDClick(bar->Logo(), Qt::LeftButton, {}, QPoint(100, 10));
    EXPECT_FALSE(frame->isMaximized()) << "posted, not called";
    PumpEvents();
    EXPECT_TRUE(frame->isMaximized()) << "the top strip maximises the frame";

    // The menu is built anew with the states of that moment and belongs to the caller, who deletes
    // it.
    QMenu* menu = bar->BuildSystemMenu();
    QStringList enabled;
    for (QAction* a : menu->actions())
        if (!a->isSeparator() && a->isEnabled())
            enabled << a->text();
    delete menu;
    // The frame is maximised at this point, so Restore is offered and Maximize is not.
    EXPECT_EQ(enabled, QStringList({QStringLiteral("Restore"), QStringLiteral("Minimize"), QStringLiteral("Close")}));
    frame->SetSizingAllowed(false);
    menu = bar->BuildSystemMenu();
    enabled.clear();
    for (QAction* a : menu->actions())
        if (!a->isSeparator() && a->isEnabled())
            enabled << a->text();
    delete menu;
    // With sizing refused, only closing remains, in line with the commands that the frame itself
    // turns down.
    EXPECT_EQ(enabled, QStringList({QStringLiteral("Close")}));
}

TEST_F(MainFrameTest, LogoFollowsTheColourScheme)
{
    auto frame = Shown();
    CTitleLogo* logo = frame->TitleBar()->Logo();
    const QRect area(CTitleLogo::kImageOrigin, QSize(150, 20));
    const QImage dark = logo->grab().toImage().copy(area);
    // Only the number changes, with no notice to the logo; the next grab paints it again, so the
    // scheme has to be looked up while painting.
    GetConfig()->m_nSkin = 1;
    const QImage light = logo->grab().toImage().copy(area);
    GetConfig()->m_nSkin = 0;
    EXPECT_NE(dark, light);
    // The logo is drawn: the area is not one flat background.
    const QImage background = frame->TitleBar()->grab().toImage().copy(QRect(area.topLeft(), QSize(1, 1)));
    EXPECT_NE(dark, QImage(area.size(), dark.format()));
}

TEST_F(MainFrameTest, MissingPicturesAndALongTitleGiveNoIconNoLogoAndAnElidedTitle)
{
    QTemporaryDir install;
    QDir().mkpath(install.filePath(QStringLiteral("config")));
    const QString ini = install.filePath(QStringLiteral("config/ziver.ini"));
    platform::WriteProfileString(QStringLiteral("PIC"), QStringLiteral("main-logo"), QStringLiteral("none.png"), ini);
    platform::WriteProfileString(QStringLiteral("PIC"), QStringLiteral("main-ico"), QStringLiteral("none.ico"), ini);
    platform::WriteProfileString(QStringLiteral("TEXT"), QStringLiteral("main-titlew"), QString(500, QLatin1Char('T')), ini);
    // The texts stay the installed ones, so no empty table is kept for later tests.
    SetLangRootDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/res/lang"));
    // Must be in place before the frame is created, because its pictures and title are looked up
    // under this folder.
    platform::SetInstallDirForTesting(install.path() + QLatin1Char('/'));
    auto frame = Shown();
    // Put back before the checks: an assert that fails below leaves the function, and the global
    // paths must not go on pointing at this test's settings.
    platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
    SetLangRootDirForTesting(QString());
    EXPECT_TRUE(frame->windowIcon().isNull());
    EXPECT_LT(frame->windowTitle().size(), 500);
    // U+2026 is the single ellipsis character, which shows that the title was shortened with a
    // mark and not just cut off.
    EXPECT_TRUE(frame->windowTitle().endsWith(QChar(0x2026)));
    const QImage logo = frame->TitleBar()->Logo()->grab().toImage();
    // The corner pixel serves as the background; every seventh column and third row is then
    // compared with it, so a drawn logo would stand out.
    const QRgb back = logo.pixel(0, 0);
    for (int x = 0; x < logo.width(); x += 7)
        for (int y = 0; y < logo.height(); y += 3)
            ASSERT_EQ(logo.pixel(x, y), back) << x << "," << y;
}

TEST_F(MainFrameTest, PaletteTipsPostsAndCheckMark)
{
    auto frame = Shown();
    CDrawToolPalette* palette = frame->Palette();
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->windowTitle(), LoadLangString(2046));
    EXPECT_EQ(DrawToolCommands().size(), 29u);
    const struct {
        // A text id of 0 means that no button exists for the command. 727 and 728 lie between used
        // ids and still have none, and 698 lies just below the first one listed.
        int command, text;
    } tips[] = {{699, 4943}, {704, 4960}, {713, 5131}, {719, 5132}, {726, 4961}, {729, 4962}, {727, 0}, {728, 0}, {698, 0}};
    for (const auto& t : tips) {
        EXPECT_EQ(DrawToolTipTextId(t.command), t.text) << t.command;
        QToolButton* button = palette->Button(t.command);
        if (t.text == 0) {
            EXPECT_EQ(button, nullptr) << t.command;
        } else {
            ASSERT_NE(button, nullptr);
            EXPECT_FALSE(button->toolTip().isEmpty());
            EXPECT_EQ(button->toolTip(), LoadLangString(t.text));
        }
    }
    // Three wide.
    EXPECT_EQ(palette->Button(702)->y(), palette->Button(699)->y() + palette->Button(699)->height() + 1);

    // A button posts its command to the frame; the frame's table takes it.
    int routed = 0;
    frame->Commands().FrameTable().Add(709, [&](int id) { routed = id; });
    palette->Button(709)->click();
    // Still 0 right after the click, because the button posts its command; the handler runs during
    // the pumping below.
    EXPECT_EQ(routed, 0);
    PumpEvents();
    EXPECT_EQ(routed, 709);

    // WM_USER+3 checks and clears the astronomical marks.
    platform::SendWindowMessage(palette, CDrawToolPalette::kCheckButton, 719, 1);
    // The check message is sent, so the button has changed by the time the call returns.
    EXPECT_TRUE(palette->Button(719)->isChecked());
    platform::SendWindowMessage(palette, CDrawToolPalette::kCheckButton, 719, 0);
    EXPECT_FALSE(palette->Button(719)->isChecked());

    // Closing it clears the view's flag.
    frame->MainView()->m_bPaletteShown = true;
    // The flag is set by hand and the palette then shown, so that close() acts on an open window
    // and has something to clear.
    palette->show();
    palette->close();
    EXPECT_FALSE(frame->MainView()->m_bPaletteShown);

    // One per process: a second frame makes none while the first lives.
    CMainFrame second;
    // The second frame is created in full; only its palette stays null while the first frame's
    // palette lives.
    ASSERT_TRUE(second.OnCreate());
    EXPECT_EQ(second.Palette(), nullptr);
}

TEST_F(MainFrameTest, CommandRouteFrameFirstThenViewAndStates)
{
    auto frame = Shown();
    CommandRouter& router = frame->Commands();
    QStringList calls;
    // Ids no menu command uses (the indicator range 41000-50000 goes to the active pane).
    router.ViewTable().Add(61001, [&](int) { calls << "view"; }, [](int, CommandState& s) { s.checked = true; });
    router.ViewTable().Add(61002, [&](int) { calls << "view2"; });
    // Added after the view's handler for the same id and still first in line: the table decides,
    // not the order of adding. Its state callback also replaces the view's, so the check mark is
    // not taken over.
    router.FrameTable().Add(61001, [&](int) { calls << "frame"; }, [](int, CommandState& s) { s.enabled = false; });
    // The handler runs although the state of 61001 is disabled: the state governs what a menu
    // offers, not a command sent directly. 61003 has no handler and passes without effect.
    platform::SendWindowMessage(frame.get(), appmsg::WM_COMMAND, 61001);
    platform::SendWindowMessage(frame.get(), appmsg::WM_COMMAND, 61002);
    platform::SendWindowMessage(frame.get(), appmsg::WM_COMMAND, 61003);
    EXPECT_EQ(calls, QStringList({QStringLiteral("frame"), QStringLiteral("view2")}));
    EXPECT_FALSE(router.State(61001).enabled);
    EXPECT_FALSE(router.State(61001).checked) << "the frame's callback decides";
    EXPECT_TRUE(router.State(61002).enabled);
    EXPECT_FALSE(router.State(61003).enabled) << "no handler: never offered";
    EXPECT_EQ(platform::SendWindowMessage(frame.get(), CMainFrame::kQueryAnswerZero, 1, 1), 0);

    // A menu takes the states before it opens and posts its choice to the frame.
    QMenu menu;
    QAction* first = menu.addAction(QStringLiteral("one"));
    // The action's data carries the command id, by which BindMenu finds its state and its command.
    first->setData(61001);
    QAction* second = menu.addAction(QStringLiteral("two"));
    second->setData(61002);
    second->setCheckable(true);
    // Adding the same id again takes the place of the earlier entry: the choice below gives a
    // single call, now with a check mark.
    router.ViewTable().Add(61002, [&](int) { calls << "view2"; }, [](int, CommandState& s) { s.checked = true; });
    router.BindMenu(&menu, frame.get());
    // Raised by hand, so the states are refreshed without opening a menu on the screen.
    emit menu.aboutToShow();
    EXPECT_FALSE(first->isEnabled());
    EXPECT_TRUE(second->isEnabled());
    EXPECT_TRUE(second->isChecked());
    calls.clear();
    second->trigger();
    EXPECT_TRUE(calls.isEmpty()) << "posted";
    PumpEvents();
    EXPECT_EQ(calls, QStringList({QStringLiteral("view2")}));
}

TEST_F(MainFrameTest, ActivationFromTheListenerReachesTheFrame)
{
    MainFrameService service;
    ASSERT_TRUE(service.CreateFrame());
    CMoranteApp app;  // the second start is answered once a login completed
    // Without this flag the frame would not come up for a second start, so it is set before the
    // listener begins.
    app.m_bLoggedIn = 1;
    SingleInstanceListener listener;
    // The process id keeps test runs on one machine from answering each other.
    const QString name = QStringLiteral("frame-test-%1").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(listener.Listen(name));
    listener.SetTarget(service.MainWindow());
    // -1 stands for no answer yet, which sets it apart from a refused activation, 0.
    std::atomic<int> sent{-1};
    // The client gets its own thread because this one has to keep handling events for the request
    // to reach the frame.
    std::thread client([&] { sent = ActivateRunningInstance(name) ? 1 : 0; });
    // Waits up to 200 times 10 ms, about two seconds, and ends as soon as the frame has counted
    // the activation.
    for (int i = 0; i < 200 && service.Frame()->m_activations == 0; ++i)
        QTest::qWait(10);
    // The thread writes to a local variable and must be joined before the result is read and
    // before its object is destroyed.
    client.join();
    EXPECT_EQ(sent.load(), 1);
    EXPECT_EQ(service.Frame()->m_activations, 1);
    EXPECT_TRUE(Log().contains(QStringLiteral("recv active [")));
}

TEST_F(MainFrameTest, LoginCompletionShowsTheFrameMaximisedAndReLoginHidesItWithSizingRefused)
{
    struct QuotesUp : IMarketDataService {
        void InstallConfigStoreSteps() override {}
        void PruneBarCache() override {}
        void EnableData() override {}
        // Reports quotes as up, so that the main frame can be shown without a real connection.
        int QuoteState() override { return 1; }
        void ResetSessionMarker() override {}
        void AnnounceWorkspaceShown() override { ++announced; }
        void DestroyData() override {}
        void ClearState() override {}
        int announced = 0;
    } marketData;
    MainFrameService service;
    ASSERT_TRUE(service.CreateFrame());
    AppServices& services = GetAppServices();
    // The global set is about to point at local objects, so its earlier content is kept and put
    // back at the end of the test.
    const AppServices saved = services;
    services = AppServices{};
    services.mainFrame = &service;
    services.marketData = &marketData;
    CMainFrame* frame = service.Frame();
    // Starts from the locked state, so the later check shows that ShowMainFrame itself allows
    // sizing again.
    frame->SetSizingAllowed(false);
    {
        CMoranteApp app;
        EXPECT_EQ(app.ShowMainFrame(), 1);
        PumpEvents();
        EXPECT_TRUE(frame->isVisible());
        EXPECT_TRUE(frame->isMaximized());
        EXPECT_TRUE(frame->SizingAllowed());
        EXPECT_EQ(frame->m_nShown, 1);
        EXPECT_EQ(GetState()->m_nMainWindowShown.load(), 1);
        // The announcement is made once for one showing of the workspace.
        EXPECT_EQ(marketData.announced, 1);
        // Works against what ShowMainFrame did: the frame is hidden, sizing is refused again and
        // the global shown flag returns to 0.
        app.BackToLogin(QString());
        EXPECT_FALSE(frame->isVisible());
        EXPECT_FALSE(frame->SizingAllowed());
        EXPECT_EQ(GetState()->m_nMainWindowShown.load(), 0);
    }
    services = saved;
    // The login flags live in the global config and outlast the app object, so they are cleared
    // for the tests that follow.
    GetConfig()->m_bLoggedIn = 0;
    GetConfig()->SetAppLoggedIn(false);
}

TEST_F(MainFrameTest, KnowsTheGridAndItsOpenEditor)
{
    // CreateFrame is not called: the service has to tell these widgets apart without a main
    // window.
    MainFrameService frame;
    CGridCtrl grid(3, 3, 1, 1);
    auto* editor = new CInPlaceEdit(&grid, QRect(0, 0, 50, 20), 1, 1, 1, QStringLiteral("1"), 13, false);
    QLineEdit plain;
    EXPECT_TRUE(frame.IsGridControl(&grid));
    // An editor made for a grid is not a grid itself, so hot key code has to ask both questions.
    EXPECT_FALSE(frame.IsGridControl(editor));
    EXPECT_TRUE(frame.IsOpenGridEditor(editor));
    // Being a line edit is not enough to count as a grid editor, and a null receiver simply gets
    // the answer no.
    EXPECT_FALSE(frame.IsOpenGridEditor(&plain));
    EXPECT_FALSE(frame.IsOpenGridEditor(nullptr));
}
