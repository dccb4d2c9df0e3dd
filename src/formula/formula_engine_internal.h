#pragma once
// Pieces shared by the interpreter's source files.

#include "formula/formular_compute.h"
#include "formula/formula_vocabulary.h"

#include <climits>
#include <cmath>
#include <cstdint>

struct CFormularComputeParent::Operand {
    const ARRAY_BE* line = nullptr;
    bool constant = false;  // the same number on every bar
    const ARRAY_BE& operator*() const { return *line; }
    const ARRAY_BE* operator->() const { return line; }
};

// An EMA with a constant period whose arguments are read and whose result
// line is pushed: its recurrence is still to run over v[f..l].
struct CFormularComputeParent::EmaRun {
    const double* x = nullptr;
    double* v = nullptr;
    int f = 0, l = -1;
    // v[i] = v[i-1] * keep + x[i] * alpha: the product with x is off the
    // chain from bar to bar, which is one multiply and one add.
    double alpha = 0, keep = 1;
    bool pending = false;
    bool third = false;  // an average of the difference of a pair (MACD's)
};

// An SMA whose arguments are read and whose result line is pushed: its
// recurrence is still to run over v[f..l] (the first value is the mean of
// x[f - n + 1..f]).
struct CFormularComputeParent::SmaRun {
    const double* x = nullptr;
    double* v = nullptr;
    int f = 0, l = -1, n = 1;
    double keepShare = 1, newShare = 0;
};

inline bool CFormularComputeParent::IsConstantId(int id) const
{
    using namespace formula_ids;
    return (id >= kFloatConstBase && id < kFloatConstBase + floatConstCount) ||
           (id >= kIntConstBase && id < kIntConstBase + intConstCount);
}

inline double CFormularComputeParent::ConstantValue(int id) const
{
    using namespace formula_ids;
    return id >= kIntConstBase ? double(intConsts[size_t(id - kIntConstBase)])
                               : double(floatConsts[size_t(id - kFloatConstBase)]);
}

namespace formula_engine {
// Empties the calling thread's compile cache.
void ClearCompileCache();

// A run-time table overflow (more temporaries than the engine holds).
struct Overflow {};

// Marker of a code element that is not an operation.
inline constexpr int kNotAnOperation = INT_MIN;

// Operation the compiler adds after a call it found repeated: keeps the
// value in the hidden variable that follows it on the stack, for the later
// calls to read, and leaves that variable on the stack.
inline constexpr int kKeepShared = 7001;

inline int TruncInt(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return INT_MAX;
    if (v <= -2147483648.0)
        return INT_MIN;
    return int(v);
}

// a + b kept well inside int range.
inline int AddClamped(int a, int64_t b)
{
    const int64_t s = int64_t(a) + b;
    if (s > INT_MAX / 2)
        return INT_MAX / 2;
    if (s < INT_MIN / 2)
        return INT_MIN / 2;
    return int(s);
}

// The data words read from the kept price columns, in the columns' order.
inline constexpr int kPriceColumnWords[] = {formula_ids::kOpen,  formula_ids::kHigh,   formula_ids::kLow,
                                            formula_ids::kClose, formula_ids::kVolume, formula_ids::kAmount};

inline bool IsPriceColumnWord(int id)
{
    for (const int w : kPriceColumnWords) {
        if (id == w)
            return true;
    }
    return false;
}
}  // namespace formula_engine
