// The chart view over a real bar store: its modes, products, layout, page
// record, refresh and habits, with intraday panes that record their calls.
#include "chart/kline/chart_view.h"

#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "data/data_settings.h"
#include "data/market_data_interface.h"
#include "data/price_format.h"
#include "chart_view_fixture.h"
#include "platform/notice_codes.h"
#include "shell/business_wnd.h"
#include "shell/main_view.h"
#include "shell/placeholder_views.h"
#include "trade/store/trade_data.h"
#include "ui/controls/png_button.h"

#include <QCoreApplication>
#include <QTest>
#include <QKeyEvent>
#include <QStringList>
#include <QWidget>

namespace {

using namespace kline_chart_test;
using namespace chart_view_test;

using ChartViewTest = ChartViewTestOn<KLineChartTest>;

TEST_F(ChartViewTest, ModeTable)
{
    CKLineView& v = MakeView();
    EXPECT_EQ(v.Mode(), -1);
    v.SetProduct(kGold, 0x010203, -1, false);
    EXPECT_EQ(v.Mode(), 0);  // a fresh view enters the K-line mode
    EXPECT_EQ(v.Host()->GetFocusWnd(), &v.KLine());

    m_panes.calls.clear();
    v.SwitchMode(0);  // the same mode does nothing
    EXPECT_TRUE(m_panes.calls.isEmpty());
    EXPECT_EQ(v.PreviousMode(), -1);

    v.SwitchMode(1);
    EXPECT_TRUE(m_panes.calls.contains(QStringLiteral("fs active 1")));
    EXPECT_EQ(v.Host()->GetFocusWnd(), &v.FenShi());
    v.OnViewCommand(CKLineView::kCmdBack);  // back to the K-line chart
    EXPECT_EQ(v.Mode(), 0);
    EXPECT_TRUE(m_parent.pageCommands.empty());
    v.OnViewCommand(CKLineView::kCmdBack);  // nothing to go back to: the main view is asked
    Flush();
    EXPECT_EQ(m_parent.pageCommands, std::vector<int>{page_cmd::Back});

    // After the full tick list the step back leaves the view. The list
    // shows only in its mode.
    v.SwitchMode(4);
    EXPECT_TRUE(v.Host()->IsVirtualWndVisible(&v.FullTickList()));
    EXPECT_FALSE(v.Host()->IsVirtualWndVisible(&v.KLine()));
    v.SwitchMode(2);
    EXPECT_FALSE(v.Host()->IsVirtualWndVisible(&v.FullTickList()));
    EXPECT_TRUE(v.Host()->IsVirtualWndVisible(&v.Tick()));
    EXPECT_EQ(v.PreviousMode(), -1);
    v.OnViewCommand(CKLineView::kCmdBack);
    Flush();
    EXPECT_EQ(v.Mode(), 2);
    EXPECT_EQ(m_parent.pageCommands.size(), 2u);

    // A chart's Escape (ToggleMode(0)) only returns, never leaves.
    v.SwitchMode(1);
    v.ToggleMode(0);
    EXPECT_EQ(v.Mode(), 2);
    v.ToggleMode(0);
    Flush();
    EXPECT_EQ(v.Mode(), 2);
    EXPECT_EQ(m_parent.pageCommands.size(), 2u);
}

// A view opened straight in another mode used to leave the K-line chart
// shown under it, its loading picture in the middle of the other chart.
TEST_F(ChartViewTest, OnlyTheChartOfTheFirstModeIsShownAndOnlyItLoads)
{
    struct Case {
        int mode;
        bool kline, fenShi, tick;
    } cases[] = {{0, true, false, false}, {1, false, true, false}, {2, false, false, true}, {4, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        delete m_view;
        CKLineView& v = OpenView(kCopper, c.mode);  // no bars: the K-line chart waits
        CVirtualScreen& host = *v.Host();
        EXPECT_EQ(host.IsVirtualWndVisible(&v.KLine()), c.kline);
        EXPECT_EQ(host.IsVirtualWndVisible(&v.FenShi()), c.fenShi);
        EXPECT_EQ(host.IsVirtualWndVisible(&v.Tick()), c.tick);
        EXPECT_EQ(v.KLine().m_loading.IsPlaying(), c.kline);
        v.SwitchMode(0);  // back on the K-line chart it waits again
        EXPECT_TRUE(host.IsVirtualWndVisible(&v.KLine()));
        EXPECT_TRUE(v.KLine().m_loading.IsPlaying());
    }
}

TEST_F(ChartViewTest, EnterCyclesKLineTimeSharingOfTheCursorDayTickKLine)
{
    CKLineView& v = OpenView();
    m_panes.calls.clear();
    v.ToggleMode(1);
    EXPECT_EQ(v.Mode(), 1);
    // No cross cursor: the time-sharing chart shows the latest day.
    ASSERT_FALSE(m_panes.calls.isEmpty());
    EXPECT_EQ(m_panes.calls.first(), QStringLiteral("fs day 0"));
    v.ToggleMode(1);
    EXPECT_EQ(v.Mode(), 2);
    v.ToggleMode(1);
    EXPECT_EQ(v.Mode(), 0);
    v.SwitchMode(4);
    v.ToggleMode(1);
    EXPECT_EQ(v.Mode(), 4);
}

TEST_F(ChartViewTest, ProductsSubscriptionAndLastDestroyedView)
{
    CKLineView& v = OpenView(kGold);
    CSubscribeManager& subs = GetDataInterface()->Subscriptions();
    EXPECT_EQ(subs.RefCount(kGold), 1);
    v.SetProduct(kGold, 0x010203, -1, true);  // already subscribed: not again
    EXPECT_EQ(subs.RefCount(kGold), 1);
    v.SetProduct(kSilver, 0x010203, -1, false);
    EXPECT_EQ(subs.RefCount(kGold), 0);
    EXPECT_EQ(subs.RefCount(kSilver), 1);
    v.SetPeriod(2, 0);

    delete m_view;  // its product and period are kept for the next view
    m_view = nullptr;
    EXPECT_EQ(subs.RefCount(kSilver), 0);
    CKLineView& next = MakeView();
    next.InitProduct(kGold, 0x010203, -1);
    EXPECT_EQ(next.ShownCode(), kSilver);
    EXPECT_EQ(next.Period(), 2);
    EXPECT_EQ(next.Mode(), 0);
    EXPECT_EQ(subs.RefCount(kSilver), 0);  // InitProduct does not subscribe
}

TEST_F(ChartViewTest, NextProductSkipsUnlistedAndStopsOnTheStart)
{
    CFenLei& list = GetData()->FenLei();
    for (int32_t code : {kGold, kSilver, kCopper})
        list.SaveOneStock(0x010203, QStringLiteral("C%1").arg(code), code);
    CKLineView& v = OpenView(kGold);

    // Nothing listed in the trade store: one pass, back on the start.
    v.NextProduct(1);
    EXPECT_EQ(v.ShownCode(), kGold);

    auto product = std::make_unique<TradeProduct>();
    product->source = CodeIdToString(kCopper).toStdString();
    GetTradeData()->AddProduct(std::move(product));
    v.NextProduct(1);  // silver is skipped
    EXPECT_EQ(v.ShownCode(), kCopper);
    GetTradeData()->ClearProducts();
}

TEST_F(ChartViewTest, WithdrawnSoleProductShowsTheDefaultAndLinks)
{
    SetDataSettingsForTesting([] {
        DataSettings s;
        s.firstQueryId = kSilver;
        return s;
    }());
    GetData()->FenLei().SaveOneStock(0x010203, QStringLiteral("C%1").arg(kGold), kGold);
    // A closed view left the withdrawn product as the one a new view shows.
    delete &OpenView(kGold);
    CKLineView& v = OpenView(kGold);
    v.m_bLinked = 0;
    CSubscribeManager& subs = GetDataInterface()->Subscriptions();
    v.OnDataUpdate(platform::notice::SymbolRemoved, kGold + 1);  // another product: nothing
    EXPECT_EQ(v.ShownCode(), kGold);
    v.OnDataUpdate(platform::notice::SymbolRemoved, kGold);
    const int32_t first = GetData()->Dict().GetFirstQueryCode();
    EXPECT_EQ(v.ShownCode(), first);
    EXPECT_NE(v.ShownCode(), kGold);
    EXPECT_EQ(v.m_bLinked, 1);
    // The view's subscription moves to what it shows.
    EXPECT_EQ(subs.RefCount(kGold), 0);
    EXPECT_EQ(subs.RefCount(first), 1);
}

TEST_F(ChartViewTest, LayoutOverStripsTitleAndInformationBarOptions)
{
    struct Case {
        const char* name;
        int infoBar, leftBar, title, strip, mode;
        paint::Rect charts, stripRect, titleRect;
    } cases[] = {
        {"bar on the left", 1, 1, 1, 1, 0, {1, 25, 801, 482}, {1, 483, 801, 500}, {1, 0, 801, 24}},
        {"bar on the left, full tick list", 1, 1, 1, 1, 4, {1, 25, 801, 482}, {1, 483, 801, 500}, {0, 0, 800, 24}},
        {"no bar", 0, 1, 1, 1, 0, {0, 25, 800, 484}, {0, 483, 800, 500}, {0, 0, 800, 24}},
        {"no title strip", 0, 0, 0, 1, 0, {0, 0, 800, 483}, {0, 483, 800, 500}, {0, 0, 800, 24}},
        {"no indicator strip", 0, 0, 1, 0, 0, {0, 25, 800, 501}, {0, 483, 800, 500}, {0, 0, 800, 24}},
    };
    CKLineView& v = OpenView();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GetConfig()->SetDisplayOption(279, c.infoBar);
        GetConfig()->SetDisplayOption(280, c.leftBar);
        GetConfig()->SetDisplayOption(298, c.strip);
        v.m_bTitleStrip = c.title;
        v.SwitchMode(c.mode);
        v.RecalcLayout();
        CVirtualScreen& host = *v.Host();
        EXPECT_EQ(host.geometry(), QRect(1, 1, 800, 500));
        EXPECT_EQ(host.GetVirtualWndRect(&v.KLine()), c.charts);
        EXPECT_EQ(host.GetVirtualWndRect(&v.Tick()), c.charts);
        EXPECT_EQ(host.GetVirtualWndRect(&v.IndicatorStrip()), c.stripRect);
        EXPECT_EQ(host.GetVirtualWndRect(&v.TitleStrip()), c.titleRect);
        EXPECT_EQ(host.GetVirtualWndRect(&v.FullTickList()), paint::Rect(0, c.title ? 25 : 0, 800, 500));
        if (c.mode != 4)
            EXPECT_EQ(host.IsVirtualWndVisible(&v.IndicatorStrip()), c.strip != 0);
    }
}

TEST_F(ChartViewTest, PageRecordRoundTripIntoAFreshView)
{
    CKLineView& v = OpenView(kSilver);
    v.SetPeriod(2, 0);
    v.m_nListKind = 255;
    v.m_strBlockName = QStringLiteral("metals");
    static_cast<RecordingIntradayPane&>(v.FenShi()).state = "fs-1";
    static_cast<RecordingIntradayPane&>(v.Tick()).state = "tick-1";
    v.SwitchMode(2);
    PageParamPtr record = v.GetPageParam();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->TotalSize(), record->Size());
    EXPECT_EQ(v.Size(), record->Size() + 1);

    delete m_view;
    m_view = nullptr;
    m_panes.calls.clear();
    CKLineView& fresh = MakeView();
    fresh.SetPageParam(record.get());
    EXPECT_EQ(fresh.ShownCode(), kSilver);
    EXPECT_EQ(fresh.Mode(), 2);
    EXPECT_EQ(fresh.Period(), 2);
    EXPECT_EQ(fresh.m_nListKind, 255);
    EXPECT_EQ(fresh.m_strBlockName, QStringLiteral("metals"));
    EXPECT_TRUE(m_panes.calls.contains(QStringLiteral("fs load fs-1")));
    EXPECT_TRUE(m_panes.calls.contains(QStringLiteral("tick load tick-1")));
    EXPECT_TRUE(m_panes.calls.contains(QStringLiteral("tick default state")));
    EXPECT_TRUE(m_panes.calls.contains(QStringLiteral("fs product %1 1").arg(kSilver)));  // drawings kept
}

TEST_F(ChartViewTest, PageRecordsOfOtherWriters)
{
    CKLineView& v = OpenView(kGold, 1);
    v.m_bInfoBar = 0;  // the defaults would differ from the view's flags
    v.m_bTitleStrip = 0;

    // Another subsystem's record: every field "keep", a product.
    PageParamPtr keep = ChartPageParam::Make(-1);
    ChartPageParam::SetProduct(*keep, kSilver, 0x010203);
    keep->WriteI32(ChartPageParam::kFromList, -1);
    keep->WriteI32(ChartPageParam::kOffset116, -1);
    keep->WriteI32(ChartPageParam::kOffset120, -1);
    m_panes.calls.clear();
    v.SetPageParam(keep.get());
    EXPECT_EQ(v.ShownCode(), kSilver);
    EXPECT_EQ(v.Mode(), 1);
    EXPECT_EQ(v.m_bInfoBar, 0);
    EXPECT_EQ(v.m_bTitleStrip, 0);
    EXPECT_TRUE(m_panes.calls.contains(QStringLiteral("fs product %1 0").arg(kSilver)));  // total 124: no drawings kept

    // Kind 0: the dictionary's default product in the K-line mode.
    PageParamPtr empty = PageParam::Make(0, 124);
    v.SetPageParam(empty.get());
    EXPECT_EQ(v.ShownCode(), GetData()->Dict().GetFirstQueryCode());
    EXPECT_EQ(v.Mode(), 0);

    // Only a K-line snapshot: the intraday charts keep theirs.
    v.SetProduct(kGold, 0x010203, 0, false);
    PageParamPtr own = v.GetPageParam();
    own->Resize(128 + own->ReadI32(124));
    m_panes.calls.clear();
    v.SetPageParam(own.get());
    EXPECT_FALSE(m_panes.calls.join(QLatin1Char(',')).contains(QStringLiteral("load")));
    EXPECT_EQ(v.ShownCode(), kGold);
}

TEST_F(ChartViewTest, RefreshClearsTheBarsOnceInFiveSeconds)
{
    static uint32_t now = 100000;
    IBusinessWnd::SetTickSourceForTesting([] { return now; });
    CKLineView& v = OpenView();
    now += 5000;  // the base counts from the view's construction
    const size_t requests = m_requests.klines.size();
    EXPECT_EQ(v.CanRefresh(), 1);
    ASSERT_EQ(m_requests.clears.size(), 1u);
    EXPECT_EQ(m_requests.clears[0].codeId, uint32_t(kGold));
    EXPECT_GT(m_requests.klines.size(), requests);  // the bars asked for again
    now += 4999;
    EXPECT_EQ(v.CanRefresh(), 0);
    EXPECT_EQ(m_requests.clears.size(), 1u);
    now += 1;
    EXPECT_EQ(v.CanRefresh(), 1);
    IBusinessWnd::SetTickSourceForTesting(nullptr);
}

TEST_F(ChartViewTest, ARefreshInTheFirstFiveSecondsRunsWhenTheyAreOver)
{
    static uint32_t now = 100000;
    IBusinessWnd::SetTickSourceForTesting([] { return now; });
    CKLineView& v = OpenView();
    now += 1000;
    EXPECT_EQ(v.CanRefresh(), 0);
    EXPECT_TRUE(m_requests.clears.empty());
    ASSERT_TRUE(v.m_deferredRefresh.isActive());
    EXPECT_LE(v.m_deferredRefresh.interval(), int(IBusinessWnd::kRefreshIntervalMs));
    EXPECT_EQ(v.CanRefresh(), 0);  // asked again: still one refresh waits
    now += 4000;
    v.m_deferredRefresh.start(0);  // the wait is over
    QTRY_COMPARE(m_requests.clears.size(), 1u);
    EXPECT_FALSE(v.m_deferredRefresh.isActive());
    // Once a refresh ran, one too early is dropped as before.
    now += 10;
    EXPECT_EQ(v.CanRefresh(), 0);
    EXPECT_FALSE(v.m_deferredRefresh.isActive());
    IBusinessWnd::SetTickSourceForTesting(nullptr);
}

TEST_F(ChartViewTest, ADictionaryRebuildReachesTheProductButtonOfEveryView)
{
    CKLineView& first = OpenView();
    auto second = std::make_unique<CKLineView>();
    second->Create(&m_parent, QRect(0, 0, 802, 502));
    second->SetProduct(kGold, 0x010203, 0, false);
    Flush();
    auto symbols = kline_records::Symbols(kGold, 3);
    for (SymbolInfo& s : symbols) {
        s.companyMask = 1;
        for (QString& name : s.names)
            name = QStringLiteral("R") + s.code;
    }
    GetData()->Dict().SetSymbols(symbols);
    GetData()->Dict().NotifyObservers(platform::notice::DictionaryRebuilt, 0);
    Flush();
    const QString renamed = QStringLiteral("R") + symbols[0].code;
    EXPECT_EQ(first.TitleStrip().Button(CTitleWnd::kIdProduct)->windowTitle(), renamed);
    EXPECT_EQ(second->TitleStrip().Button(CTitleWnd::kIdProduct)->windowTitle(), renamed);
}

TEST_F(ChartViewTest, SlotHabitsRestoredAfterCreation)
{
    CUserUsageHabit* habits = GetUserUsageHabit();
    habits->SetChartValue(1, QStringLiteral("MinuteType"), 13);
    habits->SetChartValue(1, QStringLiteral("OverlayID"), kSilver);
    CKLineView& v = OpenView(kGold);
    Flush();  // the posted restore
    EXPECT_EQ(v.Mode(), 2);  // through the title strip's tick button
    ASSERT_EQ(v.KLine().m_overlays.size(), 1u);
    EXPECT_EQ(v.KLine().m_overlays[0]->codeId, kSilver);
    v.OnRestoreChartHabits();  // an overlay is set once
    EXPECT_EQ(v.KLine().m_overlays.size(), 1u);

    for (int bad : {0, 15, -3}) {
        habits->SetChartValue(1, QStringLiteral("MinuteType"), bad);
        v.SwitchMode(1);
        v.OnRestoreChartHabits();
        EXPECT_EQ(v.Mode(), 1) << bad;
    }
}

TEST_F(ChartViewTest, NoticesReachThePanes)
{
    CKLineView& v = OpenView(kGold, 1);
    m_panes.calls.clear();
    v.OnDataUpdate(9999, kGold);  // unknown: nothing
    v.OnDataUpdate(platform::notice::DayDataCleared, 0);
    EXPECT_EQ(m_panes.calls, QStringList{QStringLiteral("fs active 1")});
}

}  // namespace

namespace {

TEST_F(ChartViewTest, IndentButtonsRestoreAMaximisedPaneFirstThenToggleTheSidePanes)
{
    CMainView main;
    auto* quotes = new PlaceholderQuoteList;
    auto* ticks = new PlaceholderTickList;
    auto* maximised = new PlaceholderChartView;
    ASSERT_TRUE(maximised->Create(&main, QRect(0, 0, 100, 100)));
    main.Layout().m_pQuoteList = quotes;
    main.Layout().m_pTickList = ticks;
    main.Layout().m_pMaxWnd = maximised;
    CKLineView& v = OpenView();
    const auto shown = [] {
        return GetUserUsageHabit()->ReadInt(QStringLiteral("MainGrid"), QStringLiteral("FenbiViewShow"), -1);
    };

    v.OnTitleStripMessage(CTitleWnd::kMsgIndentLeft, 0);  // restores the maximised pane only
    EXPECT_FALSE(quotes->m_bCollapsed);
    main.Layout().m_pMaxWnd = nullptr;

    v.OnTitleStripMessage(CTitleWnd::kMsgIndentRight, 0);
    EXPECT_TRUE(ticks->m_bCollapsed);
    EXPECT_EQ(shown(), 0);
    v.OnTitleStripMessage(CTitleWnd::kMsgIndentRight, 0);
    EXPECT_FALSE(ticks->m_bCollapsed);
    EXPECT_EQ(shown(), 1);
    EXPECT_FALSE(quotes->m_bCollapsed);
    delete maximised;
    delete quotes;
    delete ticks;
}

}  // namespace

namespace {

// Keys pressed on the host reach the focused chart; Escape never leaves the view.
TEST_F(ChartViewTest, HostKeysReachTheFocusedChart)
{
    CKLineView& v = OpenView();
    const auto press = [&](Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(v.Host(), &event);
        Flush();
    };
    v.SwitchMode(1);
    v.SwitchMode(0);
    ASSERT_EQ(v.Host()->GetFocusWnd(), &v.KLine());
    press(Qt::Key_Escape);  // the K-line chart goes back to the time-sharing chart
    EXPECT_EQ(v.Mode(), 1);
    press(Qt::Key_Escape);  // nothing more to go back to
    EXPECT_EQ(v.Mode(), 1);
    EXPECT_TRUE(m_parent.pageCommands.empty());
    v.SwitchMode(0);
    press(Qt::Key_Return);  // Enter: the time-sharing chart
    EXPECT_EQ(v.Mode(), 1);
}

}  // namespace
