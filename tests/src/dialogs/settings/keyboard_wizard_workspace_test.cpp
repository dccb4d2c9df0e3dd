// The keyboard wizard over a real workspace page: a product chosen with
// Enter reaches every linked chart of the page.
#include "dialogs/settings/keyboard_wizard.h"
#include "tests/src/shell/workspace_fixture.h"
#include "tests/support/stub_main_frame.h"

#include "data/kb_wizard_market_searches.h"
#include "ui/controls/kb_wizard.h"
#include "ui/grid/custom_list_ctrl.h"

namespace keyboard_wizard_workspace_test {

// Answers with no window and the type Empty until the test fills in main and active.
class PageFrame : public StubMainFrame {
public:
    QWidget* MainWindow() override { return main; }
    QObject* ActiveBusinessWindow() override { return active; }
    int ActiveBusinessType() override { return active ? active->GetType() : BusinessWindowType::Empty; }
    QWidget* main = nullptr;
    IBusinessWnd* active = nullptr;
};

class KeyboardWizardPageTest : public WorkspaceTest {
protected:
    void TearDown() override
    {
        // The popup is destroyed and the pointer to this fixture's frame withdrawn before the base
        // takes the workspace down.
        service.Destroy();
        SetKBWizardProductSearch({});
        GetAppServices().mainFrame = nullptr;
        WorkspaceTest::TearDown();
    }
    PageFrame frame;
    KeyAngelService service;
};

TEST_F(KeyboardWizardPageTest, ChosenProductReachesTheLinkedCharts)
{
    View().InitDefaultPage();
    std::vector<IBusinessWnd*> charts = Panes(BusinessWindowType::ChartView);
    // Fatal, because charts[1] is used as the active window below.
    ASSERT_EQ(charts.size(), 4u);
    frame.main = m_view.get();
    frame.active = charts[1];
    GetAppServices().mainFrame = &frame;
    SetKBWizardProductSearch(&FindWizardProducts);
    service.Create();

    service.ShowKeyboardWizard(QChar(u'X'));
    CKBWizard* wizard = service.Popup()->Wizard();
    QTest::keyClicks(wizard->Edit(), QStringLiteral("AU"));
    // X opened the popup and AU completes XAU, which must leave one row, already selected as a
    // product. Enter can then act without a row being picked.
    ASSERT_EQ(wizard->List()->topLevelItemCount(), 1);
    ASSERT_EQ(wizard->GetSelectionState(), 1);
    QTest::keyClick(wizard->Edit(), Qt::Key_Return);
    PumpEvents();
    // The panes are asked for again after the events have run. Each chart, the sending one
    // included, must now carry the chosen product's code and market key.
    for (IBusinessWnd* c : Panes(BusinessWindowType::ChartView)) {
        PageParamPtr record = c->GetPageParam();
        EXPECT_EQ(record->ReadI32(ChartPageParam::kCode), kCodeC);
        EXPECT_EQ(ChartPageParam::MarketKey(*record), 0x020301u);
    }
}

}  // namespace keyboard_wizard_workspace_test
