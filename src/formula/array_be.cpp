#include "formula/array_be.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

void ARRAY_BE::DropExtras()
{
    delete[] stickWidths;
    stickWidths = nullptr;
    delete[] partColours;
    partColours = nullptr;
    text.clear();
    box.Clear();
    points.clear();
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
#if defined(__SSE2__)
    __m128d Pair(int i) const { return _mm_loadu_pd(v + i); }
#endif
};
struct Number {
    double n;
    double operator[](int) const { return n; }
#if defined(__SSE2__)
    __m128d Pair(int) const { return _mm_set1_pd(n); }
#endif
};

// q[j] = a[p + j] / b[p + j] for j < count, 0 where the numerator counts as
// zero; nonzero when a denominator that counts as zero may need the
// previous result carried (the caller walks the piece again to see).
template <typename A, typename B>
int64_t Quotients(A a, B b, int p, int count, double* q)
{
    int64_t carried = 0;
    int j = 0;
#if defined(__SSE2__)
    // Two at a time: the compiler leaves this loop scalar.
    const __m128d zero = _mm_set1_pd(kFormulaZero);
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(INT64_MAX));
    __m128d maybe = _mm_setzero_pd();
    for (; j + 2 <= count; j += 2) {
        const __m128d x = a.Pair(p + j), y = b.Pair(p + j);
        const __m128d quotient = _mm_div_pd(x, y);
        const __m128d zeroX = _mm_cmplt_pd(_mm_and_pd(x, magnitude), zero);
        const __m128d zeroY = _mm_cmplt_pd(_mm_and_pd(y, magnitude), zero);
        maybe = _mm_or_pd(maybe, _mm_andnot_pd(zeroX, zeroY));
        _mm_storeu_pd(q + j, _mm_andnot_pd(zeroX, quotient));
    }
    carried = _mm_movemask_pd(maybe);
#endif
    for (; j < count; ++j) {
        const double x = a[p + j], y = b[p + j];
        const bool zeroX = std::fabs(x) < kFormulaZero;
        carried |= int64_t(!zeroX && std::fabs(y) < kFormulaZero);
        q[j] = zeroX ? 0.0 : x / y;
    }
    return carried;
}

// The value as it is, or through one more operation in the same sweep.
struct AsIs {
    double operator()(double v) const { return v; }
};
struct Times {
    double k;
    double operator()(double v) const { return v * k; }
};
struct AtLeast {
    double k;
    double operator()(double v) const { return v > k ? v : k; }
};
struct AtMost {
    double k;
    double operator()(double v) const { return v < k ? v : k; }
};
struct Magnitude {
    double operator()(double v) const { return std::fabs(v); }
};

template <typename A, typename B, typename Post>
void CombineValues(A a, B b, double* r, int first, int last, ARRAY_BE::Arith op, Post post)
{
    switch (op) {
    case ARRAY_BE::Arith::Add:
        for (int i = first; i <= last; ++i)
            r[i] = post(a[i] + b[i]);
        break;
    case ARRAY_BE::Arith::Sub:
        for (int i = first; i <= last; ++i)
            r[i] = post(a[i] - b[i]);
        break;
    case ARRAY_BE::Arith::Mul:
        for (int i = first; i <= last; ++i)
            r[i] = post(a[i] * b[i]);
        break;
    case ARRAY_BE::Arith::Div: {
        // A zero denominator carries the previous result; the first bar of
        // the range has no previous result inside the range and takes 0.
        // The quotients of a piece are worked out first, all at once (the
        // divider takes several at a time); only a piece with a zero
        // denominator then walks its bars for the carry. r may be a or b,
        // so a piece is read whole before it is written.
        constexpr int kPiece = 256;
        double q[kPiece];
        double prev = 0.0;
        for (int p = first; p <= last; p += kPiece) {
            const int n = std::min(kPiece, last - p + 1);
            if (Quotients(a, b, p, n, q)) {
                for (int j = 0; j < n; ++j) {
                    if (!(std::fabs(a[p + j]) < kFormulaZero) && std::fabs(b[p + j]) < kFormulaZero)
                        q[j] = prev;
                    prev = q[j];
                }
            } else {
                prev = q[n - 1];
            }
            for (int j = 0; j < n; ++j)
                r[p + j] = post(q[j]);
        }
        break;
    }
    }
}
}  // namespace

bool ARRAY_BE::CombineLines(const ARRAY_BE& a, bool aConstant, const ARRAY_BE& b, bool bConstant, Arith op)
{
    return Combine(a, aConstant, b, bConstant, op, nullptr, 0.0, true);
}

bool ARRAY_BE::CombineLinesThen(const ARRAY_BE& a, bool aConstant, const ARRAY_BE& b, bool bConstant, Arith op,
                                Then then, double k)
{
    return Combine(a, aConstant, b, bConstant, op, &then, k, true);
}

bool ARRAY_BE::CombineFrame(const ARRAY_BE& a, const ARRAY_BE& b)
{
    return Combine(a, false, b, false, Arith::Add, nullptr, 0.0, false);
}

bool ARRAY_BE::Combine(const ARRAY_BE& a, bool aConstant, const ARRAY_BE& b, bool bConstant, Arith op,
                       const Then* then, double k, bool computeValues)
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
    if (!computeValues || !va || !vb || !values || first < 0 || first > last)
        return true;
    auto run = [&](auto post) {
        if (aConstant && bConstant)
            CombineValues(Number{va[a0]}, Number{vb[b0]}, values, first, last, op, post);
        else if (aConstant)
            CombineValues(Number{va[a0]}, Values{vb}, values, first, last, op, post);
        else if (bConstant)
            CombineValues(Values{va}, Number{vb[b0]}, values, first, last, op, post);
        else
            CombineValues(Values{va}, Values{vb}, values, first, last, op, post);
    };
    if (!then)
        run(AsIs{});
    else if (*then == Then::Times)
        run(Times{k});
    else if (*then == Then::Max)
        run(AtLeast{k});
    else if (*then == Then::Min)
        run(AtMost{k});
    else
        run(Magnitude{});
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
