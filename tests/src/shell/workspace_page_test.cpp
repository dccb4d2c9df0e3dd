// The workspace page offscreen over the placeholder views: page commands,
// view switches and the back stack, the panes' own rules, the page layout's
// bookkeeping and the built-in default page.
#include "workspace_fixture.h"

#include <limits>

// ---- page commands

TEST_F(WorkspaceTest, SplitNeedsOneHundredPixelsInItsDirection)
{
    // The two sizes in each direction sit on either side of the limit: a view 105 pixels high
    // leaves a pane of 105 - 6 = 99 and is refused, 106 leaves exactly 100 and is split.
    struct Case {
        int code;
        int viewWidth, viewHeight;  // the pane is the view less 3 pixels on every side
        bool splits;
    };
    const Case cases[] = {{page_cmd::SplitHorizontal, 600, 105, false},
                          {page_cmd::SplitHorizontal, 600, 106, true},
                          {page_cmd::SplitVertical, 105, 600, false},
                          {page_cmd::SplitVertical, 106, 600, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " at " << c.viewWidth << "x" << c.viewHeight);
        // The check below compares the whole list of box texts, so a message left over from the
        // case before would fail a case that splits.
        m_box.texts.clear();
        View(c.viewWidth, c.viewHeight).BuildEmptyPage();
        auto* pane = static_cast<IBusinessWnd*>(m_view->PageRoot());
        Command(c.code, pane);
        // A split puts a bar in the pane's place as the root, so the root stops being a leaf. A
        // refused split leaves the pane there as the leaf it was.
        EXPECT_EQ(m_view->PageRoot()->IsLeaf() == 0, c.splits);
        EXPECT_EQ(m_box.texts, c.splits ? QStringList() : QStringList{LoadLangString(CMainView::kTextTooSmallToSplit)});
        // Guards the comparison above: if the language table lacked this text, an empty box text
        // would equal an empty expected one and the check would pass for nothing.
        EXPECT_FALSE(LoadLangString(CMainView::kTextTooSmallToSplit).isEmpty());
    }
}

TEST_F(WorkspaceTest, ClosingTheLastButOnePaneMakesTheOtherTheRoot)
{
    View().BuildEmptyPage();
    auto* first = static_cast<IBusinessWnd*>(m_view->PageRoot());
    Command(page_cmd::SplitVertical, first);
    ASSERT_EQ(AllPanes().size(), 2u);
    // The order in which AllPanes lists the panes is not relied on; the new pane is the one that
    // is not `first`.
    IBusinessWnd* second = AllPanes().back() == first ? AllPanes().front() : AllPanes().back();
    Command(page_cmd::Close, second);
    // Closing one side dissolves the bar as well: the surviving pane object becomes the root
    // itself, loses its parent link and takes the whole view less the 3 pixel margin.
    EXPECT_EQ(m_view->PageRoot(), first);
    EXPECT_EQ(first->m_pParent, nullptr);
    EXPECT_EQ(first->geometry(), m_view->rect().adjusted(3, 3, -3, -3));
    // The root itself is never closed.
    Command(page_cmd::Close, first);
    EXPECT_EQ(m_view->PageRoot(), first);
}

TEST_F(WorkspaceTest, MaximiseCoversTheViewAndRestoreBringsThePageBack)
{
    View().BuildEmptyPage();
    auto* first = static_cast<IBusinessWnd*>(m_view->PageRoot());
    Command(page_cmd::SplitVertical, first);
    IBusinessWnd* other = AllPanes().front() == first ? AllPanes().back() : AllPanes().front();
    // Taken after the split, so it is the pane's place beside its neighbour. Restore has to bring
    // back exactly this rectangle, not the full page.
    const QRect treeRect = first->geometry();

    Command(page_cmd::Maximize, first);
    EXPECT_EQ(m_view->MaxWnd(), first);
    EXPECT_EQ(first->m_bMaximized, 1);
    // A maximised pane gets the full view rectangle, without the 3 pixel margin that the tree's
    // layout keeps.
    EXPECT_EQ(first->geometry(), m_view->rect());
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(other->isVisible());
    // Maximising makes the pane the active one too; the command went to it without a prior
    // Activate.
    EXPECT_EQ(ActiveBusinessWnd(), first);

    Command(page_cmd::Restore, first);
    EXPECT_EQ(m_view->MaxWnd(), nullptr);
    EXPECT_EQ(first->m_bMaximized, 0);
    EXPECT_EQ(first->geometry(), treeRect);
    EXPECT_TRUE(other->isVisible());
}

TEST_F(WorkspaceTest, AQuoteListIsNeverSwitchedAndGetsItsOwnCommands)
{
    View().InitDefaultPage();
    auto* quotes = dynamic_cast<PlaceholderQuoteList*>(Panes(BusinessWindowType::QuoteList).front());
    ASSERT_NE(quotes, nullptr);
    // Switching replaces the pane object, so comparing the pointers before and after shows whether
    // any pane was exchanged.
    const std::vector<IBusinessWnd*> before = AllPanes();

    Command(page_cmd::KLine, quotes);
    Command(page_cmd::Kind3, quotes);
    Command(page_cmd::Back, quotes);  // no stack: nothing
    // A well-formed chart record, so that what refuses it is the pane's being a quote list and not
    // a check of the record. The message is posted and takes effect in PumpEvents.
    PageParamPtr chart = ChartPageParam::Make(0);
    platform::PostWindowMessage(m_view.get(), platform::msg::SwitchRequest, platform::WPARAM(quotes), 0,
                                std::make_unique<platform::ValuePayload<PageParam>>(std::move(*chart)));
    PumpEvents();

    // The page turned the first two commands into the list's own ones and handed them over in
    // order. Back and the switch request add nothing, which is why the whole vector is compared.
    EXPECT_EQ(quotes->m_commands, (std::vector<int>{platform::cmd::QuoteOpenKLine, platform::cmd::QuoteOpenKind3}));
    EXPECT_EQ(AllPanes(), before);
}

TEST_F(WorkspaceTest, KindsThreeAndFourPushTheChartAndKeepThePane)
{
    PlaceholderChartView* chart = ChartPage();
    ASSERT_NE(chart, nullptr);
    Command(page_cmd::Kind3, chart);
    Command(page_cmd::Kind4, chart);
    // Unlike a switch to another type of view, these commands keep the same object, so `chart` is
    // still valid here and its stack can be read through it.
    EXPECT_EQ(m_view->PageRoot(), chart);
    // Has to stop the test on failure, since the next lines index entries 0 and 1.
    ASSERT_EQ(chart->BackStack().size(), 2u);
    EXPECT_EQ(chart->BackStack()[0]->Type(), BusinessWindowType::ChartView);
    EXPECT_EQ(chart->BackStack()[1]->Type(), BusinessWindowType::ChartView);
}

TEST_F(WorkspaceTest, BackRestoresTheStoredChartThenTurnsIntoAQuoteList)
{
    PlaceholderChartView* chart = ChartPage();
    ASSERT_NE(chart, nullptr);
    // Code, market key and mode 1 set here are the values that the stored record must carry
    // through the quote list and back into a new chart.
    chart->SetProduct(kCodeB, 0x010204, 1, false);

    Command(page_cmd::QuoteList, chart);
    auto* quotes = dynamic_cast<PlaceholderQuoteList*>(m_view->PageRoot());
    ASSERT_NE(quotes, nullptr);
    // The back stack moves with the pane's place on the page: the new quote list holds the record
    // of the chart it replaced.
    EXPECT_EQ(quotes->BackStack().size(), 1u);
    EXPECT_EQ(quotes->m_nRefreshes, 1);  // told it became the pane's view

    Command(page_cmd::Back, quotes);
    // The root is fetched again after every switch because the former view object has been
    // replaced; `quotes` must not be used from here on.
    auto* restored = dynamic_cast<PlaceholderChartView*>(m_view->PageRoot());
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->ShownCode(), kCodeB);
    EXPECT_EQ(restored->ShownMarketKey(), 0x010204u);
    EXPECT_EQ(restored->Mode(), 1);
    // Going back takes the entry off and does not push the quote list in exchange, so a second
    // Back cannot return to it through the stack.
    EXPECT_TRUE(restored->BackStack().empty());

    // With an empty stack a chart still reacts to Back by becoming a quote list, whereas a quote
    // list with an empty stack stays as it is.
    Command(page_cmd::Back, restored);
    EXPECT_NE(dynamic_cast<PlaceholderQuoteList*>(m_view->PageRoot()), nullptr);
}

TEST_F(WorkspaceTest, ChartModeCommandsSwitchAnEmptyPaneToAChartInThatMode)
{
    struct Case {
        int code;
        int mode;
    };
    for (const Case& c : {Case{page_cmd::KLine, 0}, Case{page_cmd::TimeSharing, 1}, Case{page_cmd::Tick, 2}}) {
        // The page is built anew for each mode, since the case before has turned the root into a
        // chart and the rule concerns an empty pane.
        View().BuildEmptyPage();
        Command(c.code, static_cast<IBusinessWnd*>(m_view->PageRoot()));
        auto* chart = dynamic_cast<PlaceholderChartView*>(m_view->PageRoot());
        ASSERT_NE(chart, nullptr);
        EXPECT_EQ(chart->Mode(), c.mode);
        EXPECT_TRUE(chart->BackStack().empty());  // an empty pane leaves nothing to go back to
    }
}

TEST_F(WorkspaceTest, SwitchRequestsOfBadRecordsAreIgnored)
{
    View().BuildEmptyPage();
    auto* pane = static_cast<IBusinessWnd*>(m_view->PageRoot());
    PageParamPtr lying = ChartPageParam::Make(0);
    // The header now claims 100000 bytes, which is past the 65536 limit and does not match the
    // bytes the record really has.
    lying->WriteI32(PageParam::kTotalSize, 100000);
    platform::PostWindowMessage(m_view.get(), platform::msg::SwitchRequest, platform::WPARAM(pane), 0,
                                std::make_unique<platform::ValuePayload<PageParam>>(std::move(*lying)));
    // A pane that left the page meanwhile is not followed.
    PageParamPtr good = ChartPageParam::Make(0);
    // The record is sound, so only the target is wrong. 0x1234 is no pane's address: the handler
    // has to compare it with the panes on the page before using it as a pointer.
    platform::PostWindowMessage(m_view.get(), platform::msg::SwitchRequest, platform::WPARAM(0x1234), 0,
                                std::make_unique<platform::ValuePayload<PageParam>>(std::move(*good)));
    PumpEvents();
    // One check serves both messages: had either been followed, another view would stand at the
    // root.
    EXPECT_EQ(m_view->PageRoot(), pane);
}

TEST_F(WorkspaceTest, PageParamRefusesSizesOutsideItsBoundsAndReadsOnlyInside)
{
    struct Case {
        size_t bytes;
        int32_t totalField;
        bool accepted;
    };
    // Both limits are inclusive, 24 and 65536. The last case lies within them but states 120 for
    // 124 bytes, so the stated size must also equal the real one.
    const Case cases[] = {
        {23, 23, false}, {24, 24, true}, {65536, 65536, true}, {65537, 65537, false}, {124, 120, false}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(c.bytes, 0);
        // The total size stands in bytes 12 to 15, low byte first: 65536 becomes 0, 0, 1, 0. The
        // length test keeps the write inside the buffer.
        if (bytes.size() >= 16)
            for (int i = 0; i < 4; ++i)
                bytes[12 + i] = static_cast<uint8_t>(static_cast<uint32_t>(c.totalField) >> (8 * i));
        EXPECT_EQ(PageParam::FromBytes(bytes).has_value(), c.accepted) << c.bytes;
    }
    PageParamPtr record = PageParam::Make(0, 24);
    // Four bytes from offset 22 would reach byte 25 of a record that ends at 23, so the read gives
    // 0 instead of touching what lies behind.
    EXPECT_EQ(record->ReadI32(22), 0);
    record->WriteI32(22, -1);  // would cross the end: ignored
    EXPECT_EQ(record->Size(), 24);
    // The same bounds hold on the other ways to a size: Resize refuses less than 24 and Make
    // returns null above 65536.
    EXPECT_FALSE(record->Resize(23));
    EXPECT_EQ(PageParam::Make(0, 65537), nullptr);
}

// ---- panes

TEST_F(WorkspaceTest, RefreshIsThrottledToOncePerFiveSeconds)
{
    // The fake clock goes in before the first pane is made, because a new pane's waiting time runs
    // from its construction.
    IBusinessWnd::SetTickSourceForTesting(&FakeTicks);
    for (uint32_t elapsed : {4999u, 5000u}) {
        // The start is 4096 ticks before the wrap, so adding 5000 gives 904. The elapsed time
        // comes out right only with an unsigned 32-bit difference; comparing the two values
        // directly would fail.
        g_fakeTicks = 0xFFFFF000u;  // across the 32-bit wrap
        IBusinessWnd pane;
        g_fakeTicks += elapsed;
        EXPECT_EQ(pane.CanRefresh(), elapsed >= 5000 ? 1 : 0) << elapsed;
        // A granted refresh starts the wait anew, so the second call at the same tick is refused.
        // In the 4999 case it shows that asking does not shorten the wait.
        EXPECT_EQ(pane.CanRefresh(), 0) << elapsed;
    }
}

TEST_F(WorkspaceTest, AShortBaseRecordIsReadAsAZeroFilledHeader)
{
    RecordingParent parent;
    IBusinessWnd pane;
    ASSERT_TRUE(pane.Create(&parent, QRect(0, 0, 100, 100)));
    PageParamPtr record = PageParam::Make(0, 24, 1, 1);
    // Only the first 20 of the 24 header bytes count now. The maximised flag lies within them and
    // is kept; the linked flag lies behind them and is read as zero.
    record->SetBaseSize(20);
    pane.SetPageParam(record.get());
    EXPECT_EQ(pane.m_bMaximized, 1);
    EXPECT_EQ(pane.m_bLinked, 0);
}

TEST_F(WorkspaceTest, PressAndReleaseOnTheRestoreButtonPostsOneRestore)
{
    RecordingParent parent;
    parent.resize(300, 200);
    // Lets Qt treat the parent as shown, so that the pane gets its layout and mouse events,
    // without putting a window on the screen.
    parent.setAttribute(Qt::WA_DontShowOnScreen);
    parent.show();
    IBusinessWnd pane;
    ASSERT_TRUE(pane.Create(&parent, QRect(0, 0, 300, 200)));
    // The flag is set by hand because no page is there to maximise the pane; the caption is then
    // brought up to date before the button's place is checked.
    pane.m_bMaximized = 1;
    pane.UpdateSkin();
    PumpEvents();
    CPngButtonEx* button = pane.CaptionButton();
    // The 14 pixel button starts 18 pixels from the right edge, at 282, which leaves 4 pixels
    // beside it. The clicks at (7, 7) hit its middle.
    ASSERT_EQ(button->geometry(), QRect(300 - 18, 1, 14, 14));
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(7, 7));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(7, 7));
    PumpEvents();
    // Comparing the whole vector also catches a second command, as would come if press and release
    // both posted one.
    EXPECT_EQ(parent.codes, std::vector<int>{page_cmd::Restore});
    // The click on the button makes its pane active, although the button and not the pane received
    // the mouse event.
    EXPECT_EQ(ActiveBusinessWnd(), &pane);
    // Esc goes back.
    parent.codes.clear();
    QTest::keyClick(&pane, Qt::Key_Escape);
    PumpEvents();
    EXPECT_EQ(parent.codes, std::vector<int>{page_cmd::Back});
}

TEST_F(WorkspaceTest, ActivatingTheActiveQuoteListDoesNothingButTheChartActivatesAgain)
{
    View(1200, 800, true).InitDefaultPage();
    m_view->activateWindow();
    // Qt gives keyboard focus to widgets of the active window, so the hasFocus checks below mean
    // nothing until the view's window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_view.get()));
    IBusinessWnd* quotes = Panes(BusinessWindowType::QuoteList).front();
    IBusinessWnd* chart = Panes(BusinessWindowType::ChartView).front();
    // A neutral place to park the focus. Being a local it is destroyed before the view, and takes
    // itself off the view's children as it goes.
    QLineEdit elsewhere(m_view.get());
    elsewhere.show();
    for (IBusinessWnd* pane : {quotes, chart}) {
        IBusinessWnd::Activate(pane);
        elsewhere.setFocus();
        PumpEvents();
        ASSERT_TRUE(elsewhere.hasFocus());
        // The return value is the pane in both cases and does not tell them apart. The focus does:
        // the chart takes it back from the line edit, the quote list leaves it there.
        EXPECT_EQ(IBusinessWnd::Activate(pane), pane);
        EXPECT_EQ(pane->hasFocus(), pane == chart);
    }
}

TEST_F(WorkspaceTest, ADestroyedActivePaneClearsTheActivePane)
{
    RecordingParent parent;
    // Made on the heap so that it can be destroyed while its parent lives on.
    auto* pane = new IBusinessWnd;
    ASSERT_TRUE(pane->Create(&parent, QRect(0, 0, 50, 50)));
    IBusinessWnd::Activate(pane);
    EXPECT_EQ(ActiveBusinessWnd(), pane);
    delete pane;
    // The active pane is kept as shared state outside the pane; without this clearing, later
    // callers would get a dangling pointer.
    EXPECT_EQ(ActiveBusinessWnd(), nullptr);
}

// ---- page layout

TEST_F(WorkspaceTest, RemovingTheMaximisedPaneEndsTheMaximisedState)
{
    View().BuildEmptyPage();
    auto* first = static_cast<IBusinessWnd*>(m_view->PageRoot());
    Command(page_cmd::SplitVertical, first);
    IBusinessWnd* other = AllPanes().front() == first ? AllPanes().back() : AllPanes().front();
    Command(page_cmd::Maximize, other);
    ASSERT_FALSE(first->isVisible());
    // Calls the layout directly, not through the Close command, so the layout itself has to end
    // the maximised state. Otherwise MaxWnd would name a pane no longer on the page and `first`
    // would stay hidden.
    m_view->Layout().RemoveWnd(other);
    EXPECT_EQ(m_view->MaxWnd(), nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(m_view->PageRoot(), first);
    EXPECT_EQ(first->geometry(), m_view->rect().adjusted(3, 3, -3, -3));
}

TEST_F(WorkspaceTest, APaneThatLeavesThePageLeavesTheLinkedMapAtOnce)
{
    View().InitDefaultPage();
    CPageLayout& layout = m_view->Layout();
    ASSERT_EQ(layout.LinkedCount(), 4u);
    std::vector<IBusinessWnd*> charts = Panes(BusinessWindowType::ChartView);
    ASSERT_EQ(charts.size(), 4u);
    // One removed from the page, one replaced by a quote list (and destroyed).
    IBusinessWnd* removed = charts[1] == layout.m_pRootChart ? charts[2] : charts[1];
    layout.RemoveWnd(removed);
    IBusinessWnd* replaced = nullptr;
    for (IBusinessWnd* c : Panes(BusinessWindowType::ChartView))
        if (c != layout.m_pRootChart)
            replaced = c;
    ASSERT_NE(replaced, nullptr);
    // Here the chart is destroyed and not just taken out, so an entry left in the linked map would
    // be a dangling pointer when the product is handed round below.
    Command(page_cmd::QuoteList, replaced);
    // Of the four linked charts one was removed and one replaced, which leaves two. The quote list
    // that came in is not counted.
    EXPECT_EQ(layout.LinkedCount(), 2u);

    PageParamPtr product = ChartPageParam::Make(0);
    ChartPageParam::SetProduct(*product, kCodeC, 0x020301);
    product->WriteI32(ChartPageParam::kFromList, 1);
    ChartPageParam::SetListName(*product, QStringLiteral("Metals"));
    // The result 1 says that linked panes took the record; with no linked pane it is 0.
    EXPECT_EQ(layout.SetProductToAll(std::move(product), nullptr), 1);
    for (IBusinessWnd* c : Panes(BusinessWindowType::ChartView)) {
        // Read back through the chart's own record, so this covers both taking the values in and
        // writing them out again.
        PageParamPtr record = c->GetPageParam();
        EXPECT_EQ(record->ReadI32(ChartPageParam::kCode), kCodeC);
        EXPECT_EQ(ChartPageParam::MarketKey(*record), 0x020301u);
        // The key 0x020301 fills three bytes; the fourth byte of the market field has to be zero.
        EXPECT_EQ(record->ReadU8(ChartPageParam::kMarket + 3), 0);
        EXPECT_EQ(record->ReadI32(ChartPageParam::kFromList), 1);
        EXPECT_EQ(record->ReadText(ChartPageParam::kListName, ChartPageParam::kListNameUnits),
                  QStringLiteral("Metals"));
    }
}

TEST_F(WorkspaceTest, SetProductToAllWithoutLinkedPanesTakesNothing)
{
    // Mode 0 gives a page with one chart, the root, so unlinking that one leaves no linked pane at
    // all.
    GetUserUsageHabit()->m_nChartMode = 0;
    View().InitDefaultPage();
    m_view->Layout().SetLinked(m_view->Layout().m_pRootChart, false);
    PageParamPtr product = ChartPageParam::Make(0);
    ChartPageParam::SetProduct(*product, kCodeC, 0x020301);
    EXPECT_EQ(m_view->Layout().SetProductToAll(std::move(product), nullptr), 0);
    EXPECT_EQ(m_view->Layout().m_pRootChart->ShownCode(), kCodeA);
}

TEST_F(WorkspaceTest, ChildIdsStartAgainAt103After65535)
{
    View().BuildEmptyPage();
    CPageLayout& layout = m_view->Layout();
    // The first chart takes 65535, the last id that fits in 16 bits. The next does not become
    // 65536 but starts again at 103.
    layout.SetNextChildIdForTesting(65535);
    IChartViewWnd* last = layout.CreateChartWnd(0, false, 0, 1);
    IChartViewWnd* wrapped = layout.CreateChartWnd(0, false, 0, 2);
    EXPECT_EQ(layout.Registry().at(65535), last);
    EXPECT_EQ(layout.Registry().at(103), wrapped);
}

TEST_F(WorkspaceTest, PanePagesWithoutARootChartOnlyClear)
{
    View().BuildEmptyPage();
    ITreeNode* root = m_view->PageRoot();
    // An empty page has no root chart to build around, so both calls must return without putting
    // panes in or replacing the root.
    m_view->Layout().BuildTwoPanePage();
    m_view->Layout().BuildFourPanePage();
    EXPECT_EQ(m_view->PageRoot(), root);
    EXPECT_TRUE(m_view->Layout().Registry().empty());
    EXPECT_EQ(AllPanes().size(), 1u);
}

TEST_F(WorkspaceTest, TradeLinesReachTheChartsOfTheProduct)
{
    View().InitDefaultPage();
    auto charts = Panes(BusinessWindowType::ChartView);
    auto* root = dynamic_cast<PlaceholderChartView*>(m_view->Layout().m_pRootChart.data());
    ASSERT_NE(root, nullptr);
    // Puts the root alone on kCodeC, so that the trade line of that product can be told apart: it
    // must reach the root and none of the other charts.
    root->SetProduct(kCodeC, 0, -1, false);
    ShellTradeViews views;
    views.UpdateTradeLines(kCodeC, 7, 3, 1);
    views.RefreshTradeLines();
    for (IBusinessWnd* c : charts) {
        auto* chart = static_cast<PlaceholderChartView*>(c);
        EXPECT_EQ(chart->m_nTradeEvents, chart == root ? 1 : 0);
        // RefreshTradeLines goes to every chart whatever its product. The root's count is also 1,
        // so the trade update before it caused no rebuild of its own.
        EXPECT_EQ(chart->m_nRebuilds, 1);
    }
}

TEST_F(WorkspaceTest, AProductChosenElsewhereReachesTheListTickListAndLinkedOrEmptyCharts)
{
    View().InitDefaultPage();
    CPageLayout& layout = m_view->Layout();
    auto* quotes = static_cast<PlaceholderQuoteList*>(layout.m_pQuoteList.data());
    std::vector<IBusinessWnd*> charts = Panes(BusinessWindowType::ChartView);
    auto* unlinked = static_cast<PlaceholderChartView*>(charts[1] == layout.m_pRootChart ? charts[2] : charts[1]);
    // Linking is recorded twice, as the pane's own flag and in the layout's map; both are set so
    // that they agree.
    unlinked->m_bLinked = 0;
    layout.SetLinked(unlinked, false);
    const int32_t unlinkedCode = unlinked->ShownCode();

    // With true the quote list is left out, as when the choice came from there, while the tick
    // list and linked charts follow. The unlinked chart already shows a product and keeps it.
    m_view->SyncSelectedProduct(kCodeC, true);
    EXPECT_EQ(quotes->m_nSelected, 0);  // skipped
    EXPECT_EQ(layout.m_pTickList->ShownCode(), kCodeC);
    for (IBusinessWnd* c : charts)
        EXPECT_EQ(static_cast<IChartViewWnd*>(c)->ShownCode(), c == unlinked ? unlinkedCode : kCodeC);
    m_view->SyncSelectedProduct(kCodeB, false);
    EXPECT_EQ(quotes->m_nSelected, kCodeB);
}

TEST_F(WorkspaceTest, TheHubsRefreshesAndDataNoticesReachTheirPanes)
{
    View().InitDefaultPage();
    CPageLayout& layout = m_view->Layout();
    auto* quotes = static_cast<PlaceholderQuoteList*>(layout.m_pQuoteList.data());
    auto* root = static_cast<PlaceholderChartView*>(layout.m_pRootChart.data());
    // Building the page has already refreshed the list, so the check counts from here and not from
    // zero.
    const int refreshesBefore = quotes->m_nRefreshes;
    m_view->RefreshTickPages();
    m_view->RefreshQuoteList();
    for (int code : {platform::notice::DictionaryRebuilt, platform::notice::DayDataCleared})
        platform::PostWindowMessage(m_view.get(), platform::msg::Notify, platform::WPARAM(code));
    PumpEvents();
    for (IBusinessWnd* c : Panes(BusinessWindowType::ChartView)) {
        auto* chart = static_cast<PlaceholderChartView*>(c);
        EXPECT_EQ(chart->m_nTradeNotices, 1);
        // Both posted notices arrive at the root chart and at no other, hence 2 against 0.
        EXPECT_EQ(chart->m_nDataNotices, chart == root ? 2 : 0);
    }
    EXPECT_EQ(quotes->m_nRefreshes, refreshesBefore + 2);  // notices 1 and 17

    const int32_t code = root->ShownCode();
    const int mode = root->Mode();
    // Refreshing must redraw what is shown and not reset it: product and mode are compared with
    // their values from before the call.
    m_view->RefreshAllChartViews();
    EXPECT_EQ(root->ShownCode(), code);
    EXPECT_EQ(root->Mode(), mode);
}

// ---- built-in pages

TEST_F(WorkspaceTest, DefaultPageHasTheQuoteListChartsAndTickListInPlace)
{
    struct Case {
        int chartMode;
        size_t charts;
    };
    // Modes 0, 1 and 2 give one, two and four charts; 7 is none of the known modes and falls back
    // to one.
    for (const Case& c : {Case{0, 1}, Case{1, 2}, Case{2, 4}, Case{7, 1}}) {
        SCOPED_TRACE(c.chartMode);
        GetUserUsageHabit()->m_nChartMode = c.chartMode;
        View(1600, 900).InitDefaultPage();
        // The tree is walked from the top: the root bar parts the quote list from the right side,
        // that bar parts the chart area from the tick list, and the area holds the charts and the
        // tools view.
        auto* root = dynamic_cast<CSeparateBar*>(m_view->PageRoot());
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->m_nDirection, CSeparateBar::FirstLeft);
        EXPECT_EQ(root->m_nBarWidth, 2);
        EXPECT_EQ(dynamic_cast<IBusinessWnd*>(root->m_pFirst)->GetType(), BusinessWindowType::QuoteList);
        auto* right = dynamic_cast<CSeparateBar*>(root->m_pSecond);
        ASSERT_NE(right, nullptr);
        EXPECT_DOUBLE_EQ(right->m_dRatio, 0.8);
        EXPECT_EQ(dynamic_cast<IBusinessWnd*>(right->m_pSecond)->GetType(), BusinessWindowType::TickListView);
        auto* area = dynamic_cast<CSeparateBar*>(right->m_pFirst);
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->m_nDirection, CSeparateBar::FirstBottom);
        EXPECT_EQ(dynamic_cast<IBusinessWnd*>(area->m_pSecond)->GetType(), BusinessWindowType::ToolsView);
        EXPECT_EQ(Panes(BusinessWindowType::ChartView).size(), c.charts);

        IBusinessWnd* quotes = Panes(BusinessWindowType::QuoteList).front();
        auto* ticks = static_cast<ITickListWnd*>(Panes(BusinessWindowType::TickListView).front());
        EXPECT_EQ(quotes->geometry(), QRect(3, 3, 400, 900 - 6));
        EXPECT_EQ(ticks->geometry().width(), 300);
        // QRect::right() is the last column inside, one less than left plus width. With a 3 pixel
        // margin in 1600 that is column 1596.
        EXPECT_EQ(ticks->geometry().right(), 1600 - 4);
        EXPECT_EQ(ticks->ShownCode(), kCodeA);
        EXPECT_EQ(m_view->Layout().m_pRootChart->ShownCode(), kCodeA);
        EXPECT_NE(ActiveBusinessWnd(), nullptr);
        // The tree writes exactly the bytes it says it takes.
        std::vector<uint8_t> blob(static_cast<size_t>(root->Size()));
        int counter = 0;
        EXPECT_EQ(root->Serialize(blob, &counter), root->Size());
    }
}

TEST_F(WorkspaceTest, TheStoredChartModeDecidesThePanes)
{
    GetUserUsageHabit()->m_nChartMode = 0;
    // The stored value is numbered differently from the member: 2 in the file means two charts,
    // while m_nChartMode 2 means four. It also wins over the 0 set in memory above.
    WriteHabit("DefaultMode", "ChartMode", 2);  // two charts
    View().InitDefaultPage();
    EXPECT_EQ(Panes(BusinessWindowType::ChartView).size(), 2u);
}

TEST_F(WorkspaceTest, FourPanePageHasTheRootTopLeftAndTheModesAround)
{
    View(1600, 900).InitDefaultPage();
    auto* root = m_view->Layout().m_pRootChart.data();
    for (IBusinessWnd* c : Panes(BusinessWindowType::ChartView)) {
        auto* chart = static_cast<PlaceholderChartView*>(c);
        const QRect g = chart->geometry();
        // A chart's corner is told by which edges it shares with the root, so no pixel positions
        // need to be known.
        const bool top = g.top() == root->geometry().top();
        const bool left = g.left() == root->geometry().left();
        if (chart == root)
            continue;
        if (top)
            EXPECT_EQ(chart->m_nPeriod, 6);  // top right: weekly K-line
        else
            EXPECT_EQ(chart->Mode(), left ? 2 : 1);  // bottom: tick left, time-sharing right
        // No other chart may share both edges with the root, or two would lie in the same corner.
        EXPECT_FALSE(top && left);
    }
}

TEST_F(WorkspaceTest, SidePaneHabitsAreBoundedAndCollapse)
{
    WriteHabit("MainGrid", "LeftFrameWidth", 300);
    WriteHabit("MainGrid", "ReportViewShow", 0);
    View(1600, 900).InitDefaultPage();
    IBusinessWnd* quotes = Panes(BusinessWindowType::QuoteList).front();
    // The stored 300 is below the least width and is raised to 400, in the habit itself and not
    // just on the page.
    EXPECT_EQ(GetUserUsageHabit()->m_nMainViewValue, 400);
    EXPECT_TRUE(quotes->m_bCollapsed);
    // A collapsed pane shrinks to 1 pixel but keeps its width aside for when it is opened again.
    EXPECT_EQ(quotes->m_nSavedFixed, 400);
    EXPECT_EQ(quotes->geometry().width(), 1);

    WriteHabit("MainGrid", "ReportViewShow", 1);
    WriteHabit("MainGrid", "FenbiViewShow", 0);
    m_view->InitDefaultPage();
    // The list is looked up again because InitDefaultPage builds new panes; `quotes` belongs to
    // the page before.
    EXPECT_EQ(Panes(BusinessWindowType::QuoteList).front()->geometry().width(), 400);
    EXPECT_EQ(Panes(BusinessWindowType::TickListView).front()->geometry().width(), 1);

    // A width past any screen is cut before the layout adds to it.
    WriteHabit("MainGrid", "LeftFrameWidth", std::numeric_limits<int>::max());
    m_view->InitDefaultPage();
    EXPECT_EQ(GetUserUsageHabit()->m_nMainViewValue, CMainView::kMaxLeftFrameWidth);
}

TEST_F(WorkspaceTest, TheDefaultPagePaintsEveryPlaceholderInItsPlace)
{
    View(1600, 900).InitDefaultPage();
    PumpEvents();
    // The picture is indexed with the panes' coordinates below, which holds as long as one widget
    // unit is one pixel.
    const QImage picture = m_view->grab().toImage();
    const QColor back = platform::ToQColor(GetColorManager()->GetColor(CLR_VIEW_BACK));
    for (IBusinessWnd* pane : AllPanes()) {
        if (pane->GetType() == BusinessWindowType::ToolsView)
            continue;
        SCOPED_TRACE(pane->GetType());
        // The label in the middle of the pane, not the background.
        const QRect middle = QRect(pane->geometry().center() - QPoint(60, 20), QSize(120, 40));
        // Counts the pixels that differ from the background in a box of 120 by 40, or 4800 pixels.
        // The low limit of 20 asks for some drawing there, not for a particular font.
        int marked = 0;
        for (int y = middle.top(); y <= middle.bottom(); ++y)
            for (int x = middle.left(); x <= middle.right(); ++x)
                marked += QColor(picture.pixel(x, y)) != back ? 1 : 0;
        EXPECT_GT(marked, 20);
    }
}

TEST_F(WorkspaceTest, TheSecondBuiltInPageStacksTheQuoteListOverFourCharts)
{
    View(1600, 900).InitDefaultPage2();
    auto* root = dynamic_cast<CSeparateBar*>(m_view->PageRoot());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->m_nDirection, CSeparateBar::FirstTop);
    EXPECT_EQ(Panes(BusinessWindowType::ChartView).size(), 4u);
    IChartViewWnd* chart = m_view->Layout().m_pRootChart;
    EXPECT_EQ(chart->ShownCode(), kCodeA);
    EXPECT_EQ(chart->ShownMarketKey(), 0x040301u);
    // This page, too, has to register its root chart as linked, or a product chosen elsewhere
    // would pass it by.
    EXPECT_TRUE(m_view->Layout().IsLinked(chart));
}

// ---- the hub's calls

TEST_F(WorkspaceTest, TheHubSetsAndClearsTheAccountSwitchedMarker)
{
    MainFrameService service;
    ASSERT_TRUE(service.CreateFrame());
    ShellHubCalls calls(service);
    calls.SetAccountSwitched();
    // The calls object has no marker of its own to ask; what it sets is read back from the service
    // it was given.
    EXPECT_EQ(service.DefaultModeMarker(), 1);
    calls.ClearAccountSwitched();
    EXPECT_EQ(service.DefaultModeMarker(), 0);
    // The frame exists but has not been shown, and existing alone must not count as visible.
    EXPECT_FALSE(calls.MainFrameVisible());
}

TEST_F(WorkspaceTest, LoginCompletionShowsTheDefaultPage)
{
    // Stands in for the market data so that login completion can run its steps without any.
    // QuoteState alone gives an answer, 1; the other steps do nothing.
    struct NoMarketData : IMarketDataService {
        void InstallConfigStoreSteps() override {}
        void PruneBarCache() override {}
        void EnableData() override {}
        int QuoteState() override { return 1; }
        void ResetSessionMarker() override {}
        void AnnounceWorkspaceShown() override {}
        void DestroyData() override {}
        void ClearState() override {}
    } marketData;
    MainFrameService service;
    ASSERT_TRUE(service.CreateFrame());
    AppServices& services = GetAppServices();
    // Has to be a copy: `services` refers to the shared table itself, which the next line empties.
    const AppServices saved = services;
    services = AppServices{};
    services.mainFrame = &service;
    services.marketData = &marketData;
    services.messageBox = &m_box;
    {
        // The inner scope destroys the application object while the service table it worked with
        // is still in place.
        CMoranteApp app;
        EXPECT_EQ(app.ShowMainFrame(), 1);
        PumpEvents();
        CMainView* view = service.Frame()->MainView();
        ASSERT_NE(view->PageRoot(), nullptr);
        // Collected from this frame's own tree, since the view here belongs to the service and not
        // to the fixture.
        std::vector<IBusinessWnd*> charts;
        CMainView::CollectBusinessWnds(view->PageRoot(), BusinessWindowType::ChartView, charts);
        EXPECT_EQ(charts.size(), 4u);
        EXPECT_EQ(service.ActiveBusinessType(), BusinessWindowType::QuoteList);
        EXPECT_EQ(service.ActiveBusinessWindow(), ActiveBusinessWnd());
        auto* quotes = static_cast<PlaceholderQuoteList*>(ActiveBusinessWnd());
        EXPECT_EQ(view->Layout().m_pQuoteList.data(), quotes);
        EXPECT_TRUE(quotes->isVisible());
        EXPECT_EQ(quotes->geometry().width(), 400);
        app.BackToLogin(QString());
    }
    // Until here the table points at locals of this test, which end with it.
    services = saved;
    // The login state lives in the shared configuration and would outlast the test, so the flag
    // and the application's logged-in state are both cleared.
    GetConfig()->m_bLoggedIn = 0;
    GetConfig()->SetAppLoggedIn(false);
}
