#include "dialogs/settings/settings_shell_dialogs.h"

#include "dialogs/settings/default_setting_page.h"
#include "dialogs/settings/hot_key_dialog.h"
#include "dialogs/settings/system_settings_dialog.h"

int SettingsShellDialogs::RunSystemSettings(QWidget* owner)
{
    CDlgSysSetting dialog(owner);
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

void FirstLoginSettingsDialog::RunModal(QWidget* parent)
{
    CDlgDefaultSettingFirst dialog(parent);
    dialog.exec();
}

int SettingsShellDialogs::RunHotKeys(QWidget* owner)
{
    CDlgHotKey dialog(owner);
    return dialog.exec() == CDlgHotKey::kOkId ? 1 : 0;
}
