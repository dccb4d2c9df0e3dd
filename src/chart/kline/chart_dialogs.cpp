#include "chart/kline/chart_dialogs.h"

namespace {

IChartDialogs* g_dialogs = nullptr;

}  // namespace

void RegisterChartDialogs(IChartDialogs* dialogs) { g_dialogs = dialogs; }

IChartDialogs& GetChartDialogs()
{
    static IChartDialogs cancelled;
    return g_dialogs ? *g_dialogs : cancelled;
}
