#include "shell/chart_line_flags.h"

#include "app/config/user_usage_habit.h"

#include <QString>

namespace {

int ReadFlag(const char* key, int def)
{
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
    f.BidPrice = ReadFlag("BidPrice", f.BidPrice);
    f.AskPrice = ReadFlag("AskPrice", f.AskPrice);
}

void LoadTradeLineFlags()
{
    ChartLineFlags& f = GetChartLineFlags();
    f.DealLine = ReadFlag("DealLine", 0);
    f.DealAverageLine = ReadFlag("DealAverageLine", 0);
    f.ConsignLine = ReadFlag("ConsignLine", 0);
}
