#pragma once
// The formula engine as the bar store sees it: the catalogue's lists behind
// CKLineData's formula operations, and the chart entry behind its
// ComputeFormular. The program and the tests register it once.

#include "data/kline_formulas.h"

#include <atomic>
#include <cstdint>

namespace formula {

class BarStoreFormulas : public IKLineFormulas {
public:
    void AddFormular(std::unique_ptr<CFormularContent>& formula) override;
    void AddFormularCopy(std::unique_ptr<CFormularContent>& formula) override;
    CFormularContent* FindFormular(const QString& name) const override;
    bool IsFormularNameUsed(const QString& name, const CFormularContent* formula) const override;
    bool DeleteFormular(const CFormularContent* formula) override;
    CFormularContent* GetFirstUsableFormular() const override;
    void SearchFormulars(const QString& text, std::vector<FormulaNameText>& results) const override;
    void ForEachFormular(const std::function<void(CFormularContent&)>& fn) const override;
    void ForEachFormularCopy(const std::function<void(const CFormularContent&)>& fn) const override;
    int FormularCount() const override;
    bool LoadOrSaveFormulars(bool load) override;
    void ClearFormulars() override;
    bool ComputeFormular(const QString& name, const KLineItem* bars, uint32_t kind, int firstValid, int count,
                         int start, IndicatorLines& result) override;
    void BarsChanged() override;

    uint64_t barVersion() const { return barVersion_.load(std::memory_order_relaxed); }

private:
    std::atomic<uint64_t> barVersion_{1};
};

// Registers the process-wide instance with the bar store (repeated calls
// change nothing) and returns it.
BarStoreFormulas& RegisterBarStoreFormulas();

}  // namespace formula
