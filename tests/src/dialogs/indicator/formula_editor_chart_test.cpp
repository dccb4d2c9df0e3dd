// The formula editor from a K-line chart view: the edit-formula command on
// a protected MA runs the password prompt and the editor, the changed
// default reaches the chart's lines, and the formula file written when the
// bar store clears holds it.
#include "../../chart/kline/chart_view_fixture.h"
#include "../../chart/kline/kline_formula_list_fixture.h"

#include "dialogs/indicator/formula_editor_dialog.h"
#include "dialogs/indicator/formula_small_dialogs.h"
#include "dialogs/indicator/indicator_chart_dialogs.h"
#include "formula/chart_entry/indicator_lines.h"
#include "formula/store/formular_store.h"
#include "tests/src/dialogs/indicator/dialogs_test_support.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace formula_editor_chart_test {
namespace {

using namespace kline_chart_test;
using namespace chart_view_test;

// The fixture joins a chart view on formula-list data with the real dialogs and sends the formula
// files to a temporary directory. The test prepares a formula in the store, runs the edit command
// on the indicator showing it, and answers the two modal dialogs from callbacks. It then follows
// the new default through the formula, its per-period table, the recalculated line and the saved
// file. The order matters at the end, because clearing the store both writes the file and drops
// the formulas, so what is found after loading came from disk.
class FormulaEditorChartTest : public ChartViewTestOn<KLineFormulaListTest> {
protected:
    void SetUp() override
    {
        ChartViewTestOn<KLineFormulaListTest>::SetUp();
        ASSERT_TRUE(m_files.isValid());
        formula::SetFormularFilePathsForTesting(m_files.filePath(QStringLiteral("formular.dat")),
                                                m_files.filePath(QStringLiteral("Formular")));
        RegisterChartDialogs(&m_dialogs);
    }
    void TearDown() override
    {
        // The base goes first, so whatever it closes still finds the dialogs registered and the
        // temporary paths in force.
        ChartViewTestOn<KLineFormulaListTest>::TearDown();
        // The registered address is that of a member, so it is withdrawn before the fixture is
        // destroyed.
        RegisterChartDialogs(nullptr);
        formula::SetFormularFilePathsForTesting({}, {});
    }

    QTemporaryDir m_files;
    IndicatorChartDialogs m_dialogs;
    ScriptedMessageBox m_box;
    dialogs_test::LanguageScope m_texts{0};
};

TEST_F(FormulaEditorChartTest, EditingAProtectedMaChangesTheChartAndTheFile)
{
    CFormularContent* ma = GetData()->KLineData().FindFormular(QStringLiteral("MA"));
    ASSERT_NE(ma, nullptr);
    ma->source = QStringLiteral("MA1:MA(CLOSE,N);");
    ma->fixed.paramCount = 1;
    // Lower case, so that typing N in the editor counts as a rename.
    ma->paramNames[0] = QStringLiteral("n");
    ma->fixed.paramMin[0] = 1;
    ma->fixed.paramMax[0] = 100;
    ma->fixed.paramDefault[0] = 5;
    ma->InitPeriodParams();
    ma->fixed.isProtected = 1;
    ma->password = QStringLiteral("pw");

    CKLineView& v = OpenView();
    v.KLine().SetPeriod(1, 0);  // the fixture's bars
    Flush();
    v.KLine().SetIndicator(QStringLiteral("MA"));
    ASSERT_FALSE(v.KLine().m_mainIndicators.empty());
    ChartIndicator& shown = *v.KLine().m_mainIndicators.at(0);
    // Picks the indicator directly, as the command edits the picked one.
    v.KLine().m_pPickedIndicator = &shown;
    ASSERT_GT(shown.LineCount(), 0) << "period " << v.KLine().GetPeriodCode() << " visible " << v.KLine().GetVisibleCount();
    // LineEndBar is one past the last bar, hence - 1 for the newest value.
    const int last = LineEndBar(shown.lines->lines[0]) - 1;
    const double before = shown.lines->lines[0].value.values[last];

    bool prompted = false, edited = false;
    // Registered before the command runs, because the command does not return until its modal
    // dialogs have closed. The flags show that each callback really ran.
    dialogs_test::WhenModal<CDialogGSGLMM>(
        [&edited](CDialogGSGLMM* prompt) {
            prompt->m_pEdit->setText(QStringLiteral("pw"));
            prompt->m_pOk->click();
            // Queued from inside the prompt's callback: the editor opens only after the accepted
            // prompt has closed, so the handler is waiting in time.
            dialogs_test::WhenModal<CKlineDlgEditIndecator>(
                [](CKlineDlgEditIndecator* editor) {
                    // The chart reads the per-period table, which a renamed
                    // parameter rebuilds from the new default.
                    editor->Cell(0, 0)->setText(QStringLiteral("N"));
                    // Column 3 holds the default, which goes from 5 to 20.
                    editor->Cell(0, 3)->setText(QStringLiteral("20"));
                    dialogs_test::Click(&editor->m_buttons[CKlineDlgEditScreenStock::kOk]);
                },
                &edited);
        },
        &prompted);
    v.OnViewCommand(33417);
    Flush();
    ASSERT_TRUE(prompted);
    ASSERT_TRUE(edited);
    EXPECT_EQ(ma->fixed.paramDefault[0], 20.0f);
    EXPECT_EQ(m_box.texts, QStringList{LoadLangString(4716)});  // MA is built-in
    EXPECT_EQ(ma->periodParams.at(0).values[2], 20.0f);  // the 1-minute column
    // The newest bar's average now spans 20 bars.
    ASSERT_GT(shown.LineCount(), 0);
    // The same bar must still be the newest, or the values below could differ for a reason other
    // than the longer average.
    ASSERT_EQ(LineEndBar(shown.lines->lines[0]) - 1, last);
    EXPECT_NE(shown.lines->lines[0].value.values[last], before);

    // The formulas go with the store, so ma must not be used after this.
    GetData()->KLineData().Clear();
    EXPECT_EQ(GetData()->KLineData().FindFormular(QStringLiteral("MA")), nullptr);
    // Passing true loads; the save already happened in Clear().
    ASSERT_TRUE(formula::RegisterBarStoreFormulas().LoadOrSaveFormulars(true));
    const CFormularContent* reloaded = GetData()->KLineData().FindFormular(QStringLiteral("MA"));
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->fixed.paramDefault[0], 20.0f);
    EXPECT_EQ(reloaded->password, QStringLiteral("pw"));
    EXPECT_EQ(reloaded->source, QStringLiteral("MA1:MA(CLOSE,N);"));
}

}  // namespace
}  // namespace formula_editor_chart_test
