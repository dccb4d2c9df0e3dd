/*
 * Serves formula requests for the bar store: lookups, walks, deletion and loading go to the shared
 * formula catalogue, while ComputeFormular runs a named formula over an array of bars. The
 * caller's IndicatorLines carries state between computations: line buffers that are computed into
 * again, and price columns kept under a version number. BarsChanged raises the counter behind that
 * version, so it has to be called when stored bars other than the newest change; otherwise the
 * next computation may reuse columns of the old bars.
 */
#include "formula/store/bar_store_formulas.h"

#include "formula/chart_entry/formular_compute_entry.h"
#include "formula/chart_entry/indicator_lines.h"
#include "formula/store/formula_catalogue.h"
#include "formula/store/formular_store.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace formula {

namespace {

constexpr size_t kMaxSearchResults = 50;

// The kept price columns hold while the same array is handed in with the same
// first bar and no store change since: a scrolled window or another product
// in the same buffer shows in its first bar, and every change of stored bars
// other than the newest one bumps the store's version.
uint64_t KeptColumnsVersion(IndicatorLines::KeptBars& kept, const KLineItem* bars, int start,
                            uint64_t storeVersion)
{
    // The caller must have checked that start lies inside the array, as bars[start] is read here.
    // Comparing the whole bar by its bytes can at worst report a change too many, which costs a
    // recomputation and not a wrong result.
    const bool same = kept.bars == bars && kept.start == start && kept.storeVersion == storeVersion &&
                      std::memcmp(&kept.first, &bars[start], sizeof(KLineItem)) == 0;
    if (!same) {
        kept.bars = bars;
        kept.start = start;
        kept.first = bars[start];
        kept.storeVersion = storeVersion;
        // Raised on a mismatch alone, so a tick in the newest bar of an otherwise unchanged window
        // leaves the version as it was.
        ++kept.version;
    }
    return kept.version;
}

}  // namespace

// The pointer comes by reference but is passed on as an rvalue for the catalogue to take over;
// callers should not use it afterwards.
void BarStoreFormulas::AddFormular(std::unique_ptr<CFormularContent>& formula)
{
    GetFormulaCatalogue().AddFormular(std::move(formula));
}

void BarStoreFormulas::AddFormularCopy(std::unique_ptr<CFormularContent>& formula)
{
    GetFormulaCatalogue().AddFormularCopy(std::move(formula));
}

CFormularContent* BarStoreFormulas::FindFormular(const QString& name) const
{
    return GetFormulaCatalogue().FindFormular(name);
}

// With a formula given, its own current name does not count as used, so a dialog can save a record
// under an unchanged name. The comparison goes by name and not by address, so a working copy of
// the record serves as well.
bool BarStoreFormulas::IsFormularNameUsed(const QString& name, const CFormularContent* formula) const
{
    for (const CFormularContent* f : GetFormulaCatalogue().Snapshot()) {
        if (f->name == name && (formula == nullptr || f->name != formula->name))
            return true;
    }
    return false;
}

// The record is looked up by name, so an edited copy with the same name will do. A null formula
// gives false.
bool BarStoreFormulas::DeleteFormular(const CFormularContent* formula)
{
    return formula != nullptr && GetFormulaCatalogue().DeleteFormular(formula->name);
}

// Returns the first record in snapshot order that is shown in the strip and is not drawn on the
// main chart, or null if there is none.
CFormularContent* BarStoreFormulas::GetFirstUsableFormular() const
{
    for (CFormularContent* f : GetFormulaCatalogue().Snapshot()) {
        if (f->fixed.showInKLineStrip != 0 && f->fixed.drawOnMainChart == 0)
            return f;
    }
    return nullptr;
}

void BarStoreFormulas::SearchFormulars(const QString& text, std::vector<FormulaNameText>& results) const
{
    for (const CFormularContent* f : GetFormulaCatalogue().Snapshot()) {
        // Entries already in results count towards the limit: a vector handed in with 45 entries
        // takes at most five more.
        if (results.size() >= kMaxSearchResults)
            break;
        if (f->name.contains(text, Qt::CaseSensitive))
            results.push_back({f->name, f->description});
    }
}

// The walks run over a snapshot without the catalogue's lock: a dialog may
// look formulas up while it walks.
void BarStoreFormulas::ForEachFormular(const std::function<void(CFormularContent&)>& fn) const
{
    for (CFormularContent* f : GetFormulaCatalogue().Snapshot())
        fn(*f);
}

void BarStoreFormulas::ForEachFormularCopy(const std::function<void(const CFormularContent&)>& fn) const
{
    for (const CFormularContent* f : GetFormulaCatalogue().CopiesSnapshot())
        fn(*f);
}

int BarStoreFormulas::FormularCount() const
{
    return GetFormulaCatalogue().Count();
}

bool BarStoreFormulas::LoadOrSaveFormulars(bool load)
{
    // The namespace is needed: the bare name would find this member function first and call itself
    // without end.
    return formula::LoadOrSaveFormulars(load);
}

void BarStoreFormulas::ClearFormulars()
{
    GetFormulaCatalogue().Clear();
}

void BarStoreFormulas::BarsChanged()
{
    // Relaxed order keeps the increment atomic but does not order the bar writes around it for
    // other threads.
    barVersion_.fetch_add(1, std::memory_order_relaxed);
}

bool BarStoreFormulas::ComputeFormular(const QString& name, const KLineItem* bars, uint32_t kind, int firstValid,
                                       int count, int start, IndicatorLines& result)
{
    if (bars == nullptr)
        return false;
    // The old line count is remembered before it is reset. An early return thus leaves the result
    // with no lines, and the next call then starts without lines to reuse.
    const int keptLines = std::max(0, result.lineCount);
    result.lineCount = 0;
    result.hasRange = 0;
    if (count <= 0 || start < 0 || start >= count)
        return false;
    CFormularContent* formula = GetFormulaCatalogue().FindFormular(name);
    if (formula == nullptr)
        return false;

    FormularComputeArgs args;
    args.lastBar = count - 1;
    args.firstBar = start;
    args.bars = bars;
    args.formula = formula;
    args.name = name;
    args.period = static_cast<int>(kind);
    IndicatorLines::KeptBars& kept = result.kept;
    // The version is settled before Update runs, so the columns can tell from it whether their
    // earlier contents still belong to these bars.
    kept.columns.Update(bars, count, KeptColumnsVersion(kept, bars, start, barVersion()));
    args.barArray = &kept.columns;
    // The lines of the last computation are computed into in place, so that
    // after a new bar or a tick the engine computes only the bars at the end
    // (see FormulaBarArray::Tail); a buffer that grows keeps its values.
    for (int i = 0; i < keptLines; ++i) {
        IndicatorLine& line = result.lines[i];
        if (line.capacity <= count) {
            // Growing by half spares a reallocation for each new bar: with a capacity of 101 and
            // 101 bars the buffer grows to 151, not 102.
            const int capacity = std::max(count + 1, line.capacity + line.capacity / 2);
            auto grown = std::make_unique<double[]>(static_cast<size_t>(capacity));
            if (line.buffer)
                std::copy_n(line.buffer.get(), line.capacity, grown.get());
            line.buffer = std::move(grown);
            line.capacity = capacity;
        }
        // The engine receives raw pointers, in line order. These buffers must not be reallocated
        // while it exists, which holds below because a reused line already has room for more than
        // count values.
        args.outputs.push_back(line.buffer.get());
    }
    std::unique_ptr<CFormularCompute> engine;
    if (CreateFormularCompute(engine, args) != 0)
        return false;

    // Outputs beyond the lines the result can hold are dropped.
    const int lineCount = std::min(engine->outputCount, IndicatorLines::kMaxLines);
    result.lineCount = lineCount;
    double minValue = 0.0;
    double maxValue = 0.0;
    bool anyRange = false;
    for (int i = 0; i < lineCount; ++i) {
        IndicatorLine& line = result.lines[i];
        // Lines the last result had were handed to the engine as outputs and keep their contents;
        // further lines start from a zeroed buffer.
        const bool inPlace = i < keptLines;
        if (!inPlace) {
            if (line.capacity < 1 || line.capacity <= count) {
                line.buffer = std::make_unique<double[]>(static_cast<size_t>(count) + 1);
                line.capacity = count + 1;
            }
            std::fill_n(line.buffer.get(), count, 0.0);
        }
        ARRAY_BE& value = line.value;
        value.values = line.buffer.get();
        QString engineName;
        if (engine->GetOutputLine(i, value, engineName) != 0) {
            value.firstBar = -1;
            return false;
        }
        if (inPlace) {
            // Bars outside the line's range read 0, as in a line copied out.
            double* v = line.buffer.get();
            if (value.RangeValid(count)) {
                // This uses the engine's own range, before firstValid is applied below, so
                // computed values ahead of firstValid stay in the buffer for the next computation.
                std::fill(v, v + value.firstBar, 0.0);
                std::fill(v + value.lastBar + 1, v + count, 0.0);
            } else {
                std::fill_n(v, count, 0.0);
            }
        }
        // Both ends are raised, so a line that ends before firstValid becomes empty: bars 0 to 3
        // with firstValid 10 turn into 10 to 10, and the range search skips it.
        value.firstBar = std::max(value.firstBar, firstValid);
        value.lastBar = std::max(value.lastBar, firstValid);
        // A text set by GetOutputLine goes first; the engine's name fills in when there is none.
        if (value.text.isEmpty())
            value.text = engineName;
        if (value.firstBar < value.lastBar && value.lastBar < line.capacity) {
            // Bars whose value is not a number (a division by zero) widen nothing.
            double lo = HUGE_VAL;
            double hi = -HUGE_VAL;
            for (int b = value.firstBar; b < value.lastBar; ++b) {
                const double v = value.values[b];
                // A comparison with NaN is false, so lo and hi keep their earlier values.
                lo = v < lo ? v : lo;
                hi = v > hi ? v : hi;
            }
            line.lineMin = lo;
            line.lineMax = hi;
            // If no bar had a number, lo is still above hi and the line leaves the common range
            // alone. The first line that does count sets the range outright, so the initial zeros
            // do not widen it: lines of 5 to 8 and 6 to 9 give 5 to 9.
            if (lo <= hi) {
                minValue = anyRange ? std::min(minValue, lo) : lo;
                maxValue = anyRange ? std::max(maxValue, hi) : hi;
                anyRange = true;
            }
        }
        line.drawWord = engine->lineStyle[size_t(i)];
        line.drawWord2 = engine->lineThickness[size_t(i)];
        line.colour = engine->lineColour[size_t(i)];
    }
    result.hasRange = anyRange ? 1 : 0;
    // Without a range the old minValue and maxValue stay in place, so callers must look at
    // hasRange first.
    if (anyRange) {
        result.minValue = minValue;
        result.maxValue = maxValue;
    }
    return true;
}

BarStoreFormulas& RegisterBarStoreFormulas()
{
    // The static object lasts until the program ends, so the registered pointer stays valid
    // through the run, and repeated calls register the same object.
    static BarStoreFormulas formulas;
    RegisterKLineFormulas(&formulas);
    return formulas;
}

}  // namespace formula
