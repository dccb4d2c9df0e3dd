// A right click on each chart of the chart view, with the terminal's
// intraday panes, opens the view's context menu of that chart's mode.
#include "app/lang/lang_public.h"
#include "chart/intraday/intraday_pane_factory.h"
#include "tests/src/chart/kline/chart_view_fixture.h"
#include "ui/controls/popup_menu.h"

#include <QTest>

namespace {

using namespace kline_chart_test;
using namespace chart_view_test;

class ChartViewRightClickTest : public ChartViewTestOn<KLineChartTest> {
protected:
    void SetUp() override
    {
        ChartViewTestOn<KLineChartTest>::SetUp();
        RegisterChartViewPaneFactory(&m_terminalPanes);
        GetLangPublic()->SetLanguage(0);
    }
    void TearDown() override
    {
        CPopupMenu::SetTrackHookForTesting({});
        ChartViewTestOn<KLineChartTest>::TearDown();
    }
    IntradayChartPaneFactory m_terminalPanes;
};

TEST_F(ChartViewRightClickTest, EachChartOpensTheMenuOfItsMode)
{
    const int viewItem[] = {33233, 33232, 33231};  // the mode's own view item is checked
    for (int mode = 0; mode < 3; ++mode) {
        delete m_view;
        m_view = nullptr;
        CKLineView& v = OpenView(kGold, mode);
        m_parent.show();
        QList<int> shown;
        bool viewChecked = false;
        CPopupMenu::SetTrackHookForTesting([&](const CPopupMenu& menu) {
            for (int i = 0; i < menu.ItemCount(); ++i)
                shown << menu.CommandAt(i);
            viewChecked = menu.IsCommandChecked(viewItem[mode]);
            return 0;
        });
        const paint::Rect r = v.Host()->GetVisibleRect(v.ModeChart(mode));
        // Another point each time: a move to where the pointer was brings no event.
        const QPoint at((r.left + r.right) / 2 + 7 * mode, (r.top + r.bottom) / 2);
        QTest::mouseMove(v.Host(), at);  // the pointer comes in first
        QTest::mousePress(v.Host(), Qt::RightButton, {}, at);
        QTest::mouseRelease(v.Host(), Qt::RightButton, {}, at);
        ASSERT_FALSE(shown.isEmpty()) << "mode " << mode;
        EXPECT_EQ(shown.first(), 8000) << mode;
        EXPECT_TRUE(viewChecked) << mode;
    }
}

}  // namespace
