/*
 * Opens a chart view, waits for its data, works it with the mouse and reads back what was saved. A
 * test calls OpenView first, since the other helpers reach the managers through view_, and on the
 * K-line chart then SetPeriodAndWait. DrawSegment gets its pixels from PlotPoint and sends them
 * through Mouse, and FileItems returns the stored objects for ExpectSameElements to compare.
 */
#pragma once
// Whole chart views with the real drawing managers against the in-process
// demo dealer: the view's host window gets mouse events in the chart's own
// pixels, and the pane's file is read back per chart kind and period.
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

namespace draw_dealer_test {

using dealer::test::WaitFor;

constexpr int kSegmentCommand = 700;

class DrawManagersFromDealer : public dealer::test::InProcessBtcusdData {
protected:
    void SetUp() override
    {
        InProcessBtcusdData::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so it has to be
        // checked for here.
        if (HasFatalFailure())
            return;
        platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE));
        CKLineWnd::ResetProgramState();
        GetConfig()->m_strUserName = QStringLiteral("drawer");
        GetChartDrawState() = ChartDrawState();
        // The factories are registered by address and before any view exists; TearDown withdraws
        // them while they are still alive.
        RegisterChartDrawManagerFactory(&managers_);
        RegisterChartViewPaneFactory(&panes_);
        frame_.resize(1000, 600);
        frame_.setAttribute(Qt::WA_DontShowOnScreen);
        frame_.show();
    }
    void TearDown() override
    {
        // The view goes first, while its factories and the dealer's data are still there.
        view_.reset();
        RegisterChartViewPaneFactory(nullptr);
        RegisterChartDrawManagerFactory(nullptr);
        GetConfig()->m_strUserName.clear();
        platform::SetInstallDirForTesting({});
        InProcessBtcusdData::TearDown();
    }
    // A code of 0 means the base fixture's product. A failed ASSERT ends only this function, so
    // callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void OpenView(int mode, int32_t code = 0)
    {
        // Without this the new view would be built before the assignment below destroyed the old
        // one.
        view_.reset();
        view_ = std::make_unique<CKLineView>();
        view_->m_rect = paint::Rect(0, 0, 1000, 600);
        ASSERT_TRUE(view_->Create(&frame_, QRect(0, 0, 1000, 600)));
        SymbolInfo info;
        ASSERT_TRUE(GetData()->Dict().GetSymbolInfo(code ? code : code_, info));
        view_->SetProduct(code ? code : code_, info.MarketKey(), mode, false);
        ASSERT_TRUE(WaitForElements(mode));
    }
    // Looked up afresh on each call, because OpenView replaces the view it comes from.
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
    void Mouse(QEvent::Type type, QPoint chartPoint, int kind, Qt::MouseButton which = Qt::LeftButton)
    {
        CVirtualWnd* chart = Manager(kind).Host()->GetDrawWindow();
        const QPoint p = view_->Host()->VirtualToHost(chart, chartPoint);
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : which;
        // As in Qt's own events, a release no longer lists its button as held. Moves hold none
        // either, so they are hovers, not drags.
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(which) : Qt::NoButton;
        QMouseEvent e(type, QPointF(p), QPointF(p), QPointF(p), button, held, Qt::NoModifier);
        // Delivered synchronously: the handlers have run when Mouse returns.
        QCoreApplication::sendEvent(view_->Host(), &e);
    }
    // A press and release there, after a move onto it.
    void Click(QPoint chartPoint, int kind)
    {
        Mouse(QEvent::MouseMove, chartPoint, kind);
        Mouse(QEvent::MouseButtonPress, chartPoint, kind);
        Mouse(QEvent::MouseButtonRelease, chartPoint, kind);
    }
    // The point at fractions (f, g) of the price pane's plot rectangle.
    QPoint PlotPoint(int kind, double f, double g)
    {
        // Brings the rectangle up to date with the pane's present layout before it is read.
        Manager(kind).Renderer().UpdatePlotRect();
        const paint::Rect plot = Manager(kind).Renderer().PlotRect();
        return QPoint(plot.left + int(f * (plot.right - plot.left)), plot.top + int(g * (plot.bottom - plot.top)));
    }
    // The K-line chart on a period (1 five minutes, 4 an hour, 5 a day)
    // once its bars are in.
    bool SetPeriodAndWait(int period)
    {
        view_->SetPeriod(period, 0);
        const uint32_t step = period == 5 ? 86400 : period == 4 ? 3600 : 300;
        return WaitFor([&] {
            const KLineBuffer& b = view_->KLine().m_buffer;
            // The spacing of the last two bars tells the periods apart: after a change from five
            // minutes to a day, old bars 300 s apart don't reach 86400. The count test comes first
            // and keeps both indices valid.
            return b.count > 20 && b.bars[b.windowStart + b.count - 1].time - b.bars[b.windowStart + b.count - 2].time >= step;
        });
    }
    // A segment across the price pane, drawn as a trader clicks it: the
    // palette's segment command, then press, move and press again.
    void DrawSegment(int kind, double from, double to)
    {
        platform::SendWindowMessage(view_.get(), CKLineView::WM_COMMAND, platform::WPARAM(kSegmentCommand));
        // Stops here if the command did not select the segment tool, as the clicks below would
        // then draw something else.
        ASSERT_EQ(GetChartDrawState().currentTool[kind], ToolSegment);
        const auto at = [&](double f, double g) { return PlotPoint(kind, f, g); };
        const QPoint a = at(from, 0.3), b = at(to, 0.7);
        Mouse(QEvent::MouseMove, a, kind);
        Mouse(QEvent::MouseButtonPress, a, kind);
        Mouse(QEvent::MouseButtonRelease, a, kind);
        Mouse(QEvent::MouseMove, (a + b) / 2, kind);
        Mouse(QEvent::MouseMove, b, kind);
        Mouse(QEvent::MouseButtonPress, b, kind);
        Mouse(QEvent::MouseButtonRelease, b, kind);
        // Takes the pointer to the top right, clear of the segment, which runs between 0.3 and 0.7
        // of the height.
        Mouse(QEvent::MouseMove, at(0.95, 0.05), kind);
    }
    std::vector<DrawLineItem> FileItems(int kind, int period)
    {
        // Reads the file of the base fixture's product, whatever code OpenView was given.
        return ReadDrawLineFile(DrawLineFilePath(ChartKind(kind), code_, period, 0, false), ChartKind(kind), 0);
    }
    // Prices equal, or within `priceTolerance`.
    static void ExpectSameElements(const std::vector<DrawLineItem>& a, const std::vector<DrawLineItem>& b,
                                   float priceTolerance = 0.0f)
    {
        // Must be fatal, because the loop indexes both lists by the size of the first.
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].tool, b[i].tool) << i;
            EXPECT_EQ(a[i].beginTime, b[i].beginTime) << i;
            EXPECT_EQ(a[i].endTime, b[i].endTime) << i;
            if (priceTolerance > 0.0f)
                EXPECT_NEAR(a[i].beginPrice, b[i].beginPrice, priceTolerance) << i;
            else
                EXPECT_FLOAT_EQ(a[i].beginPrice, b[i].beginPrice) << i;
        }
    }

    DrawManagerFactory managers_;
    IntradayChartPaneFactory panes_;
    QWidget frame_;
    // Declared last, so it is destroyed before the frame and the factories it was made with.
    std::unique_ptr<CKLineView> view_;
};

}  // namespace draw_dealer_test
