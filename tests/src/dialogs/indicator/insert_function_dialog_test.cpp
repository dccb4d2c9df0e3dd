// The insert-function dialog: the tree it builds from the help table and
// choosing a function with the mouse and the keyboard.
#include "dialogs/indicator/insert_function_dialog.h"

#include "dialogs/indicator/function_help_table.h"
#include "dialogs_test_support.h"
#include "platform/window_message.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTreeWidget>

namespace {

using dialogs_test::Click;
using dialogs_test::LanguageScope;

// Clicks through the insert-function dialog with mouse and key events sent to its tree. The tree's
// first branch holds the functions sorted by title and the others hold them by category; each
// function row carries its record number in FunctionHelpTable, a category carries 0, and the tests
// use that number to tie a row to its title. The language is set before the dialog is built.
// Choosing a row decides whether OK is enabled, what help appears and what Result returns.
class InsertFunctionDialogTest : public ::testing::Test {
protected:
    // The table is shared and writable and outlives the test, so it is put back to the built-in
    // texts; otherwise a later test could read titles left from another language.
    void TearDown() override { FunctionHelpTable() = BuiltinFunctionHelp(); }

    // A real click on the item's row, its category opened first.
    static void ClickItem(CDialogEDITZBGSHS& dialog, QTreeWidgetItem* item)
    {
        // A row inside a closed category has no rectangle to click.
        if (item->parent())
            item->parent()->setExpanded(true);
        dialog.m_pTree->doItemsLayout();  // the opened rows before the scroll
        dialog.m_pTree->scrollToItem(item);
        QCoreApplication::processEvents();
        // Near the text's start: a long title runs past the viewport.
        const QRect row = dialog.m_pTree->visualItemRect(item);
        // visualItemRect answers in viewport coordinates, so the click goes to the viewport, not
        // to the tree.
        Click(dialog.m_pTree->viewport(), QPoint(row.left() + 12, row.center().y()));
    }

    static void PressReturn(QWidget* widget)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &press);
        QCoreApplication::processEvents();
    }
};

TEST_F(InsertFunctionDialogTest, AllFunctionsSortedThenEachCategoryInTableOrder)
{
    LanguageScope chinese(0);
    CDialogEDITZBGSHS dialog;
    EXPECT_EQ(dialog.windowTitle(), LoadLangString(4076));
    QTreeWidget* tree = dialog.m_pTree;
    // One branch for all functions and 13 categories.
    ASSERT_EQ(tree->topLevelItemCount(), 14);

    QTreeWidgetItem* all = tree->topLevelItem(0);
    EXPECT_EQ(all->text(0), LoadLangString(4933));
    EXPECT_EQ(all->data(0, Qt::UserRole).toInt(), 0);
    ASSERT_EQ(all->childCount(), 217);
    // Neighbours in order are enough to prove the whole branch sorted; equal titles pass.
    for (int i = 1; i < all->childCount(); ++i)
        EXPECT_LE(all->child(i - 1)->text(0).compare(all->child(i)->text(0), Qt::CaseInsensitive), 0) << i;
    for (int i = 0; i < all->childCount(); ++i) {
        const int record = all->child(i)->data(0, Qt::UserRole).toInt();
        EXPECT_EQ(all->child(i)->text(0), FunctionHelpTable()[record].title);
    }

    int functions = 0;
    for (int c = 1; c < 14; ++c) {
        QTreeWidgetItem* category = tree->topLevelItem(c);
        EXPECT_EQ(category->data(0, Qt::UserRole).toInt(), 0);
        // Starting at 0 makes each function's number at least 1, which keeps 0 free to mark a
        // category.
        int previous = 0;
        for (int i = 0; i < category->childCount(); ++i) {
            const int record = category->child(i)->data(0, Qt::UserRole).toInt();
            EXPECT_GT(record, previous);  // table order
            previous = record;
        }
        functions += category->childCount();
    }
    // The categories together hold as many functions as the first branch.
    EXPECT_EQ(functions, 217);

    QTreeWidgetItem* deploy = tree->topLevelItem(13);
    EXPECT_EQ(deploy->text(0), QStringLiteral("分布展开函数"));
    QStringList names;
    for (int i = 0; i < deploy->childCount(); ++i)
        names << FunctionHelpName(deploy->child(i)->text(0));
    EXPECT_EQ(names, (QStringList{QStringLiteral("DEPLOYREF(VOL,LOW,HIGH,N)"), QStringLiteral("DEPLOYSUM(VOL,N)"),
                                  QStringLiteral("DEPLOYWIN(VOL,N,LTP)")}));
}

TEST_F(InsertFunctionDialogTest, AFunctionEnablesOkAndShowsItsHelpACategoryDoesNot)
{
    LanguageScope english(2);
    CDialogEDITZBGSHS dialog;
    dialog.show();
    EXPECT_FALSE(dialog.m_ok.isEnabled());
    QTreeWidgetItem* reference = dialog.m_pTree->topLevelItem(3);
    QTreeWidgetItem* ma = reference->child(11);
    ClickItem(dialog, ma);
    EXPECT_TRUE(dialog.m_ok.isEnabled());
    EXPECT_TRUE(dialog.m_pHelp->toPlainText().startsWith(QStringLiteral("The N-bar simple moving average")));
    EXPECT_EQ(dialog.Result(), ma->text(0));

    ClickItem(dialog, reference);
    EXPECT_FALSE(dialog.m_ok.isEnabled());
    EXPECT_TRUE(dialog.m_pHelp->toPlainText().isEmpty());
    // Result answers with the category's own text even here, so a filled Result alone does not
    // mean that a function was chosen.
    EXPECT_EQ(dialog.Result(), reference->text(0));

    // VALUEAVERAGE has no help in any language.
    ClickItem(dialog, dialog.m_pTree->topLevelItem(7)->child(6));
    // OK depends on the row being a function, not on its having help.
    EXPECT_TRUE(dialog.m_ok.isEnabled());
    EXPECT_TRUE(dialog.m_pHelp->toPlainText().isEmpty());
    // PARTLINE keeps its built-in texts in English.
    ClickItem(dialog, dialog.m_pTree->topLevelItem(11)->child(9));
    EXPECT_EQ(dialog.Result(), BuiltinFunctionHelp()[210].title);
}

TEST_F(InsertFunctionDialogTest, ReturnAndDoubleClickActAsOkOnlyOnAFunction)
{
    LanguageScope chinese(0);
    {
        CDialogEDITZBGSHS dialog;
        dialog.show();
        QTreeWidgetItem* category = dialog.m_pTree->topLevelItem(1);
        ClickItem(dialog, category);
        PressReturn(dialog.m_pTree);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(category->isExpanded()) << "Return is the dialog's, not the tree's";

        // Child 17 is record 18, because children count from 0 and functions from 1.
        QTreeWidgetItem* close = category->child(17);
        ClickItem(dialog, close);
        PressReturn(dialog.m_pTree);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.Result(), FunctionHelpTable()[18].title);
        EXPECT_TRUE(dialog.Result().startsWith(QStringLiteral("CLOSE---")));
    }
    {
        CDialogEDITZBGSHS dialog;
        dialog.show();
        QTreeWidgetItem* time = dialog.m_pTree->topLevelItem(2)->child(5);
        ClickItem(dialog, time);
        const QRect row = dialog.m_pTree->visualItemRect(time);
        const QPoint at(row.left() + 12, row.center().y());
        // The tree takes a double click only on the row pressed just before; ClickItem above
        // supplies that press.
        QMouseEvent twice(QEvent::MouseButtonDblClick, at, dialog.m_pTree->viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(dialog.m_pTree->viewport(), &twice);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.Result(), FunctionHelpTable()[32].title);
    }
}

TEST_F(InsertFunctionDialogTest, OkWithoutAChoiceIsRefused)
{
    LanguageScope chinese(0);
    ScriptedMessageBox box;
    CDialogEDITZBGSHS dialog;
    dialog.show();
    // With nothing chosen the OK button is disabled, so the message is sent straight to the dialog
    // to reach the handler's own check.
    platform::SendWindowMessage(&dialog, CDialogEDITZBGSHS::kOkMessage, CDialogEDITZBGSHS::kOkId);
    EXPECT_EQ(box.texts, QStringList{LoadLangString(4727)});
    EXPECT_TRUE(dialog.isVisible());
}

}  // namespace
