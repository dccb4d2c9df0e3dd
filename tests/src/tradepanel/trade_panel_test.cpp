// The trade panel window offscreen: captions and tab widths, what each tab
// shows, the layout docked and floating, the summary flag, painting of the
// account column and real mouse input on the tab row and the notice band.
#include "trade_panel_test_environment.h"

#include "tradepanel/trade_panel_top.h"

#include "app/config/user_accounts.h"
#include "app/config/user_usage_habit.h"
#include "platform/colorref_qcolor.h"
#include "ui/controls/skin_button.h"

#include <QMouseEvent>

namespace {

using panel_fixture::AddPositionRows;

// A null widget gives an empty rectangle, so a missing child shows up as a failed comparison
// instead of a crash.
QRect Geometry(const QWidget* w) { return w ? w->geometry() : QRect(); }

// A real pointer: a move to the point, then a press and a release there.
void MoveTo(QWidget& w, QPoint p)
{
    // No button is held or changed, which is what a hovering pointer sends. sendEvent delivers it
    // before returning, so the hover state can be checked straight away.
    QMouseEvent move(QEvent::MouseMove, p, w.mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &move);
}

// The move comes first so that the panel has seen the pointer at this point before the press. On
// the release the left button is the one that changed and is no longer among the held ones, as Qt
// reports it. The final processEvents runs whatever the click posted.
void Click(QWidget& w, QPoint p)
{
    MoveTo(w, p);
    QMouseEvent press(QEvent::MouseButtonPress, p, w.mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, w.mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&w, &release);
    QApplication::processEvents();
}

QPoint Centre(const paint::Rect& r) { return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// The assertion keeps later checks honest: a grid too short to scroll would already be at 0 and
// pass a "scrolled home" test without any scrolling. ASSERT_GT leaves just this helper, so the
// calling test still runs on after a failure.
void ScrollDown(CtrlDll::CGridCtrl2& grid)
{
    grid.OnVScroll(SB_BOTTOM);
    ASSERT_GT(grid.GetScrollPos(true), 0);
}

TEST(TradePanelTabWidthTest, EightyThreePixelsUpToThatCaptionWidthThenTwentyMore)
{
    // Both sides of the step are pinned: 82 still gets the minimum of 83, while 83 already gets 83
    // + 20 = 103.
    const struct {
        int text, tab;
    } cases[] = {{0, 83}, {82, 83}, {83, 103}, {150, 170}};
    for (const auto& c : cases)
        EXPECT_EQ(CDlgIndent::TabWidthForText(c.text), c.tab) << c.text;
}

TEST_F(TradePanelTest, CaptionsCountDataRowsAndTabsFollowEachOther)
{
    CDlgIndent& panel = Panel();
    EXPECT_EQ(panel.TabCaption(CDlgIndent::kTabPositions), LoadTextRes(16003));  // no rows, no count
    EXPECT_EQ(panel.TabCaption(CDlgIndent::kTabNotices), LoadTextRes(16012));
    AddPositionRows(panel, 1);
    // The fixture puts the rows straight into the grid, so the captions are refreshed here before
    // the count is read.
    panel.UpdateTabCaptions();
    EXPECT_EQ(panel.TabCaption(CDlgIndent::kTabPositions), LoadTextRes(16003) + QStringLiteral("(1)"));
    EXPECT_EQ(panel.TabRect(0).left, CDlgIndent::kAccountWidth);
    // Each tab begins exactly where the one before it ends, so the row has neither gaps nor
    // overlaps whatever the counts do to the widths.
    for (int t = 1; t < CDlgIndent::kTabCount; ++t) {
        EXPECT_EQ(panel.TabRect(t).left, panel.TabRect(t - 1).right) << t;
        EXPECT_GE(panel.TabRect(t).right - panel.TabRect(t).left, CDlgIndent::kMinTabWidth) << t;
    }
    EXPECT_EQ(panel.TabRect(4).right - panel.TabRect(4).left, CDlgIndent::kMinTabWidth);

    panel.ClearAllGrids();
    EXPECT_EQ(Grid(CDlgIndent::kGridPositions).GetRowCount(), 1);  // the header stays
    // UpdateTabCaptions is not called again here: the count has to disappear through the clearing
    // alone.
    EXPECT_EQ(panel.TabCaption(CDlgIndent::kTabPositions), LoadTextRes(16003));
}

TEST_F(TradePanelTest, CloseModeButtonCaptionByTheStoredMode)
{
    const struct {
        // Mode 7 stands for a stored value outside 0 to 2; it shares the caption of mode 2.
        int mode, text;
    } cases[] = {{0, 63505}, {1, 63507}, {2, 64103}, {7, 64103}};
    for (const auto& c : cases) {
        GetTradeData()->Settings().closeMode = c.mode;
        CDlgIndent& panel = Panel();
        EXPECT_EQ(panel.Button(CDlgIndent::kButtonCloseMode)->windowTitle(), LoadTextRes(c.text)) << c.mode;
    }
    // The settings are reached through a global and the last case leaves 7 in them, so the mode is
    // put back for the tests that follow.
    GetTradeData()->Settings().closeMode = 0;
}

TEST_F(TradePanelTest, EachTabShowsItsGridSummaryToggleAndButtons)
{
    struct Case {
        int tab;
        int grid;
        bool toggle, closeMode, orderButtons;
        int summaryGrid;  // shown while the summary is open; 0 none
    };
    const Case cases[] = {
        {CDlgIndent::kTabPositions, CDlgIndent::kGridPositions, true, true, false, CDlgIndent::kGridSummaryPositions},
        {CDlgIndent::kTabOrders, CDlgIndent::kGridOrders, false, false, true, 0},
        {CDlgIndent::kTabDeals, CDlgIndent::kGridDeals, false, false, false, 0},
        {CDlgIndent::kTabTodayProfit, CDlgIndent::kGridTodayProfit, true, false, false, CDlgIndent::kGridSummaryProfit},
        {CDlgIndent::kTabNotices, CDlgIndent::kGridNotices, false, false, false, 0},
    };
    const int mainGrids[] = {CDlgIndent::kGridPositions, CDlgIndent::kGridOrders, CDlgIndent::kGridDeals,
                             CDlgIndent::kGridTodayProfit, CDlgIndent::kGridNotices};
    const int summaryGrids[] = {CDlgIndent::kGridSummaryPositions, CDlgIndent::kGridSummaryOrders,
                                CDlgIndent::kGridSummaryDeals, CDlgIndent::kGridSummaryProfit};
    CDlgIndent& panel = Panel();
    for (bool summary : {true, false}) {
        // OnToggleSummary flips the state and cannot set it, so it is called just when the panel
        // differs from the wanted state.
        if (panel.IsSummaryShown() != summary)
            panel.OnToggleSummary(0, 0);
        for (const Case& c : cases) {
            Click(panel, Centre(panel.TabRect(c.tab)));
            // Stops here if the click did not switch, since the checks below would then describe
            // another tab.
            ASSERT_EQ(panel.CurrentTab(), c.tab);
            const std::string where = "tab " + std::to_string(c.tab) + (summary ? " summary" : "");
            for (int id : mainGrids)
                EXPECT_EQ(Grid(id).isVisible(), id == c.grid) << where << " grid " << id;
            // The orders and deals summaries are in this list although no case names them: they
            // must stay hidden even while the summary is open.
            for (int id : summaryGrids)
                EXPECT_EQ(Grid(id).isVisible(), summary && id == c.summaryGrid) << where << " summary " << id;
            // The toggle's visibility depends on the tab and not on the summary flag; hidden with
            // a closed summary, it could not open it again.
            EXPECT_EQ(panel.Button(CDlgIndent::kButtonSummary)->isVisible(), c.toggle) << where;
            EXPECT_EQ(panel.Button(CDlgIndent::kButtonCloseMode)->isVisible(), c.closeMode) << where;
            EXPECT_EQ(panel.Button(CDlgIndent::kButtonModify)->isVisible(), c.orderButtons) << where;
            EXPECT_EQ(panel.Button(CDlgIndent::kButtonCancel)->isVisible(), c.orderButtons) << where;
            for (int hidden : {CDlgIndent::kButtonClose, CDlgIndent::kButtonBatchClose, CDlgIndent::kButtonDeviation})
                EXPECT_FALSE(panel.Button(hidden)->isVisible()) << where << " button " << hidden;
            for (int shown : {CDlgIndent::kButtonAccountHide, CDlgIndent::kButtonGoFront})
                EXPECT_TRUE(panel.Button(shown)->isVisible()) << where << " button " << shown;
        }
    }
}

TEST_F(TradePanelTest, LayoutDockedWithSummaryAndFloatingWithout)
{
    // The settings must be written before the panel is made, because its constructor reads the
    // summary flag.
    PutSettings("[DefaultIndent]\nbtnExpand=1\n");
    CDlgIndent& docked = Panel(kDocked, 1130, 320);
    ASSERT_TRUE(docked.IsSummaryShown());
    EXPECT_EQ(Geometry(docked.HeaderStrip()), QRect(0, 0, 1130, 25));
    EXPECT_TRUE(docked.HeaderStrip()->isVisible());
    EXPECT_EQ(docked.TabRect(0).top, 25);
    // The top is the 25 pixel header strip plus 30 for the tab row. Right edges are computed as
    // left() + width() because QRect::right() is one less than that.
    const QRect grid = Geometry(&Grid(CDlgIndent::kGridPositions));
    EXPECT_EQ(grid.left(), 250);
    EXPECT_EQ(grid.left() + grid.width(), 620);
    EXPECT_EQ(grid.top(), 55);
    EXPECT_EQ(grid.top() + grid.height(), 310);
    // Across the width: the grid ends at 620, a gap of 10 follows, the toggle takes 630 to 657,
    // and the summary runs from there to 1125, 5 short of the panel's 1130.
    const QRect toggle = Geometry(docked.Button(CDlgIndent::kButtonSummary));
    EXPECT_EQ(toggle.left(), 630);
    EXPECT_EQ(toggle.left() + toggle.width(), 657);
    const QRect summary = Geometry(&Grid(CDlgIndent::kGridSummaryPositions));
    EXPECT_EQ(summary.left(), 657);
    EXPECT_EQ(summary.left() + summary.width(), 1125);
    const QRect deals = Geometry(&Grid(CDlgIndent::kGridDeals));
    EXPECT_EQ(deals.left() + deals.width(), 1125);  // always the full width

    // The old panel is destroyed so that the next one reads the new settings; the reference docked
    // is invalid from here on.
    panel_.reset();
    PutSettings("[DefaultIndent]\nbtnExpand=0\n");
    CDlgIndent& floating = Panel(kFloating, 1130, 320);
    ASSERT_FALSE(floating.IsSummaryShown());
    EXPECT_FALSE(floating.HeaderStrip()->isVisible());
    EXPECT_EQ(floating.TabRect(0).top, 0);
    // Without the header strip everything moves up by 25, so the grid's top goes from 55 to 30.
    // With the summary closed its right edge moves from 620 to 1090.
    const QRect alone = Geometry(&Grid(CDlgIndent::kGridPositions));
    EXPECT_EQ(alone.top(), 30);
    EXPECT_EQ(alone.left() + alone.width(), 1090);
    const QRect closedToggle = Geometry(floating.Button(CDlgIndent::kButtonSummary));
    EXPECT_EQ(closedToggle.left(), 1103);
    // A closed summary grid loses its area as well as its visibility.
    EXPECT_TRUE(Geometry(&Grid(CDlgIndent::kGridSummaryPositions)).isEmpty());
}

TEST_F(TradePanelTest, EveryResizeScrollsTheGridsHome)
{
    CDlgIndent& panel = Panel(kDocked, 1130, 320);
    // Sixty rows are more than the docked grid can show at this height, which gives ScrollDown
    // something to scroll.
    AddPositionRows(panel, 60);
    QApplication::processEvents();
    ScrollDown(Grid(CDlgIndent::kGridPositions));
    panel.resize(1200, 360);
    QApplication::processEvents();
    EXPECT_EQ(Grid(CDlgIndent::kGridPositions).GetScrollPos(true), 0);
}

TEST_F(TradePanelTest, SummaryFlagFromSettingsAndWrittenByTheToggle)
{
    const struct {
        // The first settings text has no btnExpand entry, so it tests the default, which is shown.
        // The expected flag alternates from case to case, so a value left in the config by the
        // previous panel would fail.
        const char* settings;
        bool shown;
    } cases[] = {{"[IndentInfo]\nAccountHide=0\n", true}, {"[DefaultIndent]\nbtnExpand=0\n", false},
                 {"[DefaultIndent]\nbtnExpand=1\n", true}};
    for (const auto& c : cases) {
        PutSettings(c.settings);
        CDlgIndent panel;
        EXPECT_EQ(panel.IsSummaryShown(), c.shown) << c.settings;
        EXPECT_EQ(GetConfig()->m_nTradePanelExpanded, c.shown ? 1 : 0) << c.settings;
    }

    PutSettings("[DefaultIndent]\nbtnExpand=0\n");
    CDlgIndent& panel = Panel();
    const QString summary = LoadTextRes(60900);
    auto* toggle = static_cast<CSkinButton*>(panel.Button(CDlgIndent::kButtonSummary));
    EXPECT_EQ(toggle->windowTitle(), summary + QStringLiteral("《"));
    // The message is posted, not sent, so nothing has changed until processEvents runs.
    platform::PostWindowMessage(&panel, CDlgIndent::kMsgToggleSummary);  // the toggle's own message
    QApplication::processEvents();
    EXPECT_TRUE(panel.IsSummaryShown());
    EXPECT_EQ(GetConfig()->m_nTradePanelExpanded, 1);
    EXPECT_EQ(toggle->windowTitle(), summary + QStringLiteral("》"));
    EXPECT_TRUE(Grid(CDlgIndent::kGridSummaryPositions).isVisible());
    // The caption follows the tab, while the arrow stays as it was because one open flag serves
    // both summaries.
    panel.ShowTodayProfitTab();
    EXPECT_EQ(toggle->windowTitle(), LoadTextRes(60903) + QStringLiteral("》"));
    panel.OnToggleSummary(0, 0);
    EXPECT_EQ(GetConfig()->m_nTradePanelExpanded, 0);
    EXPECT_FALSE(Grid(CDlgIndent::kGridSummaryProfit).isVisible());
}

TEST_F(TradePanelTest, PointerOnTheTabRowAndTheNoticeBand)
{
    CDlgIndent& panel = Panel(kFloating);
    for (int i = 0; i < 40; ++i)
        Grid(CDlgIndent::kGridOrders).InsertRow(QStringLiteral("EURUSD"), 1);

    MoveTo(panel, Centre(panel.TabRect(1)));
    // HoveredTab reports 2 for the tab at index 1, unlike CurrentTab, which uses the same index as
    // TabRect; -1 means that no tab is under the pointer.
    EXPECT_EQ(panel.HoveredTab(), 2);
    EXPECT_EQ(panel.cursor().shape(), Qt::PointingHandCursor);
    MoveTo(panel, QPoint(120, 100));  // the account column
    EXPECT_EQ(panel.HoveredTab(), -1);
    EXPECT_NE(panel.cursor().shape(), Qt::PointingHandCursor);

    Click(panel, Centre(panel.TabRect(1)));
    EXPECT_EQ(panel.CurrentTab(), CDlgIndent::kTabOrders);
    EXPECT_TRUE(Grid(CDlgIndent::kGridOrders).isVisible());
    // The selected tab clicked again lays nothing out: the list stays scrolled.
    ScrollDown(Grid(CDlgIndent::kGridOrders));
    Click(panel, Centre(panel.TabRect(1)));
    EXPECT_GT(Grid(CDlgIndent::kGridOrders).GetScrollPos(true), 0);
    // Switching tabs does lay the panel out, and that scrolls the orders list home even though it
    // is the one being hidden.
    Click(panel, Centre(panel.TabRect(0)));
    EXPECT_EQ(Grid(CDlgIndent::kGridOrders).GetScrollPos(true), 0);

    // The notice band does nothing before a notice came, then opens the notices.
    Click(panel, Centre(panel.NoticeRect(2)));
    // Positions was selected just before, so an unchanged tab shows that the click was ignored.
    EXPECT_EQ(panel.CurrentTab(), CDlgIndent::kTabPositions);
    panel.SetLatestNotice(QStringLiteral("  XAUUSD buy 0.10 filled"), QStringLiteral("09:30:12"));
    Click(panel, Centre(panel.NoticeRect(1)));
    EXPECT_EQ(panel.CurrentTab(), CDlgIndent::kTabNotices);
}

TEST_F(TradePanelTest, PaintsTabRowAndHidesFiguresForAGuest)
{
    // The guest flag is still off for the first picture, so the account column starts out visible
    // and the later change can be put down to the guest login.
    CDlgIndent& panel = Panel(kFloating);
    panel_fixture::SetAccountFigures(panel);
    const CColorManager* colours = GetColorManager();
    QImage image = panel.grab().toImage();
    const paint::Rect selected = panel.TabRect(0), other = panel.TabRect(2);
    // Sampled 3 pixels inside the corner, to read the tab's background and not its edge or
    // caption.
    EXPECT_EQ(image.pixelColor(selected.left + 3, selected.top + 3),
              platform::ToQColor(colours->GetColor(CLR_DIALOG_PANEL)));
    EXPECT_EQ(image.pixelColor(other.left + 3, other.top + 3), platform::ToQColor(colours->GetColor(CLR_DIALOG_FRAME)));
    EXPECT_EQ(image.pixelColor(0, 100), platform::ToQColor(colours->GetColor(CLR_BORDER)));
    EXPECT_FALSE(panel.IsAccountHidden());

    // The flag is global and is set just for the one grab. The account column must still be hidden
    // after the flag is cleared, so painting as a guest changes lasting state and not merely that
    // picture.
    GetState()->m_bGuestLogin = 1;
    image = panel.grab().toImage();
    GetState()->m_bGuestLogin = 0;
    EXPECT_TRUE(panel.IsAccountHidden());
    EXPECT_EQ(GetUserUsageHabit()->m_nAccountHide, 1);
    // The value must also have reached the stored settings; the default of 0 makes a missing entry
    // fail.
    EXPECT_EQ(GetUserUsageHabit()->ReadInt(QStringLiteral("IndentInfo"), QStringLiteral("AccountHide"), 0), 1);
}

}  // namespace
