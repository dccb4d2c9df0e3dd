// The live-room popup offscreen: where it stands above the task bar, its two
// layouts, the hover table under real mouse moves (over the popup, its
// buttons and its page view), the release actions, the start notice, the
// close button, and dragging and resizing without a window system.
#include "dialogs/settings/live_room_popup.h"

#include "settings_test_support.h"

#include "app/config/client_config.h"
#include "platform/colorref_qcolor.h"
#include "ui/controls/skin_button.h"

#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <QWindow>

namespace {

using settings_test::RecordingPageView;
using settings_test::SettingsFixture;

// A task bar of 40 px under a 1920 x 1080 screen.
const QRect kWithTaskBar(0, 0, 1920, 1040);

class LiveRoomPopupTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        ReleaseHeldButtons();
        CDlgLiveRoom::SetAvailableScreenAreaForTesting(kWithTaskBar);
        SetSettingsPageViewFactory([this](SettingsPageKind kind, QWidget* parent) {
            kinds.push_back(kind);
            auto view = std::make_unique<RecordingPageView>(parent);
            made = view.get();
            return view;
        });
        info.startTime = "20:00";
        info.endTime = "21:00";
        info.lecturer = "Li";
        info.title = "Gold before the close";
        info.beginMinute = 1200;
        info.endMinute = 1260;
    }
    void TearDown() override
    {
        SetSettingsPageViewFactory({});
        CDlgLiveRoom::SetAvailableScreenAreaForTesting(std::nullopt);
        SettingsFixture::TearDown();
    }

    // Clicks an earlier case sent straight to its widgets can leave the
    // application believing the left button is held; the moves here would
    // then be drags of the popup.
    static void ReleaseHeldButtons()
    {
        if (QGuiApplication::mouseButtons() == Qt::NoButton)
            return;
        QWindow window;
        window.resize(1, 1);
        window.show();
        QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint());
        ASSERT_EQ(QGuiApplication::mouseButtons(), Qt::NoButton);
    }

    // The popup's own painting, without its buttons and view.
    static QImage Face(CDlgLiveRoom& popup)
    {
        QImage image(popup.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        popup.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        return image;
    }
    // Pointer input through the popup's window: Qt hands it to whichever
    // widget is under the point, with its enter and leave events.
    static void MoveTo(CDlgLiveRoom& popup, QPoint at) { QTest::mouseMove(popup.windowHandle(), at); }
    // The pointer comes in over the popup's own bottom edge, so the widget
    // under `at` is entered as it would be.
    static void ClickAt(CDlgLiveRoom& popup, QPoint at)
    {
        MoveTo(popup, QPoint(popup.width() / 2, popup.height() - 3));
        MoveTo(popup, at);
        QTest::mouseClick(popup.windowHandle(), Qt::LeftButton, {}, at);
        QCoreApplication::sendPostedEvents(&popup, platform::WindowMessageEventType());
    }
    static QPoint Centre(QWidget* w) { return w->geometry().center(); }

    std::vector<SettingsPageKind> kinds;
    RecordingPageView* made = nullptr;
    LiveRoomInfo info;
};

TEST_F(LiveRoomPopupTest, StandsAboveTheTaskBarAndLaysOutBothLooks)
{
    struct {
        bool collapsed;
        QRect available;
        QRect window;
    } rects[] = {
        {true, kWithTaskBar, QRect(5, 1040 - 90 - 25, 260, 90)},
        {false, kWithTaskBar, QRect(5, 1040 - 420 - 25, 820, 420)},
        {true, QRect(0, 0, 1920, 1080), QRect(5, 1080 - 90 - 25, 260, 90)},  // no task bar
        {false, QRect(0, 0, 1920, 1080), QRect(5, 1080 - 420 - 25, 820, 420)},
    };
    for (const auto& r : rects)
        EXPECT_EQ(CDlgLiveRoom::CalcWindowRect(r.collapsed, r.available), r.window) << r.collapsed;

    // Collapsed: m = 35; the notice panel's left edge rounds toward zero.
    const CDlgLiveRoom::Layout c = CDlgLiveRoom::LayoutFor(260, 90);
    EXPECT_EQ(c.caption, paint::Rect(10, 5, 140, 31));
    EXPECT_EQ(c.link, paint::Rect(155, 35, 255, 55));
    EXPECT_EQ(c.title, paint::Rect(50, 65, 250, 85));
    EXPECT_EQ(c.panel, paint::Rect(-41, -6, 302, 148));
    // Expanded: m = 200, A = 238, T = 159.
    const CDlgLiveRoom::Layout e = CDlgLiveRoom::LayoutFor(820, 420);
    EXPECT_EQ(e.toggle, paint::Rect(769, 5, 792, 28));
    EXPECT_EQ(e.close, paint::Rect(792, 5, 815, 28));
    EXPECT_EQ(e.view, paint::Rect(5, 36, 815, 415));
    EXPECT_EQ(e.noticeTitle, paint::Rect(325, 207, 576, 232));
    EXPECT_EQ(e.watch, paint::Rect(311, 272, 409, 303));
    EXPECT_EQ(e.later, paint::Rect(429, 272, 527, 303));

    CDlgLiveRoom popup;
    EXPECT_EQ(kinds, std::vector<SettingsPageKind>{SettingsPageKind::LiveRoom});
    EXPECT_TRUE(popup.IsCollapsed());
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(popup.size(), QSize(260, 90));
    popup.ApplyExpandState(true);
    EXPECT_EQ(popup.geometry(), QRect(5, 595, 820, 420));
    EXPECT_EQ(popup.ToggleButton()->geometry(), QRect(769, 5, 23, 23));
    EXPECT_EQ(popup.CloseButton()->geometry(), QRect(792, 5, 23, 23));
    EXPECT_EQ(made->widget->geometry(), QRect(5, 36, 810, 379));
    EXPECT_EQ(popup.ToggleImageId(), CDlgLiveRoom::kBitmapExpanded);
    // The rounded corners fall outside the window's mask.
    EXPECT_FALSE(popup.mask().contains(QPoint(0, 0)));
    EXPECT_FALSE(popup.mask().contains(QPoint(819, 419)));
    EXPECT_TRUE(popup.mask().contains(QPoint(1, 0)));
    popup.ApplyExpandState(false);
    EXPECT_EQ(popup.geometry(), QRect(5, 925, 260, 90));
    EXPECT_EQ(popup.ToggleImageId(), CDlgLiveRoom::kBitmapCollapsed);
    EXPECT_EQ(popup.CloseImageId(), CDlgLiveRoom::kBitmapClose);
    EXPECT_FALSE(made->widget->isVisibleTo(&popup));
    EXPECT_EQ(made->urls.last(), CDlgLiveRoom::BlankPageUrl());
    EXPECT_FALSE(popup.LinkStatic()->isVisibleTo(&popup));
    EXPECT_FALSE(popup.TitleStatic()->isVisibleTo(&popup));
}

TEST_F(LiveRoomPopupTest, HoverFollowsRealMovesOverThePopupItsButtonsAndItsView)
{
    CDlgLiveRoom popup;
    popup.SetLiveRoomInfo(info, false, false);
    popup.ApplyExpandState(false);
    popup.ShowOnTop();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
    MoveTo(popup, QPoint(20, 45));
    ASSERT_EQ(popup.HoverState(), 0);
    const QImage idle = Face(popup);
    struct {
        QPoint at;
        int state;
        bool redrawn;  // the popup's own drawing changes
    } collapsed[] = {
        {{243, 16}, 4, false}, {{220, 16}, 3, false}, {{100, 75}, 1, true},
        {{200, 45}, 2, true},  {{20, 45}, 0, false},  {{130, 20}, 0, false},
    };
    for (const auto& c : collapsed) {
        MoveTo(popup, c.at);
        EXPECT_EQ(popup.HoverState(), c.state) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(Face(popup) != idle, c.redrawn) << c.state;
    }

    // Expanded with the view showing: moves over the view count in the
    // popup's coordinates and never reach the view.
    popup.ApplyExpandState(true);
    ASSERT_TRUE(made->widget->isVisible());
    made->widget->setMouseTracking(true);
    struct {
        QPoint at;
        int state;
    } expanded[] = {{{803, 16}, 6}, {{780, 16}, 5}, {{360, 288}, 7}, {{478, 288}, 8}, {{400, 100}, 0}};
    for (const auto& e : expanded) {
        MoveTo(popup, e.at);
        EXPECT_EQ(popup.HoverState(), e.state) << e.at.x() << "," << e.at.y();
    }
    int viewMoves = 0;
    struct MoveCounter : QObject {
        int* count;
        bool eventFilter(QObject*, QEvent* e) override
        {
            *count += e->type() == QEvent::MouseMove;
            return false;
        }
    } counter;
    counter.count = &viewMoves;
    made->widget->installEventFilter(&counter);
    MoveTo(popup, QPoint(360, 290));
    EXPECT_EQ(popup.HoverState(), 7);
    EXPECT_EQ(viewMoves, 0);

    // The first match wins where areas overlap (a popup sized below its caption).
    const CDlgLiveRoom::Layout tiny = CDlgLiveRoom::LayoutFor(120, 0);
    EXPECT_EQ(CDlgLiveRoom::HoverStateAt(tiny, true, QPoint(95, 25)), 4);  // close over the title line
    EXPECT_EQ(CDlgLiveRoom::HoverStateAt(tiny, true, QPoint(75, 25)), 3);  // toggle over the title line
}

TEST_F(LiveRoomPopupTest, ReleasesExpandShowTheViewOrHide)
{
    struct {
        const char* name;
        bool expanded, linkHidden, notice;
        QPoint at;
        bool collapsedAfter, shownAfter, flagsCleared, viewShown;
    } cases[] = {
        {"collapsed title", false, false, false, {100, 75}, false, true, true, true},
        {"hidden link still expands", false, true, false, {200, 45}, false, true, true, true},
        {"collapsed elsewhere", false, true, false, {20, 45}, true, true, false, false},
        {"watch now", true, true, true, {360, 288}, false, true, true, true},
        {"later", true, true, true, {478, 288}, false, false, true, false},
        {"expanded elsewhere", true, true, true, {400, 380}, false, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgLiveRoom popup;
        popup.ApplyExpandState(c.expanded);
        popup.SetLiveRoomInfo(info, c.linkHidden, c.notice);
        popup.ShowOnTop();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
        ClickAt(popup, c.at);
        EXPECT_EQ(popup.IsCollapsed(), c.collapsedAfter);
        EXPECT_EQ(popup.isVisible(), c.shownAfter);
        EXPECT_EQ(!popup.LinkHidden() && !popup.StartNotice(), c.flagsCleared);
        EXPECT_EQ(made->widget->isVisibleTo(&popup), c.viewShown);
    }
}

TEST_F(LiveRoomPopupTest, StartNoticeExpandsAndSurvivesCollapsingAndClosing)
{
    CDlgLiveRoom popup;
    popup.ApplyExpandState(false);
    popup.SetLiveRoomInfo(info, true, true);
    popup.ShowOnTop();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
    EXPECT_FALSE(popup.IsCollapsed());
    EXPECT_FALSE(made->widget->isVisibleTo(&popup));
    EXPECT_EQ(popup.TitleStatic()->text(), QStringLiteral("Gold before the close"));
    const CDlgLiveRoom::Layout e = CDlgLiveRoom::LayoutFor(820, 420);
    QImage shot = popup.grab().toImage();
    for (const paint::Rect& button : {e.watch, e.later})
        EXPECT_EQ(shot.pixelColor(button.left + 4, button.top + 3), platform::ToQColor(0x0064DF));
    EXPECT_EQ(shot.pixelColor(400, 30), platform::ToQColor(0x308FBB));

    // Collapsed by its toggle button with the notice up: the panel hangs
    // over both sides, the strip stays.
    ClickAt(popup, Centre(popup.ToggleButton()));
    ASSERT_TRUE(popup.IsCollapsed());
    EXPECT_TRUE(popup.StartNotice());
    shot = popup.grab().toImage();
    EXPECT_EQ(shot.size(), QSize(260, 90));
    EXPECT_EQ(shot.pixelColor(200, 30), platform::ToQColor(0x308FBB));

    // Closing keeps the look and the flags and sends the view to the blank page.
    made->urls.clear();
    ClickAt(popup, Centre(popup.CloseButton()));
    EXPECT_FALSE(popup.isVisible());
    EXPECT_TRUE(popup.IsCollapsed());
    EXPECT_TRUE(popup.StartNotice() && popup.LinkHidden());
    EXPECT_EQ(made->urls, QStringList{CDlgLiveRoom::BlankPageUrl()});
    popup.ShowOnTop();
    EXPECT_TRUE(popup.IsCollapsed());

    // Expanding without a notice asks the view for the configured live room.
    const QString link = QStringLiteral("https://live.example.net/room");
    GetClientConfig()->SetLinkLanguageFromUi(0);  // links of [URL]
    platform::WriteProfileString(QStringLiteral("URL"), QStringLiteral("LiveRoom"), link,
                                 InstallIniForWrite(GetConfig()->ServerIniName()));
    popup.SetLiveRoomInfo(info, false, false);
    ClickAt(popup, Centre(popup.ToggleButton()));
    EXPECT_FALSE(popup.IsCollapsed());
    EXPECT_TRUE(made->widget->isVisibleTo(&popup));
    EXPECT_EQ(made->urls.last(), link);
}

TEST_F(LiveRoomPopupTest, CaptionMovesAndTheCornerResizesWithoutAWindowSystem)
{
    CDlgLiveRoom popup;
    popup.ApplyExpandState(false);
    popup.ShowOnTop();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
    const QPoint start = popup.pos();
    QWindow* window = popup.windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(50, 15));
    QTest::mouseMove(window, QPoint(80, 35));
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(50, 15));
    EXPECT_EQ(popup.pos(), start + QPoint(30, 20));
    EXPECT_EQ(popup.size(), QSize(260, 90));
    EXPECT_TRUE(popup.IsCollapsed());  // a drag is no click

    popup.ApplyExpandState(true);
    const QRect before = popup.geometry();
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(817, 417));
    QTest::mouseMove(window, QPoint(867, 447));
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(867, 447));
    EXPECT_EQ(popup.geometry(), QRect(before.topLeft(), QSize(870, 450)));
    EXPECT_EQ(popup.CloseButton()->geometry(), QRect(842, 5, 23, 23));
    EXPECT_EQ(made->widget->geometry(), QRect(5, 36, 860, 409));
    EXPECT_FALSE(popup.mask().contains(QPoint(869, 449)));

    struct {
        QPoint at;
        CDlgLiveRoom::DragZone zone;
    } zones[] = {
        {{400, 10}, CDlgLiveRoom::DragZone::Move},      {{2, 200}, CDlgLiveRoom::DragZone::Left},
        {{818, 200}, CDlgLiveRoom::DragZone::Right},    {{400, 418}, CDlgLiveRoom::DragZone::Bottom},
        {{2, 418}, CDlgLiveRoom::DragZone::BottomLeft}, {{818, 2}, CDlgLiveRoom::DragZone::TopRight},
        {{400, 200}, CDlgLiveRoom::DragZone::None},
    };
    for (const auto& z : zones)
        EXPECT_EQ(CDlgLiveRoom::DragZoneAt(false, 820, 420, z.at), z.zone) << z.at.x() << "," << z.at.y();
    EXPECT_EQ(CDlgLiveRoom::DragZoneAt(true, 260, 90, QPoint(207, 30)), CDlgLiveRoom::DragZone::None);
    EXPECT_EQ(CDlgLiveRoom::DragZoneAt(true, 260, 90, QPoint(206, 30)), CDlgLiveRoom::DragZone::Move);
}

}  // namespace
