// The custom period: units with their ranges and first values, OK with
// numbers in and out of range, Enter and Esc.
#include "dialogs/indicator/custom_period_dialog.h"

#include "app/lang/lang_public.h"
#include "dialogs/indicator/indicator_chart_dialogs.h"
#include "tests/src/dialogs/indicator/chart_setting_test_support.h"
#include "tests/src/dialogs/indicator/dialogs_test_support.h"
#include "ui/grid/num_spin_ctrl.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace dialogs_test {
namespace {

// Drives the custom-period dialog through its unit box, number box and OK, and checks the period
// code it answers and the multiple it writes to the shared configuration. The fixture saves the
// three multiples, puts 8, 3 and 7 in their place and restores them afterwards, so a write by the
// dialog stands out and does not leak into other tests. Refusals are read from the scripted
// message box. The last test opens the dialog modally through IndicatorChartDialogs.
class CustomPeriodDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CConfig* config = GetConfig();
        m_saved = {config->m_nCustomMinutes, config->m_nCustomHours, config->m_nCustomDays};
        Reset();
    }
    // Multiples unlike the dialog's first values.
    static void Reset()
    {
        GetConfig()->m_nCustomMinutes = 8;
        GetConfig()->m_nCustomHours = 3;
        GetConfig()->m_nCustomDays = 7;
    }
    void TearDown() override
    {
        CConfig* config = GetConfig();
        config->m_nCustomMinutes = m_saved[0];
        config->m_nCustomHours = m_saved[1];
        config->m_nCustomDays = m_saved[2];
    }
    static std::array<int, 3> Multiples()
    {
        return {GetConfig()->m_nCustomMinutes, GetConfig()->m_nCustomHours, GetConfig()->m_nCustomDays};
    }

    LanguageScope m_texts{0};
    ScriptedMessageBox m_box;
    std::array<int, 3> m_saved{};
};

TEST_F(CustomPeriodDialogTest, EachUnitSetsItsRangeAndFirstValue)
{
    CRenYiZhouqi dialog;
    dialog.show();
    EXPECT_EQ(dialog.m_pUnit->currentIndex(), 0);
    EXPECT_EQ(dialog.m_pEdit->text(), QStringLiteral("10"));
    EXPECT_EQ(dialog.windowTitle(), LoadLangString(4968));
    struct Case {
        int unit;
        QString first;
        QString top;
    };
    // Unit 0 comes last because the dialog opens on it: a combo box signals only a real change of
    // index, so selecting 0 first would leave the typed 3 in place.
    const Case cases[] = {{1, QStringLiteral("2"), QStringLiteral("4")},
                          {2, QStringLiteral("5"), QStringLiteral("120")},
                          {0, QStringLiteral("10"), QStringLiteral("60")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        dialog.m_pEdit->setText(QStringLiteral("3"));  // a typed number goes with the unit change
        dialog.m_pUnit->setCurrentIndex(c.unit);
        EXPECT_EQ(dialog.m_pEdit->text(), c.first);
        // 200 steps outrun the widest range, 1 to 120. For days, 115 steps lead from 5 to 120 and
        // the rest must stay there; the way down stops at 1 likewise.
        for (int i = 0; i < 200; ++i)
            dialog.m_pSpin->Step(1);
        EXPECT_EQ(dialog.m_pEdit->text(), c.top);
        for (int i = 0; i < 200; ++i)
            dialog.m_pSpin->Step(-1);
        EXPECT_EQ(dialog.m_pEdit->text(), QStringLiteral("1"));
    }
}

TEST_F(CustomPeriodDialogTest, OkStoresAWholeNumberInRangeOrStaysOpen)
{
    struct Case {
        int unit;
        const char* typed;
        int code;  // 0: refused
        std::array<int, 3> multiples;
    };
    // Multiples are in the order minutes, hours, days, and only the chosen unit's entry may
    // change: 4 hours gives code 17 and {8, 4, 7}. Blanks around a number are accepted, while an
    // empty box, 0, one above the top and a number too long for 64 bits are refused and leave 8,
    // 3, 7.
    const Case cases[] = {
        {1, "5", 0, {8, 3, 7}},    {1, "4", 17, {8, 4, 7}},   {2, "1", 15, {8, 3, 1}},
        {0, "60", 16, {60, 3, 7}}, {0, "61", 0, {8, 3, 7}},   {0, "0", 0, {8, 3, 7}},
        {0, "", 0, {8, 3, 7}},     {0, " 7 ", 16, {7, 3, 7}}, {2, "99999999999999999999", 0, {8, 3, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.unit << " '" << c.typed << "'");
        Reset();
        m_box.texts.clear();
        CRenYiZhouqi dialog;
        dialog.show();
        dialog.m_pUnit->setCurrentIndex(c.unit);
        dialog.m_pEdit->setText(QLatin1String(c.typed));
        Click(&dialog.m_ok);
        EXPECT_EQ(dialog.PeriodCode(), c.code);
        // A dialog that has not finished has the result 0, so that is what the refused cases
        // expect.
        EXPECT_EQ(dialog.result(), c.code ? QDialog::Accepted : 0);
        EXPECT_EQ(Multiples(), c.multiples);
        const int top = CRenYiZhouqi::kUnits[c.unit].maximum;
        // A refusal shows exactly one message naming the range, for hours 1 and 4; an accepted
        // number shows none.
        EXPECT_EQ(m_box.texts, c.code ? QStringList() : QStringList{LoadLangString(50299).arg(1).arg(top)});
    }
}

TEST_F(CustomPeriodDialogTest, EnterIsOkEscapeLeavesTheConfiguration)
{
    for (const int key : {Qt::Key_Return, Qt::Key_Escape}) {
        CRenYiZhouqi dialog;
        dialog.show();
        dialog.m_pEdit->setText(QStringLiteral("25"));
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &press);
        EXPECT_EQ(dialog.result(), key == Qt::Key_Return ? QDialog::Accepted : QDialog::Rejected);
        // 25 differs from the 8 set by Reset, so Escape must leave 8 behind while Enter stores the
        // typed number.
        EXPECT_EQ(GetConfig()->m_nCustomMinutes, key == Qt::Key_Return ? 25 : 8);
        Reset();
    }
}

TEST_F(CustomPeriodDialogTest, TheChartEntryAnswersThePeriodCode)
{
    IndicatorChartDialogs dialogs;
    // Queued before the call below because that call blocks in the dialog's own event loop, which
    // is where the timer fires.
    QTimer::singleShot(0, [] {
        auto* dialog = dynamic_cast<CRenYiZhouqi*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->m_pUnit->setCurrentIndex(2);
        platform::SendWindowMessage(dialog, CRenYiZhouqi::kOkMessage, CRenYiZhouqi::kOkId);
    });
    int code = 0;
    EXPECT_TRUE(dialogs.ChooseCustomPeriod(nullptr, &code));
    EXPECT_EQ(code, 15);
    // Choosing days filled in its first value 5, and OK stored that in place of the 7 from Reset.
    EXPECT_EQ(GetConfig()->m_nCustomDays, 5);
}

}  // namespace
}  // namespace dialogs_test
