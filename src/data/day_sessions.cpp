/*
 * Turns a product's trading day into sessions and converts between times and one-minute slot
 * indices. The free functions fetch the sessions through CData::GetDaySessionTimeAt and do plain
 * minute arithmetic on them. That method answers from a cache shared between threads, and on a
 * miss applies the rules in ComputeDaySessionTimeAt, which hands all but the oldest times to
 * GetDaySessionTime. ruleTime selects the rules and time is the moment being placed, so the two
 * may differ. A change to the rule inputs takes effect for cached days after DropSessionCache.
 */
#include "data/day_sessions.h"

#include "app/config/config.h"
#include "app/log/log_writer.h"
#include "app/sessions/product_sessions.h"
#include "data/data_settings.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "data/server_clock.h"

#include <algorithm>

namespace {

// Rounds down where plain division rounds towards zero: -1 / 86400 gives -1 here, so times before
// 1970 still fall in the right day.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

int BeginSeconds(const DaySession& s) { return s.beginHour * 3600 + s.beginMinute * 60; }
int EndSeconds(const DaySession& s) { return s.endHour * 3600 + s.endMinute * 60; }

// Seconds since UTC midnight of time + the data time shift.
int DataTimeOfDay(int64_t time)
{
    const int64_t t = time + GetDataTimeShift();
    // The floor keeps the result in 0..86399 even for a negative sum: -1 gives 86399.
    return static_cast<int>(t - FloorDiv(t, 86400) * 86400);
}

// Equal begin and end stand for 24 hours. The clamp stops a large value from wrapping into a
// plausible byte: hour 260 would become 4, but becomes 255, which IsValidSession refuses.
DaySession FullDayFrom(int hour, int minute)
{
    DaySession s;
    s.beginHour = s.endHour = static_cast<uint8_t>(std::clamp(hour, 0, 255));
    s.beginMinute = s.endMinute = static_cast<uint8_t>(std::clamp(minute, 0, 255));
    return s;
}

bool SessionsFor(int32_t codeId, int64_t ruleTime, DaySessions& out)
{
    return GetData()->GetDaySessionTimeAt(codeId, out, ruleTime) && out.count > 0;
}

}  // namespace

bool IsValidSession(const DaySession& s)
{
    return s.beginHour < 24 && s.endHour < 24 && s.beginMinute < 60 && s.endMinute < 60;
}

bool SessionRunsPastMidnight(const DaySession& s)
{
    return s.endHour < s.beginHour || (s.endHour == s.beginHour && s.endMinute <= s.beginMinute);
}

int GetSessionMinuteCount(const DaySession& s)
{
    if (!IsValidSession(s))
        return 0;
    // Both end minutes have a slot, hence the plus 1. For 06:00-05:00 the difference is -60, then
    // 1380 after adding a day, so the count is 1381.
    int length = (EndSeconds(s) - BeginSeconds(s)) / 60;
    if (length <= 0)
        length += 1440;
    return length + 1;
}

bool IsInSession(int64_t time, const DaySession& s)
{
    if (time == 0 || !IsValidSession(s))
        return false;
    int t = DataTimeOfDay(time);
    const int begin = BeginSeconds(s);
    int end = EndSeconds(s);
    // Time and end are both measured from the midnight before the session's begin. For
    // 22:00-05:00, 03:00 becomes 97200 and the end 104400, so it lies inside. For 09:00-12:00,
    // 08:00 becomes 115200, beyond the end at 43200, so it lies outside.
    if (t < begin)
        t += 86400;
    if (SessionRunsPastMidnight(s))
        end += 86400;
    return begin <= t && t <= end;
}

bool IsOutsideSessions(int32_t codeId, int64_t time, int64_t ruleTime)
{
    DaySessions day;
    if (!SessionsFor(codeId, ruleTime, day))
        return true;
    for (int i = 0; i < day.count; ++i)
        if (IsInSession(time, day.sessions[i]))
            return false;
    return true;
}

// Adjoining sessions share one slot: with 09:00-12:00 and 13:00-16:00, both 12:00 and 13:00 give
// 180, and 13:30 gives 30 + 181 - 1 = 210. The first session holding the time decides.
int GetMinuteIndexInDay(int32_t codeId, int64_t time, int64_t ruleTime)
{
    DaySessions day;
    if (!SessionsFor(codeId, ruleTime, day))
        return -1;
    for (int i = 0; i < day.count; ++i) {
        const DaySession& s = day.sessions[i];
        if (!IsInSession(time, s))
            continue;
        // Negative after midnight: in a 22:00-05:00 session, 03:00 gives 180 - 1320 = -1140, which
        // becomes 300.
        int minutes = DataTimeOfDay(time) / 60 - BeginSeconds(s) / 60;
        if (minutes < 0)
            minutes += 1440;
        else if (minutes == 0 && BeginSeconds(s) == EndSeconds(s))
            minutes = 1440;  // a full day's begin minute is the last slot of the day before
        if (i == 1)
            minutes += GetSessionMinuteCount(day.sessions[0]) - 1;
        else if (i > 1)
            minutes += GetSessionMinuteCount(day.sessions[0]) + GetSessionMinuteCount(day.sessions[1]) - 2;
        return minutes;
    }
    return -1;
}

// The reverse of GetMinuteIndexInDay, except that a shared slot gives the earlier session's end.
// It returns 0 for a negative or too large index, an unknown code or a bad session met on the way.
int64_t GetTimeOfMinuteIndex(int64_t date, int32_t codeId, int index, int64_t ruleTime)
{
    if (index < 0 || !GetData()->Dict().HasCode(codeId))
        return 0;
    DaySessions day;
    if (!SessionsFor(codeId, ruleTime, day))
        return 0;
    // With uptrendOneDay the slots count from the day before date, so a full day opening at 06:00
    // ends on date: index 1440 gives date - 86400 + 1800 minutes, which is 06:00 on date.
    const int64_t dayStart = GetDataSettings().uptrendOneDay ? date - 86400 : date;
    int offset = 0;
    for (int i = 0; i < day.count; ++i) {
        const DaySession& s = day.sessions[i];
        const int count = GetSessionMinuteCount(s);
        if (count == 0)
            return 0;
        if (i == 1)
            offset = GetSessionMinuteCount(day.sessions[0]) - 1;
        else if (i > 1)
            offset = GetSessionMinuteCount(day.sessions[0]) + GetSessionMinuteCount(day.sessions[1]) - 2;
        // With 09:00-12:00 and 13:00-16:00, index 200 is past the first 181 slots; in the second,
        // offset 180 leaves 20 minutes after 13:00, so 13:20.
        if (index < offset + count)
            return dayStart + int64_t{index - offset + s.beginMinute + 60 * s.beginHour} * 60;
    }
    return 0;
}

int64_t GetSessionBeginTime(int32_t codeId, int64_t time, int64_t ruleTime)
{
    DaySessions day;
    if (!SessionsFor(codeId, ruleTime, day))
        return 0;
    // The last listed session that has begun by this time of day wins, even if it has already
    // ended: 12:30 between 09:00-12:00 and 13:00-16:00 gives 09:00. A time before every begin
    // gives 0.
    const int t = DataTimeOfDay(time);
    int begin = -1;
    for (int i = 0; i < day.count; ++i) {
        if (!IsValidSession(day.sessions[i]))
            return 0;
        if (BeginSeconds(day.sessions[i]) <= t)
            begin = BeginSeconds(day.sessions[i]);
    }
    return begin < 0 ? 0 : GetLocalDayStart(time) + begin;
}

bool CData::GetDaySessionTimeAt(int32_t codeId, DaySessions& out, int64_t time)
{
    // Read before the rules are applied. If DropSessionCache runs during the computation, the
    // entry is stored with the old number and the next lookup refuses it.
    const uint64_t generation = m_sessionGeneration.load(std::memory_order_acquire);
    // One entry per product and UTC day (time 0, the rules' default day, has
    // its own): charts read several days in turn and the pushed-quote path
    // asks for the default day between dated ones.
    const uint32_t dayKey = time == 0 ? UINT32_MAX : static_cast<uint32_t>(FloorDiv(time, 86400));
    const uint64_t key = static_cast<uint64_t>(static_cast<uint32_t>(codeId)) << 32 | dayKey;
    {
        std::lock_guard lock(m_sessionCacheMutex);
        const auto it = m_sessionCache.find(key);
        // The key names a whole day, but a rule may change within it. An entry answers for its own
        // range; a time in the other part computes again and replaces it.
        if (it != m_sessionCache.end() && it->second.generation == generation && it->second.validFrom <= time &&
            time < it->second.validTo) {
            out = it->second.sessions;
            return true;
        }
    }
    CachedSessions entry;
    entry.generation = generation;
    // Starts from the caller's values because GetDaySessionTime leaves digits alone when the
    // dictionary lacks the code.
    entry.sessions = out;
    // Runs without the mutex, so two threads may compute the same entry; the later store wins.
    ComputeDaySessionTimeAt(codeId, entry.sessions, time, entry.validFrom, entry.validTo);
    out = entry.sessions;
    std::lock_guard lock(m_sessionCacheMutex);
    // The cache is emptied as a whole when full, which also sheds entries of old generations.
    if (m_sessionCache.size() >= kSessionCacheLimit)
        m_sessionCache.clear();
    m_sessionCache[key] = entry;
    return true;
}

// Applies the rules and narrows validFrom..validTo, end excluded, to the stretch around time in
// which they give the same answer.
bool CData::ComputeDaySessionTimeAt(int32_t codeId, DaySessions& out, int64_t time, int64_t& validFrom,
                                    int64_t& validTo)
{
    // The rule inputs hold for the UTC day of the time (its weekday), cut at
    // every boundary a rule compares the time with.
    if (time == 0) {
        validFrom = 0;
        validTo = 1;
    } else {
        validFrom = FloorDiv(time, 86400) * 86400;
        validTo = validFrom + 86400;
        int64_t dstStart = 0, dstEnd = 0;
        GetDaylightSavingPeriod(time, dstStart, dstEnd);
        // A bound at or before time raises the start, a later one lowers the end.
        // kOldSessionRuleLimit falls at 16:00 UTC, so on that day 10:00 gets midnight to 16:00,
        // and 17:00 gets 16:00 to midnight. A bound of 0 is not set.
        for (int64_t bound : {kOldSessionRuleLimit, int64_t{GetConfig()->m_nHistoryCutover}, dstStart, dstEnd}) {
            if (bound == 0)
                continue;
            if (bound <= time)
                validFrom = std::max(validFrom, bound);
            else
                validTo = std::min(validTo, bound);
        }
    }
    if (time != 0 && time < kOldSessionRuleLimit) {
        int hour = 0, minute = 0;
        GetSessionOpenTime(codeId, hour, minute);
        out.digits = 2;
        out.count = 1;
        out.sessions[0] = FullDayFrom(hour, minute);
        return true;
    }
    return GetDaySessionTime(time, codeId, out);
}

// The first rule that fits decides: the product's own opening time, then a full day from 21:00
// before the history cutover, then the configured summer or winter times.
bool CData::GetDaySessionTime(int64_t time, int32_t codeId, DaySessions& out)
{
    out.count = 1;
    SymbolInfo info;
    const bool known = m_dict.GetSymbolInfo(codeId, info);
    if (known)
        out.digits = info.digits;
    int hour = 0, minute = 0;
    if (GetSessionOpenTime(codeId, hour, minute)) {
        out.sessions[0] = FullDayFrom(hour, minute);
    } else {
        const CConfig& config = *GetConfig();
        const int64_t cutover = config.m_nHistoryCutover;
        if (time != 0 && cutover != 0 && time < cutover) {
            out.sessions[0] = FullDayFrom(21, 0);
        } else {
            int64_t dstStart = 0, dstEnd = 0;
            if (time != 0)
                GetDaylightSavingPeriod(time, dstStart, dstEnd);
            // The summer period excludes its end. Time 0 counts as summer and as Monday, which
            // fixes the default day's rules.
            const bool summer = time == 0 || (dstStart <= time && time < dstEnd);
            // Monday is 0, Saturday 5 and Sunday -1. Day 0 was a Thursday: (0 + 11) % 7 - 1 = 3.
            // Adding 11 also keeps the sum positive for days before 1970.
            const int weekday = time == 0 ? 0 : static_cast<int>((FloorDiv(time, 86400) % 7 + 11) % 7) - 1;
            const QString code = known ? info.code : CodeIdToString(codeId);
            int sh = 0, sm = 0, eh = 0, em = 0;
            if (summer)
                GetSummerSessionTimes(config, code, weekday, sh, sm, eh, em);
            else
                GetWinterSessionTimes(config, code, weekday, sh, sm, eh, em);
            DaySession& s = out.sessions[0];
            s.beginHour = static_cast<uint8_t>(std::clamp(sh, 0, 255));
            s.beginMinute = static_cast<uint8_t>(std::clamp(sm, 0, 255));
            s.endHour = static_cast<uint8_t>(std::clamp(eh, 0, 255));
            s.endMinute = static_cast<uint8_t>(std::clamp(em, 0, 255));
        }
    }
    // A bad session is logged but still returned and cached; the calculations refuse it through
    // IsValidSession.
    if (!IsValidSession(out.sessions[0]))
        WriteLog(1, "session of code %d out of range: %02d:%02d-%02d:%02d", codeId, out.sessions[0].beginHour,
                 out.sessions[0].beginMinute, out.sessions[0].endHour, out.sessions[0].endMinute);
    return true;
}

int CData::GetDayMinuteCount(int32_t codeId, int64_t time)
{
    DaySessions day;
    if (!GetDaySessionTimeAt(codeId, day, time) || day.count <= 0)
        return 0;
    int total = 0;
    for (int i = 0; i < day.count; ++i) {
        const int count = GetSessionMinuteCount(day.sessions[i]);
        if (count == 0)
            return 0;
        total += count;
    }
    // Each join between sessions is one slot counted twice: 181 + 181 - 1 = 361, for indices 0 to
    // 360.
    return total - (day.count - 1);
}

int64_t CData::GetDayCloseTime(int32_t codeId, int64_t date, int64_t time)
{
    DaySessions day;
    if (!GetDaySessionTimeAt(codeId, day, time) || day.count <= 0)
        return 0;
    const DaySession& last = day.sessions[day.count - 1];
    if (!IsValidSession(last))
        return 0;
    int64_t close = date + EndSeconds(last);
    // A session that begins in the morning and passes midnight closes the day after date:
    // 06:00-05:00 at 05:00 next day. One that begins at noon or later, such as 22:00-05:00, is
    // taken to end on date itself.
    if (SessionRunsPastMidnight(last) && last.beginHour < 12)
        close += 86400;
    return close;
}

// Entries stay in the map but no longer match. Call this after the rule inputs have changed: an
// entry computed between the drop and the change would carry the new number and stay in use.
void CData::DropSessionCache() { m_sessionGeneration.fetch_add(1, std::memory_order_acq_rel); }
