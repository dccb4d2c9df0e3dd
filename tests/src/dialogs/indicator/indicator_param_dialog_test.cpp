// The indicator parameter dialog: the column and title of the chart's
// period, where OK stores (one column, all columns, the default), the
// bounds' question (all rows checked before any is stored), restore
// defaults, the fitted height, and formulas without parameters or record.
#include "dialogs/indicator/indicator_param_dialog.h"

#include "app/lang/lang_public.h"
#include "tests/src/dialogs/indicator/chart_setting_test_support.h"
#include "tests/src/dialogs/indicator/dialogs_test_support.h"
#include "ui/grid/num_spin_ctrl.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace dialogs_test {
namespace {

// Copies the values of parameter n (counted from 0) across all period columns. Being a copy, it
// can serve as a snapshot that a later OK does not alter.
std::vector<float> Row(const CFormularContent* record, int n)
{
    const float* values = record->periodParams[static_cast<size_t>(n)].values;
    return std::vector<float>(values, values + kPeriodSlotCount);
}

// Members are built in this order and destroyed in reverse, so the language texts are in place
// before the formulas are added and outlast them. The message box takes its answers from a script
// and records the texts it was asked to show, which keeps the tests from waiting for a user.
class IndicatorParamDialogTest : public ::testing::Test {
protected:
    LanguageScope m_texts{0};
    FormulaListScope m_formulas;
    ScriptedMessageBox m_box;
    FormulaNoticeCounter m_notices;
};

TEST_F(IndicatorParamDialogTest, ThePeriodChoosesTheColumnAndTheTitle)
{
    // The position in this list is the expected column: kind 2 stands at index 3, kind 37 at 6 and
    // kind 17 at 12. The other tests rely on kind 2 meaning column 3.
    const int kinds[] = {35, 36, 1, 2, 3, 4, 37, 38, 5, 6, 7, 16, 17, 15};
    for (int column = 0; column < 14; ++column)
        EXPECT_EQ(GetChartPeriodColumn(kinds[column]), column);
    for (int other : {8, 0, -1, 99})
        EXPECT_EQ(GetChartPeriodColumn(other), -1);

    // The added record holds 100 * column + parameter number in its columns, so a value tells
    // where it was read: 301 is column 3 of the first parameter. The defaults are 5 for the first
    // parameter and 10 for the second, which no column of theirs holds.
    m_formulas.Add(QStringLiteral("KDJ"), 2);
    const QString head = QStringLiteral("KDJ") + LoadLangString(4747);
    const QString noColumn = QLatin1Char('(') + LoadLangString(50229) + QLatin1Char(')');
    struct Case {
        int mode;
        int period;
        QString title;
        QString firstValue;
    };
    const Case cases[] = {
        {0, 2, head + QStringLiteral("(15分)"), QStringLiteral("301")},
        {0, 37, head + QLatin1Char('(') + LoadLangString(2026) + QLatin1Char(')'), QStringLiteral("601")},
        {0, 17, head + QLatin1Char('(') + LoadLangString(50226) + QLatin1Char(')'), QStringLiteral("1201")},
        {0, 8, head + noColumn, QStringLiteral("1")},   // no column: column 0 shows
        {1, 2, head + noColumn, QStringLiteral("5")},   // time-sharing: the default
        {2, 37, head + noColumn, QStringLiteral("5")},  // tick chart
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " period " << c.period);
        CKlineDlgChangeIndexParam dialog(QStringLiteral("KDJ"), c.mode, c.period);
        EXPECT_EQ(dialog.windowTitle(), c.title);
        EXPECT_EQ(dialog.m_edits[0]->text(), c.firstValue);
        EXPECT_EQ(dialog.m_labels[1]->text(), QStringLiteral("P2"));
        // isHidden() reports the widget's own flag. The dialog is never shown here, so isVisible()
        // would be false for every child and prove nothing.
        EXPECT_EQ(dialog.m_allPeriods.isHidden(), c.mode != 0);
        EXPECT_TRUE(dialog.m_edits[2]->isHidden());
    }
}

TEST_F(IndicatorParamDialogTest, OkStoresIntoTheColumnAllColumnsOrTheDefault)
{
    struct Case {
        int mode;
        int period;
        bool allPeriods;
    };
    // Period 8 has no column: OK is still accepted and posts its notice, but no value changes.
    // Mode 1 ignores the period and stores into the default.
    const Case cases[] = {{0, 2, false}, {0, 37, false}, {0, 2, true}, {0, 8, false}, {1, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " period " << c.period << " all " << c.allPeriods);
        // Adding the name again starts the case from fresh values, so what an earlier case stored
        // does not leak in.
        CFormularContent* record = m_formulas.Add(QStringLiteral("MACD"), 2);
        const std::vector<float> before = Row(record, 0);
        const int notices = m_notices.Count();
        CKlineDlgChangeIndexParam dialog(QStringLiteral("MACD"), c.mode, c.period);
        dialog.show();
        // A hovered click, so that the release counts as well and the box posts its notice as it
        // would for a user.
        if (c.allPeriods)
            HoverClick(&dialog.m_allPeriods);
        EXPECT_EQ(dialog.AllPeriods(), c.allPeriods);
        EXPECT_EQ(dialog.m_allPeriods.m_nCheck, c.allPeriods ? 1 : 0);
        dialog.m_edits[0]->setText(QStringLiteral("7.25"));
        Click(&dialog.m_ok);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(m_notices.Count(), notices + 1);
        std::vector<float> expected = before;
        if (c.mode != 0) {
            EXPECT_EQ(record->fixed.paramDefault[0], 7.25f);
        } else {
            EXPECT_EQ(record->fixed.paramDefault[0], 5.0f);
            if (c.allPeriods)
                expected.assign(kPeriodSlotCount, 7.25f);
            else if (dialog.Column() >= 0)
                expected[static_cast<size_t>(dialog.Column())] = 7.25f;
        }
        // The whole row is compared, so a write into a neighbouring column fails too. 7.25 has an
        // exact binary form, which makes equality on floats sound.
        EXPECT_EQ(Row(record, 0), expected);
        EXPECT_TRUE(m_box.texts.isEmpty());
    }
}

// A press on the box checks it even when the release is not over it (no
// notice then): the dialog's choice is what the box shows.
TEST_F(IndicatorParamDialogTest, AllPeriodsIsWhatTheBoxShows)
{
    m_formulas.Add(QStringLiteral("MACD"), 2);
    CKlineDlgChangeIndexParam dialog(QStringLiteral("MACD"), 0, 2);
    dialog.show();
    Click(&dialog.m_allPeriods);  // not hovered: the release posts nothing
    EXPECT_EQ(dialog.m_allPeriods.m_nCheck, 1);
    EXPECT_TRUE(dialog.AllPeriods());
    // The second press toggles the box back, whether or not the first one was notified.
    HoverClick(&dialog.m_allPeriods);
    EXPECT_EQ(dialog.m_allPeriods.m_nCheck, 0);
    EXPECT_FALSE(dialog.AllPeriods());
}

TEST_F(IndicatorParamDialogTest, OutOfRangeValuesAskBackOrClamp)
{
    // The question carries the row number counted from 1, so the first edit is "1".
    const QString question = LoadLangString(4758) + QStringLiteral("1") + LoadLangString(4759);
    struct Case {
        const char* typed;
        int answer;  // 1 back to the edit, 2 clamp
        bool asked;
        float stored;  // column 3 after OK; NaN: nothing stored
    };
    // NaN marks "nothing stored" because no case expects it as a value. It never equals itself,
    // hence the std::isnan test below.
    const float none = std::numeric_limits<float>::quiet_NaN();
    // The range is 2 to 2000. Text without a usable number ("abc", "nan") is asked about and
    // clamps to the lower bound, 2. "12abc" is read as its leading 12, which is in range, so no
    // question comes up.
    const Case cases[] = {
        {"1.5", 2, true, 2.0f},    {"abc", 2, true, 2.0f},     {"nan", 2, true, 2.0f}, {"2500", 2, true, 2000.0f},
        {"1e9", 2, true, 2000.0f}, {"12abc", 2, false, 12.0f}, {"1.5", 1, true, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        CFormularContent* record = m_formulas.Add(QStringLiteral("RSI"), 1);
        record->fixed.paramMin[0] = 2;
        // The box outlives the loop: texts left from the previous case would spoil the count, and
        // each case needs its own answer.
        m_box.texts.clear();
        m_box.answers = {c.answer};
        CKlineDlgChangeIndexParam dialog(QStringLiteral("RSI"), 0, 2);
        dialog.show();
        // A widget has focus only inside the active window, so the hasFocus() check further down
        // depends on this.
        QApplication::setActiveWindow(&dialog);
        dialog.m_edits[0]->setText(QLatin1String(c.typed));
        Click(&dialog.m_ok);
        if (std::isnan(c.stored)) {
            EXPECT_EQ(m_box.texts, QStringList{question});
            // Answer 1 keeps the dialog open with the rejected text selected, ready to be typed
            // over.
            EXPECT_EQ(dialog.result(), 0);
            EXPECT_EQ(record->periodParams[0].values[3], 301.0f);
            EXPECT_EQ(dialog.m_edits[0]->selectedText(), QLatin1String(c.typed));
            EXPECT_TRUE(dialog.m_edits[0]->hasFocus());
        } else {
            EXPECT_EQ(m_box.texts.size(), c.asked ? 1 : 0);
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(record->periodParams[0].values[3], c.stored);
        }
    }
}

TEST_F(IndicatorParamDialogTest, ARefusedRowStoresNoRowAndPostsNoNotice)
{
    CFormularContent* record = m_formulas.Add(QStringLiteral("BOLL"), 3);
    const int notices = m_notices.Count();
    m_box.answers = {1};
    CKlineDlgChangeIndexParam dialog(QStringLiteral("BOLL"), 0, 2);
    dialog.show();
    // Rows 1 and 3 are valid and only row 2 is refused. Row 1 comes before the refusal, so it
    // would already be stored if each row were checked and stored in turn.
    dialog.m_edits[0]->setText(QStringLiteral("9"));
    dialog.m_edits[1]->setText(QStringLiteral("0"));
    dialog.m_edits[2]->setText(QStringLiteral("11"));
    Click(&dialog.m_ok);
    // Exactly one question, naming row 2.
    EXPECT_EQ(m_box.texts, QStringList{LoadLangString(4758) + QStringLiteral("2") + LoadLangString(4759)});
    EXPECT_EQ(record->periodParams[0].values[3], 301.0f);
    EXPECT_EQ(record->periodParams[2].values[3], 303.0f);
    Click(&dialog.m_cancel);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(record->periodParams[0].values[3], 301.0f);
    EXPECT_EQ(m_notices.Count(), notices);
}

TEST_F(IndicatorParamDialogTest, RestoreDefaultsTakesEffectAtOnce)
{
    // With all periods: the defaults go into every column and stay after Cancel.
    CFormularContent* record = m_formulas.Add(QStringLiteral("KDJ"), 2);
    int notices = m_notices.Count();
    {
        // The inner scope destroys this dialog before the record is added again for the second
        // half.
        CKlineDlgChangeIndexParam dialog(QStringLiteral("KDJ"), 0, 2);
        dialog.show();
        HoverClick(&dialog.m_allPeriods);
        Click(&dialog.m_restore);
        EXPECT_EQ(dialog.m_edits[0]->text(), QStringLiteral("5"));
        EXPECT_EQ(dialog.m_edits[1]->text(), QStringLiteral("10"));
        Click(&dialog.m_cancel);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    // The values stay although the dialog was cancelled: with the box checked, the restore button
    // writes to the record itself and Cancel does not undo it.
    EXPECT_EQ(Row(record, 0), std::vector<float>(kPeriodSlotCount, 5.0f));
    EXPECT_EQ(Row(record, 1), std::vector<float>(kPeriodSlotCount, 10.0f));
    // The one notice comes from the restore button, as Cancel posts none.
    EXPECT_EQ(m_notices.Count(), notices + 1);

    // Without: only the edits show the defaults until OK.
    record = m_formulas.Add(QStringLiteral("KDJ"), 2);
    notices = m_notices.Count();
    CKlineDlgChangeIndexParam dialog(QStringLiteral("KDJ"), 0, 2);
    dialog.show();
    Click(&dialog.m_restore);
    EXPECT_EQ(dialog.m_edits[0]->text(), QStringLiteral("5"));
    EXPECT_EQ(record->periodParams[0].values[3], 301.0f);
    Click(&dialog.m_ok);
    EXPECT_EQ(record->periodParams[0].values[3], 5.0f);
    // Column 2 keeps 201: without the box, OK touches column 3 alone.
    EXPECT_EQ(record->periodParams[0].values[2], 201.0f);
    // One notice for the restore button, even though it stored nothing, and one for OK.
    EXPECT_EQ(m_notices.Count(), notices + 2);
}

TEST_F(IndicatorParamDialogTest, TheHeightFollowsTheRowsAndTheBox)
{
    m_formulas.Add(QStringLiteral("TWO"), 2);
    m_formulas.Add(QStringLiteral("EIGHT"), 8);
    struct Case {
        const char* formula;
        int mode;
        int bottomOf;  // -1 the restore button, else that row
        int box;
    };
    // With two rows the restore button reaches lower than the rows and sets the height; with eight
    // rows the last one, index 7, does. Mode 1 has no all-periods box and so lacks its 25 pixels.
    const Case cases[] = {{"TWO", 0, -1, 25}, {"TWO", 1, -1, 0}, {"EIGHT", 0, 7, 25}, {"EIGHT", 1, 7, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.formula << " mode " << c.mode);
        CKlineDlgChangeIndexParam dialog(QLatin1String(c.formula), c.mode, 2);
        const int bottom = c.bottomOf < 0 ? dialog.m_restore.geometry().bottom()
                                          : CKlineDlgChangeIndexParam::RowRect(c.bottomOf).bottom();
        // QRect::bottom() is the last row of pixels inside the rectangle, so + 1 gives the edge
        // from which the margin of 26 is counted.
        EXPECT_EQ(dialog.height(), bottom + 1 + 26 + c.box);
        if (c.box) {
            EXPECT_EQ(dialog.m_allPeriods.height(), 15);
            EXPECT_EQ(dialog.m_allPeriods.x(), 10);
            EXPECT_EQ(dialog.m_allPeriods.geometry().right() + 1, dialog.width());
        }
    }
}

TEST_F(IndicatorParamDialogTest, ArrowsStepWholeNumbersAndRestWithoutFiniteLimits)
{
    CFormularContent* record = m_formulas.Add(QStringLiteral("MA"), 2);
    record->fixed.paramMin[0] = 1.9f;  // cut to 1
    record->fixed.paramMax[0] = 3.7f;  // cut to 3
    // An infinite bound has no whole-number counterpart for the arrows, so that row's spin control
    // is expected to be disabled.
    record->fixed.paramMax[1] = std::numeric_limits<float>::infinity();
    CKlineDlgChangeIndexParam dialog(QStringLiteral("MA"), 1, 2);
    dialog.show();
    CNumSpinCtrl* first = dialog.m_spins[0];
    EXPECT_TRUE(first->isEnabled());
    // Five steps are more than the range 1 to 3 can take, so both loops end at a limit rather than
    // on a counted value.
    for (int i = 0; i < 5; ++i)
        first->Step(1);
    EXPECT_EQ(dialog.m_edits[0]->text(), QStringLiteral("3"));
    for (int i = 0; i < 5; ++i)
        first->Step(-1);
    EXPECT_EQ(dialog.m_edits[0]->text(), QStringLiteral("1"));
    EXPECT_FALSE(dialog.m_spins[1]->isEnabled());
}

TEST_F(IndicatorParamDialogTest, FormulasWithoutParametersOrRecord)
{
    m_formulas.Add(QStringLiteral("VOL"), 0);
    // The message appears during construction, before exec() is called.
    CKlineDlgChangeIndexParam none(QStringLiteral("VOL"), 0, 2);
    EXPECT_EQ(m_box.texts, QStringList{QStringLiteral("VOL") + LoadLangString(4710)});
    EXPECT_TRUE(none.EndedAtOpening());
    // exec() has to return at once here; an event loop with nobody to close the dialog would hang
    // the test.
    EXPECT_EQ(none.exec(), 0);

    // A name no record bears: no rows, and OK refuses.
    m_box.texts.clear();
    const int notices = m_notices.Count();
    CKlineDlgChangeIndexParam gone(QStringLiteral("GONE"), 0, 2);
    gone.show();
    for (const QLineEdit* edit : gone.m_edits)
        EXPECT_TRUE(edit->isHidden());
    Click(&gone.m_ok);
    Click(&gone.m_restore);
    EXPECT_EQ(gone.result(), 0);
    // result() is 0 both for an undecided dialog and for QDialog::Rejected, so visibility is what
    // shows that neither button closed it.
    EXPECT_TRUE(gone.isVisible());
    EXPECT_EQ(m_notices.Count(), notices);
    EXPECT_TRUE(m_box.texts.isEmpty());
}

}  // namespace
}  // namespace dialogs_test
