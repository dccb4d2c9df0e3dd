// The formula manager from the main frame: command 33333 goes through the
// shell's dialogs to the full manager on the user's formulas, and a
// favourite marked there reaches a K-line chart's indicator strip with the
// formulas-changed notice.
#include "../../chart/kline/chart_view_fixture.h"
#include "../../chart/kline/kline_formula_list_fixture.h"

#include "dialogs/indicator/formula_manager.h"
#include "dialogs/indicator/formula_tree.h"
#include "dialogs/indicator/indicator_shell_dialogs.h"
#include "shell/frame_commands.h"
#include "shell/main_frame.h"
#include "tests/src/dialogs/indicator/dialogs_test_support.h"
#include "ui/controls/tab_bar.h"

#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

namespace formula_manager_chart_test {
namespace {

using namespace kline_chart_test;
using namespace chart_view_test;

// Adds the shell's dialogs to the K-line fixture, so a command sent from a frame has real dialogs
// to open. The shell is handed a pointer to a member of this object, which sets the order in SetUp
// and TearDown.
class FormulaManagerChartTest : public ChartViewTestOn<KLineFormulaListTest> {
protected:
    void SetUp() override
    {
        ChartViewTestOn<KLineFormulaListTest>::SetUp();
        SetShellDialogs(&m_shellDialogs);
    }
    void TearDown() override
    {
        // The pointer is withdrawn before the base takes its own part down, so the shell never
        // holds dialogs whose fixture is gone.
        SetShellDialogs(nullptr);
        ChartViewTestOn<KLineFormulaListTest>::TearDown();
    }

    static bool StripShows(CKLineView& v, const QString& name)
    {
        for (const auto& item : v.IndicatorStrip().Items())
            if (item.name == name)
                return true;
        return false;
    }

    IndicatorShellDialogs m_shellDialogs;
    ScriptedMessageBox m_box;
    dialogs_test::LanguageScope m_texts{0};
};

TEST_F(FormulaManagerChartTest, FavouriteMarkedFromTheFrameCommandReachesTheStrip)
{
    auto mine = std::make_unique<CFormularContent>();
    mine->name = QStringLiteral("MINE");
    mine->fixed.isSystem = 0;
    formula::RegisterBarStoreFormulas().AddFormular(mine);

    CKLineView& v = OpenView();
    Flush();
    // KDJ being there proves that the strip is already filled, so the missing MINE on the next
    // line is not just an empty strip.
    ASSERT_TRUE(StripShows(v, QStringLiteral("KDJ")));
    ASSERT_FALSE(StripShows(v, QStringLiteral("MINE")));

    bool ran = false;
    int mode = -1, listed = 0;
    // Registered before the command is sent, because the lambda has to act while the manager is
    // open. It ends with Cancel, which closes the manager.
    dialogs_test::WhenModal<CKlineIndicatorsManage>(
        [&mode, &listed](CKlineIndicatorsManage* dialog) {
            mode = dialog->GetMode();
            dialog->Tabs()->SetCurSel(CKlineTreeCtl::kAll);
            // The tab change reaches the tree through a posted event. Without this the loop would
            // still walk the category view.
            QCoreApplication::processEvents();
            for (QTreeWidgetItemIterator it(dialog->Tree()); *it; ++it) {
                ++listed;
                // Record gives null for a category node, hence the test of f before its name is
                // read.
                const CFormularContent* f = CKlineTreeCtl::Record(*it);
                if (f && f->name == QLatin1String("MINE"))
                    dialog->Tree()->setCurrentItem(*it);
            }
            dialogs_test::Click(&dialog->ButtonAt(CKlineIndicatorsManage::kFavourite));
            // Cancel does not take the mark back: the favourite button has already written it.
            dialogs_test::Click(&dialog->ButtonAt(CKlineIndicatorsManage::kCancel));
        },
        &ran);
    CMainFrame frame;
    FrameCommands commands(frame);
    commands.OnFormulaManager(33333);
    Flush();

    // Checked first, since mode and listed would still hold -1 and 0 if the lambda had not run.
    ASSERT_TRUE(ran);
    EXPECT_EQ(mode, CKlineIndicatorsManage::kFull);
    EXPECT_EQ(listed, 6) << "the user's five formulas and the own one";
    EXPECT_TRUE(m_box.texts.isEmpty()) << m_box.texts.join('|').toStdString();
    EXPECT_TRUE(StripShows(v, QStringLiteral("MINE")));
}

}  // namespace
}  // namespace formula_manager_chart_test
