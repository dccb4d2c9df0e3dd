#include "dialogs/settings/settings_shell_dialogs.h"

#include "dialogs/settings/block_manager_dlg.h"
#include "dialogs/settings/block_name_dlg.h"
#include "dialogs/settings/default_setting_page.h"
#include "dialogs/settings/system_settings_dialog.h"

int SettingsShellDialogs::RunSystemSettings(QWidget* owner)
{
    CDlgSysSetting dialog(owner);
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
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
