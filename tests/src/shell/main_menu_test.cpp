// The menu model and the main menu: edits by position and command, Track's
// test hook, the recorded positions around the chart submenu, feature
// trimming, hot-key labels, the view popup's place and the indicator and
// pane-count popups over a small formula catalogue.
#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "formula/formula_texts.h"
#include "formula/records/formular_content.h"
#include "formula/store/bar_store_formulas.h"
#include "formula/store/formula_categories.h"
#include "platform/app_paths.h"
#include "shell/main_menu.h"
#include "tests/support/wait_for.h"
#include "ui/controls/popup_menu.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The ids of a popup's items in order (0 for a separator, -1 for a popup).
std::vector<int> MenuIds(const CPopupMenu& menu)
{
    std::vector<int> ids;
    // Lists one level only; the contents of sub-menus are not entered.
    for (int i = 0; i < menu.ItemCount(); ++i) {
        const CPopupMenu::Item* item = menu.ItemAt(i);
        ids.push_back(item->kind == CPopupMenu::Item::Popup ? -1 : item->id);
    }
    return ids;
}

// Stands in for the window that owns a menu and keeps the posted command ids in order of arrival.
// Delivery goes through the event loop, so a test has to call PumpEvents before reading ids.
class Receiver : public platform::MessageWindow<QObject> {
public:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        if (m.message == CPopupMenu::kWmCommand)
            ids.push_back(int(m.wParam));
        return 0;
    }
    std::vector<int> ids;
};

TEST(PopupMenu, EditsByPositionAndCommandReachIntoSubMenus)
{
    CPopupMenu menu;
    menu.AppendItem(10, QStringLiteral("ten"));
    menu.AppendSeparator();
    // The returned pointer refers to the popup held by the menu, which is how FindCommand can
    // later be compared with it.
    CPopupMenu* sub = menu.AppendPopup(QStringLiteral("sub"));
    sub->AppendItem(20, QStringLiteral("twenty"));
    sub->AppendItem(21, QStringLiteral("twenty-one"));
    menu.AppendItem(30, QStringLiteral("thirty"));

    // Removing by position shifts the rest: greying position 0 then hits the separator's successor.
    ASSERT_TRUE(menu.RemoveAt(0));
    EXPECT_FALSE(menu.EnableAt(0, false)) << "a separator takes no state";
    ASSERT_TRUE(menu.EnableAt(2, false));
    EXPECT_FALSE(menu.IsCommandEnabled(30));
    // Three items are left, so position 7 is out of range and the call reports false without
    // removing anything.
    EXPECT_FALSE(menu.RemoveAt(7));

    // A command inside the sub-menu is found, checked, renamed and removed.
    const CPopupMenu::Found found = menu.FindCommand(21);
    ASSERT_TRUE(found);
    EXPECT_EQ(found.menu, sub);
    EXPECT_EQ(found.pos, 1);
    EXPECT_TRUE(menu.CheckCommand(21, true));
    EXPECT_TRUE(sub->IsCheckedAt(1));
    EXPECT_TRUE(menu.SetCommandData(20, 77));
    EXPECT_EQ(menu.CommandData(20), 77);
    EXPECT_EQ(menu.RemoveCommand(20), 1);
    EXPECT_EQ(MenuIds(*sub), std::vector<int>({21}));
    // An unknown command is reported as false.
    EXPECT_FALSE(menu.CheckCommand(99, true));

    // A copy does not share items with the original.
    std::unique_ptr<CPopupMenu> copy = menu.Clone();
    // Command 21 sits in the sub-menu, so the original keeps it only if the clone also copied its
    // popups and not just the top level.
    copy->RemoveCommand(21);
    EXPECT_TRUE(menu.HasCommand(21));
}

TEST(PopupMenu, TrackReturnsTheHookChoiceAndPostsItUnlessAsked)
{
    CPopupMenu menu;
    menu.AppendItem(501, QStringLiteral("a"));
    menu.AppendPopup(QStringLiteral("b"))->AppendItem(502, QStringLiteral("c"));
    Receiver owner;
    // The hook takes the place of the user's choice. Position 1 of the menu is popup b, and its
    // first command is 502.
    CPopupMenu::SetTrackHookForTesting([](const CPopupMenu& m) { return m.SubMenu(1)->CommandAt(0); });
    EXPECT_EQ(menu.Track(QPoint(), &owner, true), 502);
    // Pumped although nothing is expected, since a message posted by mistake would otherwise still
    // be waiting and the check would pass unnoticed.
    PumpEvents();
    EXPECT_TRUE(owner.ids.empty()) << "returnCommand posts nothing";
    // With the last argument false the choice is both returned and posted to the owner.
    EXPECT_EQ(menu.Track(QPoint(), &owner, false), 502);
    PumpEvents();
    EXPECT_EQ(owner.ids, std::vector<int>({502}));
    CPopupMenu::SetTrackHookForTesting([](const CPopupMenu&) { return 0; });
    EXPECT_EQ(menu.Track(QPoint(), &owner, false), 0);
    // The hook is static and so shared by all menus in the process. An empty function removes it,
    // or later tests would go on getting its answer.
    CPopupMenu::SetTrackHookForTesting({});
}

TEST(PopupMenu, QtMenuTakesStatesWhenItOpensAndPostsTheChoice)
{
    CPopupMenu menu;
    menu.AppendItem(601, QStringLiteral("a"));
    menu.AppendItem(602, QStringLiteral("b"));
    menu.EnableAt(1, false);
    Receiver owner;
    QMenu qmenu;
    // The callback is asked per command id and may change both states. Here it sets only checked
    // and leaves enabled as it was passed in, so item 602 stays disabled through the earlier
    // EnableAt.
    menu.FillQMenu(&qmenu, &owner, [](int id, bool& enabled, bool& checked) {
        checked = id == 601;
        (void)enabled;
    });
    menu.Clear();  // the Qt menu keeps its own copy
    // Emitted by hand so the states are applied without showing a menu on screen.
    emit qmenu.aboutToShow();
    ASSERT_EQ(qmenu.actions().size(), 2);
    EXPECT_TRUE(qmenu.actions()[0]->isChecked());
    EXPECT_FALSE(qmenu.actions()[1]->isEnabled());
    qmenu.actions()[0]->trigger();
    PumpEvents();
    EXPECT_EQ(owner.ids, std::vector<int>({601}));
}

// A bar or menu filled again (the frame's bar on every active-window
// change) keeps only the new popups and posts each choice once.
TEST(PopupMenu, AMenuFilledAgainKeepsOnlyItsNewPopupsAndPostsEachChoiceOnce)
{
    CPopupMenu menu;
    menu.AppendPopup(QStringLiteral("File"))->AppendItem(604, QStringLiteral("d"));
    menu.AppendPopup(QStringLiteral("View"));
    menu.AppendItem(603, QStringLiteral("c"));
    Receiver owner;
    QMenuBar bar;
    QMenu popup;
    // Three rounds, so that leftovers would add up: popups kept from earlier fills would give six
    // child menus instead of two, and repeated connections would post one choice three times.
    for (int fill = 0; fill < 3; ++fill) {
        menu.FillMenuBar(&bar, &owner, {});
        menu.FillQMenu(&popup, &owner, {});
        // Objects released with deleteLater go only when their DeferredDelete event is handled.
        // Sending those events here makes sure that old popups still waiting for deletion are not
        // counted below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ASSERT_EQ(bar.actions().size(), 3);
    // File and View are the only popups; the third entry on the bar is a plain command and owns no
    // menu.
    EXPECT_EQ(bar.findChildren<QMenu*>(Qt::FindDirectChildrenOnly).size(), 2);

    QMenu* file = bar.actions()[0]->menu();
    emit file->aboutToShow();
    ASSERT_EQ(file->actions().size(), 1);
    file->actions()[0]->trigger();
    // The third entry is a command placed directly on the bar, so it posts its id without a popup
    // being opened.
    bar.actions()[2]->trigger();
    PumpEvents();
    EXPECT_EQ(owner.ids, std::vector<int>({604, 603}));

    owner.ids.clear();
    ASSERT_EQ(popup.actions().size(), 3);
    popup.actions()[2]->trigger();
    PumpEvents();
    EXPECT_EQ(owner.ids, std::vector<int>({603}));
}

// Loads the menu from the installed resource tree and keeps written data in a temporary directory.
// Language, directories and hot keys are process-wide, so SetUp puts each of them into a known
// state before a test loads a menu.
class MainMenuTest : public testing::Test {
protected:
    void SetUp() override
    {
        platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
        platform::SetDataDirForTesting(m_data.path() + QLatin1Char('/'));
        // Index 2 is English. Tests that compare captions or the checked language item rely on it.
        GetLangPublic()->SetLanguage(2);
        // Default features are set explicitly, so no test depends on how the installation is
        // configured.
        m_menu.SetFeaturesForTesting(MenuFeatures());
        GetConfig()->m_hotKeys.clear();
    }
    // The hot-key table belongs to the shared configuration, and entries left there would add
    // labels to the menus of later tests.
    void TearDown() override { GetConfig()->m_hotKeys.clear(); }

    QTemporaryDir m_data;
    CMainMenu m_menu;
};

TEST_F(MainMenuTest, PositionsMoveWithTheChartSubmenu)
{
    ASSERT_TRUE(m_menu.LoadLangMainMenu());
    const int top = m_menu.Menu()->ItemCount();
    // Remembered as a marker: the item with this caption is at 2 now, at 3 while the chart submenu
    // is inserted, and back at 2 afterwards.
    const QString charts = m_menu.Menu()->TextAt(2);
    // The chart submenu goes in at position 2, so entries in front of it keep their place and
    // those behind it move by one, for example help from 6 to 7.
    m_menu.InsertSubmenu(QStringLiteral("analysis"), std::make_unique<CPopupMenu>());
    const CMainMenu::Positions in = m_menu.Pos();
    EXPECT_EQ(in.system, 0);
    EXPECT_EQ(in.layouts, 1);
    EXPECT_EQ(in.chart, 2);
    EXPECT_EQ(in.charts, 3);
    EXPECT_EQ(in.help, 7);
    EXPECT_EQ(m_menu.Menu()->TextAt(in.charts), charts);
    EXPECT_EQ(m_menu.Menu()->ItemCount(), top + 1);
    // A second insert changes nothing.
    m_menu.InsertSubmenu(QStringLiteral("again"), std::make_unique<CPopupMenu>());
    EXPECT_EQ(m_menu.Menu()->ItemCount(), top + 1);

    // Besides shifting the recorded positions this takes the chart submenu out of the menu and
    // returns a non-null result. With no chart submenu left, the second call returns null and has
    // nothing to move.
    EXPECT_NE(m_menu.ShiftMenuPositions(), nullptr);
    const CMainMenu::Positions out = m_menu.Pos();
    // A chart position of -1 means that no chart submenu is in place, so it must not be used as an
    // index.
    EXPECT_EQ(out.chart, -1);
    EXPECT_EQ(out.charts, 2);
    EXPECT_EQ(out.help, 6);
    EXPECT_EQ(m_menu.Menu()->TextAt(out.charts), charts);
    EXPECT_EQ(m_menu.ShiftMenuPositions(), nullptr);
}

// Each row names commands that have to be missing and commands that have to be there. Checking
// both catches a trim that removes a neighbour as well.
TEST_F(MainMenuTest, FeatureTrimming)
{
    struct Case {
        const char* what;
        MenuFeatures features;
        std::vector<int> absent;
        std::vector<int> present;
    };
    MenuFeatures demo;
    demo.demo = true;
    MenuFeatures onlySimple;
    onlySimple.onlyChSimple = 1;
    MenuFeatures living;
    living.living = 1;
    // Two settings change together in this row: 33846 has to go and 33778, absent by default, has
    // to appear.
    living.financeVideo = 0;
    const std::vector<Case> cases = {
        {"defaults", MenuFeatures(), {33778, 33843, 33212}, {33712, 33780, 32861, 33846}},
        {"demo", demo, {33712, 33780}, {33713}},
        {"simplified Chinese only", onlySimple, {32861}, {32860, 32862}},
        {"live room on, finance video off", living, {33846}, {33778}},
    };
    for (const Case& c : cases) {
        // The features are set before the reload because the trimming is applied while the menu is
        // being built.
        m_menu.SetFeaturesForTesting(c.features);
        ASSERT_TRUE(m_menu.ReloadMainMenu()) << c.what;
        for (int id : c.absent)
            EXPECT_FALSE(m_menu.Menu()->HasCommand(id)) << c.what << " " << id;
        for (int id : c.present)
            EXPECT_TRUE(m_menu.Menu()->HasCommand(id)) << c.what << " " << id;
    }
}

TEST_F(MainMenuTest, DepositButtonTakesTheChartsThirdItemAndRemoveFirstDropsTheLanguages)
{
    MenuFeatures f;
    f.depositButton = 4;
    f.depositCaption = QStringLiteral("Top up");
    f.removeFirst = 1;
    m_menu.SetFeaturesForTesting(f);
    ASSERT_TRUE(m_menu.ReloadMainMenu());
    // Looked up through the recorded position, since the charts entry moves when a chart submenu
    // is inserted.
    const CPopupMenu* charts = m_menu.Menu()->SubMenu(m_menu.Pos().charts);
    ASSERT_NE(charts, nullptr);
    // Position 2 is the third item. It must carry the deposit command as well as the configured
    // caption.
    EXPECT_EQ(charts->CommandAt(2), 51056);
    EXPECT_EQ(charts->TextAt(2), QStringLiteral("Top up"));
    EXPECT_FALSE(m_menu.Menu()->HasCommand(32860)) << "the language popup went";
}

TEST_F(MainMenuTest, WithoutTheLanguagePopupTheViewPopupIsSubmenuZero)
{
    // Installations without the language popup remove it and say so.
    MenuFeatures f;
    f.audioMenuShow = 0;
    f.removeFirst = 1;
    m_menu.SetFeaturesForTesting(f);
    ASSERT_TRUE(m_menu.ReloadMainMenu());
    // After the first trim the view popup is at position 0. A second removal of the first item
    // would take it away, and the checks below would find a different popup or none.
    m_menu.OnActiveWndChanged(nullptr);  // trims again: the first item goes only once
    CPopupMenu* system = m_menu.SystemMenu();
    ASSERT_NE(system, nullptr);
    ASSERT_NE(system->SubMenu(0), nullptr);
    EXPECT_EQ(m_menu.ViewMenu(), system->SubMenu(0));
    // The two commands identify the popup by its content, so the test does not pass merely because
    // both pointers name the same wrong submenu.
    EXPECT_EQ(m_menu.ViewMenu()->CommandAt(1), 33221);
    EXPECT_EQ(m_menu.ViewMenu()->CommandAt(2), 33222);

    m_menu.SetFeaturesForTesting(MenuFeatures());
    ASSERT_TRUE(m_menu.ReloadMainMenu());
    // With default features the language popup keeps position 0 and the view popup is at 1, so
    // ViewMenu has to follow the current features and cannot use a fixed index.
    EXPECT_EQ(m_menu.ViewMenu(), m_menu.SystemMenu()->SubMenu(1));
    EXPECT_TRUE(m_menu.SystemMenu()->SubMenu(0)->IsCommandChecked(32862)) << "English is checked";
}

TEST_F(MainMenuTest, HotKeyLabels)
{
    // Builds one table entry. Only the characters themselves are copied, not a terminator, so the
    // rest of each array keeps what HotKeyItem's own initialisation gave it.
    const auto key = [](const char16_t* name, const char16_t* text) {
        HotKeyItem item;
        std::char_traits<char16_t>::copy(item.name, name, std::char_traits<char16_t>::length(name));
        std::char_traits<char16_t>::copy(item.key, text, std::char_traits<char16_t>::length(text));
        return item;
    };
    // Names in the table begin with two digits that are not part of the caption: "01Hot keys"
    // matches the menu text "Hot keys". The third entry is named like the popup further down, to
    // show that a popup's title is left alone.
    GetConfig()->m_hotKeys = {key(u"01Hot keys", u"F10"), key(u"02/T(u", u"CTRL+R"), key(u"03sub", u"CTRL+S")};
    struct Case {
        QString in;
        QString out;
    };
    // Texts 4966, 4153 and 4967 get a label although the table holds no entry for them, so their
    // shortcuts come from the lookup itself. An unbound caption stays unchanged.
    const std::vector<Case> cases = {
        {QStringLiteral("Hot keys"), QStringLiteral("Hot keys\tF10")},
        {QStringLiteral("坐标反转"), QStringLiteral("坐标反转\tCTRL+R")},  // the old spelling of the key table
        {LoadLangString(4966), LoadLangString(4966) + QStringLiteral("\tCtrl+P")},
        {LoadLangString(4153), LoadLangString(4153) + QStringLiteral("\tCtrl+Alt+X")},
        {LoadLangString(4967), LoadLangString(4967) + QStringLiteral("\tCtrl+F4")},
        {QStringLiteral("Nothing bound"), QStringLiteral("Nothing bound")},
    };
    for (const Case& c : cases) {
        QString text = c.in;
        // The text is changed in place by appending a tab and the key, and the return value tells
        // whether that happened. Comparing in with out gives the expected value for each row.
        EXPECT_EQ(CMainMenu::GetHotKeyLabel(text), c.in != c.out) << qPrintable(c.in);
        EXPECT_EQ(text, c.out);
    }

    // The whole menu: an old label after a tab goes, text 104 stays as it is.
    CPopupMenu menu;
    // The part after the tab is dropped before the lookup, so the caption is matched as "Hot keys"
    // and the label becomes F10 instead of being added behind the old one.
    menu.AppendItem(1, QStringLiteral("Hot keys\tOld"));
    menu.AppendItem(2, LoadLangString(104) + QStringLiteral("\tKept"));
    menu.AppendPopup(QStringLiteral("sub"))->AppendItem(3, QStringLiteral("Gone\tX"));
    // Works through sub-menus too. The item Gone has no key, so its old label is removed and
    // nothing takes its place.
    m_menu.UpdateMenuHotKeys(menu);
    EXPECT_EQ(menu.TextAt(0), QStringLiteral("Hot keys\tF10"));
    EXPECT_EQ(menu.TextAt(1), LoadLangString(104) + QStringLiteral("\tKept"));
    EXPECT_EQ(menu.TextAt(2), QStringLiteral("sub")) << "a popup's title takes no key named like it";
    EXPECT_EQ(menu.SubMenu(2)->TextAt(0), QStringLiteral("Gone"));
}

// 33205 opens the page manager to save, 33206 to manage (the view's own
// test); each caption, in every language, names that.
TEST_F(MainMenuTest, LayoutCaptionsNameTheDialogTheirCommandOpens)
{
    struct Case {
        int language;
        QString save, manage;
    };
    // Language 0 is simplified Chinese, 1 traditional Chinese and 2 English. The check looks for a
    // word inside the caption, so ellipses, access keys or other wording around it do not matter.
    const Case cases[] = {{0, QStringLiteral("保存"), QStringLiteral("管理")},
                          {1, QStringLiteral("存"), QStringLiteral("管理")},
                          {2, QStringLiteral("Save"), QStringLiteral("Manage")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        GetLangPublic()->SetLanguage(c.language);
        // Loaded again for each language, because captions already in the menu come from the
        // language that was set when it was loaded.
        ASSERT_TRUE(m_menu.LoadLangMainMenu());
        const CPopupMenu::Found save = m_menu.Menu()->FindCommand(33205);
        const CPopupMenu::Found manage = m_menu.Menu()->FindCommand(33206);
        ASSERT_TRUE(save && manage);
        EXPECT_TRUE(save.menu->TextAt(save.pos).contains(c.save)) << qPrintable(save.menu->TextAt(save.pos));
        // Makes sure the two captions are not swapped or merged: the command that saves must not
        // mention managing.
        EXPECT_FALSE(save.menu->TextAt(save.pos).contains(c.manage));
        EXPECT_TRUE(manage.menu->TextAt(manage.pos).contains(c.manage)) << qPrintable(manage.menu->TextAt(manage.pos));
    }
    // The language is shared by the whole process, so it goes back to the English index the
    // fixture starts with.
    GetLangPublic()->SetLanguage(2);
}

TEST_F(MainMenuTest, PaneCountPopup)
{
    struct Case {
        int mode;
        int panes;
        std::vector<int> ids;
        int checked;  // position, -1 none
    };
    // The ids run from 33324 for one pane to 33328 for five, so the checked position is the pane
    // count less one: 3 panes in mode 0 check position 2. Mode 1 checks nothing, and mode 2 with
    // one pane still offers two entries.
    const std::vector<Case> cases = {
        {0, 3, {33324, 33325, 33326, 33327, 33328}, 2},  // K-line: always five
        {1, 2, {33324, 33325}, -1},
        {1, 3, {33324, 33325, 33326}, -1},
        {2, 1, {33324, 33325}, 0},
    };
    for (const Case& c : cases) {
        CPopupMenu popup;
        // The popup starts with all five entries, since BuildPaneCountMenu trims and checks an
        // existing popup and does not fill an empty one.
        for (int id = 33324; id <= 33328; ++id)
            popup.AppendItem(id, QString::number(id));
        CMainMenu::BuildPaneCountMenu(popup, c.mode, c.panes);
        EXPECT_EQ(MenuIds(popup), c.ids) << c.mode << "/" << c.panes;
        // Every position is compared, so a second check mark left on another entry fails as well.
        for (int i = 0; i < popup.ItemCount(); ++i)
            EXPECT_EQ(popup.IsCheckedAt(i), i == c.checked) << c.mode << "/" << c.panes << " at " << i;
    }
}

// The catalogue holds five formulas: two main-chart ones (one also in the
// strip), a strip one without a main-chart kind, one without a category and
// a user formula in the support/resistance category.
class IndicatorMenuTest : public MainMenuTest {
protected:
    void SetUp() override
    {
        MainMenuTest::SetUp();
        // The lambda captures nothing, so it does not depend on this fixture and can stay
        // installed after the test.
        SetFormulaTextLookup([](int id) { return LoadLangString(id); });
        // Has to agree with the categoryByLang slot that Add fills, which is also index 2.
        formula::SetFormulaLanguageIndexForTesting(2);
        m_formulas = &formula::RegisterBarStoreFormulas();
        // The store is registered once and shared, so it is emptied before the five entries go in;
        // other formulas would shift the ids, which are handed out by position.
        m_formulas->ClearFormulars();
        Add("MA", 1, 0, 1, QStringLiteral("均线型"));
        Add("BOLL", 1, 1, 1, QStringLiteral("路径型"));
        Add("MACD", 0, 1, 1, QStringLiteral("趋势型"));
        Add("KDJ", 0, 0, 1, QString());
        Add("MINE", 0, 0, 0, QStringLiteral("压力支撑指标"));
    }
    void TearDown() override
    {
        m_formulas->ClearFormulars();
        formula::SetFormulaLanguageIndexForTesting(-1);
        MainMenuTest::TearDown();
    }
    // The flags decide which menus offer the formula: main for the main chart, strip for the
    // K-line strip, and system 0 for a user formula. The category is written both as plain text
    // and into the slot of the test language.
    void Add(const char* name, int main, int strip, int system, const QString& category)
    {
        auto f = CFormularContent::CreateObject();
        f->name = QString::fromLatin1(name);
        f->description = QStringLiteral("d");
        f->category = category;
        f->categoryByLang[2] = category;
        f->fixed.drawOnMainChart = uint8_t(main);
        f->fixed.showInKLineStrip = strip;
        f->fixed.isSystem = system;
        m_formulas->AddFormular(f);
    }
    // Reduces a popup to pairs of id and caption. Only the caption's first word is kept, which
    // cuts off what follows the formula name. A popup gives -1 and a separator gives 0 with empty
    // text.
    static std::vector<std::pair<int, QString>> Items(const CPopupMenu& menu)
    {
        std::vector<std::pair<int, QString>> out;
        for (int i = 0; i < menu.ItemCount(); ++i)
            out.emplace_back(menu.ItemAt(i)->kind == CPopupMenu::Item::Popup ? -1 : menu.CommandAt(i),
                             menu.TextAt(i).section(QLatin1Char(' '), 0, 0));
        return out;
    }

    formula::BarStoreFormulas* m_formulas = nullptr;
};

TEST_F(IndicatorMenuTest, IdsAndFiltersPerFlagPair)
{
    using ItemList = std::vector<std::pair<int, QString>>;
    // No value means that no filter applies, which differs from a list of names: a list admits
    // only the system formulas it mentions.
    const std::optional<QStringList> none;
    const std::optional<QStringList> onlyMacd = QStringList{QStringLiteral("MACD")};
    struct Case {
        const char* what;
        int main, sub;
        std::optional<QStringList> names;
        ItemList items;
    };
    // Each number is a base plus a running index in name order. In the sub chart BOLL takes index
    // 0 and becomes 42000; MACD continues with index 1 on the strip-only base, giving 42501. When
    // the filter drops BOLL, MACD gets index 0 and becomes 42500. The separator stays even with
    // nothing above it. KDJ and MINE have neither flag and do not appear.
    const std::vector<Case> cases = {
        {"main chart", 1, 0, none, {{41000, "BOLL"}, {41001, "MA"}}},
        {"sub chart, then the strip-only ones", 0, 1, none, {{42000, "BOLL"}, {0, ""}, {42501, "MACD"}}},
        {"main chart filtered", 1, 0, onlyMacd, {}},
        {"sub chart filtered", 0, 1, onlyMacd, {{0, ""}, {42500, "MACD"}}},
    };
    for (const Case& c : cases) {
        CPopupMenu menu;
        // A placeholder: the builder turns the item at the given position into the popup, so that
        // position must already exist.
        menu.AppendItem(1, QStringLiteral("x"));
        CMainMenu::BuildIndicatorMenu(menu, 0, c.main, c.sub, QStringLiteral("title"), c.names);
        ASSERT_NE(menu.SubMenu(0), nullptr) << c.what;
        EXPECT_EQ(menu.TextAt(0), QStringLiteral("title"));
        EXPECT_EQ(Items(*menu.SubMenu(0)), c.items) << c.what;
    }

    // The list: formulas of no main-chart kind; a user formula passes any name list.
    CPopupMenu menu;
    menu.AppendItem(1, QStringLiteral("x"));
    CMainMenu::BuildIndicatorListMenu(menu, 0, onlyMacd);
    // KDJ is a system formula missing from the name list, so it drops out. The ids are counted
    // after filtering, which gives MACD 45000 and MINE 45001.
    EXPECT_EQ(Items(*menu.SubMenu(0)), (ItemList{{45000, "MACD"}, {45001, "MINE"}}));
    EXPECT_TRUE(menu.IsEnabledAt(0));
}

TEST_F(IndicatorMenuTest, CategoriesWithTheDisabledAndTheEmptyCategory)
{
    CPopupMenu menu;
    menu.AppendItem(1, QStringLiteral("x"));
    // With both flags 0 the formulas are grouped into one popup per category instead of a flat
    // list.
    CMainMenu::BuildIndicatorMenu(menu, 0, 0, 0, QStringLiteral("title"), std::nullopt);
    const CPopupMenu* sub = menu.SubMenu(0);
    ASSERT_NE(sub, nullptr);
    // Text 4660 is the caption of the group that takes formulas without a category.
    const QString all = LoadLangString(4660);
    // Positions are found by caption, so the test does not fix the order in which the categories
    // appear.
    int allPos = -1, supportPos = -1, trendPos = -1;
    for (int i = 0; i < sub->ItemCount(); ++i) {
        if (sub->TextAt(i) == all)
            allPos = i;
        if (sub->TextAt(i) == QStringLiteral("压力支撑指标"))
            supportPos = i;
        if (sub->TextAt(i) == QStringLiteral("趋势型"))
            trendPos = i;
    }
    // These stop the test when a category is missing, because -1 would otherwise be used as a
    // position in the lookups below.
    ASSERT_GE(allPos, 0);
    ASSERT_GE(supportPos, 0);
    ASSERT_GE(trendPos, 0);
    // This category is greyed although it holds MINE, so the disabling follows the category and
    // not an empty popup.
    EXPECT_FALSE(sub->IsEnabledAt(supportPos));
    EXPECT_TRUE(sub->IsEnabledAt(trendPos));
    // Formulas without a main-chart kind, in name order: KDJ (no category: "all"), MACD, MINE.
    EXPECT_EQ(Items(*sub->SubMenu(allPos)), (std::vector<std::pair<int, QString>>{{43000, "KDJ"}}));
    // The index runs on across all categories in name order and does not restart in each popup, so
    // MACD, second after KDJ, is 43001 although it is alone in its group.
    EXPECT_EQ(Items(*sub->SubMenu(trendPos)), (std::vector<std::pair<int, QString>>{{43001, "MACD"}}));
    EXPECT_EQ(Items(*sub->SubMenu(supportPos)), (std::vector<std::pair<int, QString>>{{43002, "MINE"}}));
}

TEST_F(IndicatorMenuTest, AnEmptyListIsGreyed)
{
    m_formulas->ClearFormulars();
    // MA is a main-chart formula, which the list leaves out, so the catalogue has an entry while
    // the list has none.
    Add("MA", 1, 0, 1, QStringLiteral("均线型"));
    CPopupMenu menu;
    menu.AppendItem(1, QStringLiteral("x"));
    CMainMenu::BuildIndicatorListMenu(menu, 0, std::nullopt);
    // The popup is still created when it has no items; only its entry in the parent menu is
    // disabled.
    ASSERT_NE(menu.SubMenu(0), nullptr);
    EXPECT_EQ(menu.SubMenu(0)->ItemCount(), 0);
    EXPECT_FALSE(menu.IsEnabledAt(0));
}

}  // namespace
