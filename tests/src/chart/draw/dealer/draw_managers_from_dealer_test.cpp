// The drawing managers in a whole chart view against the in-process demo
// dealer: segments drawn with mouse events on the view's host window land
// in the pane's file per chart kind and period, and a new view finds them
// on the same elements.
#include "app/config/config.h"
#include "chart/draw/draw_files.h"
#include "chart/draw/draw_manager.h"
#include "chart/intraday/intraday_pane_factory.h"
#include "chart/kline/chart_view.h"
#include "platform/app_paths.h"
#include "tests/server/in_process_market_data.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include <memory>

namespace {

using dealer::test::WaitFor;

constexpr int kSegmentCommand = 700;

class DrawManagersFromDealer : public dealer::test::InProcessBtcusdData {
protected:
    void SetUp() override
    {
        InProcessBtcusdData::SetUp();
        if (HasFatalFailure())
            return;
        platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE));
        CKLineWnd::ResetProgramState();
        GetConfig()->m_strUserName = QStringLiteral("drawer");
        GetChartDrawState() = ChartDrawState();
        RegisterChartDrawManagerFactory(&managers_);
        RegisterChartViewPaneFactory(&panes_);
        frame_.resize(1000, 600);
        frame_.setAttribute(Qt::WA_DontShowOnScreen);
        frame_.show();
    }
    void TearDown() override
    {
        view_.reset();
        RegisterChartViewPaneFactory(nullptr);
        RegisterChartDrawManagerFactory(nullptr);
        GetConfig()->m_strUserName.clear();
        platform::SetInstallDirForTesting({});
        InProcessBtcusdData::TearDown();
    }
    void OpenView(int mode)
    {
        view_.reset();
        view_ = std::make_unique<CKLineView>();
        view_->m_rect = paint::Rect(0, 0, 1000, 600);
        ASSERT_TRUE(view_->Create(&frame_, QRect(0, 0, 1000, 600)));
        SymbolInfo info;
        ASSERT_TRUE(GetData()->Dict().GetSymbolInfo(code_, info));
        view_->SetProduct(code_, info.MarketKey(), mode, false);
        ASSERT_TRUE(WaitForElements(mode));
    }
    CDrawManagerBase& Manager(int kind)
    {
        auto* m = dynamic_cast<CDrawManagerBase*>(view_->DrawManager(kind, 0));
        EXPECT_NE(m, nullptr);
        return *m;
    }
    bool WaitForElements(int kind)
    {
        return WaitFor([&] {
            const IChartDrawHost* host = Manager(kind).Host();
            return host->GetVisibleCount() > 20 && host->GetDataCount() > 20;
        });
    }
    void Mouse(QEvent::Type type, QPoint chartPoint, int kind)
    {
        CVirtualWnd* chart = Manager(kind).Host()->GetDrawWindow();
        const QPoint p = view_->Host()->VirtualToHost(chart, chartPoint);
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent e(type, QPointF(p), QPointF(p), QPointF(p), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(view_->Host(), &e);
    }
    // A segment across the price pane, drawn as a trader clicks it: the
    // palette's segment command, then press, move and press again.
    void DrawSegment(int kind, double from, double to)
    {
        platform::SendWindowMessage(view_.get(), CKLineView::WM_COMMAND, platform::WPARAM(kSegmentCommand));
        ASSERT_EQ(GetChartDrawState().currentTool[kind], ToolSegment);
        Manager(kind).Renderer().UpdatePlotRect();
        const paint::Rect plot = Manager(kind).Renderer().PlotRect();
        const auto at = [&](double f, double g) {
            return QPoint(plot.left + int(f * (plot.right - plot.left)), plot.top + int(g * (plot.bottom - plot.top)));
        };
        const QPoint a = at(from, 0.3), b = at(to, 0.7);
        Mouse(QEvent::MouseMove, a, kind);
        Mouse(QEvent::MouseButtonPress, a, kind);
        Mouse(QEvent::MouseButtonRelease, a, kind);
        Mouse(QEvent::MouseMove, (a + b) / 2, kind);
        Mouse(QEvent::MouseMove, b, kind);
        Mouse(QEvent::MouseButtonPress, b, kind);
        Mouse(QEvent::MouseButtonRelease, b, kind);
        Mouse(QEvent::MouseMove, at(0.95, 0.05), kind);
    }
    std::vector<DrawLineItem> FileItems(int kind, int period)
    {
        return ReadDrawLineFile(DrawLineFilePath(ChartKind(kind), code_, period, 0, false), ChartKind(kind), 0);
    }
    static void ExpectSameElements(const std::vector<DrawLineItem>& a, const std::vector<DrawLineItem>& b)
    {
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].tool, b[i].tool) << i;
            EXPECT_EQ(a[i].beginTime, b[i].beginTime) << i;
            EXPECT_EQ(a[i].endTime, b[i].endTime) << i;
            EXPECT_FLOAT_EQ(a[i].beginPrice, b[i].beginPrice) << i;
        }
    }

    DrawManagerFactory managers_;
    IntradayChartPaneFactory panes_;
    QWidget frame_;
    std::unique_ptr<CKLineView> view_;
};

TEST_F(DrawManagersFromDealer, KLineSegmentsPerPeriodComeBackInANewView)
{
    ASSERT_NO_FATAL_FAILURE(OpenView(0));
    const auto periodBars = [&](int period) {
        view_->SetPeriod(period, 0);
        return WaitFor([&] {
            const KLineBuffer& b = view_->KLine().m_buffer;
            const uint32_t step = period == 5 ? 86400 : 300;
            return b.count > 20 && b.bars[b.windowStart + b.count - 1].time - b.bars[b.windowStart + b.count - 2].time >= step;
        });
    };
    ASSERT_TRUE(periodBars(5));
    DrawSegment(kChartKLine, 0.2, 0.5);
    const std::vector<DrawLineItem> days = Manager(kChartKLine).Items();
    ASSERT_EQ(days.size(), 1u);
    ExpectSameElements(FileItems(kChartKLine, 5), days);
    EXPECT_EQ(GetChartDrawState().currentTool[kChartKLine], ToolNone);

    ASSERT_TRUE(periodBars(1));
    EXPECT_TRUE(Manager(kChartKLine).Items().empty());
    DrawSegment(kChartKLine, 0.4, 0.8);
    const std::vector<DrawLineItem> minutes = Manager(kChartKLine).Items();
    ASSERT_EQ(minutes.size(), 1u);
    ExpectSameElements(FileItems(kChartKLine, 1), minutes);
    ExpectSameElements(FileItems(kChartKLine, 5), days);

    ASSERT_TRUE(periodBars(5));
    ExpectSameElements(Manager(kChartKLine).Items(), days);
    const int shownX = Manager(kChartKLine).Items()[0].beginX;

    // A new view after the old one is gone shows both sets on their bars.
    ASSERT_NO_FATAL_FAILURE(OpenView(0));
    ASSERT_TRUE(periodBars(1));
    ExpectSameElements(Manager(kChartKLine).Items(), minutes);
    ASSERT_TRUE(periodBars(5));
    ExpectSameElements(Manager(kChartKLine).Items(), days);
    EXPECT_EQ(Manager(kChartKLine).Items()[0].beginX, shownX);
}

TEST_F(DrawManagersFromDealer, IntradaySegmentsComeBackOnTheSameElements)
{
    for (int kind : {kChartTimeSharing, kChartTick}) {
        SCOPED_TRACE(kind);
        ASSERT_NO_FATAL_FAILURE(OpenView(kind));
        DrawSegment(kind, 0.3, 0.6);
        const std::vector<DrawLineItem> drawn = Manager(kind).Items();
        ASSERT_EQ(drawn.size(), 1u);
        ExpectSameElements(FileItems(kind, 0), drawn);
        ASSERT_NO_FATAL_FAILURE(OpenView(kind));
        ExpectSameElements(Manager(kind).Items(), drawn);
    }
}

}  // namespace
