// The formula manager: what each title opens, add favourites staying open
// with its messages, the favourite toggle in each view and the rule of
// four, the view back at 0 on every opening, a locked formula, Enter and
// double click, and an import refilling the view shown.
#include "dialogs/indicator/formula_manager.h"
#include "app/config/config.h"
#include "formula/store/formular_store.h"
#include "shell/shell_dialogs.h"
#include "tests/src/dialogs/indicator/formula_tree_test_support.h"
#include "ui/controls/tab_bar.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace dialogs_test {
namespace {

using Manager = CKlineIndicatorsManage;

// Also answers the open-file question with a scripted path.
class OpenFileDialogs : public ScriptedCommonDialogs {
public:
    // Keeps the arguments of the latest question and counts the questions. An empty openAnswer,
    // which is the starting state, acts as the user cancelling.
    QString PickOpenFile(QWidget*, const QString&, const QString& filter, const QString& folder,
                         const QString& initialName) override
    {
        ++openAsked;
        openFilter = filter;
        openFolder = folder;
        openName = initialName;
        return openAnswer;
    }
    QString openAnswer, openFilter, openFolder, openName;
    int openAsked = 0;
};

class FormulaManagerTest : public ::testing::Test, protected FormulaTreeFixture {
protected:
    // A text id of 0 gives an empty title and so the full manager; another id is loaded in the
    // current language, since the title is what picks the mode.
    std::unique_ptr<Manager> Open(int titleText = 0)
    {
        auto dialog = std::make_unique<Manager>(titleText ? LoadLangString(titleText) : QString());
        // The dialog goes through show() and reports itself visible, yet no window appears on the
        // screen.
        dialog->setAttribute(Qt::WA_DontShowOnScreen);
        // The script leaves the manager itself open.
        m_modals.actions.push_front([](QDialog*) {});
        dialog->show();
        // Runs the tab selection that the dialog posts while opening. Left in the queue, it could
        // refill the tree after a test has made its own selection.
        QCoreApplication::processEvents();
        // Drops what was recorded during the opening, so shown lists only the dialogs a test opens
        // from the manager.
        m_modals.shown.clear();
        return dialog;
    }
    // Returns null when the view has no row of that name, and the tree is then left without a
    // current item. The returned item belongs to the tree, so look it up again after anything that
    // refills the tree or drops the row.
    static QTreeWidgetItem* Select(Manager& dialog, const QString& name)
    {
        QTreeWidgetItem* item = FindItem(*dialog.Tree(), name);
        dialog.Tree()->setCurrentItem(item);
        return item;
    }
    static void Press(Manager& dialog, Manager::Button b) { Click(&dialog.ButtonAt(b)); }
    // Builds the expected texts in the order given. Comparing the whole list with m_box.texts
    // therefore checks the order and the number of messages as well as their wording.
    QStringList Messages(std::initializer_list<int> ids)
    {
        QStringList texts;
        for (int id : ids)
            texts << LoadLangString(id);
        return texts;
    }

    ScriptedMessageBox m_box;
    FormulaNoticeCounter m_notices;
    OpenFileDialogs m_common;
    ModalScript m_modals;
};

TEST_F(FormulaManagerTest, TitlePicksTheMode)
{
    SetCategories({"A"});
    AddFormula({"F1", "A", true});
    AddFormula({"F2", "A"});
    // One title and the state expected from it. The view is both the number the tree reports and
    // the offset of the first tab's caption from kTextTabFirst.
    struct Case {
        const char* label;
        QString title;
        Manager::Mode mode;
        int tabs, view;
        bool explanationShown;
        QStringList buttons;  // visible ones
    };
    // The names follow the order of Manager::Button, because the loop below collects the visible
    // buttons by rising index and compares the lists as they are.
    const QStringList all = {"ok", "cancel", "favourite", "edit", "new", "delete", "import", "export"};
    const Case cases[] = {
        {"empty: the full manager", QString(), Manager::kFull, 4, 0, true, all},
        {"the full title", LoadTextRes(Manager::kTextResFullTitle), Manager::kFull, 4, 0, true, all},
        {"none of the three", QStringLiteral("anything"), Manager::kFull, 4, 0, true, all},
        {"add favourites",
         LoadLangString(IShellDialogs::kTextAddFavouriteIndicators),
         Manager::kAddFavourites,
         1,
         1,
         false,
         {"ok", "cancel"}},
        {"remove favourites",
         LoadLangString(IShellDialogs::kTextRemoveFavouriteIndicators),
         Manager::kRemoveFavourites,
         1,
         2,
         false,
         {"cancel", "delete"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Built here and not through Open, which takes only text ids and could not pass a title
        // such as "anything".
        Manager dialog(c.title);
        dialog.setAttribute(Qt::WA_DontShowOnScreen);
        m_modals.actions.push_front([](QDialog*) {});
        dialog.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog.GetMode(), c.mode);
        EXPECT_EQ(static_cast<int>(dialog.Tabs()->Tabs().size()), c.tabs);
        // For add favourites the view is 1, so its single tab must carry the text kTextTabFirst +
        // 1, although the tab itself has index 0.
        EXPECT_EQ(dialog.Tabs()->Tabs().front().text, LoadLangString(Manager::kTextTabFirst + c.view));
        EXPECT_EQ(dialog.Tree()->CurrentView(), c.view) << "after the posted tab selection too";
        // The first row is current straight after opening, without any click.
        EXPECT_EQ(dialog.Tree()->currentItem(), dialog.Tree()->topLevelItem(0));
        dialog.OnTabChanged(0);  // a favourite mode's one tab is its own view
        EXPECT_EQ(dialog.Tree()->CurrentView(), c.view);
        // Tests the place and not the visibility: the explanation counts as shown only when its
        // whole rectangle lies inside the dialog.
        EXPECT_EQ(dialog.rect().contains(dialog.Explanation()->geometry()), c.explanationShown);
        QStringList visible;
        for (int b = 0; b < Manager::kButtonCount; ++b)
            if (!dialog.ButtonAt(Manager::Button(b)).isHidden())
                visible << dialog.ButtonAt(Manager::Button(b)).objectName();
        EXPECT_EQ(visible, c.buttons);
        if (c.mode != Manager::kFull) {
            // The mode's button where new stands, Cancel 50 px below it.
            const Manager::Button up = c.mode == Manager::kAddFavourites ? Manager::kOk : Manager::kDelete;
            // A hidden widget keeps its geometry, so the place of the new button can still be read
            // in a mode that does not show it.
            EXPECT_EQ(dialog.ButtonAt(up).geometry(), dialog.ButtonAt(Manager::kNew).geometry());
            EXPECT_EQ(dialog.ButtonAt(Manager::kCancel).y(), dialog.ButtonAt(up).y() + 50);
            // These buttons carry their caption as the window title, which is why the text is read
            // from there.
            EXPECT_EQ(dialog.ButtonAt(up).windowTitle(),
                      LoadLangString(c.mode == Manager::kAddFavourites ? Manager::kTextAddOk : Manager::kTextRemove));
        }
    }
}

// Five presses of OK: nothing selected, ONE, TWO, the formula already marked, and a category node.
// Two of them mark a formula and three are refused with a message, so two notices and three texts
// are expected.
TEST_F(FormulaManagerTest, AddFavouritesStaysOpenAndTellsWhyNot)
{
    SetCategories({"A"});
    // The third field sets the favourite mark and the fourth makes a main-chart formula. FAV is
    // thus marked from the start, and TWO checks that a main-chart formula can be added in the
    // same way.
    CFormularContent* fav = AddFormula({"FAV", "A", true});
    CFormularContent* one = AddFormula({"ONE", "A"});
    CFormularContent* two = AddFormula({"TWO", "A", false, true});
    auto dialog = Open(IShellDialogs::kTextAddFavouriteIndicators);

    // With no current item, OK has no formula to work on and answers with the first of the three
    // messages.
    dialog->Tree()->setCurrentItem(nullptr);
    Press(*dialog, Manager::kOk);
    for (const char* name : {"ONE", "TWO"}) {
        QTreeWidgetItem* item = Select(*dialog, QLatin1String(name));
        Press(*dialog, Manager::kOk);
        // The expected text is built from the record after the press, so the row must have been
        // rewritten from the new mark. The false asks for the text of a row that stands outside a
        // category.
        EXPECT_EQ(item->text(0), CKlineTreeCtl::ItemText(*CKlineTreeCtl::Record(item), false));
        EXPECT_TRUE(item->text(0).endsWith(FavouriteSuffix()));
        EXPECT_EQ(CKlineColorTreeCtrl::ItemColor(item), CKlineTreeCtl::kFavouriteColour);
    }
    Select(*dialog, QStringLiteral("FAV"));
    Press(*dialog, Manager::kOk);
    // A category node can only be selected once the tree shows categories.
    dialog->Tree()->Refill(CKlineTreeCtl::kByCategory);
    // Nothing is selected by hand before this press: the refill leaves a category node current, as
    // the third message confirms.
    Press(*dialog, Manager::kOk);

    // Visibility is the check that counts here, since a result of 0 is also what a dialog holds
    // before it is closed.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), 0);
    EXPECT_EQ(one->fixed.showInKLineStrip, 1);
    EXPECT_EQ(two->fixed.showInKLineStrip, 1);
    EXPECT_EQ(fav->fixed.showInKLineStrip, 1);
    EXPECT_EQ(m_box.texts,
              Messages({Manager::kTextNoFormula, Manager::kTextAlreadyFavourite, Manager::kTextCategorySelected}));
    // One notice for ONE and one for TWO. The refused presses send none.
    EXPECT_EQ(m_notices.Count(), 2);

    Press(*dialog, Manager::kCancel);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(one->fixed.showInKLineStrip, 1) << "Cancel undoes nothing";
}

// Marks and un-marks the same formula in three views, then un-marks one in the favourites view,
// where the row has to go instead of changing its text.
TEST_F(FormulaManagerTest, ToggleKeepsEachViewsTextAndTheFavouritesViewDropsTheRow)
{
    SetCategories({"A"});
    // Five marked formulas keep the rule of four out of the way: P goes from the sixth back to
    // five, and taking S5 out at the end still leaves four.
    for (const char* name : {"S1", "S2", "S3", "S4", "S5"})
        AddFormula({name, "A", true});
    CFormularContent* plain = AddFormula({"P", "A"});
    struct Case {
        int tab;
        bool underCategory;
    };
    // Tab 2, the favourites, is left out because P is not listed there until it is marked. The
    // second value is true only for the category view, where a row's text is built differently.
    for (const Case c : {Case{0, true}, Case{1, false}, Case{3, false}}) {
        SCOPED_TRACE(c.tab);
        auto dialog = Open();
        dialog->Tabs()->SetCurSel(c.tab);
        QCoreApplication::processEvents();
        ASSERT_EQ(dialog->Tree()->CurrentView(), c.tab);
        if (c.underCategory)
            dialog->Tree()->topLevelItem(0)->setExpanded(true);
        // In the category view the formula stands below its category, so that node has been
        // expanded before the row is looked up.
        QTreeWidgetItem* item = Select(*dialog, QStringLiteral("P"));
        ASSERT_NE(item, nullptr);
        // Taken anew in each round, because the counter runs on through all three. Marking and
        // un-marking add one notice each.
        const int before = m_notices.Count();
        Press(*dialog, Manager::kFavourite);
        EXPECT_EQ(plain->fixed.showInKLineStrip, 1);
        EXPECT_EQ(item->text(0), CKlineTreeCtl::ItemText(*plain, c.underCategory));
        EXPECT_TRUE(item->text(0).endsWith(FavouriteSuffix()));
        EXPECT_EQ(CKlineColorTreeCtrl::ItemColor(item), CKlineTreeCtl::kFavouriteColour);
        EXPECT_EQ(dialog->ButtonAt(Manager::kFavourite).windowTitle(), LoadLangString(Manager::kTextUnmark));
        // The five S formulas and P.
        EXPECT_EQ(dialog->Tree()->FavouriteSubCount(), 6);
        Press(*dialog, Manager::kFavourite);
        EXPECT_EQ(plain->fixed.showInKLineStrip, 0);
        EXPECT_EQ(item->text(0), CKlineTreeCtl::ItemText(*plain, c.underCategory));
        // Both the colour and the button's caption must come back, not only the flag in the
        // record.
        EXPECT_EQ(CKlineColorTreeCtrl::ItemColor(item), CKlineTreeCtl::kFormulaColour);
        EXPECT_EQ(dialog->ButtonAt(Manager::kFavourite).windowTitle(), LoadLangString(Manager::kTextMark));
        EXPECT_EQ(m_notices.Count(), before + 2);
    }

    auto dialog = Open();
    dialog->Tabs()->SetCurSel(CKlineTreeCtl::kFavourites);
    QCoreApplication::processEvents();
    Select(*dialog, QStringLiteral("S5"));
    Press(*dialog, Manager::kFavourite);
    // Looked up again by name, since the row selected above no longer exists. Five favourites less
    // one leaves the four rows counted next.
    EXPECT_EQ(FindItem(*dialog->Tree(), QStringLiteral("S5")), nullptr);
    EXPECT_EQ(dialog->Tree()->topLevelItemCount(), 4);
    EXPECT_TRUE(m_box.texts.isEmpty());
}

// Un-marking is refused when it would leave fewer than four sub-chart favourites; main-chart
// favourites are not counted. The first half goes through the toggle and the second through the
// delete button of the remove mode.
TEST_F(FormulaManagerTest, RuleOfFourHoldsForTheToggleAndTheRemoveMode)
{
    SetCategories({"A"});
    for (const char* name : {"S1", "S2", "S3", "S4"})
        AddFormula({name, "A", true});
    CFormularContent* main = AddFormula({"M", "A", true, true});
    CFormularContent* fifth = AddFormula({"S5", "A"});
    CFormularContent* s1 = GetData()->KLineData().FindFormular(QStringLiteral("S1"));
    {
        auto dialog = Open();
        dialog->Tabs()->SetCurSel(CKlineTreeCtl::kAll);
        QCoreApplication::processEvents();
        Select(*dialog, QStringLiteral("S1"));
        Press(*dialog, Manager::kFavourite);
        // S1 to S4 are exactly four, so losing S1 would leave three. The mark stays and the
        // message appears. M does not help here, being a main-chart formula.
        EXPECT_EQ(s1->fixed.showInKLineStrip, 1);
        EXPECT_EQ(m_box.texts, Messages({CKlineTreeCtl::kTextLastFavourites}));
        Select(*dialog, QStringLiteral("M"));  // a main-chart favourite may go
        Press(*dialog, Manager::kFavourite);
        EXPECT_EQ(main->fixed.showInKLineStrip, 0);
        // With a fifth marked here, one of the others may go.
        Select(*dialog, QStringLiteral("S5"));
        // S5 makes the count five, so S1 can go in the next press and S2 to S5 remain.
        Press(*dialog, Manager::kFavourite);
        Select(*dialog, QStringLiteral("S1"));
        Press(*dialog, Manager::kFavourite);
        EXPECT_EQ(s1->fixed.showInKLineStrip, 0);
        EXPECT_EQ(fifth->fixed.showInKLineStrip, 1);
    }
    // The second half compares the whole list again, so the message from the first half must not
    // be left in it.
    m_box.texts.clear();
    auto dialog = Open(IShellDialogs::kTextRemoveFavouriteIndicators);
    const int before = m_notices.Count();
    // The marked sub-chart formulas are now S2 to S5, four again, so this removal must be refused
    // as well and must send no notice.
    Select(*dialog, QStringLiteral("S2"));
    Press(*dialog, Manager::kDelete);
    EXPECT_EQ(m_box.texts, Messages({CKlineTreeCtl::kTextLastFavourites}));
    EXPECT_NE(FindItem(*dialog->Tree(), QStringLiteral("S2")), nullptr);
    EXPECT_EQ(m_notices.Count(), before);
    // Written straight into the record, past the dialog, so the tree has to be refilled by hand
    // before M has a row to select.
    main->fixed.showInKLineStrip = 1;
    dialog->Tree()->Refill(CKlineTreeCtl::kFavourites);
    Select(*dialog, QStringLiteral("M"));
    Press(*dialog, Manager::kDelete);
    EXPECT_EQ(main->fixed.showInKLineStrip, 0);
    EXPECT_EQ(FindItem(*dialog->Tree(), QStringLiteral("M")), nullptr);
    // Counted from before the refused removal, so neither the refusal nor the refill may have
    // added a notice.
    EXPECT_EQ(m_notices.Count(), before + 1);
    EXPECT_NE(GetData()->KLineData().FindFormular(QStringLiteral("M")), nullptr) << "un-marked, not deleted";
}

TEST_F(FormulaManagerTest, EveryOpeningStartsInTheCategoryView)
{
    SetCategories({"A"});
    AddFormula({"F", "A", true});
    {
        auto dialog = Open();
        // The first manager is closed while another view is showing, so a view remembered between
        // openings would turn up in the second one.
        dialog->Tabs()->SetCurSel(CKlineTreeCtl::kFavourites);
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog->Tree()->CurrentView(), CKlineTreeCtl::kFavourites);
        Press(*dialog, Manager::kCancel);
    }
    auto dialog = Open();
    EXPECT_EQ(dialog->Tree()->CurrentView(), CKlineTreeCtl::kByCategory);
    EXPECT_EQ(dialog->Tabs()->GetCurSel(), 0);
    ASSERT_EQ(dialog->Tree()->topLevelItemCount(), 1);
    // Record gives null for a node without a formula, which tells a category from a formula at the
    // top level.
    EXPECT_EQ(CKlineTreeCtl::Record(dialog->Tree()->topLevelItem(0)), nullptr) << "a category node";
    EXPECT_FALSE(dialog->Tree()->topLevelItem(0)->isExpanded());
}

TEST_F(FormulaManagerTest, LockedFormulaIsDeletedButNotEdited)
{
    SetCategories({"A"});
    CFormularContent* locked = AddFormula({"LOCKED", "A"});
    locked->fixed.isSystem = 0;
    // The sealed text is what makes this formula a locked one. The isSystem of 0 above leaves it
    // one of the user's own.
    locked->sealedTextA = QStringLiteral("sealed");
    locked->annotation = QStringLiteral("what it shows");
    auto dialog = Open();
    dialog->Tabs()->SetCurSel(CKlineTreeCtl::kAll);
    QCoreApplication::processEvents();
    Select(*dialog, QStringLiteral("LOCKED"));
    EXPECT_FALSE(dialog->ButtonAt(Manager::kEdit).isEnabled());
    EXPECT_TRUE(dialog->ButtonAt(Manager::kDelete).isEnabled());
    EXPECT_EQ(dialog->Explanation()->toPlainText(), QStringLiteral("what it shows"));
    // Enter on the tree does not go through the edit button, so a disabled button alone would not
    // stop it. Both ways are tried, and neither may open a dialog.
    Press(*dialog, Manager::kEdit);
    PressKey(dialog->Tree(), Qt::Key_Return);
    EXPECT_TRUE(m_modals.shown.isEmpty());

    Press(*dialog, Manager::kDelete);
    Forget(QStringLiteral("LOCKED"));
    // One question and no other message. The scripted box lets the deletion go ahead, as the
    // lookup below shows.
    EXPECT_EQ(m_box.texts, Messages({CKlineTreeCtl::kTextConfirmDelete}));
    EXPECT_EQ(GetData()->KLineData().FindFormular(QStringLiteral("LOCKED")), nullptr);
    // That was the only formula, so the view is now empty. Without a current row the delete button
    // must be off and the explanation blank.
    EXPECT_EQ(dialog->Tree()->topLevelItemCount(), 0);
    EXPECT_FALSE(dialog->ButtonAt(Manager::kDelete).isEnabled());
    EXPECT_TRUE(dialog->Explanation()->toPlainText().isEmpty());
}

TEST_F(FormulaManagerTest, EnterAndDoubleClickEditInTheFullManagerOnly)
{
    SetCategories({"A"});
    AddFormula({"F", "A"});
    // Title 0 opens the full manager; the other id opens the add mode, which has no editing.
    for (int title : {0, IShellDialogs::kTextAddFavouriteIndicators}) {
        SCOPED_TRACE(title);
        m_modals.shown.clear();
        auto dialog = Open(title);
        dialog->Tabs()->SetCurSel(CKlineTreeCtl::kAll);
        QCoreApplication::processEvents();
        QTreeWidgetItem* item = Select(*dialog, QStringLiteral("F"));
        PressKey(dialog->Tree(), Qt::Key_Return);
        emit dialog->Tree()->itemDoubleClicked(item, 0);
        // Lets anything posted by the double click run before the dialogs are counted.
        QCoreApplication::processEvents();
        // The full manager opens one dialog for Enter and one for the double click, which makes
        // two. The add mode opens none.
        EXPECT_EQ(m_modals.shown.size(), title ? 0 : 2) << m_modals.shown.join(',').toStdString();
        EXPECT_TRUE(dialog->isVisible()) << "Enter closes nothing";
    }
}

TEST_F(FormulaManagerTest, ImportRefillsTheViewShownFromTheUsersFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Serves only to write the exchange file and is not added to the store, so finding IMPORTED
    // later proves that it came in through the file.
    CFormularContent own;
    own.name = QStringLiteral("IMPORTED");
    // Not among the categories set up below, so the import has to add the category too.
    own.category = QStringLiteral("NEWCAT");
    own.fixed.isSystem = 0;
    QFile file(dir.filePath(QStringLiteral("one.xj")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(formula::SerializeFormularExchangeFile({&own}));
    // Closed before the import, so that the buffered bytes are in the file when the manager reads
    // it.
    file.close();

    SetCategories({"A"});
    // With isSystem at 0 the formula is listed in the own view, giving that view one row before
    // the import.
    AddFormula({"OLD", "A"})->fixed.isSystem = 0;
    auto dialog = Open();
    dialog->Tabs()->SetCurSel(CKlineTreeCtl::kOwn);
    QCoreApplication::processEvents();

    // openAnswer is still empty at this point. The question is asked and its arguments are
    // recorded, but the list must stay at one row.
    Press(*dialog, Manager::kImport);  // cancelled
    EXPECT_EQ(dialog->Tree()->topLevelItemCount(), 1);
    EXPECT_EQ(m_common.openFolder, GetConfig()->UserDir());
    EXPECT_EQ(m_common.openFilter, QStringLiteral("*.xj"));
    EXPECT_EQ(m_common.openName, QStringLiteral("*.xj"));

    // Taken after the cancelled import, so the one notice expected below belongs to the import
    // that succeeds.
    const int before = m_notices.Count();
    m_common.openAnswer = file.fileName();
    Press(*dialog, Manager::kImport);
    Forget(QStringLiteral("IMPORTED"));
    EXPECT_EQ(dialog->Tree()->CurrentView(), CKlineTreeCtl::kOwn);
    EXPECT_NE(FindItem(*dialog->Tree(), QStringLiteral("IMPORTED")), nullptr);
    // OLD and IMPORTED. The view is refilled in place, and no tab is changed by the test.
    EXPECT_EQ(dialog->Tree()->topLevelItemCount(), 2);
    EXPECT_TRUE(formula::FormularCategories(0).contains(QStringLiteral("NEWCAT")));
    EXPECT_EQ(m_notices.Count(), before + 1);
    // The cancelled question and the answered one.
    EXPECT_EQ(m_common.openAsked, 2);
}

}  // namespace
}  // namespace dialogs_test
