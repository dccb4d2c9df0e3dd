// The chart view's context menus as a right click shows them: each mode's
// items, texts and check marks, where a choice goes, and when none shows.
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/gui/morante_app.h"
#include "app/lang/lang_public.h"
#include "chart/kline/chart_view.h"
#include "chart_view_fixture.h"
#include "data/market_stores.h"
#include "formula/records/formular_content.h"
#include "kline_formula_list_fixture.h"
#include "ui/controls/popup_menu.h"

#include <set>

namespace {

using namespace kline_chart_test;
using namespace chart_view_test;

// One line per item: "id text" with " [x]" when checked, "-", "> caption".
// Popups of the first popup show their items indented; deeper popups (the
// indicator groups the shell's builders fill) only their captions.
void MenuLines(const CPopupMenu& menu, int depth, QStringList& out)
{
    // Two blanks per level, so an item of a first-level popup reads "  33233 K线图", just as the
    // expected lists below spell it.
    const QString indent(2 * depth, QLatin1Char(' '));
    for (int i = 0; i < menu.ItemCount(); ++i) {
        const CPopupMenu::Item* item = menu.ItemAt(i);
        if (item->kind == CPopupMenu::Item::Separator) {
            out << indent + QLatin1Char('-');
        } else if (item->kind == CPopupMenu::Item::Popup) {
            out << indent + QStringLiteral("> ") + item->text;
            // Only the top level descends, so recursion ends at depth 1. A popup found there has
            // printed its caption by now and its items stay out, which keeps the expected lists
            // independent of the formulas installed.
            if (depth == 0 && item->sub)
                MenuLines(*item->sub, 1, out);
        } else {
            // The id goes in first and the text and mark together in one call, so a text that
            // itself holds a percent sign and a digit is not taken for a place marker.
            out << indent + QStringLiteral("%1 %2%3").arg(item->id).arg(item->text, item->checked ? QStringLiteral(" [x]") : QString());
        }
    }
}

QStringList MenuLines(const CPopupMenu& menu)
{
    QStringList out;
    MenuLines(menu, 0, out);
    return out;
}

// Unlike MenuLines this goes down through all levels. The result is one flat set, so it tells
// which ids are checked but not in which popup, and an id checked twice counts once. Callers who
// care about the place pass just the popup they mean.
std::set<int> CheckedIds(const CPopupMenu& menu)
{
    std::set<int> ids;
    for (int i = 0; i < menu.ItemCount(); ++i) {
        const CPopupMenu::Item* item = menu.ItemAt(i);
        if (item->checked)
            ids.insert(item->id);
        if (item->sub)
            ids.merge(CheckedIds(*item->sub));
    }
    return ids;
}

// Comparing one joined text makes the order of the items count as well as their wording.
QString Joined(const QStringList& lines) { return lines.join(QLatin1Char('\n')); }

// Runs the view on the formula list fixture and guards the process-wide state the menus read: the
// habit's chart mode, the adjust mode, three display options and the two intraday indicator lists.
// Tests may change these freely, but a test that changes other globals has to put them back
// itself.
class ChartViewContextMenuTest : public ChartViewTestOn<KLineFormulaListTest> {
protected:
    void SetUp() override
    {
        ChartViewTestOn<KLineFormulaListTest>::SetUp();
        // The expected item texts are literals, so the language has to be fixed before a menu is
        // built.
        GetLangPublic()->SetLanguage(0);
        // The installation's formulas are the system's.
        GetData()->KLineData().ForEachFormular([](CFormularContent& f) { f.fixed.isSystem = 1; });
        // These are read before the assignment at the end of SetUp and before any test body runs;
        // saved later, the tests' own values would be restored.
        m_savedHabit = GetUserUsageHabit()->m_nChartMode;
        m_savedAdjust = GetConfig()->m_nAdjustMode;
        m_savedLists = {g_lstFenShiIndicators, g_lstTickIndicators};
        for (int option : {292, 295, 296})
            m_savedOptions.push_back(GetConfig()->DisplayOption(option));
        // Mode 1 is what checks 8007 in kLayoutAndStrip: the layout items are 8006 plus the mode.
        GetUserUsageHabit()->m_nChartMode = 1;
    }
    void TearDown() override
    {
        // The hook is static and outlives a test, so it is dropped here in case a test ended
        // before clearing it.
        CPopupMenu::SetTrackHookForTesting({});
        GetUserUsageHabit()->m_nChartMode = m_savedHabit;
        GetConfig()->m_nAdjustMode = m_savedAdjust;
        g_lstFenShiIndicators = m_savedLists[0];
        g_lstTickIndicators = m_savedLists[1];
        // The ids must stand in the same order as in SetUp, because the saved values carry no id
        // of their own.
        for (size_t i = 0; i < m_savedOptions.size(); ++i)
            GetConfig()->SetDisplayOption(std::array{292, 295, 296}[i], m_savedOptions[i]);
        ChartViewTestOn<KLineFormulaListTest>::TearDown();
    }
    // The menu a right click tracks (null when none is shown) and the id it
    // chooses.
    std::unique_ptr<CPopupMenu> RightClick(CKLineView& v, int choose = 0)
    {
        // Stays null unless the view really tracks a menu, which is how the tests see that none
        // was shown.
        std::unique_ptr<CPopupMenu> shown;
        CPopupMenu::SetTrackHookForTesting([&](const CPopupMenu& menu) {
            // The hook only borrows the menu, so a deep look at it after ShowContextMenu returns
            // needs a copy.
            shown = menu.Clone();
            // Handed back as the id the user picked. With the default 0 a test only looks at the
            // menu.
            return choose;
        });
        v.ShowContextMenu(QPoint(5, 5));
        // The lambda refers to locals of this method and must not stay installed once they are
        // gone.
        CPopupMenu::SetTrackHookForTesting({});
        return shown;
    }

    int m_savedHabit = 0;
    int m_savedAdjust = 0;
    std::vector<QStringList> m_savedLists;
    std::vector<int> m_savedOptions;
};

// The shared tail of the three charts' menus.
const QStringList kLayoutAndStrip = {"> 图表布局", "  8006 单图", "  8007 双图 [x]", "  8008 四图", "50232 指标栏 [x]"};
const QStringList kPaneCounts = {"> 窗口数", "  33324 一图组合", "  33325 图组合+1", "  33326 图组合+2",
                                 "  33327 图组合+3", "  33328 图组合+4"};

// The caption sits at index 0, so the pane count is itself the index of its line: 3 marks "  33326
// 图组合+2". Valid counts are 1 to 5.
QStringList PaneCountsChecking(int panes)
{
    QStringList lines = kPaneCounts;
    lines[panes] += QStringLiteral(" [x]");
    return lines;
}

TEST_F(ChartViewContextMenuTest, KLineMenuIsTheOutcomeWithTheChartsState)
{
    CKLineView& v = OpenView();
    CKLineWnd& k = v.KLine();
    // Set through the chart's own method and confirmed first, since the count decides which 窗口数
    // item is expected; the plain fields below need no such check.
    k.SetPaneCount(3);
    ASSERT_EQ(k.GetPaneCount(), 3);
    // Style values follow the order of the items, not their ids: 3 is the fourth item, 33480, and
    // 0 the first, 33471.
    k.m_nChartStyle = 3;
    k.m_nPeriod = 16;
    k.m_nCoordinateType = 1;
    k.m_bReverseAxis = 1;
    k.m_bIndicatorOverlay = 1;
    GetConfig()->m_nAdjustMode = 1;
    // Option 295 goes with 8001, 296 with 8002 and 292 with 8003. Giving 295 and 296 opposite
    // values here, and swapping them in the second half, shows that the two items do not share a
    // state.
    GetConfig()->SetDisplayOption(295, 1);
    GetConfig()->SetDisplayOption(296, 0);
    GetConfig()->SetDisplayOption(292, 1);
    v.OrderLines().SetShowTradeLines(1);

    const std::unique_ptr<CPopupMenu> menu = RightClick(v);
    ASSERT_NE(menu, nullptr);
    const QStringList expected = QStringList{
        "8000 下单", "33688 加入自选", "33244 切换品种", "-",
        "> 切换视图", "  33233 K线图 [x]", "  33232 分时图", "  33231 分笔图", "  33229 报价列表", "  33237 全屏显示",
        "> 复权", "  33245 不复权", "  33246 前复权 [x]", "  33247 后复权", "  -", "  33249 复权设置",
        "> 叠加品种", "  33362 叠加品种", "  33363 取消叠加 [x]",
        "> 坐标", "  33365 普通坐标", "  33370 百分比坐标 [x]", "  -", "  33371 坐标反转 [x]", "  33373 副图坐标反转",
        "> 周期", "  32891 1分钟", "  32890 5分钟", "  32889 15分钟", "  32888 30分钟", "  32892 60分钟",
        "  32896 日线", "  32897 周线", "  32898 月线", "  32899 自定义周期 [x]",
        "> 图表样式", "  33471 K线图", "  33472 美国线", "  33473 宝塔线", "  33480 开盘价线 [x]", "  33474 收盘价线",
        "  33478 最高价线", "  33477 最低价线",
        "> 选择指标", "  > 主图指标", "  > 副图指标", "  > 常用指标", "  > " + LoadLangString(4172),
        "-", "33267 指标叠加 [x]", "32919 参考线", "-"}
        + PaneCountsChecking(3) + kLayoutAndStrip
        + QStringList{"8001 阴线空心 [x]", "8002 阳线实心", "8003 曲线抗锯齿 [x]", "8004 显示交易线 [x]"};
    EXPECT_EQ(Joined(MenuLines(*menu)), Joined(expected));
    // The title strip reads the indicator choice at the same place.
    EXPECT_EQ(menu->TextAt(CTitleWnd::kIndicatorPopupKLine), LoadLangString(69157));
    // The lines above show just the captions of the indicator groups, so this is the check that
    // the first group has been filled at all.
    EXPECT_GT(menu->SubMenu(CTitleWnd::kIndicatorPopupKLine)->SubMenu(0)->ItemCount(), 0);

    // Another state checks other items; the view's strips and linkage too.
    k.SetOverlayProduct(kSilver);  // the percent axis
    // An overlay must exist for the check to move from 33363 to 33362 in the set below.
    ASSERT_FALSE(k.m_overlays.empty());
    k.SetPaneCount(1);
    k.m_nChartStyle = 0;
    // Assigned after the overlay is added, so that it overrides the axis the overlay brought along
    // and 33365 is checked instead of 33370.
    k.m_nCoordinateType = 0;
    k.m_bReverseAxis = 0;
    k.m_bReverseSubPanes = 1;
    k.m_bIndicatorOverlay = 0;
    GetConfig()->m_nAdjustMode = 2;
    GetConfig()->SetDisplayOption(295, 0);
    GetConfig()->SetDisplayOption(296, 1);
    GetConfig()->SetDisplayOption(292, 0);
    v.OrderLines().SetShowTradeLines(0);
    v.m_bIndicatorStrip = 0;
    GetUserUsageHabit()->m_nChartMode = 7;  // no layout of its own
    // The period is still 16 from the first half, hence 32899. No id from 8006 to 8008 and no
    // 50232 appears, because of the mode 7 and the hidden strip.
    EXPECT_EQ(CheckedIds(*RightClick(v)),
              (std::set<int>{33233, 33247, 33362, 33365, 33373, 32899, 33471, 33324, 8002}));
}

TEST_F(ChartViewContextMenuTest, KLinePeriodCheck)
{
    CKLineView& v = OpenView();
    const struct {
        int period;
        int checked;  // 0: none (the menu has no item for it)
    } cases[] = {{35, 32891}, {1, 32890}, {2, 32889}, {3, 32888}, {4, 32892}, {5, 32896}, {6, 32897},
                 {7, 32898},  {15, 32899}, {17, 32899}, {36, 0},    {38, 0},    {8, 0}};
    // Period values do not run along with the ids: 35 is the one-minute item 32891, while 1 is the
    // five-minute item 32890. Both 15 and 17 fall to the custom item 32899.
    for (const auto& c : cases) {
        v.KLine().m_nPeriod = c.period;
        const std::unique_ptr<CPopupMenu> menu = RightClick(v);
        // Separators count as items: three commands and a separator take 0 to 3, then 切换视图 4, 复权
        // 5, 叠加品种 6, 坐标 7 and 周期 8. An item added before it shifts this index.
        const CPopupMenu* periods = menu->SubMenu(8);
        ASSERT_NE(periods, nullptr);
        std::set<int> checked = CheckedIds(*periods);
        EXPECT_EQ(checked, c.checked ? std::set<int>{c.checked} : std::set<int>{}) << c.period;
    }
}

TEST_F(ChartViewContextMenuTest, TimeSharingAndTickMenusAreTheOutcome)
{
    CKLineView& v = OpenView(kGold, 1);
    // The count and the day range differ on purpose: 2 checks 33325 and 3 checks 33341, so a
    // mix-up of the two would show.
    m_panes.fenShi->paneCount = 2;
    m_panes.fenShi->latestDays = 3;
    m_panes.fenShi->m_bCrossCursor = true;
    const QStringList head = {"8000 下单", "33688 加入自选", "33244 切换品种", "-", "> 切换视图"};
    // No 主图指标 group here, unlike the K-line menu, so the group indexes in this popup are one
    // lower.
    const QStringList indicators = {"> 选择指标", "  > 副图指标", "  > 常用指标", "  > " + LoadLangString(4172)};
    QStringList expected = head + QStringList{"  33233 K线图", "  33232 分时图 [x]", "  33231 分笔图"} + indicators +
                           PaneCountsChecking(2) +
                           QStringList{"> 分时天数", "  33346 当日分时", "  33340 2日分时", "  33341 3日分时 [x]",
                                       "  33342 4日分时", "  33343 5日分时", "  33344 6日分时", "  33345 更多天数",
                                       "33443 十字光标 [x]", "-"} +
                           kLayoutAndStrip;
    std::unique_ptr<CPopupMenu> menu = RightClick(v);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Joined(MenuLines(*menu)), Joined(expected));
    EXPECT_EQ(menu->TextAt(CTitleWnd::kIndicatorPopupIntraday), LoadLangString(69157));

    // The day range: 1 to 6 days by item, more checks the day choice, and
    // nothing unless the latest days are shown.
    const std::pair<int, std::set<int>> days[] = {{1, {33346}}, {6, {33344}}, {7, {33345}}, {0, {}}};
    for (const auto& [count, checked] : days) {
        m_panes.fenShi->latestDays = count;
        // Index 7 is 分时天数: the head takes 0 to 4, 选择指标 is 5 and 窗口数 is 6. The temporary menu lives
        // until the end of this statement, long enough for its ids to be copied into the set.
        const std::set<int> shown = CheckedIds(*RightClick(v)->SubMenu(7));
        EXPECT_EQ(shown, checked) << count;
    }

    v.SwitchMode(2);
    m_panes.tick->paneCount = 5;
    // The day popup is gone, and 33443 is unchecked although the time-sharing chart's cross cursor
    // is still on: each chart answers for itself.
    expected = head + QStringList{"  33233 K线图", "  33232 分时图", "  33231 分笔图 [x]"} + indicators +
               PaneCountsChecking(5) + QStringList{"33443 十字光标", "-"} + kLayoutAndStrip;
    menu = RightClick(v);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Joined(MenuLines(*menu)), Joined(expected));
    EXPECT_EQ(menu->TextAt(CTitleWnd::kIndicatorPopupIntraday), LoadLangString(69157));
}

TEST_F(ChartViewContextMenuTest, ChosenIndicatorReachesTheChartByItsShownName)
{
    // The time-sharing chart offers its list (and the user's formulas) only.
    g_lstFenShiIndicators = {QStringLiteral("MACD")};
    CKLineView& v = OpenView(kGold, 1);
    const std::unique_ptr<CPopupMenu> menu = RightClick(v);
    ASSERT_NE(menu, nullptr);
    // The groups are 副图指标 0, 常用指标 1 and the one captioned by text 4172 at 2, which is the one
    // searched.
    const CPopupMenu* list = menu->SubMenu(CTitleWnd::kIndicatorPopupIntraday)->SubMenu(2);
    ASSERT_NE(list, nullptr);
    int macd = 0;
    for (int i = 0; i < list->ItemCount(); ++i) {
        EXPECT_FALSE(list->TextAt(i).startsWith(QStringLiteral("KDJ "))) << "a system formula off the list";
        // The blank after the name keeps a longer name that merely starts with MACD from matching.
        if (list->TextAt(i).startsWith(QStringLiteral("MACD ")))
            macd = list->CommandAt(i);
    }
    ASSERT_NE(macd, 0);
    // Drops what opening the view and the first right click logged, so the match below can only
    // come from the choice.
    m_panes.calls.clear();
    // This builds a second menu, so the id read from the first one holds only because nothing the
    // menu depends on has changed in between.
    RightClick(v, macd);
    EXPECT_TRUE(m_panes.calls.contains(QStringLiteral("fs indicator MACD"))) << Joined(m_panes.calls).toStdString();
}

TEST_F(ChartViewContextMenuTest, PickedFormulaShowsTheFormulaMenuAndTheFullTickListNone)
{
    CKLineView& v = OpenView();
    // A sub-pane's formula picked (a right button press on its lines).
    for (ChartIndicator& sub : v.KLine().m_subIndicators)
        if (!sub.name.isEmpty())
            v.KLine().m_pPickedIndicator = &sub;
    // The loop leaves the last named sub-pane formula picked. Without one the ordinary menu would
    // appear and the comparison below would fail for the wrong reason.
    ASSERT_FALSE(v.KLine().GetSelectedIndicator().isEmpty());
    std::unique_ptr<CPopupMenu> menu = RightClick(v);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Joined(MenuLines(*menu)), Joined({"33415 删除指标", "33416 指标参数", "33417 修改公式"}));

    // Cleared first, so that the missing menu below is due to mode 4 and not to a pick left over.
    v.KLine().m_pPickedIndicator = nullptr;
    v.SwitchMode(4);
    EXPECT_EQ(RightClick(v), nullptr);
}

}  // namespace
