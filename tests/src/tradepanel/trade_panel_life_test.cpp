// The panel's life around its rows: pane states and floating size kept in
// the user's settings, the language switch and the time-zone rewrite,
// settlement, the notices grid, signed colours and the close tip.
#include "trade_panel_rows_fixture.h"

#include "tradepanel/trade_panel_top.h"

#include "app/config/user_usage_habit.h"
#include "platform/notice_codes.h"
#include "shell/change_color.h"
#include "shell/tip_window.h"
#include "trade/hub/trade_notice_center.h"
#include "trade/store/interface_symbol.h"

#include <QMouseEvent>

#include <deque>

namespace {

// Reads the value back through the settings object, not the panel, so a check sees what was really
// stored. The last argument is the fallback, so an expected 0 fits a stored 0 as well as a key
// that was never written.
int Stored(const char* key)
{
    return GetUserUsageHabit()->ReadInt(QStringLiteral("IndentInfo"), QString::fromLatin1(key), 0);
}

// The rows share one panel and one settings store, so their order matters: a value that a notice
// leaves alone is still there for the next row. With quote state 0, closing writes FloatPane 0 but
// leaves ClosePane at the 0 from the row before. With state 2, floating writes FloatPane 1 and
// leaves ClosePane at the 1 stored just before.
TEST_F(TradePanelTest, PaneStatesAreRememberedClosePaneOnlyWhileTheQuoteLinkIsUp)
{
    CDlgIndent& panel = Panel();
    const struct {
        int quoteState, paneState;
        int closePane, floatPane;
    } cases[] = {
        {3, kClosed, 1, 0},
        {3, kFloating, 0, 1},
        {1, kClosed, 1, 0},
        {1, kDocked, 0, 0},
        {1, kFloating, 0, 1},
        {0, kClosed, 0, 0},  // closed during a reconnect: comes back next time
        {3, kClosed, 1, 0},
        {2, kFloating, 1, 1},
    };
    for (const auto& c : cases) {
        // The quote state has to be set before the notice goes out, because the handler decides by
        // it whether ClosePane is written.
        GetState()->m_nQuoteState = c.quoteState;
        platform::SendWindowMessage(&panel, platform::msg::Notify, CDlgIndentTop::kNoticePaneState, c.paneState);
        EXPECT_EQ(Stored("ClosePane"), c.closePane) << c.quoteState << "/" << c.paneState;
        EXPECT_EQ(Stored("FloatPane"), c.floatPane) << c.quoteState << "/" << c.paneState;
        // The copy held in memory must follow the stored FloatPane value, or readers of the two
        // would disagree until the next load.
        EXPECT_EQ(GetUserUsageHabit()->m_nTradePanelValue[1], c.floatPane);
    }
    // The state object is global, so it is put back to 0 for the tests that run after this one.
    GetState()->m_nQuoteState = 0;
}

// A stored 900 by 200 gives 1130 by 320, while 1400 by 500 is above the minimum and passes
// unchanged. A width that is no number, a negative height and missing keys all end at the minimum.
TEST_F(TradePanelTest, FloatSizeIsTheStoredSizeRaisedToTheMinimum)
{
    const struct {
        const char* settings;
        QSize size;
    } cases[] = {
        {"[IndentInfo]\nFloatWidth=900\nFloatHeight=200\n", {1130, 320}},
        {"[IndentInfo]\nFloatWidth=1400\nFloatHeight=500\n", {1400, 500}},
        {"[IndentInfo]\nFloatWidth=wide\nFloatHeight=-7\n", {1130, 320}},
        {"", {1130, 320}},
    };
    CDlgIndent& panel = Panel(kFloating);
    for (const auto& c : cases) {
        // The same panel serves all rows, so GetFloatSize must read the settings anew on each
        // call: the third row has to bring the panel back from 1400 by 500 to 1130 by 320.
        PutSettings(c.settings);
        panel.GetFloatSize();  // no floating window: no extra frame
        EXPECT_EQ(panel.size(), c.size) << c.settings;
    }
}

// The history the hub keeps, oldest first.
TradeNoticeItem Notice(int64_t time, const char* title, const char* text)
{
    TradeNoticeItem n;
    n.time = time;
    n.title = QString::fromUtf8(title);
    n.text = QString::fromUtf8(text);
    // The suffixes make each language's text different, so a cell shows which field it was filled
    // from: "second" must read "second-en" after a switch to English.
    n.titleTraditional = n.title + QStringLiteral("-tw");
    n.textTraditional = n.text + QStringLiteral("-tw");
    n.titleEnglish = n.title + QStringLiteral("-en");
    n.textEnglish = n.text + QStringLiteral("-en");
    return n;
}

// Adds the hub's part in notices to the deal rows fixture: it owns the history and reports each
// new notice to the views.
class PanelLifeTest : public DealRowsTest {
protected:
    void SetUp() override
    {
        DealRowsTest::SetUp();
        // The function hands out the address of history_, not a copy, so notices added later are
        // seen at the next rewrite without setting it again.
        panel_->SetNoticeHistory([this] { return &history_; });
    }
    void TearDown() override
    {
        // The close mode sits in the global trade data and would otherwise carry over into the
        // next test.
        GetTradeData()->Settings().closeMode = 0;
        DealRowsTest::TearDown();
    }
    // Both steps are needed: the views' call writes the new row, and the history is what a
    // language switch can rewrite the rows from.
    void AddNotice(const TradeNoticeItem& n)
    {
        history_.push_back(n);
        views_->OnTradeNotice(n);
    }
    std::deque<TradeNoticeItem> history_;
    static constexpr int N = CDlgIndent::kGridNotices;
};

TEST_F(PanelLifeTest, LanguageSwitchRewritesRowsHeadersAndNoticesInOrder)
{
    AddProduct(kGold, QStringLiteral("黄金"), QStringLiteral("黃金"), QStringLiteral("Gold"));
    AddPosition(1, "XAUUSD", 1, 2000);
    // Reason 1 is an opening one and goes to the deals grid only; reason 64 in the next deal goes
    // to both. The deals grid therefore holds two rows and today's profit one.
    Route(Deal(10, 1, 1, 2000, 1));
    Route(Deal(11, 64, 2, 1990, 1));  // stopped out
    AddNotice(Notice(1'700'000'000, "成交", "first"));
    AddNotice(Notice(1'700'000'100, "挂单", "second"));
    AddNotice({});  // no texts: a row of empty cells
    ASSERT_EQ(Rows(N), 3);
    // The newest notice is on top: the empty one is row 1, "second" row 2 and "first" row 3.
    EXPECT_EQ(Cell(N, 2, 2), QStringLiteral("second"));

    // Product names and resource texts follow two separate settings, and both must be in place
    // before ReloadTexts rewrites the cells.
    GetConfig()->m_nNameDisplay = 2;
    GetLangPublic()->SetLanguage(2);
    panel_->ReloadTexts();

    EXPECT_EQ(Cell(N, 0, 0), LoadTextRes(30060));
    EXPECT_EQ(Cell(P, 0, 0), LoadTextRes(29264));
    EXPECT_EQ(Cell(P, 1, 0), QStringLiteral("Gold"));
    EXPECT_EQ(Cell(P, 1, 1), LoadTextRes(23558));
    ASSERT_EQ(Rows(D), 2);
    EXPECT_EQ(Cell(D, 1, 0), QStringLiteral("11"));  // order kept, newest on top
    EXPECT_EQ(Cell(D, 1, 2), QStringLiteral("Gold"));
    EXPECT_EQ(Cell(D, 1, 10), LoadTextRes(15087));
    // Row 2 is deal 10, whose opening reason leaves this column empty, unlike the stopped-out deal
    // above it.
    EXPECT_EQ(Cell(D, 2, 10), QString());
    EXPECT_EQ(Cell(W, 1, 0), QStringLiteral("Gold"));
    const CtrlDll::CGridCtrl2& summary = Grid(CDlgIndent::kGridSummaryProfit);
    ASSERT_GT(summary.GetRowCount(), 2);
    EXPECT_EQ(summary.GetItemText(summary.GetRowCount() - 1, 0), LoadTextRes(31396));

    ASSERT_EQ(Rows(N), 3);
    EXPECT_EQ(Cell(N, 1, 2), QString());
    EXPECT_EQ(Cell(N, 2, 1), QStringLiteral("挂单-en"));
    EXPECT_EQ(Cell(N, 2, 2), QStringLiteral("second-en"));
    EXPECT_EQ(Cell(N, 3, 2), QStringLiteral("first-en"));
    EXPECT_EQ(views_->TradePanelCell(TradePanelGrid::RealTime, 2), QString());
}

// The gallery's live panel, rewritten in each language it draws.
TEST_F(PanelLifeTest, TheLivePanelRewrittenInAnotherLanguageShowsThatLanguage)
{
    AddProduct(kGold, QStringLiteral("黄金"), QStringLiteral("黃金"), QStringLiteral("Gold"));
    AddPosition(1, "XAUUSD", 1, 2000);
    GetConfig()->m_nNameDisplay = 2;
    GetLangPublic()->SetLanguage(2);
    panel_fixture::RewriteLivePanel(*panel_, *views_, store());
    // Still one row: the rewrite has to replace the position's row, not add a second one.
    ASSERT_EQ(Rows(P), 1);
    EXPECT_EQ(Cell(P, 0, 0), LoadTextRes(29264));
    EXPECT_EQ(Cell(P, 1, 0), QStringLiteral("Gold"));
}

// There are no positions here, so the row made by hand is the only content. If the switch rebuilt
// this summary, "kept" would be lost.
TEST_F(PanelLifeTest, LanguageSwitchLeavesSummariesOfEmptyListsAsTheyAre)
{
    CtrlDll::CGridCtrl2& summary = Grid(CDlgIndent::kGridSummaryPositions);
    const int row = summary.InsertRow(QStringLiteral("kept"));
    GetLangPublic()->SetLanguage(2);
    panel_->ReloadTexts();
    EXPECT_EQ(summary.GetItemText(row, 0), QStringLiteral("kept"));
}

TEST_F(PanelLifeTest, SettlementEmptiesOnlyTheDaysListsAndTimesFollowTheStore)
{
    AddProduct(kGold);
    QMR7_CHICANG_INDENT* position = AddPosition(1, "XAUUSD", 1, 2000);
    AddOrder(7, "XAUUSD", 1, 2, 1990);
    Route(Deal(10, 1, 1, 2000, 1));
    Route(Deal(11, 8, 2, 2010, 1));
    AddNotice(Notice(1'700'000'000, "成交", "first"));
    CtrlDll::CGridCtrl2& summary = Grid(CDlgIndent::kGridSummaryProfit);
    ASSERT_GT(summary.GetRowCount(), 1);

    // The pointer leads to the record inside the store, so this changes the store alone; the cell
    // follows when RedrawTimes reads it again.
    position->openTime = 1'700'123'456;  // as a new display time zone would show it
    views_->RedrawTimes();
    EXPECT_EQ(Cell(P, 1, 10), FormatDisplayTime(1'700'123'456));

    views_->ClearDayLists();
    EXPECT_EQ(Rows(D), 0);
    EXPECT_EQ(Rows(W), 0);
    EXPECT_EQ(summary.GetRowCount(), 1);
    EXPECT_EQ(Rows(P), 1);
    EXPECT_EQ(Rows(O), 1);
    EXPECT_EQ(Rows(N), 1);
    // The summary of deals outlives its list: it keeps rows below the header, while the profit
    // summary is down to the header alone.
    EXPECT_GT(Grid(CDlgIndent::kGridSummaryDeals).GetRowCount(), 1);
}

// The price is compared with a tolerance: 2000.0009 against 2000.00 is no move, 2000.01 is a rise.
// The profit has none, so 0.0001 already counts as a gain.
TEST_F(PanelLifeTest, ProfitsColourByTheirSignAndThePriceByItsMoveBeyondTheDigits)
{
    AddProduct(kGold);  // two digits: a move under 0.001 is no move
    AddPosition(1, "XAUUSD", 1, 2000);
    const struct {
        const char *profit, *open, *now;
        COLORREF profitColour, priceColour;
    } cases[] = {
        {"0.00", "2000.00", "2000.0009", GetChangeColor(0), GetChangeColor(0)},
        {"0.0001", "2000.00", "2000.01", GetChangeColor(1), GetChangeColor(1)},
        {"-0.0001", "2000.00", "1999.99", GetChangeColor(-1), GetChangeColor(-1)},
    };
    for (const auto& c : cases) {
        CtrlDll::CGridCtrl2& grid = Grid(P);
        // Only the cell texts change here, not the store, so the colours must come from the texts
        // in columns 9, 3 and 4.
        grid.SetItemText(1, 9, QString::fromLatin1(c.profit));
        grid.SetItemText(1, 3, QString::fromLatin1(c.open));
        grid.SetItemText(1, 4, QString::fromLatin1(c.now));
        panel_->RecolorProfitCells();
        EXPECT_EQ(Colour(P, 1, 9), c.profitColour) << c.profit;
        EXPECT_EQ(Colour(P, 1, 4), c.priceColour) << c.now;
    }
}

// What the panel posts to the hub.
class RecordingHub : public platform::MessageWindow<QObject> {
public:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        // Keeps each message as notice code and value in order of arrival, so a test can check the
        // number of messages too.
        received.push_back({static_cast<int>(m.wParam), static_cast<int64_t>(m.lParam)});
        return 0;
    }
    std::vector<std::pair<int, int64_t>> received;
};

// The id leads to the symbol's name, the name to the product, and the product to the quote code
// that is sent: 77, XAUUSD, then the code id of XAU. Id 78 stops at the first step and sends
// nothing.
TEST_F(PanelLifeTest, AnUpdatedSymbolSendsItsProductsQuoteAgainAndOnlyAKnownOne)
{
    AddProduct(kGold);
    QMR7_DATA_SYMBOL symbol;
    symbol.id = 77;
    symbol.Name = QStringLiteral("XAUUSD");
    GetInterfaceSymbol()->Clear();
    GetInterfaceSymbol()->Add(symbol);
    RecordingHub hub;
    panel_->SetHubWindow(&hub);
    for (int64_t id : {77, 78}) {  // 78: no such symbol
        platform::SendWindowMessage(panel_.get(), platform::msg::Notify, platform::notice::TradeSymbolUpdated, id);
        // The panel posts its message to the hub, so the queue must run before the recording is
        // checked.
        QApplication::processEvents();
    }
    ASSERT_EQ(hub.received.size(), 1u);
    EXPECT_EQ(hub.received[0].first, platform::notice::QuoteChanged);
    EXPECT_EQ(hub.received[0].second, CodeId(kGold.source));
    GetInterfaceSymbol()->Clear();
}

TEST_F(PanelLifeTest, CloseTipIsOnOverTheCurrentPriceColumnOnlyWithAQuickCloseMode)
{
    AddProduct(kGold);
    AddPosition(1, "XAUUSD", 1, 2000);
    CtrlDll::CGridCtrl2& grid = Grid(P);
    CDialogToolTip* tip = ToolTipFor(&grid);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->Text(), CDlgIndent::CloseModeCaption());
    // Sends a move three pixels inside the cell straight to the grid, so the real pointer plays no
    // part. A failed ASSERT in here leaves only the lambda, not the test.
    const auto moveTo = [&](int row, int col) {
        paint::Rect r;
        ASSERT_TRUE(grid.GetCellRect(row, col, r));
        const QPointF p(r.left + 3, r.top + 3);
        QMouseEvent move(QEvent::MouseMove, p, grid.mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&grid, &move);
    };
    // The tip needs a mode other than 0, column 4 and a data row together; row 0 is the header and
    // keeps it off.
    const struct {
        int closeMode, row, col;
        bool active;
    } cases[] = {
        {1, 1, 4, true}, {1, 1, 3, false}, {1, 0, 4, false}, {0, 1, 4, false}, {2, 1, 4, true},
    };
    for (const auto& c : cases) {
        GetTradeData()->Settings().closeMode = c.closeMode;
        // The last two cases aim at the same cell, so without this step the pointer would not
        // enter it anew after the mode changed.
        moveTo(1, 0);  // out of the range first
        moveTo(c.row, c.col);
        EXPECT_EQ(tip->IsActive(), c.active) << c.closeMode << " " << c.row << "," << c.col;
    }
    // The last case leaves the tip on, so only the leave event can account for it being off
    // afterwards.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&grid, &leave);
    EXPECT_FALSE(tip->IsActive());
}

}  // namespace
