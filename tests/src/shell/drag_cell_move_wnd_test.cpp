// The quote list's drag image: the start threshold, the drop target among
// the page's panes, the glide onto it or back, and the drop call-back.
#include "workspace_fixture.h"

#include "shell/drag_cell_move_wnd.h"

#include <QPainter>

namespace {

// Only DropOn records anything; the other calls are inert. Keeping the targets in a list lets a
// test tell one drop from none or from several.
class CellDragRecordingHandler : public IDragMoveCellHander {
public:
    int BeginDrag(int, int, int, int) override { return 0; }
    bool MoveDrag(int, int, int, int, int, int) override { return false; }
    void EndDrag(int, int, bool) override {}
    bool IsDragging() const override { return false; }
    void DropOn(QObject* target) override { drops.push_back(target); }
    std::vector<QObject*> drops;
};

class DragCellMoveWndTest : public WorkspaceTest {
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        m_wnd.Create(nullptr);
        m_wnd.setAttribute(Qt::WA_DontShowOnScreen);
        m_wnd.SetHandler(&m_handler);
        m_wnd.AddDropTarget([](const QWidget* w) { return dynamic_cast<const IChartViewWnd*>(w) != nullptr; });
    }

    // Pressed on a 100 x 20 cell at (100, 100), grabbed at its top-left,
    // and moved so the image's top-left is at `to`.
    void DragTo(const QPoint& to)
    {
        // Both points are the same, so the grab offset is zero and the image's corner lands right
        // at the pointer. The move to 107 is seven pixels, enough to pass the threshold before the
        // real move.
        m_wnd.Arm(QPoint(100, 100), QPoint(100, 100));
        m_wnd.PlaceAt(paint::Rect(100, 100, 200, 120));
        ASSERT_TRUE(m_wnd.TrackDrag(107, 100));
        ASSERT_TRUE(m_wnd.TrackDrag(to.x(), to.y()));
        ASSERT_EQ(m_wnd.pos(), to);
    }

    void GlideToEnd()
    {
        // The ticks are made by hand instead of waiting for the timer. The cap of 100 turns a
        // glide that never ends into a failed check and not a hang.
        for (int i = 0; i < 100 && m_wnd.IsGliding(); ++i)
            m_wnd.GlideTick();
    }

    CellDragRecordingHandler m_handler;
    CDragCellMoveWnd m_wnd;
};

TEST_F(DragCellMoveWndTest, NothingShowsWithinFivePixelsAndEndingThenOnlyClearsTheFlags)
{
    m_wnd.Arm(QPoint(100, 100), QPoint(90, 95));
    // Five pixels still count as no drag, and each axis is measured by itself: (95, 105) is five
    // away on both, about seven in a straight line, and starts nothing.
    for (QPoint p : {QPoint(105, 100), QPoint(95, 105), QPoint(100, 95)})
        EXPECT_FALSE(m_wnd.TrackDrag(p.x(), p.y()));
    EXPECT_FALSE(m_wnd.isVisible());
    m_wnd.EndDrag(false, 105, 105);
    EXPECT_FALSE(m_wnd.IsGliding());
    EXPECT_EQ(m_wnd.m_bArmed, 0);
    EXPECT_FALSE(m_wnd.TrackDrag(150, 150)) << "disarmed";
}

TEST_F(DragCellMoveWndTest, ReleasedOverAChartCentredUnderTheImageItDropsAtTheNextTick)
{
    PlaceholderChartView* chart = ChartPage();
    ASSERT_NE(chart, nullptr);
    const QRect r(chart->mapToGlobal(QPoint(0, 0)), chart->size());
    // Half of the 100 x 20 image is taken off the chart's centre, which is where a glide onto the
    // chart ends. The remaining distance is therefore zero, and so is the step.
    const QPoint centred((r.x() + r.x() + r.width()) / 2 - 50, (r.y() + r.y() + r.height()) / 2 - 10);
    DragTo(centred);
    EXPECT_TRUE(m_wnd.isVisible());
    m_wnd.EndDrag(false, centred.x() + 5, centred.y() + 5);
    EXPECT_EQ(m_wnd.m_ptStep, QPoint(0, 0));
    EXPECT_EQ(m_wnd.m_pDropTarget, chart);
    // Even with nothing left to travel, the drop is not made inside EndDrag. The wait runs the
    // event loop, so the window's own timer has to finish the glide.
    ASSERT_TRUE(WaitFor([this] { return !m_wnd.IsGliding(); }, 2000)) << "timer 100 ends the glide";
    EXPECT_FALSE(m_wnd.isVisible());
    EXPECT_EQ(m_wnd.m_nAlpha, CDragCellMoveWnd::kDragAlpha);
    EXPECT_EQ(m_handler.drops, (std::vector<QObject*>{chart}));
}

TEST_F(DragCellMoveWndTest, ReleasedElsewhereOrCancelledNoDropIsMade)
{
    PlaceholderChartView* chart = ChartPage();
    const QPoint overChart = chart->mapToGlobal(chart->rect().center());
    struct Case {
        const char* what;
        bool cancelled;
        bool chartDisabled;
        QPoint release;
        bool glides;
    };
    const Case cases[] = {
        {"outside the page", false, false, QPoint(-500, -500), true},
        {"over a disabled chart", false, true, overChart, true},
        {"cancelled over the chart", true, false, overChart, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set on each pass, so the disabled state of the second case does not carry over into the
        // cancelled one.
        chart->setEnabled(!c.chartDisabled);
        DragTo(QPoint(300, 300));
        m_wnd.EndDrag(c.cancelled, c.release.x(), c.release.y());
        EXPECT_EQ(m_wnd.IsGliding(), c.glides);
        EXPECT_EQ(m_wnd.isVisible(), c.glides) << "a cancel hides at once";
        EXPECT_EQ(m_wnd.m_pDropTarget, nullptr);
        // After a cancel nothing is gliding and this does nothing. For the other cases it runs the
        // return to the end, so a late drop would be recorded before the final check.
        GlideToEnd();
        EXPECT_FALSE(m_wnd.isVisible());
    }
    EXPECT_TRUE(m_handler.drops.empty());
}

TEST_F(DragCellMoveWndTest, AGlideOfTwoHundredPixelsTakesTwentyStepsAndFades)
{
    m_wnd.AddDropTarget([](const QWidget*) { return false; });
    DragTo(QPoint(300, 100));
    m_wnd.EndDrag(false, 300, 100);  // back to the press place, (100, 100)
    EXPECT_EQ(m_wnd.m_ptStep, QPoint(-20, 0));
    EXPECT_EQ(m_wnd.m_nFadeStep, 3);
    // The steps shrink from 20 to 1 and add up to 210, so the image stops at 90, ten pixels past
    // the press place. Opacity falls by three points a tick from 70 percent: tick 0 gives 178,
    // tick 19 gives 13 * 255 / 100 = 33.
    int x = 300;
    for (int tick = 0; tick < 20; ++tick) {
        m_wnd.GlideTick();
        x -= 20 - tick;
        ASSERT_EQ(m_wnd.pos(), QPoint(x, 100)) << tick;
        ASSERT_EQ(m_wnd.m_nAlpha, (70 - 3 * tick) * 255 / 100) << tick;
    }
    EXPECT_EQ(x, 90);
    EXPECT_TRUE(m_wnd.isVisible());
    // The twenty-first tick hides the window and restores the full drag opacity, 70 * 255 / 100 =
    // 178, for the next drag.
    m_wnd.GlideTick();
    EXPECT_FALSE(m_wnd.isVisible());
    EXPECT_FALSE(m_wnd.IsGliding());
    EXPECT_EQ(m_wnd.m_nAlpha, 178);
}

TEST_F(DragCellMoveWndTest, ANewPressStopsTheGlideAndANullSourceKeepsThePicture)
{
    DragTo(QPoint(300, 300));
    m_wnd.EndDrag(false, 300, 300);
    ASSERT_TRUE(m_wnd.IsGliding());
    // A press during the glide has to end it at once, or later ticks would keep moving an image
    // that belongs to the old drag.
    m_wnd.Arm(QPoint(10, 10), QPoint(0, 0));
    EXPECT_FALSE(m_wnd.IsGliding());
    EXPECT_FALSE(m_wnd.isVisible());

    QImage source(100, 20, QImage::Format_RGB32);
    source.fill(Qt::red);
    ASSERT_TRUE(m_wnd.SetDragImage(source, paint::Rect(0, 0, 100, 20)));
    const QImage before = m_wnd.DragImage();
    // The cast selects the overload that takes a Dc. Both refused sources must return false and
    // leave the red picture in place.
    EXPECT_FALSE(m_wnd.SetDragImage(static_cast<paint::Dc*>(nullptr), paint::Rect(0, 0, 100, 20)));
    EXPECT_FALSE(m_wnd.SetDragImage(QImage(), paint::Rect(0, 0, 100, 20)));
    EXPECT_EQ(m_wnd.DragImage(), before);
}

}  // namespace
