#pragma once
// Reader of the readable formula sources of the default formula set.

#include "formula/store/formular_store.h"

#include <QString>

namespace formula {

// Every *.txt file of the folder in name order. On a malformed file `error`
// names the file and line and the result is empty.
FormulaRecords ReadFormulaSetSources(const QString& folder, QString* error);

// The traditional Chinese description and category of each record, from the
// same formula read from the sources' traditional copy. False, with `error`,
// when the copy lacks one of them.
bool TakeTraditionalTexts(FormulaRecords& records, const FormulaRecords& traditional, QString* error);

}  // namespace formula
