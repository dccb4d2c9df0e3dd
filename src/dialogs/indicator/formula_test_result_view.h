#pragma once
// Shows a test result (formula_test_compile) in the formula editor: the
// status line, the selection at the error and the focus. The editor hands in
// its controls; the parameter grid is reached through a callback because
// only the editor knows its pages. UI thread only.

#include "dialogs/indicator/formula_test_compile.h"

#include <functional>

class QLineEdit;
class QTextEdit;

struct FormulaTestTargets {
    std::function<void(const QString&)> setStatus;
    QTextEdit* source = nullptr;
    QLineEdit* lineEdit = nullptr;  // the horizontal-line levels
    // Shows the grid page that holds `row` (0-7) and focuses its cell
    // (column 0 name, 1 maximum, 2 minimum, 3 default).
    std::function<void(int row, int column)> focusCell;
};

// A source error gets an empty selection there, its line scrolled to the top
// when it lies below the first visible line, or the line before it to the
// top when it lies above; a line-text error an empty selection in the line
// edit; a cell error its cell. The line edit takes the text without spaces.
void ApplyFormulaTestResult(const FormulaTestResult& result, const FormulaTestTargets& targets);
