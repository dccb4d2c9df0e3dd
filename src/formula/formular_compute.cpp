#include "formula/formular_compute.h"

#include "formula/formula_bar_array.h"
#include "formula/formula_calendar.h"
#include "formula/formula_engine_internal.h"
#include "formula/formula_tail.h"
#include "formula/formula_texts.h"
#include "formula/formula_vocabulary.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>

using namespace formula_ids;
using namespace formula_engine;

namespace {
// Installed once at start-up and read by engines on any thread; a call takes
// its own reference, so replacing it (tests do) never pulls it from under one.
struct SharedEvaluator {
    std::mutex lock;
    std::shared_ptr<const ExtFunctionEvaluator> evaluator;
};
SharedEvaluator& Evaluator()
{
    static SharedEvaluator shared;
    return shared;
}

std::shared_ptr<const ExtFunctionEvaluator> CurrentEvaluator()
{
    SharedEvaluator& s = Evaluator();
    std::lock_guard<std::mutex> hold(s.lock);
    return s.evaluator;
}

// Value buffers left by finished engines, handed to later engines so that
// recomputing a chart allocates nothing new. Buffers are kept by capacity; an
// engine takes one that holds its bar count without being more than twice
// as large, so a short chart does not pin a long chart's buffers. When the
// pool is over its byte budget the smallest buffers go first: they are the
// cheapest to make again.
struct BufferPool {
    static constexpr size_t kMaxBytes = size_t(512) << 20;
    static constexpr size_t kSlack = 64;
    // Kept by capacity, smallest first; a flat list, so giving and taking
    // allocate nothing.
    std::vector<std::pair<size_t, std::unique_ptr<double[]>>> buffers;
    size_t bytes = 0;

    std::unique_ptr<double[]> Take(size_t n, size_t& capacity)
    {
        auto it = std::lower_bound(buffers.begin(), buffers.end(), n,
                                   [](const auto& b, size_t want) { return b.first < want; });
        if (it != buffers.end() && it->first / 2 <= n) {
            capacity = it->first;
            auto b = std::move(it->second);
            buffers.erase(it);
            bytes -= capacity * sizeof(double);
            return b;
        }
        // Made a little longer than asked: a chart that gets one bar more
        // then takes the same buffers again for the next 63 bars.
        capacity = (n + kSlack - 1) / kSlack * kSlack;
        // Zeroed once when new; reused buffers keep old values outside the
        // ranges their lines are valid on, which nothing reads.
        return std::unique_ptr<double[]>(new double[capacity]());
    }
    void Give(size_t capacity, std::unique_ptr<double[]> b)
    {
        const size_t size = capacity * sizeof(double);
        if (!b || size > kMaxBytes)
            return;
        auto at = std::upper_bound(buffers.begin(), buffers.end(), capacity,
                                   [](size_t c, const auto& e) { return c < e.first; });
        buffers.emplace(at, capacity, std::move(b));
        bytes += size;
        while (bytes > kMaxBytes) {
            bytes -= buffers.begin()->first * sizeof(double);
            buffers.erase(buffers.begin());
        }
    }
};

BufferPool& Pool()
{
    thread_local BufferPool pool;
    return pool;
}

// The engine's working lists, emptied with their room kept, and its cached
// line objects, reset: finished engines leave them to later engines on the
// thread, so a short computation allocates next to nothing.
constexpr size_t kSpareLists = 8, kSpareLines = 64, kSpareSmall = 16;

template <typename List>
std::vector<List>& SpareLists()
{
    thread_local std::vector<List> lists;
    return lists;
}

template <typename List>
void TakeSpare(List& list)
{
    auto& spares = SpareLists<List>();
    if (!spares.empty() && list.capacity() == 0) {
        list = std::move(spares.back());
        spares.pop_back();
    }
}

template <typename List>
void LeaveSpare(List& list)
{
    list.clear();
    auto& spares = SpareLists<List>();
    if (list.capacity() > 0 && spares.size() < kSpareLists)
        spares.push_back(std::move(list));
}

std::vector<std::unique_ptr<ARRAY_BE>>& SpareLines()
{
    thread_local std::vector<std::unique_ptr<ARRAY_BE>> lines;
    return lines;
}

std::vector<std::unique_ptr<ARRAY_BE[]>>& SpareLineChunks()
{
    thread_local std::vector<std::unique_ptr<ARRAY_BE[]>> chunks;
    return chunks;
}

// Buffers of partial constants, with their length.
std::vector<std::pair<size_t, std::unique_ptr<double[]>>>& SpareSmallBuffers()
{
    thread_local std::vector<std::pair<size_t, std::unique_ptr<double[]>>> buffers;
    return buffers;
}
}  // namespace

namespace {
// Comments do not nest: each "{" is blanked up to the next "}".
QString BlankComments(const QString& text)
{
    QString blanked = text;
    int open = blanked.indexOf(QLatin1Char('{'));
    while (open >= 0) {
        const int close = blanked.indexOf(QLatin1Char('}'), open);
        if (close < 0)
            break;
        for (int i = open; i <= close; ++i)
            blanked[i] = QLatin1Char(' ');
        open = blanked.indexOf(QLatin1Char('{'), close);
    }
    return blanked;
}

// The lower-cased, comment-blanked text of the sources computed last on the
// thread, most recent first: a chart recomputes the same few formulas on
// every bar, and comparing a source costs less than converting it again.
struct PreparedSources {
    static constexpr size_t kEntries = 16;
    std::vector<std::pair<QString, QString>> entries;
};

PreparedSources& Prepared()
{
    thread_local PreparedSources prepared;
    return prepared;
}

QString PreparedSource(const QString& source)
{
    auto& entries = Prepared().entries;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].first == source) {
            if (i > 0)
                std::rotate(entries.begin(), entries.begin() + std::ptrdiff_t(i), entries.begin() + std::ptrdiff_t(i) + 1);
            return entries.front().second;
        }
    }
    QString text = BlankComments(source.toLower());
    if (entries.size() >= PreparedSources::kEntries)
        entries.pop_back();
    entries.emplace(entries.begin(), source, text);
    return text;
}
}  // namespace

void ResetFormulaThreadState()
{
    ClearCompileCache();
    Prepared().entries.clear();
    BufferPool& pool = Pool();
    pool.buffers.clear();
    pool.bytes = 0;
    SpareLists<std::vector<int>>().clear();
    SpareLists<std::vector<CFormularComputeParent::CachedEntry>>().clear();
    SpareLists<std::vector<std::unique_ptr<ARRAY_BE>>>().clear();
    SpareLists<std::vector<std::unique_ptr<double[]>>>().clear();
    SpareLists<std::vector<CFormularComputeParent::OwnedBuffer>>().clear();
    SpareLists<std::vector<double*>>().clear();
    SpareLists<std::vector<CFormularComputeParent::EmaRun>>().clear();
    SpareLists<std::vector<CFormularComputeParent::SmaRun>>().clear();
    SpareLines().clear();
    SpareSmallBuffers().clear();
    SpareLineChunks().clear();
}

std::unique_ptr<ARRAY_BE[]> CFormularComputeParent::TakeLineChunk()
{
    auto& spare = SpareLineChunks();
    if (spare.empty())
        return std::unique_ptr<ARRAY_BE[]>(new ARRAY_BE[kLineChunk]);
    auto chunk = std::move(spare.back());
    spare.pop_back();
    return chunk;
}

void CFormularComputeParent::LeaveLineChunk(std::unique_ptr<ARRAY_BE[]> chunk)
{
    auto& spare = SpareLineChunks();
    if (spare.size() >= kSpareLines / kLineChunk)
        return;
    for (int i = 0; i < kLineChunk; ++i) {
        chunk[i].values = nullptr;  // the engine's buffers, given back with it
        chunk[i].ResetToPlain();
    }
    spare.push_back(std::move(chunk));
}

void SetExtFunctionEvaluator(ExtFunctionEvaluator evaluator)
{
    auto installed = evaluator ? std::make_shared<const ExtFunctionEvaluator>(std::move(evaluator)) : nullptr;
    SharedEvaluator& s = Evaluator();
    std::lock_guard<std::mutex> hold(s.lock);
    s.evaluator = std::move(installed);
}

bool InstallExtFunctionEvaluatorOnce(const ExtFunctionEvaluator& evaluator)
{
    SharedEvaluator& s = Evaluator();
    std::lock_guard<std::mutex> hold(s.lock);
    if (s.evaluator || !evaluator)
        return false;
    s.evaluator = std::make_shared<const ExtFunctionEvaluator>(evaluator);
    return true;
}

CFormularComputeParent::CFormularComputeParent(int, int, const KLineItem* barArray, const QString& text)
{
    Init(barArray, BlankComments(text), 0, 0);
}

CFormularComputeParent::CFormularComputeParent(int firstBar, int lastBarIndex, const KLineItem* barArray,
                                               CFormularContent* record, const QString& source,
                                               const QString& name, int spareValue, FormulaCompanion* companionObject,
                                               int periodCode)
{
    Init(barArray, PreparedSource(source), firstBar, lastBarIndex);
    formula = record;
    formulaName = name;
    spare = spareValue;
    companion = companionObject;
    period = periodCode;
    if (!barArray) {
        startBar = 0;
        barCount = companion ? std::max(0, companion->BarCount()) : 0;
    }
}

void CFormularComputeParent::Init(const KLineItem* barArray, const QString& text, int firstBar, int lastBarIndex)
{
    code[0] = 0;
    lineStyle.fill(0);
    lineColour.fill(-1);
    lineThickness.fill(1);
    bars = barArray;
    formulaText = text;  // comments blanked
    barCount = std::max(0, lastBarIndex + 1);
    startBar = std::clamp(firstBar, 0, std::max(0, barCount - 1));
    InitFormularVocabulary();
    TakeSpare(stack);
    TakeSpare(cache_);
    TakeSpare(cacheLines_);
    TakeSpare(smallBuffers_);
    TakeSpare(ownedBuffers_);
    TakeSpare(freeBuffers_);
    TakeSpare(pendingRelease_);
    TakeSpare(deferredEmas_);
    TakeSpare(deferredSmas_);
}

CFormularComputeParent::~CFormularComputeParent()
{
    if (ownsCompanion)
        delete companion;
    for (auto& b : ownedBuffers_)
        Pool().Give(b.capacity, std::move(b.data));
    auto& lines = SpareLines();
    for (auto& line : cacheLines_) {
        if (lines.size() >= kSpareLines)
            break;
        line->values = nullptr;
        line->ResetToPlain();
        lines.push_back(std::move(line));
    }
    auto& small = SpareSmallBuffers();
    for (auto& b : smallBuffers_) {
        if (small.size() >= kSpareSmall)
            break;
        small.emplace_back(size_t(startBar) + 1, std::move(b));
    }
    LeaveSpare(stack);
    LeaveSpare(cache_);
    LeaveSpare(cacheLines_);
    LeaveSpare(smallBuffers_);
    LeaveSpare(ownedBuffers_);
    LeaveSpare(freeBuffers_);
    LeaveSpare(pendingRelease_);
    LeaveSpare(deferredEmas_);
    LeaveSpare(deferredSmas_);
}

// No extension words here: an id beyond the built-in ones is refused, never
// reported as computed with an empty result.
int CFormularComputeParent::ExtensionFunction(ExtCallContext*, int, int) { return kFormulaExtFailed; }

int CFormularComputeParent::AddParameter(const QString& name, float value)
{
    if (paramCount >= kMaxParams)
        return 1;
    if (FormularWordId(name) || ownNames.contains(name))
        return 2;
    if (floatConstCount >= kMaxFloatConsts)
        return 1;
    ownNames.insert(name, kFloatConstBase + floatConstCount);
    floatConsts[floatConstCount++] = value;
    paramNames[paramCount++] = name;
    return 0;
}

void CFormularComputeParent::UseBarArray(FormulaBarArray* array) { barArray_ = array; }

void CFormularComputeParent::SetOutputBuffer(int k, double* values)
{
    if (k < 0 || k >= outputCount || computed)
        return;
    outputLines[k].values = values;
    callerOutput_[k] = values != nullptr;
}

bool CFormularComputeParent::IsCallerOutput(const ARRAY_BE* line) const
{
    const int k = outputLines.IndexOf(line);
    return k >= 0 && callerOutput_[size_t(k)];
}

int64_t CFormularComputeParent::TemporaryDoubles() const
{
    int64_t n = 0;
    for (const auto& b : ownedBuffers_)
        n += int64_t(b.capacity);
    return n;
}

double* CFormularComputeParent::TakeBuffer()
{
    if (!freeBuffers_.empty()) {
        double* b = freeBuffers_.back();
        freeBuffers_.pop_back();
        return b;
    }
    OwnedBuffer b;
    b.data = Pool().Take(size_t(std::max(1, barCount)), b.capacity);
    ownedBuffers_.push_back(std::move(b));
    return ownedBuffers_.back().data.get();
}

void CFormularComputeParent::GiveBackBuffer(double* buffer)
{
    if (buffer)
        pendingRelease_.push_back(buffer);
}

int CFormularComputeParent::PopId()
{
    if (stack.empty())
        return 0;
    const int id = stack.back();
    stack.pop_back();
    return id;
}

void CFormularComputeParent::PushId(int id) { stack.push_back(id); }

KLineItem* CFormularComputeParent::GetIndexBars()
{
    if (indexBars || period == -1)
        return indexBars.get();
    indexBars.reset(new KLineItem[size_t(std::max(1, barCount))]());
    return indexBars.get();
}

void CFormularComputeParent::FillDataWord(int id, ARRAY_BE& line)
{
    double* v = line.values;
    const int last = barCount - 1;
    auto fill = [&](auto f) {
        for (int i = startBar; i <= last; ++i)
            v[i] = f(i);
    };
    // Only the line's own range is written: buffers are reused and nothing
    // reads a line outside its range.
    auto zero = [&] { fill([](int) { return 0.0; }); };
    if (id == kVolUnit)
        return fill([](int) { return 100.0; });
    if (id >= kIndexO && id <= kIndexAdv) {
        const KLineItem* ix = GetIndexBars();
        if (!ix)
            return zero();
        switch (id) {
        case kIndexO: return fill([&](int i) { return double(ix[i].open); });
        case kIndexC: return fill([&](int i) { return double(ix[i].close); });
        case kIndexH: return fill([&](int i) { return double(ix[i].high); });
        case kIndexL: return fill([&](int i) { return double(ix[i].low); });
        case kIndexV: return fill([&](int i) { return double(ix[i].volume); });
        case kIndexA: return fill([&](int i) { return double(ix[i].amount); });
        case kIndexDec: return fill([&](int i) { return double(ix[i].declineCount()); });
        case kIndexAdv: return fill([&](int i) { return double(ix[i].advanceCount()); });
        default: return zero();
        }
    }
    if (!bars)
        return zero();
    const KLineItem* b = bars;
    switch (id) {
    case kOpen: return fill([&](int i) { return double(b[i].open); });
    case kClose: return fill([&](int i) { return double(b[i].close); });
    case kHigh: return fill([&](int i) { return double(b[i].high); });
    case kLow: return fill([&](int i) { return double(b[i].low); });
    case kAmount: return fill([&](int i) { return double(b[i].amount); });
    case kVolume: return fill([&](int i) { return double(b[i].volume); });
    case kActiveBuyVol: return fill([&](int i) { return double(b[i].activeBuyVolume()); });
    case kActiveSellVol: return fill([&](int i) { return double(b[i].volume) - double(b[i].activeBuyVolume()); });
    case kAdvance: return fill([&](int i) { return double(b[i].advanceCount()); });
    case kDecline: return fill([&](int i) { return double(b[i].declineCount()); });
    case kIsUp: return fill([&](int i) { return b[i].close > b[i].open ? 1.0 : 0.0; });
    case kIsDown: return fill([&](int i) { return b[i].open > b[i].close ? 1.0 : 0.0; });
    case kIsEqual: return fill([&](int i) { return b[i].open == b[i].close ? 1.0 : 0.0; });
    default: break;
    }
    if ((id >= kWeekday && id <= kMinute) || id == kTime || id == kDate) {
        fill([&](int i) {
            CalendarFields f;
            ToCalendarFields(f, b[i].time);
            switch (id) {
            case kWeekday: return double(f.weekday);
            case kDay: return double(f.day);
            case kMonth: return double(f.month);
            case kYear: return double(f.year);
            case kHour: return double(f.hour);
            case kMinute: return double(f.minute);
            case kTime: return double(f.hour * 10000 + f.minute * 100 + f.second);
            default: {
                const int y = f.year % 100 + (f.year >= 2000 ? 100 : 0);
                return double(y * 10000 + f.month * 100 + f.day);
            }
            }
        });
        return;
    }
    zero();
}

// Data words, constants and texts do not change during a computation: each
// is filled once per engine and read in place. A constant read only for its
// value (a period, a factor) is written on its first bar alone and filled
// out when a caller needs the whole line.
const ARRAY_BE& CFormularComputeParent::CachedLine(int id, bool fullLine)
{
    const bool isFloat = id >= kFloatConstBase && id < kFloatConstBase + floatConstCount;
    const bool isInt = id >= kIntConstBase && id < kIntConstBase + intConstCount;
    const double number = isFloat ? double(floatConsts[id - kFloatConstBase])
                                  : (isInt ? double(intConsts[id - kIntConstBase]) : 0.0);
    if (CachedEntry* entry = FindCached(id)) {
        ARRAY_BE* line = entry->line;
        if (fullLine && entry->partial) {
            entry->partial = false;
            line->values = TakeBuffer();
            std::fill(line->values + startBar, line->values + barCount, number);
        }
        return *line;
    }
    if ((isFloat || isInt) && !fullLine) {
        // Only bars up to the first are allocated: nothing reads further.
        const size_t length = size_t(startBar) + 1;
        auto& spare = SpareSmallBuffers();
        auto fits = std::find_if(spare.begin(), spare.end(), [&](const auto& b) { return b.first >= length; });
        if (fits != spare.end()) {
            smallBuffers_.push_back(std::move(fits->second));
            spare.erase(fits);
        } else {
            smallBuffers_.emplace_back(new double[length]());
        }
        ARRAY_BE* line = NewCachedLine(id, smallBuffers_.back().get());
        line->values[startBar] = number;
        cache_.back().partial = true;
        return *line;
    }
    ARRAY_BE* line = NewCachedLine(id);
    if (isFloat || isInt) {
        std::fill(line->values + startBar, line->values + barCount, number);
    } else if (id >= kQuotedTextBase && id < kQuotedTextBase + quotedTextCount) {
        std::fill(line->values + startBar, line->values + barCount, 0.0);
        line->text = std::as_const(quotedTexts)[id - kQuotedTextBase];
        line->kind = kLineText;
    } else {
        FillDataWord(id, *line);
    }
    return *line;
}

CFormularComputeParent::CachedEntry* CFormularComputeParent::FindCached(int id)
{
    for (CachedEntry& e : cache_)
        if (e.id == id)
            return &e;
    return nullptr;
}

ARRAY_BE* CFormularComputeParent::NewCachedLine(int id, const double* kept)
{
    auto& spare = SpareLines();
    std::unique_ptr<ARRAY_BE> line;
    if (!spare.empty()) {
        line = std::move(spare.back());
        spare.pop_back();
    } else {
        line = std::make_unique<ARRAY_BE>();
    }
    // A kept column is only read: cached lines are never written after filling.
    line->values = kept ? const_cast<double*>(kept) : TakeBuffer();
    line->firstBar = startBar;
    line->lastBar = barCount - 1;
    ARRAY_BE* raw = line.get();
    cacheLines_.push_back(std::move(line));
    cache_.push_back(CachedEntry{id, raw, false});
    return raw;
}

// The price words a formula reads are converted in one sweep over the bars:
// each sweep reads every bar record, whichever field it wants.
void CFormularComputeParent::PrefillPriceWords()
{
    if (!bars)
        return;
    constexpr const auto& kWords = kPriceColumnWords;
    double* out[std::size(kWords)] = {};
    unsigned wanted = 0;
    for (int pc = 0; pc <= lastCode; ++pc) {
        for (size_t k = 0; k < std::size(kWords); ++k) {
            if (code[pc] == kWords[k] && !FindCached(kWords[k]))
                wanted |= 1u << k;
        }
    }
    if (!wanted)
        return;
    static_assert(FormulaBarArray::kOpenWord == 0 && FormulaBarArray::kHighWord == 1 &&
                  FormulaBarArray::kLowWord == 2 && FormulaBarArray::kCloseWord == 3 &&
                  FormulaBarArray::kVolumeWord == 4 && FormulaBarArray::kAmountWord == 5);
    if (barArray_ && barArray_->bars() == bars && barArray_->count() >= barCount) {
        barArray_->Prepare(wanted);
        tail_ = &barArray_->Tail();
        for (size_t k = 0; k < std::size(kWords); ++k) {
            if (wanted & (1u << k))
                NewCachedLine(kWords[k], barArray_->Column(int(k)));
        }
        return;
    }
    for (size_t k = 0; k < std::size(kWords); ++k) {
        if (wanted & (1u << k))
            out[k] = NewCachedLine(kWords[k])->values;
    }
    const KLineItem* b = bars;
    for (int i = startBar; i < barCount; ++i) {
        if (out[0])
            out[0][i] = b[i].open;
        if (out[1])
            out[1][i] = b[i].high;
        if (out[2])
            out[2][i] = b[i].low;
        if (out[3])
            out[3][i] = b[i].close;
        if (out[4])
            out[4][i] = b[i].volume;
        if (out[5])
            out[5][i] = b[i].amount;
    }
}

CFormularComputeParent::Operand CFormularComputeParent::Arg(bool fullLine)
{
    const Operand o = ArgLine(fullLine);
    // An operation reading the line it is to write cannot write it in place.
    if (directTarget_ && o.line->values == directTarget_->values)
        directTarget_ = nullptr;
    return o;
}

CFormularComputeParent::Operand CFormularComputeParent::ArgLine(bool fullLine)
{
    const int id = PopId();
    if (id >= kTempBase) {
        const int t = id - kTempBase;
        if (t >= 0 && t < tempCount) {
            if (t != tempCount - 1 || holdersUsed_ >= int(holders_.size()))
                return {&temps[t], false};
            // Consumed last in, first out: the holder keeps the buffer until
            // the operation ends, so the result never overwrites its input.
            ARRAY_BE& h = holders_[holdersUsed_++];
            h.Swap(temps[t]);
            --tempCount;
            return {&h, false};
        }
        return {&CachedLine(0), true};
    }
    if (id >= kVariableBase && id < kVariableBase + variableCount)
        return {&variables[id - kVariableBase], false};
    if (id >= kOutputBase && id < kOutputBase + outputCount)
        return {&outputLines[id - kOutputBase], false};
    const bool constant = IsConstantId(id);
    if (constant || (id >= kQuotedTextBase && id < kQuotedTextBase + quotedTextCount) ||
        (id >= kSignZero && id <= kVolUnit))
        return {&CachedLine(id, fullLine), constant || id == kSignZero || id == kVolUnit};
    return {&CachedLine(0), true};
}

void CFormularComputeParent::ResolveOperand(int id, ARRAY_BE& out)
{
    out.firstBar = startBar;
    out.lastBar = barCount - 1;
    if (id >= kTempBase) {
        const int t = id - kTempBase;
        if (t >= 0 && t < tempCount) {
            out.Assign(temps[t], barCount);
            if (t == tempCount - 1) {
                GiveBackBuffer(temps[t].values);
                temps[t].values = nullptr;
                --tempCount;
            }
        }
        return;
    }
    PushId(id);
    const Operand o = Arg();
    out.Assign(*o.line, barCount);
}

ARRAY_BE& CFormularComputeParent::NewResult(int first, int last)
{
    if (tempCount >= kMaxTemps)
        throw Overflow{};
    ARRAY_BE& r = temps[tempCount];
    newSlot_ = tempCount;
    r.ResetToPlain();
    if (directTarget_) {
        // Written in place into the caller's output line that the next
        // operation assigns it to; the slot's own buffer waits in the free list.
        if (r.values)
            freeBuffers_.push_back(r.values);
        r.values = directTarget_->values;
        directTarget_ = nullptr;
    } else if (!(elementWise_ && TakeHeldBuffer(r)) && !r.values) {
        r.values = TakeBuffer();
    }
    elementWise_ = false;
    r.firstBar = first;
    r.lastBar = last;
    return r;
}

bool CFormularComputeParent::TakeHeldBuffer(ARRAY_BE& r)
{
    for (int i = 0; i < holdersUsed_; ++i) {
        if (holders_[size_t(i)].values && !handedOver_[size_t(i)]) {
            if (r.values)
                freeBuffers_.push_back(r.values);
            r.values = holders_[size_t(i)].values;
            handedOver_[size_t(i)] = true;
            return true;
        }
    }
    return false;
}

int CFormularComputeParent::PushResult(ARRAY_BE& r)
{
    const int slot = newSlot_;  // r is the line NewResult gave
    PushId(kTempBase + slot);
    tempCount = slot + 1;
    return r.RangeValid(barCount) ? 0 : kFormulaRangeInvalid;
}

void CFormularComputeParent::EndOperation()
{
    for (int i = 0; i < holdersUsed_; ++i) {
        ARRAY_BE& h = holders_[i];
        if (h.values && !handedOver_[size_t(i)])
            freeBuffers_.push_back(h.values);
        handedOver_[size_t(i)] = false;
        h.values = nullptr;
        h.ResetToPlain();
    }
    holdersUsed_ = 0;
    freeBuffers_.insert(freeBuffers_.end(), pendingRelease_.begin(), pendingRelease_.end());
    pendingRelease_.clear();
}

void CFormularComputeParent::AllocateLineBuffers()
{
    if (buffersReady_)
        return;
    buffersReady_ = true;
    for (int k = 0; k < outputCount; ++k) {
        if (!callerOutput_[size_t(k)])
            outputLines[k].values = TakeBuffer();
        outputLines[k].values[0] = 0.0;
    }
}

// Only the interpreter's steps keep variables in lines: the blocked run and
// the whole-indicator loops hold them in blocks or registers.
void CFormularComputeParent::AllocateVariableBuffers()
{
    for (int j = 0; j < variableCount; ++j) {
        variables[j].values = TakeBuffer();
        variables[j].values[0] = 0.0;
    }
}

int CFormularComputeParent::Compute()
{
    if (computed) {
        errorText = FormulaText(formula_text::kAlreadyComputed) + QStringLiteral("--SETNEW");
        return kFormulaFailed;
    }
    computed = 1;
    try {
        Compile();
        if (errorPos != -1)
            return kFormulaFailed;
        return Run();
    } catch (const Overflow&) {
        errorText = FormulaText(formula_text::kLimitExceeded);
    } catch (const std::bad_alloc&) {
        errorText = FormulaText(formula_text::kComputeFailed);
    }
    EndOperation();
    return kFormulaFailed;
}

int CFormularComputeParent::Run()
{
    if (barCount <= 0)
        return 0;
    AllocateLineBuffers();
    PrefillPriceWords();
    BeginTail();
    tempCount = 0;
    // Means and BOLL's bands straight into their lines come before the
    // blocked run, which would take them too with its plan and buffers.
    const bool shapes = fuseRecurrences && fuseFollowers && stack.empty();
    if ((evaluateInBlocks && ((shapes && RunMeanShape()) || RunBandShape() || RunInBlocks())) ||
        RunIndicatorShape())
        return OutputPhase();
    AllocateVariableBuffers();
    for (int pc = 0; pc <= lastCode; ++pc) {
        int pairEnd = -1;
        const int rc = FusesEmaDifference(pc)                ? RunEmaDifference(pc)
                       : ChainsAverages(pc)                  ? RunAverageChain(pc)
                       : (pairEnd = AveragePairEnd(pc)) >= 0 ? RunAveragePair(pc, pairEnd)
                                                             : Step(pc);
        if (rc)
            return rc;
    }
    return OutputPhase();
}

namespace {
uint64_t TailBits(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}
}  // namespace

void CFormularComputeParent::BeginTail()
{
    resumeFrom_ = -1;
    resumeShape_ = FormulaTail::kNone;
    if (!tail_)
        return;
    FormulaTail& t = *tail_;
    const int shape = t.shape;
    t.shape = FormulaTail::kNone;
    // The array's bars before the former last one are unchanged while its
    // version and records are (FormulaBarArray's contract).
    if (shape == FormulaTail::kNone || t.version != barArray_->version() || t.bars != bars ||
        t.startBar != startBar || t.barCount < 3 || barCount < t.barCount || !TailToKeep() ||
        t.code.size() != size_t(lastCode + 1) || !std::equal(t.code.begin(), t.code.end(), code.begin()) ||
        t.floats.size() != size_t(floatConstCount) ||
        !std::equal(t.floats.begin(), t.floats.end(), floatConsts.begin(),
                    [](float a, float b) { return TailBits(a) == TailBits(b); }) ||
        t.ints.size() != size_t(intConstCount) || !std::equal(t.ints.begin(), t.ints.end(), intConsts.begin()) ||
        t.outputs.size() != size_t(outputCount))
        return;
    // The lines must be the ones written last time, still holding its values.
    for (int k = 0; k < outputCount; ++k) {
        const double* v = outputLines[k].values;
        if (v != t.outputs[size_t(k)] || TailBits(v[t.barCount - 2]) != t.before[size_t(k)])
            return;
    }
    for (int k = 0; k < outputCount; ++k)
        std::memcpy(outputLines[k].values, &t.first[size_t(k)], sizeof(double));
    resumeFrom_ = t.barCount - 1;
    resumeShape_ = shape;
}

FormulaTail* CFormularComputeParent::TailToKeep() const
{
    if (!tail_ || barCount < 2)
        return nullptr;
    for (int k = 0; k < outputCount; ++k) {
        if (!callerOutput_[size_t(k)])
            return nullptr;
    }
    return tail_;
}

void CFormularComputeParent::KeepTail(int shape)
{
    FormulaTail& t = *tail_;
    t.code.assign(code.begin(), code.begin() + (lastCode + 1));
    t.floats.assign(floatConsts.begin(), floatConsts.begin() + floatConstCount);
    t.ints.assign(intConsts.begin(), intConsts.begin() + intConstCount);
    t.version = barArray_->version();
    t.bars = bars;
    t.startBar = startBar;
    t.barCount = barCount;
    t.outputs.resize(size_t(outputCount));
    t.before.resize(size_t(outputCount));
    t.first.resize(size_t(outputCount));
    for (int k = 0; k < outputCount; ++k) {
        const double* v = outputLines[k].values;
        t.outputs[size_t(k)] = v;
        t.before[size_t(k)] = TailBits(v[barCount - 2]);
        t.first[size_t(k)] = TailBits(v[0]);
    }
    t.shape = FormulaTail::Shape(shape);
}

int CFormularComputeParent::Step(int& pc)
{
    const int element = code[pc];
    if (element >= kSignZero) {
        PushId(element);
        return 0;
    }
    directTarget_ = nullptr;
    int rc = 0;
    if (element == kEma && pc + 3 <= lastCode && code[pc + 3] == kEma && code[pc + 1] >= kSignZero &&
        code[pc + 2] >= kSignZero) {
        operationsRun += 2;
        rc = OpEmaPair(code[pc + 1], code[pc + 2]);
        EndOperation();
        pc += 3;
    } else {
        const int follower = FusedFollower(pc);
        const int after = pc + (follower ? 1 : 0);
        // A result assigned at once to a caller's output line is computed
        // into that line.
        if (after + 2 <= lastCode && code[after + 2] == kOutputAssign && code[after + 1] >= kOutputBase &&
            code[after + 1] < kOutputBase + outputCount && callerOutput_[size_t(code[after + 1] - kOutputBase)])
            directTarget_ = &outputLines[size_t(code[after + 1] - kOutputBase)];
        operationsRun += element != kKeepShared;
        stepPc_ = pc;
        if (follower) {
            ++operationsRun;
            rc = OpArithThen(element, follower);
            pc = after;
        } else {
            rc = Dispatch(element);
        }
        directTarget_ = nullptr;
        elementWise_ = false;
        EndOperation();
    }
    if (rc == kNotAnOperation || rc == 0)
        return 0;
    errorText = FormulaText(formula_text::kComputeFailed);
    return rc == kFormulaRangeInvalid ? 0 : rc;
}

bool CFormularComputeParent::MeanSharesSquareRuns(int pc) const
{
    auto period = [&](int id) { return IsConstantId(id) ? TruncInt(ConstantValue(id)) : -1; };
    if (pc < 2 || pc > lastCode || code[size_t(pc)] != kMa)
        return false;
    // In the code a call's window comes before its line: [period, line, op].
    const int word = code[size_t(pc - 1)], p = period(code[size_t(pc - 2)]);
    if (!IsPriceColumnWord(word) || p < 1)
        return false;
    for (int q = 2; q <= lastCode; ++q) {
        const int e = code[size_t(q)];
        if (e != kStd && e != kStdp && e != kVar && e != kVarp && e != kDevsq)
            continue;
        if (code[size_t(q - 1)] == word && period(code[size_t(q - 2)]) == p &&
            p >= (e == kStdp || e == kDevsq ? 1 : 2))
            return true;
    }
    return false;
}

// The operation after arithmetic at pc that reads its result at once and
// can join its sweep (ABS, or a multiplication by, MAX or MIN with a
// constant pushed before the operands, as `(a-b)*2` compiles), else 0.
int CFormularComputeParent::FusedFollower(int pc) const
{
    const int e = code[pc];
    if (!fuseFollowers || pc + 1 > lastCode || stack.size() < 2 ||
        (e != kPlus && e != kMinus && e != kMultiply && e != kDivide))
        return 0;
    const int next = code[pc + 1];
    if (next == kAbs)
        return next;
    if ((next != kMultiply && next != kMax && next != kMin) || stack.size() < 3)
        return 0;
    return IsConstantId(stack[stack.size() - 3]) ? next : 0;
}

// Two averages with constant periods of named lines, their difference
// assigned to a line and an average of that line with a constant period
// (MACD's shape): code[pc..pc+9].
bool CFormularComputeParent::FusesEmaDifference(int pc) const
{
    auto constant = [&](int id) { return IsConstantId(id); };
    auto named = [&](int id) { return id >= kSignZero && id < kTempBase && !constant(id); };
    if (!fuseRecurrences || code[pc] != kEma || pc + 9 > lastCode || stack.size() < 2)
        return false;
    const int line = code[pc + 5];
    const bool assigned = (code[pc + 6] == kOutputAssign && line >= kOutputBase && line < kOutputBase + outputCount) ||
                          (code[pc + 6] == kVariableAssign && line >= kVariableBase &&
                           line < kVariableBase + variableCount);
    return named(stack.back()) && constant(stack[stack.size() - 2]) && constant(code[pc + 1]) &&
           named(code[pc + 2]) && code[pc + 3] == kEma && code[pc + 4] == kMinus && assigned &&
           constant(code[pc + 7]) && code[pc + 8] == line && code[pc + 9] == kEma;
}

// Runs the operations from pc to end; pc stops at a failing one, else at end.
int CFormularComputeParent::StepThrough(int& pc, int end)
{
    int rc = 0;
    for (; pc <= end; ++pc) {
        rc = Step(pc);
        if (rc)
            break;
    }
    pc = std::min(pc, end);
    return rc;
}

// The operations run as always, but the three averages' recurrences are
// left pending and then advance in one loop with the difference between
// them: each waits only on its own previous value, so the three chains
// overlap. The values are those of the operations run one by one.
int CFormularComputeParent::RunEmaDifference(int& pc)
{
    const int line = code[pc + 5];
    const int start = pc, end = pc + 9;
    deferredEmas_.clear();
    deferEmas_ = true;
    int rc = StepThrough(pc, start + 3);
    if (rc == 0) {
        // The difference's values come with the averages' loop below.
        pc = start + 4;
        valuesDeferred_ = true;
        rc = Step(pc);
        valuesDeferred_ = false;
        if (rc == 0) {
            ++pc;
            rc = StepThrough(pc, end);
        }
    }
    deferEmas_ = false;
    ARRAY_BE& dif = line >= kOutputBase ? outputLines[size_t(line - kOutputBase)]
                                        : variables[size_t(line - kVariableBase)];
    RunEmaDifferenceLoops(dif, HistogramAfter(start));
    deferredEmas_.clear();
    return rc;
}

// After MACD's shape at pc, the statement `line:(dif-dea)*k` (or dea-dif)
// into a caller's output line: that line and how to fill it, else none.
CFormularComputeParent::Histogram CFormularComputeParent::HistogramAfter(int pc)
{
    Histogram h;
    const int dif = code[pc + 5];
    auto isLine = [&](int id) {
        return (id >= kOutputBase && id < kOutputBase + outputCount) ||
               (id >= kVariableBase && id < kVariableBase + variableCount);
    };
    if (!fuseFollowers || pc + 18 > lastCode)
        return h;
    const int dea = code[pc + 10];
    if (!isLine(dea) || dea == dif || (code[pc + 11] != kOutputAssign && code[pc + 11] != kVariableAssign) ||
        !IsConstantId(code[pc + 12]) || code[pc + 15] != kMinus || code[pc + 16] != kMultiply ||
        code[pc + 18] != kOutputAssign)
        return h;
    const int top = code[pc + 14], below = code[pc + 13], out = code[pc + 17];
    if (!((top == dif && below == dea) || (top == dea && below == dif)) || out < kOutputBase ||
        out >= kOutputBase + outputCount || out == dif || out == dea || !callerOutput_[size_t(out - kOutputBase)])
        return h;
    h.line = &outputLines[size_t(out - kOutputBase)];
    h.pc = pc + 15;
    h.k = ConstantValue(code[pc + 12]);
    h.difFirst = top == dif;
    return h;
}

void CFormularComputeParent::RunEmaDifferenceLoops(ARRAY_BE& dif, const Histogram& histogram)
{
    auto whole = [](const EmaRun& e) {
        double y = e.x[e.f];
        e.v[e.f] = y;
        for (int i = e.f + 1; i <= e.l; ++i) {
            y = y * e.keep + e.x[i] * e.alpha;
            e.v[i] = y;
        }
    };
    // The pair's runs come first (the first operand of the difference is
    // the second one), then the average of the difference.
    EmaRun* a = nullptr;
    EmaRun* b = nullptr;
    EmaRun* c = nullptr;
    for (EmaRun& e : deferredEmas_) {
        (e.third ? c : (a ? b : a)) = &e;
    }
    const bool difValid = a && b && dif.RangeValid(barCount);
    const int from = difValid ? dif.firstBar : 0, to = difValid ? dif.lastBar : -1;
    double* d = dif.values;
    if (difValid && c && c->x == d && from == std::max(a->f, b->f) && to == std::min(a->l, b->l) && c->f >= from &&
        c->l == to) {
        auto upTo = [](const EmaRun& e, int bar) {
            double y = e.x[e.f];
            for (int i = e.f + 1; i <= bar; ++i)
                y = y * e.keep + e.x[i] * e.alpha;
            return y;
        };
        const double* xa = a->x;
        const double* xb = b->x;
        const double ka = a->keep, aa = a->alpha, kb = b->keep, ab = b->alpha;
        double ya = upTo(*a, from), yb = upTo(*b, from);
        d[from] = yb - ya;
        int i = from + 1;
        for (; i <= c->f && i <= to; ++i) {
            ya = ya * ka + xa[i] * aa;
            yb = yb * kb + xb[i] * ab;
            d[i] = yb - ya;
        }
        double* vc = c->v;
        const double kc = c->keep, ac = c->alpha;
        double yc = d[c->f];
        vc[c->f] = yc;
        if (histogram.line && c->f <= to) {
            // The histogram's statement then sets its range alone: its values
            // are these, (dif - dea) * k as its own sweep makes them.
            double* h = histogram.line->values;
            const double k = histogram.k;
            h[c->f] = (histogram.difFirst ? d[c->f] - yc : yc - d[c->f]) * k;
            // Bars up to `end`; the averages before the last bar are kept
            // for a later computation to go on from (a chart's next tick).
            auto run = [&](auto difFirst, int end) {
                for (; i <= end; ++i) {
                    ya = ya * ka + xa[i] * aa;
                    yb = yb * kb + xb[i] * ab;
                    const double di = yb - ya;
                    d[i] = di;
                    yc = yc * kc + di * ac;
                    vc[i] = yc;
                    h[i] = (decltype(difFirst)::value ? di - yc : yc - di) * k;
                }
            };
            const bool passes = i <= to;
            for (const int end : {to - 1, to}) {
                if (histogram.difFirst)
                    run(std::true_type{}, end);
                else
                    run(std::false_type{}, end);
                if (end < to && passes) {
                    emaPairBeforeLast_[0] = ya;
                    emaPairBeforeLast_[1] = yb;
                    emaPairKept_ = true;
                }
            }
            prefilled_ = histogram;
            return;
        }
        for (; i <= to; ++i) {
            ya = ya * ka + xa[i] * aa;
            yb = yb * kb + xb[i] * ab;
            const double di = yb - ya;
            d[i] = di;
            yc = yc * kc + di * ac;
            vc[i] = yc;
        }
        return;
    }
    if (a)
        whole(*a);
    if (b)
        whole(*b);
    if (difValid) {
        for (int i = from; i <= to; ++i)
            d[i] = b->v[i] - a->v[i];
    }
    if (c)
        whole(*c);
}

// An SMA assigned at once to a line that the next statement averages with
// SMA again (KDJ's K and D): code[pc..pc+6].
bool CFormularComputeParent::ChainsAverages(int pc) const
{
    if (!fuseRecurrences || code[pc] != kSma || pc + 6 > lastCode)
        return false;
    const int line = code[pc + 1];
    const bool assigned = (code[pc + 2] == kOutputAssign && line >= kOutputBase && line < kOutputBase + outputCount) ||
                          (code[pc + 2] == kVariableAssign && line >= kVariableBase &&
                           line < kVariableBase + variableCount);
    return assigned && IsConstantId(code[pc + 3]) && IsConstantId(code[pc + 4]) && code[pc + 5] == line &&
           code[pc + 6] == kSma;
}

// The two SMAs run as always with their recurrences left pending; then the
// second advances beside the first, reading each of its values as it is
// made: each chain waits only on its own previous value. A blend of the two
// that follows at once is made in the same loop; its operations then set
// their ranges alone.
int CFormularComputeParent::RunAverageChain(int& pc)
{
    const int line = code[pc + 1];
    const int start = pc;
    Blend blend = BlendAfter(pc);
    if (blend.line && !callerOutput_[size_t(blend.out)])
        blend = Blend{};  // the blend's result would not be written in place
    deferredSmas_.clear();
    deferSmas_ = true;
    int rc = StepThrough(pc, start + 6);
    deferSmas_ = false;
    ARRAY_BE& first = line >= kOutputBase ? outputLines[size_t(line - kOutputBase)]
                                          : variables[size_t(line - kVariableBase)];
    const bool blended = RunSmaChainLoops(first, blend);
    if (rc != 0 || !blended)
        return rc;
    // The second average's assignment, then the blend's statement.
    pc = start + 7;
    rc = StepThrough(pc, start + 8);
    if (rc == 0) {
        pc = start + 9;
        valuesDeferred_ = true;
        rc = StepThrough(pc, start + 15);
        valuesDeferred_ = false;
    }
    if (rc == 0) {
        pc = start + 16;
        rc = StepThrough(pc, start + 17);
    }
    return rc;
}

// After KDJ's chain at pc, `j:a*k-b*d` (products of a constant and either
// average, added or subtracted) into an output line: how to fill it, else
// none.
CFormularComputeParent::Blend CFormularComputeParent::BlendAfter(int pc) const
{
    Blend blend;
    if (!fuseFollowers || pc + 17 > lastCode)
        return blend;
    auto isLine = [&](int id) {
        return (id >= kOutputBase && id < kOutputBase + outputCount) ||
               (id >= kVariableBase && id < kVariableBase + variableCount);
    };
    const int k = code[pc + 1], d = code[pc + 7], out = code[pc + 16];
    const int l1 = code[pc + 9], l2 = code[pc + 12], op = code[pc + 15];
    const bool dAssigned = (code[pc + 8] == kOutputAssign && d >= kOutputBase) ||
                           (code[pc + 8] == kVariableAssign && d >= kVariableBase && d < kOutputBase);
    // One product of d at least: a blend of k alone would start on k's first
    // bar, before the loop that fills it.
    if (!isLine(d) || !dAssigned || d == k || (l1 != k && l1 != d) || (l2 != k && l2 != d) || (l1 != d && l2 != d) ||
        !IsConstantId(code[pc + 10]) || code[pc + 11] != kMultiply || !IsConstantId(code[pc + 13]) ||
        code[pc + 14] != kMultiply || (op != kMinus && op != kPlus) || code[pc + 17] != kOutputAssign ||
        out < kOutputBase || out >= kOutputBase + outputCount || out == k || out == d)
        return blend;
    // [l1, a, *, l2, b, *, op]: the top of the stack is the left operand, so
    // the line is b*l2 op a*l1.
    blend.out = out - kOutputBase;
    blend.line = outputLines[size_t(blend.out)].values;
    blend.a = ConstantValue(code[pc + 10]);
    blend.b = ConstantValue(code[pc + 13]);
    blend.aOfFirst = l1 == k;
    blend.bOfFirst = l2 == k;
    blend.plus = op == kPlus;
    return blend;
}

// An SMA followed, before anything reads its result, by element-wise work on
// the lines above it and a second SMA (RSI's two averages): the code
// position of the second SMA, else -1.
int CFormularComputeParent::AveragePairEnd(int pc) const
{
    if (!fuseRecurrences || code[pc] != kSma || stack.size() < 3)
        return -1;
    constexpr int kLongest = 64;
    int above = 0;  // lines on the stack over the first SMA's result
    for (int q = pc + 1; q <= lastCode && q <= pc + kLongest; ++q) {
        const int e = code[q];
        int reads = 0;
        switch (e) {
        case kSma:
            return above >= 3 ? q : -1;
        case kPlus: case kMinus: case kMultiply: case kDivide: case kMultiplyNegated: case kDivideNegated:
        case kOr: case kAnd: case kGreater: case kLess: case kGreaterEqual: case kLessEqual: case kEqual:
        case kNotEqual: case kMax: case kMin: case kMod: case kPow:
            reads = 2;
            break;
        case kAbs: case kExp: case kReverse: case kLn: case kNot: case kSgn: case kLog: case kSqrt:
            reads = 1;
            break;
        default:
            if (e < kSignZero)
                return -1;  // an assignment, a window or anything else
            ++above;
            continue;
        }
        if (above < reads)
            return -1;
        above -= reads - 1;
    }
    return -1;
}

// The operations from pc to end run as always, the two SMAs' recurrences
// left pending, then the two advance in one loop.
int CFormularComputeParent::RunAveragePair(int& pc, int end)
{
    deferredSmas_.clear();
    deferSmas_ = true;
    const int rc = StepThrough(pc, end);
    deferSmas_ = false;
    RunSmaLoops();
    return rc;
}

int CFormularComputeParent::OutputPhase()
{
    ARRAY_BE scratch;
    for (;;) {
        const int id = PopId();
        if (id == 0 || outputCount >= kMaxOutputs)
            break;
        ARRAY_BE& line = outputLines[outputCount];
        if (!line.values)
            line.values = TakeBuffer();
        const ARRAY_BE* src = &scratch;
        const int t = id - kTempBase;
        if (id >= kTempBase && t < tempCount) {
            src = &temps[t];  // left in place
        } else {
            if (!scratch.values)
                scratch.values = TakeBuffer();
            ResolveOperand(id, scratch);
        }
        line.firstBar = src->firstBar;
        line.lastBar = src->lastBar;
        if (src->RangeValid(barCount))
            std::memcpy(line.values + src->firstBar, src->values + src->firstBar,
                        sizeof(double) * size_t(src->lastBar - src->firstBar + 1));
        ++outputCount;
        EndOperation();
    }
    GiveBackBuffer(scratch.values);
    scratch.values = nullptr;
    EndOperation();
    return 0;
}

int CFormularComputeParent::GetOutputLine(const int& n, ARRAY_BE& out, QString& name)
{
    if (n < 0 || n >= outputCount)
        return 1;
    name = std::as_const(outputNames)[n];
    out.Assign(outputLines[n], barCount);
    return 0;
}

int CFormularComputeParent::EvalExtFunction(int id)
{
    int n = FormularArgCount(id);
    if (n < 0)
        n = ownArgCounts.value(id, 1);
    n = std::clamp(n, 0, ExtCallContext::kMaxArgs);
    auto ctx = std::make_unique<ExtCallContext>();
    ctx->barCount = barCount;
    ctx->bars = bars;
    ctx->period = period;
    int got = 0;
    for (; got < n; ++got) {
        const int argId = PopId();
        if (argId == 0)
            break;
        ctx->args[got].values = TakeBuffer();
        ResolveOperand(argId, ctx->args[got]);
    }
    ctx->argCount = got;
    ctx->result.values = TakeBuffer();
    const int rc = ComputeExtFunction(*ctx, id - kExtendedFirst);

    if (tempCount >= kMaxTemps)
        throw Overflow{};
    ARRAY_BE& r = temps[tempCount];
    r.ResetToPlain();
    GiveBackBuffer(r.values);
    r.values = ctx->result.values;
    ctx->result.values = nullptr;
    r.Assign(ctx->result, barCount);
    PushId(kTempBase + tempCount);
    ++tempCount;
    for (int i = 0; i < got; ++i) {
        GiveBackBuffer(ctx->args[i].values);
        ctx->args[i].values = nullptr;
    }
    return rc;
}

int CFormularComputeParent::ComputeExtFunction(ExtCallContext& ctx, int index)
{
    if (index > kExtendedLastBuiltin - kExtendedFirst)
        return ExtensionFunction(&ctx, index, 0);
    if (const auto f = CurrentEvaluator())
        return (*f)(*this, ctx, index);
    return kFormulaExtFailed;
}
