/*
 * Keeps the bars of each code and period in vectors sorted by time, guarded by one lock. Server
 * blocks (OnRecvKLine) and pushed quotes (UpdateCurrentBarFromRecord) bring bars in; GetOneKLine
 * folds longer periods from the base bars on demand, copies a window into the caller's buffer and
 * asks the server for bars it lacks. A bar's live flag is set by quotes and by folding and cleared
 * by a server record; it decides how a record is merged and from where folding may resume. The
 * formula methods pass their calls on to the registered engine.
 */
#include "data/kline_store.h"

#include "data/least_recent_code.h"
#include "app/log/log_writer.h"
#include "data/data_settings.h"
#include "data/day_sessions.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "data/server_clock.h"
#include "platform/notice_codes.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

using namespace kline;

namespace {

// A block opens with four 32-bit fields (code, kind, order, count). Each record after them is a
// 32-bit time and six floats, 7 * 4 = 28 bytes.
constexpr size_t kBlockHead = 16;
constexpr size_t kBarRecordSize = 28;
constexpr uint32_t kEightHours = 28800;
// The largest magnitude that fits the request's 16-bit count with either sign.
constexpr int kMaxRequestCount = 32767;

template <class T>
T ReadLe(const uint8_t* p)
{
    return qFromLittleEndian<T>(p);
}

uint32_t FloorTo(uint32_t t, uint32_t step) { return t - t % step; }

// Comparator for std::lower_bound; the searches hold only while a period's bars stay in ascending
// time order.
bool ByTime(const KLineItem& bar, uint32_t time) { return bar.time < time; }

KLineItem FreshBar()
{
    KLineItem bar;
    bar.extra = -1;
    return bar;
}

}  // namespace

CKLineData::CKLineData() = default;
CKLineData::~CKLineData() = default;

bool CKLineData::Init()
{
    // An engine that already holds formulas is left alone, so a second Init doesn't read the file
    // over records in use. The result of the load isn't passed on: Init returns true either way.
    if (IKLineFormulas* f = RegisteredKLineFormulas(); f != nullptr && f->FormularCount() == 0)
        f->LoadOrSaveFormulars(true);
    return true;
}

void CKLineData::Clear()
{
    // The formula file is written outside the bar lock: saving may tell the
    // user, and nothing of it touches the bars.
    if (IKLineFormulas* f = RegisteredKLineFormulas()) {
        // Saving has to come before ClearFormulars, or the emptied list would be written to the
        // file.
        f->LoadOrSaveFormulars(false);
        f->ClearFormulars();
        f->BarsChanged();
    }
    CMySingleLock lock(&m_lock);
    m_codes.clear();
    m_marks.clear();
}

// ---- code records ----

CKLineData::Code& CKLineData::AddCode(int32_t codeId)
{
    // The signed id is cast to the map's unsigned key; the other lookups in m_codes use the same
    // cast, so a negative id finds its own record again. The caller holds m_lock.
    const auto key = static_cast<uint32_t>(codeId);
    auto it = m_codes.find(key);
    if (it != m_codes.end())
        return it->second;
    return m_codes[key];
}

void CKLineData::ResetComposites(Code& code)
{
    // With both marks at 0 BuildComposite can't resume and folds from the first base bar again.
    // The composite bars themselves stay and are overwritten by time during that pass.
    for (auto& [key, period] : code.periods) {
        period.firstComposite = 0;
        period.settledComposite = 0;
    }
}

CKLineData::Period* CKLineData::FindPeriod(int32_t codeId, uint32_t key)
{
    // Callers hold m_lock, and the returned pointer is good only while they do: another thread may
    // drop the period afterwards.
    const auto code = m_codes.find(static_cast<uint32_t>(codeId));
    if (code == m_codes.end())
        return nullptr;
    const auto period = code->second.periods.find(key);
    return period == code->second.periods.end() ? nullptr : &period->second;
}

const CKLineData::Period* CKLineData::FindPeriod(int32_t codeId, uint32_t key) const
{
    // The other overload only searches, so casting const away changes nothing.
    return const_cast<CKLineData*>(this)->FindPeriod(codeId, key);
}

void CKLineData::RemovePeriod(int32_t codeId, uint32_t key)
{
    const auto code = m_codes.find(static_cast<uint32_t>(codeId));
    if (code == m_codes.end())
        return;
    // The code record goes with its last period, and its lastUse stamp with it. Later reads then
    // treat the code as unknown.
    code->second.periods.erase(key);
    if (code->second.periods.empty())
        m_codes.erase(code);
}

// ---- requests ----

void CKLineData::RequestMissingBars(int32_t codeId, uint32_t marketKey, uint32_t kind, uint32_t pos, int num,
                                    uint32_t n, const RequestIds* ids, uint32_t newestReceived)
{
    // Turns a window (position, signed bar count, period) into a request for base bars. The sign
    // of the count gives the direction and is kept; the magnitude is enlarged, converted to base
    // bars and clamped. GetOneKLine calls this both with and without m_lock held.
    if (m_requests == nullptr)
        return;
    // A previousId of 0 means there is no earlier request to withdraw. The cancel goes out before
    // the new request, under the same market and code.
    if (ids != nullptr && ids->previousId != 0)
        m_requests->CancelRequest({marketKey, static_cast<uint32_t>(codeId), ids->previousId});

    uint32_t start = pos;
    int64_t count = 0;
    // Backwards the window gets 30 bars more: num = -200 gives -230. For kMinute15 that is 230 * 3
    // = 690 bars of five minutes, sent as -690.
    if (num <= 0) {
        count = static_cast<int64_t>(num) - 30;
    } else {
        // Forwards it gets 100 bars more and starts 100 periods earlier, so that older bars come
        // along. For kDay that moves the start back 8640000 seconds. The product is made in 64
        // bits because a long period times 100 may exceed 32 bits.
        count = static_cast<int64_t>(num) + 100;
        const uint64_t back = 100ull * PeriodSeconds(n, kind);
        if (kind >= 1 && kind <= 35)
            start = back < pos ? pos - static_cast<uint32_t>(back) : 0;  // never wraps into the future
    }
    // Kinds outside 2 to 17 count as their own base. The caller has already mapped kinds 36 to 38
    // to 16 or 17, so they are converted too.
    const int64_t perBar = (kind >= 2 && kind <= 17) ? BaseBarsPerBar(n, kind) : 1;
    // Clamped before the sign: kept in 16 bits the count would wrap.
    const int64_t magnitude = std::min<int64_t>(std::max<int64_t>(500, (count < 0 ? -count : count) * perBar),
                                                kMaxRequestCount);
    // A start of 0 stands for the newest bars and becomes a time 500 seconds ahead of the market
    // clock.
    if (start == 0)
        start = GetMarketTimeNow() + 500;

    protocol::market::KLineRequest request;
    request.requestId = ids != nullptr ? ids->newId : 0;
    request.marketKey = marketKey;
    request.codeId = static_cast<uint32_t>(codeId);
    request.startTime = start;
    request.count = static_cast<int16_t>(count < 0 ? -magnitude : magnitude);
    // The server is asked for the base kind; longer periods are folded here when they are read.
    request.kind = BaseKindOf(kind);
    request.newestReceived = newestReceived;
    m_requests->RequestKLine(request);
}

// ---- reading a window ----

bool CKLineData::GetOneKLine(int32_t codeId, uint32_t kind, uint32_t pos, int num, KLineBuffer& buffer,
                             RequestIds* ids, uint8_t ask, uint32_t n, int noRefresh, uint8_t align)
{
    // Finds the bar at pos and copies the window around it: num > 0 reads forward from pos,
    // otherwise |num| bars ending at pos, and pos = 0 means the newest bar. With ask set, missing
    // bars are requested as well. False means there is no window now, though a request may be on
    // its way.
    if (ask) {
        WriteLog(4, "CKLineData::GetOneKLine(), ID:%d, kind:%d, pos:%d, num:%d", codeId, static_cast<int>(kind),
                 static_cast<int>(pos), num);
        if (!align) {
            const BarsFetchingRecord record{codeId, pos, num > 0 ? 1 : -1};
            NotifyObserversWithPayload(platform::notice::BarsFetching, [record] {
                return std::make_unique<platform::ValuePayload<BarsFetchingRecord>>(record);
            });
        }
    }
    // Must run before the alignment and the key. Kind 36 becomes 16 with n = 3, stored under
    // PeriodKey 3 * 65536 + 16 = 196624; under 36 nothing would be found.
    MapKind(kind, n);
    if (align && kind >= 1 && kind <= 17)
        pos = BarStartTime(pos, n, kind);

    SymbolInfo info;
    if (!GetData()->Dict().GetSymbolInfo(codeId, info))
        return false;
    buffer.name = info.name;
    buffer.codeText = info.code;
    buffer.marketKey[0] = info.market[0];
    buffer.marketKey[1] = info.market[1];
    buffer.marketKey[2] = info.market[2];
    buffer.marketKey[3] = 0;
    const uint32_t marketKey = info.MarketKey();
    const bool composite = IsCompositeKind(kind);
    const uint32_t key = composite ? PeriodKey(kind, n) : kind;

    bool requested = false;
    size_t anchor = 0;
    uint32_t newestReceived = 0;
    int total = 0;
    const int wanted = num < 0 ? -num : num;
    {
        // The lock covers the search and the copy. The scan for the extremes further down works on
        // the caller's own copy and needs no lock.
        CMySingleLock lock(&m_lock);
        buffer.windowStart = 0;
        buffer.oldestIndex = 0;
        buffer.maxVolume = 0.0f;
        const auto codeIt = m_codes.find(static_cast<uint32_t>(codeId));
        if (codeIt == m_codes.end()) {
            if (ask)
                RequestMissingBars(codeId, marketKey, kind, pos, num, n, ids, 0);
            return false;
        }
        Code& code = codeIt->second;
        // Folding runs before the period is looked up, because it is what creates the composite
        // period and brings it up to date with the base bars.
        if (composite)
            BuildComposite(code, kind, n);
        code.lastUse = GetMarketTimeNow();
        const auto periodIt = code.periods.find(key);
        if (periodIt == code.periods.end()) {
            if (ask)
                RequestMissingBars(codeId, marketKey, kind, pos, num, n, ids, 0);
            return false;
        }
        const Period& period = periodIt->second;
        const std::vector<KLineItem>& bars = period.bars;
        // Copied out since it is used again after the lock is released, when period may no longer
        // exist.
        newestReceived = period.newestReceived;

        // Reading the newest bars asks for a refresh even when bars are stored, unless noRefresh
        // is 1. Nothing lies after the newest bar, so a forward window ends here without a result.
        if (pos == 0) {
            if (ask && noRefresh != 1) {
                RequestMissingBars(codeId, marketKey, kind, 0, num, n, ids, period.newestReceived);
                requested = true;
            }
            if (num > 0 || bars.empty())
                return false;
            anchor = bars.size() - 1;
        } else {
            // The bar must match pos exactly. Without align a miss ends the read once the request
            // is out.
            auto it = std::lower_bound(bars.begin(), bars.end(), pos, ByTime);
            if (it == bars.end() || it->time != pos) {
                if (ask) {
                    RequestMissingBars(codeId, marketKey, kind, pos, num, n, ids, 0);
                    requested = true;
                }
                if (!align)
                    return false;
                const uint32_t step = PeriodSeconds(n, kind);
                bool found = false;
                // Looks for a bar later than pos with growing strides: 1, 2, 3, 8, 10, 18, 21, 32
                // and 36 periods on. For kMinute5 the fourth try is pos + 2400 seconds. The first
                // exact hit becomes the anchor; a probe beyond 32 bits ends the search.
                for (uint32_t i = 1; i <= 9 && !found; ++i) {
                    const uint64_t probe = pos + static_cast<uint64_t>(i * std::max(1u, i / 2)) * step;
                    if (probe > UINT32_MAX)
                        break;
                    it = std::lower_bound(bars.begin(), bars.end(), static_cast<uint32_t>(probe), ByTime);
                    found = it != bars.end() && it->time == probe;
                }
                if (!found)
                    return false;
            }
            anchor = static_cast<size_t>(it - bars.begin());
        }

        // The buffer is sized for the whole period plus the history in front, so either direction
        // fits, and it is replaced only when too small. The one extra slot keeps out[windowStart]
        // inside the array when num is 0, as windowStart then equals total. Byte-wise filling and
        // copying rely on KLineItem being trivially copyable.
        total = static_cast<int>(bars.size()) + kWindowHistory;
        if (buffer.capacity < total) {
            buffer.bars.reset(new KLineItem[static_cast<size_t>(total) + 1]);
            std::memset(static_cast<void*>(buffer.bars.get()), 0xFF, sizeof(KLineItem) * (static_cast<size_t>(total) + 1));
            buffer.capacity = total;
        }
        KLineItem* out = buffer.bars.get();
        if (num <= 0) {
            // A backward window is placed against the end of the buffer, with up to kWindowHistory
            // older bars before it. With 1000 bars, the anchor at the last one and 200 wanted, the
            // window takes slots total - 200 to total - 1. Near the start of the data, anchor + 1
            // limits the copy.
            const size_t most = std::min<size_t>(static_cast<size_t>(wanted) + kWindowHistory, anchor + 1);
            std::memcpy(static_cast<void*>(out + total - most), &bars[anchor + 1 - most], most * sizeof(KLineItem));
            const int copied = static_cast<int>(most);
            buffer.copied = copied;
            buffer.count = std::min(copied, wanted);
            buffer.windowStart = total - buffer.count;
            buffer.oldestIndex = total - copied;
            buffer.reachesNewest = bars[anchor].time == bars.back().time ? 1 : 0;
        } else {
            // A forward window starts at slot kWindowHistory and stops at the newest bar, so it
            // may hold fewer bars than wanted.
            const size_t forward = std::min<size_t>(static_cast<size_t>(wanted), bars.size() - anchor);
            std::memcpy(static_cast<void*>(out + kWindowHistory), &bars[anchor], forward * sizeof(KLineItem));
            const size_t down = std::min<size_t>(kWindowHistory, anchor + 1);
            std::memcpy(static_cast<void*>(out + kWindowHistory - down), &bars[anchor + 1 - down],
                        down * sizeof(KLineItem));
            buffer.windowStart = kWindowHistory;
            buffer.count = static_cast<int>(forward);
            buffer.copied = static_cast<int>(forward + down);
            buffer.oldestIndex = kWindowHistory - static_cast<int>(down);
            buffer.reachesNewest = bars[anchor + forward - 1].time == bars.back().time ? 1 : 0;
        }
    }

    // The extremes cover the window alone, not the history before it. An empty window leaves the
    // starting values 0 and 1000000.
    KLineItem* out = buffer.bars.get();
    buffer.maxPrice = 0.0f;
    buffer.minPrice = 1000000.0f;
    buffer.maxAmount = 0.0f;
    for (int i = buffer.windowStart; i < buffer.windowStart + buffer.count; ++i) {
        const KLineItem& bar = out[i];
        buffer.maxPrice = std::max({buffer.maxPrice, bar.high, bar.close});
        buffer.minPrice = std::min({buffer.minPrice, bar.low, bar.close});
        buffer.maxVolume = std::max(buffer.maxVolume, bar.volume);
        buffer.maxAmount = std::max(buffer.maxAmount, bar.amount);
    }
    buffer.firstTime = out[buffer.windowStart].time;

    // A window that came out short asks for more, unless this call has already sent a request.
    // This also applies when noRefresh held back the refresh above.
    if (buffer.count < wanted && ask && !requested) {
        uint32_t position = 0;
        if (num <= 0) {
            position = out[buffer.oldestIndex].time;
        } else {
            // Forward, the request starts at the last bar copied, or at the last time the server
            // delivered if that is earlier, so that bars known only from quotes are fetched too.
            position = out[kWindowHistory + buffer.count - 1].time;
            if (newestReceived < position)
                position = newestReceived;
        }
        RequestMissingBars(codeId, marketKey, kind, position, num, n, ids, 0);
    }
    return true;
}

// ---- receiving bars ----

bool CKLineData::OnRecvKLine(int32_t codeId, int kind, const uint8_t* block, size_t size)
{
    // Checks the block, sorts its records by time and merges them into the period. A refused block
    // leaves the stored bars untouched.
    if (block == nullptr || size < kBlockHead)
        return false;
    const auto blockCode = ReadLe<int32_t>(block);
    const auto blockKind = ReadLe<int32_t>(block + 4);
    const auto order = ReadLe<uint32_t>(block + 8);
    const auto count = ReadLe<uint32_t>(block + 12);
    // The count is compared by division, so a huge value can't overflow a product. A block of 72
    // bytes has room for (72 - 16) / 28 = 2 records.
    if (blockCode != codeId || blockKind != kind || (order != 0 && order != 1) ||
        count > (size - kBlockHead) / kBarRecordSize || kind <= 0) {
        WriteLog(1, "bar block refused: code %d/%d kind %d/%d order %u count %u size %zu", codeId, blockCode, kind,
                 blockKind, order, count, size);
        return false;
    }

    // The batch in time order; within one time the later record wins, as
    // records are applied in the order they came.
    struct Incoming {
        KLineItem bar;
        // The record's place in the block, kept because sorting loses it; the newest record is
        // recognised by it afterwards.
        uint32_t sequence;
    };
    std::vector<Incoming> incoming;
    incoming.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* r = block + kBlockHead + static_cast<size_t>(i) * kBarRecordSize;
        KLineItem bar;
        bar.time = ReadLe<uint32_t>(r);
        if (bar.time == 0)
            continue;  // a time-0 record names no bar
        bar.open = ReadLe<float>(r + 4);
        bar.high = ReadLe<float>(r + 8);
        bar.low = ReadLe<float>(r + 12);
        bar.close = ReadLe<float>(r + 16);
        bar.volume = ReadLe<float>(r + 20);
        bar.amount = ReadLe<float>(r + 24);
        incoming.push_back({bar, i});
    }
    // The newest record of the batch: the last with order 0, the first with order 1.
    const uint32_t newestSequence = incoming.empty() ? UINT32_MAX
                                    : order == 0     ? incoming.back().sequence
                                                     : incoming.front().sequence;
    // The sort must be stable: records of equal time keep their order of arrival, on which the
    // rule that the later one wins depends.
    std::stable_sort(incoming.begin(), incoming.end(),
                     [](const Incoming& a, const Incoming& b) { return a.bar.time < b.bar.time; });

    {
        CMySingleLock lock(&m_lock);
        // Room is made only for a code not yet stored, and before it is added, so the new record
        // can't be the one dropped.
        if (m_codes.find(static_cast<uint32_t>(codeId)) == m_codes.end())
            DropLeastRecentCode(m_codes, kMaxCodes);
        Code& code = AddCode(codeId);
        uint32_t now = GetMarketTimeNow();
        // With kline8Hour set the stamp lies 28800 seconds earlier, held at 0 so that it can't
        // wrap to a huge time.
        if (GetDataSettings().kline8Hour)
            now = now > kEightHours ? now - kEightHours : 0;
        code.lastUse = now;
        Period& period = code.periods[static_cast<uint32_t>(kind)];
        // A block may change bars anywhere in the history, so composites folded earlier can't be
        // resumed from their marks.
        ResetComposites(code);

        auto apply = [newestSequence](KLineItem& stored, const Incoming& in) {
            const KLineItem& r = in.bar;
            // The batch's newest record may lag behind the quotes already folded into a live bar.
            // The wider high and low and the quotes' close are therefore kept: with a stored high
            // of 10.5 and a record high of 10.3, 10.5 stays. Open, volume and amount come from the
            // server. In other cases the record replaces the prices outright.
            if (stored.live != 0 && in.sequence == newestSequence) {
                stored.open = r.open;
                stored.high = std::max(stored.high, r.high);
                stored.low = std::min(stored.low, r.low);
                stored.volume = r.volume;
            } else {
                stored.time = r.time;
                stored.open = r.open;
                stored.high = r.high;
                stored.low = r.low;
                stored.close = r.close;
                stored.volume = r.volume;
            }
            stored.amount = r.amount;
            stored.live = 0;
            stored.extra = VolumeToInt32(r.volume);
        };

        std::vector<KLineItem>& bars = period.bars;
        // A batch wholly after the stored bars is appended. Records of equal time fall on one bar,
        // since a new one is added only when the time changes.
        if (!incoming.empty() && (bars.empty() || incoming.front().bar.time > bars.back().time)) {
            for (const Incoming& in : incoming) {
                if (bars.empty() || bars.back().time != in.bar.time)
                    bars.push_back(FreshBar());
                apply(bars.back(), in);
            }
        } else if (!incoming.empty()) {
            std::vector<KLineItem> merged;
            merged.reserve(bars.size() + incoming.size());
            size_t i = 0;
            for (const Incoming& in : incoming) {
                // Otherwise two sorted runs are merged in one pass: older stored bars are copied
                // first, and a stored bar of equal time is taken over before the record is
                // applied, so that its live state still counts. What remains of the stored bars
                // follows at the end.
                while (i < bars.size() && bars[i].time < in.bar.time)
                    merged.push_back(bars[i++]);
                if (merged.empty() || merged.back().time != in.bar.time) {
                    if (i < bars.size() && bars[i].time == in.bar.time)
                        merged.push_back(bars[i++]);
                    else
                        merged.push_back(FreshBar());
                }
                apply(merged.back(), in);
            }
            merged.insert(merged.end(), bars.begin() + static_cast<std::ptrdiff_t>(i), bars.end());
            bars.swap(merged);
        }
        if (!incoming.empty()) {
            // Found by sequence, as the sort may have moved the newest record away from the ends.
            for (const Incoming& in : incoming) {
                if (in.sequence == newestSequence)
                    period.newestReceived = in.bar.time;
            }
            NoteFormulaBarsChanged();
        }
        // Both notices go out with m_lock held, and also for a block without usable records.
        NotifyObservers(platform::notice::BarsReceived, codeId);
        GetData()->MarketData().NotifyObservers(platform::notice::DataReplaced, -1);
    }
    return true;
}

// ---- composites ----

void CKLineData::BuildComposite(Code& code, uint32_t kind, uint32_t n)
{
    // Folds the base bars of one period into longer bars. A base bar opens a group or is added to
    // it, and closes() decides from the next bar whether the group ends. The marks firstComposite
    // and settledComposite let a later call skip what is already final. The caller holds m_lock.
    const uint32_t baseKind = BaseKindOf(kind);
    if (baseKind == kind)
        return;
    const auto baseIt = code.periods.find(baseKind);
    if (baseIt == code.periods.end())
        return;
    const Period& base = baseIt->second;
    // This may insert into periods while base still refers to another entry, so the container must
    // keep references valid as it grows.
    Period& comp = code.periods[PeriodKey(kind, n)];
    std::vector<KLineItem>& out = comp.bars;
    // These kinds carry the time of their last base bar. A week folded on Wednesday has
    // Wednesday's time and on Thursday gets a new one, so without this the old bar would stay
    // beside it. Minute and hour kinds end on a rounded time and are overwritten in place.
    if ((kind == kWeek || kind == kMonth || kind == kYear || kind == kDaysN) && !out.empty())
        out.pop_back();  // may be incomplete
    comp.newestReceived = base.newestReceived;

    // Resume point: base bars up to the composite bar two before the settled
    // one are already folded; when the marks are unset everything is folded.
    const std::vector<KLineItem>& in = base.bars;
    // Set to the end, the skip never takes effect, since the loop stops before that index.
    size_t skipFrom = in.size();
    size_t skipTo = in.size();
    if (comp.firstComposite != 0 && comp.settledComposite != 0) {
        // Say 15-minute bars have the first mark at 9000 and the settled one at 13500. The
        // threshold is two bars back, 11700, so folding runs through base bar 9000, jumps over
        // 9300 to 11700 and goes on at 12000. With fewer than two bars before the settled one
        // everything is folded.
        auto settled = std::lower_bound(out.begin(), out.end(), comp.settledComposite, ByTime);
        if (settled != out.end() && settled->time == comp.settledComposite && settled - out.begin() >= 2) {
            const uint32_t threshold = (settled - 2)->time;
            skipFrom = static_cast<size_t>(std::upper_bound(in.begin(), in.end(), comp.firstComposite,
                                                            [](uint32_t t, const KLineItem& b) { return t < b.time; }) -
                                           in.begin());
            skipTo = static_cast<size_t>(std::upper_bound(in.begin(), in.end(), threshold,
                                                          [](uint32_t t, const KLineItem& b) { return t < b.time; }) -
                                         in.begin());
            if (skipTo < skipFrom)
                skipTo = skipFrom;
        }
    }

    // Appends in the usual case. A bar refolded after a resume replaces the one with the same
    // time, and a missing one is inserted, which keeps the vector sorted.
    auto store = [&out](const KLineItem& bar) {
        if (out.empty() || out.back().time < bar.time) {
            out.push_back(bar);
            return;
        }
        auto it = std::lower_bound(out.begin(), out.end(), bar.time, ByTime);
        if (it != out.end() && it->time == bar.time)
            *it = bar;
        else
            out.insert(it, bar);
    };

    KLineItem current;
    bool open = false;
    bool allSettled = true;       // every base bar so far is as the server sent it
    bool currentFromServer = true;
    uint32_t anchor = 0;
    uint32_t firstBuilt = 0;
    uint32_t lastSettled = 0;
    uint32_t beforeLastSettled = 0;

    auto closes = [&](const KLineItem& b, const KLineItem* s) {
        // No next bar: the group closes as it stands, so an unfinished last bar is stored as well.
        if (s == nullptr)
            return true;
        switch (kind) {
        case kMinute15: case kMinute30: {
            const int span = kind == kMinute15 ? 15 : 30;
            // A group ends on a full quarter or half hour, or earlier when bars are missing. With
            // the anchor at 9000, a bar at 9600 and the next at 10200, 20 minutes exceed 15 and
            // the group closes.
            return GetLocalMinute(b.time) % span == 0 || (s->time - anchor) / 60 > static_cast<uint32_t>(span);
        }
        case kMinutesN:
            // The N kinds count from 1970 in UTC, not in local minutes; n must be at least 1 here.
            return (b.time / 60) % n == 0 || (s->time - anchor) / 60 > n;
        case kHoursN:
            return (b.time / 3600) % n == 0 || (s->time - anchor) / 3600 > n;
        case kDaysN:
            // Day bars carry the start of their day: the bar N days on opens the next group.
            return (s->time - anchor) / 86400 >= n;
        case kWeek: {
            // A new week when the next bar lies past this week's Saturday,
            // also after a week without bars.
            const int64_t shift = GetDataTimeShift();
            const int64_t dayB = (static_cast<int64_t>(b.time) + shift) / 86400;
            const int64_t dayS = (static_cast<int64_t>(s->time) + shift) / 86400;
            // From Friday (5) the limit is 6 - 5 = 1 day: Monday, three days on, starts a new
            // week. From Thursday the limit is 2, so Friday stays in the same week.
            return dayS - dayB > 6 - GetDataWeekday(b.time);
        }
        case kMonth:
            return GetDataMonth(s->time) != GetDataMonth(b.time);
        case kYear:
            return GetDataYear(s->time) != GetDataYear(b.time);
        default:
            return true;
        }
    };

    size_t i = 0;
    while (i < in.size()) {
        // The jump is taken only between groups; in the middle of one it would lose that group's
        // remaining bars.
        if (i == skipFrom && !open) {
            i = skipTo;
            if (i >= in.size())
                break;
        }
        const KLineItem& b = in[i];
        if (b.time == 0) {
            ++i;
            continue;
        }
        if (!open) {
            // The copy gives the group its open price, which later bars leave alone. live is set
            // because the result is folded here and not sent by the server.
            current = b;
            current.live = 1;
            currentFromServer = b.live == 0;
            // The start of the interval, not the first bar's time, so a group whose first bars are
            // missing still ends where it should. Week, month and year compare calendar fields and
            // need no anchor.
            anchor = (kind == kMinute15 || kind == kMinute30) ? BarStartTime(b.time, 0, kind)
                     : (kind == kDaysN || kind == kMinutesN || kind == kHoursN) ? BarStartTime(b.time, n, kind)
                                                                                : 0;
            open = true;
        } else {
            current.high = std::max(current.high, b.high);
            current.low = std::min(current.low, b.low);
            current.close = b.close;
            current.time = b.time;
            current.volume += b.volume;
            current.amount += b.amount;
            currentFromServer = currentFromServer && b.live == 0;
        }
        // One bar made from quotes is enough to keep this group and those after it from counting
        // as settled.
        if (b.live != 0)
            allSettled = false;
        // Bars without a time are passed over, so that closes() compares with a real next bar.
        size_t next = i + 1;
        while (next < in.size() && in[next].time == 0)
            ++next;
        const KLineItem* successor = next < in.size() ? &in[next] : nullptr;
        if (closes(b, successor)) {
            // An unfinished 15-minute bar whose last base bar is 12300 is stored under 12600, so
            // the finished one later replaces it.
            current.time = BarEndTime(current.time, n, kind);
            store(current);
            if (firstBuilt == 0)
                firstBuilt = current.time;
            // Without a successor more base bars may still join the group, so it isn't settled
            // yet.
            if (allSettled && currentFromServer && successor != nullptr) {
                beforeLastSettled = lastSettled;
                lastSettled = current.time;
            }
            open = false;
        }
        i = next;
    }

    // The first mark moves only to earlier times and the settled mark only to later ones, until
    // ResetComposites zeroes both. The settled mark takes the settled bar before the last one.
    if (firstBuilt != 0 && (comp.firstComposite == 0 || firstBuilt < comp.firstComposite))
        comp.firstComposite = firstBuilt;
    if (beforeLastSettled > comp.settledComposite)
        comp.settledComposite = beforeLastSettled;
    NoteFormulaBarsChanged();
}

// ---- bars from pushed quotes ----

void CKLineData::FoldQuote(KLineItem& bar, float price, float volume, float amount) const
{
    // The quote's volume and amount are added, not taken as totals. Open and time stay. Only the
    // newest bar changes, so the engine's kept price columns needn't be dropped.
    bar.high = std::max(bar.high, price);
    bar.low = std::min(bar.low, price);
    bar.close = price;
    bar.volume += volume;
    bar.amount += amount;
    bar.live = 1;
}

void CKLineData::StartBarFromQuote(Period& period, uint32_t time, float price, float volume, float amount) const
{
    KLineItem bar;
    bar.time = time;
    bar.open = bar.high = bar.low = bar.close = price;
    bar.volume = volume;
    bar.amount = amount;
    bar.extra = GetDataSeason();
    bar.live = 1;
    NoteFormulaBarsChanged();  // a new bar, or one replaced
    std::vector<KLineItem>& bars = period.bars;
    // A time at or before the newest bar's is placed by search: an equal time is replaced,
    // otherwise the bar goes in between, so the order holds.
    if (bars.empty() || bars.back().time < time) {
        bars.push_back(bar);
        return;
    }
    auto it = std::lower_bound(bars.begin(), bars.end(), time, ByTime);
    if (it != bars.end() && it->time == time)
        *it = bar;
    else
        bars.insert(it, bar);
}

void CKLineData::UpdateLiveBar(int32_t codeId, Code& code, uint32_t kind, uint32_t t, float price, float volume,
                               float amount, bool& dayUnknown)
{
    Period& period = code.periods[kind];
    // Points into the vector and is stale once start() has added a bar; each path therefore does a
    // single fold or a single start.
    KLineItem* newest = period.bars.empty() ? nullptr : &period.bars.back();
    auto fold = [&] { FoldQuote(*newest, price, volume, amount); };
    auto start = [&](uint32_t time) { StartBarFromQuote(period, time, price, volume, amount); };
    const uint32_t minute = FloorTo(t, 60);

    // Outside the next minute's session: a bar starts only at a session's opening minute.
    auto sessionOpening = [&](uint32_t startTime) {
        if (!IsOutsideSessions(codeId, minute + 60, 0)) {
            start(startTime);
            return;
        }
        DaySessions sessions;
        if (!GetData()->GetDaySessionTime(0, codeId, sessions))
            return;
        const int hour = GetDataHour(t);
        const int minuteOfHour = GetDataMinute(t);
        // A quote in a session's opening minute folds into a bar of that same minute or starts one
        // timed at it. If no session opens in this minute, the quote changes nothing in this
        // period.
        for (int i = 0; i < sessions.count && i < DaySessions::kMaxSessions; ++i) {
            if (sessions.sessions[i].beginHour == hour && sessions.sessions[i].beginMinute == minuteOfHour) {
                if (newest != nullptr && FloorTo(newest->time, 60) == minute)
                    fold();
                else
                    start(minute);
                return;
            }
        }
    };

    switch (kind) {
    case kMinute1:
        // Bars carry their end: a quote at 125 belongs to the bar 180. The remainder by 60 takes
        // minute 59 on to 0.
        if (newest == nullptr)
            start((t / 60 + 1) * 60);
        else if (GetLocalMinute(newest->time) == (GetLocalMinute(t) + 1) % 60)
            fold();
        else
            sessionOpening(minute + 60);
        break;
    case kMinute5: {
        // A quote at 1000 gives 1200, and one at exactly 1200 already belongs to 1500. The newest
        // bar takes the quote if its minute lies after the interval's start and not past its end.
        const uint32_t end = (t / 300 + 1) * 300;
        if (newest == nullptr) {
            start(end);
        } else {
            const uint32_t barMinute = FloorTo(newest->time, 60);
            if (barMinute > FloorTo(t, 300) && barMinute <= end)
                fold();
            else
                sessionOpening(end);
        }
        break;
    }
    case kDay: {
        int64_t shifted = t;
        int openHour = 0;
        int openMinute = 0;
        // The opening time is taken off, so quotes before it count to the day before. With an
        // opening at 22:00, a quote at 23:00 on day D becomes 01:00 of D, then moves on a day, so
        // the evening belongs to D + 1.
        if (GetData()->GetSessionOpenTime(codeId, openHour, openMinute)) {
            shifted = static_cast<int64_t>(t) - openHour * 3600 - openMinute * 60;
            if (openHour > 8)
                shifted += 86400;
        }
        // The remainder is made positive first, so a time shifted below 0 is also rounded down.
        const auto day = static_cast<uint32_t>(shifted - ((shifted % 86400) + 86400) % 86400);
        DaySessions sessions;
        // Only success matters here; the sessions aren't read. The flag makes the caller stop
        // before the 60-minute bar, which comes after the day in kLiveBaseKinds.
        if (!GetData()->GetDaySessionTimeAt(codeId, sessions, t)) {
            dayUnknown = true;
            return;
        }
        if (newest != nullptr && newest->time == day)
            fold();
        else
            start(day);
        break;
    }
    case kMinute60:
        // A quote at 4000 belongs to the bar ending at 7200. The remainder by 24 takes hour 23 on
        // to 0, and no session is checked.
        if (newest != nullptr && GetLocalHour(newest->time) == (GetLocalHour(t) + 1) % 24)
            fold();
        else
            start(FloorTo(t + 3600, 3600));
        break;
    default:
        break;
    }
}

bool CKLineData::UpdateCurrentBarFromRecord(int32_t codeId, const uint8_t* quote, size_t size)
{
    using namespace quote_offsets;
    if (quote == nullptr || size < kRecordSize)
        return false;
    const uint32_t t = ReadLe<uint32_t>(quote + kTime);
    if (t == 0 || t == UINT32_MAX)
        return true;  // such a quote moves no bar
    const float price = ReadLe<float>(quote + kLastPrice);
    const float volume = ReadLe<float>(quote + kCurrentVolume);
    float amount = 0.0f;
    // Where the amount sits depends on the market category; for other categories it stays 0 and
    // the bar's amount doesn't grow.
    switch (quote[kMarketCategory]) {
    case 1: amount = ReadLe<float>(quote + kAmountKind1); break;
    case 2: amount = ReadLe<float>(quote + kAmountKind2); break;
    case 3: amount = ReadLe<float>(quote + kAmountKind3); break;
    default: break;
    }

    CMySingleLock lock(&m_lock);
    Code& code = AddCode(codeId);  // no dropping on the quote path
    bool dayUnknown = false;
    // Composite periods aren't touched here. The next GetOneKLine folds them again from these base
    // bars.
    for (uint32_t kind : kLiveBaseKinds) {
        code.lastUse = GetMarketTimeNow();
        UpdateLiveBar(codeId, code, kind, t, price, volume, amount, dayUnknown);
        if (dayUnknown)
            return true;  // neither the day nor the 60-minute bar, and no notice
    }
    NotifyObservers(platform::notice::LatestBarUpdated, codeId);
    return true;
}

// ---- other reads and clearing ----

void CKLineData::ClearData(int32_t codeId, uint32_t kind, uint32_t n)
{
    MapKind(kind, n);
    uint32_t sentKind = kind;
    {
        CMySingleLock lock(&m_lock);
        // The base period goes too, or the next read would fold the same bars into the composite
        // again. The request names the base kind, matching what is asked of the server.
        if (IsCompositeKind(kind)) {
            sentKind = BaseKindOf(kind);
            RemovePeriod(codeId, sentKind);
            RemovePeriod(codeId, PeriodKey(kind, n));
        } else {
            RemovePeriod(codeId, kind);
        }
    }
    // Sent after the lock is released.
    if (m_requests != nullptr)
        m_requests->ClearData({0, sentKind, static_cast<uint32_t>(codeId)});
}

int CKLineData::GetBarCountBetween(int32_t codeId, uint32_t kind, uint32_t t1, uint32_t t2, uint32_t n)
{
    MapKind(kind, n);
    CMySingleLock lock(&m_lock);
    // With n = 0 the key equals the kind itself, which is how base periods are stored. Composites
    // are read as last folded; nothing is folded here.
    const Period* period = FindPeriod(codeId, PeriodKey(kind, n));
    if (period == nullptr)
        return -1;
    const auto& bars = period->bars;
    const auto a = std::lower_bound(bars.begin(), bars.end(), t1, ByTime);
    const auto b = std::lower_bound(bars.begin(), bars.end(), t2, ByTime);
    if (a == bars.end() || a->time != t1 || b == bars.end() || b->time != t2)
        return -1;
    // Bars at index 10 and 14 give 4; the result is negative when t2 lies before t1.
    return static_cast<int>(b - a);
}

uint32_t CKLineData::GetBarTimeByOffset(int32_t codeId, uint32_t kind, uint32_t t, int offset, uint32_t n)
{
    MapKind(kind, n);
    CMySingleLock lock(&m_lock);
    const Period* period = FindPeriod(codeId, PeriodKey(kind, n));
    if (period == nullptr)
        return t;
    const auto& bars = period->bars;
    const auto it = std::lower_bound(bars.begin(), bars.end(), t, ByTime);
    if (it == bars.end() || it->time != t)
        return t;
    const auto at = static_cast<int64_t>(it - bars.begin());
    // The target is held inside the stored bars: from index 1 with offset -3 it is 0. The sum is
    // made in 64 bits, so a large offset can't overflow.
    const int64_t target = std::clamp<int64_t>(at + offset, 0, static_cast<int64_t>(bars.size()) - 1);
    return bars[static_cast<size_t>(target)].time;
}

bool CKLineData::GetMarkTimes(int32_t codeId, std::vector<uint32_t>& times) const
{
    CMySingleLock lock(&m_lock);
    const auto it = m_marks.find(codeId);
    // Without marks the caller's vector keeps its old content.
    if (it == m_marks.end() || it->second.empty())
        return false;
    times.assign(it->second.begin(), it->second.end());
    return true;
}

// ---- formulas ----
// The lists are the engine's and guarded by its own lock; the bar lock is
// not held across them (loading and saving tell the user).

void CKLineData::AddFormular(std::unique_ptr<CFormularContent> formula)
{
    // The engine takes the record out of the pointer. Without an engine it is destroyed on return.
    if (IKLineFormulas* f = RegisteredKLineFormulas())
        f->AddFormular(formula);
}

void CKLineData::AddFormularCopy(std::unique_ptr<CFormularContent> formula)
{
    if (IKLineFormulas* f = RegisteredKLineFormulas())
        f->AddFormularCopy(formula);
}

CFormularContent* CKLineData::FindFormular(const QString& name) const
{
    IKLineFormulas* f = RegisteredKLineFormulas();
    // The record stays the engine's; the caller must not delete it.
    return f != nullptr ? f->FindFormular(name) : nullptr;
}

bool CKLineData::IsFormularNameUsed(const QString& name, const CFormularContent* formula) const
{
    IKLineFormulas* f = RegisteredKLineFormulas();
    return f != nullptr && f->IsFormularNameUsed(name, formula);
}

bool CKLineData::DeleteFormular(const CFormularContent* formula)
{
    IKLineFormulas* f = RegisteredKLineFormulas();
    return f != nullptr && formula != nullptr && f->DeleteFormular(formula);
}

CFormularContent* CKLineData::GetFirstUsableFormular() const
{
    IKLineFormulas* f = RegisteredKLineFormulas();
    return f != nullptr ? f->GetFirstUsableFormular() : nullptr;
}

bool CKLineData::SearchFormulars(const QString& text, std::vector<FormulaNameText>& results) const
{
    // Without an engine results stays as it was, and the answer is still true.
    if (IKLineFormulas* f = RegisteredKLineFormulas())
        f->SearchFormulars(text, results);
    return true;
}

void CKLineData::ForEachFormular(const std::function<void(CFormularContent&)>& fn) const
{
    if (IKLineFormulas* f = RegisteredKLineFormulas())
        f->ForEachFormular(fn);
}

void CKLineData::ForEachFormularCopy(const std::function<void(const CFormularContent&)>& fn) const
{
    if (IKLineFormulas* f = RegisteredKLineFormulas())
        f->ForEachFormularCopy(fn);
}

bool CKLineData::ComputeFormular(const QString& name, const KLineItem* bars, uint32_t kind, int firstValid,
                                 int count, int start, IndicatorLines& result) const
{
    IKLineFormulas* f = RegisteredKLineFormulas();
    // The bars are the caller's and are read without the bar lock, so they must stay in place
    // during the call.
    if (f == nullptr || bars == nullptr)
        return false;
    return f->ComputeFormular(name, bars, kind, firstValid, count, start, result);
}

void CKLineData::NoteFormulaBarsChanged() const
{
    // The callers in this store hold m_lock, so the engine's BarsChanged runs inside it and must
    // not wait for a thread that needs the bars.
    if (IKLineFormulas* f = RegisteredKLineFormulas())
        f->BarsChanged();
}

size_t CKLineData::CodeCount() const
{
    CMySingleLock lock(&m_lock);
    return m_codes.size();
}

std::vector<KLineItem> CKLineData::StoredBars(int32_t codeId, uint32_t kind, uint32_t n) const
{
    MapKind(kind, n);
    CMySingleLock lock(&m_lock);
    const Period* period = FindPeriod(codeId, IsCompositeKind(kind) ? PeriodKey(kind, n) : kind);
    // Returns a copy, so the caller may use it without the lock.
    return period != nullptr ? period->bars : std::vector<KLineItem>{};
}

uint32_t CKLineData::LastUseOf(int32_t codeId) const
{
    CMySingleLock lock(&m_lock);
    const auto it = m_codes.find(static_cast<uint32_t>(codeId));
    return it == m_codes.end() ? 0 : it->second.lastUse;
}
