/*
 * Paints one product's K-line chart into a PNG without a visible window and describes the result
 * in text lines. ShootChart puts a chart on a virtual screen, places the requested formulas, then
 * sets period and product before LoadChartBars runs the event loop until the bars settle.
 * Indicators and the simulated pointer come after the bars, and the grab comes last. LoadChartBars
 * also serves a chart that its caller has set up, and leaves the result in that chart's buffer.
 */
#include "chart/kline/tools/chart_shot.h"

#include "chart/kline/kline_wnd.h"
#include "data/headless_store_session.h"
#include "data/market_stores.h"
#include "platform/notice_codes.h"
#include "ui/virtual/virtual_screen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPixmap>

#include <tuple>

bool LoadChartBars(CKLineWnd& chart, int32_t codeId)
{
    // The observer is attached before the chart is activated, so notices raised from that call on
    // are logged. The log is a local object, so it has to be removed from the store before this
    // function returns.
    headless::NoticeLog log;
    GetData()->KLineData().AddObserver(&log);
    chart.SetActive(1);
    // The history server answers in blocks, and every reload asks again:
    // done once the shown bars have stayed the same for a second.
    QElapsedTimer quiet;
    quiet.start();
    bool received = false;
    // No buffer has a count of -1, so the first matching notice registers as a change and restarts
    // the quiet time.
    std::tuple<int, uint32_t, uint32_t> shown{-1, 0, 0};
    headless::StoreSession::RunUntil(
        [&] {
            for (const headless::NoticeLog::Notice& notice : log.Take())
                if (notice.code == platform::notice::BarsReceived && notice.lParam == codeId) {
                    received = true;
                    chart.UpdateData(codeId, 1);
                    const KLineBuffer& b = chart.m_buffer;
                    // Only the count and the first and last bar times are compared. A block that
                    // grows 300 bars to 600 restarts the second; a reload that brings the same 600
                    // lets it run on.
                    const std::tuple<int, uint32_t, uint32_t> now{
                        b.count, b.count > 0 ? b.bars[b.windowStart].time : 0,
                        b.count > 0 ? b.bars[b.windowStart + b.count - 1].time : 0};
                    if (now != shown) {
                        shown = now;
                        quiet.restart();
                    }
                }
            return received && chart.m_buffer.count > 0 && quiet.elapsed() > 1000;
        },
        30000);
    GetData()->KLineData().RemoveObserver(&log);
    // The outcome of the wait is not used: bars that were still changing after 30 seconds count as
    // loaded, and only an empty buffer is a failure.
    return chart.m_buffer.count > 0;
}

namespace {

// The formulas on their panes: main-chart ones on the price pane, the
// others on the sub-panes in order, the rest hidden.
bool PlaceShotFormulas(CKLineWnd& chart, const QStringList& names, QString& error)
{
    chart.m_mainIndicators.clear();
    int sub = 0;
    for (const QString& name : names) {
        const CFormularContent* f = GetData()->KLineData().FindFormular(name);
        if (!f) {
            error = QStringLiteral("no formula %1").arg(name);
            return false;
        }
        if (!CKLineWnd::IsSubChartFormula(f)) {
            chart.m_mainIndicators.push_back(std::make_unique<ChartIndicator>());
            chart.m_mainIndicators.back()->name = name;
            continue;
        }
        // Pane 0 is the price pane, which leaves kPaneCount - 1 sub-panes. With five panes the
        // fifth sub-chart formula ends here.
        if (sub == CKLineWnd::kPaneCount - 1) {
            error = QStringLiteral("more than %1 sub-chart formulas").arg(CKLineWnd::kPaneCount - 1);
            return false;
        }
        chart.m_subIndicators[size_t(sub)].name = name;
        // Sub-indicator n belongs to pane n + 1: the first formula is stored at index 0, then the
        // increment makes pane 1 visible.
        chart.SetPaneVisible(++sub, 1);
    }
    for (int pane = sub + 1; pane < CKLineWnd::kPaneCount; ++pane)
        chart.SetPaneVisible(pane, 0);
    return true;
}

}  // namespace

bool ShootChart(const ChartShot& shot, QString& error, QStringList& summary)
{
    // Declared before the chart, so the chart is destroyed first, while its host still exists.
    CVirtualScreen host;
    host.resize(shot.width, shot.height);
    for (int layer = 0; layer < 3; ++layer)
        host.CreateLayer(layer);
    CKLineWnd chart;
    host.AddVirtualWnd(&chart, nullptr, true, paint::Rect(0, 0, shot.width, shot.height));
    CKLineWnd::LoadResources();
    if (!shot.indicators.isEmpty() && !PlaceShotFormulas(chart, shot.indicators, error))
        return false;
    chart.SetPeriod(shot.period, 1);
    chart.SetProduct(shot.codeId, 1);
    if (!LoadChartBars(chart, shot.codeId)) {
        error = QStringLiteral("no bars of code %1 period %2").arg(shot.codeId).arg(shot.period);
        return false;
    }
    chart.RecalcIndicators();
    if (shot.cursor) {
        // No real mouse is involved, so the cursor state is set by hand and the pointer enters
        // before it moves to the requested point.
        chart.m_bCrossCursor = 1;
        chart.OnMouseEnter();
        chart.m_bPointerInside = 1;
        chart.OnMouseMove(shot.cursorAt.x(), shot.cursorAt.y());
    }
    chart.Redraw();
    host.setAttribute(Qt::WA_DontShowOnScreen);
    host.show();
    // Delivers the pending show and layout events before the picture is taken.
    QCoreApplication::processEvents();
    const bool saved = host.grab().save(shot.file, "PNG");
    host.hide();
    if (!saved) {
        error = QStringLiteral("cannot write %1").arg(shot.file);
        return false;
    }
    summary << QStringLiteral("%1 bars, bar width %2").arg(chart.m_buffer.count).arg(chart.m_nBarWidth);
    QStringList mains;
    for (const auto& main : chart.m_mainIndicators)
        mains << QStringLiteral("%1 (%2 lines)").arg(main->name).arg(main->LineCount());
    summary << QStringLiteral("pane 0: price, %1").arg(mains.isEmpty() ? QStringLiteral("no formula") : mains.join(", "));
    for (int pane = 1; pane < CKLineWnd::kPaneCount; ++pane)
        if (chart.m_panes[size_t(pane)].visible) {
            const ChartIndicator& sub = chart.m_subIndicators[size_t(pane - 1)];
            summary << QStringLiteral("pane %1: %2 (%3 lines) top %4 height %5")
                           .arg(pane)
                           .arg(sub.name)
                           .arg(sub.LineCount())
                           .arg(chart.GetPaneTop(pane))
                           .arg(chart.m_panes[size_t(pane)].height);
        }
    summary << QStringLiteral("wrote %1").arg(shot.file);
    return true;
}
