// The time-sharing chart answering real keys, wheel turns and pointer events
// on its host: what it does itself, what it asks of the view, the indicator
// strip and the drawing managers.
#include "tests/src/chart/intraday/time_sharing_input_fixture.h"

#include "chart/kline/chart_colour_roles.h"
#include "platform/colorref_qcolor.h"

using namespace time_sharing_test;

namespace {

class TimeSharingInputTest : public TimeSharingInputFixture {};


int CountColour(const QImage& image, const QRect& area, COLORREF colour)
{
    int n = 0;
    const QRect r = area & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += image.pixelColor(x, y) == platform::ToQColor(colour) ? 1 : 0;
    return n;
}

}  // namespace

TEST_F(TimeSharingInputTest, KeysActAsTheirTableSays)
{
    ReceiveDays(kGold, 3, 60);
    CFenShiWnd& c = LinkedChart(60);
    const int last = int(c.m_shownPoints.size()) - 1;
    const auto minuteX = [&c](int m) { return int(intraday_minutes::kPlotLeft + m * c.m_dPixelsPerMinute); };

    // Left with the cross cursor off: on, at the last minute, the pointer there.
    const QByteArray snapshot = c.GlobalSnapshot();
    Key(Qt::Key_Left);
    EXPECT_TRUE(c.m_bCrossCursor);
    EXPECT_EQ(c.m_nCursorX, minuteX(last));
    EXPECT_EQ(c.m_nCursorY, int(c.PriceToY(c.m_shownPoints[size_t(last)]->price, 0)));
    ASSERT_EQ(m_pointerMoves.size(), 1u);
    EXPECT_EQ(m_pointerMoves[0], m_host->VirtualToHost(&c, QPoint(c.m_nCursorX, c.m_nCursorY)));
    EXPECT_EQ(c.GlobalSnapshot(), snapshot) << "the keys write no snapshot";

    // Right at the last minute does nothing; Left steps back one minute.
    Key(Qt::Key_Right);
    EXPECT_EQ(c.m_nCursorX, minuteX(last));
    EXPECT_EQ(m_pointerMoves.size(), 1u);
    Key(Qt::Key_Left);
    EXPECT_EQ(c.m_nCursorX, minuteX(last - 1));

    // Esc with the cursor on hides it; without it, back to the previous
    // mode, forgotten then; with none, nothing.
    Key(Qt::Key_Escape);
    EXPECT_FALSE(c.m_bCrossCursor);
    EXPECT_TRUE(m_view.calls.isEmpty());
    m_view.previousMode = 2;
    Key(Qt::Key_Escape);
    Key(Qt::Key_Escape);
    EXPECT_EQ(m_view.calls, QStringList{QStringLiteral("switch 2")});

    // The view's keys; a key the table does not name does nothing.
    m_view.calls.clear();
    for (Qt::Key k : {Qt::Key_Return, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_A, Qt::Key_F5})
        Key(k);
    EXPECT_EQ(m_view.calls,
              (QStringList{QStringLiteral("toggle 1"), QStringLiteral("next 0"), QStringLiteral("next 1")}));

    // Down shows one more day, Up one fewer.
    Key(Qt::Key_Down);
    EXPECT_EQ(c.m_nDayCount, 2);
    Key(Qt::Key_Up);
    EXPECT_EQ(c.m_nDayCount, 1);
}

TEST_F(TimeSharingInputTest, DeleteRemovesThePickedFormulaElseTheManagersSelections)
{
    CFenShiWnd& c = LinkedChart(60, 2);
    Key(Qt::Key_Delete);
    EXPECT_TRUE(m_view.calls.isEmpty());
    for (int pane = 0; pane < CFenShiWnd::kPaneCount; ++pane)
        EXPECT_EQ(m_managers[pane].calls.count(QStringLiteral("delete")), pane <= 2 ? 1 : 0) << pane;

    m_managers[1].calls.clear();
    c.m_nPickedPane = 1;
    c.m_pPickedIndicator = &c.m_subIndicators[0];
    Key(Qt::Key_Delete);
    EXPECT_EQ(m_view.calls, QStringList{QStringLiteral("post 33415")});
    EXPECT_TRUE(m_managers[1].calls.isEmpty()) << "the formula goes, not the drawing";
}

TEST_F(TimeSharingInputTest, TheWheelStepsDaysByTheSignOfItsDelta)
{
    ReceiveDays(kGold, 6, 60);
    CFenShiWnd& c = LinkedChart(60, 0, 3);
    c.m_nShownDate = kToday;  // not stepping from a past day
    ASSERT_EQ(c.m_nDaysLoaded, 3);
    // Backward shows a day more than loaded, forward one fewer; past 16 bits by the sign.
    for (const int delta : {-120, 120, 70000, -70000, 0}) {
        const int loaded = c.m_nDaysLoaded;
        ASSERT_GT(loaded, 1);
        const int expected = delta < 0 ? loaded + 1 : delta > 0 ? loaded - 1 : c.m_nDayCount;
        Wheel(delta);
        EXPECT_EQ(c.m_nDayCount, expected) << delta;
    }
}

TEST_F(TimeSharingInputTest, DoubleClicksToggleTheCrossCursorAndPickFormulas)
{
    CFenShiWnd& c = LinkedChart(60, 2);
    ASSERT_EQ(c.m_subIndicators[1].name, QStringLiteral("MACD"));

    // An empty part of the price pane: the cursor on, no pick, no command.
    const QByteArray snapshot = c.GlobalSnapshot();
    c.m_nPickedPane = 1;
    c.m_pPickedIndicator = &c.m_subIndicators[0];
    DoubleClick(QPoint(c.BarToX(5), c.GetPlotTop(0) + 5));
    EXPECT_TRUE(c.m_bCrossCursor);
    EXPECT_EQ(c.m_pPickedIndicator, nullptr);
    EXPECT_TRUE(m_view.calls.isEmpty()) << m_view.calls.join(',').toStdString();
    EXPECT_NE(c.GlobalSnapshot(), snapshot) << "a double click writes the snapshot";

    // MACD's DIF line in pane 2: picked, the pane selected, the parameters asked.
    const ChartIndicator& macd = c.m_subIndicators[1];
    const QPoint onDif(c.BarToX(40), Y(c, macd.lines->lines[0].value.values[40], 2));
    ASSERT_TRUE(c.HitIndicator(macd, 2, onDif.x(), onDif.y()));
    c.m_nSelectedSubPane = 1;
    m_strip.updates = 0;
    DoubleClick(onDif);
    EXPECT_FALSE(c.m_bCrossCursor);
    EXPECT_EQ(c.m_pPickedIndicator, &macd);
    EXPECT_EQ(c.m_nPickedPane, 2);
    EXPECT_EQ(c.m_nSelectedSubPane, 2);
    EXPECT_GE(m_strip.updates, 1);
    EXPECT_EQ(m_view.calls.count(QStringLiteral("post 33416")), 1);
}

TEST_F(TimeSharingInputTest, TitleButtonsOpenParametersAndShowOrHideLines)
{
    CFenShiWnd& c = LinkedChart(60, 2);
    const std::vector<PaneTitleButton>& buttons = c.m_stack[2].buttons;
    ASSERT_EQ(buttons.size(), 4u) << "MACD's name and its three lines";
    const auto centre = [](const PaneTitleButton& b) { return QPoint(b.left + 20, (b.top + b.bottom) / 2); };

    Click(centre(buttons[0]));
    EXPECT_EQ(m_view.calls.count(QStringLiteral("post 33416")), 1);
    EXPECT_EQ(c.m_pPickedIndicator, &c.m_subIndicators[1]);

    // DEA's check box: released, its line gone from the pane; the other
    // lines' buttons, which its rectangle overlaps, keep theirs.
    const COLORREF dea = 0x10E020;
    for (int l = 0; l < 3; ++l)
        c.m_subIndicators[1].lines->lines[l].colour = int(l == 1 ? dea : 0x2040A0 + l);
    const QRect pane2(66, c.GetPlotTop(2), kWidth - 132, c.GetPlotBottom(2) - c.GetPlotTop(2));
    ASSERT_GT(CountColour(Layer0(), pane2, dea), 20);
    m_view.calls.clear();
    Click(centre(buttons[2]));
    EXPECT_EQ(buttons[2].pressed, 0);
    EXPECT_EQ(buttons[1].pressed, 1);
    EXPECT_EQ(buttons[3].pressed, 1);
    EXPECT_TRUE(m_view.calls.isEmpty());
    EXPECT_EQ(CountColour(Layer0(), pane2, dea), 0);

    // A resize keeps it released; a new formula on the pane shows every line.
    m_host->MoveVirtualWnd(&c, paint::Rect(0, 0, kWidth, kHeight - 40));
    ASSERT_EQ(buttons.size(), 4u);
    EXPECT_EQ(buttons[2].pressed, 0);
    c.m_nSelectedSubPane = 2;
    c.SetIndicator(QStringLiteral("KDJ"));
    for (const PaneTitleButton& b : buttons)
        EXPECT_EQ(b.pressed, 1);
}

TEST_F(TimeSharingInputTest, RightClicksShowTheObjectMenuOrTheViewsMenu)
{
    CFenShiWnd& c = LinkedChart(60, 1);
    const QPoint at(c.BarToX(10), c.GetPlotTop(0) + 30);
    m_managers[0].showsMenu = true;
    Click(at, Qt::RightButton);
    EXPECT_EQ(m_managers[0].calls.count(QStringLiteral("rup")), 1);
    EXPECT_TRUE(m_view.calls.isEmpty());

    m_managers[0].showsMenu = false;
    Click(at, Qt::RightButton);
    const QPoint host = m_host->VirtualToHost(&c, at);
    EXPECT_EQ(m_view.calls, QStringList{QStringLiteral("menu %1,%2").arg(host.x()).arg(host.y())});
}

TEST_F(TimeSharingInputTest, ManagersGetEveryPointerEventAndStayOnTheirPlotWhileEditing)
{
    CFenShiWnd& c = LinkedChart(60, 1);
    const int top1 = c.GetPlotTop(1);
    // Pane 1's manager moves an object: a pointer over pane 0 and past the
    // right axis reaches it at the plot's edges.
    m_managers[1].editing = true;
    const QPoint outside(kWidth - 10, c.GetPlotTop(0) + 20);
    Move(QPoint(200, top1 + 20));
    Move(outside);
    QTest::mousePress(m_host.get(), Qt::LeftButton, Qt::NoModifier, outside);
    QTest::mouseRelease(m_host.get(), Qt::LeftButton, Qt::NoModifier, outside);
    const QString clamped = QStringLiteral("%1,%2").arg(kWidth - 66).arg(top1);
    EXPECT_EQ(m_managers[1].calls, (QStringList{QStringLiteral("move 200,%1").arg(top1 + 20),
                                                QStringLiteral("move ") + clamped, QStringLiteral("down ") + clamped,
                                                QStringLiteral("up ") + clamped}));
    EXPECT_EQ(m_managers[0].calls.last(), QStringLiteral("up %1,%2").arg(outside.x()).arg(outside.y()));

    // Without a product or minutes the pointer leaves them alone.
    for (RecordingPaneManager& m : m_managers)
        m.calls.clear();
    c.m_bHasProduct = false;
    Click(QPoint(300, 100));
    for (RecordingPaneManager& m : m_managers)
        EXPECT_TRUE(m.calls.isEmpty());
}
