// The formula editor: the save rules (names, test question, clashes,
// built-in question), parameters and their per-period table, pages, line
// levels, favourites and placement at opening, the inserted texts, the
// formula notice, a locked formula, and the chart's opener with its
// password prompt.
#include "dialogs/indicator/formula_editor_dialog.h"

#include "app/lang/lang_public.h"
#include "dialogs/indicator/formula_small_dialogs.h"
#include "dialogs/indicator/indicator_chart_dialogs.h"
#include "formula/store/formula_categories.h"
#include "shell/float_edit.h"
#include "tests/src/dialogs/indicator/chart_setting_test_support.h"
#include "tests/src/dialogs/indicator/dialogs_test_support.h"
#include "ui/controls/tab_bar.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTimer>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace dialogs_test {
namespace {

using Editor = CKlineDlgEditIndecator;
using Base = CKlineDlgEditScreenStock;

// Passes the formula's test, so a save with it raises no question. InsertedTexts depends on its
// layout: CLOSE occupies positions 2 to 6.
const QString kGoodSource = QStringLiteral("A:CLOSE;");

// The dialogs save into this same list, so records left behind by one test would be seen by the
// next one.
CKLineData& List() { return GetData()->KLineData(); }

// Walks the records instead of looking a name up, so a second record under an existing name
// changes the count too.
int ListCount()
{
    int count = 0;
    List().ForEachFormular([&count](CFormularContent&) { ++count; });
    return count;
}

class FormulaEditorTest : public ::testing::Test {
protected:
    // Deletes what saves stored under the names given to Forget. A refused save stored nothing,
    // hence the null check. The body runs before the members are destroyed, so these records go
    // before m_formulas does its own ending.
    ~FormulaEditorTest() override
    {
        for (const QString& name : m_extra)
            if (CFormularContent* record = List().FindFormular(name))
                List().DeleteFormular(record);
    }

    // A user formula with `count` parameters and a source that passes.
    CFormularContent* Add(const QString& name, int count = 2)
    {
        CFormularContent* record = m_formulas.Add(name, count);
        // A built-in formula would bring the built-in question and a read-only name box into tests
        // that are about something else.
        record->fixed.isSystem = 0;
        record->source = kGoodSource;
        return record;
    }
    // Whatever a save may add under `name` goes after the test.
    void Forget(const QString& name) { m_extra << name; }

    // The name has to be set before show(), because the form fills itself while opening. An empty
    // name opens a new formula. show() does not block, so the caller can work the controls and
    // press OK itself.
    std::unique_ptr<Editor> Open(const QString& name)
    {
        auto editor = std::make_unique<Editor>();
        editor->m_strNameAtOpening = name;
        editor->show();
        return editor;
    }
    // Expects nothing about messages or the result, so it suits saves that are refused or that ask
    // a question; use SaveQuietly where the save must go through.
    void PressOk(Editor& editor) { Click(&editor.m_buttons[Base::kOk]); }
    // OK on a form that passes: no message at all (the scripted box would
    // otherwise answer the test's question with OK).
    void SaveQuietly(Base& editor)
    {
        // Messages of earlier steps would otherwise fail the comparison with the empty list.
        m_box.texts.clear();
        Click(&editor.m_buttons[Base::kOk]);
        EXPECT_EQ(m_box.texts, QStringList{});
        EXPECT_EQ(editor.result(), QDialog::Accepted);
    }
    // The tab bar takes the tab under the pointer.
    void ShowPage(Editor& editor, int page)
    {
        const QPoint at = editor.m_pTabs->Tabs()[static_cast<size_t>(page)].rect.center();
        // The move goes straight to the tab bar ahead of the click, so the bar knows which tab is
        // under the pointer without the real cursor being there.
        QMouseEvent move(QEvent::MouseMove, QPointF(at), editor.m_pTabs->mapToGlobal(QPointF(at)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(editor.m_pTabs, &move);
        Click(editor.m_pTabs, at);
    }

    // Language 0 for the dialogs and for the LoadLangString texts they are compared with. Being
    // declared first, it is set up before the other members and ends after them.
    LanguageScope m_texts{0};
    FormulaListScope m_formulas;
    ScriptedMessageBox m_box;
    // The count runs on through a test, so checks compare it with a value read before the save.
    FormulaNoticeCounter m_notices;
    ScriptedCommonDialogs m_common;
    // Names given to Forget, looked up by the destructor; one that was not stored does no harm.
    QStringList m_extra;
};

// Each case opens the editor, types a name, presses OK once and then compares the messages, the
// dialog's result, the number of notices and the list. A refused save must leave the dialog
// unaccepted, send no notice and rename nothing.
TEST_F(FormulaEditorTest, SaveRules)
{
    const QString used = QStringLiteral("OTHER");
    struct Case {
        const char* label;
        QString editing;  // the formula opened; empty: a new one
        QString typed;
        bool builtIn = false;
        bool badSource = false;
        // Replies for the question boxes: 1 goes on with the save, 2 stops it. Plain refusals
        // offer no choice and need no entry.
        std::deque<int> answers;
        QStringList texts;  // the messages shown, in order
        bool saved = true;
    };
    const QString question = LoadLangString(Base::kTextTestFailed);
    // The order of the checks shows in the messages. STOCK MODEKLINE has 15 characters yet gets
    // text 4713, not the length text 4750, so the reserved names are compared first and with
    // spaces removed. That comparison respects case, so stockmodekline passes it and then fails on
    // its 14 characters. The limit of ten counts spaces: AB CDEFGHI is exactly ten and is saved. A
    // clash has text 4715 when renaming and 4717 for a new formula, each after the clashing name.
    const Case cases[] = {
        {"eleven characters", "EDIT1", "ABCDEFGHIJK", false, false, {}, {LoadLangString(4750)}, false},
        {"ten with a space", "EDIT1", "AB CDEFGHI", false, false, {}, {}, true},
        // Past the reserved-name check, stopped by the length.
        {"reserved word in lower case", "EDIT1", "stockmodekline", false, false, {}, {LoadLangString(4750)}, false},
        {"short name in lower case", "EDIT1", "stockfilt", false, false, {}, {}, true},
        {"reserved word with a space", "EDIT1", "STOCK MODEKLINE", false, false, {}, {LoadLangString(4713)}, false},
        {"other reserved word", "EDIT1", "STOCKFILTER", false, false, {}, {LoadLangString(4713)}, false},
        {"blank", "EDIT1", "   ", false, false, {}, {LoadLangString(4713)}, false},
        {"used by another", "EDIT1", used, false, false, {}, {used + LoadLangString(4715)}, false},
        {"built-in, no", "EDIT1", "EDIT1", true, false, {2}, {LoadLangString(4716)}, false},
        {"built-in, yes", "EDIT1", "EDIT1", true, false, {1}, {LoadLangString(4716)}, true},
        {"new, name exists", "", used, false, false, {}, {used + LoadLangString(4717)}, false},
        {"new", "", "NEW1", false, false, {}, {}, true},
        {"test error, cancel", "EDIT1", "EDIT1", false, true, {2}, {question}, false},
        {"test error, ok", "EDIT1", "EDIT1", false, true, {1}, {question}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Both records are set up again for each case, because a case that saved may have renamed
        // EDIT1: after the second one it is called AB CDEFGHI.
        Add(used);
        CFormularContent* record = Add(QStringLiteral("EDIT1"));
        record->fixed.isSystem = c.builtIn ? 1 : 0;
        if (c.badSource)
            record->source = QStringLiteral("A:CLOSE+;");
        // A rename moves the record to the typed name, so that name has to be cleaned up as well
        // as a newly added one.
        Forget(c.typed);
        // Read after the set-up, since formulas saved by earlier cases stay in the list until the
        // test ends.
        const int count = ListCount();
        const int notices = m_notices.Count();
        m_box.texts.clear();
        m_box.answers = c.answers;

        auto editor = Open(c.editing);
        editor->m_pName->setReadOnly(false);
        editor->m_pName->setText(c.typed);
        // A new formula opens without a source; giving it one that passes leaves the name rules
        // alone to decide the case.
        if (c.editing.isEmpty())
            editor->m_pSource->setPlainText(kGoodSource);
        PressOk(*editor);

        EXPECT_EQ(m_box.texts, c.texts);
        EXPECT_EQ(editor->result() == QDialog::Accepted, c.saved);
        // One notice for a save that went through, none for one that was refused.
        EXPECT_EQ(m_notices.Count(), notices + (c.saved ? 1 : 0));
        // Only a new formula lengthens the list; a rename reuses the record that was opened.
        const bool added = c.saved && c.editing.isEmpty();
        EXPECT_EQ(ListCount(), count + (added ? 1 : 0));
        if (c.saved) {
            CFormularContent* stored = List().FindFormular(c.typed);
            ASSERT_NE(stored, nullptr);
            // The spelling is compared too, so a lookup that ignored case could not hide a changed
            // name.
            EXPECT_EQ(stored->name, c.typed);
            if (added) {
                EXPECT_EQ(stored->fixed.isSystem, 0);
            }
        } else if (!c.editing.isEmpty()) {
            EXPECT_EQ(List().FindFormular(c.editing), record);  // nothing renamed
        }
    }
}

// First fills the table by hand and saves it, then reopens the same record to see when a save
// keeps the values stored per period and when it replaces them with the defaults.
TEST_F(FormulaEditorTest, ParameterRowsAndThePerPeriodTable)
{
    // Rows 1, 2 and 4 filled: counting stops at the empty row 3.
    CFormularContent* record = Add(QStringLiteral("PARAMS"), 0);
    auto editor = Open(QStringLiteral("PARAMS"));
    // The columns are name, maximum, minimum and default.
    const char* rows[][4] = {{"A", "100", "1", "5"}, {"B", "50", "0", "7.5"}, {"", "", "", ""}, {"D", "9", "1", "2"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            editor->Cell(r, c)->setText(QLatin1String(rows[r][c]));
    // The test stops at row 3's missing name; saving anyway stores the rows.
    m_box.answers = {1};
    PressOk(*editor);
    EXPECT_EQ(m_box.texts, QStringList{LoadLangString(Base::kTextTestFailed)});
    ASSERT_EQ(editor->result(), QDialog::Accepted);
    // Row 4 (D) is dropped although it is complete, because the count ends at the gap before it.
    EXPECT_EQ(record->fixed.paramCount, 2);
    EXPECT_EQ(record->paramNames[1], QStringLiteral("b"));
    EXPECT_EQ(record->fixed.paramMax[1], 50.0f);
    EXPECT_EQ(record->fixed.paramMin[1], 0.0f);
    EXPECT_EQ(record->fixed.paramDefault[1], 7.5f);
    // One entry for each counted parameter, holding a value per period. The new entries start from
    // the default, so B has 7.5 at period index 3.
    ASSERT_EQ(record->periodParams.size(), 2u);
    EXPECT_EQ(record->periodParams[1].values[3], 7.5f);

    // The stored names are lowered: reopening and saving keeps the table,
    // renaming n to N rebuilds it from the defaults.
    struct Case {
        const char* label;
        // Null leaves the name cell as it was opened.
        QString firstName;
        bool rebuilt;
    };
    const Case cases[] = {{"unchanged", QString(), false}, {"n to N", QStringLiteral("N"), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        record->paramNames[0] = QStringLiteral("n");
        // 99 differs from A's default of 5, so the value found after the save tells whether the
        // table was kept or rebuilt.
        record->periodParams[0].values[4] = 99.0f;
        auto again = Open(QStringLiteral("PARAMS"));
        EXPECT_EQ(again->Cell(0, 0)->text(), QStringLiteral("n"));
        if (!c.firstName.isNull())
            again->Cell(0, 0)->setText(c.firstName);
        SaveQuietly(*again);
        ASSERT_EQ(again->result(), QDialog::Accepted);
        // Both cases store n. The change from n to N is therefore noticed on the name as typed,
        // with its case, before it is lowered for storing.
        EXPECT_EQ(record->paramNames[0], QStringLiteral("n"));
        EXPECT_EQ(record->periodParams[0].values[4], c.rebuilt ? 5.0f : 99.0f);
    }
}

// A page shows four parameters: row r of page 1 is parameter index 4 + r. Turning a page writes
// the visible rows into ParamTable() first, so edits survive the turn.
TEST_F(FormulaEditorTest, PagesKeepTheRowsAndRefusePageTwoWithAnEmptyName)
{
    CFormularContent* record = Add(QStringLiteral("EIGHT"), 6);
    record->fixed.paramMax[5] = 12.5f;
    // A minimum of -1000 and a maximum that is not finite both stand for no limit and must show as
    // empty cells, not as numbers. Index 4 is row 0 of page 1.
    record->fixed.paramMin[4] = -1000.0f;
    record->fixed.paramMax[4] = std::numeric_limits<float>::infinity();
    auto editor = Open(QStringLiteral("EIGHT"));
    EXPECT_EQ(editor->Cell(0, 3)->text(), QStringLiteral("5"));
    ShowPage(*editor, 1);
    ASSERT_EQ(editor->Page(), 1);
    EXPECT_EQ(editor->Cell(1, 0)->text(), QStringLiteral("p6"));  // the colouring lowers the table's names
    EXPECT_EQ(editor->Cell(1, 1)->text(), QStringLiteral("12.5"));
    EXPECT_EQ(editor->Cell(0, 2)->text(), QString());  // -1000: no value
    EXPECT_EQ(editor->Cell(0, 1)->text(), QString());  // not finite
    // Six parameters end at index 5, so row 2 of page 1, index 6, is still free.
    EXPECT_EQ(editor->Cell(2, 0)->text(), QString());
    editor->Cell(2, 0)->setText(QStringLiteral("G"));
    ShowPage(*editor, 0);
    // Row 2 of page 1 is index 4 + 2 = 6; the typed name was stored when the page was left.
    EXPECT_EQ(editor->ParamTable()[6].name, QStringLiteral("G"));

    // Emptying the third name on page 0 would leave a gap before the parameters of page 1, so the
    // turn is refused.
    editor->Cell(2, 0)->clear();
    ShowPage(*editor, 1);
    EXPECT_EQ(editor->Page(), 0);
    // The tab bar has to go back as well, or it would mark page 1 above the rows of page 0.
    EXPECT_EQ(editor->m_pTabs->GetCurSel(), 0);
    // The refusal leaves the cell as the user emptied it and does not put the old name back.
    EXPECT_TRUE(editor->Cell(2, 0)->text().isEmpty());
}

// Checks the parser and the formatter by themselves first, then the same conversions through the
// editor's line box and a save.
TEST_F(FormulaEditorTest, LineLevels)
{
    struct Case {
        QString text;
        std::vector<float> levels;  // the rest unset
    };
    // Eight numbers keep the first seven, the size of the record's array. In the mixed text the
    // line break separates 10 from -5 just as a semicolon would, and the empty and blank pieces
    // are skipped without taking a slot.
    const Case cases[] = {
        {"20;80", {20, 80}},
        {"20.00;80.00;", {20, 80}},
        {"1;2;3;4;5;6;7;8", {1, 2, 3, 4, 5, 6, 7}},
        {"10\r\n-5;;  ;", {10, -5}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const std::array<float, 7> levels = ParseFormulaLineLevels(c.text);
        // Slots beyond the expected list must hold kUnsetLineLevel; a 0 there would be a level of
        // its own.
        for (size_t i = 0; i < levels.size(); ++i)
            EXPECT_EQ(levels[i], i < c.levels.size() ? c.levels[i] : kUnsetLineLevel);
    }
    // The text ends at the first unset slot, so the 50 behind it is not shown. Levels are written
    // with two decimals and a closing semicolon.
    const float shown[7] = {20, 80, kUnsetLineLevel, 50, 0, 0, 0};
    EXPECT_EQ(FormulaLineLevelsText(shown), QStringLiteral("20.00;80.00;"));

    CFormularContent* record = Add(QStringLiteral("LINES"));
    std::copy(std::begin(shown), std::end(shown), record->fixed.lineLevels);
    auto editor = Open(QStringLiteral("LINES"));
    EXPECT_EQ(editor->m_pLines->text(), QStringLiteral("20.00;80.00;"));
    editor->m_pLines->setText(QStringLiteral("30;70"));
    SaveQuietly(*editor);
    ASSERT_EQ(editor->result(), QDialog::Accepted);
    EXPECT_EQ(record->fixed.lineLevels[1], 70.0f);
    // Saving 30;70 writes the whole array, so the slot after the second level reads as unset.
    EXPECT_EQ(record->fixed.lineLevels[2], kUnsetLineLevel);
}

// Opens the editor in several situations and checks which controls it fills, checks or disables
// before the user touches anything.
TEST_F(FormulaEditorTest, PlacementAndFavouritesAtOpening)
{
    // Four favourite sub-chart formulas: none of them can be unchecked.
    for (int i = 0; i < 4; ++i)
        Add(QStringLiteral("FAV%1").arg(i))->fixed.showInKLineStrip = 1;
    // Makes sure the four formulas added above are the only favourite sub-chart ones in the list;
    // one left by another test would raise the count past four and enable the box.
    const int listed = [] {
        int n = 0;
        List().ForEachFormular([&n](CFormularContent& f) { n += f.fixed.showInKLineStrip && !f.fixed.drawOnMainChart; });
        return n;
    }();
    ASSERT_EQ(listed, 4);
    auto favourite = Open(QStringLiteral("FAV0"));
    EXPECT_FALSE(favourite->m_pFavourite->isEnabled());
    EXPECT_TRUE(favourite->m_pFavourite->isChecked());

    auto given = std::make_unique<Editor>();
    given->m_strNameAtOpening = QStringLiteral("FAV0");
    // A count handed in by the opener before show() is used in place of the four in the list. With
    // 5 the formula can be taken out of the favourites, so the box is enabled.
    given->m_nFavouriteSubCount = 5;
    given->show();
    EXPECT_TRUE(given->m_pFavourite->isEnabled());

    CFormularContent* builtIn = Add(QStringLiteral("SYS"));
    builtIn->fixed.isSystem = 1;
    // Placement and line levels of a built-in formula are shown but cannot be changed, so its
    // main-chart choice appears checked and disabled.
    builtIn->fixed.drawOnMainChart = 1;
    auto system = Open(QStringLiteral("SYS"));
    EXPECT_TRUE(system->m_pName->isReadOnly());
    EXPECT_TRUE(system->m_pMain->isChecked());
    EXPECT_FALSE(system->m_pMain->isEnabled());
    EXPECT_FALSE(system->m_pSub->isEnabled());
    EXPECT_FALSE(system->m_pLines->isEnabled());

    // A name no record bears opens as a new formula with the name filled in.
    auto unknown = Open(QStringLiteral("NOSUCH"));
    EXPECT_EQ(unknown->Record(), nullptr);
    EXPECT_EQ(unknown->m_pName->text(), QStringLiteral("NOSUCH"));
    // A new formula starts out on a sub-chart.
    EXPECT_TRUE(unknown->m_pSub->isChecked());

    auto inFavourites = std::make_unique<Editor>();
    // A formula created from the favourites view becomes a favourite, and the user cannot turn
    // that off in the form.
    inFavourites->m_nManagerView = Base::kManagerFavouritesView;
    inFavourites->show();
    EXPECT_TRUE(inFavourites->m_pFavourite->isChecked());
    EXPECT_FALSE(inFavourites->m_pFavourite->isEnabled());
}

// The editor keeps its opener's count of favourite sub-chart formulas up to date when it saves.
TEST_F(FormulaEditorTest, FavouriteSubChartCountFollowsTheSave)
{
    struct Case {
        bool wasFavourite, wasMain, favourite, main;
        int change;
    };
    // A formula counts when it is a favourite and not on the main chart; the change is that state
    // after the save minus the one before. A favourite moved from main to sub goes from 0 to 1, so
    // +1. A main-chart formula that stops being a favourite goes from 0 to 0, so no change.
    const Case cases[] = {
        {false, false, true, false, +1}, {true, true, true, false, +1}, {true, false, false, false, -1},
        {true, false, true, true, -1},   {false, true, true, true, 0},  {true, true, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wasFavourite << c.wasMain << " -> " << c.favourite << c.main);
        CFormularContent* record = Add(QStringLiteral("COUNT"));
        record->fixed.showInKLineStrip = c.wasFavourite;
        record->fixed.drawOnMainChart = c.wasMain;
        auto editor = std::make_unique<Editor>();
        editor->m_strNameAtOpening = QStringLiteral("COUNT");
        // High enough to leave the favourite box enabled, and a step up or down shows as 11 or 9.
        editor->m_nFavouriteSubCount = 10;
        editor->show();
        editor->m_pFavourite->setChecked(c.favourite);
        (c.main ? editor->m_pMain : editor->m_pSub)->setChecked(true);
        SaveQuietly(*editor);
        ASSERT_EQ(editor->result(), QDialog::Accepted);
        EXPECT_EQ(editor->m_nFavouriteSubCount, 10 + c.change);
        EXPECT_EQ(record->fixed.showInKLineStrip, c.favourite ? 1 : 0);
        EXPECT_EQ(record->fixed.drawOnMainChart, c.main ? 1 : 0);
    }
}

// Covers the text taken from a function's title, then how such a text and a picked colour go into
// the source at the cursor.
TEST_F(FormulaEditorTest, InsertedTexts)
{
    struct Case {
        const char* title;
        const char* inserted;
    };
    // The inserted text is the part before the first dashes, two or three of them. PARTLINE,
    // LINETHICK and RGB have texts of their own, matched on the whole name, so LINETHICKX is
    // inserted as it stands. A title without dashes gives nothing.
    const Case cases[] = {
        {"ASKPRICE(1)---委卖价", "ASKPRICE(1)"},
        {"PARTLINE--分段线", "PARTLINE(PRICE,COND1,COLOR1,COND2,COLOR2...)"},
        {"LINETHICK--线宽", ",LINETHICK2"},
        {"LINETHICKX--线宽", "LINETHICKX"},
        {"RGB--颜色", "RGB(r , g, b)"},
        {"NO SEPARATOR", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormulaInsertText(QString::fromUtf8(c.title)), QString::fromUtf8(c.inserted)) << c.title;

    Add(QStringLiteral("INS"));
    auto editor = Open(QStringLiteral("INS"));
    QTextCursor cursor(editor->m_pSource->document());
    // Positions 2 to 7 select CLOSE in A:CLOSE; and the insertion must replace the selection
    // instead of going in beside it.
    cursor.setPosition(2);
    cursor.setPosition(7, QTextCursor::KeepAnchor);  // "CLOSE"
    editor->m_pSource->setTextCursor(cursor);
    editor->InsertFunction(QStringLiteral("ASKPRICE(1)---x"));
    EXPECT_EQ(editor->m_pSource->toPlainText(), QStringLiteral("A:ASKPRICE(1);"));

    // RGB() keeps red in the lowest byte, so pure red is the number 0000FF and is written as
    // COLOR0000FF. The cursor still stands behind ASKPRICE(1), which puts the colour, with its
    // leading comma, before the semicolon.
    m_common.colourAnswer = RGB(255, 0, 0);
    Click(&editor->m_buttons[Base::kColour]);
    EXPECT_EQ(m_common.colourAsked, 1);
    EXPECT_EQ(editor->m_pSource->toPlainText(), QStringLiteral("A:ASKPRICE(1),COLOR0000FF;"));
}

TEST_F(FormulaEditorTest, TextsStoredInTheRecordAndTheLanguageCopies)
{
    // With language index 2 the description must also reach entry 2 of descriptionByLang.
    formula::SetFormulaLanguageIndexForTesting(2);
    CFormularContent* record = Add(QStringLiteral("TEXTS"));
    auto editor = Open(QStringLiteral("TEXTS"));
    editor->m_pDescription->setText(QStringLiteral("desc"));
    editor->m_pCategory->setText(QStringLiteral("mine"));
    editor->m_pHasPassword->setChecked(true);
    // The password box follows the check box at once, without a save.
    EXPECT_TRUE(editor->m_pPassword->isEnabled());
    editor->m_pPassword->setText(QStringLiteral("pw"));
    SaveQuietly(*editor);
    // Set back before the ASSERT below, which would leave the test on a failure and carry index 2
    // into later tests.
    formula::SetFormulaLanguageIndexForTesting(-1);
    ASSERT_EQ(editor->result(), QDialog::Accepted);
    EXPECT_EQ(record->fixed.isProtected, 1);
    EXPECT_EQ(record->password, QStringLiteral("pw"));
    EXPECT_EQ(record->descriptionByLang[2], QStringLiteral("desc"));
    EXPECT_EQ(record->category, QStringLiteral("mine"));
    EXPECT_TRUE(formula::FormularCategories(0).contains(QStringLiteral("mine")));
    // Saving a category the list does not know adds it to the categories of kind 0. That list
    // outlives the record, so the entry is taken out by hand.
    formula::RemoveFormularCategory(QStringLiteral("mine"), 0);
    EXPECT_EQ(record->termClass, QStringLiteral("中期"));

    auto again = Open(QStringLiteral("TEXTS"));
    EXPECT_EQ(again->m_pPassword->text(), QStringLiteral("pw"));
    again->m_pHasPassword->setChecked(false);
    EXPECT_FALSE(again->m_pPassword->isEnabled());
    SaveQuietly(*again);
    EXPECT_EQ(record->fixed.isProtected, 0);
    // Unchecking the option and saving clears the stored password as well as the flag.
    EXPECT_TRUE(record->password.isEmpty());
}

// The second template: mode 0 adds the new formula to the list, mode 1
// hands it back to the opener; neither takes line levels or placement.
TEST_F(FormulaEditorTest, OtherKindsAreAddedOrHandedBack)
{
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        const QString name = QStringLiteral("KIND%1").arg(mode);
        // In mode 0 the record lands in the shared list without going through Add, so it needs its
        // own clean-up.
        Forget(name);
        const int count = ListCount();
        CKlineDlgEditScreenStock editor(Base::kTemplateOther);
        editor.m_nMode = mode;
        editor.show();
        EXPECT_TRUE(editor.m_pLines->isHidden());
        EXPECT_FALSE(editor.m_pExplanation->isHidden());
        editor.m_pName->setText(name);
        editor.m_pSource->setPlainText(QStringLiteral("CLOSE>OPEN;"));
        editor.m_pExplanation->setPlainText(QStringLiteral("rising bar"));
        SaveQuietly(editor);
        ASSERT_NE(editor.Record(), nullptr);
        EXPECT_EQ(editor.Record()->annotation, QStringLiteral("rising bar"));
        EXPECT_EQ(editor.Record()->fixed.lineLevels[0], 0.0f);  // untouched
        // Ownership passes to the caller in mode 1. In mode 0 the list already has the record and
        // the result is null. Record() is checked before this call, while the editor still has its
        // new record.
        std::unique_ptr<CFormularContent> handed = editor.TakeNewRecord();
        EXPECT_EQ(handed != nullptr, mode == 1);
        EXPECT_EQ(List().FindFormular(name) != nullptr, mode == 0);
        EXPECT_EQ(ListCount(), count + (mode == 0 ? 1 : 0));
    }
}

// Both editors and their usable-periods form read in the chosen language:
// in English no caption, label, button or title keeps Chinese.
TEST_F(FormulaEditorTest, EveryCaptionOfBothEditorsIsEnglishInEnglish)
{
    // Puts language 0 back through the destructor, so a failing ASSERT cannot leave English on for
    // later tests. It is declared before the dialogs, so they are built, and also destroyed, while
    // English is set.
    struct Language {
        Language() { GetLangPublic()->SetLanguage(2); }
        ~Language() { GetLangPublic()->SetLanguage(0); }
    } english;
    // Besides the Chinese characters this matches the full-width forms from FF01 to FF5E, so a
    // full-width colon left in an English caption fails too.
    static const QRegularExpression han(QStringLiteral("[\\x{2E80}-\\x{9FFF}\\x{FF01}-\\x{FF5E}]"));
    // The dialogs are not shown; the texts are read as the constructors leave them.
    std::unique_ptr<QDialog> dialogs[] = {std::make_unique<Editor>(), std::make_unique<Base>(Base::kTemplateOther),
                                          std::make_unique<CKlineDlgCanUsedPeriod>()};
    for (const auto& dialog : dialogs) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        QStringList texts = {dialog->windowTitle()};
        // The search goes down through all levels of children, so texts inside group boxes and
        // other containers are read as well.
        for (const QWidget* w : dialog->findChildren<QWidget*>()) {
            texts << w->windowTitle();
            if (const auto* label = qobject_cast<const QLabel*>(w))
                texts << label->text();
            // QAbstractButton takes in push buttons, check boxes and radio buttons alike.
            if (const auto* button = qobject_cast<const QAbstractButton*>(w))
                texts << button->text();
        }
        for (const QString& text : texts)
            EXPECT_FALSE(text.contains(han)) << text.toStdString();
    }
    for (int i : {0, 1}) {
        EXPECT_EQ(dialogs[i]->findChild<QLabel*>(QStringLiteral("nameLabel"))->text(), QStringLiteral("Name:"));
        EXPECT_EQ(dialogs[i]->findChild<QPushButton*>(QStringLiteral("restoreDefaults"))->text(),
                  QStringLiteral("Restore Defaults"));
    }
    EXPECT_EQ(dialogs[1]->windowTitle(), QStringLiteral("New Formula"));
    // The checks of the first and last caption rely on the boxes coming back in period order.
    const QList<QCheckBox*> periods = dialogs[2]->findChildren<QCheckBox*>();
    ASSERT_EQ(periods.size(), CKlineDlgCanUsedPeriod::kPeriodCount);
    EXPECT_EQ(periods.front()->text(), QStringLiteral("Tick chart"));
    EXPECT_EQ(periods.back()->text(), QStringLiteral("Any days"));
}

// Texts from files are shown and stored whole, whatever their length; the
// indicator editor's explanation keeps its CR LF and no-break spaces, which
// a text control would turn into LF and spaces.
TEST_F(FormulaEditorTest, LongTextsAreNotCut)
{
    CFormularContent* record = Add(QStringLiteral("LONG"));
    // Longer than the 32767 characters a QLineEdit accepts by default, so the boxes must raise
    // their limit or the save would store a cut text.
    const QString text(40000, QLatin1Char('x'));
    const QString explanation = QStringLiteral("first\r\nsecond\u00A0line");
    record->description = text;
    record->category = text;
    record->annotation = explanation;
    auto editor = Open(QStringLiteral("LONG"));
    EXPECT_EQ(editor->m_pDescription->text(), text);
    SaveQuietly(*editor);
    ASSERT_EQ(editor->result(), QDialog::Accepted);
    EXPECT_EQ(record->description, text);
    EXPECT_EQ(record->category, text);
    EXPECT_EQ(record->annotation, explanation);
    // The save put this category into the shared category list, where it would stay after the
    // record is gone.
    formula::RemoveFormularCategory(text, 0);
}

TEST_F(FormulaEditorTest, ALockedFormulaShowsNoSourceAndIsNotSaved)
{
    // Either of the two sealed texts locks a formula by itself, so each is tried alone.
    for (const bool second : {false, true}) {
        CFormularContent* record = Add(QStringLiteral("LOCKED"));
        (second ? record->sealedTextB : record->sealedTextA) = QStringLiteral("sealed");
        const int notices = m_notices.Count();
        auto editor = Open(QStringLiteral("LOCKED"));
        // The record still has kGoodSource; the editor holds it back because of the sealed text.
        EXPECT_TRUE(editor->m_pSource->toPlainText().isEmpty());
        PressOk(*editor);
        // OK leaves the dialog open and the record as it was, and no notice goes out.
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(m_notices.Count(), notices);
        EXPECT_EQ(record->source, kGoodSource);
    }
}

TEST_F(FormulaEditorTest, ACountOverEightShowsNoParametersAndKeepsTheRecord)
{
    CFormularContent* record = Add(QStringLiteral("MANY"), 8);
    // Beyond the eight rows of the table. The editor then shows no parameters at all, not the
    // first eight.
    record->fixed.paramCount = 12;
    auto editor = Open(QStringLiteral("MANY"));
    EXPECT_TRUE(editor->Cell(0, 0)->text().isEmpty());
    // Closing without a save must leave even this count unchanged.
    editor->reject();
    EXPECT_EQ(record->fixed.paramCount, 12);
}

// The chart's entry: a protected formula asks its password first; its
// cancel cancels the edit.
TEST_F(FormulaEditorTest, TheChartOpenerRunsThePasswordPromptFirst)
{
    CFormularContent* record = Add(QStringLiteral("SECRET"));
    record->fixed.isProtected = 1;
    record->password = QStringLiteral("abc");
    IndicatorChartDialogs dialogs;
    // The cancelled prompt comes first, while the default is still 5; the second pass changes it
    // to 33 for good.
    for (const bool rightPassword : {false, true}) {
        SCOPED_TRACE(rightPassword);
        bool prompted = false, edited = false;
        // Set up before EditFormula, which does not return until its modal dialogs are closed; the
        // answers therefore run inside that call.
        WhenModal<CDialogGSGLMM>(
            [&](CDialogGSGLMM* prompt) {
                if (!rightPassword) {
                    prompt->m_pCancel->click();
                    return;
                }
                prompt->m_pEdit->setText(QStringLiteral("abc"));
                prompt->m_pOk->click();
                // The editor appears only after the prompt has accepted the password, so its
                // answer is set up from within the prompt's. On a cancel it is not set up at all,
                // and edited stays false.
                WhenModal<Editor>(
                    [this](Editor* editor) {
                        editor->Cell(0, 3)->setText(QStringLiteral("33"));
                        SaveQuietly(*editor);
                    },
                    &edited);
            },
            &prompted);
        EXPECT_EQ(dialogs.EditFormula(nullptr, QStringLiteral("SECRET")), rightPassword);
        EXPECT_TRUE(prompted);
        EXPECT_EQ(edited, rightPassword);
        // Cell(0, 3) is the default of the first parameter: 33 after the save, still 5 when the
        // prompt was cancelled.
        EXPECT_EQ(record->fixed.paramDefault[0], rightPassword ? 33.0f : 5.0f);
    }
}

}  // namespace
}  // namespace dialogs_test
