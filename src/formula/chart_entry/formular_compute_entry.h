#pragma once
// How charts (and formula-eval) run an indicator: CreateFormularCompute builds
// the engine with the extension words, feeds the formula's parameters with
// their values for the chart's period and computes. The caller reads the
// output lines and deletes the engine. Any thread may call it (see
// formular_compute.h); start-up calls RegisterExtFunctions first.

#include "data/kline_item.h"
#include "formula/formula_bar_array.h"
#include "formula/formular_compute.h"
#include "formula/records/formular_content.h"

#include <QString>

#include <memory>
#include <vector>

// The chart's engine: the base engine plus the extension words ("sin2").
class CFormularCompute : public CFormularComputeParent {
public:
    using CFormularComputeParent::CFormularComputeParent;
    int ExtensionFunction(ExtCallContext* ctx, int index, int spare) override;
};

struct FormularComputeArgs {
    int lastBar = 0;    // index of the last bar to compute
    int firstBar = 0;
    const KLineItem* bars = nullptr;
    CFormularContent* formula = nullptr;
    QString name;
    FormulaCompanion* companion = nullptr;  // none on the chart path
    int period = 0;                         // chart period code
    uint8_t flag = 0;                       // not read
    int spare = 0;                          // not read
    // The chart's kept price columns of `bars` (may be null).
    FormulaBarArray* barArray = nullptr;
    // The chart's lines: output k is computed into outputs[k] when given
    // (lastBar + 1 doubles each), read back without a copy.
    std::vector<double*> outputs;
};

inline constexpr int kSin2Id = 8466;

// Enters the extension words in the vocabulary (once) and installs the
// extended functions' evaluator unless one is installed. Repeated calls
// change nothing.
void RegisterExtFunctions();

// 0 when the computation succeeded; -100 without a formula record or when
// the compile failed; otherwise the engine's code. `engine` receives the
// engine whatever the result (null only without a formula record).
int CreateFormularCompute(std::unique_ptr<CFormularCompute>& engine, const FormularComputeArgs& args);
