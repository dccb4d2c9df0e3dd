/*
 * Derives a symbol's point size from Digits: 2 gives about 0.01, 0 gives 1.
 */
#include "libs/protocol/trade_records.h"

double QMR7_DATA_SYMBOL::GetPointSize() const
{
    double size = 1.0;
    for (int i = 0; i < Digits; ++i)
        size /= 10.0;
    return size;
}
