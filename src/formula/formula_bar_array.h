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
// A bar array is used by one thread at a time. It also keeps what the last
// computation of a formula over it needs to go on from (Tail).

#include "data/kline_item.h"

#include <cstdint>
#include <memory>

// What the engine's last computation over a bar array left for the next one
// to go on from (defined with the engine).
struct FormulaTail;
struct FormulaTailDeleter {
    void operator()(FormulaTail* tail) const;
};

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

    // The state the last computation of a formula over these bars kept, so
    // that the next one, when only bars at the end are new or changed,
    // computes those bars alone (made on first use; one formula's at a time).
    FormulaTail& Tail();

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
    std::unique_ptr<FormulaTail, FormulaTailDeleter> tail_;
};
