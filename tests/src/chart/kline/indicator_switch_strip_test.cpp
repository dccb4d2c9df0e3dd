// The indicator switch strip over a fixture formula list, recording charts,
// dialogs and chart views: the list by set and chart, the tab arithmetic,
// what a click does on each chart and the settings dialog.
#include "chart/kline/indicator_switch_strip.h"

#include "chart_page_views_fake.h"
#include "title_strip_fixture.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/gui/morante_app.h"
#include "app/lang/lang_public.h"
#include "chart/kline/chart_dialogs.h"
#include "chart/kline/chart_view_link.h"
#include "chart/kline/chart_view_panes.h"
#include "chart/kline/tools/still_chart_view.h"
#include "data/kline_formulas.h"
#include "formula/records/formular_content.h"
#include "platform/app_paths.h"
#include "platform/colorref_qcolor.h"
#include "platform/notice_codes.h"
#include "ui/controls/log_font.h"
#include "ui/controls/popup_menu.h"
#include "ui/virtual/virtual_screen.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using chart_page_test::RecordingChartView;
using chart_page_test::RecordingPageViews;
using title_strip_test::RecordingStripPane;

namespace {

// Only the list the strip walks; duplicates kept as a user's file may hold them.
class StripFormulaList : public IKLineFormulas {
public:
    // Appends without looking for an equal name, so MACD can be added twice. first, second and
    // main become 0 or 1 flags, while restriction goes unchanged into isSystem. The strip learns
    // nothing from this call, so a test has to call UpdateIndicatorList after its last Add.
    void Add(const QString& name, bool first, bool second, bool main, int restriction)
    {
        auto f = std::make_unique<CFormularContent>();
        f->name = name;
        f->fixed.showInKLineStrip = first ? 1 : 0;
        f->SetIntradayStripFlag(second ? 1 : 0);
        f->fixed.drawOnMainChart = main ? 1 : 0;
        f->fixed.isSystem = restriction;
        list.push_back(std::move(f));
    }
    void AddFormular(std::unique_ptr<CFormularContent>&) override {}
    void AddFormularCopy(std::unique_ptr<CFormularContent>&) override {}
    CFormularContent* FindFormular(const QString&) const override { return nullptr; }
    bool IsFormularNameUsed(const QString&, const CFormularContent*) const override { return false; }
    bool DeleteFormular(const CFormularContent*) override { return false; }
    CFormularContent* GetFirstUsableFormular() const override { return nullptr; }
    void SearchFormulars(const QString&, std::vector<FormulaNameText>&) const override {}
    // Hands out the formulas in the order they were added, by modifiable reference. The tests
    // expect names in sorted order, so the sorting has to come from the strip and not from this
    // list.
    void ForEachFormular(const std::function<void(CFormularContent&)>& fn) const override
    {
        for (const auto& f : list)
            fn(*f);
    }
    void ForEachFormularCopy(const std::function<void(const CFormularContent&)>&) const override {}
    int FormularCount() const override { return static_cast<int>(list.size()); }
    bool LoadOrSaveFormulars(bool) override { return false; }
    void ClearFormulars() override { list.clear(); }
    bool ComputeFormular(const QString&, const KLineItem*, uint32_t, int, int, int, IndicatorLines&) override
    {
        return false;
    }
    void BarsChanged() override {}
    std::vector<std::unique_ptr<CFormularContent>> list;
};

// Answers from main and active, which the test sets itself, and turns each command into a line of
// text. SetIndicator and RemoveMainIndicator leave main and active as they were, so one click does
// not alter what the next one finds shown.
class RecordingKLine : public IIndicatorStripKLine {
public:
    explicit RecordingKLine(QStringList& calls) : m_calls(calls) {}
    QStringList GetMainIndicators() const override { return main; }
    QString GetActiveSubIndicator() const override { return active; }
    void SetIndicator(const QString& name) override { m_calls << QStringLiteral("kline set ") + name; }
    void RemoveMainIndicator(const QString& name) override { m_calls << QStringLiteral("kline remove ") + name; }
    // The K-line chart reports 3 panes, while the two recording panes are built with 2 and 4. As
    // the numbers differ, a stored view count shows which chart it came from.
    int GetPaneCount() const override { return 3; }
    void SetStripState(int value) override { m_calls << QStringLiteral("kline strip %1").arg(value); }
    QStringList main;
    QString active;

private:
    // Refers to the fixture's list, which the intraday panes write to as well, so calls to
    // different charts stand in one list in the order they were made.
    QStringList& m_calls;
};

class RecordingDialogs : public IChartDialogs {
public:
    // Stands in for the modal dialog. onOpen runs before the return, so a test can change formulas
    // as a user would while the dialog is open, and answer then plays the part of confirming
    // (true) or cancelling (false).
    bool EditStripSettings(QWidget*, int mode) override
    {
        modes.push_back(mode);
        if (onOpen)
            onOpen();
        return answer;
    }
    std::vector<int> modes;
    bool answer = true;
    std::function<void()> onOpen;
};

class IndicatorStripTest : public ::testing::Test {
protected:
    // The folders are set before the configuration, colours and habits are used, so that nothing
    // is read from or written to a real user's folder. The strip gets its view, charts and page
    // views before it is added to the host. Slot 2 of the view is the slot whose stored view
    // counts the click test reads.
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
        platform::SetDataDirForTesting(m_data.path() + QLatin1Char('/'));
        GetConfig()->m_strUserName = QStringLiteral("strip");
        GetConfig()->m_nSkin = 0;
        GetColorManager()->m_nSkin = 0;
        GetLangPublic()->SetLanguage(0);
        // Both intraday charts start from the default indicator lists. Formulas with a restriction
        // are checked against these, which is why CCI drops out of the intraday lists in the tests
        // below.
        g_lstFenShiIndicators = DefaultChartIndicators();
        g_lstTickIndicators = DefaultChartIndicators();
        RegisterKLineFormulas(&m_formulas);
        RegisterChartDialogs(&m_dialogs);
        m_host = std::make_unique<CVirtualScreen>();
        m_host->resize(600, 40);
        m_host->CreateLayer(0);
        m_strip = std::make_unique<CZhiBiaoSwitchWnd>();
        m_strip->SetView(&m_view);
        m_strip->SetKLineChart(&m_kline);
        m_strip->SetIntradayPanes(&m_fenShi, &m_tick);
        m_strip->SetPageViews(&m_pages);
        m_view.slot = 2;
        m_host->AddVirtualWnd(m_strip.get(), nullptr, true, paint::Rect(0, 0, 444, kHeight));
    }
    // The strip goes first, while the formulas and dialogs it uses are still registered. The
    // registrations are plain pointers to members of this fixture, so they are cleared here,
    // before those members are destroyed. The popup hook is dropped too, as it may refer to locals
    // of the test body.
    void TearDown() override
    {
        CPopupMenu::SetTrackHookForTesting({});
        m_strip.reset();
        m_host.reset();
        RegisterChartDialogs(nullptr);
        RegisterKLineFormulas(nullptr);
        g_lstFenShiIndicators.clear();
        g_lstTickIndicators.clear();
        GetConfig()->m_strUserName.clear();
        // The habits keep what they last read; the next test has another folder.
        DestroyUserUsageHabit();
        platform::SetDataDirForTesting({});
    }

    // count sub-chart formulas F1, F2, ... of the first set.
    void Formulas(int count)
    {
        // Clearing the list destroys the formulas of an earlier call, so the strip is made to
        // rebuild its items at the end of this method, before a test looks at them or clicks.
        m_formulas.list.clear();
        for (int i = 1; i <= count; ++i)
            m_formulas.Add(QStringLiteral("F%1").arg(i), true, false, false, 0);
        m_strip->UpdateIndicatorList();
    }
    // MA and BOLL on the price chart, the rest sub-charts; restriction 1 or
    // 2 limits a formula to the default lists of the intraday charts.
    void MixedFormulas()
    {
        m_formulas.list.clear();
        m_formulas.Add(QStringLiteral("MA"), true, false, true, 0);
        m_formulas.Add(QStringLiteral("BOLL"), true, true, true, 0);
        m_formulas.Add(QStringLiteral("MACD"), true, true, false, 1);
        m_formulas.Add(QStringLiteral("KDJ"), true, false, false, 2);
        m_formulas.Add(QStringLiteral("CCI"), true, false, false, 1);  // in no default list
        m_formulas.Add(QStringLiteral("MYF"), false, true, false, 0);
        m_formulas.Add(QStringLiteral("MACD"), false, true, false, 0);  // twice in the file
        m_formulas.Add(QStringLiteral("abc"), true, false, false, 0);
        // What the charts report as shown is set before the rebuild, because the selected marks of
        // the items are expected to follow it. The tick chart is given no active name, so nothing
        // is selected there.
        m_kline.main = {QStringLiteral("MA")};
        m_kline.active = QStringLiteral("KDJ");
        m_fenShi.active = QStringLiteral("MACD");
        m_strip->UpdateIndicatorList();
    }
    // Returns the names in the strip's own order, so that comparing two lists checks the sorting
    // as well as the contents.
    QStringList Names(bool selectedOnly = false) const
    {
        QStringList out;
        for (const auto& item : m_strip->Items())
            if (!selectedOnly || item.selected)
                out << item.name;
        return out;
    }
    // A click in the middle of formula slot i.
    void ClickSlot(int i) { m_strip->OnLButtonDown(CZhiBiaoSwitchWnd::kTabsLeft + 51 * i + 25, kHeight / 2); }
    // The strip lies at the host's origin, so pixel positions in the picture equal strip
    // coordinates.
    QImage Picture()
    {
        m_host->update();
        return m_host->grab().toImage();
    }
    static QRgb Colour(int entry) { return platform::ToQColor(GetColorManager()->GetColor(entry)).rgb(); }

    static constexpr int kHeight = 24;
    QTemporaryDir m_data;
    // Declared before the chart and the panes below, since these bind references to it in their
    // initialisers and members are built in order of declaration.
    QStringList m_calls;
    StripFormulaList m_formulas;
    RecordingDialogs m_dialogs;
    StillChartView m_view;
    RecordingKLine m_kline{m_calls};
    RecordingStripPane m_fenShi{m_calls, QStringLiteral("fenshi"), 2};
    RecordingStripPane m_tick{m_calls, QStringLiteral("tick"), 4};
    RecordingPageViews m_pages;
    std::unique_ptr<CVirtualScreen> m_host;
    std::unique_ptr<CZhiBiaoSwitchWnd> m_strip;
};

TEST_F(IndicatorStripTest, ListFollowsTheSetAndTheChart)
{
    struct Case {
        int mode;
        bool firstSet;
        QStringList names;
        QStringList selected;
    };
    const auto L = [](std::initializer_list<const char*> names) {
        QStringList out;
        for (const char* n : names)
            out << QString::fromLatin1(n);
        return out;
    };
    // In mode 0 the restriction has no effect, so CCI is listed, and the selection joins the main
    // indicator MA with the active sub-chart formula KDJ. Modes 1 and 2 drop CCI but keep KDJ and
    // MACD, which are restricted too but in the default lists. Mode 1 selects MACD, the active
    // name of its own pane. Mode 4 lists the same names as mode 0 but selects none. Upper case
    // sorts before lower case, so abc comes last.
    const Case cases[] = {
        {0, true, L({"BOLL", "CCI", "KDJ", "MA", "MACD", "abc"}), L({"KDJ", "MA"})},
        {0, false, L({"BOLL", "MYF"}), L({})},
        {1, true, L({"BOLL", "KDJ", "MA", "MACD", "abc"}), L({"MACD"})},
        {2, true, L({"BOLL", "KDJ", "MA", "MACD", "abc"}), L({})},
        {2, false, L({"BOLL", "MYF"}), L({})},
        {4, true, L({"BOLL", "CCI", "KDJ", "MA", "MACD", "abc"}), L({})},
    };
    MixedFormulas();
    for (const Case& c : cases) {
        m_view.mode = c.mode;
        // The click on a set tab both chooses the set and rebuilds the list for the mode just
        // assigned, so no separate call to UpdateIndicatorList is needed.
        m_strip->OnLButtonDown(c.firstSet ? 10 : 100, 5);
        EXPECT_EQ(Names(), c.names) << "mode " << c.mode << " first set " << c.firstSet;
        EXPECT_EQ(Names(true), c.selected) << "mode " << c.mode << " first set " << c.firstSet;
    }
}

TEST_F(IndicatorStripTest, TabsFitTheWidth)
{
    struct Case {
        int width;
        int formulas;
        int shown;
        paint::Rect more;
        paint::Rect settings;
    };
    // A slot takes 51 pixels and the slots start at 138. Width 444 holds six, as 138 + 6 * 51 =
    // 444: five tabs and settings, or with six formulas four tabs, ">>" and settings. At 443 only
    // five slots fit, so five formulas show three tabs, with ">>" at 138 + 3 * 51 = 291 and
    // settings at 342. Without formulas the settings button starts at 139.
    const Case cases[] = {
        {444, 5, 5, paint::Rect(), paint::Rect(393, 0, 443, kHeight)},
        {444, 6, 4, paint::Rect(342, 0, 392, kHeight), paint::Rect(393, 0, 443, kHeight)},
        {444, 0, 0, paint::Rect(), paint::Rect(139, 0, 189, kHeight)},
        {443, 5, 3, paint::Rect(291, 0, 341, kHeight), paint::Rect(342, 0, 392, kHeight)},
        // Too narrow for a tab: ">>" and settings have no height.
        {240, 3, 0, paint::Rect(1, 0, 51, 0), paint::Rect(52, 0, 102, 0)},
    };
    for (const Case& c : cases) {
        m_host->MoveVirtualWnd(m_strip.get(), paint::Rect(0, 0, c.width, kHeight));
        Formulas(c.formulas);
        bool overflow = false;
        EXPECT_EQ(CZhiBiaoSwitchWnd::ShownCount(c.width, c.formulas, &overflow), c.shown) << c.width << " " << c.formulas;
        // An unused ">>" rectangle is all zero. In the 240 pixel row it has no height and so
        // counts as empty, but its right edge is 51, and the second condition still recognises the
        // overflow.
        EXPECT_EQ(overflow, !c.more.IsEmpty() || c.more.right > 0) << c.width << " " << c.formulas;
        EXPECT_EQ(m_strip->MoreRect(), c.more) << c.width << " " << c.formulas;
        EXPECT_EQ(m_strip->SettingsRect(), c.settings) << c.width << " " << c.formulas;
    }

    // 444 pixels, 6 formulas: the fourth tab, ">>" and the settings button painted.
    m_host->MoveVirtualWnd(m_strip.get(), paint::Rect(0, 0, 444, kHeight));
    Formulas(6);
    m_kline.active = QStringLiteral("F4");
    m_strip->UpdateIndicatorList();
    const QImage picture = Picture();
    // The fourth slot starts at 138 + 3 * 51 = 291 and the third at 240, so x 292 and 241 lie just
    // inside F4 and F3. Row 2 keeps the sample near the top edge, away from the middle of the tab.
    EXPECT_EQ(picture.pixel(292, 2), Colour(CZhiBiaoSwitchWnd::kColourActiveBack));  // F4 highlighted
    EXPECT_EQ(picture.pixel(241, 2), Colour(CZhiBiaoSwitchWnd::kColourBack));
    EXPECT_EQ(picture.pixel(2, 2), Colour(CZhiBiaoSwitchWnd::kColourActiveBack));  // the first set
    EXPECT_EQ(picture.pixel(64, 2), Colour(CZhiBiaoSwitchWnd::kColourBack));

    // The ">>" menu lists formulas 5 and 6 with ids 5 and 6; a choice is clicked.
    std::vector<int> ids;
    // The hook takes the place of showing the menu: it notes the command ids and returns the
    // chosen one. An id is the formula's position counted from 1, so 6 picks F6.
    CPopupMenu::SetTrackHookForTesting([&](const CPopupMenu& menu) {
        for (int i = 0; i < menu.ItemCount(); ++i)
            ids.push_back(menu.CommandAt(i));
        return 6;
    });
    // With four tabs shown, slots 0 to 3 are formulas and slot 4 is the ">>" button.
    ClickSlot(4);
    EXPECT_EQ(ids, (std::vector<int>{5, 6}));
    EXPECT_EQ(m_calls, (QStringList{QStringLiteral("kline strip 0"), QStringLiteral("kline set F6")}));
    m_calls.clear();
    // A result of 0 means that the menu was closed without a choice, and then no chart may be
    // called.
    CPopupMenu::SetTrackHookForTesting([](const CPopupMenu&) { return 0; });
    ClickSlot(4);
    EXPECT_TRUE(m_calls.isEmpty());
}

TEST_F(IndicatorStripTest, LongNamesWidenTheirTabsAndTheRestMoveRight)
{
    m_host->MoveVirtualWnd(m_strip.get(), paint::Rect(0, 0, 2560, kHeight));
    m_formulas.list.clear();
    for (const char* name : {"AD", "PRICEOSCILLATOR", "AMOUNT", "KD"})
        m_formulas.Add(QString::fromLatin1(name), true, false, false, 0);
    m_strip->UpdateIndicatorList();
    ASSERT_EQ(Names(), (QStringList{"AD", "AMOUNT", "KD", "PRICEOSCILLATOR"}));
    const std::vector<paint::Rect>& tabs = m_strip->TabRects();
    // An assertion rather than an expectation, because tabs[3] is used below and must exist.
    ASSERT_EQ(tabs.size(), 4u);
    const QFontMetrics metrics(FontFromLogFont(GetConfig()->m_fonts[0]));
    int right = CZhiBiaoSwitchWnd::kTabsLeft;
    for (size_t i = 0; i < tabs.size(); ++i) {
        EXPECT_GE(tabs[i].Width(), metrics.horizontalAdvance(Names()[int(i)])) << Names()[int(i)].toStdString();
        EXPECT_GE(tabs[i].Width(), CZhiBiaoSwitchWnd::kTabWidth);
        EXPECT_GE(tabs[i].left, right) << "over the tab before it";
        right = tabs[i].right;
    }
    EXPECT_GT(m_strip->SettingsRect().left, right);
    // A click on the wide tab's far end picks it, not the next one.
    m_strip->OnLButtonDown(tabs[3].right - 2, kHeight / 2);
    ASSERT_FALSE(m_calls.isEmpty());
    EXPECT_EQ(m_calls.back(), QStringLiteral("kline set PRICEOSCILLATOR"));

    // Narrower: the wide tabs leave fewer shown, then ">>" and settings.
    bool overflow = false;
    const std::vector<int> widths = {50, 200, 80, 50};
    // Each tab takes its width and one pixel more, and each button 51. The first width has room
    // for the tabs of 50 and 200 and for two buttons (102), so two are shown with overflow. The
    // second has room for all four tabs and the settings button alone, so ">>" is not needed.
    EXPECT_EQ(CZhiBiaoSwitchWnd::ShownCount(CZhiBiaoSwitchWnd::kTabsLeft + 51 + 201 + 102, widths, &overflow), 2);
    EXPECT_TRUE(overflow);
    EXPECT_EQ(CZhiBiaoSwitchWnd::ShownCount(CZhiBiaoSwitchWnd::kTabsLeft + 51 + 201 + 81 + 51 + 51, widths, &overflow), 4);
    EXPECT_FALSE(overflow);
}

TEST_F(IndicatorStripTest, SetTabsSplitAtSixtyTwo)
{
    Formulas(2);
    struct Case {
        int x;
        int mode;
        bool firstSet;
        QStringList calls;
    };
    // 62 is the last pixel of the first set's tab, 63 the first of the second's, and 138 still
    // belongs to the second. Each row changes the active set, so a click that did nothing would
    // fail. The last row switches in mode 1, where the K-line chart is not told of the new strip
    // state.
    const Case cases[] = {
        {63, 0, false, {QStringLiteral("kline strip 1")}},
        {62, 0, true, {QStringLiteral("kline strip 0")}},
        {138, 0, false, {QStringLiteral("kline strip 1")}},
        {0, 1, true, {}},
    };
    for (const Case& c : cases) {
        m_view.mode = c.mode;
        m_calls.clear();
        m_strip->OnLButtonDown(c.x, 3);
        EXPECT_EQ(m_strip->FirstSetActive(), c.firstSet) << c.x;
        EXPECT_EQ(m_calls, c.calls) << c.x;
    }
}

TEST_F(IndicatorStripTest, ClickSwitchesTheFormulaOfTheCurrentChart)
{
    // First set: BOLL CCI KDJ MA MACD abc; the K-line chart shows MA and KDJ,
    // the time-sharing chart MACD (its list lacks CCI).
    MixedFormulas();
    CUserUsageHabit* habits = GetUserUsageHabit();
    constexpr int kKept = 5;  // a stored view count the clicks must leave
    struct Case {
        int mode;
        int slot;
        QStringList calls;
        int klineCount, fenShiCount, tickCount;  // view counts of the view's slot
    };
    // Slots count in the list of the row's mode: slot 3 is MA in mode 0 but MACD in mode 1, where
    // CCI is missing. Setting a formula stores the chart's pane count: from the K-line chart for
    // all three charts (3, 3, 3), from the time-sharing chart for itself and the tick chart (2,
    // 2), from the tick chart for itself alone (4). Removing MA or clicking a shown sub-chart
    // formula stores nothing.
    const Case cases[] = {
        {0, 2, {}, kKept, kKept, kKept},  // KDJ: a shown sub-chart formula only refreshes
        {0, 3, {QStringLiteral("kline strip 0"), QStringLiteral("kline remove MA")}, kKept, kKept, kKept},
        {0, 0, {QStringLiteral("kline strip 0"), QStringLiteral("kline set BOLL")}, 3, 3, 3},
        {1, 3, {}, kKept, kKept, kKept},  // MACD, shown
        {1, 2, {QStringLiteral("fenshi set MA")}, kKept, 2, 2},
        {2, 1, {QStringLiteral("tick set KDJ")}, kKept, kKept, 4},
    };
    for (const Case& c : cases) {
        m_view.mode = c.mode;
        // The mode was assigned directly and no set tab was clicked, so the items must be rebuilt
        // before the slot numbers mean anything.
        m_strip->UpdateIndicatorList();
        // Written again for each row, so that a count stored by an earlier click cannot pass for
        // the result of this one. 5 is none of the charts' pane counts.
        habits->SetKLineViewCount(2, kKept);
        habits->SetFenShiViewCount(2, kKept);
        habits->SetTickViewCount(2, kKept);
        m_calls.clear();
        ClickSlot(c.slot);
        EXPECT_EQ(m_calls, c.calls) << "mode " << c.mode << " slot " << c.slot;
        EXPECT_EQ(habits->LoadKLineViewCount(2), c.klineCount) << "mode " << c.mode << " slot " << c.slot;
        EXPECT_EQ(habits->LoadFenShiViewCount(2), c.fenShiCount) << "mode " << c.mode << " slot " << c.slot;
        EXPECT_EQ(habits->LoadTickViewCount(2), c.tickCount) << "mode " << c.mode << " slot " << c.slot;
    }
}

TEST_F(IndicatorStripTest, ConfirmedSettingsRefreshHereAndTellTheOtherViews)
{
    RecordingChartView own, other, third;
    m_view.window = &own;
    m_pages.views = {&own, &other, &third};
    Formulas(1);
    m_strip->OnLButtonDown(100, 3);  // the second set
    const paint::Rect settings = m_strip->SettingsRect();
    ASSERT_FALSE(settings.IsEmpty());

    // Cancelled: nothing changes.
    m_dialogs.answer = false;
    m_strip->OnLButtonDown(settings.left + 5, 5);
    // The notices to other views are checked only once pending events have run, here to show that
    // cancelling leaves none waiting.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_dialogs.modes, std::vector<int>{1});
    EXPECT_TRUE(other.notices.empty());

    // Confirmed: the dialog put F1 in the second set; this strip shows it at once.
    m_dialogs.answer = true;
    // F1 was added to the first set only, so the second set is empty until this callback sets its
    // flag while the dialog is open.
    m_dialogs.onOpen = [this] { m_formulas.list.front()->SetIntradayStripFlag(1); };
    m_strip->OnLButtonDown(settings.left + 5, 5);
    // Checked before events are processed: the strip has to rebuild its own list within the click,
    // without waiting for a notice.
    EXPECT_EQ(Names(), QStringList{QStringLiteral("F1")});
    QCoreApplication::processEvents();
    const std::vector<int> formulasChanged{platform::notice::FormulasChanged};
    EXPECT_EQ(other.notices, formulasChanged);
    EXPECT_EQ(third.notices, formulasChanged);
    // The view that owns the strip is among the page views but gets no notice, as its strip is
    // already up to date.
    EXPECT_TRUE(own.notices.empty());
}

}  // namespace
