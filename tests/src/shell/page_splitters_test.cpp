// Dragging the page's separators and bottom edge with the mouse, panes added
// at a page edge and the chart tool strip's hover zone.
#include "workspace_fixture.h"

#include "shell/bottom_pane.h"

#include <QMouseEvent>

namespace {

// A docked (or floating) band window that records the heights it is given.
class SplitterTestBottomPane : public IBottomPane {
public:
    using IBottomPane::IBottomPane;
    int State() const override { return state; }
    void SetCompactHeight(int height) override { compact = height; }
    // Tests change this in place to move the pane between docked and floating, and the view sees
    // the change the next time it calls State().
    int state = kDocked;
    // Stays at -1 until the view hands over a height, so a test can tell a drag that left the band
    // alone from one that set it again.
    int compact = -1;
};

// The tool strip's stand-in, recording the show/hide messages it is posted.
class SplitterTestToolStrip : public PlaceholderToolsView {
public:
    using PlaceholderToolsView::PlaceholderToolsView;
    // One entry for each message in order of arrival. Despite the name it holds both kinds: 0 when
    // the strip is to show and 1 when it is to hide.
    std::vector<int> shows;

protected:
    // Records first and then passes the message on, so the view still handles everything its base
    // class does.
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        if (m.message == platform::msg::ToolStripShow)
            shows.push_back(static_cast<int>(m.wParam));
        return PlaceholderToolsView::OnWindowMessage(m);
    }
};

class PageSplittersTest : public WorkspaceTest {
protected:
    // A move with no button held, to the view itself (QTest moves the
    // screen cursor for those, which reaches no window offscreen).
    void Hover(const QPoint& at)
    {
        QMouseEvent move(QEvent::MouseMove, at, m_view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(m_view.get(), &move);
    }

    // A whole drag with the left button, preceded by a hover as with a real mouse. The press alone
    // is enough to take a separator, as the test of the rebuilt page shows.
    void Drag(const QPoint& from, const QPoint& to)
    {
        Hover(from);
        QTest::mousePress(m_view.get(), Qt::LeftButton, {}, from);
        QTest::mouseMove(m_view.get(), to);
        QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, to);
    }

    // Two empty panes split over the page by a bar of 4 pixels.
    CSeparateBar* TwoPanes(int direction)
    {
        // The old page has to go first, because the root pointer is overwritten below without any
        // regard for what it held.
        View().ClearPage();
        auto* a = new IBusinessWnd;
        auto* b = new IBusinessWnd;
        a->Create(m_view.get(), QRect(), IBusinessWnd::kWindowId);
        b->Create(m_view.get(), QRect(), IBusinessWnd::kWindowId);
        // The page's area lies 3 pixels inside the 1200 x 800 client on every side, which makes it
        // 1194 x 794. Both panes were created with empty rectangles and get their sizes only from
        // RecalcLayout().
        auto* bar = new CSeparateBar(0.5, paint::Rect(3, 3, 1197, 797), direction, a, b, nullptr, 4);
        m_view->Layout().m_pRoot = bar;
        m_view->Layout().RecalcLayout();
        return bar;
    }

    static QPoint Middle(const paint::Rect& r) { return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
};

TEST_F(PageSplittersTest, ReleasingASeparatorKeepsTwentyPixelsAndSmallAreasKeepTheirRatio)
{
    struct Case {
        const char* name;
        int direction;
        paint::Rect area;  // the bar's whole rectangle
        QPoint release;
        int firstSize;  // -1: the ratio stays 0.5
    };
    // In the large area a release at x 13 would leave the first pane about 10 pixels wide, so it
    // is raised to 20. In an area only 50 pixels across the same kind of drag is dropped and the
    // ratio keeps its 0.5.
    const Case cases[] = {
        {"side by side, 10 px from the left", CSeparateBar::FirstLeft, {3, 3, 1197, 797}, {13, 400}, 20},
        {"stacked, 10 px from the top", CSeparateBar::FirstTop, {3, 3, 1197, 797}, {600, 13}, 20},
        {"side by side in 50 px", CSeparateBar::FirstLeft, {100, 100, 150, 700}, {110, 400}, -1},
        {"stacked in 50 px", CSeparateBar::FirstTop, {100, 100, 900, 150}, {500, 110}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSeparateBar* bar = TwoPanes(c.direction);
        // Replaces the rectangle that the page layout gave the bar. Layout() must follow before
        // m_rcBar is read, or the grip would be taken from the old position.
        bar->m_rect = c.area;
        bar->Layout();
        const QPoint grip = Middle(bar->m_rcBar);

        Hover(grip);
        EXPECT_EQ(m_view->HoveredSeparator(), bar);
        // Even directions place the panes side by side, so their bar moves along x; odd ones stack
        // them. The same parity test picks the line's shape and the measured side below.
        EXPECT_EQ(m_view->cursor().shape(), c.direction % 2 == 0 ? Qt::SplitHCursor : Qt::SplitVCursor);
        QTest::mousePress(m_view.get(), Qt::LeftButton, {}, grip);
        QTest::mouseMove(m_view.get(), c.release);
        ASSERT_TRUE(m_view->IsDragging());
        ASSERT_TRUE(m_view->TrackerLine() && m_view->TrackerLine()->isVisible());
        // The line is 3 pixels thick, centred on the mouse, and spans the bar's area. It is not
        // held at the pane's minimum: at x 13 it covers 12 to 14, although the pane ends up 20
        // wide.
        const QRect line = m_view->TrackerLine()->geometry();
        if (c.direction % 2 == 0)
            EXPECT_EQ(line, QRect(c.release.x() - 1, c.area.top, 3, c.area.Height()));
        else
            EXPECT_EQ(line, QRect(c.area.left, c.release.y() - 1, c.area.Width(), 3));
        QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, c.release);
        EXPECT_FALSE(m_view->IsDragging());
        EXPECT_FALSE(m_view->TrackerLine()->isVisible());

        const paint::Rect first = bar->m_pFirst->m_rect;
        if (c.firstSize < 0)
            EXPECT_DOUBLE_EQ(bar->m_dRatio, 0.5);
        else
            EXPECT_EQ(c.direction % 2 == 0 ? first.Width() : first.Height(), c.firstSize);
    }
}

TEST_F(PageSplittersTest, NarrowingTheQuoteListStoresAtLeast400AsItsWidth)
{
    // The width has to be in the habits before the page is built, since InitDefaultPage() gives
    // the quote list its stored width.
    WriteHabit("MainGrid", "LeftFrameWidth", 600);
    GetUserUsageHabit()->m_nChartMode = 0;
    View().InitDefaultPage();
    IBusinessWnd* quotes = m_view->Layout().m_pQuoteList;
    ASSERT_TRUE(quotes);
    ASSERT_EQ(quotes->width(), 600);
    auto* root = static_cast<CSeparateBar*>(m_view->PageRoot());

    // The page starts at x 3, so this release asks for a list of 300 pixels. The bar is held by
    // its middle, hence the tolerance of one pixel below.
    Drag(Middle(root->m_rcBar), QPoint(3 + 300, 400));

    EXPECT_NEAR(quotes->m_nFixedWidth, 300, 1);  // the pane follows the drag
    EXPECT_NEAR(quotes->width(), 300, 1);
    // Pane and habit part ways here: the list really is 300 wide, but the value kept in memory and
    // the one written to MainGrid both stop at 400.
    EXPECT_EQ(GetUserUsageHabit()->m_nMainViewValue, 400);
    EXPECT_EQ(GetUserUsageHabit()->ReadInt(QStringLiteral("MainGrid"), QStringLiteral("LeftFrameWidth"), 0), 400);
}

TEST_F(PageSplittersTest, EdgeStripsAndAMaximisedPaneHideTheSeparators)
{
    View().InitDefaultPage();
    auto* root = static_cast<CSeparateBar*>(m_view->PageRoot());
    const int barX = root->m_rcBar.left;
    // The point at the strip's top is checked to lie in both rectangles, because otherwise the
    // hover below would prove nothing about which of the two wins.
    const paint::Rect bottomStrip = m_view->EdgeStrips()[CMainView::kEdgeBottom];
    // The quote list's bar runs down into the bottom edge strip.
    ASSERT_TRUE(root->m_rcBar.Contains(barX, bottomStrip.top));
    ASSERT_TRUE(bottomStrip.Contains(barX, bottomStrip.top));

    Hover(QPoint(barX, 400));
    EXPECT_EQ(m_view->HoveredSeparator(), root);
    Hover(QPoint(barX, bottomStrip.top));
    EXPECT_EQ(m_view->HoveredSeparator(), nullptr);
    EXPECT_NE(m_view->cursor().shape(), Qt::SplitHCursor);
    // A press at the shared point must not take the separator either. The release ends it before
    // the pane is maximised.
    QTest::mousePress(m_view.get(), Qt::LeftButton, {}, QPoint(barX, bottomStrip.top));
    EXPECT_FALSE(m_view->IsDragging());
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, QPoint(barX, bottomStrip.top));

    Command(page_cmd::Maximize, m_view->Layout().m_pRootChart);
    ASSERT_TRUE(m_view->MaxWnd());
    // The same point found the separator before. With a pane maximised the bar gives neither hover
    // nor drag, although the page still has it.
    Hover(QPoint(barX, 400));
    EXPECT_EQ(m_view->HoveredSeparator(), nullptr);
    QTest::mousePress(m_view.get(), Qt::LeftButton, {}, QPoint(barX, 400));
    EXPECT_FALSE(m_view->IsDragging());
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, QPoint(barX, 400));
}

TEST_F(PageSplittersTest, TheBottomEdgeSizesTheBandWithinItsLimits)
{
    struct Case {
        const char* name;
        int band;  // before the drag
        int releaseY;
        // A release at y gives a band of 800 - y - 2, so 573 gives 225. Up to 2 pixels either side
        // of the strip's top at 576 nothing changes. At y 20 the result is 698, as if released at
        // 100, and at y 798 the formula would give 0 but the band stops at 11.
        int bandAfter;
    };
    // Client 1200 x 800; with a band of 220 the strip's top is 576.
    const Case cases[] = {
        {"above the 100 px limit", 220, 20, 800 - 102},
        {"2 px below the strip", 220, 578, 220},
        {"2 px above the strip", 220, 574, 220},
        {"3 px above the strip", 220, 573, 800 - 573 - 2},
        {"near the client bottom", 220, 798, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View().InitDefaultPage();
        auto* pane = new SplitterTestBottomPane(m_view.get());
        m_view->SetBottomPane(pane);
        m_view->SetBottomBandHeight(c.band);
        const paint::Rect strip = m_view->EdgeStrips()[CMainView::kEdgeBottom];
        ASSERT_EQ(strip.top, 800 - c.band - 4);

        Drag(QPoint(600, strip.top), QPoint(600, c.releaseY));

        EXPECT_EQ(m_view->BottomBandHeight(), c.bandAfter);
        // The pane reaches one pixel beyond the client at the left, the right and the bottom.
        EXPECT_EQ(pane->geometry(), QRect(-1, 800 - c.bandAfter, 1202, c.bandAfter + 1));
        // Setting the height from the program, as above, does not reach SetCompactHeight(); only a
        // drag that changes the band does.
        EXPECT_EQ(pane->compact, c.bandAfter == c.band ? -1 : c.bandAfter);
        EXPECT_EQ(m_view->PageRoot()->m_rect.bottom, 800 - c.bandAfter - 3);
    }
}

TEST_F(PageSplittersTest, TheBottomEdgeDragsOnlyWhileThePaneIsDockedAndWithoutABandAddsAPane)
{
    View().BuildEmptyPage();
    auto* old = static_cast<IBusinessWnd*>(m_view->PageRoot());
    auto* pane = new SplitterTestBottomPane(m_view.get());
    pane->state = IBottomPane::kFloating;
    m_view->SetBottomPane(pane);
    // Taken while there is no band. It still holds for the second drag, because the first one
    // changes nothing.
    const int stripTop = m_view->EdgeStrips()[CMainView::kEdgeBottom].top;

    Drag(QPoint(600, stripTop), QPoint(600, 400));
    EXPECT_EQ(m_view->PageRoot(), old);

    pane->state = IBottomPane::kDocked;
    // With the pane docked but the band at 0 there is nothing to size, so the same drag splits the
    // page at the drop instead.
    Drag(QPoint(600, stripTop), QPoint(600, 400));
    auto* bar = dynamic_cast<CSeparateBar*>(m_view->PageRoot());
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->m_pFirst, old);
    EXPECT_EQ(bar->m_pSecond->m_rect.top, 400);  // the new pane below the drop
    EXPECT_EQ(m_view->BottomBandHeight(), 0);
}

TEST_F(PageSplittersTest, EdgeCommandsPutTheNewPaneOnTheirSide)
{
    struct Case {
        int command;
        const char* side;
        bool alongX;   // left or right
        bool atStart;  // left or top
    };
    // The three commands from NewWindowLeft on run left, bottom, right, while top has a code of
    // its own.
    const Case cases[] = {{platform::cmd::NewWindowLeft, "left", true, true},
                          {platform::cmd::NewWindowLeft + 1, "bottom", false, false},
                          {platform::cmd::NewWindowLeft + 2, "right", true, false},
                          {platform::cmd::NewWindowTop, "top", false, true}};
    const paint::Rect page(3, 3, 1197, 797);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        View().BuildEmptyPage();
        ITreeNode* old = m_view->PageRoot();
        platform::PostWindowMessage(m_view.get(), IBusinessWnd::WM_COMMAND, platform::WPARAM(c.command));
        PumpEvents();
        auto* bar = dynamic_cast<CSeparateBar*>(m_view->PageRoot());
        ASSERT_TRUE(bar);
        // The old root may end up on either side of the new bar, so the added pane is whichever
        // child is not the old one.
        ITreeNode* added = bar->m_pFirst == old ? bar->m_pSecond : bar->m_pFirst;
        EXPECT_EQ(static_cast<IBusinessWnd*>(added)->GetType(), BusinessWindowType::Empty);
        // The new pane takes 30% of the page at its side.
        const paint::Rect r = added->m_rect;
        if (c.alongX) {
            EXPECT_EQ(c.atStart ? r.left : r.right, c.atStart ? page.left : page.right);
            EXPECT_NEAR(r.Width(), 0.3 * page.Width(), 1);
        } else {
            EXPECT_EQ(c.atStart ? r.top : r.bottom, c.atStart ? page.top : page.bottom);
            EXPECT_NEAR(r.Height(), 0.3 * page.Height(), 1);
        }
    }
}

TEST_F(PageSplittersTest, APageRebuiltDuringADragIsLeftAlone)
{
    View().InitDefaultPage();
    auto* root = static_cast<CSeparateBar*>(m_view->PageRoot());
    const QPoint grip = Middle(root->m_rcBar);
    QTest::mousePress(m_view.get(), Qt::LeftButton, {}, grip);
    ASSERT_TRUE(m_view->IsDragging());
    // The drag began on a bar that no longer exists, so the move and release below must not reach
    // through a kept pointer. The test's own root pointer is dead from here on too.
    m_view->BuildEmptyPage();  // the bar is gone
    QTest::mouseMove(m_view.get(), QPoint(300, 400));
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, QPoint(300, 400));
    EXPECT_FALSE(m_view->IsDragging());
    EXPECT_TRUE(m_view->PageRoot()->IsLeaf());
}

TEST_F(PageSplittersTest, TheToolStripIsToldOnlyWhenTheMouseComesNearOrLeaves)
{
    // Registered before the page is built, so that InitDefaultPage() creates the recording view.
    // The last line of the test puts the placeholder views back.
    RegisterBusinessWindowFactory(BusinessWindowType::ToolsView,
                                  {[](CSeparateBar* node) { return new SplitterTestToolStrip(node); }, {}, {}});
    View().InitDefaultPage();
    auto* tools = dynamic_cast<SplitterTestToolStrip*>(m_view->ToolStrip());
    ASSERT_TRUE(tools);
    QWidget* strip = m_view->GetToolStripWindow();
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->geometry(), QRect(tools->x(), tools->y() + 1, tools->width(), 24));
    const auto at = [this](int x, int y) {
        m_view->CheckToolStripHover(m_view->mapToGlobal(QPoint(x, y)));
        PumpEvents();
    };
    // The zone reaches 5 pixels above the strip and 1 below it.
    const QRect hot = strip->geometry().adjusted(0, -5, 0, 1);

    at(hot.center().x(), hot.top());     // near: shown
    at(hot.center().x(), hot.bottom());  // still near: nothing new
    at(hot.center().x(), hot.bottom() + 40);  // away while the strip is hidden: nothing
    EXPECT_EQ(tools->shows, std::vector<int>{0});

    // Shown by hand, because leaving the zone is reported only while the strip is visible. Coming
    // near again adds another 0 and the step out adds the 1.
    strip->show();
    at(hot.center().x(), hot.top());
    at(hot.center().x(), hot.top() - 1);  // away while shown: hide
    EXPECT_EQ(tools->shows, (std::vector<int>{0, 0, 1}));

    // A maximised chart view: its top row is the zone and the strip lies over it.
    tools->shows.clear();
    Command(page_cmd::Maximize, m_view->Layout().m_pRootChart);
    const QRect chart = m_view->MaxWnd()->geometry();
    // Five pixels above the chart's top still counts as near, and the call also moves the strip to
    // one pixel below that top.
    at(chart.center().x(), chart.top() - 5);
    EXPECT_EQ(strip->geometry(), QRect(chart.left(), chart.top() + 1, chart.width(), 24));
    at(chart.center().x(), chart.center().y());
    EXPECT_EQ(tools->shows, std::vector<int>{0});
    RegisterPlaceholderViews();
}

}  // namespace
