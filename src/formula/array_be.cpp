#include "formula/array_be.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

void ARRAY_Right_Box::Renew()
{
    Clear();
    data = new float[kCells]();
}

void ARRAY_Right_Box::Clear()
{
    delete[] data;
    data = nullptr;
}

void ARRAY_Right_Box::Swap(ARRAY_Right_Box& other) noexcept { std::swap(data, other.data); }

void ARRAY_BE::ResetToPlain()
{
    firstBar = lastBar = 0;
    delete[] stickWidths;
    stickWidths = nullptr;
    delete[] partColours;
    partColours = nullptr;
    kind = kLineCurve;
    wordA = 1;
    wordB = 0;
    text.clear();
    box.Clear();
    points.clear();
    hollow = backsetMark = 0;
}

void ARRAY_BE::Swap(ARRAY_BE& o) noexcept
{
    std::swap(values, o.values);
    std::swap(firstBar, o.firstBar);
    std::swap(lastBar, o.lastBar);
    std::swap(stickWidths, o.stickWidths);
    std::swap(partColours, o.partColours);
    std::swap(kind, o.kind);
    std::swap(wordA, o.wordA);
    std::swap(wordB, o.wordB);
    text.swap(o.text);
    box.Swap(o.box);
    points.swap(o.points);
    std::swap(hollow, o.hollow);
    std::swap(backsetMark, o.backsetMark);
}

namespace {
template <typename T>
T* CopyPerBar(const T* src, int lastBar)
{
    if (lastBar < 0)
        return nullptr;
    T* out = new T[size_t(lastBar) + 1]();
    if (src)
        std::memcpy(out, src, sizeof(T) * (size_t(lastBar) + 1));
    return out;
}
}  // namespace

void ARRAY_BE::Assign(const ARRAY_BE& src, int capacity)
{
    if (&src == this)
        return;
    firstBar = src.firstBar;
    lastBar = src.lastBar;
    kind = src.kind;
    wordA = src.wordA;
    wordB = src.wordB;
    text = src.text;
    if (values && src.values && values != src.values && firstBar >= 0) {
        const int last = std::min(lastBar, capacity - 1);
        if (last >= firstBar)
            std::memcpy(values + firstBar, src.values + firstBar, sizeof(double) * size_t(last - firstBar + 1));
    }
    if (kind == kLineDistribution) {
        // Keep the cells the price-distribution functions filled: a fresh
        // empty box here would lose the line's only content.
        box.Renew();
        if (src.box.data)
            std::memcpy(box.data, src.box.data, sizeof(float) * ARRAY_Right_Box::kCells);
    }
    if (kind >= 1)
        points = src.points;
    if (kind == kLineSticks) {
        delete[] stickWidths;
        stickWidths = CopyPerBar(src.stickWidths, src.lastBar);
    }
    if (kind == kLineParts) {
        delete[] partColours;
        partColours = CopyPerBar(src.partColours, src.lastBar);
    }
    hollow = src.hollow;
    backsetMark = src.backsetMark;
}

namespace {
// Per-bar values of a line, or its one number when it is a constant line.
struct Values {
    const double* v;
    double operator[](int i) const { return v[i]; }
};
struct Number {
    double n;
    double operator[](int) const { return n; }
};

template <typename A, typename B>
void CombineValues(A a, B b, double* r, int first, int last, ARRAY_BE::Arith op)
{
    switch (op) {
    case ARRAY_BE::Arith::Add:
        for (int i = first; i <= last; ++i)
            r[i] = a[i] + b[i];
        break;
    case ARRAY_BE::Arith::Sub:
        for (int i = first; i <= last; ++i)
            r[i] = a[i] - b[i];
        break;
    case ARRAY_BE::Arith::Mul:
        for (int i = first; i <= last; ++i)
            r[i] = a[i] * b[i];
        break;
    case ARRAY_BE::Arith::Div: {
        // A zero denominator carries the previous result; the first bar of
        // the range has no previous result inside the range and takes 0.
        double prev = 0.0;
        for (int i = first; i <= last; ++i) {
            const double x = a[i], y = b[i];
            double v;
            if (std::fabs(x) < kFormulaZero)
                v = 0.0;
            else if (std::fabs(y) < kFormulaZero)
                v = prev;
            else
                v = x / y;
            r[i] = prev = v;
        }
        break;
    }
    }
}
}  // namespace

bool ARRAY_BE::CombineLines(const ARRAY_BE& a, bool aConstant, const ARRAY_BE& b, bool bConstant, Arith op)
{
    const int first = std::max(a.firstBar, b.firstBar);
    const int last = std::min(a.lastBar, b.lastBar);
    // b's text wins when both carry one; read both before writing ours.
    QString t = !b.text.isEmpty() ? b.text : (!a.text.isEmpty() ? a.text : text);
    const int ka = a.kind, kb = b.kind;
    const double* va = a.values;
    const double* vb = b.values;
    const int a0 = a.firstBar, b0 = b.firstBar;
    firstBar = first;
    lastBar = last;
    text = std::move(t);
    if (ka == kLineDistribution || kb == kLineDistribution) {
        kind = kLineDistribution;
        box.Renew();
        return true;
    }
    kind = std::max(ka, kb);
    if (!va || !vb || !values || first < 0 || first > last)
        return true;
    if (aConstant && bConstant)
        CombineValues(Number{va[a0]}, Number{vb[b0]}, values, first, last, op);
    else if (aConstant)
        CombineValues(Number{va[a0]}, Values{vb}, values, first, last, op);
    else if (bConstant)
        CombineValues(Values{va}, Number{vb[b0]}, values, first, last, op);
    else
        CombineValues(Values{va}, Values{vb}, values, first, last, op);
    return true;
}

bool ARRAY_BE::AddLines(const ARRAY_BE& a, const ARRAY_BE& b) { return CombineLines(a, false, b, false, Arith::Add); }
bool ARRAY_BE::SubtractLines(const ARRAY_BE& a, const ARRAY_BE& b)
{
    return CombineLines(a, false, b, false, Arith::Sub);
}
bool ARRAY_BE::MultiplyLines(const ARRAY_BE& a, const ARRAY_BE& b)
{
    return CombineLines(a, false, b, false, Arith::Mul);
}
bool ARRAY_BE::DivideLines(const ARRAY_BE& a, const ARRAY_BE& b)
{
    return CombineLines(a, false, b, false, Arith::Div);
}

namespace {
// Range, kind and text of a number-with-line operation; true when values are
// to be computed.
bool ScalarFrame(ARRAY_BE& r, const ARRAY_BE& line)
{
    r.firstBar = line.firstBar;
    r.lastBar = line.lastBar;
    r.kind = line.kind;
    if (!line.text.isEmpty() && &line != &r)
        r.text = line.text;
    if (line.kind == kLineDistribution) {
        r.box.Renew();
        return false;
    }
    return r.values && line.values && r.firstBar >= 0;
}
}  // namespace

bool ARRAY_BE::SubtractFromScalar(float s, const ARRAY_BE& line)
{
    if (ScalarFrame(*this, line)) {
        const double d = s;
        for (int i = firstBar; i <= lastBar; ++i)
            values[i] = d - line.values[i];
    }
    return true;
}

bool ARRAY_BE::MultiplyByScalar(float s, const ARRAY_BE& line)
{
    if (ScalarFrame(*this, line)) {
        const double d = s;
        for (int i = firstBar; i <= lastBar; ++i)
            values[i] = d * line.values[i];
    }
    return true;
}

bool ARRAY_BE::DivideByScalar(const ARRAY_BE& line, float s)
{
    if (ScalarFrame(*this, line)) {
        const double d = s;
        if (std::fabs(d) > kFormulaZero) {
            for (int i = firstBar; i <= lastBar; ++i)
                values[i] = line.values[i] / d;
        } else {
            // Division by zero carries the previous result: 0 all along.
            for (int i = firstBar; i <= lastBar; ++i)
                values[i] = 0.0;
        }
    }
    return true;
}
