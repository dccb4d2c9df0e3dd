#pragma once
// The shell's dialogs that belong to the indicator and chart dialogs: the
// period cycle order and the formula manager. The other entries keep the placeholder's record
// and "cancelled" answers; src/main.cpp routes only the owned ones here.
// UI thread only.

#include "shell/shell_dialogs.h"

class IndicatorShellDialogs : public PlaceholderShellDialogs {
public:
    // 1 after OK (the order is replaced), 0 after Cancel.
    int RunPeriodOrder(QWidget* owner) override;
    // The title picks the mode; one of none of the three is the full manager.
    int RunFormulaManager(QWidget* owner, const QString& title) override;
};
