#include "formula/formula_bar_array.h"

#include "formula/formula_tail.h"

#include <algorithm>
#include <cstring>

void FormulaBarArray::Update(const KLineItem* bars, int count, uint64_t version)
{
    bars_ = bars;
    count_ = std::max(0, count);
    version_ = version;
}

void FormulaBarArray::Prepare(unsigned wordMask)
{
    if (!bars_ || count_ <= 0)
        return;
    double* out[kWords] = {};
    int from = count_;
    for (int w = 0; w < kWords; ++w) {
        if (!(wordMask & (1u << w)))
            continue;
        Kept& k = columns_[w];
        // Another version or another array: nothing kept holds. The former
        // last bar is converted again, a tick may have changed it.
        int start = (k.of == version_ && k.from == bars_) ? std::max(0, std::min(k.valid, count_) - 1) : 0;
        if (k.capacity < count_) {
            const int capacity = std::max(count_, k.capacity + k.capacity / 2);
            std::unique_ptr<double[]> grown(new double[size_t(capacity)]);
            if (start > 0)
                std::memcpy(grown.get(), k.values.get(), sizeof(double) * size_t(start));
            k.values = std::move(grown);
            k.capacity = capacity;
        }
        k.of = version_;
        k.from = bars_;
        k.valid = count_;
        out[w] = k.values.get();
        from = std::min(from, start);
    }
    if (from >= count_)
        return;
    // One sweep reads each 36-byte record once, whichever fields are wanted;
    // a column already converted further is written again with equal values.
    const KLineItem* b = bars_;
    for (int i = from; i < count_; ++i) {
        if (out[kOpenWord])
            out[kOpenWord][i] = b[i].open;
        if (out[kHighWord])
            out[kHighWord][i] = b[i].high;
        if (out[kLowWord])
            out[kLowWord][i] = b[i].low;
        if (out[kCloseWord])
            out[kCloseWord][i] = b[i].close;
        if (out[kVolumeWord])
            out[kVolumeWord][i] = b[i].volume;
        if (out[kAmountWord])
            out[kAmountWord][i] = b[i].amount;
    }
    converted_ += count_ - from;
}

void FormulaTailDeleter::operator()(FormulaTail* tail) const { delete tail; }

FormulaTail& FormulaBarArray::Tail()
{
    if (!tail_)
        tail_.reset(new FormulaTail);
    return *tail_;
}
