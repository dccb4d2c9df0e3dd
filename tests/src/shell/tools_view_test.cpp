// The chart tool strip: its command dispatcher over the page's chart views
// and the user's habits, the side panes, the layout menu and showing and
// hiding the strip with mouse events.
#include "workspace_fixture.h"

#include "libs/langtext/text_res.h"
#include "shell/chart_line_flags.h"
#include "shell/tools_view.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// GetChartLineFlags() is process-wide state, so SetUp puts it back to its defaults before each
// test. Those defaults have the position, average and pending-order lines off and the ask and bid
// lines on, and the expected values in the tests count from there.
class ToolsViewTest : public WorkspaceTest {
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        // Runs after the base SetUp, which registers the placeholder views, and before Page()
        // builds the main view. Page() needs a CToolsView as the page's tool strip and returns
        // null for any other class.
        RegisterToolsView();
        GetChartLineFlags() = ChartLineFlags{};
    }

    void TearDown() override
    {
        // The layout menu test installs a picker that captures its locals by reference, so the
        // picker must be gone before another test can open the menu.
        CToolsWnd::SetLayoutMenuPickerForTesting({});
        GetConfig()->m_nSkin = 0;
        WorkspaceTest::TearDown();
    }

    // The built-in page with four chart panes.
    CToolsWnd* Page()
    {
        // The base SetUp stores chart mode 2, which the layout menu test pairs with four charts.
        // The pump lets work queued by the page build finish before the strip is looked up.
        View().InitDefaultPage();
        PumpEvents();
        auto* tools = dynamic_cast<CToolsView*>(m_view->ToolStrip());
        return tools ? tools->Strip() : nullptr;
    }

    std::vector<PlaceholderChartView*> Charts() const
    {
        // A chart of another class would enter the list as null and still count in its size. The
        // pointers hold only until the page is rebuilt, so tests call Charts() afresh instead of
        // keeping the list.
        std::vector<PlaceholderChartView*> out;
        for (IChartViewWnd* chart : PageChartViews())
            out.push_back(dynamic_cast<PlaceholderChartView*>(chart));
        return out;
    }

    static int Habit(const char* section, const char* key)
    {
        // The default of -1 marks a key that was never written, since the strip itself stores only
        // 0 or 1 in the keys the tests read.
        return GetUserUsageHabit()->ReadInt(QString::fromLatin1(section), QString::fromLatin1(key), -1);
    }

    // Sent, not posted: the command has run when this returns, so tests can check most effects
    // without pumping events.
    static platform::LRESULT Send(CToolsWnd* strip, platform::WPARAM code)
    {
        return platform::SendWindowMessage(strip, CToolsWnd::kCommandMessage, code);
    }

    static void Move(QWidget* w, const QPoint& at)
    {
        // Delivered straight to the widget with no button held, so hovering is tested without
        // moving a real pointer.
        QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(w, &move);
    }

    static void Leave(QWidget* w)
    {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(w, &leave);
    }
};

// The steps form one sequence: flags are not reset between them, so each expected row depends on
// the row before. Inserting or reordering a step changes the rows after it.
TEST_F(ToolsViewTest, LineCommandsSwitchEveryChartViewAndWriteTheirFlags)
{
    CToolsWnd* strip = Page();
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(Charts().size(), 4u);
    struct Step {
        platform::WPARAM code;
        ChartLineFlags flags;  // DealLine, DealAverageLine, ConsignLine, AskPrice, BidPrice after the step
        // The keys this step must store. A key left out must keep its old stored value, even when
        // its flag happens to be right already.
        std::vector<const char*> written;
    };
    // From the start state {0,0,0,1,1}, 104 gives {1,0,1,1,1} and 111 then gives {0,1,0,1,1}. The
    // second of two 104s in a row turns the position and pending-order lines off together and
    // leaves the average line's key alone. 112, 109 and 110 each flip a single flag.
    const Step steps[] = {
        // Position lines on: the pending-order lines with them, the average line off.
        {104, {1, 0, 1, 1, 1}, {"DealLine", "ConsignLine", "DealAverageLine"}},
        // The average line on switches the position and pending-order lines off.
        {111, {0, 1, 0, 1, 1}, {"DealLine", "ConsignLine", "DealAverageLine"}},
        {104, {1, 0, 1, 1, 1}, {"DealLine", "ConsignLine", "DealAverageLine"}},
        {104, {0, 0, 0, 1, 1}, {"DealLine", "ConsignLine"}},
        {112, {0, 0, 1, 1, 1}, {"ConsignLine"}},
        {109, {0, 0, 1, 0, 1}, {"AskPrice"}},
        {110, {0, 0, 1, 0, 0}, {"BidPrice"}},
        {0x10000 | 110, {0, 0, 1, 0, 1}, {"BidPrice"}},  // only the low 16 bits count
        {111, {0, 1, 0, 0, 1}, {"DealLine", "ConsignLine", "DealAverageLine"}},
        // All lines removed, and all five flags written, "DealLine" too.
        {113, {0, 0, 0, 0, 0}, {"DealLine", "DealAverageLine", "ConsignLine", "AskPrice", "BidPrice"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "code " << (s.code & 0xFFFF));
        // Something else in each written key first, so the write shows.
        for (const char* key : {"DealLine", "DealAverageLine", "ConsignLine", "AskPrice", "BidPrice"})
            WriteHabit("ChartParas", key, 7);
        EXPECT_EQ(Send(strip, s.code), 0);
        // A reference to the live flags, so the chart checks below compare against what the
        // command has just left there.
        const ChartLineFlags& f = GetChartLineFlags();
        const int got[] = {f.DealLine, f.DealAverageLine, f.ConsignLine, f.AskPrice, f.BidPrice};
        const int want[] = {s.flags.DealLine, s.flags.DealAverageLine, s.flags.ConsignLine, s.flags.AskPrice,
                            s.flags.BidPrice};
        const char* keys[] = {"DealLine", "DealAverageLine", "ConsignLine", "AskPrice", "BidPrice"};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(got[i], want[i]) << keys[i];
            // The names are compared as text, because == on two const char pointers would compare
            // addresses.
            const bool written = std::find_if(s.written.begin(), s.written.end(), [&](const char* k) {
                                     return QLatin1String(k) == QLatin1String(keys[i]);
                                 }) != s.written.end();
            // Flags are 0 or 1, so a key still holding 7 was not written in this step.
            EXPECT_EQ(Habit("ChartParas", keys[i]), written ? want[i] : 7) << keys[i];
        }
        // The flags alone do not prove that a chart was told, so each pane's own switches are
        // compared with them.
        for (PlaceholderChartView* chart : Charts()) {
            EXPECT_EQ(chart->m_bTradeLines, f.DealLine != 0);
            EXPECT_EQ(chart->m_bAverageLine, f.DealAverageLine != 0);
            EXPECT_EQ(chart->m_bPendingLines, f.ConsignLine != 0);
            EXPECT_EQ(chart->m_bAskLine, f.AskPrice != 0);
            EXPECT_EQ(chart->m_bBidLine, f.BidPrice != 0);
        }
    }
}

TEST_F(ToolsViewTest, CodesWithoutAnActionChangeNothingAndRightSpaceAndRefreshReachEveryChart)
{
    CToolsWnd* strip = Page();
    ASSERT_NE(strip, nullptr);
    // A copy, so a rebuild of the page would show as a difference in the panes registered.
    const auto registry = m_view->Layout().Registry();
    for (platform::WPARAM code : {106u, 0u, 100u, 114u, 1001u}) {
        EXPECT_EQ(Send(strip, code), 0);
        const ChartLineFlags& f = GetChartLineFlags();
        EXPECT_EQ(f.DealLine + f.DealAverageLine + f.ConsignLine, 0);
        // Both price lines are still on, 1 + 1, as the defaults have them.
        EXPECT_EQ(f.AskPrice + f.BidPrice, 2);
        EXPECT_EQ(m_view->Layout().Registry(), registry);
        // The data folder is new for each test, so -1 shows that none of these codes stored the
        // flag.
        EXPECT_EQ(Habit("ChartParas", "AskPrice"), -1);
    }

    // Right space: on at start, so the first press takes it away everywhere.
    Send(strip, CToolsWnd::kRightSpace);
    for (PlaceholderChartView* chart : Charts())
        EXPECT_FALSE(chart->m_bRightSpace);
    Send(strip, CToolsWnd::kRightSpace);
    for (PlaceholderChartView* chart : Charts())
        EXPECT_TRUE(chart->m_bRightSpace);

    // A fixed clock makes the refresh stamp an exact value to compare; the base TearDown takes the
    // clock away again.
    IBusinessWnd::SetTickSourceForTesting(FakeTicks);
    g_fakeTicks = 1000000;
    Send(strip, CToolsWnd::kRefresh);
    for (PlaceholderChartView* chart : Charts())
        EXPECT_EQ(chart->m_dwLastRefresh, 1000000u);
}

// Each side takes three presses. The first only undoes the maximised chart, the second collapses
// the pane to one pixel and stores 0, and the third brings back the full width and stores 1.
TEST_F(ToolsViewTest, SidePanesRestoreAMaximisedPaneFirstThenCollapseToOnePixelAndBack)
{
    CToolsWnd* strip = Page();
    ASSERT_NE(strip, nullptr);
    CPageLayout& layout = m_view->Layout();
    struct Side {
        platform::WPARAM code;
        IBusinessWnd* pane;
        const char* key;
        int width;
    };
    const Side sides[] = {{CToolsWnd::kLeftPane, layout.m_pQuoteList, "ReportViewShow", 400},
                          {CToolsWnd::kRightPane, layout.m_pTickList, "FenbiViewShow", 300}};
    for (const Side& s : sides) {
        SCOPED_TRACE(s.key);
        ASSERT_NE(s.pane, nullptr);
        EXPECT_EQ(s.pane->width(), s.width);
        // With the root chart maximised, the pane command has to restore the layout first and
        // leave the pane open, so this press must not store anything.
        layout.MaximizeWnd(layout.m_pRootChart);
        ASSERT_EQ(layout.m_pMaxWnd, layout.m_pRootChart);
        Send(strip, s.code);
        PumpEvents();
        EXPECT_EQ(layout.m_pMaxWnd, nullptr);
        EXPECT_FALSE(s.pane->m_bCollapsed);
        EXPECT_EQ(Habit("MainGrid", s.key), -1);

        Send(strip, s.code);
        EXPECT_TRUE(s.pane->m_bCollapsed);
        EXPECT_EQ(s.pane->width(), 1);
        EXPECT_EQ(Habit("MainGrid", s.key), 0);

        // The old width has to be remembered across the collapse: 400 to 1 and back to 400 for the
        // left pane, 300 to 1 and back to 300 for the right.
        Send(strip, s.code);
        EXPECT_FALSE(s.pane->m_bCollapsed);
        EXPECT_EQ(s.pane->width(), s.width);
        EXPECT_EQ(Habit("MainGrid", s.key), 1);
    }
}

TEST_F(ToolsViewTest, LayoutMenuRebuildsThePageForAnyChoiceAndNothingWhenDismissed)
{
    CToolsWnd* strip = Page();
    ASSERT_NE(strip, nullptr);
    int offeredChecked = -1;
    int answer = 0;
    // Takes the place of the real menu. The test sets answer before each command, and 0 means that
    // the menu was dismissed.
    CToolsWnd::SetLayoutMenuPickerForTesting([&](const std::vector<int>& commands, int checked) {
        EXPECT_EQ(commands, (std::vector<int>{1, 2, 4}));
        offeredChecked = checked;
        return answer;
    });
    CPageLayout& layout = m_view->Layout();
    struct Case {
        int choice;
        size_t charts;
        int chartMode;
    };
    // The choice is a number of charts, but the stored mode is another scale: 1, 2 and 4 charts
    // are stored as modes 0, 1 and 2. The repeated 2 covers choosing the layout that is already
    // there.
    for (const Case& c : {Case{2, 2, 1}, Case{2, 2, 1}, Case{1, 1, 0}, Case{4, 4, 2}}) {
        SCOPED_TRACE(c.choice);
        const size_t before = layout.Registry().size();
        // QPointer turns null when its object is destroyed, so the old panes can be checked after
        // the rebuild without touching freed memory. The list has to be taken before the command
        // is sent.
        std::vector<QPointer<IBusinessWnd>> old = layout.RegisteredPanes(layout.m_pRootChart);
        answer = c.choice;
        Send(strip, CToolsWnd::kLayoutMenu);
        // The checked entry is the chart count before the choice, so the four passes see 4, 2, 2
        // and 1.
        EXPECT_EQ(offeredChecked, static_cast<int>(before));
        EXPECT_EQ(layout.Registry().size(), c.charts);
        EXPECT_EQ(GetUserUsageHabit()->m_nChartMode, c.chartMode);
        // Rebuilt even when the count stays: the earlier panes are gone.
        for (const QPointer<IBusinessWnd>& pane : old)
            EXPECT_TRUE(pane.isNull());
    }

    answer = 0;
    const auto registry = layout.Registry();
    // No choice stores 9, so any write after a dismissed menu would show.
    GetUserUsageHabit()->m_nChartMode = 9;
    Send(strip, CToolsWnd::kLayoutMenu);
    EXPECT_EQ(layout.Registry(), registry);
    EXPECT_EQ(GetUserUsageHabit()->m_nChartMode, 9);
}

TEST_F(ToolsViewTest, StripShowsOnAMoveOverTheViewAndHidesOnlyWhenTheMouseLeavesIt)
{
    CToolsWnd* strip = Page();
    ASSERT_NE(strip, nullptr);
    auto* tools = dynamic_cast<CToolsView*>(m_view->ToolStrip());
    EXPECT_FALSE(strip->isVisible());
    // The strip is a child of the main view, not of the tools view it covers, so each of the two
    // gets its own move and leave events.
    EXPECT_EQ(strip->parentWidget(), m_view.get());
    EXPECT_EQ(strip->height(), CToolsWnd::kHeight);
    EXPECT_EQ(strip->geometry().top(), tools->geometry().top() + 1);
    EXPECT_EQ(strip->width(), tools->width());
    // The main view's hover check gets nothing back from the view.
    EXPECT_EQ(platform::SendWindowMessage(tools, platform::msg::ToolStripShow, 0), 0);
    EXPECT_FALSE(strip->isVisible());

    Move(tools, QPoint(10, 1));
    EXPECT_TRUE(strip->isVisible());
    // The mouse also leaves the view when it passes onto the strip lying over it, so this event
    // alone must not hide the strip.
    Leave(tools);
    EXPECT_TRUE(strip->isVisible());

    // Over the position-line button: its tip; Esc on the strip goes nowhere.
    CXDIButton* deal = strip->Button(CToolsWnd::kDealLines);
    // The strip takes the mouse events for its buttons, and WindowRect() is in strip coordinates,
    // so its centre can serve as the event position.
    Move(strip, deal->WindowRect().center());
    EXPECT_EQ(deal->m_nState, CXDIButton::kStateHover);
    EXPECT_EQ(strip->toolTip(), CTextRes::GetInstance()->LoadStringW(33445));
    EXPECT_FALSE(strip->toolTip().isEmpty());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(strip, &esc);
    // Qt passes an ignored key on to the parent widget; an accepted one stops at the strip.
    EXPECT_TRUE(esc.isAccepted());

    // A click on a button runs its command.
    QTest::mouseClick(strip, Qt::LeftButton, {}, deal->WindowRect().center());
    PumpEvents();
    EXPECT_EQ(GetChartLineFlags().DealLine, 1);

    // Hiding must also drop the hover state, or the button would still look hovered when the strip
    // is next shown.
    Leave(strip);
    EXPECT_FALSE(strip->isVisible());
    EXPECT_EQ(deal->m_nState, CXDIButton::kStateNormal);
}

TEST_F(ToolsViewTest, SkinAndLanguageChangesRepaintTheStripAndReloadItsTips)
{
    CToolsWnd* strip = Page();
    ASSERT_NE(strip, nullptr);
    const CImageObj* darkOverlay = CPngButtonEx::HoverOverlay();
    EXPECT_NE(darkOverlay, nullptr);
    // Between the first two buttons only the background shows.
    const QPoint gap(30, 12);
    EXPECT_EQ(strip->grab().toImage().pixelColor(gap), platform::ToQColor(0x141414));
    EXPECT_EQ(strip->grab().toImage().pixelColor(0, 12), platform::ToQColor(0x2F2D2B));

    GetConfig()->m_nSkin = 1;
    // The walk starts at the page root, yet the strip, a child of the main view, has to follow the
    // new skin as well.
    m_view->UpdateSkinAll(m_view->PageRoot());
    EXPECT_EQ(strip->grab().toImage().pixelColor(gap), platform::ToQColor(0xFAFAFA));
    EXPECT_EQ(strip->grab().toImage().pixelColor(0, 12), platform::ToQColor(0xCBC4B9));
    // The overlay is shared by the buttons and belongs to a skin, so a new skin must hand out
    // another image.
    EXPECT_NE(CPngButtonEx::HoverOverlay(), darkOverlay);

    CXDIButton* refresh = strip->Button(CToolsWnd::kRefresh);
    const QString english = refresh->GetToolTip();
    // The language is switched before the notice goes out, because the strip reads its tips again
    // from the text resource when the notice arrives.
    CTextRes::GetInstance()->SetLangType(0);
    platform::SendWindowMessage(strip, platform::msg::Notify, platform::notice::LanguageChanged);
    EXPECT_EQ(refresh->GetToolTip(), CTextRes::GetInstance()->LoadStringW(33451));
    EXPECT_NE(refresh->GetToolTip(), english);
    // The text resource is a singleton that neither TearDown resets, so the test puts the language
    // type back itself.
    CTextRes::GetInstance()->SetLangType(2);
}

}  // namespace
