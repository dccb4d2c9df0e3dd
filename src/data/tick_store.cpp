/*
 * Keeps the ticks of each code in ascending index order and hands out windows of them. Ticks come
 * from two sources: server blocks, merged by OnRecvTick with fromQuote 0, and live quotes,
 * appended by AddQuoteTick with fromQuote 1 and the next free index until a block replaces them.
 * GetOneDetail copies a window into the caller's buffer and can request what is missing, which
 * arrives later as another block. ComputeFormular turns such a window into bars for the indicator
 * engine. m_lock guards the stored ticks, the backfill state and the formula bars.
 */
#include "data/tick_store.h"

#include "data/least_recent_code.h"
#include "app/common/common_helpers.h"
#include "app/log/log_writer.h"
#include "data/kline_store.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "data/server_clock.h"
#include "data/trade_side_link.h"
#include "platform/notice_codes.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The head holds the code at byte 0 and the record count at 4. A record holds time, price, volume,
// word and index, four bytes each.
constexpr size_t kTickBlockHead = 12;
constexpr size_t kTickRecordSize = 20;
// A bound no larger than this in size leaves its side open, so passing 0 means no limit.
constexpr float kNoBound = 1e-8f;
constexpr int kServerGap = 5;  // index gap that means ticks are missing

template <class T>
T ReadLe(const uint8_t* p)
{
    return qFromLittleEndian<T>(p);
}

// Price digits of the trade product behind the code; -1 when unknown.
int TradeDigitsOf(int32_t codeId)
{
    if (!GetData()->Dict().HasCode(codeId))
        return -1;
    // The trade side names a product by the text its code id packs, which
    // need not be the dictionary's code text.
    TradeProductInfo product;
    if (!QueryProductOfSource(CodeIdToString(codeId), product))
        return -1;
    return product.digits;
}

// Unknown digits (-1) leave the price as received.
float RoundedPrice(int digits, float price)
{
    return digits < 0 ? price : static_cast<float>(RoundPrice(digits, price));
}

}  // namespace

CDetailData::CDetailData() = default;
CDetailData::~CDetailData() = default;

void CDetailData::Clear()
{
    CMySingleLock lock(&m_lock);
    m_codes.clear();
}

// Without a request port the call does nothing, and reads go on with what is stored. A negative
// count asks for ticks older than position and a positive one for newer; null ids are sent as 0.
void CDetailData::Request(uint32_t marketKey, int32_t codeId, int32_t position, int32_t count, const RequestIds* ids,
                          uint32_t last, uint32_t first)
{
    if (m_requests == nullptr)
        return;
    m_requests->RequestTick(marketKey, codeId, position, count, ids != nullptr ? ids->previousId : 0,
                            ids != nullptr ? ids->newId : 0, last, first);
}

// A num of zero or less reads backwards and ends the window at index; a positive num starts it
// there. It returns false when the code, its ticks or that exact index is not stored, after
// requesting them if ask is set. True does not promise a full window: buffer.count tells how many
// ticks it has.
bool CDetailData::GetOneDetail(int32_t codeId, int32_t index, int num, DetailBuffer& buffer, RequestIds* ids,
                               uint8_t ask, float low, float high)
{
    if (ask)
        WriteLog(4, "CDetailData::GetOneDetail(), index:%d, num:%d,", index, num);
    // -1 stands for the newest tick, from which only a backward read makes sense.
    if (index == -1 && num >= 0) {
        WriteLog(2, "CDetailData::GetOneDetail(), Param is wrong!");
        return false;
    }
    SymbolInfo info;
    if (!GetData()->Dict().GetSymbolInfo(codeId, info))
        return false;
    buffer.name = info.name;
    buffer.codeText = info.code;
    std::memcpy(buffer.marketKey, info.market, 3);
    buffer.marketKey[3] = 0;
    const uint32_t marketKey = info.MarketKey();
    const bool hasLow = std::fabs(low) > kNoBound;
    const bool hasHigh = std::fabs(high) > kNoBound;
    auto inRange = [&](const DetailItem& d) { return (!hasLow || d.volume >= low) && (!hasHigh || d.volume <= high); };
    const int wanted = num < 0 ? -num : num;

    CMySingleLock lock(&m_lock);
    const auto codeIt = m_codes.find(static_cast<uint32_t>(codeId));
    if (codeIt == m_codes.end() || codeIt->second.ticks.empty()) {
        if (ask)
            Request(marketKey, codeId, index, num, ids, 0, 0);
        return false;
    }
    Code& code = codeIt->second;
    const std::vector<Tick>& ticks = code.ticks;
    size_t anchor = ticks.size() - 1;
    if (index != -1) {
        // The binary search relies on the ascending order that OnRecvTick and AddQuoteTick keep.
        // Only an exact hit counts; a neighbouring index is treated as missing.
        const auto it = std::lower_bound(ticks.begin(), ticks.end(), static_cast<uint32_t>(index),
                                         [](const Tick& t, uint32_t i) { return t.index < i; });
        if (it == ticks.end() || it->index != static_cast<uint32_t>(index)) {
            if (ask)
                Request(marketKey, codeId, index, num, ids, 0, 0);
            return false;
        }
        anchor = static_cast<size_t>(it - ticks.begin());
    }
    code.lastUse = GetMarketTimeNow();

    const int need = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(wanted) + 100,
                                                        static_cast<int64_t>(ticks.size()) + kForwardHistory));
    // The buffer only grows. A reused one may be larger than need, which is why the backward read
    // places its items from capacity and not from need.
    if (buffer.capacity < need) {
        buffer.items.reset(new DetailItem[static_cast<size_t>(need)]());
        buffer.capacity = need;
    }
    DetailItem* out = buffer.items.get();
    // The copy loses the mark of its source, so the loops below test fromQuote on the stored tick.
    auto put = [out](int slot, const Tick& t) {
        out[slot] = t.item;
        out[slot].fromQuote = static_cast<int32_t>(t.index);  // the buffer's last word is the index
    };

    // Fills the buffer from its end downwards, so items lie oldest to newest and the anchor side
    // ends at the last slot. With capacity 110, 10 wanted and 12 copied, slots 98 to 109 are used,
    // windowStart is 100 and oldestIndex 98; the two extra items are history below the window.
    if (num <= 0) {
        const int limit = wanted + kForwardHistory;
        int slot = buffer.capacity;
        int copied = 0;
        int toOldestServer = 0;  // items copied down to the oldest server tick copied
        uint32_t oldestServerIndex = ticks[anchor].index;
        const Tick* lastServerWalked = nullptr;
        for (size_t i = anchor + 1; i-- > 0 && copied < limit && slot > 0;) {
            const Tick& t = ticks[i];
            // Missing server ticks below: stop here and ask for them.
            if (ask && lastServerWalked != nullptr && lastServerWalked->index - t.index > kServerGap)
                break;
            // Noted before the range test, so ticks hidden by the filter do not look like a gap.
            // After server tick 100 the walk goes on at 95 and stops at 94.
            if (t.item.fromQuote == 0)
                lastServerWalked = &t;
            if (!inRange(t.item))
                continue;
            put(--slot, t);
            ++copied;
            // Quote ticks copied above a server tick are counted with it, but those below the
            // oldest server tick are not, so the request below covers them again.
            if (t.item.fromQuote == 0) {
                toOldestServer = copied;
                oldestServerIndex = t.index;
            }
        }
        buffer.copied = copied;
        buffer.count = std::min(copied, wanted);
        buffer.windowStart = buffer.capacity - buffer.count;
        buffer.oldestIndex = slot;
        if (ask) {
            // A read from the newest tick always asks, and passes the ends of the unbroken server
            // run already held. Other reads ask only for the shortfall: with 10 wanted and 6
            // copied down to server index 95, it requests -4 from 95.
            if (index == -1)
                Request(marketKey, codeId, -1, num, ids, code.newestServer, code.firstServer);
            else if (toOldestServer < wanted)
                Request(marketKey, codeId, static_cast<int32_t>(oldestServerIndex), -(wanted - toOldestServer), ids,
                        0, 0);
        } else if ((m_backfillSent == 0 && RoundToDigits(4, low) > 0.00001f) || RoundToDigits(4, high) > 0.00001f) {
            // A filtered list asks for older ticks in the background, once per oldest tick.
            const uint32_t first = ticks.front().index;
            // Index 0 is the lowest there is, so nothing older can be requested.
            if (first != m_backfillIndex && first != 0) {
                m_backfillSent = 1;
                if (toOldestServer < wanted) {
                    m_backfillIndex = first;
                    // The caller did not ask for data here, so the request takes a new number of
                    // its own instead of the caller's ids.
                    const RequestIds fresh{0, 0, QuoteRequestCounter::Next()};
                    Request(marketKey, codeId, static_cast<int32_t>(first), -(wanted - toOldestServer), &fresh, 0, 0);
                }
            }
        }
    } else {
        // The forward window starts at the fixed slot kForwardHistory, which leaves room below it
        // for older ticks.
        int up = 0;
        int toLastServer = 0;
        uint32_t lastServerIndex = ticks[anchor].index;
        for (size_t i = anchor; i < ticks.size() && up < num; ++i) {
            if (!inRange(ticks[i].item))
                continue;
            put(kForwardHistory + up, ticks[i]);
            ++up;
            if (ticks[i].item.fromQuote == 0) {
                toLastServer = up;
                lastServerIndex = ticks[i].index;
            }
        }
        int down = 0;
        for (size_t i = anchor + 1; i-- > 0 && down < kForwardHistory;) {
            if (!inRange(ticks[i].item))
                continue;
            put(kForwardHistory - 1 - down, ticks[i]);
            ++down;
        }
        // The copied items fill the slots from oldestIndex on without a hole, history first and
        // then the window; ComputeFormular depends on that.
        buffer.windowStart = kForwardHistory;
        buffer.count = up;
        buffer.copied = up + down;
        buffer.oldestIndex = kForwardHistory - down;
        // Quote ticks after the last server tick count as missing, so server data is requested for
        // them too.
        if (ask && toLastServer < num)
            Request(marketKey, codeId, static_cast<int32_t>(lastServerIndex) - 1, num - toLastServer, ids, 0, 0);
    }
    buffer.newestIndex = code.newestIndex;
    return true;
}

// Judges the block by its last record with a non-zero time. A higher index with an earlier time
// than the newest stored server tick cannot continue the stored series: with index 500 at time
// 1000 stored, a block ending in index 900 at time 400 makes it outdated. When the newest stored
// tick came from a quote the answer is false.
bool CDetailData::IsOutdated(int32_t codeId, const uint8_t* block, size_t size) const
{
    if (block == nullptr || size < kTickBlockHead)
        return false;
    // Limited to the records that fit in size, so a count that is too large cannot lead the loop
    // past the block.
    const uint32_t count = std::min<uint64_t>(ReadLe<uint32_t>(block + 4), (size - kTickBlockHead) / kTickRecordSize);
    for (uint32_t i = count; i-- > 0;) {
        const uint8_t* r = block + kTickBlockHead + static_cast<size_t>(i) * kTickRecordSize;
        const uint32_t time = ReadLe<uint32_t>(r);
        if (time == 0)
            continue;
        const uint32_t index = ReadLe<uint32_t>(r + 16);
        CMySingleLock lock(&m_lock);
        const auto it = m_codes.find(static_cast<uint32_t>(codeId));
        if (it == m_codes.end() || it->second.ticks.empty())
            return false;
        const Code& code = it->second;
        const Tick& newest = code.ticks.back();
        return code.newestIndex < index && newest.item.fromQuote == 0 && time < newest.item.time;
    }
    return false;
}

// Drops the stored ticks first when the block shows them to be outdated, so that OnRecvTick builds
// a new series instead of merging two.
bool CDetailData::ReceiveTickBlock(int32_t codeId, const uint8_t* block, size_t size)
{
    if (IsOutdated(codeId, block, size)) {
        RemoveCode(codeId);
        GetData()->NotifyObservers(platform::notice::TimesRedraw, 0);
        WriteLog(1, "DetailData OutTime DoClear ID(%d)", codeId);
    }
    return OnRecvTick(codeId, block, size);
}

bool CDetailData::OnRecvTick(int32_t codeId, const uint8_t* block, size_t size)
{
    {
        CMySingleLock lock(&m_lock);
        // Done before the block is checked, so even a refused block lets a list with a low bound
        // ask for older ticks again.
        m_backfillSent = 0;
    }
    if (block == nullptr || size < kTickBlockHead)
        return false;
    const auto blockCode = ReadLe<int32_t>(block);
    const uint32_t count = ReadLe<uint32_t>(block + 4);
    // The size is divided rather than the count multiplied, as count * 20 could wrap in 32 bits. A
    // block that fails is refused whole.
    if (blockCode != codeId || count > (size - kTickBlockHead) / kTickRecordSize) {
        WriteLog(1, "tick block refused: code %d/%d count %u size %zu", codeId, blockCode, count, size);
        return false;
    }
    // Looked up before m_lock is taken, so the store is not locked during the query to the trade
    // side.
    const int digits = TradeDigitsOf(codeId);

    CMySingleLock lock(&m_lock);
    // Room is made before the new code is inserted, so the new entry cannot be the one dropped. A
    // code already stored pushes nothing out.
    if (m_codes.find(static_cast<uint32_t>(codeId)) == m_codes.end())
        DropLeastRecentCode(m_codes, kMaxCodes);
    Code& code = m_codes[static_cast<uint32_t>(codeId)];
    code.lastUse = GetMarketTimeNow();

    std::vector<Tick> incoming;
    incoming.reserve(count);
    bool haveLast = false;
    uint32_t lastIndex = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* r = block + kTickBlockHead + static_cast<size_t>(i) * kTickRecordSize;
        Tick t{};
        t.item.time = ReadLe<uint32_t>(r);
        if (t.item.time == 0)
            continue;
        t.item.price = RoundedPrice(digits, ReadLe<float>(r + 4));
        t.item.volume = ReadLe<float>(r + 8);
        t.item.word = ReadLe<uint32_t>(r + 12);
        t.item.fromQuote = 0;
        t.index = ReadLe<uint32_t>(r + 16);
        incoming.push_back(t);
        haveLast = true;
        // This is the last used record in block order, which need not have the highest index.
        lastIndex = t.index;
    }
    if (!incoming.empty()) {
        // Later records of one index win, as they are applied in order.
        std::stable_sort(incoming.begin(), incoming.end(), [](const Tick& a, const Tick& b) { return a.index < b.index; });
        std::vector<Tick>& ticks = code.ticks;
        std::vector<Tick> merged;
        merged.reserve(ticks.size() + incoming.size());
        size_t i = 0;
        // Merges two ascending lists in one pass, with the block winning on equal indexes: stored
        // 5, 6, 7 and incoming 6, 7, 8 give 5 from the store and 6, 7, 8 from the block.
        for (const Tick& in : incoming) {
            while (i < ticks.size() && ticks[i].index < in.index)
                merged.push_back(ticks[i++]);
            if (i < ticks.size() && ticks[i].index == in.index)
                ++i;  // overwritten
            if (!merged.empty() && merged.back().index == in.index)
                merged.back() = in;
            else
                merged.push_back(in);
        }
        merged.insert(merged.end(), ticks.begin() + static_cast<std::ptrdiff_t>(i), ticks.end());
        ticks.swap(merged);

        size_t newestServerPos = ticks.size();
        for (size_t p = ticks.size(); p-- > 0;) {
            if (ticks[p].item.fromQuote == 0) {
                newestServerPos = p;
                break;
            }
        }
        if (newestServerPos < ticks.size()) {
            code.newestServer = ticks[newestServerPos].index;
            // Walks back while the indexes follow each other: server ticks 3, 4, 7, 8, 9 give
            // firstServer 7 and newestServer 9. GetOneDetail sends both with its request for the
            // newest ticks.
            size_t first = newestServerPos;
            while (first > 0 && ticks[first - 1].item.fromQuote == 0 && ticks[first - 1].index + 1 == ticks[first].index)
                --first;
            code.firstServer = ticks[first].index;
            // The block ends at the newest server tick: quote ticks above it are replaced.
            if (haveLast && code.newestServer == lastIndex)
                ticks.resize(newestServerPos + 1);
        }
        // Taken after the trim, so the next quote tick continues from what is left: with quotes 11
        // and 12 stored, a block ending at 11 replaces 11, drops 12, and the next quote becomes 12
        // again.
        code.newestIndex = ticks.back().index;
    }
    // Sent even when the block had no usable record, and with m_lock still held.
    NotifyObservers(platform::notice::TicksReceived, codeId);
    GetData()->MarketData().NotifyObservers(platform::notice::DataReplaced, -1);
    return true;
}

// Finds the price digits before the other overload takes the lock; a record that is too short
// skips the lookup.
void CDetailData::AddQuoteTick(int32_t codeId, const uint8_t* quote, size_t size)
{
    if (quote != nullptr && size >= quote_offsets::kRecordSize)
        AddQuoteTick(codeId, quote, size, TradeDigitsOf(codeId));
}

void CDetailData::AddQuoteTick(int32_t codeId, const uint8_t* quote, size_t size, int digits)
{
    using namespace quote_offsets;
    if (quote == nullptr || size < kRecordSize)
        return;
    CMySingleLock lock(&m_lock);
    const auto it = m_codes.find(static_cast<uint32_t>(codeId));
    if (it == m_codes.end()) {
        m_codes[static_cast<uint32_t>(codeId)];  // known from now on; ticks come with the first block
        return;
    }
    Code& code = it->second;
    code.lastUse = GetMarketTimeNow();
    const uint32_t time = ReadLe<uint32_t>(quote + kTime);
    // A time of 0 or all ones adds no tick, though the code still counts as used.
    if (time == 0 || time == UINT32_MAX)
        return;
    Tick t{};
    // A provisional index: a server block that brings the same one overwrites this tick in
    // OnRecvTick.
    t.index = code.newestIndex + 1;
    t.item.time = time;
    t.item.price = RoundedPrice(digits, ReadLe<float>(quote + kLastPrice));
    t.item.volume = ReadLe<float>(quote + kCurrentVolume);
    // Packs three bytes with the lowest first and leaves the top byte 0: 01 02 03 becomes
    // 0x030201.
    t.item.word = static_cast<uint32_t>(quote[kAmountKind3]) | static_cast<uint32_t>(quote[kAmountKind3 + 1]) << 8 |
                  static_cast<uint32_t>(quote[kAmountKind3 + 2]) << 16;
    t.item.fromQuote = 1;
    code.ticks.push_back(t);
    code.newestIndex = t.index;
    NotifyObservers(platform::notice::TickAppended, codeId);
}

void CDetailData::RemoveCode(int32_t codeId)
{
    CMySingleLock lock(&m_lock);
    m_codes.erase(static_cast<uint32_t>(codeId));
}

// Compares the third byte of the market key. Codes the dictionary does not know are kept.
void CDetailData::ClearKind(uint8_t kind)
{
    CMySingleLock lock(&m_lock);
    for (auto it = m_codes.begin(); it != m_codes.end();) {
        SymbolInfo info;
        const bool match = GetData()->Dict().GetSymbolInfo(static_cast<int32_t>(it->first), info) &&
                           info.market[2] == kind;
        it = match ? m_codes.erase(it) : std::next(it);
    }
}

bool CDetailData::ComputeFormular(const QString& name, const DetailBuffer& ticks, int firstValid, int count,
                                  IndicatorLines& result)
{
    // Summed in 64 bits, as two large int values could overflow before the check against capacity.
    const int64_t end = int64_t(ticks.oldestIndex) + ticks.copied;
    if (!ticks.items || ticks.oldestIndex < 0 || ticks.copied < 0 || end > ticks.capacity)
        return false;
    CMySingleLock lock(&m_lock);
    // Rounds up to a multiple of 1024 that is above end: 1000 gives 1024, and 1024 gives 2048.
    const auto wanted = static_cast<size_t>((end + 1024) / 1024 * 1024);
    if (m_formulaBars.size() < wanted)
        m_formulaBars.resize(wanted);
    // The bars hold only what this read copied: the engine must not read
    // past them.
    if (count > static_cast<int>(m_formulaBars.size()))
        return false;
    // Each bar takes the slot of its item, so firstValid and oldestIndex mean the same in both
    // arrays.
    for (int64_t i = ticks.oldestIndex; i < end; ++i) {
        const DetailItem& item = ticks.items[static_cast<size_t>(i)];
        KLineItem& bar = m_formulaBars[static_cast<size_t>(i)];
        bar = KLineItem{};
        bar.time = item.time;
        // A tick has a single price, so all four bar prices are equal.
        bar.open = bar.high = bar.low = bar.close = item.price;
        bar.volume = item.volume;
    }
    CKLineData& store = GetData()->KLineData();
    // The same bar array is refilled by each call, so its address does not show that the contents
    // changed; the store has to be told before it computes.
    store.NoteFormulaBarsChanged();
    return store.ComputeFormular(name, m_formulaBars.data(), 0, firstValid, count, ticks.oldestIndex, result);
}

size_t CDetailData::CodeCount() const
{
    CMySingleLock lock(&m_lock);
    return m_codes.size();
}

// Returns copies, so the caller can use them without the lock. Unlike the items of GetOneDetail,
// these keep fromQuote as the mark of their source. An unknown code gives an empty list.
std::vector<std::pair<uint32_t, DetailItem>> CDetailData::StoredTicks(int32_t codeId) const
{
    CMySingleLock lock(&m_lock);
    std::vector<std::pair<uint32_t, DetailItem>> out;
    const auto it = m_codes.find(static_cast<uint32_t>(codeId));
    if (it != m_codes.end()) {
        for (const Tick& t : it->second.ticks)
            out.emplace_back(t.index, t.item);
    }
    return out;
}
