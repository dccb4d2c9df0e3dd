// The quote list view against fixture stores, a recording quote library and
// an installation whose list configuration each test writes: the tabs by
// account mode, the first list, the notices and their folding, the push
// subscription, TAB, product lookup across tabs, the columns and scrolling.
#include "tests/src/quote/view/report_view_test_fixture.h"

#include <QScrollBar>

using namespace report_view_test;
using namespace quote_fixture;
namespace notice = platform::notice;

namespace {

// The five configured keys include kEmptyKey, whose only product is unknown to the trade side, so
// no row of the table expects it. One view serves all six cases: BuildListTabs runs again after
// each mode change.
TEST_F(ReportViewTest, TabsFollowTheAccountMode)
{
    WriteLists({255, 0x80301, kMetalsKey, kIndexKey, kEmptyKey});
    struct Case {
        int mode;
        std::vector<int> keys;
    };
    const Case cases[] = {
        {1, {255, 0x80301, kMetalsKey, kIndexKey}},
        {0, {255, 0x80301, kMetalsKey, kIndexKey}},  // no login kind yet reads as 1
        {2, {255, 0x80301}},
        {3, {255}},
        {4, {255, 0x80301, kMetalsKey}},
        {5, {255}},
    };
    MakeView();
    for (const Case& c : cases) {
        GetConfig()->m_nAccountKind[2] = c.mode;
        m_view->BuildListTabs();
        EXPECT_EQ(TabKeys(), c.keys) << "mode " << c.mode;
        // The quote store and the trade data are told of the tabs separately from the strip, and a
        // rebuild has to replace their lists. Going from mode 0 to mode 2 must shrink both from
        // four entries to two.
        EXPECT_EQ(GetData()->ShownLists(), std::vector<int32_t>(c.keys.begin(), c.keys.end())) << "mode " << c.mode;
        EXPECT_EQ(GetTradeData()->GetQuoteListTabs().size(), c.keys.size()) << "mode " << c.mode;
    }
}

TEST_F(ReportViewTest, HandEditedListKeysEndOrSkipTheirTab)
{
    // The three keys take entries 1 to 3, so the extra text continues with 4 and 5. 525058 is
    // 0x80302, the metals list, which does have tradable products. Its missing tab therefore shows
    // that reading stopped at entry 4.
    WriteLists({255, -5, 0x80301}, QStringLiteral("blockid4=abc\nblockid5=525058\n"));
    MakeView();
    // A negative key names no tradable classification; a key that is no number ends the list.
    EXPECT_EQ(TabKeys(), (std::vector<int>{255, 0x80301}));
    // 0x80301 is 525057 in decimal, the form WriteLists puts into names. It was written as the
    // third entry but sits at page 1, so a skipped key leaves no gap in the page numbers.
    EXPECT_EQ(m_view->TabStrip()->GetPageMap().at(1).name, QStringLiteral("List525057"));
}

TEST_F(ReportViewTest, FirstListComesFromTheLastClosedQuoteList)
{
    struct Case {
        uint32_t lastKey;
        int tab;
    };
    for (const Case c : {Case{0x80303, 2}, Case{0x000301, 1}, Case{255, 0}, Case{0, 0}}) {
        report_view::SetLastListKey(c.lastKey);
        MakeView();
        EXPECT_EQ(m_view->TabStrip()->CurPage(), c.tab) << std::hex << c.lastKey;
        // Destroying a view stores its own list key. Without this reset the next pass would call
        // SetLastListKey first, and the reset inside MakeView would then overwrite that value
        // before the new view reads it.
        m_view.reset();
    }
    // A destroyed quote list leaves its list's three bytes behind.
    MakeView();
    SwitchTo(3);
    m_view.reset();
    EXPECT_EQ(report_view::LastListKey(), static_cast<uint32_t>(kEnergyKey));
}

TEST_F(ReportViewTest, FirstUseFillsTheAddedBlockWithTheCompanyProducts)
{
    WriteLists({0x80301, 255}, QStringLiteral("[FUNCCTL]\nadd-zixuan=1\n[CONFIGVALUE]\ncompany-mode=-1\n"));
    // The section has just been written, so the client configuration must read it again before the
    // view is made.
    GetClientConfig()->ReloadConfigValues();
    // One product without any feature bit stays out.
    std::vector<SymbolInfo> symbols = GetData()->Dict().SymbolsInCodeOrder();
    // Clearing the mask must cost the block this one code and no other. The fixture's dictionary
    // has 56 products, so 55 are expected unless kMaxUserCodes is lower.
    symbols.front().companyMask = 0;
    const int32_t excluded = symbols.front().codeId;
    GetData()->Dict().SetSymbols(symbols);
    MakeView();
    std::vector<int32_t> block;
    GetData()->ZiXuan().GetBlockCodes(CZiXuan::DefaultBlockName(), block);
    EXPECT_EQ(block.size(), std::min<size_t>(symbols.size() - 1, CZiXuan::kMaxUserCodes));
    EXPECT_EQ(std::count(block.begin(), block.end(), excluded), 0);
    // The favourites key stands second in this configuration, so page 1 is the favourites tab that
    // was just filled.
    EXPECT_EQ(m_view->TabStrip()->CurPage(), 1);
    GetClientConfig()->ReloadConfigValues();
}

TEST_F(ReportViewTest, QuoteNoticesFoldIntoOneRefill)
{
    CReportView& view = MakeView();
    SwitchTo(1);
    const int before = view.RefillCount();
    for (int i = 0; i < 20; ++i) {
        view.OnDataUpdate(4, forex[0].codeId);
        view.OnDataUpdate(notice::BuySellStored, forex[1].codeId);
    }
    EXPECT_EQ(view.RefillCount(), before);
    // The forty calls above only mark the list as stale. The first tick does the one refill and
    // clears the mark, so the second tick finds nothing to do and the count rises by one, not two.
    view.OnTimer(report_view::kRefreshTimer);
    view.OnTimer(report_view::kRefreshTimer);
    EXPECT_EQ(view.RefillCount(), before + 1);

    // A burst of notices 1 costs one refill, run behind the burst.
    for (const Product& p : forex)
        platform::PostWindowMessage(&view, platform::msg::Notify, notice::QuoteChanged, p.codeId);
    // The notices are posted, so none of the forty is handled before the event loop runs here.
    Pump();
    EXPECT_EQ(view.RefillCount(), before + 2);
}

TEST_F(ReportViewTest, TimedRefreshOffStartsNoTimer)
{
    // The option is set before the view is made, because the timer is checked right after
    // creation. SetUp switches the option on, so the first half has to switch it off.
    GetConfig()->SetDisplayOption(report_view::kTimedRefreshOption, 0);
    EXPECT_FALSE(MakeView().IsTimerActive(report_view::kRefreshTimer));
    GetConfig()->SetDisplayOption(report_view::kTimedRefreshOption, 1);
    m_view.reset();
    EXPECT_TRUE(MakeView().IsTimerActive(report_view::kRefreshTimer));
}

TEST_F(ReportViewTest, FavouritesNoticesLeaveAMarketListAlone)
{
    CReportView& view = MakeView();
    SwitchTo(1);
    CGridCtrl* grid = view.GridManager().Grid();
    const int rows = grid->GetRowCount();
    const int refills = view.RefillCount();
    // The block changes in the store while tab 1 is showing. The notices that follow are accepted
    // with 1, yet neither the row count nor the refill count of the market list may move.
    GetData()->ZiXuan().AddCode(CZiXuan::DefaultBlockName(), forex[0].codeId);
    EXPECT_EQ(view.OnDataUpdate(notice::BlockProductsChanged, 0), 1);
    EXPECT_EQ(view.OnDataUpdate(notice::BlockProductMoved, 0), 1);
    EXPECT_EQ(grid->GetRowCount(), rows);
    EXPECT_EQ(view.RefillCount(), refills);
    // Notice 16 returns at once.
    EXPECT_EQ(view.OnDataUpdate(notice::ConfigChanged, 0), 0);
    // Even an unknown notice returns 1, so that result does not mean the view did anything.
    EXPECT_EQ(view.OnDataUpdate(99, 12345), 1);
}

TEST_F(ReportViewTest, FavouritesNoticeRefitsTheShownBlock)
{
    CReportView& view = MakeView();
    ASSERT_EQ(view.CurrentKey(), 255);
    const QString block = view.CurrentTab().name;
    const int before = GetData()->ZiXuan().GetTradableCount(block);
    // The product has to be one the trade side offers, since the expected total is the block's
    // tradable count plus one. An added code that could not be traded would leave that count as it
    // was.
    ASSERT_EQ(GetData()->ZiXuan().AddCode(block, energy[0].codeId), 0);
    view.OnDataUpdate(notice::BlockProductsChanged, 0);
    EXPECT_EQ(view.GridManager().Grid()->m_nListTotal, before + 1);
}

TEST_F(ReportViewTest, BlocksChangedReloadsTheFirstTabWhenTheCurrentOneIsGone)
{
    CReportView& view = MakeView();
    SwitchTo(4);
    // The new configuration drops the index list shown at page 4. WriteLists also clears the
    // profile cache, so the notice handler reads the new text.
    WriteLists({255, 0x80301});
    EXPECT_EQ(view.OnDataUpdate(notice::BlockListChanged, 0), 1);
    EXPECT_EQ(view.TabStrip()->CurPage(), 0);
    Pump();  // the posted tab change reloads it
    EXPECT_EQ(view.CurrentKey(), 255);
    EXPECT_EQ(view.GridManager().Grid()->m_nListTotal, GetData()->ZiXuan().GetTradableCount(view.CurrentTab().name));
}

TEST_F(ReportViewTest, CanRefreshRefillsOncePerFiveSeconds)
{
    CReportView& view = MakeView();
    const int before = view.RefillCount();
    // The jump of 10000 puts the clock past the interval, whatever refill MakeView caused. The
    // next call at 4999 is refused and the one at 5000 is accepted, so the limit itself counts as
    // elapsed. A refused call must not restart the interval, or the last check would fail.
    g_reportViewTestTicks += 10000;
    EXPECT_EQ(view.CanRefresh(), 1);
    g_reportViewTestTicks += 4999;
    EXPECT_EQ(view.CanRefresh(), 0);
    EXPECT_EQ(view.RefillCount(), before + 1);
    g_reportViewTestTicks += 1;
    EXPECT_EQ(view.CanRefresh(), 1);
}

TEST_F(ReportViewTest, TabKeyWrapsAndIgnoresRepeatsWithin300Ms)
{
    CReportView& view = MakeView();
    // Page 4 is the last of the five tabs, so the next TAB has to wrap to page 0.
    SwitchTo(4);
    view.OnTabKeyAt(50000);
    Pump();
    EXPECT_EQ(view.TabStrip()->CurPage(), 0);
    view.OnTabKeyAt(50299);
    Pump();
    EXPECT_EQ(view.TabStrip()->CurPage(), 0);
    // This is 300 ms after the accepted press but only 1 ms after the ignored one. It switches, so
    // the wait is measured from the last accepted press and an ignored press does not lengthen it.
    view.OnTabKeyAt(50300);
    Pump();
    EXPECT_EQ(view.TabStrip()->CurPage(), 1);
    EXPECT_EQ(view.CurrentKey(), 0x80301);
}

TEST_F(ReportViewTest, SelectProductFindsTheTabThatHoldsIt)
{
    CReportView& view = MakeView();
    SwitchTo(1);
    view.SelectProduct(energy[2].codeId);
    EXPECT_EQ(view.CurrentKey(), kEnergyKey);
    EXPECT_EQ(view.GridManager().SelectedCode(), energy[2].codeId);

    // Favourites-only accounts keep their list.
    GetConfig()->m_nAccountKind[2] = 3;
    SwitchTo(0);
    view.SelectProduct(forex[3].codeId);
    EXPECT_EQ(view.CurrentKey(), 255);
}

TEST_F(ReportViewTest, PushSetFollowsTheRowsOnScreenAndIsGivenBack)
{
    CReportView& view = MakeView();
    SwitchTo(1);
    std::vector<int32_t> shown;
    view.GridManager().CollectListedCodes(shown);
    ASSERT_FALSE(shown.empty());
    // The live codes come back in ascending order while the rows stand in list order, so the rows
    // are sorted before the two are compared.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(LiveCodes(), shown);
    ASSERT_FALSE(library.pushSets.empty());
    // Every switch of tab or display type changes what the view subscribes to. Codes left behind
    // by any of these steps would still be live after the view is destroyed below.
    SwitchTo(2);
    SwitchTo(0);
    view.SetShowType(0);
    Pump();
    view.SetShowType(1);
    Pump();
    EXPECT_EQ(view.CurrentKey(), 255);  // tiles and back keep the tab
    m_view.reset();
    EXPECT_TRUE(LiveCodes().empty());
}

TEST_F(ReportViewTest, OptionalColumnsWidthsAndOrderKeptPerList)
{
    CReportView& view = MakeView();
    SwitchTo(1);
    ColumnList& columns = view.GetColumns();
    const auto countOf = [&](int id) {
        return std::count_if(columns.begin(), columns.end(), [id](const CataloguePair& e) { return e.column == id; });
    };
    // A column is in the list once or not at all, so 1 - initial is the expected count after a
    // toggle whichever way the configuration starts. The columns reference stays bound to the
    // view's own list, so each count reads the current state.
    const long initial = countOf(5);
    view.OnToggleColumnCommand(52224);  // column 5 switched
    EXPECT_EQ(countOf(5), 1 - initial);
    view.ApplyColumnToggles();  // applying again changes nothing
    EXPECT_EQ(countOf(5), 1 - initial);
    view.OnToggleColumnCommand(52224);
    EXPECT_EQ(countOf(5), initial);

    CGridCtrl* grid = view.GridManager().Grid();
    grid->SetColumnWidth(1, 123);
    view.OnGridColumnWidth(1);
    // Row 0 is the header, and its item data holds the column's id. The id is needed because the
    // stored list is searched by column and not by grid position.
    const int id = static_cast<int>(grid->GetItemData(0, 1));
    const ColumnList& stored = GetStockPublic()->GetColumnList(0x80301);
    const auto it =
        std::find_if(stored.begin(), stored.end(), [id](const CataloguePair& e) { return e.column == id; });
    ASSERT_NE(it, stored.end());
    EXPECT_EQ(it->width, 123);
    view.OnGridColumnsChanged();
    EXPECT_EQ(static_cast<int>(GetStockPublic()->GetColumnList(0x80301).size()), grid->GetColumnCount());
}

TEST_F(ReportViewTest, FirstHeaderClickCyclesTheProductLabel)
{
    CReportView& view = MakeView();
    view.GridManager().Grid()->setFocus();
    const int before = GetConfig()->m_nNameDisplay;
    // The two calls differ only in the second argument: 1 leaves the label setting alone and 0
    // moves it on. The last check asks for a different value, not for a particular one.
    view.OnHeaderClick(0, 1);
    EXPECT_EQ(GetConfig()->m_nNameDisplay, before);
    view.OnHeaderClick(0, 0);
    EXPECT_NE(GetConfig()->m_nNameDisplay, before);
}

TEST_F(ReportViewTest, SidewaysLineStepStopsAtTheEnd)
{
    CReportView& view = MakeView();
    QScrollBar* bar = view.HorzBar();
    // The position starts at 480 in a range that ends at 500. A line step is 50, so the first step
    // down would reach 530 and is held at 500, the second changes nothing, and the step up gives
    // 450. The bar and the grid's own offset must agree.
    ScrollInfo info{0, 500, 1, 480, 0};
    view.OnGridHScrollInfo(&info);
    EXPECT_EQ(view.GridManager().Grid()->m_nHorzPos, 480);
    view.OnHScroll(SB_LINEDOWN, 0);
    EXPECT_EQ(bar->value(), 500);
    EXPECT_EQ(view.GridManager().Grid()->m_nHorzPos, 500);
    view.OnHScroll(SB_LINEDOWN, 0);
    EXPECT_EQ(bar->value(), 500);
    view.OnHScroll(SB_LINEUP, 0);
    EXPECT_EQ(view.GridManager().Grid()->m_nHorzPos, 450);
    EXPECT_EQ(view.OnGridHScrollInfo(nullptr), 0);
}

}  // namespace
