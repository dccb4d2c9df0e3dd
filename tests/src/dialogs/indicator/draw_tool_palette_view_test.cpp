// The drawing palette of a real chart view through IndicatorChartDialogs:
// created with the view, shown by its command, and a press on it reaching
// that view through the shell's active business window.
#include "../../chart/kline/chart_view_fixture.h"

#include "app/gui/app_services.h"
#include "chart/kline/chart_draw_managers.h"
#include "dialogs/indicator/common_dialogs.h"
#include "dialogs/indicator/draw_tool_palette.h"
#include "dialogs/indicator/indicator_chart_dialogs.h"
#include "shell/business_wnd.h"
#include "tests/src/dialogs/indicator/dialogs_test_support.h"
#include "ui/controls/png_button.h"

namespace draw_tool_palette_view_test {

using namespace kline_chart_test;
using namespace chart_view_test;

class DrawToolPaletteViewTest : public ChartViewTestOn<KLineChartTest> {
protected:
    void SetUp() override
    {
        ChartViewTestOn<KLineChartTest>::SetUp();
        RegisterChartDialogs(&m_dialogs);
        m_frame.followShell = true;
        m_colour.colourAnswer = 0x00FF00;
        GetChartDrawState() = ChartDrawState();
    }
    void TearDown() override
    {
        ChartViewTestOn<KLineChartTest>::TearDown();
        IBusinessWnd::Activate(nullptr);
        RegisterChartDialogs(nullptr);
        GetChartDrawState() = ChartDrawState();
    }
    IndicatorChartDialogs m_dialogs;
    dialogs_test::ActiveWindowFrame m_frame;
    dialogs_test::ScriptedCommonDialogs m_colour;
};

TEST_F(DrawToolPaletteViewTest, PaletteServesTheViewItBelongsTo)
{
    CKLineView& v = OpenView(kGold, 0);
    CDlgDrawTool* palette = m_dialogs.Palette(&v);
    ASSERT_NE(palette, nullptr);
    palette->setAttribute(Qt::WA_DontShowOnScreen);
    EXPECT_FALSE(palette->isVisible());
    EXPECT_TRUE(v.OnViewCommand(33442));  // "画线工具"
    EXPECT_TRUE(palette->isVisible());

    // No business window is active: the press makes the palette's own view
    // the active one, so the tool reaches it.
    IBusinessWnd::Activate(nullptr);
    dialogs_test::Click(palette, palette->CellRect(0, 1).ToQRect().center());
    Flush();
    EXPECT_EQ(ActiveBusinessWnd(), &v);
    EXPECT_EQ(GetChartDrawState().currentTool[0], 0);  // the segment
    EXPECT_EQ(palette->PressedIndex(), 1);

    // The drawing ended: the view releases the cell.
    platform::SendWindowMessage(&v, platform::msg::DrawToolReleased);
    EXPECT_EQ(palette->PressedIndex(), -1);

    dialogs_test::Click(palette->ColourButton());
    Flush();
    Flush();
    EXPECT_EQ(v.DrawManager(1, 4)->m_crColor, COLORREF(0x00FF00));

    dialogs_test::Click(palette->CloseButton());
    Flush();
    Flush();
    EXPECT_FALSE(palette->isVisible());
    EXPECT_EQ(GetChartDrawState().currentTool[0], ChartDrawState::kNoTool);

    // It goes with the view.
    delete m_view;
    m_view = nullptr;
    EXPECT_EQ(m_dialogs.Palette(&v), nullptr);
}

}  // namespace draw_tool_palette_view_test
