/*
 * Runs the period order dialog and the formula manager modally on the given owner, answering 1
 * when accepted and 0 otherwise.
 */
#include "dialogs/indicator/indicator_shell_dialogs.h"

#include "dialogs/indicator/formula_manager.h"
#include "dialogs/indicator/period_order_dialog.h"

int IndicatorShellDialogs::RunPeriodOrder(QWidget* owner)
{
    CDlgZhouQiCiXu dialog(owner);
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

int IndicatorShellDialogs::RunFormulaManager(QWidget* owner, const QString& title)
{
    CKlineIndicatorsManage dialog(title, owner);
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}
