// The quote list's page record (its bytes, stored records of other base
// sizes and bad lengths, saving and restoring a view), the selection, the
// wheel and Enter, and the chart records it opens in the page.
#include "tests/src/quote/view/report_view_test_fixture.h"

#include "app/config/user_usage_habit.h"
#include "shell/main_view.h"
#include "shell/placeholder_views.h"

#include <QWheelEvent>
#include <QTest>

using namespace report_view_test;

namespace {

using P = QuoteListPageParam;

// The top byte is widened to unsigned before its shift, so a byte of 0x80 or more is not shifted
// into the sign bit of an int. Bytes FF FF FF FF therefore come back as -1, and 68 00 00 00 as
// 104. The caller keeps offset + 3 inside the array.
int32_t ReadI32At(const P::Bytes& b, int offset)
{
    return static_cast<int32_t>(b[offset] | b[offset + 1] << 8 | b[offset + 2] << 16 |
                                static_cast<uint32_t>(b[offset + 3]) << 24);
}

// Tab 2, top row 11, focus row 13 and tile 5 are repeated as plain numbers in the tests below, so
// a change here has to be made there too.
P SampleRecord()
{
    P p;
    p.maximized = 1;
    p.linked = 1;
    p.tabIndex = 2;
    p.selectedCode = 1234;
    p.requestFirstRow = 11;
    p.requestRowCount = 25;
    p.requestSortId = 4;
    p.requestDirection = 2;
    p.focusRow = 13;
    p.topRow = 11;
    p.showType = 0;
    p.selectedTile = 5;
    return p;
}

TEST(QuoteListPageParamTest, EveryFieldSitsAtItsOffset)
{
    const P p = SampleRecord();
    const P::Bytes b = p.Write();
    // Pairs of byte offset and expected value. Offsets 8 and 12 hold the base size 24 and the
    // total 104, which Write fills in by itself. The type part starts at 24, and its last field,
    // at 100, ends exactly at 104.
    const std::pair<int, int32_t> fields[] = {{0, 1},   {4, 0},     {8, 24},  {12, 104}, {16, 1},  {20, 1},
                                              {24, 2},  {36, 1234}, {40, 11}, {44, 25},  {48, 4},  {52, 2},
                                              {56, 13}, {60, 11},   {92, 0},  {100, 5},  {28, 0}, {64, 0}};
    for (const auto& [offset, value] : fields)
        EXPECT_EQ(ReadI32At(b, offset), value) << "offset " << offset;
    // Comparing the rewritten bytes checks the whole record at once, including a field that Read
    // would drop and the list above does not name.
    const P back = P::Read(b);
    EXPECT_EQ(back.Write(), b);
}

// A stored record as an older writer laid it: its own base size, then the
// type part (what sits at 24 in our layout), total size = base + part.
std::vector<uint8_t> StoredRecord(int base, int part, const P::Bytes& from)
{
    // The zero fill matters for a base over 24: with base 40, bytes 24 to 39 have no source and
    // stay zero.
    std::vector<uint8_t> out(static_cast<size_t>(base + part), 0);
    // Only 24 bytes of the source are base. Copying more for base 40 would put the type part's
    // fields into the base as well.
    std::copy(from.begin(), from.begin() + std::min(base, 24), out.begin());
    // The source has 80 bytes of type part, 24 to 103, so a longer part must not read on. The
    // filler 0xEE is not zero, so filler that strays into a field shows up in the comparisons.
    for (int i = 0; i < part; ++i)
        out[static_cast<size_t>(base + i)] = i < 80 ? from[static_cast<size_t>(24 + i)] : 0xEE;
    const auto put = [&out](int offset, int32_t v) {
        for (int k = 0; k < 4; ++k)
            out[static_cast<size_t>(offset + k)] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k));
    };
    // Written after the copy, because the copied base still says 24 and 104. Base 16 with part 80
    // gives a total of 96. Both size fields end at byte 16, so a base below 16 would have them
    // overwrite the type part.
    put(8, base);
    put(12, base + part);
    return out;
}

TEST(QuoteListPageParamTest, OtherBaseSizesAreReadAtTheSameFields)
{
    const P::Bytes good = SampleRecord().Write();
    struct Case {
        int base, part;
    };
    // 16: an older base; 40: a larger base cut to 24; part 120: cut to 80.
    for (const Case c : {Case{24, 80}, Case{16, 80}, Case{40, 80}, Case{24, 120}}) {
        // With base 16 the tab index 2 lies at stored offset 16, where the full layout has a base
        // flag. A reader that did not move the type part to 24 would report wrong fields.
        const std::vector<uint8_t> stored = StoredRecord(c.base, c.part, good);
        const auto normal = P::Normalise(stored.data(), stored.size());
        ASSERT_TRUE(normal) << "base " << c.base;
        const P p = P::Read(*normal);
        EXPECT_EQ(p.tabIndex, 2) << "base " << c.base;
        EXPECT_EQ(p.topRow, 11) << "base " << c.base;
        EXPECT_EQ(p.focusRow, 13) << "base " << c.base;
        EXPECT_EQ(p.selectedTile, 5) << "base " << c.base;
        EXPECT_EQ(p.showType, 0) << "base " << c.base;
        // The base's own flags come only from a base that holds them.
        EXPECT_EQ(p.maximized, c.base >= 24 ? 1 : 0) << "base " << c.base;
    }
}

TEST(QuoteListPageParamTest, BadLengthsAreRefusedBeforeAnyCopy)
{
    // Each case starts from a good record and then breaks its sizes or its length, so the refusal
    // comes from the lengths and not from other content.
    const P::Bytes good = SampleRecord().Write();
    struct Case {
        const char* name;
        int base, total;
        size_t size;
    };
    const Case cases[] = {
        {"total below base", 24, 16, 104},
        {"negative base", -4, 104, 104},
        {"shorter than its total", 24, 104, 60},
        {"huge total", 24, 0x7FFFFFFF, 104},
        {"shorter than a header", 24, 20, 20},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> stored(good.begin(), good.end());
        // The buffer keeps at least 24 bytes so that the writes to bytes 8 to 15 fit, while
        // Normalise is told c.size. In the last case the buffer has 24 bytes and the stated length
        // is 20.
        stored.resize(std::max<size_t>(c.size, 24));
        for (int k = 0; k < 4; ++k) {
            // The cast to unsigned gives the negative base its two's complement bytes: -4 is
            // stored as FC FF FF FF.
            stored[8 + k] = static_cast<uint8_t>(static_cast<uint32_t>(c.base) >> (8 * k));
            stored[12 + k] = static_cast<uint8_t>(static_cast<uint32_t>(c.total) >> (8 * k));
        }
        std::string why;
        EXPECT_FALSE(P::Normalise(stored.data(), c.size, &why)) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }
    // A null pointer with length zero is refused too, here without asking for a reason.
    EXPECT_FALSE(P::Normalise(nullptr, 0));
}

// Adds the conversion from the typed record to the PageParam that the view takes.
class ReportViewPageTest : public ReportViewTest {
protected:
    // Gives null when FromBytes refuses the bytes. The caller owns the result and the view is
    // handed only a raw pointer.
    PageParamPtr Record(const P& p)
    {
        const P::Bytes b = p.Write();
        auto record = PageParam::FromBytes(std::vector<uint8_t>(b.begin(), b.end()));
        return record ? std::make_unique<PageParam>(std::move(*record)) : nullptr;
    }
    // Looked up through m_view on each call, so it follows a view that a test destroys and makes
    // again. A pointer kept from before that would dangle.
    CGridCtrl* Grid() { return m_view->GridManager().Grid(); }
};

TEST_F(ReportViewPageTest, SavedPageBringsBackTabTopRowAndSelection)
{
    CReportView& view = MakeView();
    SwitchTo(1);  // 40 currency pairs: more than the rows on screen
    CGridCtrl* grid = Grid();
    // The thumb position is in pixels. Ten row heights scroll rows 1 to 10 away below the fixed
    // row 0, which leaves row 11 on top.
    grid->OnVScroll(SB_THUMBPOSITION, 10 * grid->GetRowHeight(1));
    grid->SetSelectedRow(15);
    view.RefreshRows(0);
    const int top = grid->GetVisibleNonFixedCellRange().minRow;
    ASSERT_EQ(top, 11);
    const int32_t selected = view.GridManager().SelectedCode();
    // Without this, the comparison after the restore could pass with no product selected in either
    // view.
    ASSERT_NE(selected, 0);

    PageParamPtr saved = view.GetPageParam();
    ASSERT_EQ(saved->Size(), 104);
    EXPECT_EQ(saved->Type(), 1);
    EXPECT_EQ(saved->ReadI32(P::kTabIndex), 1);
    EXPECT_EQ(saved->ReadI32(P::kTopRow), top);
    EXPECT_EQ(saved->ReadI32(P::kFocusRow), 15);
    EXPECT_EQ(saved->ReadI32(P::kSelectedCode), selected);
    EXPECT_EQ(saved->ReadI32(P::kShowType), 1);

    // The saved record is owned by the test and outlives the view it came from, so the second view
    // can depend on nothing but the record.
    m_view.reset();
    CReportView& again = MakeView();
    // Starts on a tab other than the saved one, so that tab 1 can only come from the record.
    SwitchTo(0);
    again.SetPageParam(saved.get());
    Pump();
    EXPECT_EQ(again.TabStrip()->CurPage(), 1);
    EXPECT_EQ(Grid()->GetVisibleNonFixedCellRange().minRow, top);
    EXPECT_EQ(Grid()->GetFocusCell().row, 15);
    EXPECT_EQ(again.GridManager().SelectedCode(), selected);
}

TEST_F(ReportViewPageTest, TopRowZeroReloadsFromTheFirstRowAskingAtMost500)
{
    CReportView& view = MakeView();
    P p;
    p.tabIndex = 1;
    p.topRow = 0;
    // A request range that must not be repeated as it stands: with top row 0 the reload starts at
    // 0 instead of 300 and asks for at most 500 rows instead of 900.
    p.requestFirstRow = 300;
    p.requestRowCount = 900;
    // Drops the requests made while the view was built, so that front() below is the first one
    // caused by SetPageParam.
    library.markets.clear();
    view.SetPageParam(Record(p).get());
    Pump();
    ASSERT_FALSE(library.markets.empty());
    const auto& asked = library.markets.front();
    EXPECT_EQ(asked.marketKey, 0x80301u);
    EXPECT_EQ(asked.start, 0);
    EXPECT_LE(asked.count, 500);
    EXPECT_EQ(Grid()->m_nFirstListRow, 1);
}

TEST_F(ReportViewPageTest, TabsAndTilesTheViewLacksAreLeftAlone)
{
    struct Case {
        const char* name;
        int tab, showType, tile;
        int wantTab, wantTile;  // wantTile -2: as SetList left it
    };
    const Case cases[] = {
        {"tab 99 selects tab 0", 99, 1, -1, 0, -2},
        {"tile 5 selected", 1, 0, 5, 1, 5},
        {"tile -1 keeps the selection", 1, 0, -1, 1, -2},
        {"tile 9999 ignored", 1, 0, 9999, 1, -2},
    };
    for (const Case& c : cases) {
        CReportView& view = MakeView(c.showType);
        // Read before the restore, because the -2 cases expect exactly this index afterwards.
        const int before = view.TilePanel()->Host().m_nSelectedIndex;
        P p;
        p.tabIndex = c.tab;
        // The record carries the show type the view already has, so a case varies only the tab or
        // the tile.
        p.showType = c.showType;
        p.selectedTile = c.tile;
        view.SetPageParam(Record(p).get());
        Pump();
        EXPECT_EQ(view.TabStrip()->CurPage(), c.wantTab) << c.name;
        EXPECT_EQ(view.ShowType(), c.showType) << c.name;
        // The tile index is compared only for show type 0, so the -2 in the tab 99 case is not
        // used.
        if (c.showType == 0)
            EXPECT_EQ(view.TilePanel()->Host().m_nSelectedIndex, c.wantTile == -2 ? before : c.wantTile) << c.name;
    }
}

TEST_F(ReportViewPageTest, EmptyOrBrokenRecordsSelectTheFirstList)
{
    CReportView& view = MakeView();
    // Starting on tab 2 with a record that names tab 1 keeps the outcomes apart: 2 means nothing
    // happened, 1 that the record was accepted, 0 the fall back to the first list.
    SwitchTo(2);
    P p;
    p.tabIndex = 1;
    PageParamPtr record = Record(p);
    record->WriteI32(PageParam::kBaseSize, 120);  // total below base
    view.SetPageParam(record.get());
    EXPECT_EQ(view.TabStrip()->CurPage(), 0);

    SwitchTo(2);
    PageParamPtr empty = Record(p);
    // The lengths are still good here; type 0 alone makes the record count as empty.
    empty->SetType(0);
    view.SetPageParam(empty.get());
    EXPECT_EQ(view.TabStrip()->CurPage(), 0);
    view.SetPageParam(nullptr);  // nothing
}

TEST_F(ReportViewPageTest, WheelWrapsAtBothEndsAndRemembersTheRowForTheTab)
{
    CReportView& view = MakeView();
    SwitchTo(2);  // five metals: every row on screen
    CGridCtrl* grid = Grid();
    const int last = grid->GetRowCount() - 1;
    // With at least two list rows, row 1 and the last row differ, so wrapping can be told from
    // standing still, and last - 1 is still a list row.
    ASSERT_GE(last, 2);
    // A delta of 120 is one wheel notch. sendEvent delivers the event before it returns, so the
    // focus row can be read at once without pumping.
    const auto turn = [&](int delta) {
        QWheelEvent wheel(QPointF(50, 50), grid->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(grid, &wheel);
        return grid->GetFocusCell().row;
    };
    // From the last row a step down goes to row 1, not to the fixed row 0; a step up from row 1
    // goes back to the last row.
    grid->SelectRow(last);
    EXPECT_EQ(turn(-120), 1);  // towards the user: the next row, wrapping
    EXPECT_EQ(turn(120), last);
    EXPECT_EQ(turn(120), last - 1);
    // The arrays are indexed by tab, here 2, and hold the row of the latest wheel step, not the
    // one chosen with SelectRow.
    const TabMemory& memory = view.TabStrip()->m_tabMemory;
    EXPECT_EQ(memory.row[2], last - 1);
    EXPECT_EQ(memory.code[2], view.GridManager().SelectedCode());
    EXPECT_EQ(memory.visited[2], 1);
}

TEST_F(ReportViewPageTest, ChartRecordCarriesTheListAndItsName)
{
    const QString longName(40, QLatin1Char('N'));
    {
        // The name is changed in the file before the view is made, and the profile cache is
        // cleared so that the next read does not return the old text.
        QFile file(m_install.path() + QStringLiteral("/config/ziver.ini"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(file.readAll());
        file.close();
        text.replace(QStringLiteral("blocknamew2=List525057"), QStringLiteral("blocknamew2=") + longName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
        file.close();
        platform::ClearProfileCache();
    }
    CReportView& view = MakeView();
    GetData()->ZiXuan().AddCode(view.CurrentTab().name, forex[1].codeId);
    struct Case {
        int tab;
        int listKind;
        uint32_t market;
        QString name;
    };
    // Tab 0 is the user's own list: kind 1 and market 255. Tab 1 is a market list: kind 0 and its
    // own key. Its name of 40 characters is cut to 29.
    const Case cases[] = {
        {0, 1, 255, QStringLiteral("Favourites")},
        {1, 0, 0x80301, longName.left(29)},
    };
    for (const Case& c : cases) {
        SwitchTo(c.tab);
        PageParamPtr r = view.MakeChartRecord(forex[1].codeId, 2);
        ASSERT_TRUE(r);
        namespace C = ChartPageParam;
        EXPECT_EQ(r->Type(), 2);
        EXPECT_EQ(r->TotalSize(), 124);
        EXPECT_EQ(r->ReadI32(C::kFixedSizeField), 124);
        EXPECT_EQ(r->ReadI32(C::kCode), forex[1].codeId);
        EXPECT_EQ(C::MarketKey(*r), c.market);
        // The key 0x80301 needs only the three low bytes, so the fourth one stays zero.
        EXPECT_EQ(r->ReadU8(C::kMarket + 3), 0);
        EXPECT_EQ(r->ReadI32(C::kMode), 2);
        EXPECT_EQ(r->ReadI32(C::kOffset40), -1);
        EXPECT_EQ(r->ReadI32(C::kOffset116), -1);
        EXPECT_EQ(r->ReadI32(C::kOffset120), -1);
        EXPECT_EQ(r->ReadI32(C::kFromList), c.listKind);
        // Units are two bytes wide, so 29 of them end at byte 58, where the terminator begins.
        EXPECT_EQ(r->ReadText(C::kListName, C::kListNameUnits), c.name);
        EXPECT_EQ(r->ReadU8(C::kListName + 58), 0);  // the terminator after 29 units
    }
    // Code 0 stands for no product, and no record is made for it.
    EXPECT_EQ(view.MakeChartRecord(0, 0), nullptr);
}

// The quote list as the page's own pane beside linked chart placeholders.
class ReportViewInPageTest : public ReportViewTest {
protected:
    // The view kinds and the chart mode are set before InitDefaultPage, because PageList later
    // looks for a real CReportView among the page's panes.
    void SetUp() override
    {
        ReportViewTest::SetUp();
        RegisterPlaceholderViews();
        CReportView::Register();
        GetUserUsageHabit()->m_nChartMode = 2;
        m_main = std::make_unique<CMainView>();
        m_main->setAttribute(Qt::WA_DontShowOnScreen);
        m_main->resize(1200, 800);
        m_main->show();
        m_main->InitDefaultPage();
        Pump();
    }
    // Runs in the reverse order of SetUp: the main view goes first, while the habit object and the
    // base fixture still exist. Destroying the habit object keeps chart mode 2 out of later tests.
    void TearDown() override
    {
        m_main.reset();
        DestroyUserUsageHabit();
        ReportViewTest::TearDown();
    }
    // Searches the page anew on each call, so comparing the result with an earlier pointer shows
    // whether the pane was replaced. Null means no quote list, or one that is not a CReportView.
    // The page keeps ownership.
    CReportView* PageList() const
    {
        std::vector<IBusinessWnd*> lists;
        CMainView::CollectBusinessWnds(m_main->PageRoot(), BusinessWindowType::QuoteList, lists);
        return lists.empty() ? nullptr : dynamic_cast<CReportView*>(lists.front());
    }
    std::vector<IChartViewWnd*> Charts() const { return m_main->CollectChartViews(); }
    // The key goes straight to the grid; pumping afterwards lets posted messages arrive before the
    // caller looks at the charts.
    static void Enter(CReportView& list)
    {
        QTest::keyClick(list.GridManager().Grid(), Qt::Key_Return);
        Pump();
    }

    std::unique_ptr<CMainView> m_main;
};

TEST_F(ReportViewInPageTest, EnterShowsTheProductInTheLinkedCharts)
{
    CReportView* list = PageList();
    ASSERT_NE(list, nullptr);
    list->TabStrip()->SetCurPage(2);
    list->OnTabChanged(2);
    Pump();
    // With no linked chart the loop further down would check nothing and still pass.
    ASSERT_GT(m_main->Layout().LinkedCount(), 0u);

    // No row selected: nothing.
    list->GridManager().Grid()->ClearSelection();
    list->GridManager().Grid()->SetFocusCell(-1, -1);
    const auto shownCodes = [this] {
        std::vector<int32_t> codes;
        for (IChartViewWnd* chart : Charts())
            codes.push_back(chart->ShownCode());
        return codes;
    };
    const std::vector<int32_t> before = shownCodes();
    Enter(*list);
    EXPECT_EQ(shownCodes(), before);
    ASSERT_EQ(PageList(), list);

    list->GridManager().Grid()->SelectRow(2);
    const int32_t code = list->GridManager().SelectedCode();
    ASSERT_NE(code, 0);
    Enter(*list);
    EXPECT_EQ(PageList(), list);  // the linked charts took it: the pane stays
    for (IChartViewWnd* chart : Charts())
        if (m_main->Layout().IsLinked(chart))
            EXPECT_EQ(chart->ShownCode(), code);

    // Nothing linked: the record goes to the main view, which leaves a
    // quote list pane as it is.
    for (IChartViewWnd* chart : Charts())
        m_main->Layout().SetLinked(chart, false);
    // Row 3 instead of row 2, so that a chart which still followed the list would show a different
    // code from the one recorded next.
    list->GridManager().Grid()->SelectRow(3);
    const std::vector<int32_t> shown = shownCodes();
    Enter(*list);
    EXPECT_EQ(PageList(), list);
    EXPECT_EQ(shownCodes(), shown);
}

// Without a main view the record goes to the view's parent.
class SwitchRecorder : public platform::MessageWindow<QWidget> {
public:
    // Copies the record out of the payload, so the test can inspect it after the message is gone.
    // The sender is noted even when the payload is null or of another type, so senders can
    // outnumber records.
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        if (m.message == platform::msg::SwitchRequest) {
            auto* carried = dynamic_cast<platform::ValuePayload<PageParam>*>(m.payload);
            senders.push_back(m.wParam);
            if (carried)
                records.push_back(std::make_unique<PageParam>(carried->value));
        }
        return 0;
    }
    std::vector<platform::WPARAM> senders;
    std::vector<PageParamPtr> records;
};

TEST_F(ReportViewPageTest, ChartCommandsPostOneOwnedRecordNamingTheView)
{
    SwitchRecorder parent;
    parent.setAttribute(Qt::WA_DontShowOnScreen);
    parent.resize(800, 600);
    // A Qt parent deletes the children it still has, while this view belongs to the unique_ptr.
    // Declared after the parent, it is destroyed first even when an ASSERT returns early.
    auto view = std::make_unique<CReportView>();
    ASSERT_TRUE(view->Create(&parent, QRect(0, 0, 800, 600)));
    parent.show();
    view->SetShowType(1);
    view->SelectInitialList();
    view->TabStrip()->SetCurPage(2);
    view->OnTabChanged(2);
    Pump();
    view->GridManager().Grid()->SelectRow(2);
    const int32_t code = view->GridManager().SelectedCode();
    ASSERT_NE(code, 0);

    // The command itself is sent, but the record to the parent is posted, so it is looked for only
    // after Pump.
    platform::SendWindowMessage(view.get(), IBusinessWnd::WM_COMMAND, report_view::cmd::Tick);
    Pump();
    ASSERT_EQ(parent.records.size(), 1u);
    EXPECT_EQ(parent.senders[0], reinterpret_cast<platform::WPARAM>(view.get()));
    EXPECT_EQ(parent.records[0]->ReadI32(ChartPageParam::kCode), code);
    EXPECT_EQ(parent.records[0]->ReadI32(ChartPageParam::kMode), 2);
    EXPECT_EQ(ChartPageParam::MarketKey(*parent.records[0]), static_cast<uint32_t>(kMetalsKey));

    // The tile host's notices: 1 refills, 0 with a tile opens its chart.
    const auto tileNotice = [&](platform::WPARAM code, platform::MessagePayload* payload) {
        return platform::SendWindowMessage(view.get(), report_view::kTileNotifyMessage, code, 0, payload);
    };
    view->SetShowType(0);
    Pump();
    const int refills = view->RefillCount();
    EXPECT_EQ(tileNotice(1, nullptr), 1);
    EXPECT_EQ(view->RefillCount(), refills + 1);
    // Notice 0 needs a tile in its payload; without one it returns 0 and posts nothing. The
    // unknown notice 7 returns 1, also without a record.
    EXPECT_EQ(tileNotice(0, nullptr), 0);
    EXPECT_EQ(tileNotice(7, nullptr), 1);
    ASSERT_EQ(view->TilePanel()->Host().SetSelectedTile(1), 1);
    CTradeCell* tile = view->TilePanel()->ActiveTiles()[1].get();
    // The payload can live on the stack because SendWindowMessage returns only after the view has
    // handled the notice.
    CTradeVirtualWnd::TilePayload payload(tile);
    EXPECT_EQ(tileNotice(0, &payload), 1);
    Pump();
    // Two in all: one from the command and one from the tile, so the earlier notices added none.
    // The tile's record has mode 0 where the command's had 2.
    ASSERT_EQ(parent.records.size(), 2u);
    EXPECT_EQ(parent.records[1]->ReadI32(ChartPageParam::kCode), tile->Quote().codeId);
    EXPECT_EQ(parent.records[1]->ReadI32(ChartPageParam::kMode), 0);

    view.reset();
}

}  // namespace
