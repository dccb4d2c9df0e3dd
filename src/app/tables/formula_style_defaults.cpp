/*
 * Resets a formula style block to its defaults by assigning a whole new block, so no earlier value
 * survives.
 */
#include "app/tables/formula_style_defaults.h"

namespace tables {

void InitFormulaStyleDefaults(FormulaStyleBlock& block)
{
    block = FormulaStyleBlock{{5, 5, 5, 5},
                              {0xFF0000, 0x00FF00, 0xFF0000, 0x00FF00},
                              0,
                              0,
                              {-0.2f, 0.5f, 20.0f, 10000.0f}};
}

}  // namespace tables
