/*
 * Keeps one process-wide set of chart line switches, fills it from the user's settings and pushes
 * changes to the chart views on the page. The show functions change the set first, then visit the
 * charts, then store the value. Loading changes the set alone and tells no chart about it.
 */
#include "shell/chart_line_flags.h"

#include "app/config/user_usage_habit.h"
#include "shell/business_views.h"
#include "shell/main_view.h"

#include <QString>

namespace {

int ReadChartLineFlag(const char* key, int def)
{
    // Folds the stored number to 0 or 1, so a setting of 5 reads as 1.
    return GetUserUsageHabit()->ReadInt(QStringLiteral("ChartParas"), QString::fromLatin1(key), def) != 0 ? 1 : 0;
}

}  // namespace

ChartLineFlags& GetChartLineFlags()
{
    static ChartLineFlags flags;
    return flags;
}

void LoadBidAskLineFlags()
{
    ChartLineFlags& f = GetChartLineFlags();
    f.BidPrice = ReadChartLineFlag("BidPrice", f.BidPrice);
    f.AskPrice = ReadChartLineFlag("AskPrice", f.AskPrice);
}

void LoadTradeLineFlags()
{
    ChartLineFlags& f = GetChartLineFlags();
    f.DealLine = ReadChartLineFlag("DealLine", 0);
    f.DealAverageLine = ReadChartLineFlag("DealAverageLine", 0);
    f.ConsignLine = ReadChartLineFlag("ConsignLine", 0);
}

void WriteChartLineFlag(const char* key, int value)
{
    GetUserUsageHabit()->WriteInt(QStringLiteral("ChartParas"), QString::fromLatin1(key), value != 0 ? 1 : 0);
}

std::vector<IChartViewWnd*> PageChartViews()
{
    std::vector<IChartViewWnd*> views;
    if (CMainView* view = GetMainView())
        for (const auto& [id, wnd] : view->Layout().Registry())
            if (auto* chart = dynamic_cast<IChartViewWnd*>(wnd))
                views.push_back(chart);
    return views;
}

void ShowDealLines(int on)
{
    ChartLineFlags& f = GetChartLineFlags();
    f.DealLine = on != 0 ? 1 : 0;
    for (IChartViewWnd* chart : PageChartViews()) {
        chart->SetShowTradeLines(f.DealLine != 0);
        // Charts in another mode take the new setting but are not redrawn here.
        if (chart->Mode() == 0)
            chart->Redraw();
    }
    WriteChartLineFlag("DealLine", f.DealLine);
    // The pending-order lines go with the position lines.
    f.ConsignLine = f.DealLine;
    // This call passes no value, so the shared flag is set before the loop.
    for (IChartViewWnd* chart : PageChartViews())
        chart->SetPendingOrderLines();
    WriteChartLineFlag("ConsignLine", f.ConsignLine);
}

void ShowDealAverageLine(int on)
{
    ChartLineFlags& f = GetChartLineFlags();
    f.DealAverageLine = on != 0 ? 1 : 0;
    for (IChartViewWnd* chart : PageChartViews())
        chart->SetAveragePriceLine();
    WriteChartLineFlag("DealAverageLine", f.DealAverageLine);
}
