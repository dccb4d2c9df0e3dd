#include "quote/view/column_settings_dialog.h"

namespace {

IColumnSettingsDialog* g_columnSettingsDialog = nullptr;

}  // namespace

void RegisterColumnSettingsDialog(IColumnSettingsDialog* dialog) { g_columnSettingsDialog = dialog; }

IColumnSettingsDialog* GetColumnSettingsDialog()
{
    static ColumnSettingsDialogStandIn standIn;
    return g_columnSettingsDialog ? g_columnSettingsDialog : &standIn;
}
