// The indicator strip's settings: which formulas each mode lists and where,
// the limit of show all, the search, moving rows with the selection that
// follows, what OK, Cancel and restore write, and the chart dialogs' entry.
#include "dialogs/indicator/indicator_strip_settings.h"
#include "dialogs/indicator/indicator_chart_dialogs.h"

#include "data/market_stores.h"
#include "formula/records/formular_content.h"
#include "formula/store/bar_store_formulas.h"
#include "formula/store/formula_catalogue.h"
#include "tests/src/dialogs/indicator/dialogs_test_support.h"

#include <QLineEdit>
#include <QListWidget>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace dialogs_test {
namespace {

using StripDialog = CDlgZhibiaoSetting;

// Exercises the strip settings dialog against formulas made up for each test. Add turns a
// StripTestFormula into a live record and an untouched copy in the process-wide catalogue; a
// dialog built afterwards in one of its modes fills its two lists from there. The tests then
// select rows, click the dialog's own buttons and compare either the row names or a ListFlags
// snapshot of the records. Formulas must therefore be added, and flags changed, before the dialog
// is constructed.
struct StripTestFormula {
    const char* name;
    bool builtIn = false;
    bool favourite = false;
    bool ownSet = false;
};

// Per name: the favourite flag and the intraday strip flag.
using StripFlags = std::map<QString, std::pair<int32_t, int32_t>>;

class IndicatorStripSettingsTest : public ::testing::Test {
protected:
    // The catalogue outlives a test, so it is emptied on both sides; a formula left over from
    // another test would break the exact list comparisons.
    IndicatorStripSettingsTest()
    {
        formula::RegisterBarStoreFormulas();
        formula::GetFormulaCatalogue().Clear();
    }
    ~IndicatorStripSettingsTest() override { formula::GetFormulaCatalogue().Clear(); }

    // Category "c", description the name in lower case; an untouched copy
    // is kept as loading keeps one.
    static void Add(const StripTestFormula& f)
    {
        auto record = CFormularContent::CreateObject();
        record->name = QString::fromUtf8(f.name);
        record->category = QStringLiteral("c");
        record->description = record->name.toLower();
        record->fixed.isSystem = f.builtIn ? 1 : 0;
        record->fixed.showInKLineStrip = f.favourite ? 1 : 0;
        record->SetIntradayStripFlag(f.ownSet ? 1 : 0);
        auto copy = CFormularContent::CreateObject();
        // Copied once all flags are set, so the copy holds the starting flags while a test changes
        // the record; restore reads them from here.
        copy->Copy(record.get());
        formula::RegisterBarStoreFormulas().AddFormular(record);
        formula::RegisterBarStoreFormulas().AddFormularCopy(copy);
    }
    static void AddAll(std::initializer_list<StripTestFormula> formulas)
    {
        for (const StripTestFormula& f : formulas)
            Add(f);
    }
    static StripFlags ListFlags()
    {
        // Keyed by name, so comparing two snapshots ignores list order; two formulas of one name
        // would fall into one entry.
        StripFlags flags;
        GetData()->KLineData().ForEachFormular([&flags](CFormularContent& f) {
            flags[f.name] = {f.fixed.showInKLineStrip, f.IntradayStripFlag()};
        });
        return flags;
    }
    static QStringList Names(const QStringList& rows)
    {
        // Cuts each row to its name: "WR(c)wr" becomes "WR".
        QStringList names;
        for (const QString& row : rows)
            names << StripDialog::RowName(row);
        return names;
    }
    static QStringList NotShown(const StripDialog& d) { return Names(StripDialog::RowTexts(d.m_pNotShown)); }
    static QStringList Shown(const StripDialog& d) { return Names(StripDialog::RowTexts(d.m_pShown)); }
    // Replaces the whole selection with the rows whose names match exactly, so "MA" does not take
    // MACD too; a name without a row is passed over.
    static void Select(QListWidget* list, const QStringList& names)
    {
        list->clearSelection();
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setSelected(names.contains(StripDialog::RowName(list->item(i)->text())));
    }

    LanguageScope m_texts{0};
    ScriptedMessageBox m_box;
};

TEST_F(IndicatorStripSettingsTest, EachModeListsItsFormulasShownInListOrderAndTheRestSorted)
{
    AddAll({{"WR", true, true, false},
            {"MYB", false, false, true},
            {"KDJ", true, false, true},  // built in: never in the own set
            {"MYA", false, true, false},
            {"BOLL", true, false, false},
            {"ma2", false, false, false},
            {"MA1", false, false, true}});
    {
        StripDialog d(StripDialog::kFavouritesMode);
        EXPECT_EQ(Shown(d), QStringList({"WR", "MYA"}));
        // Sorted without regard to case: ma2 stands between MA1 and MYB, where an order by
        // character code would put it last.
        EXPECT_EQ(NotShown(d), QStringList({"BOLL", "KDJ", "MA1", "ma2", "MYB"}));
        EXPECT_EQ(StripDialog::RowTexts(d.m_pShown).first(), QStringLiteral("WR(c)wr"));
        EXPECT_EQ(d.windowTitle(), LoadTextRes(33394));
        // isHidden, not isVisible: the dialog is never shown here, so isVisible would be false in
        // either mode.
        EXPECT_FALSE(d.m_restore.isHidden());
        EXPECT_EQ(StripDialog::SelectedRowTexts(d.m_pNotShown), QStringList({"BOLL(c)boll"}));
    }
    {
        StripDialog d(StripDialog::kOwnFormulasMode);
        EXPECT_EQ(Shown(d), QStringList({"MYB", "MA1"}));
        // The built-in WR, KDJ and BOLL are in neither list of this mode.
        EXPECT_EQ(NotShown(d), QStringList({"ma2", "MYA"}));
        EXPECT_EQ(d.windowTitle(), LoadTextRes(33391));
        EXPECT_TRUE(d.m_restore.isHidden());
    }
}

TEST_F(IndicatorStripSettingsTest, ShowAllIsRefusedAboveThirtyRowsNotShown)
{
    struct Case {
        int notShown;
        int shown;
        bool refused;
    };
    // The limit counts the rows still to be moved, not the result: 31 is refused, while 30 more
    // beside 5 already shown passes and gives 35. With none left to move there is no message
    // either.
    for (const Case c : {Case{31, 0, true}, Case{30, 5, false}, Case{0, 3, false}}) {
        formula::GetFormulaCatalogue().Clear();
        // StripTestFormula holds only a pointer, so names must own the text until Add has read it.
        std::vector<std::string> names;
        for (int i = 0; i < c.notShown + c.shown; ++i)
            names.push_back("F" + std::to_string(i));
        // The first notShown names are left out of the favourites and the rest are marked: with 30
        // and 5, F30 to F34 start as shown.
        for (int i = 0; i < c.notShown + c.shown; ++i)
            Add({names[size_t(i)].c_str(), true, i >= c.notShown, false});
        m_box.texts.clear();
        StripDialog d(StripDialog::kFavouritesMode);
        Click(&d.m_showAll);
        SCOPED_TRACE(c.notShown);
        // A refusal moves nothing; not even the first 30 rows go across.
        EXPECT_EQ(d.m_pNotShown->count(), c.refused ? c.notShown : 0);
        EXPECT_EQ(d.m_pShown->count(), c.refused ? c.shown : c.notShown + c.shown);
        EXPECT_EQ(m_box.texts, c.refused ? QStringList{QStringLiteral("显示数量超过 30 个.")} : QStringList());
    }
}

TEST_F(IndicatorStripSettingsTest, SearchFindsTheNameWithoutCaseAndSelectsTheFirstRowBeginningWithIt)
{
    AddAll({{"MA", true, true}, {"MACD", true}, {"BOLL", true}, {"KDJ", true, true}, {"MYOWN", false}});
    struct Case {
        const char* text;
        const char* selectedNotShown;  // "" none
        const char* selectedShown;
        int message;  // 0 none
    };
    const Case cases[] = {
        // MA is shown, but MACD's row is the first beginning with MA in the list not shown.
        {"ma", "MACD(c)macd", "", 0},   {"kdj", "", "KDJ(c)kdj", 0},
        {"Boll", "BOLL(c)boll", "", 0}, {"", "", "", 60802},
        {"macd", "MACD(c)macd", "", 0}, {"mac", "", "", 60805},      // the whole name, not a part
        {"MAC D", "", "", 60805},       {"macd(c)", "", "", 60805},  // names only
    };
    // One dialog serves all cases, so a row selected by one search is still selected when the next
    // begins: after "ma" MACD stays selected, and "kdj" must clear it as well as choose KDJ.
    StripDialog d(StripDialog::kFavouritesMode);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        m_box.texts.clear();
        Select(d.m_pShown, {QStringLiteral("MA")});  // a search that finds replaces any selection
        d.m_pSearch->setText(QString::fromUtf8(c.text));
        Click(&d.m_searchButton);
        if (c.message) {
            EXPECT_EQ(m_box.texts, QStringList{LoadTextRes(c.message)});
            continue;
        }
        EXPECT_TRUE(m_box.texts.isEmpty());
        const auto expected = [](const char* row) {
            return *row ? QStringList{QString::fromUtf8(row)} : QStringList();
        };
        EXPECT_EQ(StripDialog::SelectedRowTexts(d.m_pNotShown), expected(c.selectedNotShown));
        EXPECT_EQ(StripDialog::SelectedRowTexts(d.m_pShown), expected(c.selectedShown));
    }
}

TEST_F(IndicatorStripSettingsTest, MovingRowsSelectsThemOnTheOtherSide)
{
    AddAll({{"MA", true}, {"MACD", true}, {"BOLL", true}, {"KDJ", true, true}, {"RSI", true, true}});
    StripDialog d(StripDialog::kFavouritesMode);
    Select(d.m_pNotShown, {"MACD", "BOLL"});
    Click(&d.m_showSelected);
    // Each moved row goes in at the top, so the order turns round: BOLL is handled first, then
    // MACD lands above it. Being last, MACD is the one left selected.
    EXPECT_EQ(Shown(d), QStringList({"MACD", "BOLL", "KDJ", "RSI"}));
    EXPECT_EQ(Names(StripDialog::SelectedRowTexts(d.m_pShown)), QStringList({"MACD"}));

    // The rows beginning with the last name handled: MA also selects MACD.
    Select(d.m_pNotShown, {"MA"});
    Click(&d.m_showSelected);
    EXPECT_EQ(Names(StripDialog::SelectedRowTexts(d.m_pShown)), QStringList({"MA", "MACD"}));

    Select(d.m_pShown, {"KDJ", "RSI"});
    Click(&d.m_hideSelected);
    EXPECT_EQ(NotShown(d), QStringList({"KDJ", "RSI"}));
    EXPECT_EQ(Names(StripDialog::SelectedRowTexts(d.m_pNotShown)), QStringList({"RSI"}));

    // A double click moves the first selected row only.
    Select(d.m_pShown, {"MA", "BOLL"});
    emit d.m_pShown->itemDoubleClicked(d.m_pShown->item(0));
    EXPECT_EQ(Shown(d), QStringList({"MACD", "BOLL"}));
    Select(d.m_pNotShown, {"KDJ"});
    emit d.m_pNotShown->itemDoubleClicked(d.m_pNotShown->item(0));
    // A double-clicked row is added at the end, whereas the button put its rows on top.
    EXPECT_EQ(Shown(d), QStringList({"MACD", "BOLL", "KDJ"}));

    Click(&d.m_hideAll);
    EXPECT_EQ(d.m_pShown->count(), 0);
    // Nothing selected: nothing moves.
    d.m_pNotShown->clearSelection();
    Click(&d.m_showSelected);
    EXPECT_EQ(d.m_pShown->count(), 0);
}

TEST_F(IndicatorStripSettingsTest, OkWritesOnlyTheModesFlagAndCancelNothing)
{
    AddAll({{"MA", true, true, false},
            {"KDJ", true, false, true},
            {"MYA", false, true, false},
            {"MYB", false, false, true}});
    // The pointer is read again after both OKs, so the test counts on OK altering the records in
    // place.
    CFormularContent* mya = GetData()->KLineData().FindFormular(QStringLiteral("MYA"));
    mya->fixed.paramMax[0] = 100.0f;
    mya->SetIntradayStripFlag(1);
    const StripFlags before = ListFlags();
    for (int mode : {StripDialog::kFavouritesMode, StripDialog::kOwnFormulasMode}) {
        StripDialog d(mode);
        // In favourites mode this moves KDJ and MYB across, so a Cancel that wrote anything would
        // show up as their first flags turning 1.
        Click(&d.m_showAll);
        Click(&d.m_cancel);
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_EQ(ListFlags(), before) << mode;
    }
    {
        StripDialog d(StripDialog::kFavouritesMode);
        Click(&d.m_hideAll);
        Select(d.m_pNotShown, {"KDJ"});
        Click(&d.m_showSelected);
        Click(&d.m_ok);
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    // Built from the old snapshot so that whatever OK must leave alone is compared too: the first
    // flag goes from 1 to 0 for MA and MYA and from 0 to 1 for KDJ, while MYB and the second flags
    // stay.
    StripFlags expected = before;
    expected[QStringLiteral("MA")].first = 0;
    expected[QStringLiteral("MYA")].first = 0;
    expected[QStringLiteral("KDJ")].first = 1;
    EXPECT_EQ(ListFlags(), expected);
    {
        StripDialog d(StripDialog::kOwnFormulasMode);
        EXPECT_EQ(Shown(d), QStringList({"MYA", "MYB"}));
        Click(&d.m_hideAll);
        Click(&d.m_ok);
    }
    // The built-in KDJ keeps its flag; the own ones are cleared, and MYA's
    // first maximum stays.
    expected[QStringLiteral("MYA")].second = 0;
    expected[QStringLiteral("MYB")].second = 0;
    EXPECT_EQ(ListFlags(), expected);
    EXPECT_EQ(mya->fixed.paramMax[0], 100.0f);
}

TEST_F(IndicatorStripSettingsTest, RestoreBringsBackTheLoadedFavouritesAndOkWritesThem)
{
    AddAll({{"MA", true, true}, {"KDJ", true, false}, {"MYA", false, true}});
    GetData()->KLineData().FindFormular(QStringLiteral("MA"))->fixed.showInKLineStrip = 0;  // changed elsewhere
    auto later = CFormularContent::CreateObject();  // imported after loading: no untouched copy
    later->name = QStringLiteral("NEW");
    later->fixed.showInKLineStrip = 1;
    formula::RegisterBarStoreFormulas().AddFormular(later);

    StripDialog d(StripDialog::kFavouritesMode);
    // The lists open from the live flags, so MA is missing, although its copy still has it as a
    // favourite.
    EXPECT_EQ(Shown(d), QStringList({"MYA", "NEW"}));
    Select(d.m_pNotShown, {"KDJ"});
    Click(&d.m_showSelected);
    Click(&d.m_restore);
    // Restore rebuilds both lists from the copies: MA returns, the move of KDJ is dropped, and
    // NEW, having no copy, is in neither list.
    EXPECT_EQ(Shown(d), QStringList({"MA", "MYA"}));
    EXPECT_EQ(NotShown(d), QStringList({"KDJ"}));
    Click(&d.m_ok);
    const StripFlags flags = ListFlags();
    EXPECT_EQ(flags.at(QStringLiteral("MA")).first, 1);
    EXPECT_EQ(flags.at(QStringLiteral("KDJ")).first, 0);
    EXPECT_EQ(flags.at(QStringLiteral("MYA")).first, 1);
    EXPECT_EQ(flags.at(QStringLiteral("NEW")).first, 1);  // no copy: left as it is
}

TEST_F(IndicatorStripSettingsTest, TheChartDialogsEntryOpensTheStripsModeAndAnswersOk)
{
    AddAll({{"MA", true, true}, {"MYA", false, false, true}});
    IndicatorChartDialogs dialogs;
    struct Case {
        int mode;
        bool ok;
        int shownMode;
    };
    for (const Case c : {Case{0, true, 0}, Case{1, false, 1}, Case{1, true, 1}}) {
        bool ran = false;
        int shownMode = -1;
        // Set up before the call, since EditStripSettings does not return until the dialog is
        // closed; the handler has to close it from inside.
        WhenModal<StripDialog>(
            [&](StripDialog* d) {
                shownMode = d->Mode();
                Click(c.ok ? &d->m_ok : &d->m_cancel);
            },
            &ran);
        EXPECT_EQ(dialogs.EditStripSettings(nullptr, c.mode), c.ok);
        EXPECT_TRUE(ran);
        EXPECT_EQ(shownMode, c.shownMode);
    }
}

}  // namespace
}  // namespace dialogs_test
