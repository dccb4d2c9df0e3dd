/*
 * Turns a formula record into a finished engine run. The record's parameters are fed in with their
 * values for the chosen period, the caller's buffers are bound to the compiled outputs, and
 * Compute does the calculation and supplies the return code. ExtensionFunction is the engine's
 * hook for the extra word, working on the argument and result arrays in the call context.
 */
#include "formula/chart_entry/formular_compute_entry.h"

#include "formula/extended/ext_functions.h"
#include "formula/formula_vocabulary.h"

#include <algorithm>
#include <cmath>
#include <mutex>

void RegisterExtFunctions()
{
    // The vocabulary is written once, before any engine reads it on another
    // thread; entering a word again would also invalidate the compile cache.
    static std::once_flag once;
    std::call_once(once, [] { RegisterFormularWord(QStringLiteral("sin2"), kSin2Id, 1); });
    InstallExtFunctionEvaluator();
}

int CFormularCompute::ExtensionFunction(ExtCallContext* ctx, int index, int)
{
    // The index counts from kExtendedFirst, so the word's id is rebased before the comparison.
    if (!ctx || index != kSin2Id - formula_ids::kExtendedFirst)
        return kFormulaExtFailed;
    const ARRAY_BE& x = ctx->args[0];
    ARRAY_BE& r = ctx->result;
    if (ctx->argCount < 1 || !x.values || !r.values)
        return kFormulaExtFailed;
    for (int i = std::max(0, x.firstBar); i < ctx->barCount; ++i)
        r.values[i] = std::sin(x.values[i]);
    r.firstBar = x.firstBar;
    return FinishExtResult(*ctx, ctx->barCount - 1);
}

int CreateFormularCompute(std::unique_ptr<CFormularCompute>& engine, const FormularComputeArgs& args)
{
    // Dropping a previous engine first makes a null pointer on return mean that no record was
    // given.
    engine.reset();
    if (!args.formula)
        return kFormulaFailed;
    CFormularContent& f = *args.formula;
    engine = std::make_unique<CFormularCompute>(args.firstBar, args.lastBar, args.bars, &f, f.source, args.name,
                                                args.spare, args.companion, args.period);
    RegisterExtFunctions();
    const int n = f.ParamCount();
    for (int i = 0; i < n; ++i) {
        // The record keeps the lower-cased name.
        f.paramNames[i] = f.paramNames[i].toLower();
        engine->AddParameter(f.paramNames[i], GetFormularParamValue(i, args.period, f));
    }
    engine->UseBarArray(args.barArray);
    if (!args.outputs.empty()) {
        // The buffers are bound between Compile and Compute: outputCount bounds the loop, and
        // Compute then fills the bound buffers.
        engine->Compile();
        for (int k = 0; k < engine->outputCount && k < int(args.outputs.size()); ++k)
            engine->SetOutputBuffer(k, args.outputs[size_t(k)]);
    }
    return engine->Compute();
}
