#pragma once
// The shell's entries that this folder owns (the system settings, with or
// without an owner) and the login's first-login settings dialog.
// src/main.cpp routes the entries here and registers the dialog.
// UI thread only.

#include "login/first_login_settings.h"
#include "shell/shell_dialogs.h"

class QWidget;

// The entries not built yet keep the placeholder's answer.
class SettingsShellDialogs : public PlaceholderShellDialogs {
public:
    int RunSystemSettings(QWidget* owner) override;
    int RunHotKeys(QWidget* owner) override;
};

class FirstLoginSettingsDialog : public IFirstLoginSettingsDialog {
public:
    void RunModal(QWidget* parent) override;
};
