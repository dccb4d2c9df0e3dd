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

#include <QApplication>
#include <QMouseEvent>

namespace draw_tool_palette_view_test {

using namespace kline_chart_test;
using namespace chart_view_test;

// The shell's answer: the business window activated last.
class ShellActiveWindow : public IMainFrameService {
public:
    bool CreateFrame() override { return true; }
    QWidget* MainWindow() override { return nullptr; }
    void Hide() override {}
    void ShowMaximized() override {}
    void Activate() override {}
    void ShowReLoginDlg(const QString&) override {}
    void SetShownMarker(int) override {}
    QObject* ActiveBusinessWindow() override { return ActiveBusinessWnd(); }
    int ActiveBusinessType() override
    {
        IBusinessWnd* active = ActiveBusinessWnd();
        return active ? active->GetType() : BusinessWindowType::Empty;
    }
};

class GreenColour : public ICommonDialogs {
public:
    bool PickColour(QWidget*, COLORREF& colour) override
    {
        colour = 0x00FF00;
        return true;
    }
    bool PickFontAndColour(QWidget*, LogFontRecord&, COLORREF&) override { return false; }
    QString PickOpenFile(QWidget*, const QString&, const QString&, const QString&, const QString&) override
    {
        return {};
    }
    QString PickSaveFile(QWidget*, const QString&, const QString&, const QString&, const QString&) override
    {
        return {};
    }
};

class DrawToolPaletteViewTest : public ChartViewTestOn<KLineChartTest> {
protected:
    void SetUp() override
    {
        ChartViewTestOn<KLineChartTest>::SetUp();
        RegisterChartDialogs(&m_dialogs);
        GetAppServices().mainFrame = &m_frame;
        SetCommonDialogsForTesting(&m_colour);
        GetChartDrawState() = ChartDrawState();
    }
    void TearDown() override
    {
        ChartViewTestOn<KLineChartTest>::TearDown();
        IBusinessWnd::Activate(nullptr);
        GetAppServices().mainFrame = nullptr;
        SetCommonDialogsForTesting(nullptr);
        RegisterChartDialogs(nullptr);
        GetChartDrawState() = ChartDrawState();
    }
    static void Press(QWidget* target, QPoint at)
    {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(target->mapToGlobal(at)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(target->mapToGlobal(at)), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    }

    IndicatorChartDialogs m_dialogs;
    ShellActiveWindow m_frame;
    GreenColour m_colour;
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
    Press(palette, palette->CellRect(0, 1).ToQRect().center());
    Flush();
    EXPECT_EQ(ActiveBusinessWnd(), &v);
    EXPECT_EQ(GetChartDrawState().currentTool[0], 0);  // the segment
    EXPECT_EQ(palette->PressedIndex(), 1);

    // The drawing ended: the view releases the cell.
    platform::SendWindowMessage(&v, platform::msg::DrawToolReleased);
    EXPECT_EQ(palette->PressedIndex(), -1);

    Press(palette->ColourButton(), palette->ColourButton()->rect().center());
    Flush();
    Flush();
    EXPECT_EQ(v.DrawManager(1, 4)->m_crColor, COLORREF(0x00FF00));

    Press(palette->CloseButton(), palette->CloseButton()->rect().center());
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
