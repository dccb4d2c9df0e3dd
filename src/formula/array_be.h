#pragma once
// One formula line value: a double per bar, valid on [firstBar, lastBar],
// with the drawing kind and the extras the drawing functions need.

#include <QString>

#include <climits>
#include <cstdint>
#include <vector>

struct LooseValue {
    int bar = 0;
    double value = 0.0;
};

// A turning point of the zig-zag family.
struct ValueFoot {
    int bar = 0;
    float value = 0.0f;
};

// Price-distribution cells of a kind-6 line.
class ARRAY_Right_Box {
public:
    // Cells of a fresh buffer; the price-distribution functions map prices
    // onto them.
    static constexpr int kCells = 4096;

    ARRAY_Right_Box() = default;
    virtual ~ARRAY_Right_Box() { delete[] data; }
    ARRAY_Right_Box(const ARRAY_Right_Box&) = delete;
    ARRAY_Right_Box& operator=(const ARRAY_Right_Box&) = delete;

    // Replaces the buffer by kCells zeroed cells.
    void Renew();
    void Clear();
    void Swap(ARRAY_Right_Box& other) noexcept;

    float* data = nullptr;
};

enum LineKind : int {
    kLineCurve = 0,
    kLineSegments = 1,
    kLinePolyline = 2,
    kLineSticks = 3,
    kLineIcon = 4,
    kLineText = 5,
    kLineDistribution = 6,
    kLineParts = 7,
};

class ARRAY_BE {
public:
    ARRAY_BE() = default;
    // Inline: engines hold hundreds of mostly empty lines.
    virtual ~ARRAY_BE()
    {
        delete[] stickWidths;
        delete[] partColours;
    }
    ARRAY_BE(const ARRAY_BE&) = delete;
    ARRAY_BE& operator=(const ARRAY_BE&) = delete;

    // Copies range, kind, words, text, the values over the range and the
    // extras of the source's kind. The destination's values array is not
    // reallocated; bars at or past `capacity` are not written.
    void Assign(const ARRAY_BE& src, int capacity = INT_MAX);

    // Element-wise operations written into this line (a and b may be this).
    bool AddLines(const ARRAY_BE& a, const ARRAY_BE& b);
    bool SubtractLines(const ARRAY_BE& a, const ARRAY_BE& b);
    bool MultiplyLines(const ARRAY_BE& a, const ARRAY_BE& b);
    bool DivideLines(const ARRAY_BE& a, const ARRAY_BE& b);
    // The same four with either side a constant line: a constant line's
    // value is read on its first bar only (it holds the same number on all).
    enum class Arith { Add, Sub, Mul, Div };
    bool CombineLines(const ARRAY_BE& a, bool aConstant, const ARRAY_BE& b, bool bConstant, Arith op);
    // The same with each value then passed through one more operation in
    // the same sweep: v * k, the larger or smaller of v and k (v first, as
    // MAX and MIN compare), or |v|.
    enum class Then { Times, Max, Min, Abs };
    bool CombineLinesThen(const ARRAY_BE& a, bool aConstant, const ARRAY_BE& b, bool bConstant, Arith op, Then then,
                          double k);
    // Range, kind and text of CombineLines, values left as they are (they
    // come from another sweep).
    bool CombineFrame(const ARRAY_BE& a, const ARRAY_BE& b);
    bool SubtractFromScalar(float s, const ARRAY_BE& line);  // s - line
    bool MultiplyByScalar(float s, const ARRAY_BE& line);    // s * line
    bool DivideByScalar(const ARRAY_BE& line, float s);      // line / s

    // Back to a new line's state, keeping the values pointer. Inline, and
    // freeing only when there is something to free: a computation resets
    // dozens of plain lines.
    void ResetToPlain()
    {
        firstBar = lastBar = 0;
        kind = kLineCurve;
        wordA = 1;
        wordB = 0;
        hollow = backsetMark = 0;
        if (stickWidths || partColours || box.data || !text.isNull() || !points.empty())
            DropExtras();
    }
    // Exchanges every field (values pointer included) with another line.
    void Swap(ARRAY_BE& other) noexcept;

    bool RangeValid(int barCount) const { return firstBar >= 0 && firstBar <= lastBar && lastBar <= barCount - 1; }

    double* values = nullptr;  // not owned
    int firstBar = 0;
    int lastBar = 0;
    float* stickWidths = nullptr;  // owned, kind 3
    int* partColours = nullptr;    // owned, kind 7
    int kind = kLineCurve;
    int16_t wordA = 1;
    int16_t wordB = 0;
    QString text;
    ARRAY_Right_Box box;
    std::vector<LooseValue> points;
    int hollow = 0;
    int backsetMark = 0;

private:
    void DropExtras();
    // then null: nothing more; values false: frame only.
    bool Combine(const ARRAY_BE& a, bool aConstant, const ARRAY_BE& b, bool bConstant, Arith op, const Then* then,
                 double k, bool values);
};

// Division below this magnitude counts as division by zero.
inline constexpr double kFormulaZero = 1e-7;
