#pragma once
// The indicator formula engine: compiles one formula's source into postfix
// code and evaluates it once over one bar array. Single use: a second
// Compute is refused.
//
// Threads: any thread may build and compute engines, several at once, each
// engine on one thread. The compiled-code cache and the buffer pool are per
// thread; the vocabulary and the extended-function evaluator are shared and
// read-only once RegisterExtFunctions (chart_entry) has run, which start-up
// does before indicators are computed off the main thread.

#include "data/kline_item.h"
#include "formula/array_be.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <vector>

class CFormularContent;  // formula record, defined with the formula store
class CFormularComputeParent;
class FormulaBarArray;
struct FormulaTail;

// The caller object that supplies a bar count when no bars are given.
class FormulaCompanion {
public:
    virtual ~FormulaCompanion() = default;
    virtual int BarCount() const = 0;
};

// Arguments and result of one extended-function call (ids 8400-8600).
struct ExtCallContext {
    static constexpr int kMaxArgs = 21;
    int spare0 = 0;
    int spare1 = 0;
    int barCount = 0;
    const KLineItem* bars = nullptr;
    int unused = 0;
    std::array<ARRAY_BE, kMaxArgs + 1> args;  // the line after the last argument has null values
    int argCount = 0;
    ARRAY_BE result;
    int period = -1;
};

// The extended functions live in their own module, which registers one
// evaluator: index = id - 8400 (0..65 for the built-in extended words),
// result 0 on success, 800 on failure. Without an evaluator every extended
// word refuses with 800.
using ExtFunctionEvaluator = std::function<int(CFormularComputeParent& engine, ExtCallContext& ctx, int index)>;
void SetExtFunctionEvaluator(ExtFunctionEvaluator evaluator);
// Installs the evaluator unless one is installed; true when it did.
bool InstallExtFunctionEvaluatorOnce(const ExtFunctionEvaluator& evaluator);

// Drops what finished engines left to later ones on the calling thread
// (compiled code, value buffers, working lists and lines), so that the next
// computation runs as the first one on a new thread does (the fuzz target
// resets it before each input, so that a failure reproduces alone).
void ResetFormulaThreadState();

// Per-item entry of the editor's colouring information.
struct FormulaTokenInfo {
    int kind = -1;  // 0 number, 1 operator, 2 defined name or colour word, 3 known word, 4 string/text; -1 blank
    int pos = 0;
};

// Names and texts of one formula: a handful each, so they are kept in a
// list grown on first write, not in hundreds of strings every engine makes
// and destroys. Indexes are below kCount, as in a fixed array.
template <typename T, int kCount>
class FormulaSlots {
public:
    T& operator[](size_t i)
    {
        Own();
        if (i >= items_.size())
            items_.resize(i + 1);
        return items_[i];
    }
    T& operator[](int i) { return (*this)[size_t(i)]; }
    const T& operator[](size_t i) const
    {
        static const T none{};
        const std::vector<T>& items = Items();
        return i < items.size() ? items[i] : none;
    }
    const T& operator[](int i) const { return (*this)[size_t(i)]; }
    // The first n slots (empty past those written).
    std::vector<T> First(int n) const
    {
        const std::vector<T>& items = Items();
        std::vector<T> out(items.begin(), items.begin() + std::min(size_t(std::max(n, 0)), items.size()));
        out.resize(size_t(std::max(n, 0)));
        return out;
    }
    void Assign(const std::vector<T>& from)
    {
        items_ = from;
        shared_ = nullptr;
    }
    // Reads `from` in place, copied on the first write: compiled code loaded
    // from the cache lends its names instead of copying them on every
    // computation. `from` must stay while this reads it.
    void Share(const std::vector<T>& from)
    {
        items_.clear();
        shared_ = &from;
    }

private:
    const std::vector<T>& Items() const { return shared_ ? *shared_ : items_; }
    void Own()
    {
        if (shared_) {
            items_ = *shared_;
            shared_ = nullptr;
        }
    }
    std::vector<T> items_;
    const std::vector<T>* shared_ = nullptr;
};

// Lines in one block, each made on first use: an engine has 64 output slots
// and a formula fills a few, so making and destroying all of them would be a
// large part of a short computation.
template <int kCount>
class FormulaLineSlots {
public:
    FormulaLineSlots() = default;
    ~FormulaLineSlots()
    {
        for (int i = made_ - 1; i >= 0; --i)
            std::destroy_at(At(i));
    }
    FormulaLineSlots(const FormulaLineSlots&) = delete;
    FormulaLineSlots& operator=(const FormulaLineSlots&) = delete;

    ARRAY_BE& operator[](size_t i) { return *Made(i); }
    ARRAY_BE& operator[](int i) { return *Made(size_t(i)); }
    const ARRAY_BE& operator[](size_t i) const { return *Made(i); }
    const ARRAY_BE& operator[](int i) const { return *Made(size_t(i)); }
    // All the slots, made, side by side.
    ARRAY_BE* data()
    {
        Made(kCount - 1);
        return At(0);
    }
    const ARRAY_BE* data() const
    {
        Made(kCount - 1);
        return At(0);
    }
    // The slot index of `line`, or -1 when it is not one of these slots.
    int IndexOf(const ARRAY_BE* line) const
    {
        const auto p = reinterpret_cast<uintptr_t>(line), from = reinterpret_cast<uintptr_t>(storage_);
        if (p < from || p >= from + sizeof storage_)
            return -1;
        return int((p - from) / sizeof(ARRAY_BE));
    }

private:
    ARRAY_BE* At(size_t i) const { return reinterpret_cast<ARRAY_BE*>(storage_ + i * sizeof(ARRAY_BE)); }
    ARRAY_BE* Made(size_t i) const
    {
        for (; made_ <= int(i) && made_ < kCount; ++made_)
            new (At(size_t(made_))) ARRAY_BE();
        return At(i);
    }
    alignas(ARRAY_BE) mutable unsigned char storage_[sizeof(ARRAY_BE) * kCount];
    mutable int made_ = 0;
};

class CFormularComputeParent {
public:
    static constexpr int kMaxOutputs = 64;
    static constexpr int kMaxVariables = 99;
    static constexpr int kMaxFloatConsts = 299;
    static constexpr int kMaxIntConsts = 299;
    static constexpr int kMaxParams = 8;
    static constexpr int kMaxStrings = 99;
    static constexpr int kMaxQuotedTexts = 20;
    static constexpr int kMaxColourWords = 81;
    static constexpr int kMaxTokens = 1999;
    static constexpr int kMaxCode = 1999;
    static constexpr int kMaxTemps = 199;
    static constexpr int kMaxTokenInfo = 8000;
    static constexpr int kMaxNameLength = 36;
    static constexpr int kMaxNumberLength = 19;

    // Text-only engine for compile checks: one bar (the given dummy), the
    // source as given (callers lower-case it).
    CFormularComputeParent(int, int, const KLineItem* bars, const QString& text);
    // Full engine: bars [firstBar, lastBarIndex] of `bars` (or the companion's
    // bar count when bars is null), the source lower-cased here. `formula` is
    // the record being computed (may be null); when set, unnamed outputs take
    // `name`.
    CFormularComputeParent(int firstBar, int lastBarIndex, const KLineItem* bars, CFormularContent* formula,
                           const QString& source, const QString& name, int spare, FormulaCompanion* companion,
                           int period);
    virtual ~CFormularComputeParent();
    CFormularComputeParent(const CFormularComputeParent&) = delete;
    CFormularComputeParent& operator=(const CFormularComputeParent&) = delete;

    // Hook for extension ids above the built-in extended words (index = id -
    // 8400): 0 when computed, 800 (as here) when the id is not handled.
    virtual int ExtensionFunction(ExtCallContext* ctx, int index, int spare);

    // 0 added; 1 when 8 parameters exist; 2 when the name is a word or taken.
    int AddParameter(const QString& name, float value);
    void Compile();
    // 0 done; -100 compile error, second run or allocation failure; else the
    // code of the operation that stopped the evaluation.
    int Compute();
    // 1 when n >= outputCount; else copies line n and its name (nothing to
    // copy when out's values are the buffer given by SetOutputBuffer).
    int GetOutputLine(const int& n, ARRAY_BE& out, QString& name);

    // Reads the price words from the kept columns of `array` (the same bars
    // as the engine's, at least as many) instead of converting the bars.
    void UseBarArray(FormulaBarArray* array);
    // Output line k is computed straight into `values`, the caller's buffer
    // of barCount doubles. Call after Compile and before Compute.
    void SetOutputBuffer(int k, double* values);
    // Doubles of the value buffers this engine holds (outputs given by the
    // caller and kept price columns are not the engine's).
    int64_t TemporaryDoubles() const;
    // The compiler computes a call repeated with the same arguments once;
    // off, every call is computed (to compare results).
    bool shareRepeatedCalls = true;
    // Independent recurrences advance in one loop (two averages, their
    // difference and its average; two SMAs with only element-wise work
    // between them); off, each operation runs alone (to compare results).
    bool fuseRecurrences = true;
    // An arithmetic result read at once by a multiplication by, MAX or MIN
    // with a constant, or ABS is computed in one sweep with it; off, in two
    // (to compare results).
    bool fuseFollowers = true;
    // A formula made only of element-wise arithmetic and window sums of the
    // price words (BOLL's shape) runs block by block of `blockBars` bars, each
    // block through every operation while it is in the core's cache; off, each
    // operation runs over whole lines (to compare results).
    bool evaluateInBlocks = true;
    int blockBars = 1024;
    // Operations the interpreter ran (the keeping of a shared value aside).
    int operationsRun = 0;
    // The first bar computed when the computation went on from what the last
    // one over the same bar array kept (only new and changed bars at the
    // end computed); -1 when every bar was.
    int computedFrom = -1;
    KLineItem* GetIndexBars();

    // What compiled code is kept under (the compile cache's key).
    struct CompileKey;

    // Operation protocol, also used by the extended functions.
    void ResolveOperand(int id, ARRAY_BE& out);
    int PopId();
    void PushId(int id);
    int EvalExtFunction(int id);
    int ComputeExtFunction(ExtCallContext& ctx, int index);
    // A value buffer of barCount doubles owned by the engine.
    double* TakeBuffer();
    void GiveBackBuffer(double* buffer);

    // Inputs and identity
    int spare = 0;
    uint8_t usesPriceDistribution = 0;
    uint8_t wantTokenInfo = 0;
    int tokenInfoCount = 0;
    std::unique_ptr<FormulaTokenInfo[]> tokenInfo;
    int statementStart = 0;

    FormulaLineSlots<kMaxOutputs> outputLines;
    FormulaSlots<QString, kMaxOutputs> outputNames;
    int outputCount = 0;
    QString formulaText;
    QString errorText = QStringLiteral(" ");
    int errorPos = -1;
    // Set when the engine is made (not zeroed first: every engine pays for it).
    std::array<int, kMaxOutputs> lineStyle;
    std::array<int, kMaxOutputs> lineColour;
    std::array<int, kMaxOutputs> lineThickness;
    int distributionBar = 0;
    int lineIndex = -1;
    int barCount = 0;
    int startBar = 0;

    FormulaSlots<QString, kMaxStrings> stringConsts;
    int stringCount = 0;
    FormulaSlots<QString, kMaxQuotedTexts> quotedTexts;
    int quotedTextCount = 0;
    FormulaSlots<QString, kMaxColourWords> colourLiterals;
    int colourCount = 0;

    // tokens and tokenPos are not read (the compiler keeps its own), so they
    // are left unset: a computation pays nothing for them.
    std::array<int, kMaxTokens + 1> tokens;
    int lastToken = -1;
    std::array<int, kMaxCode + 1> code;  // read up to lastCode + 1
    int lastCode = -1;
    std::array<int, kMaxTokens + 1> tokenPos;

    // Lines made when first used: most formulas use a handful. Their chunks
    // go back to the thread when the engine ends, reset, for the next engine.
    static constexpr int kLineChunk = 8;
    static std::unique_ptr<ARRAY_BE[]> TakeLineChunk();
    static void LeaveLineChunk(std::unique_ptr<ARRAY_BE[]> chunk);
    template <int kCount>
    class LazyLines {
    public:
        LazyLines() = default;
        ~LazyLines()
        {
            for (auto& chunk : chunks_) {
                if (chunk)
                    LeaveLineChunk(std::move(chunk));
            }
        }
        LazyLines(const LazyLines&) = delete;
        LazyLines& operator=(const LazyLines&) = delete;
        ARRAY_BE& operator[](size_t i)
        {
            auto& chunk = chunks_[i / kLineChunk];
            if (!chunk)
                chunk = TakeLineChunk();
            return chunk[i % kLineChunk];
        }
        ARRAY_BE& operator[](int i) { return (*this)[size_t(i)]; }

    private:
        std::array<std::unique_ptr<ARRAY_BE[]>, (kCount + kLineChunk - 1) / kLineChunk> chunks_;
    };
    LazyLines<kMaxVariables> variables;
    FormulaSlots<QString, kMaxVariables> variableNames;
    int variableCount = 0;
    int floatConstCount = 0;
    std::array<float, kMaxFloatConsts> floatConsts;  // read below floatConstCount only
    FormulaSlots<QString, kMaxParams> paramNames;
    int paramCount = 0;
    int intConstCount = 0;
    std::array<int, kMaxIntConsts> intConsts;  // read below intConstCount only
    LazyLines<kMaxTemps> temps;
    int tempCount = 0;

    const KLineItem* bars = nullptr;
    std::vector<int> stack;
    QHash<QString, int> ownNames;
    QHash<int, int> ownArgCounts;
    std::unique_ptr<KLineItem[]> indexBars;
    QString formulaName;
    FormulaCompanion* companion = nullptr;
    CFormularContent* formula = nullptr;
    bool ownsCompanion = false;
    int period = -1;
    int computed = 0;

private:
    friend void ResetFormulaThreadState();
    struct CompiledFormula;
    struct Operand;
    class Compiler;
    friend class Compiler;

    void Init(const KLineItem* barArray, const QString& text, int firstBar, int lastBarIndex);
    void CompileUncached();
    bool LoadCompiled(std::shared_ptr<const CompiledFormula> c);
    std::shared_ptr<const CompiledFormula> SaveCompiled() const;
    bool MatchesKey(const CompileKey& key) const;
    std::unique_ptr<CompileKey> MakeKey() const;
    void AllocateLineBuffers();
    void AllocateVariableBuffers();

    // Interpreter internals.
    int Run();
    // The whole code block by block when it has the shape for it; false
    // (nothing done) otherwise.
    bool RunInBlocks();
    // A whole indicator (lone MAs, RSI's, KDJ's, MACD's formula) in one loop when the code has
    // its shape; false (nothing done) otherwise.
    bool RunIndicatorShape();
    bool RunRsiShape();
    bool RunKdjShape();
    bool RunMacdShape();
    bool RunMeanShape();
    // BOLL's shape (a mean, a statistic of the same word and window, the
    // mean plus and minus a multiple of it) in one pass over its window
    // totals, as the blocked run would make it; false (nothing done)
    // otherwise.
    bool RunBandShape();
    // Runs code[pc] (and what it takes with it, leaving pc on the last);
    // 0 to go on, else the code that ends the run.
    int Step(int& pc);
    // MA at pc of a price word with a constant window whose STD, STDP, VAR,
    // VARP or DEVSQ the code also takes: its window totals then follow the
    // statistic's runs (the last bits may differ from MA alone), so both
    // come from one chain and agree in every way of running the code.
    bool MeanSharesSquareRuns(int pc) const;
    bool IsConstantId(int id) const;
    double ConstantValue(int id) const;  // of an id IsConstantId holds for
    bool FusesEmaDifference(int pc) const;
    int FusedFollower(int pc) const;
    int StepThrough(int& pc, int end);
    int RunEmaDifference(int& pc);
    // MACD's histogram line, filled in the averages' loop.
    struct Histogram {
        ARRAY_BE* line = nullptr;
        int pc = -1;  // its subtraction
        double k = 1;
        bool difFirst = true;
    };
    Histogram HistogramAfter(int pc);
    void RunEmaDifferenceLoops(ARRAY_BE& dif, const Histogram& histogram);
    bool ChainsAverages(int pc) const;
    int RunAverageChain(int& pc);
    // The statement `line:a*k-b*d` (or +) right after the two averages of a
    // chain (KDJ's J), into an output line: filled in their loop.
    struct Blend {
        double* line = nullptr;
        int out = -1;  // its output index
        double a = 0, b = 0;
        bool aOfFirst = false, bOfFirst = false;  // k (the first average) or d
        bool plus = false;
        // b*l2 op a*l1, each product rounded on its own as the operations
        // round it.
        double Of(double k, double d) const
        {
            const double right = a * (aOfFirst ? k : d), left = b * (bOfFirst ? k : d);
            return plus ? left + right : left - right;
        }
    };
    Blend BlendAfter(int pc) const;
    // True when the blend's values were filled.
    bool RunSmaChainLoops(ARRAY_BE& line, const Blend& blend);
    int AveragePairEnd(int pc) const;
    int RunAveragePair(int& pc, int end);
    struct SmaRun;
    void RunSmaLoops();
    static void RunSmaAlone(const SmaRun& run);
    int Dispatch(int op);
    // fullLine false: a constant operand may come with its value on its first
    // bar only (the caller reads no other bar of a constant).
    Operand Arg(bool fullLine = true);
    Operand ArgLine(bool fullLine);
    const ARRAY_BE& CachedLine(int id, bool fullLine = true);
    ARRAY_BE* NewCachedLine(int id, const double* kept = nullptr);
    void PrefillPriceWords();
    ARRAY_BE& NewResult(int first, int last);
    int PushResult(ARRAY_BE& r);
    void EndOperation();
    void FillDataWord(int id, ARRAY_BE& line);
    int OutputPhase();

    int OpBinary(int op);
    int OpArith(int op);
    int OpArithThen(int op, int next);
    int OpUnary(int op);
    int OpIf();
    int OpFixedWindow(int op);
    int OpPerBarWindow(int op);
    struct EmaRun;
    int OpEma();
    int StartEma(EmaRun& run);
    int OpEmaPair(int nextPeriod, int nextLine);
    int OpSma();
    int OpCross();
    int OpSumbars();
    int OpSar(int op);
    int OpMarketWord(int op);
    int OpFinance();
    int OpAssign(int op);
    int OpKeepShared();
    void ShareRepeatedCalls();
    bool IsCallerOutput(const ARRAY_BE* line) const;
    bool TakeHeldBuffer(ARRAY_BE& r);

    struct OwnedBuffer {
        size_t capacity = 0;
        std::unique_ptr<double[]> data;
    };
    std::vector<OwnedBuffer> ownedBuffers_;
    std::vector<double*> freeBuffers_;
    std::vector<double*> pendingRelease_;
    std::array<ARRAY_BE, 4> holders_;
    int holdersUsed_ = 0;
    // Few lines each: flat lists cost less to make and search than tables.
    struct CachedEntry {
        int id;
        ARRAY_BE* line;
        bool partial;  // a constant filled on its first bar only
    };
    std::vector<CachedEntry> cache_;
    CachedEntry* FindCached(int id);
    std::vector<std::unique_ptr<ARRAY_BE>> cacheLines_;
    std::vector<std::unique_ptr<double[]>> smallBuffers_;  // partial constants
    FormulaBarArray* barArray_ = nullptr;
    std::array<bool, kMaxOutputs> callerOutput_{};
    ARRAY_BE* directTarget_ = nullptr;  // where the running operation may write its result
    int stepPc_ = -1;                   // the code index of the operation running
    int newSlot_ = 0;  // temps slot of the last NewResult
    // The running operation reads each bar only to write the same bar, so its
    // result may take the buffer of a temporary it consumes.
    bool elementWise_ = false;
    std::array<bool, 4> handedOver_{};  // holders whose buffer a result took
    // While set, EMA recurrences are left pending in deferredEmas_.
    bool deferEmas_ = false;
    std::vector<EmaRun> deferredEmas_;
    // While set, SMA recurrences are left pending in deferredSmas_.
    bool deferSmas_ = false;
    std::vector<SmaRun> deferredSmas_;
    // While set, an arithmetic operation sets its result's range only: its
    // values come from the fused loop that follows.
    bool valuesDeferred_ = false;
    // The line whose values the last fused loop made, for the operation at
    // its pc to take as they are.
    Histogram prefilled_;
    bool buffersReady_ = false;
    bool compiledOnce_ = false;
    // The state the last computation over the bar array kept (null when the
    // price columns are not the array's), and the first bar to compute when
    // it holds for this code, these bars and these output lines (else -1).
    FormulaTail* tail_ = nullptr;
    int resumeFrom_ = -1;
    int resumeShape_ = 0;
    // MACD's two averages before the last bar, when the fused loop passed it.
    double emaPairBeforeLast_[2] = {};
    bool emaPairKept_ = false;
    // Decides resumeFrom_ and clears what the tail kept (a shape keeps it
    // again when it completes).
    void BeginTail();
    // resumeFrom_ when the tail is of `shape`, else -1.
    int ResumeAt(int shape) const { return resumeShape_ == shape ? resumeFrom_ : -1; }
    // The tail a shape may keep its chains in: every output the caller's, two bars or more.
    FormulaTail* TailToKeep() const;
    // Records what the kept chains hold for (after the shape wrote them).
    void KeepTail(int shape);
    // The cached code this engine's names are read from (FormulaSlots::Share).
    std::shared_ptr<const CompiledFormula> loaded_;
};

// Result code of an engine that could not run (compile error, second run,
// allocation failure).
inline constexpr int kFormulaFailed = -100;
// A result whose range is not valid; evaluation goes on.
inline constexpr int kFormulaRangeInvalid = 999;
// Refusal of an extended function (and of every extended word while no
// evaluator is registered).
inline constexpr int kFormulaExtFailed = 800;
