// The period cycle order: a press on a row's check toggles it, a press on
// its text only selects; moves at the ends; OK and Cancel; the hint's key
// text; orders longer than the default one.
#include "dialogs/indicator/period_order_dialog.h"

#include "app/config_blobs/config_blobs.h"
#include "app/config_blobs/config_steps.h"
#include "app/hotkeys/hot_key_table.h"
#include "app/lang/lang_public.h"
#include "dialogs/indicator/indicator_shell_dialogs.h"
#include "tests/src/dialogs/indicator/dialogs_test_support.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace dialogs_test {
namespace {

// Drives the period order dialog by pressing rows and buttons, then compares the codes and enabled
// flags it holds with those stored in the configuration. The fixture puts a default order into the
// shared configuration before each test; a dialog built after that works on its own rows, and only
// OK writes them back. Codes and Flags split the rows so that order and checks can be compared
// apart. PressRow's x decides whether a press lands on the check or on the name.
std::vector<int> Codes(const std::vector<PeriodOrderItem>& rows)
{
    std::vector<int> codes;
    for (const PeriodOrderItem& row : rows)
        codes.push_back(row.code);
    return codes;
}

std::vector<int> Flags(const std::vector<PeriodOrderItem>& rows)
{
    std::vector<int> flags;
    for (const PeriodOrderItem& row : rows)
        flags.push_back(row.enabled);
    return flags;
}

class PeriodOrderDialogTest : public ::testing::Test {
protected:
    // OK and the tests write to the one shared configuration, so the order and keys are saved here
    // and put back in TearDown.
    void SetUp() override
    {
        m_savedOrder = GetConfig()->m_periodOrder;
        m_savedKeys = GetConfig()->m_hotKeys;
        GetConfig()->m_periodOrder = DefaultPeriodOrder();
        for (PeriodOrderItem& item : GetConfig()->m_periodOrder)
            item.name = PeriodName(item.code);
    }
    void TearDown() override
    {
        GetConfig()->m_periodOrder = m_savedOrder;
        GetConfig()->m_hotKeys = m_savedKeys;
    }

    // A press at x in row `row` of the list.
    static void PressRow(CDlgZhouQiCiXu& dialog, int row, int x)
    {
        QListWidget* list = dialog.m_pList;
        // visualItemRect gives viewport coordinates; a row scrolled out of sight would be pressed
        // outside the viewport.
        list->scrollToItem(list->item(row));
        const QRect rect = list->visualItemRect(list->item(row));
        Click(list->viewport(), QPoint(x, rect.center().y()));
    }

    LanguageScope m_texts{0};
    std::vector<PeriodOrderItem> m_savedOrder;
    std::vector<HotKeyItem> m_savedKeys;
};

TEST_F(PeriodOrderDialogTest, ACheckPressTogglesATextPressOnlySelects)
{
    CDlgZhouQiCiXu dialog;
    dialog.show();
    const std::vector<int> before = Flags(dialog.Rows());
    PressRow(dialog, 2, 5);  // on the check frame
    EXPECT_EQ(dialog.m_pList->currentRow(), 2);
    std::vector<int> expected = before;
    expected[2] = 1 - expected[2];
    EXPECT_EQ(Flags(dialog.Rows()), expected);
    PressRow(dialog, 2, 5);  // again, on the selected row
    EXPECT_EQ(Flags(dialog.Rows()), before);
    PressRow(dialog, 5, 60);  // on the name
    EXPECT_EQ(dialog.m_pList->currentRow(), 5);
    // The right edge is exclusive: x equal to kCheckRight already counts as text and toggles
    // nothing.
    PressRow(dialog, 6, CDlgZhouQiCiXu::kCheckRight);  // just right of the check rectangle
    EXPECT_EQ(dialog.m_pList->currentRow(), 6);
    EXPECT_EQ(Flags(dialog.Rows()), before);
}

TEST_F(PeriodOrderDialogTest, MovesKeepTheSelectionAndStopAtTheEnds)
{
    CDlgZhouQiCiXu dialog;
    dialog.show();
    const std::vector<int> before = Codes(dialog.Rows());
    // Nothing selected: neither move does anything.
    Click(dialog.m_pMoveUp);
    Click(dialog.m_pMoveDown);
    EXPECT_EQ(Codes(dialog.Rows()), before);

    // Pressed at 60, on the name, so that choosing a row leaves its flag alone.
    PressRow(dialog, 0, 60);
    Click(dialog.m_pMoveUp);
    EXPECT_EQ(Codes(dialog.Rows()), before);
    const int last = static_cast<int>(before.size()) - 1;
    PressRow(dialog, last, 60);
    Click(dialog.m_pMoveDown);
    EXPECT_EQ(Codes(dialog.Rows()), before);

    PressRow(dialog, 3, 60);  // 1 (5 minutes)
    Click(dialog.m_pMoveUp);
    Click(dialog.m_pMoveUp);
    EXPECT_EQ(dialog.m_pList->currentRow(), 1);
    Click(dialog.m_pMoveDown);
    EXPECT_EQ(dialog.m_pList->currentRow(), 2);
    // The row went 3, 2, 1 and back to 2, which comes to one swap of rows 2 and 3.
    std::vector<int> expected = before;
    std::swap(expected[2], expected[3]);
    EXPECT_EQ(Codes(dialog.Rows()), expected);
    EXPECT_EQ(dialog.Rows()[2].name, PeriodName(1));
}

TEST_F(PeriodOrderDialogTest, OnlyOkReplacesTheStoredOrder)
{
    const std::vector<int> codes = Codes(GetConfig()->m_periodOrder);
    const std::vector<int> flags = Flags(GetConfig()->m_periodOrder);
    // Cancel runs first, so the OK round starts from the same stored order and the codes taken
    // above hold for both.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        CDlgZhouQiCiXu dialog;
        dialog.show();
        PressRow(dialog, 4, 5);
        Click(dialog.m_pMoveUp);
        PressRow(dialog, 0, 5);
        const std::vector<PeriodOrderItem> shown = dialog.Rows();
        Click(ok ? dialog.m_pOk : dialog.m_pCancel);
        EXPECT_EQ(dialog.result(), ok ? QDialog::Accepted : QDialog::Rejected);
        if (ok) {
            EXPECT_EQ(Codes(GetConfig()->m_periodOrder), Codes(shown));
            EXPECT_EQ(Flags(GetConfig()->m_periodOrder), Flags(shown));
            // Proves that the move changed something; had it not, the comparison of codes above
            // would hold even if OK stored nothing.
            EXPECT_NE(Codes(shown), codes);
        } else {
            EXPECT_EQ(Codes(GetConfig()->m_periodOrder), codes);
            EXPECT_EQ(Flags(GetConfig()->m_periodOrder), flags);
        }
    }
}

TEST_F(PeriodOrderDialogTest, TheHintTakesTheLastNextPeriodKey)
{
    auto key = [](int function, const char* text) {
        HotKeyItem item;
        item.function = function;
        SetHotKeyText(item, QLatin1String(text));
        return item;
    };
    struct Case {
        std::vector<HotKeyItem> keys;
        QString expected;
    };
    // Entries with function 34 supply the key, and the last one wins: F9 over CTRL+RIGHT. With
    // only function 33 the text is empty.
    const Case cases[] = {
        {{key(33, "F3"), key(34, "CTRL+RIGHT"), key(34, "F9")}, QStringLiteral("F9")},
        {{key(33, "F3")}, QString()},
        // A key text that looks like a format is shown as it stands.
        {{key(34, "%s%d")}, QStringLiteral("%s%d")},
    };
    const QString hint = LoadLangString(50261);
    ASSERT_TRUE(hint.contains(QStringLiteral("%s")));
    for (const Case& c : cases) {
        GetConfig()->m_hotKeys = c.keys;
        CDlgZhouQiCiXu dialog;
        EXPECT_EQ(CDlgZhouQiCiXu::NextPeriodKeyText(), c.expected);
        QString expected = hint;
        // Fills by position and length, so a key text that itself contains %s is inserted as plain
        // characters.
        expected.replace(expected.indexOf(QStringLiteral("%s")), 2, c.expected);
        EXPECT_EQ(dialog.HintText(), expected);
        EXPECT_EQ(dialog.windowTitle(), LoadLangString(50262));
    }
}

TEST_F(PeriodOrderDialogTest, LongerStoredOrdersToggleInEveryRow)
{
    std::vector<PeriodOrderItem> order = DefaultPeriodOrder();
    // Two rows more than the 15 default ones: code 8 off at row 15, code 99 on at row 16, so one
    // toggle each makes them 1 and 0.
    order.push_back({8, 0, QStringLiteral("未知周期")});
    order.push_back({99, 1, QStringLiteral("未知周期")});
    ASSERT_EQ(order.size(), 17u);
    GetConfig()->m_periodOrder = order;
    CDlgZhouQiCiXu dialog;
    dialog.show();
    for (int row : {14, 15, 16})
        PressRow(dialog, row, 5);
    const std::vector<int> flags = Flags(dialog.Rows());
    EXPECT_EQ(flags[14], 1 - order[14].enabled);
    EXPECT_EQ(flags[15], 1);
    EXPECT_EQ(flags[16], 0);
    Click(dialog.m_pOk);
    // All 17 rows are stored, not cut to the default length.
    EXPECT_EQ(Codes(GetConfig()->m_periodOrder), Codes(order));
}

TEST_F(PeriodOrderDialogTest, TheShellEntryRunsTheDialog)
{
    IndicatorShellDialogs dialogs;
    // Queued before the call because RunPeriodOrder blocks; the timer fires inside the dialog's
    // own event loop, finds it as the active modal widget and clicks OK, which gives 1.
    QTimer::singleShot(0, [] {
        auto* dialog = dynamic_cast<CDlgZhouQiCiXu*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->m_pOk->click();
    });
    EXPECT_EQ(dialogs.RunPeriodOrder(nullptr), 1);
}

}  // namespace
}  // namespace dialogs_test
