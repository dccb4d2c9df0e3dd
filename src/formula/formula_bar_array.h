#pragma once
// The bars a chart's formulas compute over, with their price words kept as
// double columns between computations: a chart recomputes every indicator on
// each new bar, and converting the float bar records again each time would
// cost more than most indicators themselves.
//
// The owner (one per chart: per product and period) calls Update whenever its
// bar array changes and bumps `version` whenever a bar it already gave
// changed, other than the last one (a new tick on the last bar and appended
// bars keep the version). Same version and more bars converts only the new
// bars and the former last one; another version converts everything again.
// A bar array is used by one thread at a time.

#include "data/kline_item.h"

#include <cstdint>
#include <memory>

class FormulaBarArray {
public:
    // The price words kept as columns, in the order of Column's index.
    enum Word { kOpenWord, kHighWord, kLowWord, kCloseWord, kVolumeWord, kAmountWord, kWords };

    void Update(const KLineItem* bars, int count, uint64_t version);

    const KLineItem* bars() const { return bars_; }
    int count() const { return count_; }
    uint64_t version() const { return version_; }

    // Brings the columns in `wordMask` (bit per Word) up to date in one sweep
    // over the bars, then Column(w) holds count() values for each of them.
    void Prepare(unsigned wordMask);
    const double* Column(int word) const { return columns_[word].values.get(); }

    // Bars converted by Prepare since the array was made (for tests).
    int64_t convertedBars() const { return converted_; }

private:
    struct Kept {
        std::unique_ptr<double[]> values;
        int capacity = 0;
        int valid = 0;  // bars converted for version `of`
        uint64_t of = 0;
        const KLineItem* from = nullptr;
    };
    const KLineItem* bars_ = nullptr;
    int count_ = 0;
    uint64_t version_ = 0;
    Kept columns_[kWords];
    int64_t converted_ = 0;
};
