#pragma once
// The shell's entries that this folder owns (the system settings, with or
// without an owner) and the login's first-login settings dialog.
// src/main.cpp routes the entries here and registers the dialog.
// UI thread only.

#include "chart/kline/chart_dialogs.h"
#include "login/first_login_settings.h"
#include "shell/shell_dialogs.h"

class QWidget;

// The entries not built yet keep the placeholder's answer.
class SettingsShellDialogs : public PlaceholderShellDialogs {
public:
    int RunSystemSettings(QWidget* owner) override;
    int RunHotKeys(QWidget* owner) override;
    // The page manager (save or manage form) and the product code table.
    int RunLayoutManager(CMainView* view, bool firstMode, bool saveAfterQuestion) override;
    int RunProductTable(QWidget* owner, int type) override;
    // The favourites block manager and the new-block name.
    int RunBlockEditor(QWidget* owner) override;
    int RunBlockName(QWidget* owner, QString* name) override;
};

// The chart views' product chooser: kind 2 another product, 3 an overlay.
class SettingsChartDialogs : public IChartDialogs {
public:
    bool ChooseProduct(QWidget* parent, int kind, ChartProductChoice* choice) override;
};

class FirstLoginSettingsDialog : public IFirstLoginSettingsDialog {
public:
    void RunModal(QWidget* parent) override;
};
