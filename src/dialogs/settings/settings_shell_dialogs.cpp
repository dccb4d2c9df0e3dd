/*
 * Answers the shell's, the charts' and the login's requests for a settings dialog. Each entry
 * builds its dialog on the stack, runs it modally and reduces the result to accepted or not.
 * Results are copied to the caller before the dialog is destroyed, and only after it was accepted.
 */
#include "dialogs/settings/settings_shell_dialogs.h"

#include "dialogs/settings/block_manager_dlg.h"
#include "dialogs/settings/block_name_dlg.h"
#include "dialogs/settings/default_setting_page.h"
#include "dialogs/settings/hot_key_dialog.h"
#include "dialogs/settings/page_manager_dlg.h"
#include "dialogs/settings/product_table_dlg.h"
#include "dialogs/settings/system_settings_dialog.h"
#include "shell/main_view.h"

#include <algorithm>
#include <iterator>

int SettingsShellDialogs::RunSystemSettings(QWidget* owner)
{
    CDlgSysSetting dialog(owner);
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

int SettingsShellDialogs::RunLayoutManager(CMainView* view, bool firstMode, bool)
{
    // The view also supplies the owner window, so without one the answer is 0, the same as a
    // cancelled dialog.
    if (!view)
        return 0;
    CPageManage dialog(view, firstMode, view->window());
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

int SettingsShellDialogs::RunProductTable(QWidget* owner, int type)
{
    CDlgProduct dialog(type, owner);
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

bool SettingsChartDialogs::ChooseProduct(QWidget* parent, int kind, ChartProductChoice* choice)
{
    CDlgProduct dialog(kind, parent);
    // Accepting is not enough: Chosen() can be null, and it is dereferenced below.
    if (dialog.exec() != QDialog::Accepted || !dialog.Chosen())
        return false;
    if (choice) {
        // The reference points into the dialog's data, so the fields are copied while the dialog
        // still exists.
        const SymbolInfo& chosen = *dialog.Chosen();
        choice->codeId = chosen.codeId;
        // Copies the whole market array, so marketKey must be at least as long.
        std::copy(std::begin(chosen.market), std::end(chosen.market), std::begin(choice->marketKey));
    }
    return true;
}

int SettingsShellDialogs::RunBlockEditor(QWidget* owner)
{
    CEditBlockStock dialog(owner);
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

int SettingsShellDialogs::RunBlockName(QWidget* owner, QString* name)
{
    CDlgEditBlockName dialog(owner, CDlgEditBlockName::NewBlock);
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    if (name)
        *name = dialog.GetBlockName();
    return 1;
}

void FirstLoginSettingsDialog::RunModal(QWidget* parent)
{
    CDlgDefaultSettingFirst dialog(parent);
    dialog.exec();
}

int SettingsShellDialogs::RunHotKeys(QWidget* owner)
{
    CDlgHotKey dialog(owner);
    // This dialog ends with its own kOkId, so the result is compared with that and not with
    // QDialog::Accepted.
    return dialog.exec() == CDlgHotKey::kOkId ? 1 : 0;
}
