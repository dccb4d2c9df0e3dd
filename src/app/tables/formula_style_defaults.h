#pragma once
// The style block of an indicator formula record and its defaults (read by
// the formula records of the indicator dialogs when they copy a record or
// read the newer stored format).

#include "platform/colorref.h"

#include <cstdint>

namespace tables {

struct FormulaStyleBlock {
    int32_t widths[4] = {};
    COLORREF colors[4] = {};
    int32_t flag = 0;
    int16_t shortValue = 0;
    float values[4] = {};
};

void InitFormulaStyleDefaults(FormulaStyleBlock& block);

}  // namespace tables
