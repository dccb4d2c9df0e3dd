/*
 * Keeps the one dialog set the charts call through, falling back to a built-in set that cancels,
 * and runs the day chooser itself, which needs no registration.
 */
#include "chart/kline/chart_dialogs.h"

#include "ui/controls/select_day_dlg.h"

namespace {

IChartDialogs* g_dialogs = nullptr;

}  // namespace

void RegisterChartDialogs(IChartDialogs* dialogs) { g_dialogs = dialogs; }

IChartDialogs& GetChartDialogs()
{
    static IChartDialogs cancelled;
    return g_dialogs ? *g_dialogs : cancelled;
}

bool IChartDialogs::ChooseDay(QWidget* parent, QDate* day)
{
    CSelectDayDlg dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (day)
        *day = dialog.m_day;
    return true;
}
