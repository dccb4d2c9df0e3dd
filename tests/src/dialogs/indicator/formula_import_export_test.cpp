// The formula exchange dialogs: the export dialog's check boxes, its
// information boxes and OK; the formula-exists prompt driven by clicks and
// keys while the store imports a file.
#include "dialogs/indicator/formula_import_export.h"
#include "formula/records/formular_content.h"
#include "formula/store/formula_store_ui.h"
#include "formula/store/formular_store.h"
#include "tests/src/dialogs/indicator/formula_tree_test_support.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace dialogs_test {
namespace {

// Common ground for the export and import tests: scripted message boxes, file choosers and modal
// dialogs, a temporary folder, and the store connected to the real formula dialogs.
class FormulaExchangeDialogsTest : public ::testing::Test, protected FormulaTreeFixture {
protected:
    // The store keeps a plain pointer to m_storeUi. The constructor body runs after the members
    // exist and the destructor body before they go, so the pointer is set only while the object is
    // alive.
    FormulaExchangeDialogsTest() { formula::SetFormulaStoreUi(&m_storeUi); }
    ~FormulaExchangeDialogsTest() override { formula::SetFormulaStoreUi(nullptr); }

    FormulaStoreDialogs m_storeUi;
    ScriptedMessageBox m_box;
    ScriptedCommonDialogs m_common;
    // Gives the dialogs that open one action each, in order, and notes their names in shown.
    ModalScript m_modals;
    QTemporaryDir m_dir;
};

// Two categories with two formulas each: A1 and A2 are open, B1 has a password and B2 is locked by
// a sealed text. The list is filled before the dialog is built, so the tree has them from the
// start.
class ExportDialogTest : public FormulaExchangeDialogsTest {
protected:
    ExportDialogTest()
    {
        SetCategories({"A", "B"});
        CFormularContent* a1 = AddFormula({"A1", "A"});
        a1->annotation = QStringLiteral("explained");
        AddFormula({"A2", "A"});
        CFormularContent* b1 = AddFormula({"B1", "B"});
        b1->fixed.isProtected = 1;
        b1->password = QStringLiteral("own");
        AddFormula({"B2", "B"})->sealedTextA = QStringLiteral("sealed");
        m_dialog = std::make_unique<CExportFormular>();
        m_modals.actions = {[](QDialog*) {}};  // the test's own dialog stays up
        m_dialog->show();
        // Runs the events that showing the dialog has queued, so a test starts with it settled.
        QCoreApplication::processEvents();
    }

    CKlineTreeCtl& Tree() { return *m_dialog->m_pTree; }
    // Space on an item, as the user toggles its box.
    void ToggleByKey(QTreeWidgetItem* item)
    {
        // The key acts on the current item, so the item has to be made current first.
        Tree().setCurrentItem(item);
        PressKey(&Tree(), Qt::Key_Space);
    }
    // The node's own state comes first and its formulas follow in tree order, so category A gives
    // A, A1, A2.
    QList<Qt::CheckState> States(QTreeWidgetItem* node)
    {
        QList<Qt::CheckState> states{node->checkState(0)};
        for (int c = 0; c < node->childCount(); ++c)
            states << node->child(c)->checkState(0);
        return states;
    }

    std::unique_ptr<CExportFormular> m_dialog;
};

TEST_F(ExportDialogTest, ANodesBoxGivesItsFormulasItsState)
{
    QTreeWidgetItem* a = Tree().topLevelItem(0);
    ASSERT_EQ(a->text(0), QStringLiteral("A"));
    EXPECT_TRUE(a->isExpanded() && Tree().topLevelItem(1)->isExpanded());
    ToggleByKey(a);
    EXPECT_EQ(States(a), (QList<Qt::CheckState>{Qt::Checked, Qt::Checked, Qt::Checked}));
    // Unchecking one formula leaves the node checked; the state travels down the tree, not up, and
    // there is no partly checked state.
    ToggleByKey(a->child(1));
    EXPECT_EQ(States(a), (QList<Qt::CheckState>{Qt::Checked, Qt::Checked, Qt::Unchecked}));
    // The node was still checked, so this toggle unchecks it and takes A1 along, which was checked
    // until now.
    ToggleByKey(a);
    EXPECT_EQ(States(a), (QList<Qt::CheckState>{Qt::Unchecked, Qt::Unchecked, Qt::Unchecked}));
    ToggleByKey(a->child(0));
    EXPECT_EQ(States(a), (QList<Qt::CheckState>{Qt::Unchecked, Qt::Checked, Qt::Unchecked}));
    // Nothing done in category A reaches category B.
    EXPECT_EQ(States(Tree().topLevelItem(1)), (QList<Qt::CheckState>{Qt::Unchecked, Qt::Unchecked, Qt::Unchecked}));
}

TEST_F(ExportDialogTest, SelectionShowsTheFormulasTextsAndKeepsWhatWasTyped)
{
    // The option and password belong to the export as a whole. Selecting B1, which has a password
    // of its own, must not overwrite what was typed.
    m_dialog->m_pSetPassword->setChecked(true);
    m_dialog->m_pPassword->setText(QStringLiteral("typed"));
    struct Case {
        const char* label;
        QString item;  // empty: the first category node
        QString description, explanation, source;
    };
    // The protected formula shows text 4661 in place of its source, while the locked one shows an
    // empty source. Both still show their description. A category node clears all three boxes.
    const Case cases[] = {
        {"a formula", "A1", "a1", "explained", "A:CLOSE;"},
        {"a protected formula", "B1", "b1", "", LoadLangString(4661)},
        {"a locked formula", "B2", "b2", "", ""},
        {"a category node", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Tree().setCurrentItem(c.item.isEmpty() ? Tree().topLevelItem(0) : FindItem(Tree(), c.item));
        EXPECT_EQ(m_dialog->m_pDescription->text(), c.description);
        EXPECT_EQ(m_dialog->m_pExplanation->toPlainText(), c.explanation);
        EXPECT_EQ(m_dialog->m_pSource->toPlainText(), c.source);
        EXPECT_TRUE(m_dialog->m_pSetPassword->isChecked());
        EXPECT_EQ(m_dialog->m_pPassword->text(), QStringLiteral("typed"));
    }
}

TEST_F(ExportDialogTest, OkWithNothingCheckedStaysOpen)
{
    Click(&m_dialog->m_ok);
    EXPECT_EQ(m_box.texts, QStringList{LoadLangString(CExportFormular::kTextNoneChecked)});
    EXPECT_TRUE(m_dialog->isVisible());
    // The check for an empty choice comes before the question for a file name.
    EXPECT_EQ(m_common.saveAsked, 0);

    // Checked formulas go to the chosen file with the option and password,
    // and the dialog closes.
    ToggleByKey(FindItem(Tree(), QStringLiteral("A2")));
    m_dialog->m_pSetPassword->setChecked(true);
    m_dialog->m_pPassword->setText(QStringLiteral("pw"));
    // Given without an extension; the export adds .xj, as the file opened below shows.
    m_common.saveAnswers = {m_dir.filePath(QStringLiteral("out"))};
    m_box.texts.clear();
    Click(&m_dialog->m_ok);
    EXPECT_EQ(m_dialog->result(), QDialog::Accepted);
    QFile file(m_dir.filePath(QStringLiteral("out.xj")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Reads the file back with the store's own parser, so the test sees what an import would get.
    const auto records = formula::ParseFormularExchangeFile(file.readAll());
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 1u) << m_box.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(records->front()->name, QStringLiteral("A2"));
    // A2 had no password in the list; the one in the file comes from the option in the dialog.
    EXPECT_EQ(records->front()->password, QStringLiteral("pw"));
}

TEST_F(ExportDialogTest, CancelClosesWithoutAsking)
{
    // With a formula checked there would be something to export, yet Cancel must not lead to the
    // file question.
    ToggleByKey(FindItem(Tree(), QStringLiteral("A1")));
    Click(&m_dialog->m_cancel);
    EXPECT_EQ(m_dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_EQ(m_common.saveAsked, 0);
}

// The store imports five formulas ("from file" descriptions) into a list
// whose formulas of the same names say "mine"; the prompt is answered by
// the script.
class ImportPromptTest : public FormulaExchangeDialogsTest {
protected:
    // Writes the five formulas to the file without putting them in the list. This is done in SetUp
    // because ASSERT needs a function that returns void, which a constructor is not; a failure
    // here also skips the test body.
    void SetUp() override
    {
        std::vector<std::unique_ptr<CFormularContent>> owned;
        // The serializer takes plain pointers; owned keeps the records alive until the file is
        // written.
        std::vector<CFormularContent*> records;
        for (const char* name : kNames) {
            owned.push_back(CFormularContent::CreateObject());
            owned.back()->name = QLatin1String(name);
            owned.back()->description = QStringLiteral("from file");
            records.push_back(owned.back().get());
            // The import will add these names to the shared list, so they are registered for
            // removal beforehand.
            Forget(owned.back()->name);
        }
        // Closed when it goes out of scope at the end of SetUp, so its content is on disk before a
        // test imports it.
        QFile file(Path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(formula::SerializeFormularExchangeFile(records));
    }
    QString Path() const { return m_dir.filePath(QStringLiteral("in.xj")); }
    // Puts formulas into the list under names that are also in the file, so that the import runs
    // into conflicts.
    void Own(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            AddFormula({name})->description = QStringLiteral("mine");
    }
    // "from file", "mine" or "none" for each of the five names.
    static QStringList Outcome()
    {
        QStringList outcome;
        for (const char* name : kNames) {
            const CFormularContent* f = GetData()->KLineData().FindFormular(QLatin1String(name));
            outcome << (f ? f->description : QStringLiteral("none"));
        }
        return outcome;
    }
    // Takes a pointer to member because the prompt does not exist yet when the script is written;
    // the button is looked up on the dialog that actually opens. The cast requires that the dialog
    // is the formula-exists prompt.
    static ModalScript::Action Press(QPushButton* CDlgFormularFugai::*button)
    {
        return [button](QDialog* d) { Click(static_cast<CDlgFormularFugai*>(d)->*button); };
    }

    static constexpr const char* kNames[] = {"I1", "I2", "I3", "I4", "I5"};
};

TEST_F(ImportPromptTest, AnswersDecideWhatIsReplacedAndWhetherToAskAgain)
{
    const QString file = QStringLiteral("from file"), mine = QStringLiteral("mine"), none = QStringLiteral("none");
    auto esc = [](QDialog* d) { PressKey(d, Qt::Key_Escape); };
    auto closeBox = [](QDialog* d) { d->close(); };
    // The prompt must survive Enter, and the click afterwards is what ends it; without that click
    // the import would go on waiting.
    auto enterThenOverwrite = [](QDialog* d) {
        PressKey(d, Qt::Key_Return);
        EXPECT_TRUE(d->isVisible()) << "Enter answers nothing";
        Click(static_cast<CDlgFormularFugai*>(d)->m_pOverwrite);
    };
    struct Case {
        const char* label;
        std::initializer_list<const char*> owned;
        std::deque<ModalScript::Action> answers;
        int prompts;
        QStringList outcome;
    };
    // Skip all ends the whole import, not just the conflicts: in the second case I1 is replaced,
    // I2 stays, and I3 to I5 are not added although nothing clashes. A plain skip passes over one
    // formula, so in the third case I2 is still added and I3 asks again. Overwrite all replaces I2
    // and I4 without a further prompt.
    const Case cases[] = {
        {"overwrite all at the first conflict asks no more",
         {"I1", "I2", "I4"},
         {Press(&CDlgFormularFugai::m_pOverwriteAll)},
         1,
         {file, file, file, file, file}},
        {"skip all at the second keeps the first, reads none after",
         {"I1", "I2"},
         {Press(&CDlgFormularFugai::m_pOverwrite), Press(&CDlgFormularFugai::m_pSkipAll)},
         2,
         {file, mine, none, none, none}},
        {"skip asks again",
         {"I1", "I3"},
         {Press(&CDlgFormularFugai::m_pSkip), Press(&CDlgFormularFugai::m_pOverwrite)},
         2,
         {mine, file, file, file, file}},
        {"Esc is skip all", {"I2", "I3"}, {esc}, 1, {file, mine, mine, none, none}},
        {"the close box is skip all", {"I2", "I3"}, {closeBox}, 1, {file, mine, mine, none, none}},
        {"Enter does nothing", {"I5"}, {enterThenOverwrite}, 1, {file, file, file, file, file}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Own(c.owned);
        m_modals.shown.clear();
        m_modals.actions = c.answers;
        formula::ImportFormularFile(Path(), true, true);
        // Checks the number of prompts and that no other dialog opened in between.
        EXPECT_EQ(m_modals.shown, QStringList(c.prompts, QStringLiteral("formulaExists")));
        EXPECT_EQ(Outcome(), c.outcome);
        // Clears all five names, so the next case starts with just the formulas it owns.
        for (const char* name : kNames)
            if (CFormularContent* f = GetData()->KLineData().FindFormular(QLatin1String(name)))
                GetData()->KLineData().DeleteFormular(f);
    }
}

TEST_F(ImportPromptTest, PromptNamesTheFormulaAboveTheOverwriteAllButton)
{
    Own({"I3"});
    QString line;
    QRect band;
    // The prompt belongs to the store and is gone after the import, so its text and rectangle are
    // copied out while it is open.
    m_modals.actions = {[&line, &band](QDialog* d) {
        auto* prompt = static_cast<CDlgFormularFugai*>(d);
        line = prompt->LineText();
        band = prompt->LineRect();
        Click(prompt->m_pSkip);
    }};
    formula::ImportFormularFile(Path(), true, true);
    EXPECT_EQ(line, LoadLangString(5121) + QStringLiteral("I3") + LoadLangString(5122));
    // A second prompt, not shown, supplies the button's position and the width for the expected
    // band.
    CDlgFormularFugai prompt;
    const QRect button = prompt.m_pOverwriteAll->geometry();
    // The corners given to QRect are inclusive. From top - 20 - height to top - 21 the band is
    // exactly as high as the button, with 20 free pixels between them. It starts 15 pixels left of
    // the button and runs to the dialog's last pixel column.
    EXPECT_EQ(band, QRect(QPoint(button.left() - 15, button.top() - 20 - button.height()),
                          QPoint(prompt.width() - 1, button.top() - 21)));
}

}  // namespace
}  // namespace dialogs_test
