#pragma once
// Reader of the readable formula sources of the default formula set.

#include "formula/store/formular_store.h"

#include <QString>

namespace formula {

// Every *.txt file of the folder in name order. On a malformed file `error`
// names the file and line and the result is empty.
FormulaRecords ReadFormulaSetSources(const QString& folder, QString* error);

}  // namespace formula
