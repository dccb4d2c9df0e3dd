/*
 * Keeps minute points per product and trading day and turns them into chart copies and indicator
 * bars. A received block is the only thing that creates a product or day record; pushed quotes
 * extend a record that already exists, and copies fill quiet minutes up to now. Each record owns a
 * fixed array of kSlots points, of which the first `filled` are valid, and a previous close of 0
 * marks a day without points. Blocks, quotes and copies all change the records, so they work under
 * m_lock, while requests to the server side are sent before it is taken.
 */
#include "data/trend_store.h"

#include "data/least_recent_code.h"
#include "app/common/common_helpers.h"
#include "app/log/log_writer.h"
#include "data/day_sessions.h"
#include "data/kline_store.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "data/server_clock.h"
#include "platform/notice_codes.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kSlots = TrendDay::kSlots;
// Seven 4-byte fields: code, day, previous close, three words and the point count.
constexpr size_t kDayBlockHead = 28;
// Four 4-byte fields. The stored UptrendItem has 20 bytes because of `extra`, so points are read
// field by field and cannot be copied as a block.
constexpr size_t kPointSize = 16;

template <class T>
T ReadLe(const uint8_t* p)
{
    // Works on unaligned addresses and on any host byte order; the caller must have checked that
    // the bytes exist.
    return qFromLittleEndian<T>(p);
}

void CopyKey(const SymbolInfo& info, QString& name, QString& codeText, uint8_t (&key)[4])
{
    name = info.name;
    codeText = info.code;
    std::memcpy(key, info.market, 3);
    key[3] = 0;
}

int SlotOf(int32_t codeId, int64_t time) { return GetMinuteIndexInDay(codeId, time, time); }

// The slot of a time on the trading day `day`: -1 when the time lies outside
// the day's sessions or in the same minute of another day (slots repeat
// every day), or past the day's `slotCount`.
int SlotInDay(int32_t codeId, uint32_t day, int64_t time, int slotCount)
{
    const int slot = SlotOf(codeId, time);
    if (slot < 0 || slot >= slotCount)
        return -1;
    // The slot number alone fits every day, so it is turned back into a time on `day`. A point
    // stamped exactly one day late gets the same slot, but its time is 86400 past `begin` and
    // fails the 60-second window.
    const int64_t begin = GetTimeOfMinuteIndex(day, codeId, slot, day);
    return begin != 0 && time >= begin && time < begin + 60 ? slot : -1;
}

// The finite test comes in because infinity would pass the comparison and then spoil every maximum
// of the day.
bool ValidPrice(float price) { return std::isfinite(price) && price > 0.0f; }

}  // namespace

CUptrendData::CUptrendData() = default;
CUptrendData::~CUptrendData() = default;

void CUptrendData::Clear()
{
    CMySingleLock lock(&m_lock);
    m_codes.clear();
}

size_t CUptrendData::CodeCount() const
{
    CMySingleLock lock(&m_lock);
    return m_codes.size();
}

// Sends the request first, then copies what is stored already, so a caller can draw old days while
// the answer is on its way. False means that nothing was copied because the symbol, the product or
// the day is not there; the request may have gone out all the same.
bool CUptrendData::GetUptrend(int32_t codeId, uint32_t day, int num, TrendDays& days, RequestIds* ids, uint8_t ask,
                              uint8_t keepDay)
{
    // Set before the first early return, so a failed call leaves no days to read even when the
    // caller reuses its buffer.
    days.dayCount = 0;
    SymbolInfo info;
    if (!GetData()->Dict().GetSymbolInfo(codeId, info))
        return false;
    const bool today = day == 0;
    if (today)
        day = static_cast<uint32_t>(GetTradingDate(GetMarketTimeNow()));
    if (ask) {
        // The older request is cancelled even when num is 0, which sends no new one.
        if (m_requests != nullptr && ids != nullptr && ids->previousId != 0)
            m_requests->CancelRequest(info.MarketKey(), codeId, ids->previousId);
        if (today && keepDay == 0)
            day -= 86400;
        if (num != 0 && m_requests != nullptr)
            m_requests->RequestUptrend(info.MarketKey(), codeId, ids != nullptr ? ids->newId : 0, day,
                                       static_cast<int16_t>(std::clamp(num, -32767, 32767)));
    }
    // At most the ten entries of the record, whatever the caller asks.
    const int wanted = std::min(num < 0 ? -num : num, TrendDays::kMaxDays);

    CMySingleLock lock(&m_lock);
    const auto codeIt = m_codes.find(static_cast<uint32_t>(codeId));
    if (codeIt == m_codes.end())
        return false;
    Code& code = codeIt->second;
    code.lastUse = GetMarketTimeNow();
    auto dayIt = code.days.find(day);
    if (dayIt == code.days.end()) {
        // Only a query for the current day may fall back to the newest stored day; an explicitly
        // named day must be there.
        if (!today || code.days.empty())
            return false;
        dayIt = std::prev(code.days.end());
    }
    int copied = 0;
    if (num <= 0) {
        // The reverse iterator made from the element after dayIt starts at dayIt itself, so the
        // named day comes first and older ones follow. A failed copy does not advance `copied`,
        // and its entry is used again.
        for (auto it = std::make_reverse_iterator(std::next(dayIt)); it != code.days.rend() && copied < wanted; ++it)
            copied += CopyDayLocked(codeId, it->first, days.days[copied]) ? 1 : 0;
    } else {
        for (auto it = dayIt; it != code.days.end() && copied < wanted; ++it)
            copied += CopyDayLocked(codeId, it->first, days.days[copied]) ? 1 : 0;
    }
    days.dayCount = copied;
    days.maxPrice = 0.0f;
    days.minPrice = 0.0f;
    days.maxVolume = 0.0f;
    days.prevClose = 0.0f;
    for (int i = 0; i < copied; ++i) {
        const TrendDay& d = days.days[i];
        days.maxPrice = i == 0 ? d.maxPrice : std::max(days.maxPrice, d.maxPrice);
        days.minPrice = i == 0 ? d.minPrice : std::min(days.minPrice, d.minPrice);
        days.maxVolume = std::max(days.maxVolume, d.maxVolume);
    }
    // Takes the newest copied day in both directions: entry 0 when reading backward, the last
    // entry when reading forward.
    if (copied > 0)
        days.prevClose = days.days[num <= 0 ? 0 : copied - 1].prevClose;
    return true;
}

// Entry point for callers without the lock; GetUptrend holds it already and calls CopyDayLocked
// directly.
bool CUptrendData::CopyDay(int32_t codeId, uint32_t day, TrendDay& entry)
{
    CMySingleLock lock(&m_lock);
    return CopyDayLocked(codeId, day, entry);
}

// Copies one day and first brings the stored record up to the present, so it writes to the store
// as well and needs m_lock held. The points array of `entry` never shrinks: only its first
// `filled` items belong to this day, the rest may be left from an earlier copy.
bool CUptrendData::CopyDayLocked(int32_t codeId, uint32_t day, TrendDay& entry)
{
    SymbolInfo info;
    if (GetData()->Dict().GetSymbolInfo(codeId, info))
        CopyKey(info, entry.name, entry.codeText, entry.marketKey);
    entry.maxPrice = entry.minPrice = entry.maxVolume = 0.0f;
    entry.filled = 0;
    const auto codeIt = m_codes.find(static_cast<uint32_t>(codeId));
    if (codeIt == m_codes.end())
        return false;
    const auto dayIt = codeIt->second.days.find(day);
    if (dayIt == codeIt->second.days.end())
        return false;
    DayRecord& d = dayIt->second;
    entry.day = d.day;
    entry.dayWord2 = d.dayWord2;
    entry.dayWord3 = d.dayWord3;
    entry.prevClose = d.prevClose;
    // A day without a previous close still counts as copied, with its words set but `filled` at 0.
    if (d.prevClose == 0.0f)
        return true;

    UptrendItem* points = d.points.get();
    // Guarantees at least one point, since the code below reads points[d.filled - 1].
    if (d.filled <= 0) {
        points[0] = {static_cast<uint32_t>(GetTimeOfMinuteIndex(d.day, codeId, 0, d.day)), d.prevClose, d.prevClose,
                     0.0f, 0};
        d.filled = 1;
    }
    // Minutes without trades up to now repeat the last price.
    const int64_t last = points[d.filled - 1].time;
    int64_t next = static_cast<int64_t>(GetMarketTimeNow()) + 60;
    // With a last point at 10:00:00, a copy at 10:01:00 adds nothing, as 10:02:00 is not below
    // 10:02:00. One second later the fill runs up to the slot of 10:02:01.
    if (last + 120 < next) {
        // In a break the fill aims at the session begin that is returned; 0 skips it.
        if (IsOutsideSessions(codeId, next, next))
            next = GetSessionBeginTime(codeId, next, next);
        if (next != 0) {
            const int dayMinutes = GetData()->GetDayMinuteCount(codeId, d.day);
            // Three limits keep the loop inside the array and the day: the slot of `next` with -1
            // raised to 0, the array end, and the day's last minute when its length is known.
            const int lastSlot = std::min({std::max(SlotOf(codeId, next), 0), kSlots - 1,
                                           dayMinutes > 0 ? dayMinutes - 1 : kSlots - 1});
            for (int s = d.filled; s <= lastSlot; ++s) {
                const UptrendItem& prev = points[s - 1];
                points[s] = {prev.time + 60, prev.price, prev.avgPrice, 0.0f, prev.extra};
            }
            // The maximum keeps points that already reach past lastSlot.
            d.filled = std::max(d.filled, lastSlot + 1);
        }
    }
    if (entry.points.size() < static_cast<size_t>(kSlots))
        entry.points.resize(kSlots);
    std::copy(points, points + d.filled, entry.points.begin());
    entry.prevClose = d.prevClose;
    entry.maxPrice = d.maxPrice;
    entry.minPrice = d.minPrice;
    entry.maxVolume = d.maxVolume;
    entry.filled = d.filled;
    entry.dayWord1 = d.dayWord1;

    // A flat day still gets a price range to draw in.
    const float spread = entry.minPrice != 0.0f ? (entry.maxPrice - entry.minPrice) / entry.minPrice : 0.0f;
    // Only the copy's minimum is widened; the record keeps the true one. With a previous close of
    // 2, a maximum of 2.01 and a minimum of 2.00, the spread is 0.005, so the minimum becomes 2.01
    // * 0.99 = 1.9899.
    if ((entry.prevClose >= 5.0f && entry.maxPrice == entry.minPrice) ||
        (entry.prevClose >= 0.5f && entry.prevClose < 5.0f && spread < 0.01f))
        entry.minPrice = entry.maxPrice * 0.99f;
    else if (entry.prevClose < 0.5f && spread < 0.03f)
        entry.minPrice = entry.maxPrice * 0.97f;
    if (std::fabs(entry.maxVolume) < 1e-8f)
        entry.maxVolume = 1.0f;
    return true;
}

// Checks and sorts out the whole block before taking the lock, then rebuilds the day from slot 0.
// A refused block returns false and changes nothing; single bad points are only left out and
// logged.
bool CUptrendData::OnRecvUptrend(int32_t codeId, int day, const uint8_t* block, size_t size)
{
    SymbolInfo info;
    if (!GetData()->Dict().GetSymbolInfo(codeId, info))
        return false;
    if (block == nullptr || size < kDayBlockHead)
        return false;
    const auto blockCode = ReadLe<int32_t>(block);
    const auto blockDay = ReadLe<uint32_t>(block + 4);
    const uint32_t count = ReadLe<uint32_t>(block + 24);
    // Dividing the remaining size instead of multiplying the count rules out an overflow by a huge
    // count. A block of 60 bytes has room for (60 - 28) / 16 = 2 points.
    if (blockCode != codeId || blockDay != static_cast<uint32_t>(day) ||
        count > (size - kDayBlockHead) / kPointSize) {
        WriteLog(1, "trend block refused: code %d/%d day %d/%u count %u size %zu", codeId, blockCode, day, blockDay,
                 count, size);
        return false;
    }
    float prevClose = ReadLe<float>(block + 8);
    if (!std::isfinite(prevClose) || prevClose < 0.0f) {
        WriteLog(1, "trend block of code %d day %u: previous close %g, kept without points", codeId, blockDay,
                 static_cast<double>(prevClose));
        prevClose = 0.0f;
    }
    auto point = [block](uint32_t i) { return block + kDayBlockHead + static_cast<size_t>(i) * kPointSize; };

    // The points the day can show, in slot order: a point lies in the
    // minute of its slot on this day (not a day before or after), has a
    // price above 0 and finite numbers, and follows the point before.
    const int daySlots = std::clamp(GetData()->GetDayMinuteCount(codeId, blockDay), 1, kSlots);
    std::vector<std::pair<int, UptrendItem>> placed;
    placed.reserve(std::min<size_t>(count, kSlots));
    uint32_t outside = 0, disorder = 0, badValue = 0;
    // A previous close of 0 skips all points, because neither copies nor quotes use such a day.
    for (uint32_t i = 0; i < count && prevClose != 0.0f; ++i) {
        const uint8_t* r = point(i);
        const uint32_t time = ReadLe<uint32_t>(r);
        const int slot = SlotInDay(codeId, blockDay, time, daySlots);
        UptrendItem item{time, ReadLe<float>(r + 4), ReadLe<float>(r + 8), ReadLe<float>(r + 12), 0};
        if (slot < 0) {
            ++outside;
        } else if (!ValidPrice(item.price) || !ValidPrice(item.avgPrice) || !std::isfinite(item.volume) ||
                   item.volume < 0.0f) {
            ++badValue;
        } else if (!placed.empty() && slot <= placed.back().first) {
            ++disorder;
        } else {
            item.extra = VolumeToInt32(item.volume);
            placed.emplace_back(slot, item);
        }
    }
    if (outside + disorder + badValue > 0)
        WriteLog(1, "trend block of code %d day %u: %u of %u points left out (%u outside the day, %u out of order or "
                 "repeated, %u with a bad price or volume)",
                 codeId, blockDay, outside + disorder + badValue, count, outside, disorder, badValue);

    CMySingleLock lock(&m_lock);
    // Room is made before the insertion: a new entry starts with lastUse 0 and would itself look
    // like the least recently used one.
    if (m_codes.find(static_cast<uint32_t>(codeId)) == m_codes.end())
        DropLeastRecentCode(m_codes, kMaxCodes);
    Code& code = m_codes[static_cast<uint32_t>(codeId)];
    const uint32_t now = GetMarketTimeNow();
    code.lastUse = now;
    const int32_t defaultExtra = !placed.empty() ? placed.front().second.extra : IsUsStandardTime(blockDay);
    DayRecord& d = code.days[blockDay];
    // The array is allocated once per day and reused by later blocks. The 0xFF fill gives
    // untouched slots the time UINT32_MAX and NaN prices, so they cannot pass for real points.
    if (!d.points) {
        d.points.reset(new UptrendItem[kSlots]);
        std::memset(static_cast<void*>(d.points.get()), 0xFF, sizeof(UptrendItem) * kSlots);
    }
    d.day = blockDay;
    d.dayWord2 = ReadLe<uint32_t>(block + 16);
    d.dayWord3 = ReadLe<uint32_t>(block + 20);
    d.prevClose = prevClose;
    if (prevClose != 0.0f) {
        d.dayWord1 = ReadLe<uint32_t>(block + 12);
        // The last slot: the whole day once it is over, else up to now.
        int last = 0;
        const int64_t close = GetData()->GetDayCloseTime(codeId, blockDay, now);
        // A closed day is filled to its end even if trading stopped early. On an open day with
        // points up to slot 40 and the clock in slot 45, `last` is 45 and slots 41 to 45 repeat
        // the price of slot 40 with volume 0.
        if (close != 0 && close < now) {
            last = daySlots - 1;
        } else if (!placed.empty()) {
            last = placed.back().first;
            const int nowSlot = IsOutsideSessions(codeId, now, now) ? -1 : SlotInDay(codeId, blockDay, now, daySlots);
            last = std::max(last, nowSlot);
        }
        last = std::clamp(last, 0, kSlots - 1);

        // For these two category bytes the average price stays out of the day's range.
        const bool averageInRange = info.market[2] != 4 && info.market[2] != 8;
        // Starting from the previous close keeps it inside the range: with a close of 10 and
        // prices from 10.2 to 10.5, the minimum is 10.
        float maxPrice = prevClose, minPrice = prevClose, maxVolume = 0.0f;
        UptrendItem* minutes = d.points.get();
        size_t p = 0;
        for (int u = 0; u <= last; ++u) {
            UptrendItem& s = minutes[u];
            // Every placed slot is at most `last`, so each accepted point is used exactly once;
            // other slots repeat the one before, or the previous close at slot 0.
            if (p < placed.size() && placed[p].first == u) {
                s = placed[p++].second;
            } else {
                const float price = u == 0 ? prevClose : minutes[u - 1].price;
                const float average = u == 0 ? prevClose : minutes[u - 1].avgPrice;
                s = {static_cast<uint32_t>(GetTimeOfMinuteIndex(blockDay, codeId, u, blockDay)), price, average, 0.0f,
                     defaultExtra};
            }
            maxPrice = std::max(maxPrice, s.price);
            minPrice = std::min(minPrice, s.price);
            if (averageInRange) {
                maxPrice = std::max(maxPrice, s.avgPrice);
                minPrice = std::min(minPrice, s.avgPrice);
            }
            maxVolume = std::max(maxVolume, s.volume);
        }
        d.maxPrice = maxPrice;
        d.minPrice = minPrice;
        d.maxVolume = maxVolume;
        d.filled = last + 1;
    }
    // Sent once the record is complete, so that a reader woken by the notice finds the new points
    // and range.
    NotifyObservers(platform::notice::TrendReceived, codeId);
    GetData()->NotifyReloadAll();
    return true;
}

// Adds one pushed quote to the slot after its minute and refreshes the day's range. Quotes for a
// product or day without a block are dropped, as are those outside the sessions.
void CUptrendData::UpdateFromQuote(int32_t codeId, uint8_t* quote, size_t size)
{
    using namespace quote_offsets;
    if (quote == nullptr || size < kRecordSize)
        return;
    uint32_t t = ReadLe<uint32_t>(quote + kTime);
    if (t == 0 || t == UINT32_MAX)
        return;
    CMySingleLock lock(&m_lock);
    const auto codeIt = m_codes.find(static_cast<uint32_t>(codeId));
    if (codeIt == m_codes.end())
        return;
    // Set before the day is looked up, so pushed quotes keep a product recent even when their day
    // is not stored.
    codeIt->second.lastUse = GetMarketTimeNow();
    const auto dayIt = codeIt->second.days.find(static_cast<uint32_t>(GetTradingDate(t)));
    if (dayIt == codeIt->second.days.end() || IsOutsideSessions(codeId, t, t))
        return;
    DayRecord& d = dayIt->second;
    if (d.prevClose == 0.0f)
        return;
    // The last second of a session: counted in the minute before, for the bars too.
    if (IsOutsideSessions(codeId, t - t % 60 + 60, t)) {
        t -= 60;
        qToLittleEndian<uint32_t>(t, quote + kTime);
    }
    const int g = SlotOf(codeId, t);
    // Slots are stamped with the minute's end, so the quote goes one slot further. In a session
    // opening at 09:30, a quote at 09:30:20 has g = 0 and goes to slot 1, stamped 09:31:00; slot 0
    // keeps the opening point.
    const int m = g + 1;
    if (g < 0 || m >= kSlots)
        return;
    UptrendItem* minutes = d.points.get();
    const int32_t season = GetDataSeason();
    // Closes the gap below m first, because the average of slot g may be read further down and
    // copies take every slot below `filled`.
    for (int s = std::max(d.filled, 0); s < m; ++s) {
        const float price = s == 0 ? d.prevClose : minutes[s - 1].price;
        const float average = s == 0 ? d.prevClose : minutes[s - 1].avgPrice;
        minutes[s] = {static_cast<uint32_t>(GetTimeOfMinuteIndex(d.day, codeId, s, d.day)), price, average, 0.0f, season};
    }
    const float last = ReadLe<float>(quote + kLastPrice);
    const float currentVolume = ReadLe<float>(quote + kCurrentVolume);
    UptrendItem& slot = minutes[m];
    // With filled = 5 and g = 4, slot 5 is new and gets the quote's volume. That sets filled to 6,
    // so the next quote of the minute adds its volume to the slot instead.
    if (d.filled < g + 2) {
        slot.time = t - t % 60 + 60;
        slot.price = slot.avgPrice = last;
        slot.volume = currentVolume;
    } else {
        slot.price = slot.avgPrice = last;
        slot.volume += currentVolume;
    }
    const uint8_t category = quote[kMarketCategory];
    if (category >= 1 && category <= 3) {
        const float volume = ReadLe<float>(quote + 24);
        const float amount = ReadLe<float>(quote + 28);
        // The average is amount by volume, for example 2100 / 200 = 10.5. A volume that rounds to
        // 0 at four digits would divide by almost nothing, so the previous slot's average is kept.
        if (std::fabs(RoundToDigits(4, volume)) > 0.00001f)
            slot.avgPrice = amount / volume;
        else
            slot.avgPrice = minutes[g].avgPrice;
    }
    d.maxPrice = std::max({d.maxPrice, slot.price, slot.avgPrice});
    d.minPrice = std::min({d.minPrice, slot.price, slot.avgPrice});
    d.maxVolume = std::max(d.maxVolume, slot.volume);
    // `extra` depends on the source: here it is the season value, while accepted block points
    // carry their volume as an integer.
    slot.extra = season;
    d.filled = g + 2;
    NotifyObservers(platform::notice::TrendUpdated, codeId);
}

// Flattens the copied days into one run of bars and hands it to the bar store's indicator code. It
// expects the newest day at index 0, as GetUptrend copies with num <= 0.
bool CUptrendData::ComputeFormular(const QString& name, const TrendDays& days, IndicatorLines& result)
{
    if (days.dayCount < 0 || days.dayCount > TrendDays::kMaxDays)
        return false;
    // Limits the count to the points really present, since the copy comes from the caller.
    auto filledOf = [](const TrendDay& d) {
        return std::clamp(d.filled, 0, static_cast<int>(d.points.size()));
    };
    size_t total = 0;
    for (int d = 0; d < days.dayCount; ++d)
        total += static_cast<size_t>(filledOf(days.days[d]));
    if (m_formulaBars.size() < total)
        m_formulaBars.assign(total + 1, KLineItem{});
    size_t at = 0;
    // Runs backward through the entries so that bar times rise from the oldest day to the newest.
    for (int d = days.dayCount - 1; d >= 0; --d) {
        const TrendDay& day = days.days[d];
        const int filled = filledOf(day);
        for (int s = 0; s < filled; ++s) {
            const UptrendItem& p = day.points[static_cast<size_t>(s)];
            KLineItem& bar = m_formulaBars[at++];
            bar = KLineItem{};
            bar.time = p.time;
            bar.open = bar.high = bar.low = bar.close = p.price;
            bar.volume = p.volume;
        }
    }
    CKLineData& store = GetData()->KLineData();
    // The buffer is usually reused at the same address with new contents, so the store has to be
    // told before it computes.
    store.NoteFormulaBarsChanged();
    return store.ComputeFormular(name, m_formulaBars.data(), 0, 0, static_cast<int>(total), 0, result);
}

void CUptrendData::ClearData(int32_t codeId)
{
    // Called before the lock is taken, so the callback does not run under m_lock.
    if (m_requests != nullptr)
        m_requests->ClearTrend(codeId);
    CMySingleLock lock(&m_lock);
    m_codes.erase(static_cast<uint32_t>(codeId));
}
