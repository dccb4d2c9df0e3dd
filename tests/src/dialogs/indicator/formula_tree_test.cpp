// The formula tree: what each view lists and how (nodes, order, texts,
// colours, the default category), delete with the favourite rule and its
// messages, edit behind the lock and the password, new under the selected
// node, and the export of the checked formulas to the chosen file.
#include "dialogs/indicator/formula_editor_dialog.h"
#include "dialogs/indicator/formula_import_export.h"
#include "dialogs/indicator/formula_small_dialogs.h"
#include "formula/store/formula_store_ui.h"
#include "formula/store/formular_store.h"
#include "tests/src/dialogs/indicator/formula_tree_test_support.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <vector>

namespace dialogs_test {
namespace {

using Editor = CKlineDlgEditScreenStock;

// Drives the formula tree against the shared formula list and checks both the items and the
// records behind them. A test adds records, fills a CKlineTreeCtl, acts on it and compares the
// dumped lines, the message texts and the list. Message boxes, file choices and modal dialogs are
// answered from scripts that must be set before the call that opens them. Records outlive a tree,
// so loops that reuse the list delete theirs at the end of a round. The export tests build on the
// same fixture and add a checkable tree, a store interface and a temporary folder.
class FormulaTreeTest : public ::testing::Test, protected FormulaTreeFixture {
protected:
    // The flat views' item of a formula, selected.
    QTreeWidgetItem* Select(CKlineTreeCtl& tree, const QString& name)
    {
        // Delete and edit without an argument work on the current item, so the tests select before
        // they call them.
        QTreeWidgetItem* item = FindItem(tree, name);
        tree.setCurrentItem(item);
        return item;
    }

    // Texts pile up during a test, so the loops clear them before the call they check.
    ScriptedMessageBox m_box;
    FormulaNoticeCounter m_notices;
    ScriptedCommonDialogs m_common;
    // An action receives the dialog that has just opened and has to close it, by a button or by
    // reject, for the call under test to return. The names in shown keep the order of opening.
    ModalScript m_modals;
};

TEST_F(FormulaTreeTest, FillListsEachViewInItsForm)
{
    const QString all = AllText(), fav = FavouriteSuffix();
    struct Case {
        const char* label;
        QStringList categories;
        std::vector<TreeFormula> formulas;
        // As the cases use it, 0 lists by category, 1 is the flat list, 2 the favourites and 3 the
        // user's own formulas.
        int view;
        QStringList tree;
        int favouriteSub;
    };
    // A dumped line is the name, the description and the colour, indented by two spaces under a
    // node. The third, fourth and fifth values of a formula are favourite, main chart and
    // built-in. The favourite count takes sub-chart formulas only and does not depend on what the
    // view lists: in the last case N is built-in and hidden, yet it is the one counted, while M is
    // listed but belongs to the main chart.
    const Case cases[] = {
        {"no categories: one default node holds everything",
         {},
         {{"X", "A"}, {"Y", ""}},
         0,
         {all + " #640014", "  X x #000000", "  Y y #000000"},
         0},
        {"an unknown category goes under the last node",
         {"A", "B"},
         {{"P", "A"}, {"R", "B"}, {"Q", "C"}},
         0,
         {"A #640014", "  P p #000000", "B #640014", "  Q q #000000", "  R r #000000"},
         0},
        {"names in code-unit order",
         {"A"},
         {{"b", "A"}, {"\xC3\x84", "A"}, {"a", "A"}, {"B", "A"}},
         0,
         {"A #640014", "  B b #000000", "  a a #000000", "  b b #000000", "  \xC3\x84 \xC3\xA4 #000000"},
         0},
        {"favourites blue with their suffix under a node",
         {"A"},
         {{"M", "A", true, true}, {"S", "A", true}, {"T", "A"}},
         0,
         {"A #640014", "  M m" + fav + " #ff0000", "  S s" + fav + " #ff0000", "  T t #000000"},
         1},
        {"all formulas flat with their category",
         {"A"},
         {{"M", "A", true, true}, {"N", "B", false, false, true}},
         1,
         {"M (A) m" + fav + " #ff0000", "N (B) n #000000"},
         0},
        {"favourites only, all counted",
         {"A"},
         {{"M", "A", true, true}, {"N", "B", false, false, true}, {"S", "A", true}, {"U", "A", true}},
         2,
         {"M (A) m" + fav + " #ff0000", "S (A) s" + fav + " #ff0000", "U (A) u" + fav + " #ff0000"},
         2},
        {"own formulas only, sub-chart favourites counted",
         {"A"},
         {{"M", "A", true, true}, {"N", "B", true, false, true}},
         3,
         {"M (A) m" + fav + " #ff0000"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SetCategories(c.categories);
        std::vector<QString> names;
        // The names are kept because the records must leave the list after the round; otherwise
        // the next case would list them as well.
        for (const TreeFormula& f : c.formulas)
            names.push_back(AddFormula(f)->name);
        CKlineTreeCtl tree;
        tree.FillFormulars(0, true, c.view);
        EXPECT_EQ(Dump(tree), c.tree);
        EXPECT_EQ(tree.FavouriteSubCount(), c.favouriteSub);
        for (const QString& name : names)
            GetData()->KLineData().DeleteFormular(GetData()->KLineData().FindFormular(name));
    }
}

TEST_F(FormulaTreeTest, FillGivesTheDefaultCategoryAndShowsAnEqualNameOnce)
{
    SetCategories({});
    CFormularContent* none = AddFormula({"NOCAT", ""});
    CFormularContent* first = AddFormula({"TWIN", "A"});
    CFormularContent* second = AddFormula({"TWIN2", "A"});
    // Writing the name straight into the record goes around the list's own handling, which is how
    // two records come to share one name.
    second->name = QStringLiteral("TWIN");  // renamed in place: two records of one name
    second->description = QStringLiteral("second");

    CKlineTreeCtl flat;
    flat.FillFormulars(0, false, CKlineTreeCtl::kAll);
    // Filling can write to the records: the flat view leaves the empty category alone, but the
    // category view further down stores the default category's text in it.
    EXPECT_EQ(none->category, QString()) << "only the category view names the category";
    int twins = 0;
    for (QTreeWidgetItemIterator it(&flat); *it; ++it)
        twins += CKlineTreeCtl::Record(*it)->name == QLatin1String("TWIN") ? 1 : 0;
    EXPECT_EQ(twins, 1);
    // Of two equal names the record added first is the one listed; the second's description must
    // not turn up anywhere in the dump.
    EXPECT_EQ(CKlineTreeCtl::Record(FindItem(flat, QStringLiteral("TWIN"))), first);
    EXPECT_EQ(Dump(flat).filter(QStringLiteral("second")), QStringList{});

    CKlineTreeCtl byCategory;
    byCategory.FillFormulars(0, false, CKlineTreeCtl::kByCategory);
    EXPECT_EQ(none->category, AllText());
    ASSERT_EQ(byCategory.topLevelItemCount(), 1);
    EXPECT_FALSE(byCategory.topLevelItem(0)->isExpanded());
    // The second record gets its own name back, so the refill works on a list without duplicates.
    second->name = QStringLiteral("TWIN2");

    // Refill empties, fills the kinds filled before and selects the first item.
    byCategory.Refill(CKlineTreeCtl::kOwn);
    EXPECT_EQ(byCategory.CurrentView(), CKlineTreeCtl::kOwn);
    ASSERT_NE(byCategory.currentItem(), nullptr);
    EXPECT_EQ(byCategory.currentItem(), byCategory.topLevelItem(0));
    // Both start at values other than the expected ones, so the checks below prove that
    // GetSelectedInfo wrote them. NOCAT sorts before the TWIN names and is therefore the first
    // item, the one selected.
    int root = -1, categoryFlag = 0;
    CFormularContent* selected = nullptr;
    ASSERT_TRUE(byCategory.GetSelectedInfo(root, categoryFlag, selected));
    EXPECT_EQ(root, 0);
    EXPECT_EQ(categoryFlag, -1);
    EXPECT_EQ(selected, none);
}

// The rule looks at the count including the target. With three others the target is the fourth,
// and the delete is refused without a question; with four others it is the fifth, and the delete
// goes ahead after a yes. A main-chart favourite is not in the count, so three others do not hold
// it back.
TEST_F(FormulaTreeTest, DeleteKeepsFourFavouriteSubChartsAndAsksFirst)
{
    const QString confirm = LoadLangString(CKlineTreeCtl::kTextConfirmDelete);
    struct Case {
        const char* label;
        int otherFavouriteSubs;
        TreeFormula target;
        bool givenItem;  // no confirmation for an item handed in
        // Replies for the message box in order, 1 for yes and 2 for no. An empty queue belongs to
        // cases that ask no question.
        std::deque<int> answers;
        QStringList messages;
        bool deleted;
    };
    const Case cases[] = {
        {"one of four favourite sub-charts", 3, {"T", "A", true}, false, {}, {LoadLangString(4719)}, false},
        {"the fifth favourite sub-chart", 4, {"T", "A", true}, false, {1}, {confirm}, true},
        {"a main-chart favourite", 3, {"T", "A", true, true}, false, {1}, {confirm}, true},
        {"built-in", 4, {"T", "A", false, false, true}, false, {}, {LoadLangString(4724)}, false},
        {"confirmation answered no", 4, {"T", "A"}, false, {2}, {confirm}, false},
        {"a given item is not confirmed", 4, {"T", "A"}, true, {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        static const char* const kOthers[] = {"F0", "F1", "F2", "F3"};
        std::vector<QString> names;
        for (int i = 0; i < c.otherFavouriteSubs; ++i)
            names.push_back(AddFormula({kOthers[i], "A", true})->name);
        AddFormula(c.target);
        CKlineTreeCtl tree;
        tree.FillFormulars(0, false, CKlineTreeCtl::kAll);
        // Taken before the delete and with the target in it, so the count afterwards can be
        // checked as a difference. The notices are compared the same way.
        const int before = tree.FavouriteSubCount();
        QTreeWidgetItem* item = Select(tree, QStringLiteral("T"));
        const int notices = m_notices.Count();
        m_box.texts.clear();
        m_box.answers = c.answers;

        // A null argument means the current item and leads to the confirmation; passing the item
        // itself skips it.
        EXPECT_EQ(tree.DeleteFormula(c.givenItem ? item : nullptr), c.deleted);
        EXPECT_EQ(m_box.texts, c.messages);
        EXPECT_EQ(GetData()->KLineData().FindFormular(QStringLiteral("T")) == nullptr, c.deleted);
        EXPECT_EQ(FindItem(tree, QStringLiteral("T")) == nullptr, c.deleted);
        EXPECT_EQ(m_notices.Count(), notices + (c.deleted ? 1 : 0));
        // The count drops by one only if the deleted formula was a favourite of a sub-chart.
        // Deleting T as a main-chart favourite leaves it unchanged.
        const bool countedOut = c.deleted && c.target.favourite && !c.target.mainChart;
        EXPECT_EQ(tree.FavouriteSubCount(), before - (countedOut ? 1 : 0));
        for (const QString& name : names)
            GetData()->KLineData().DeleteFormular(GetData()->KLineData().FindFormular(name));
        // A refused or declined delete leaves T in the list, and the next case adds a T of its
        // own.
        if (CFormularContent* left = GetData()->KLineData().FindFormular(QStringLiteral("T")))
            GetData()->KLineData().DeleteFormular(left);
    }
}

TEST_F(FormulaTreeTest, DeleteThatFailsKeepsTheItem)
{
    AddFormula({"T", "A"});
    CKlineTreeCtl tree;
    tree.FillFormulars(0, false, CKlineTreeCtl::kAll);
    Select(tree, QStringLiteral("T"));
    RegisterKLineFormulas(nullptr);  // no list to delete from
    // The result is stored first, so that the formula list is registered again before anything is
    // checked and later tests find it in place.
    const bool deleted = tree.DeleteFormula();
    formula::RegisterBarStoreFormulas();
    EXPECT_FALSE(deleted);
    EXPECT_EQ(m_box.texts, (QStringList{LoadLangString(4725), LoadLangString(4726)}));
    EXPECT_NE(FindItem(tree, QStringLiteral("T")), nullptr);
}

TEST_F(FormulaTreeTest, EditOpensOnlyAnUnlockedFormulaPastItsPassword)
{
    const QString wrong = LoadLangString(4728);
    auto typePassword = [](const char* text, bool thenCancel) {
        // A wrong password leaves the prompt open after OK, so the script must cancel it or the
        // modal call would not return. The visibility check skips the cancel when OK has already
        // closed the prompt.
        return [text, thenCancel](QDialog* d) {
            auto* prompt = static_cast<CDialogGSGLMM*>(d);
            prompt->m_pEdit->setText(QLatin1String(text));
            prompt->m_pOk->click();
            if (thenCancel && prompt->isVisible())
                prompt->m_pCancel->click();
        };
    };
    auto cancel = [](QDialog* d) { d->reject(); };
    struct Case {
        const char* label;
        bool locked;
        bool protectedSource;
        std::deque<ModalScript::Action> actions;
        QStringList shown;
        QStringList messages;
    };
    std::vector<Case> cases;
    // A locked formula opens neither prompt nor editor and shows no message, and adding a password
    // changes nothing: the lock is looked at first.
    cases.push_back({"locked", true, false, {}, {}, {}});
    cases.push_back({"locked and protected", true, true, {}, {}, {}});
    cases.push_back(
        {"wrong password, then cancel", false, true, {typePassword("bad", true)}, {"formulaPassword"}, {wrong}});
    cases.push_back({"password prompt cancelled", false, true, {cancel}, {"formulaPassword"}, {}});
    cases.push_back({"right password, editor cancelled",
                     false,
                     true,
                     {typePassword("pw", false), cancel},
                     {"formulaPassword", "formulaEditor"},
                     {}});
    cases.push_back({"no password, editor cancelled", false, false, {cancel}, {"formulaEditor"}, {}});
    for (Case& c : cases) {
        SCOPED_TRACE(c.label);
        CFormularContent* record = AddFormula({"E", "A"});
        record->fixed.isSystem = 0;
        // Text in sealedTextA is what makes the record locked here.
        if (c.locked)
            record->sealedTextA = QStringLiteral("sealed");
        if (c.protectedSource) {
            record->fixed.isProtected = 1;
            record->password = QStringLiteral("pw");
        }
        CKlineTreeCtl tree;
        tree.FillFormulars(0, false, CKlineTreeCtl::kAll);
        Select(tree, QStringLiteral("E"));
        m_modals.shown.clear();
        // The actions are moved out of the case, which is why the loop takes its cases by
        // non-const reference.
        m_modals.actions = std::move(c.actions);
        m_box.texts.clear();
        // False holds for each case, since none gets as far as accepting the editor. What tells
        // them apart is the list of dialogs opened and the messages.
        EXPECT_FALSE(tree.EditFormula());
        EXPECT_EQ(m_modals.shown, c.shown);
        EXPECT_EQ(m_box.texts, c.messages);
    }
}

TEST_F(FormulaTreeTest, EditUpdatesTheItemAndSortsItsNode)
{
    SetCategories({"A"});
    AddFormula({"B1", "A"})->fixed.isSystem = 0;
    AddFormula({"C1", "A", true})->fixed.isSystem = 0;
    Forget(QStringLiteral("A1"));
    CKlineTreeCtl tree;
    tree.FillFormulars(0, true, CKlineTreeCtl::kByCategory);
    Select(tree, QStringLiteral("C1"));
    m_modals.actions = {[](QDialog* d) {
        auto* editor = static_cast<Editor*>(d);
        editor->m_pName->setText(QStringLiteral("A1"));
        editor->m_pDescription->setText(QStringLiteral("renamed"));
        Click(&editor->m_buttons[Editor::kOk]);
    }};
    ASSERT_TRUE(tree.EditFormula());
    // C1 stood behind B1. Renamed to A1 it moves in front, and it keeps the favourite suffix and
    // colour although the dialog changed only name and description.
    EXPECT_EQ(Dump(tree),
              (QStringList{"A #640014", "  A1 renamed" + FavouriteSuffix() + " #ff0000", "  B1 b1 #000000"}));
    EXPECT_EQ(CKlineTreeCtl::Record(tree.topLevelItem(0)->child(0)), GetData()->KLineData().FindFormular("A1"));
}

TEST_F(FormulaTreeTest, NewFormulaTakesTheSelectedCategoryAndGoesUnderItsNode)
{
    SetCategories({"A", "B"});
    AddFormula({"B2", "B"});
    Forget(QStringLiteral("B1"));
    CKlineTreeCtl tree;
    tree.FillFormulars(0, true, CKlineTreeCtl::kByCategory);
    struct Case {
        const char* label;
        // These pointers stay usable because the cancelled dialogs in the loop leave the tree's
        // items alone; a refill would invalidate them.
        QTreeWidgetItem* selected;
        QString preset;
    };
    const Case cases[] = {
        {"a formula selected", FindItem(tree, QStringLiteral("B2")), QStringLiteral("B")},
        {"a node selected", tree.topLevelItem(0), QStringLiteral("A")},
        {"nothing selected", nullptr, AllText()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        tree.setCurrentItem(c.selected);
        // Clearing the current item and the selection covers both ways a tree can still point at a
        // formula.
        if (!c.selected)
            tree.clearSelection();
        QString preset;
        // The preset has to be read while the editor is open. Capturing by reference works because
        // the action runs inside NewFormula, while the local still exists.
        m_modals.actions = {[&preset](QDialog* d) {
            preset = static_cast<Editor*>(d)->m_pCategory->text();
            d->reject();
        }};
        EXPECT_FALSE(tree.NewFormula());
        EXPECT_EQ(preset, c.preset);
    }

    tree.setCurrentItem(FindItem(tree, QStringLiteral("B2")));
    m_modals.actions = {[](QDialog* d) {
        auto* editor = static_cast<Editor*>(d);
        editor->m_pName->setText(QStringLiteral("B1"));
        editor->m_pSource->setPlainText(QStringLiteral("A:CLOSE;"));
        Click(&editor->m_buttons[Editor::kOk]);
    }};
    ASSERT_TRUE(tree.NewFormula());
    // B2 was selected, so B1 goes under node B and is sorted in front of it. The two spaces after
    // B1 surround an empty description.
    EXPECT_EQ(Dump(tree), (QStringList{"A #640014", "B #640014", "  B1  #000000", "  B2 b2 #000000"}));
}

class FormulaTreeExportTest : public FormulaTreeTest {
protected:
    FormulaTreeExportTest()
    {
        // The store keeps a plain pointer to a member of this fixture. The destructor's body
        // resets it before the members are destroyed, so the pointer does not outlive its object.
        formula::SetFormulaStoreUi(&m_storeUi);
        SetCategories({"A", "B"});
        AddFormula({"A1", "A"});
        AddFormula({"A2", "A"});
        // B1 brings its own password and B2 a sealed text, so one export meets a plain, a
        // protected and a sealed record.
        CFormularContent* own = AddFormula({"B1", "B"});
        own->fixed.isProtected = 1;
        own->password = QStringLiteral("own");
        AddFormula({"B2", "B"})->sealedTextB = QStringLiteral("sealed");
        m_tree.SetCheckBoxes(true);
        m_tree.FillFormulars(0, true, CKlineTreeCtl::kByCategory);
    }
    ~FormulaTreeExportTest() override { formula::SetFormulaStoreUi(nullptr); }

    void Check(const QString& name, Qt::CheckState state = Qt::Checked)
    {
        FindItem(m_tree, name)->setCheckState(0, state);
    }
    // The names and protection of the records in an exchange file.
    static QStringList FileRecords(const QString& path)
    {
        QFile file(path);
        // A missing file gives a marker entry, so the comparison fails with a readable text and is
        // not mistaken for a file without records.
        if (!file.open(QIODevice::ReadOnly))
            return {QStringLiteral("no file")};
        QStringList records;
        const auto parsed = formula::ParseFormularExchangeFile(file.readAll());
        // A protected record reads name, colon, password, as in B1:own; an unprotected one is the
        // bare name.
        for (const auto& r : parsed.value())
            records << r->name + (r->fixed.isProtected ? QLatin1Char(':') + r->password : QString());
        return records;
    }

    FormulaStoreDialogs m_storeUi;
    QTemporaryDir m_dir;
    CKlineTreeCtl m_tree;
};

TEST_F(FormulaTreeExportTest, OnlyCheckedFormulasGoWithTheirCopiesProtected)
{
    // The node checks its formulas; one of them unchecked again leaves
    // the node checked, and the node's own box is not an export.
    m_tree.topLevelItem(0)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(FindItem(m_tree, QStringLiteral("A2"))->checkState(0), Qt::Checked);
    Check(QStringLiteral("A2"), Qt::Unchecked);
    EXPECT_EQ(m_tree.topLevelItem(0)->checkState(0), Qt::Checked);
    Check(QStringLiteral("B1"));
    Check(QStringLiteral("B2"));
    m_common.saveAnswers = {m_dir.filePath(QStringLiteral("mine"))};

    ASSERT_TRUE(m_tree.ExportChecked(true, QStringLiteral("pw")));
    EXPECT_EQ(m_common.saveFilter, QStringLiteral("*.xj"));
    EXPECT_EQ(m_common.saveFolder, GetConfig()->UserDir());
    // A2 was unchecked again and the sealed B2 is left out although it is checked. A1 receives the
    // password of this export, while B1 keeps the one it had.
    EXPECT_EQ(FileRecords(m_dir.filePath(QStringLiteral("mine.xj"))), (QStringList{"A1:pw", "B1:own"}));
    EXPECT_EQ(m_box.texts, (QStringList{LoadLangString(4704), LoadLangString(4705) + "2" + LoadLangString(4706)}));
    // Protection is put on the exported copy. The record in the list must stay as it was, or
    // exporting would lock users out of their own formula.
    const CFormularContent* a1 = GetData()->KLineData().FindFormular(QStringLiteral("A1"));
    EXPECT_EQ(a1->fixed.isProtected, 0) << "the user's own record stays unprotected";
    EXPECT_EQ(a1->password, QString());
}

TEST_F(FormulaTreeExportTest, ChosenPathGetsItsExtensionByTheFileName)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("a.b")));
    struct Case {
        const char* label;
        QString chosen;
        QString written;
    };
    // The dot is looked for in the file name alone. For a.b/mine the folder's dot does not count,
    // so .xj is added; x.fnc already has an extension and keeps it.
    const Case cases[] = {
        {"no dot", "mine", "mine.xj"},
        {"a dot only in the folder", "a.b/mine", "a.b/mine.xj"},
        {"an extension of its own", "x.fnc", "x.fnc"},
    };
    Check(QStringLiteral("A1"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        m_common.saveAnswers = {m_dir.filePath(c.chosen)};
        ASSERT_TRUE(m_tree.ExportChecked(false, {}));
        EXPECT_EQ(FileRecords(m_dir.filePath(c.written)), QStringList{"A1"});
    }
}

TEST_F(FormulaTreeExportTest, NothingCheckedOrCancelledWritesNothing)
{
    // Checking and unchecking the node takes its formulas along both ways, so nothing is left
    // checked and the file choice is not even opened.
    m_tree.topLevelItem(1)->setCheckState(0, Qt::Checked);
    m_tree.topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(m_tree.ExportChecked(false, {}));
    EXPECT_EQ(m_common.saveAsked, 0);

    Check(QStringLiteral("A1"));
    // No save answer is scripted, which stands for a cancelled choice. That still returns true;
    // false is kept for having nothing checked, so the return value does not tell whether a file
    // was written.
    EXPECT_TRUE(m_tree.ExportChecked(false, {})) << "a cancelled file choice";
    EXPECT_EQ(m_common.saveAsked, 1);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{});
    EXPECT_EQ(m_box.texts, QStringList{});
}

}  // namespace
}  // namespace dialogs_test
