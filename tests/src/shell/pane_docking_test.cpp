// The trade panel's docking: the pane manager's requests and states, the
// drag tracker fed through the frame's event filter, and the trading
// module's entry reaching the manager. A plain test panel with a header
// strip (the drag handle) stands in for the trade panel.
#include "workspace_fixture.h"
#include "idle_hub.h"

#include "shell/pane_drag_tracker.h"
#include "shell/pane_manager.h"
#include "trade/gui/trade_module_windows.h"
#include "ui/controls/skin_button.h"
#include "trade/hub/hub_trade_views.h"
#include "trade/hub/trading_module.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

#include <functional>

namespace {

// Records the state notices (133) it is posted.
class DockingTestPanel : public platform::MessageWindow<QWidget> {
public:
    // The button is a child of the header, so a press on it lands inside the drag handle's area
    // but is delivered to another widget.
    DockingTestPanel()
    {
        header = new QWidget(this);
        header->setGeometry(0, 0, 1200, 24);
        button = new QPushButton(QStringLiteral("x"), header);
        button->setGeometry(2, 2, 20, 20);
    }
    // Only the pane state notice is kept, with the state taken from lParam. All messages are
    // answered with 0 and go no further.
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        if (m.message == platform::msg::Notify && m.wParam == CPaneManager::kNoticePaneState)
            notices.push_back(static_cast<int>(m.lParam));
        return 0;
    }
    QWidget* header = nullptr;
    QPushButton* button = nullptr;
    // States in order of arrival: 1 floating, 2 docked, 3 closed. Tests clear the list before the
    // steps they measure.
    std::vector<int> notices;
};

class PaneDockingTest : public WorkspaceTest {
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        // 3 is one of the two values with which closing the floating panel is remembered in the
        // habits; a test that needs another value sets it itself.
        GetState()->m_nQuoteState = 3;
    }

    void TearDown() override
    {
        // The order matters. The handle is unregistered while its widget still exists, then the
        // frame goes and takes a hosted panel with it. The deletes below catch a panel nobody
        // hosts; for one already gone the QPointer is null and the delete does nothing.
        SetTradePanelDragHandle(nullptr);
        m_frame.reset();
        delete m_panel.data();
        delete m_stranger.data();
        GetState()->m_nQuoteState = 0;
        WorkspaceTest::TearDown();
    }

    // The frame at its smallest, inside the offscreen screen's 800 x 600
    // where it matters (the bottom band and the dock marker).
    CMainFrame& Frame()
    {
        m_frame = std::make_unique<CMainFrame>();
        EXPECT_TRUE(m_frame->OnCreate());
        // Qt then treats the frame as shown, with layout and visibility working, without putting
        // it on a screen.
        m_frame->setAttribute(Qt::WA_DontShowOnScreen);
        m_frame->setGeometry(0, 0, CMainFrame::kMinWidth, CMainFrame::kMinHeight);
        m_frame->show();
        PumpEvents();
        return *m_frame;
    }

    // Creates the panel without a parent and registers its header as the drag handle. The
    // registration is what makes the manager accept this panel for docking.
    DockingTestPanel* Panel()
    {
        m_panel = new DockingTestPanel;
        SetTradePanelDragHandle(m_panel->header);
        return m_panel;
    }

    // Valid only while a manager exists, so a test calls Frame() or Docked() first.
    static CPaneManager& Manager() { return *GetPaneManager(); }
    static CDragWnd& Floating() { return *Manager().FloatWindow(); }

    // Posts a layout request and lets it run: code 1 floats, 2 docks and 3 closes. The pane goes
    // in lParam and stays null where the request is about the panel already held.
    static void Request(int code, QWidget* pane = nullptr)
    {
        platform::PostWindowMessage(GetPaneManager(), platform::msg::TradePanelLayout, platform::WPARAM(code),
                                    reinterpret_cast<platform::LPARAM>(pane));
        PumpEvents();
    }

    // A mouse event on the drag handle (or another widget), as the frame's filter sees it.
    static void Mouse(QWidget* target, QEvent::Type type, const QPoint& global)
    {
        // Qt reports a move with no causing button but with the held ones, and a release with its
        // button no longer among the held ones. Getting this wrong would make a drag look like a
        // plain hover.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, target->mapFromGlobal(global), global, button, held, {});
        // Sent and not posted, so event filters and the target have dealt with it when this
        // returns.
        QApplication::sendEvent(target, &e);
    }

    // Hovered first: a skin button fires on a release while hovered.
    static void Click(QWidget* button)
    {
        const QPoint at = button->mapToGlobal(button->rect().center());
        for (QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            Mouse(button, type, at);
    }

    // The client area in screen coordinates, without any window frame.
    static QRect ScreenRect(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

    // The panel docked in the band, as the hub's start leaves it.
    DockingTestPanel* Docked()
    {
        Frame();
        DockingTestPanel* panel = Panel();
        Request(CPaneManager::kCodeDock, panel);
        EXPECT_EQ(panel->parentWidget(), &Manager());
        // Drops the notice of the docking itself, so tests see only what their own steps cause.
        panel->notices.clear();
        return panel;
    }

    // Pressed on the header at the point and dragged beyond 3 pixels: floating.
    void DragOut(DockingTestPanel* panel, const QPoint& press, const QPoint& to)
    {
        Mouse(panel->header, QEvent::MouseButtonPress, press);
        Mouse(panel->header, QEvent::MouseMove, to);
        PumpEvents();
    }

    std::unique_ptr<CMainFrame> m_frame;
    // Guarded pointers, because a hosted panel is deleted together with its host and not by the
    // test.
    QPointer<DockingTestPanel> m_panel;
    QPointer<DockingTestPanel> m_stranger;
};

TEST_F(PaneDockingTest, RequestsMoveThePanelBetweenBandFloatingWindowAndClosed)
{
    Frame();
    DockingTestPanel* panel = Panel();
    CMainView* view = m_frame->MainView();
    const int compact = CPaneManager::kCompactHeight;
    // Each step starts from the state the one before it left, so the rows cannot be reordered on
    // their own.
    struct Step {
        const char* what;
        int code;
        bool withPanel;
        int state;
        std::vector<int> notices;
        int band;
        bool floating;  // the floating window shown, holding the panel
    };
    // Notices do not follow every change of state. Closing sends 3 from docked but nothing from
    // floating, and floating a closed panel named in lParam sends nothing either. A float request
    // with no panel still sets state 1, but no window appears.
    const Step steps[] = {
        {"dock from the start", 2, true, 2, {2}, compact, false},
        {"float the docked panel", 1, false, 1, {1}, 0, true},
        {"re-skin keeps the state", 180, false, 1, {}, 0, true},
        {"dock the floating panel", 2, true, 2, {2}, compact, false},
        {"close while docked", 3, false, 3, {3}, 0, false},
        {"float a closed panel named in lParam", 1, true, 1, {}, 0, true},
        {"close while floating", 3, false, 3, {}, 0, false},
        {"float with nothing to float", 1, false, 1, {}, 0, false},
        {"dock again", 2, true, 2, {2}, compact, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        panel->notices.clear();
        Request(s.code, s.withPanel ? panel : nullptr);
        EXPECT_EQ(Manager().State(), s.state);
        EXPECT_EQ(panel->notices, s.notices);
        EXPECT_EQ(view->BottomBandHeight(), s.band);
        EXPECT_EQ(Floating().isVisible(), s.floating);
        // The manager is the window in the band, so it is visible exactly when the band has a
        // height.
        EXPECT_EQ(Manager().isVisible(), s.band > 0);
        if (s.floating) {
            EXPECT_EQ(panel->parentWidget(), &Floating());
            // Re-laid out below the title band after the request.
            EXPECT_EQ(panel->geometry(), QRect(3, 30, Floating().width() - 6, Floating().height() - 30));
        }
        if (s.band > 0) {
            EXPECT_EQ(panel->parentWidget(), &Manager());
            EXPECT_EQ(panel->geometry(), Manager().rect());
        }
    }
}

TEST_F(PaneDockingTest, OnlyTheRegisteredPanelIsDockedAndASecondDockIsRefused)
{
    DockingTestPanel* panel = Docked();
    // Another panel, even once registered, does not replace the docked one.
    m_stranger = new DockingTestPanel;
    // Empties the band, so that the next request is refused for its panel alone and not because
    // the place is taken.
    Request(CPaneManager::kCodeClose);
    panel->notices.clear();
    Request(CPaneManager::kCodeDock, m_stranger);  // not the registered panel: ignored
    // The state goes to 2 even though nothing was docked, so State() alone does not tell whether a
    // panel is there; HostedPane() does.
    EXPECT_EQ(Manager().State(), 2);
    EXPECT_EQ(Manager().HostedPane(), nullptr);
    EXPECT_EQ(m_stranger->parentWidget(), nullptr);

    Request(CPaneManager::kCodeDock, panel);
    // Now the other panel is the registered one, which leaves the occupied band as the reason for
    // the refusal.
    SetTradePanelDragHandle(m_stranger->header);
    Request(CPaneManager::kCodeDock, m_stranger);
    EXPECT_EQ(Manager().State(), 2);
    EXPECT_EQ(Manager().HostedPane(), panel);
    EXPECT_EQ(m_stranger->parentWidget(), nullptr);
    // Three dock requests have run since the list was cleared, and they left two notices and one
    // hosted panel.
    EXPECT_EQ(panel->notices, (std::vector<int>{2, 2}));

    // A request naming a panel that is gone reaches nothing.
    delete m_stranger.data();
    // The value points to no widget, so the manager has to compare it with the panels it knows
    // before using it.
    Request(CPaneManager::kCodeDock, reinterpret_cast<QWidget*>(0x1234));
    EXPECT_EQ(Manager().HostedPane(), panel);
}

TEST_F(PaneDockingTest, ClosingTheFloatingPanelRemembersClosePaneOnlyWithTheQuoteServerUp)
{
    for (int net : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(net);
        // The habits outlast a round of the loop, so a 1 from the round before must be cleared.
        GetUserUsageHabit()->WriteInt(QStringLiteral("IndentInfo"), QStringLiteral("ClosePane"), 0);
        DockingTestPanel* panel = Docked();
        Request(CPaneManager::kCodeFloat);
        ASSERT_TRUE(Floating().isVisible());
        // Set just before the close, since it is the state at that moment that counts. 1 and 3
        // store the 1; 0, 2 and 4 leave the 0.
        GetState()->m_nQuoteState = net;
        Request(CPaneManager::kCodeClose);
        EXPECT_FALSE(Floating().isVisible());
        const int remembered = GetUserUsageHabit()->ReadInt(QStringLiteral("IndentInfo"), QStringLiteral("ClosePane"), 0);
        EXPECT_EQ(remembered, net == 1 || net == 3 ? 1 : 0);
        // The handle belongs to the panel, which dies with the frame on the next line, so it is
        // unregistered first. A closed panel is still owned by the floating window it was last in.
        SetTradePanelDragHandle(nullptr);
        m_frame.reset();
        EXPECT_TRUE(m_panel.isNull()) << "the panel goes with the floating window";
        (void)panel;
    }
}

TEST_F(PaneDockingTest, FrameExtraIsZeroBeforeTheTrackerAndTheBandHeightAfter)
{
    CMainView& view = View();
    // A manager on a bare view, without the frame that brings the drag tracker. It ends with the
    // view, which must happen before Frame() builds its own.
    ASSERT_NE(CPaneManager::Create(&view), nullptr);
    EXPECT_EQ(GetPaneFrameExtra(), QSize(0, 0));
    m_view.reset();
    EXPECT_EQ(GetPaneManager(), nullptr);

    Frame();
    EXPECT_EQ(GetPaneFrameExtra(), QSize(0, CDragWnd::kTitleHeight));
    // The band's height dragged by the user becomes the docked height.
    Manager().SetCompactHeight(300);
    DockingTestPanel* panel = Panel();
    Request(CPaneManager::kCodeDock, panel);
    EXPECT_EQ(m_frame->MainView()->BottomBandHeight(), 300);
    // The dragged 300 belongs to the compact layout. With the flag off, docking again takes the
    // normal height instead, so the panel is closed and docked once more to see it.
    Manager().m_bCompact = 0;
    Request(CPaneManager::kCodeClose);
    Request(CPaneManager::kCodeDock, panel);
    EXPECT_EQ(m_frame->MainView()->BottomBandHeight(), CPaneManager::kNormalHeight);
}

TEST_F(PaneDockingTest, ADragFloatsOnlyBeyondThreePixelsAndHoldsTheWindowWhereItWasPressed)
{
    DockingTestPanel* panel = Docked();
    const QRect band = ScreenRect(&Manager());
    ASSERT_LT(band.bottom(), 600) << "the band lies inside the offscreen screen";
    const QPoint press(band.x() + band.width() / 4, band.y() + 10);
    Mouse(panel->header, QEvent::MouseButtonPress, press);
    ASSERT_TRUE(m_frame->PaneTracker()->IsDragging());
    const QSize floatSize = Floating().frameGeometry().size();
    // The grab point keeps the press's share of the band, scaled to the floating window. A press
    // at a quarter of the band becomes 282 in a window 1130 wide, so the window does not jump away
    // from the mouse.
    EXPECT_EQ(m_frame->PaneTracker()->GrabPoint(),
              QPoint(int((press.x() - band.x()) / double(band.width()) * floatSize.width()),
                     int(10 / double(band.height()) * floatSize.height())));
    // Each axis is measured by itself: (3, 3) is more than 4 pixels away in a straight line and
    // still does not float the panel, while 4 pixels along one axis do.
    for (QPoint d : {QPoint(3, 0), QPoint(-3, 3), QPoint(0, -3), QPoint(3, 3)}) {
        Mouse(panel->header, QEvent::MouseMove, press + d);
        PumpEvents();
        EXPECT_EQ(Manager().State(), 2) << d.x() << "," << d.y();
    }
    Mouse(panel->header, QEvent::MouseMove, press + QPoint(0, 4));
    PumpEvents();
    EXPECT_EQ(Manager().State(), 1);
    ASSERT_TRUE(Floating().isVisible());
    EXPECT_EQ(panel->notices, (std::vector<int>{1}));

    // The floating window follows at the quarter of its width it was taken by.
    const QPoint to(400, 300);
    Mouse(panel->header, QEvent::MouseMove, to);
    EXPECT_EQ(Floating().pos(), to - m_frame->PaneTracker()->GrabPoint());
    EXPECT_NEAR((to.x() - Floating().x()) / double(Floating().width()), 0.25, 0.01);
    // Outside the screen's work area it stays where it is.
    const QPoint before = Floating().pos();
    // A negative x lies off the screen, and such a move is ignored instead of being pulled back to
    // the edge.
    Mouse(panel->header, QEvent::MouseMove, QPoint(-40, 300));
    EXPECT_EQ(Floating().pos(), before);
    // Released away from the marker: it keeps floating, marker and preview go.
    Mouse(panel->header, QEvent::MouseButtonRelease, to);
    PumpEvents();
    EXPECT_FALSE(m_frame->PaneTracker()->IsDragging());
    EXPECT_EQ(Manager().State(), 1);
    EXPECT_FALSE(m_frame->PaneTracker()->AimWindow()->isVisible());
    EXPECT_FALSE(m_frame->PaneTracker()->ShadowWindow()->isVisible());
}

TEST_F(PaneDockingTest, TheFloatingWindowKeepsFifteenPixelsOnTheScreenAtItsEdges)
{
    const QRect r = QGuiApplication::primaryScreen()->availableGeometry();
    // One past the last pixel, unlike QRect::right() and bottom(), so that right - 15 leaves
    // exactly 15 pixels visible.
    const int right = r.x() + r.width(), bottom = r.y() + r.height();
    struct Case {
        const char* what;
        // Where the window is held decides which edge it can cross. Held near its left end it
        // hangs out to the right; only when held near its right end can most of it pass the left
        // edge.
        bool pressAtRight;  // taken by the right end of the band, else its left end
        QPoint cursor;
        // From the grab point and the window's width.
        std::function<QPoint(QPoint, int)> expected;
    };
    // The limits act on each axis separately, so the other coordinate still follows the mouse. On
    // a screen from 0 to 800 the window's x stops at 785 on the right and at 15 minus its width on
    // the left. At the bottom 30 pixels stay instead of 15.
    const Case cases[] = {
        {"inside: follows", false, QPoint(300, 200), [](QPoint g, int) { return QPoint(300, 200) - g; }},
        {"past the right edge", false, QPoint(right - 1, 200),
         [right](QPoint g, int) { return QPoint(right - 15, 200 - g.y()); }},
        {"past the bottom", false, QPoint(300, bottom - 5),
         [bottom](QPoint g, int) { return QPoint(300 - g.x(), bottom - 30); }},
        {"past the left edge", true, QPoint(r.x() + 5, 200),
         [r](QPoint g, int w) { return QPoint(r.x() + 15 - w, 200 - g.y()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DockingTestPanel* panel = Docked();
        const QRect band = ScreenRect(&Manager());
        const QPoint press(c.pressAtRight ? band.x() + band.width() - 2 : band.x() + 2, band.y() + 1);
        // Floats the panel well inside the screen first, so the next move alone meets the limit.
        DragOut(panel, press, QPoint(400, 300));
        ASSERT_EQ(Manager().State(), 1);
        Mouse(panel->header, QEvent::MouseMove, c.cursor);
        EXPECT_EQ(Floating().pos(), c.expected(m_frame->PaneTracker()->GrabPoint(), Floating().width()));
        Mouse(panel->header, QEvent::MouseButtonRelease, c.cursor);
        SetTradePanelDragHandle(nullptr);
        m_frame.reset();
    }
}

TEST_F(PaneDockingTest, AReleaseOverTheMarkerDocksAndAPressOnAButtonOfTheHandleStartsNothing)
{
    DockingTestPanel* panel = Docked();
    CPaneDragTracker* tracker = m_frame->PaneTracker();
    // A button inside the header takes its own press.
    const QPoint onButton = ScreenRect(panel->button).center();
    // The point lies on the header too, but the button is the widget that receives the press, and
    // the tracker acts only on presses the handle itself gets.
    Mouse(panel->button, QEvent::MouseButtonPress, onButton);
    EXPECT_FALSE(tracker->IsDragging());
    Mouse(panel->button, QEvent::MouseButtonRelease, onButton);

    const QRect band = ScreenRect(&Manager());
    const QPoint press(band.x() + 200, band.y() + 10);
    DragOut(panel, press, QPoint(300, 100));
    ASSERT_EQ(Manager().State(), 1);
    // The marker needs a further move: the one that floated the panel came while the band was
    // still occupied.
    Mouse(panel->header, QEvent::MouseMove, QPoint(310, 100));
    ASSERT_TRUE(tracker->AimWindow()->isVisible()) << "the marker shows once the band is empty";
    EXPECT_FALSE(tracker->ShadowWindow()->isVisible());
    const QRect marker = tracker->AimWindow()->frameGeometry();
    const QRect frame = ScreenRect(m_frame.get());
    // The marker spans the frame's width, is 59 high and ends 20 pixels above the frame's bottom.
    // The preview below ends at the same height but is 300 high.
    EXPECT_EQ(marker, QRect(frame.x(), frame.y() + frame.height() - 20 - 59, frame.width(), 59));
    Mouse(panel->header, QEvent::MouseMove, marker.center());
    EXPECT_TRUE(tracker->ShadowWindow()->isVisible());
    EXPECT_EQ(tracker->ShadowWindow()->frameGeometry(),
              QRect(frame.x(), frame.y() + frame.height() - 20 - 300, frame.width(), 300));
    Mouse(panel->header, QEvent::MouseButtonRelease, marker.center());
    PumpEvents();
    EXPECT_EQ(Manager().State(), 2);
    EXPECT_EQ(Manager().HostedPane(), panel);
    EXPECT_FALSE(Floating().isVisible());
    EXPECT_FALSE(tracker->AimWindow()->isVisible());
    EXPECT_FALSE(tracker->ShadowWindow()->isVisible());
    // One notice for floating and one for docking; the press on the button added none.
    EXPECT_EQ(panel->notices, (std::vector<int>{1, 2}));
}

TEST_F(PaneDockingTest, TheFloatingWindowsButtonsAskTheManager)
{
    DockingTestPanel* panel = Docked();
    Request(CPaneManager::kCodeFloat);
    ASSERT_EQ(Manager().State(), 1);
    // Laid out: the close button at the right, the float/dock button left of it.
    const int w = Floating().width();
    EXPECT_EQ(Floating().CloseButton()->geometry(), QRect(w - 31, 6, 28, 22));
    EXPECT_EQ(Floating().FloatButton()->geometry(), QRect(w - 64, 6, 28, 22));
    // From the floating window this button docks. The panel is then floated again, so that the
    // close button is clicked on a visible window.
    Click(Floating().FloatButton());
    PumpEvents();
    EXPECT_EQ(Manager().State(), 2);
    EXPECT_EQ(Manager().HostedPane(), panel);
    Request(CPaneManager::kCodeFloat);
    Click(Floating().CloseButton());
    PumpEvents();
    EXPECT_EQ(Manager().State(), 3);
    EXPECT_FALSE(Floating().isVisible());
}

TEST_F(PaneDockingTest, AnEmptyFloatingWindowDoesNotComeBackWithTheFrame)
{
    Docked();
    Request(CPaneManager::kCodeFloat);
    Request(CPaneManager::kCodeClose);
    ASSERT_FALSE(Floating().isVisible());
    m_frame->showMinimized();
    PumpEvents();
    m_frame->showNormal();
    PumpEvents();
    // Even a direct show() does not last: with no panel inside, the window is hidden again once
    // the events have run.
    Floating().show();
    PumpEvents();
    EXPECT_FALSE(Floating().isVisible());
}

TEST_F(PaneDockingTest, ClosingTheProgramStoresTheFloatingSizeOnlyWhileFloating)
{
    for (bool floating : {false, true}) {
        SCOPED_TRACE(floating);
        GetUserUsageHabit()->m_nFloatWidth = 1130;
        GetUserUsageHabit()->m_nFloatHeight = 320;
        // The stored entries start at 0, so a 0 read back after the frame is gone means that
        // nothing was written.
        GetUserUsageHabit()->WriteInt(QStringLiteral("IndentInfo"), QStringLiteral("FloatWidth"), 0);
        GetUserUsageHabit()->WriteInt(QStringLiteral("IndentInfo"), QStringLiteral("FloatHeight"), 0);
        Docked();
        Request(CPaneManager::kCodeFloat);
        // Larger than the minimum in both directions, so the stored numbers can only come from
        // this size. Docking afterwards hides the window, and then the size is not stored.
        Floating().resize(1300, 500);
        if (!floating)
            Request(CPaneManager::kCodeDock, m_panel);
        SetTradePanelDragHandle(nullptr);
        // Destroying the frame is the program's end here and does the storing, so the habits are
        // read only afterwards.
        m_frame.reset();
        const int width = GetUserUsageHabit()->ReadInt(QStringLiteral("IndentInfo"), QStringLiteral("FloatWidth"), 0);
        const int height = GetUserUsageHabit()->ReadInt(QStringLiteral("IndentInfo"), QStringLiteral("FloatHeight"), 0);
        EXPECT_EQ(width, floating ? 1300 : 0);
        EXPECT_EQ(height, floating ? 500 : 0);
    }
}

TEST_F(PaneDockingTest, StoredFloatSizesAreRaisedToTheMinimumTrackingSize)
{
    struct Case {
        int width, height;
        bool compact;
        QSize expected;
    };
    // Each side is raised by itself to at least 1130 wide, and 320 high when compact or 420 when
    // not. So a height of 350 stays in the compact layout but becomes 420 in the other, and a
    // negative width counts as too small.
    const Case cases[] = {
        {1500, 600, true, QSize(1500, 600)},
        {0, 0, true, QSize(1130, 320)},
        {-40, 350, false, QSize(1130, 420)},
        {1200, 350, true, QSize(1200, 350)},
    };
    for (const Case& c : cases) {
        GetUserUsageHabit()->WriteInt(QStringLiteral("IndentInfo"), QStringLiteral("FloatWidth"), c.width);
        GetUserUsageHabit()->WriteInt(QStringLiteral("IndentInfo"), QStringLiteral("FloatHeight"), c.height);
        EXPECT_EQ(StoredFloatSize(c.compact), c.expected) << c.width << "x" << c.height;
    }
}

TEST_F(PaneDockingTest, TheReloginClosesTheDockedPanel)
{
    DockingTestPanel* panel = Docked();
    m_frame->ClosePanesForReLogin();
    // State and band are right at once, without running events. Only the notice to the panel is
    // posted and needs the pump.
    EXPECT_EQ(Manager().State(), 3);
    EXPECT_EQ(m_frame->MainView()->BottomBandHeight(), 0);
    PumpEvents();
    EXPECT_EQ(panel->notices, (std::vector<int>{3}));
}

// The hub's view of the panel: the windows answer the layout window from the setup.
class DockingTestModuleWindows : public TradeModuleWindows {
public:
    QObject* TradePanel() override { return panel; }
    // Null until the test sets it, which is how the hub sees a panel that does not exist yet.
    QWidget* panel = nullptr;
};

TEST_F(PaneDockingTest, TheHubsDockTradePanelReachesTheManager)
{
    Frame();
    DockingTestModuleWindows windows;
    PaneManagerLayoutWindow layout;
    TradingModuleSetup setup;
    setup.ui = &windows;
    setup.layoutWindow = &layout;
    SetTradingModuleSetup(std::move(setup));
    EXPECT_EQ(windows.LayoutWindow(), GetPaneManager());
    // The mode is the manager's state, which starts as docked even before there is a panel.
    EXPECT_EQ(windows.TradePanelLayoutMode(), 2);

    DockTradePanel();  // no panel yet: nothing is asked
    PumpEvents();
    EXPECT_EQ(Manager().HostedPane(), nullptr);

    windows.panel = Panel();
    // DockTradePanel() is then seen to act from closed, as its effect could not be told from a
    // state that is already 2.
    Request(CPaneManager::kCodeClose);  // as the hub's start leaves it
    EXPECT_EQ(windows.TradePanelLayoutMode(), 3);
    DockTradePanel();
    PumpEvents();
    EXPECT_EQ(Manager().State(), 2);
    EXPECT_EQ(Manager().HostedPane(), m_panel);
    EXPECT_EQ(m_frame->MainView()->BottomBandHeight(), CPaneManager::kCompactHeight);
    // The setup holds plain pointers to the local windows and layout objects, so it is emptied
    // before they go out of scope.
    SetTradingModuleSetup({});
}

// The module's trade panel around a test panel.
class TestTradePanelWindow : public ITradePanelWindow {
public:
    explicit TestTradePanelWindow(QWidget* panel) : m_panel(panel) {}
    QObject* Panel() override { return m_panel; }
    void SelectTab(int) override {}
    // The pointer turns null when the frame deletes the panel first, hence the check before the
    // call.
    bool IsVisible() override { return m_panel && m_panel->isVisible(); }
    void CentreOnOwner() override {}
    void ShowScrolled() override {}
    void ReadFloatSize() override {}
    void BringToTop() override {}
    void ShowCentred() override {}
    IHubTradeViews& Views() override { return m_views; }

private:
    QPointer<QWidget> m_panel;
    IHubTradeViews m_views;
};

// The module's windows start the panel closed; the login's layout refresh
// (sent to the hub) brings back the place the habits hold, and from closed
// the first dock command docks.
TEST_F(PaneDockingTest, AfterLoginThePanelTakesItsSavedPlace)
{
    struct Case {
        const char* what;
        // Habit values read on login. Close wins over float: the last case has both set and stays
        // closed.
        int closePane, floatPane;
        int state;
        bool docked, floating;
    };
    const Case cases[] = {
        {"docked", 0, 0, 2, true, false},
        {"floating", 0, 1, 1, false, true},
        {"closed", 1, 1, 3, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Frame();
        delete m_panel.data();
        DockingTestPanel* panel = Panel();
        TradeModuleWindows windows;
        PaneManagerLayoutWindow layout;
        ScopedIdleHub hub;
        TradingModuleSetup setup;
        setup.ui = &windows;
        setup.layoutWindow = &layout;
        // The wrapper the hub owns refers to the panel without owning it, so destroying the
        // wrapper leaves the panel to its host or to the fixture.
        setup.makeTradePanel = [panel](CPelmoraDlg&, IOrderWindows*) -> std::unique_ptr<ITradePanelWindow> {
            return std::make_unique<TestTradePanelWindow>(panel);
        };
        SetTradingModuleSetup(std::move(setup));
        GetUserUsageHabit()->WriteInt(QStringLiteral("IndentInfo"), QStringLiteral("ClosePane"), c.closePane);
        GetUserUsageHabit()->WriteInt(QStringLiteral("IndentInfo"), QStringLiteral("FloatPane"), c.floatPane);

        windows.CreateWindows(TradingModule().hub.get());
        EXPECT_EQ(Manager().State(), 3);
        // Sent, so the hub has handled it on return, but the requests it leads to are still queued
        // until the pump.
        platform::SendWindowMessage(TradingModule().hub.get(), platform::msg::HubLayoutRefresh);
        PumpEvents();
        EXPECT_EQ(Manager().State(), c.state);
        // HostedPane() covers the band only, so it differs from the panel while that floats or is
        // closed.
        EXPECT_EQ(Manager().HostedPane() == panel, c.docked);
        EXPECT_EQ(Floating().isVisible() && panel->parentWidget() == &Floating(), c.floating);
        if (c.state == 3) {
            // Docks although the habit for floating is 1 in this case, so the command does not
            // follow the stored place.
            DockTradePanel();
            PumpEvents();
            EXPECT_EQ(Manager().HostedPane(), panel) << "the first dock docks";
        }
        // The windows are destroyed while the setup they were made from is still in place;
        // clearing it comes last.
        windows.DestroyWindows();
        SetTradingModuleSetup({});
    }
}

}  // namespace
