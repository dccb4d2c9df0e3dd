/*
 * Answers requests for quotes, five-level depth, ticks, bars and intraday trends by computing
 * prices at the moment they are asked for, either from the price walk or, once an admin price path
 * has begun, from the price engine's quotes. Ticks sit on a fixed time grid inside open minutes;
 * they fold into minute bars, and those into intraday and day bars. Finished bars that no path
 * covers are cached under mutex_, and the standard periods are also written to summary files. A
 * request looks in the cache, which takes in its file on first use, computes what is missing, and
 * the bar and trend requests save afterwards.
 */
#include "server/market/market_feeds.h"

#include "server/market/bar_summary_file.h"
#include "src/platform/app_paths.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

namespace dealer::market {
namespace {

constexpr int64_t kDay = 86400;
constexpr int64_t kDateShift = 21600;  // from 18:00 UTC a time belongs to the next date
// Ties the shift to the trading date's opening minute: 86400 - 21600 is 64800 seconds, which is
// minute 1080 of the day, or 18:00. Changing one constant without the other stops the build.
static_assert(kDateShift == kDay - kTradingDateOpenMinute * 60);
// Counts intraday bars across products and periods together; IntradayBars empties the whole cache
// once it is exceeded.
constexpr std::size_t kMaxCachedBars = 2'000'000;
// A file is rewritten once this many minutes were walked for bars it lacks:
// less work than that is cheaper to redo after a restart than to write.
constexpr int64_t kSaveAfterMinutes = 10'000;
constexpr std::size_t kMaxSavedBars = 50'000;  // the newest of a product and period

// Only the standard periods are kept, so requests cannot fill the disk with
// one file per multiple.
bool KeepsPeriod(int64_t period)
{
    // Period 0 stands for day bars throughout the caches and files; the rest are bar lengths in
    // seconds.
    return period == 0 || period == 60 || period == 300 || period == 900 || period == 1800 || period == 3600;
}
// Bumped whenever the walk, the volumes or how bars are folded change.
constexpr uint64_t kSummaryRevision = 1;

// Rounds down for times before 1970 as well, where % gives a negative remainder: t = -1 with step
// 60 has r = -1, so 59 is taken off and the result is -60. The step must be positive.
int64_t FloorTo(int64_t t, int64_t step)
{
    const int64_t r = t % step;
    return t - (r < 0 ? r + step : r);
}

// A fixed bit scrambler: neighbouring inputs give unrelated outputs, and equal inputs give equal
// ones. It relies on unsigned arithmetic wrapping.
uint64_t Mix(uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Week buckets start on Monday; months and years by the date's calendar.
int64_t GroupKey(int kind, int n, int64_t date)
{
    const int64_t days = date / kDay;
    switch (kind) {
    // Day 0 was a Thursday, so adding 3 puts Mondays on multiples of 7: Sunday 4 January 1970 is
    // day 3 and gives 6 / 7 = 0, the Monday after it gives 7 / 7 = 1.
    case 6: return (days + 3) / 7;
    case 7:
    case 8: {
        // civil date from days since 1970-01-01
        const int64_t z = days + 719468;
        // An era is 400 years, or 146097 days. Years are counted from 1 March here, so the leap
        // day falls at the end of a year and needs no special case.
        const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
        const int64_t doe = z - era * 146097;
        const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
        const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
        const int64_t mp = (5 * doy + 2) / 153;
        const int64_t m = mp < 10 ? mp + 3 : mp - 9;
        // January and February belong to the March-based year before, hence the added 1. Day 0
        // gives era 4, yoe 369 and m = 1, so 369 + 1600 + 1 = 1970.
        const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
        // Twelve months per year keep month keys distinct across a year's end: December 2023 is
        // 24288 and January 2024 is 24289.
        return kind == 7 ? y * 12 + m : y;
    }
    // Groups are counted in calendar days from 1970, not from the request, so the same date falls
    // into the same group whatever the anchor. With n = 5, days 20000 to 20004 share key 4000.
    case 15: return days / std::max(1, n);
    default: return days;
    }
}

}  // namespace

// The order of the tests decides: a quote-only product gets the reference key whatever its session
// group, and the CNH test comes after the crypto, oil and index groups but before the metals.
uint32_t MarketKeyOf(const Product& p)
{
    const std::string& g = p.sessionGroup;
    if (p.quoteOnly()) return kKeyReferenceQuotes;
    if (g == "Crypto") return kKeyCrypto;
    if (g == "USOIL" || g == "UKOIL") return kKeyCrudeOil;
    if (g == "CIF" || g == "HSI" || g == "SSI" || g == "ES" || g == "YM" || g == "NQ") return kKeyIndices;
    if (p.profitCurrency == "CNH") return kKeyCnh;
    if (g == "Gold" || g == "GoldX") return kKeyPreciousMetals;
    return kKeyCurrencyPairs;
}

uint32_t CodeIdOf(const Product& p) { return wire::CodeIdFromString(QByteArray::fromStdString(p.market)); }

// Returns midnight UTC of the trading date. 18:00 plus six hours is 24:00 and so falls on the next
// date, while 17:59:59 stays on its own. The date minus kDateShift is the second the trading date
// begins.
int64_t TradingDate(int64_t utc) { return FloorTo(utc + kDateShift, kDay); }

// Ticks must be added in time order, since the first one sets the open and the latest one the
// close. The bar's own time stamp is left to the caller.
void OhlcBar::Add(int64_t tickTime, double price, double vol)
{
    if (empty()) {
        open = high = low = price;
        firstTick = tickTime;
    }
    high = std::max(high, price);
    low = std::min(low, price);
    close = price;
    volume += vol;
    amount += price * vol;
    lastTick = tickTime;
}

// The argument must cover a later stretch than this bar, as its close and last tick replace the
// ones here. An empty argument changes nothing, so closed minutes can be merged freely.
void OhlcBar::Merge(const OhlcBar& later)
{
    if (later.empty()) return;
    if (empty()) {
        // An empty bar takes over the other's prices and ticks but keeps its own stamp, so a
        // bucket stamped with its end is not restamped by its first minute.
        const int64_t stamp = time;
        *this = later;
        time = stamp;
        return;
    }
    high = std::max(high, later.high);
    low = std::min(low, later.low);
    close = later.close;
    volume += later.volume;
    amount += later.amount;
    lastTick = later.lastTick;
}

// Prices, volume and amount narrow to float and the time to 32 bits. The first and last tick times
// are not sent.
wire::BarRecord OhlcBar::ToWire() const
{
    return {static_cast<uint32_t>(time), static_cast<float>(open),   static_cast<float>(high),
            static_cast<float>(low),     static_cast<float>(close),  static_cast<float>(volume),
            static_cast<float>(amount)};
}

MarketFeeds::MarketFeeds(const ProductTable& table, const PriceEngine& prices, QString summaryFolder,
                         std::size_t minuteBytes)
    : table_(table), prices_(prices), summaryFolder_(std::move(summaryFolder)), minuteBytes_(minuteBytes)
{
    // The map points into the table's own products, and the caches use such pointers as keys too,
    // so the table must outlive this object and its products must stay where they are.
    for (const Product& p : table_.products()) byCodeId_.emplace(CodeIdOf(p), &p);
}

const Product* MarketFeeds::FindByCodeId(uint32_t codeId) const
{
    auto it = byCodeId_.find(codeId);
    return it == byCodeId_.end() ? nullptr : it->second;
}

std::vector<const Product*> MarketFeeds::ProductsOfKey(uint32_t marketKey) const
{
    std::vector<const Product*> out;
    for (const Product& p : table_.products()) {
        const uint32_t key = MarketKeyOf(p);
        if (Withdrawn(p)) continue;
        // A requested key whose low 16 bits are zero names a whole group and matches on bits 16 to
        // 23: 0x020000 would take in 0x020001. Other keys must match exactly.
        if (key == marketKey || ((marketKey & 0xFFFF) == 0 && (key & 0xFF0000) == (marketKey & 0xFF0000)))
            out.push_back(&p);
    }
    return out;
}

int64_t MarketFeeds::Origin(const Product& p) const
{
    // Products of symbol type 2 begin at their own start time, cut to the minute, but not before
    // kOrigin. Walks back in time stop here.
    return p.symbolType == 2 ? std::max(kOrigin, FloorTo(p.startTime, 60)) : kOrigin;
}

bool MarketFeeds::MinuteOpen(const Product& p, int64_t minuteStart) const
{
    return minuteStart >= Origin(p) && table_.IsOpen(p, minuteStart);
}

double MarketFeeds::TickPrice(const Product& p, int64_t tickTime) const { return prices_.QuoteAt(p, tickTime).bid; }

// Derives a volume from 1 to 9 from the product code and the tick time alone, so a tick has the
// same volume whenever it is computed and recomputed bars agree with cached ones. Because it is at
// least 1, a volume of 0 can mark a closed minute.
double MarketFeeds::TickVolume(const Product& p, int64_t tickTime)
{
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : p.code) h = (h ^ c) * 1099511628211ull;
    return static_cast<double>(1 + Mix(h ^ static_cast<uint64_t>(tickTime)) % 9);
}

// Returns 0 when there is no tick to show, which callers must test before using the result as a
// time.
int64_t MarketFeeds::LastTickAtOrBefore(const Product& p, int64_t t) const
{
    const int64_t grid = PriceEngine::GridTime(t);
    int64_t m = FloorTo(grid, 60);
    if (MinuteOpen(p, m)) return grid;
    // Back to the last open minute, at most three weeks.
    for (int i = 0; i < 21 * 1440; ++i) {
        m -= 60;
        if (m < Origin(p)) return 0;
        // The last tick of a minute lies one quote step before the minute ends.
        if (MinuteOpen(p, m)) return m + 60 - PriceEngine::kQuoteStepSeconds;
    }
    return 0;
}

OhlcBar MarketFeeds::MinuteBar(const Product& p, int64_t minuteStart) const
{
    // Goes through the price engine's quotes only if the path begins before this minute ends;
    // otherwise the cheaper walk is enough.
    return ComputeMinuteBar(p, minuteStart, !PathCovers(p, minuteStart + 60));
}

// The bar is stamped with the end of its minute. A closed minute gives a bar that has this stamp
// but no ticks. Passing walk as true is right only for minutes no path covers.
OhlcBar MarketFeeds::ComputeMinuteBar(const Product& p, int64_t minuteStart, bool walk) const
{
    OhlcBar bar;
    bar.time = minuteStart + 60;
    if (!MinuteOpen(p, minuteStart)) return bar;
    // Every tick of an open minute is a trading moment: without an admin path
    // its price is the walk's, straight away.
    for (int k = 0; k < kTicksPerMinute; ++k) {
        const int64_t t = minuteStart + k * PriceEngine::kQuoteStepSeconds;
        // The walk's price is rounded here to the product's digits; LoadSummariesLocked rounds the
        // same way when it compares saved bars with the walk.
        const double price = walk ? RoundToDigits(PriceEngine::WalkPrice(p, t), p.digits) : TickPrice(p, t);
        bar.Add(t, price, TickVolume(p, t));
    }
    return bar;
}

// The first path point is taken as the earliest. From it onwards the product counts as covered,
// even after the last point. The bound is exclusive: a path starting exactly at `until` does not
// count.
bool MarketFeeds::PathCovers(const Product& p, int64_t until) const
{
    const std::vector<PricePoint> path = prices_.PricePath(p.code);
    return !path.empty() && path.front().time < until;
}

// ---- minute bars kept once per product -----------------------------------------

std::shared_ptr<const MarketFeeds::MinuteDay> MarketFeeds::MinutesOfDay(const Product& p, int64_t dayStart,
                                                                       int upTo) const
{
    // Returns a day holding at least the first upTo minutes from dayStart. Such minutes must have
    // ended and lie before any admin path, since they are computed from the walk and kept.
    const auto key = std::make_pair(&p, dayStart);
    // A kept day is not changed once it is shared. To extend it, a copy is filled and swapped in,
    // so readers holding the older one can go on without the lock.
    auto day = std::make_shared<MinuteDay>();
    {
        std::lock_guard lock(mutex_);
        auto it = minuteDays_.find(key);
        if (it != minuteDays_.end()) {
            it->second.lastUse = ++minuteUses_;
            if (it->second.day->filled >= upTo) return it->second.day;
            *day = *it->second.day;
        }
    }
    // Walked outside the lock: another thread may fill the same minutes
    // meanwhile, and whichever copy holds more is kept.
    if (!day->minutes.empty()) day->minutes.reserve(static_cast<std::size_t>(upTo));
    // Continues after the minutes already present, so a day asked for again as time passes costs
    // just the new ones.
    for (int i = day->filled; i < upTo; ++i) {
        const OhlcBar bar = ComputeMinuteBar(p, dayStart + int64_t{i} * 60, true);
        // Closed minutes at the start of a day take no memory until an open one turns up. If
        // minute 60 is the first open one, 60 zeroed entries are put in and its bar lands at index
        // 60. A wholly closed day stores nothing but its filled count.
        if (day->minutes.empty()) {
            if (bar.empty()) continue;
            day->minutes.reserve(static_cast<std::size_t>(upTo));
            day->minutes.resize(static_cast<std::size_t>(i));
        }
        day->minutes.push_back({bar.open, bar.high, bar.low, bar.close, bar.amount, static_cast<float>(bar.volume)});
    }
    if (!day->minutes.empty()) day->minutes.resize(static_cast<std::size_t>(upTo));
    day->filled = upTo;
    std::lock_guard lock(mutex_);
    KeptMinuteDay& kept = minuteDays_[key];
    // Another thread may have stored as much or more in the meantime; its copy is returned and
    // this one dropped, so filled does not shrink.
    if (kept.day && kept.day->filled >= day->filled) return kept.day;
    // The replaced copy's bytes come off before the new ones are added, which keeps the running
    // total equal to what the map holds.
    if (kept.day) minuteBytesHeld_ -= kept.day->bytes();
    minuteBytesHeld_ += day->bytes();
    kept = {day, ++minuteUses_};
    if (minuteBytesHeld_ > minuteBytes_) ForgetMinutesLocked(key);
    return day;
}

// The caller holds mutex_. The day named by `keep`, the one just stored, is passed over even if it
// alone exceeds the budget. A reader still using a forgotten day keeps it alive through its shared
// pointer.
void MarketFeeds::ForgetMinutesLocked(const std::pair<const Product*, int64_t>& keep) const
{
    // The days used longest ago go, down to three quarters of the memory, so
    // a long scan does not sort the whole table for every day it adds.
    std::vector<std::pair<uint64_t, std::pair<const Product*, int64_t>>> byUse;
    byUse.reserve(minuteDays_.size());
    for (const auto& [key, kept] : minuteDays_)
        if (key != keep) byUse.emplace_back(kept.lastUse, key);
    std::sort(byUse.begin(), byUse.end());
    for (const auto& [use, key] : byUse) {
        if (minuteBytesHeld_ <= minuteBytes_ / 4 * 3) break;
        auto it = minuteDays_.find(key);
        minuteBytesHeld_ -= it->second.day->bytes();
        minuteDays_.erase(it);
    }
}

// Minute bars of one product, read in any order within an answer: a day's
// kept minutes are fetched once while the answer stays in that day. Minutes
// an admin path covers are walked each time.
class MarketFeeds::MinuteReader {
public:
    // Holds references to the feeds and the product, so it must not outlive the request it serves.
    // The path's start is read once here, and INT64_MAX means there is no path.
    MinuteReader(const MarketFeeds& feeds, const Product& p, int64_t now) : feeds_(feeds), p_(p), now_(now)
    {
        const std::vector<PricePoint> path = feeds.prices_.PricePath(p.code);
        pathStart_ = path.empty() ? INT64_MAX : path.front().time;
    }

    // The bar of a minute that ended by now; empty when the minute is closed.
    OhlcBar At(int64_t minuteStart)
    {
        // A minute ending exactly where the path starts still comes from the kept days, in line
        // with the exclusive bound in PathCovers. A byte budget of zero turns the keeping off.
        if (feeds_.minuteBytes_ == 0 || minuteStart + 60 > pathStart_) return feeds_.MinuteBar(p_, minuteStart);
        // Days of the trading date, as day bars and intraday points read them.
        const int64_t dayStart = TradingDate(minuteStart) - kDateShift;
        const auto index = static_cast<int>((minuteStart - dayStart) / 60);
        // On the first call dayStart_ matches no day, so the null day_ is not touched.
        if (dayStart != dayStart_ || index >= day_->filled) {
            // All of the day that is final by now is filled at once.
            const int64_t until = std::min(now_ + 1, pathStart_);
            // Counts the minutes ended by now, as now + 1 is an exclusive bound: 6030 seconds into
            // the day, 6031 / 60 fills 100 minutes. The clamp holds the count between the minute
            // asked for and the 1440 of a day.
            const auto upTo = static_cast<int>(std::clamp<int64_t>((until - dayStart) / 60, index + 1, kDay / 60));
            day_ = feeds_.MinutesOfDay(p_, dayStart, upTo);
            dayStart_ = dayStart;
        }
        OhlcBar bar;
        bar.time = minuteStart + 60;
        // A day without stored minutes has been closed so far, and a zero volume marks one closed
        // minute. Both give an empty bar.
        if (day_->minutes.empty() || day_->minutes[static_cast<std::size_t>(index)].volume == 0) return bar;
        const MinuteDay::Minute& m = day_->minutes[static_cast<std::size_t>(index)];
        bar.open = m.open;
        bar.high = m.high;
        bar.low = m.low;
        bar.close = m.close;
        bar.volume = m.volume;
        bar.amount = m.amount;
        // Tick times are not stored, but an open minute has a tick at its first second and at its
        // last step, so they can be put back.
        bar.firstTick = minuteStart;
        bar.lastTick = minuteStart + 60 - PriceEngine::kQuoteStepSeconds;
        return bar;
    }

private:
    const MarketFeeds& feeds_;
    const Product& p_;
    int64_t now_;
    int64_t pathStart_ = INT64_MAX;
    int64_t dayStart_ = INT64_MIN;
    // Shared ownership keeps the day readable even when another thread makes the cache forget it.
    std::shared_ptr<const MinuteDay> day_;
};

// Gives the bar of one trading date, stamped with the date, though it runs from 18:00 UTC on the
// day before to 18:00. A finished date without a path comes from the cache; the running date is
// extended from the last call; the rest is computed anew.
OhlcBar MarketFeeds::DayBar(const Product& p, int64_t date, int64_t now) const
{
    const int64_t begin = date - kDateShift, end = begin + kDay;
    const bool complete = end <= now;
    // The same test guards reading and storing, so a path set later over an old date also bypasses
    // the bar already cached for it.
    const bool cacheable = complete && !PathCovers(p, end);
    if (cacheable) {
        std::lock_guard lock(mutex_);
        LoadSummariesLocked(p, 0);
        auto it = dayCache_.find({&p, date});
        if (it != dayCache_.end()) return it->second;
    }
    OhlcBar day;
    day.time = date;
    int64_t from = std::max(begin, Origin(p));
    const bool partial = !complete && !PathCovers(p, now + 1);
    if (partial) {
        std::lock_guard lock(mutex_);
        auto it = partial_.find(&p);
        // The running bar can be extended but not cut back, so a request for an earlier `now` or
        // another date starts from the day's beginning.
        if (it != partial_.end() && it->second.date == date && it->second.upTo <= now) {
            day = it->second.bar;
            // The stored bar already contains the tick at upTo; starting there would count its
            // volume twice.
            from = it->second.upTo + PriceEngine::kQuoteStepSeconds;
        }
    }
    MinuteReader minutes(*this, p, now);
    for (int64_t m = FloorTo(from, 60); m < end && m <= now; m += 60) {
        // Whole minutes are merged when they have ended and none of their ticks is in the bar yet.
        // If the stored bar stops at 10:00:30, the rest of 10:00 is added tick by tick below and
        // 10:01 is merged whole once over.
        if (m >= from && m + 60 <= now + 1) {
            day.Merge(minutes.At(m));
            continue;
        }
        if (!MinuteOpen(p, m)) continue;
        for (int64_t t = std::max(m, from); t < m + 60 && t <= now; t += PriceEngine::kQuoteStepSeconds)
            day.Add(t, TickPrice(p, t), TickVolume(p, t));
    }
    if (partial) {
        std::lock_guard lock(mutex_);
        partial_[&p] = {date, PriceEngine::GridTime(now), day};
    }
    if (cacheable) {
        std::lock_guard lock(mutex_);
        // Work is noted just by the thread whose bar went in, so two threads computing the same
        // date do not count it twice. At 1440 minutes a date, seven dates make 10080 and pass the
        // threshold for saving.
        if (dayCache_.emplace(std::make_pair(&p, date), day).second) NoteComputedLocked(p, 0, kDay / 60);
    }
    return day;
}

namespace {
// The close of the last trading date before `date`, or 0.
// The nearest trading date with a day bar before (step -1) or after (step 1)
// `date`, within two weeks and never past today; 0 when there is none.
int64_t NeighbourTradingDate(const MarketFeeds& feeds, const Product& p, int64_t date, int64_t now, int step)
{
    const int64_t today = TradingDate(now);
    for (int n = 1; n <= 14; ++n) {
        const int64_t d = date + step * n * kDay;
        // Dates before `date` count down and may reach one that ended before the product began;
        // dates after it may run past today. Either ends the search.
        if (d > today || d + kDay - kDateShift <= feeds.Origin(p)) break;
        if (!feeds.DayBar(p, d, now).empty()) return d;
    }
    return 0;
}

// Looks back up to fourteen calendar dates, enough to pass weekends and short closures. It returns
// 0 when no bar is found, and callers put their own price in its place.
double PrevCloseOf(const MarketFeeds& feeds, const Product& p, int64_t date, int64_t now)
{
    for (int back = 1; back <= 14; ++back) {
        const int64_t d = date - back * kDay;
        if (d + kDay - kDateShift <= feeds.Origin(p)) break;
        const OhlcBar bar = feeds.DayBar(p, d, now);
        if (!bar.empty()) return bar.close;
    }
    return 0;
}
}  // namespace

wire::QuoteRecord MarketFeeds::QuoteAt(const Product& p, int64_t now) const
{
    wire::QuoteRecord q;
    const int64_t tick = LastTickAtOrBefore(p, now);
    // While the market is closed the quote is that of the last tick, and the time, the date and
    // the day's bar all follow from it. Without a tick, `now` is used and the day's figures are
    // filled from the bid.
    const int64_t at = tick != 0 ? tick : now;
    const Quote price = prices_.QuoteAt(p, at);
    const int64_t date = TradingDate(at);
    const OhlcBar day = tick != 0 ? DayBar(p, date, at) : OhlcBar{};
    double prevClose = PrevCloseOf(*this, p, date, at);
    // Without an earlier close the day's open stands in, and failing that the bid, so the change
    // is not measured against zero.
    if (prevClose == 0) prevClose = day.empty() ? price.bid : day.open;
    q.prevClose = static_cast<float>(prevClose);
    q.last = static_cast<float>(price.bid);
    q.open = static_cast<float>(day.empty() ? price.bid : day.open);
    q.high = static_cast<float>(day.empty() ? price.bid : day.high);
    q.low = static_cast<float>(day.empty() ? price.bid : day.low);
    q.volume = static_cast<float>(day.volume);
    q.amount = static_cast<float>(day.amount);
    q.currentVolume = tick != 0 ? static_cast<float>(TickVolume(p, tick)) : 0.0f;
    q.change = static_cast<float>(price.bid - prevClose);
    // Named from the client's side: one buys at the ask and sells at the bid.
    q.buy = static_cast<float>(price.ask);
    q.sell = static_cast<float>(price.bid);
    const double spread = price.ask - price.bid;
    // Bars hold bid prices, so the ask side's high and low are estimated by adding the present
    // spread; the last two values are the bid's own.
    q.categoryFloats = {static_cast<float>(RoundToDigits(q.high + spread, p.digits)),
                        static_cast<float>(RoundToDigits(q.low + spread, p.digits)), q.high, q.low};
    q.time = static_cast<uint32_t>(at);
    q.marketKey = MarketKeyOf(p);
    q.codeId = CodeIdOf(p);
    return q;
}

wire::BuySellReport MarketFeeds::DepthAt(const Product& p, int64_t now) const
{
    const int64_t tick = LastTickAtOrBefore(p, now);
    const Quote price = prices_.QuoteAt(p, tick != 0 ? tick : now);
    wire::BuySellReport r;
    r.codeId = CodeIdOf(p);
    r.flags = wire::BuySellReport::kHasBuy | wire::BuySellReport::kHasSell;
    for (int i = 0; i < 5; ++i) {
        r.buy[i].price = static_cast<float>(RoundToDigits(price.ask + i * p.point(), p.digits));
        r.sell[i].price = static_cast<float>(RoundToDigits(price.bid - i * p.point(), p.digits));
        // Even offsets serve the buy side and odd ones the sell side, so the ten levels draw on
        // ten different tick times. The factor i + 1 makes outer levels larger on the whole: the
        // first is 1 to 9, the fifth 5 to 45.
        r.buy[i].volume = static_cast<float>(TickVolume(p, tick + 2 * i) * (i + 1));
        r.sell[i].volume = static_cast<float>(TickVolume(p, tick + 2 * i + 1) * (i + 1));
    }
    return r;
}

// ---- tick indexes ------------------------------------------------------------

uint32_t MarketFeeds::OpenMinutesOfUtcDay(const Product& p, int64_t dayStart) const
{
    uint32_t n = 0;
    for (int64_t m = dayStart; m < dayStart + kDay; m += 60) n += MinuteOpen(p, m) ? 1 : 0;
    return n;
}

// The caller holds mutex_ and must keep it while using the result, since the list may grow. Entry
// k is the number of open minutes before UTC day k: days with 360 and 1440 open minutes give 0,
// 360, 1800. The first call for a product counts from its origin onwards.
const MarketFeeds::DayCounts& MarketFeeds::CountsUpTo(const Product& p, int64_t dayStart) const
{
    DayCounts& c = counts_[&p];
    if (c.openMinutesBefore.empty()) {
        c.firstDay = FloorTo(Origin(p), kDay);
        c.openMinutesBefore.push_back(0);
    }
    // The last entry belongs to the day after the last one counted, so this adds one counted day
    // at a time until dayStart has its own entry.
    while (c.firstDay + static_cast<int64_t>(c.openMinutesBefore.size() - 1) * kDay < dayStart) {
        const int64_t day = c.firstDay + static_cast<int64_t>(c.openMinutesBefore.size() - 1) * kDay;
        c.openMinutesBefore.push_back(c.openMinutesBefore.back() + OpenMinutesOfUtcDay(p, day));
    }
    return c;
}

// Ticks are numbered through open minutes from the product's origin. This gives the index of the
// first tick in the given minute, and 0 for times before the first day.
uint64_t MarketFeeds::TicksBefore(const Product& p, int64_t minuteStart) const
{
    const int64_t day = FloorTo(minuteStart, kDay);
    uint64_t minutes = 0;
    {
        std::lock_guard lock(mutex_);
        const DayCounts& c = CountsUpTo(p, day);
        if (day < c.firstDay) return 0;
        minutes = c.openMinutesBefore[static_cast<std::size_t>((day - c.firstDay) / kDay)];
    }
    for (int64_t m = day; m < minuteStart; m += 60) minutes += MinuteOpen(p, m) ? 1 : 0;
    return minutes * kTicksPerMinute;
}

// The inverse of TicksBefore: turns a tick index back into its time, or 0 when the tick lies after
// `now`.
int64_t MarketFeeds::TickTimeOfIndex(const Product& p, uint64_t index, int64_t now) const
{
    const uint64_t minuteIndex = index / kTicksPerMinute;
    int64_t day = 0;
    uint64_t before = 0;
    {
        std::lock_guard lock(mutex_);
        // Counting goes one day past today, so that today has an upper entry to search against.
        const DayCounts& c = CountsUpTo(p, FloorTo(now, kDay) + kDay);
        // Finds the first entry above the index; the day before that entry holds the minute.
        // Closed days repeat a count and are passed over: with 0, 360, 360, 1800, minute 360 leads
        // to the third day, not the closed second.
        auto it = std::upper_bound(c.openMinutesBefore.begin(), c.openMinutesBefore.end(), minuteIndex);
        if (it == c.openMinutesBefore.begin() || it == c.openMinutesBefore.end()) return 0;
        const auto k = static_cast<int64_t>(it - c.openMinutesBefore.begin()) - 1;
        day = c.firstDay + k * kDay;
        before = c.openMinutesBefore[static_cast<std::size_t>(k)];
    }
    for (int64_t m = day; m < day + kDay; m += 60) {
        if (!MinuteOpen(p, m)) continue;
        if (before == minuteIndex) {
            const int64_t t = m + static_cast<int64_t>(index % kTicksPerMinute) * PriceEngine::kQuoteStepSeconds;
            return t <= now ? t : 0;
        }
        ++before;
    }
    return 0;
}

std::vector<wire::TickRecord> MarketFeeds::Ticks(const Product& p, const wire::TickRequest& r, int64_t now) const
{
    std::vector<wire::TickRecord> out;
    const int64_t newest = LastTickAtOrBefore(p, now);
    if (newest == 0 || r.count == 0) return out;
    const int64_t newestMinute = FloorTo(newest, 60);
    const uint64_t newestIndex =
        TicksBefore(p, newestMinute) + static_cast<uint64_t>((newest - newestMinute) / PriceEngine::kQuoteStepSeconds);
    // A negative position asks for the newest tick.
    uint64_t index = r.position < 0 ? newestIndex : static_cast<uint64_t>(r.position);
    if (index > newestIndex) return out;
    // Widened before abs, because the most negative 32-bit count has no positive counterpart in 32
    // bits.
    const uint32_t wanted = std::min<uint32_t>(static_cast<uint32_t>(std::abs(static_cast<int64_t>(r.count))),
                                               wire::kMaxAnswerRecords);
    // The client can name an index range it already holds. Ticks in it are left out and do not use
    // up the wanted count. Two zeros mean no range.
    const bool skip = r.lastIndex >= r.firstIndex && (r.lastIndex != 0 || r.firstIndex != 0);
    auto add = [&](uint64_t i) {
        if (skip && i >= r.firstIndex && i <= r.lastIndex) return;
        const int64_t t = TickTimeOfIndex(p, i, now);
        if (t == 0) return;
        out.push_back({static_cast<uint32_t>(t), static_cast<float>(TickPrice(p, t)),
                       static_cast<float>(TickVolume(p, t)), 0, static_cast<uint32_t>(i)});
    };
    if (r.count < 0) {
        uint64_t i = index + 1;
        while (i > 0 && out.size() < wanted) {
            --i;
            // Jumps across the range instead of stepping through it: with 100 to 200 left out, i =
            // 200 becomes 100 and the next pass reads 99. A range starting at 0 has nothing below
            // it.
            if (skip && i >= r.firstIndex && i <= r.lastIndex) {
                if (r.firstIndex == 0) break;
                i = r.firstIndex;  // the next step lands below the range
                continue;
            }
            add(i);
        }
        std::reverse(out.begin(), out.end());
    } else {
        for (uint64_t i = index; i <= newestIndex && out.size() < wanted; ++i) add(i);
    }
    return out;
}

// ---- bars --------------------------------------------------------------------

std::vector<OhlcBar> MarketFeeds::IntradayBars(const Product& p, int64_t period, int64_t anchor, int count,
                                               int64_t now) const
{
    std::vector<OhlcBar> out;
    // Once a path has begun, the bar cache is bypassed for the whole answer, including buckets
    // that ended before the path.
    const bool pathed = PathCovers(p, now + 1);
    MinuteReader minutes(*this, p, now);
    const auto bucket = [&](int64_t end) {
        // Other multiples are folded from the kept minutes each time, so
        // requests cannot fill the memory with one set of bars per multiple.
        const bool cacheable = end <= now && !pathed && KeepsPeriod(period);
        if (cacheable) {
            std::lock_guard lock(mutex_);
            LoadSummariesLocked(p, period);
            auto it = barCache_.find({&p, period, end});
            if (it != barCache_.end()) return it->second;
        }
        OhlcBar bar;
        bar.time = end;
        for (int64_t m = end - period; m < end && m <= now; m += 60) {
            if (m + 60 <= now + 1) {
                bar.Merge(minutes.At(m));
            } else if (MinuteOpen(p, m)) {
                // The running minute is built from its ticks up to now, so the newest bar changes
                // between requests and is not cached.
                for (int64_t t = m; t <= now; t += PriceEngine::kQuoteStepSeconds)
                    bar.Add(t, TickPrice(p, t), TickVolume(p, t));
            }
        }
        if (cacheable) {
            std::lock_guard lock(mutex_);
            if (barCache_.size() > kMaxCachedBars) {
                // Kept bars come back from their files when next asked for.
                barCache_.clear();
                // The loaded marks of intraday periods must go with the cache, or
                // LoadSummariesLocked would take their files as already read. Day bars live in a
                // cache of their own, so their marks stay.
                std::erase_if(summariesLoaded_, [](const auto& key) { return key.second != 0; });
            }
            if (barCache_.emplace(std::make_tuple(&p, period, end), bar).second) NoteComputedLocked(p, period, period / 60);
        }
        return bar;
    };
    // The end of the bucket that contains the anchor. With a period of 300, an anchor of 1000
    // gives 900 + 300 = 1200; an anchor of 900 also gives 1200, as a time on a boundary opens the
    // next bucket.
    const int64_t first = FloorTo(std::min(anchor, now), period) + period;
    const auto wanted = static_cast<std::size_t>(std::abs(count));
    out.reserve(std::min<std::size_t>(wanted, wire::kMaxAnswerRecords));
    if (count < 0) {
        // Empty buckets are not counted, so the walk goes on across closed hours until enough bars
        // are found or the product's origin is reached.
        for (int64_t end = first; out.size() < wanted && end > Origin(p); end -= period) {
            OhlcBar bar = bucket(end);
            if (!bar.empty()) out.push_back(bar);
        }
        std::reverse(out.begin(), out.end());
    } else {
        for (int64_t end = first; out.size() < wanted && end - period <= now; end += period) {
            OhlcBar bar = bucket(end);
            if (!bar.empty()) out.push_back(bar);
        }
    }
    return out;
}

// Folds day bars into days, weeks, months, years or runs of n days by GroupKey. A negative count
// walks back from the anchor's date, otherwise forward; both return the oldest group first.
std::vector<OhlcBar> MarketFeeds::DayBars(const Product& p, int kind, int n, int64_t anchor, int count,
                                          int64_t now) const
{
    std::vector<OhlcBar> groups;
    const auto wanted = static_cast<std::size_t>(std::abs(count));
    const int64_t lastDate = TradingDate(now);
    int64_t date = TradingDate(std::min(anchor, now));
    int64_t key = INT64_MIN;
    if (count < 0) {
        // Newest first while walking; each group folded oldest first below.
        std::vector<std::vector<OhlcBar>> days;
        for (; date - kDateShift + kDay > Origin(p); date -= kDay) {
            const OhlcBar day = DayBar(p, date, now);
            if (day.empty()) continue;
            const int64_t k = GroupKey(kind, n, date);
            if (k != key) {
                // Stops when one group too many would begin, not when the last wanted one opens,
                // so the oldest group still receives its earlier days.
                if (days.size() == wanted) break;
                days.emplace_back();
                key = k;
            }
            days.back().push_back(day);
        }
        for (auto it = days.rbegin(); it != days.rend(); ++it) {
            OhlcBar bar;
            bar.time = it->front().time;  // the group's last day
            for (auto d = it->rbegin(); d != it->rend(); ++d) bar.Merge(*d);
            groups.push_back(bar);
        }
    } else {
        for (; date <= lastDate; date += kDay) {
            const OhlcBar day = DayBar(p, date, now);
            if (day.empty()) continue;
            const int64_t k = GroupKey(kind, n, date);
            if (k != key) {
                if (groups.size() == wanted) break;
                groups.emplace_back();
                key = k;
            }
            groups.back().Merge(day);
            // Set after the merge, so the group ends up stamped with its latest traded date.
            groups.back().time = date;
        }
    }
    return groups;
}

std::vector<wire::BarRecord> MarketFeeds::Bars(const Product& p, const wire::KLineRequest& r, int64_t now) const
{
    int kind = r.periodKind();
    int n = r.multiple();
    // Rewrites three fixed kinds as multiples of minutes (16) or hours (17): kind 36 becomes 180
    // seconds, 37 becomes 7200 and 38 becomes 14400.
    if (kind == 36) kind = 16, n = 3;
    else if (kind == 37) kind = 17, n = 2;
    else if (kind == 38) kind = 17, n = 4;
    if ((kind == 15 || kind == 16 || kind == 17) && (n < 1 || n > 1000)) return {};
    int64_t period = 0;
    switch (kind) {
    case 35: period = 60; break;
    case 1: period = 300; break;
    case 2: period = 900; break;
    case 3: period = 1800; break;
    case 4: period = 3600; break;
    case 16: period = 60 * int64_t{n}; break;
    case 17: period = 3600 * int64_t{n}; break;
    case 5: case 6: case 7: case 8: case 15: break;
    default: return {};
    }
    int count = r.count;
    int64_t anchor = r.startTime == 0 || r.startTime > now ? now : r.startTime;
    if (r.newestReceived != 0) {
        // From the newest bar the client holds on, up to now.
        anchor = period ? int64_t{r.newestReceived} - 1 : int64_t{r.newestReceived};
        count = static_cast<int>(wire::kMaxAnswerRecords);
    }
    if (count == 0) return {};
    const std::vector<OhlcBar> bars =
        period ? IntradayBars(p, period, anchor, count, now) : DayBars(p, kind, n, anchor, count, now);
    if (period) SaveSummaries(p, period);
    SaveSummaries(p, 0);
    std::vector<wire::BarRecord> out;
    out.reserve(bars.size());
    for (const OhlcBar& b : bars)
        if (r.newestReceived == 0 || b.time >= r.newestReceived) out.push_back(b.ToWire());
    // Trims from the front, so the newest records survive when a client asks for more than one
    // answer may carry.
    if (out.size() > wire::kMaxAnswerRecords) out.erase(out.begin(), out.end() - wire::kMaxAnswerRecords);
    return out;
}

// ---- intraday trend --------------------------------------------------------------

std::vector<wire::DayBlock> MarketFeeds::TrendDays(const Product& p, const wire::UptrendRequest& r, int64_t now) const
{
    std::vector<wire::DayBlock> out;
    if (r.count == 0) return out;
    const auto wanted = static_cast<std::size_t>(std::min(64, std::abs(static_cast<int>(r.count))));
    const int64_t today = TradingDate(now);
    int64_t date = r.startDay == 0 ? today : TradingDate(r.startDay);
    const int step = r.count < 0 ? -1 : 1;
    // The limit on walked dates ends the search when a product has long closed stretches: one
    // wanted day looks at no more than 13 dates.
    for (std::size_t walked = 0; out.size() < wanted && walked < wanted * 3 + 10 && date <= today;
         ++walked, date += step * kDay) {
        const OhlcBar day = DayBar(p, date, now);
        if (day.empty()) continue;
        wire::DayBlock block;
        block.codeId = CodeIdOf(p);
        block.day = static_cast<uint32_t>(date);
        double prev = PrevCloseOf(*this, p, date, now);
        // Falls back to the day's own open when no earlier close is found.
        block.prevClose = static_cast<float>(prev != 0 ? prev : day.open);
        // Words 1 and 2: the previous and the next trading date (0 for the latest day).
        block.words[1] = static_cast<uint32_t>(NeighbourTradingDate(*this, p, date, now, -1));
        block.words[2] = static_cast<uint32_t>(NeighbourTradingDate(*this, p, date, now, 1));
        double volume = 0, amount = 0;
        const int64_t begin = std::max(date - kDateShift, Origin(p));
        MinuteReader minutes(*this, p, now);
        for (int64_t m = begin; m < date - kDateShift + kDay && m <= now; m += 60) {
            if (block.points.size() >= wire::kTrendSlots) break;
            OhlcBar minute;
            minute.time = m + 60;
            if (m + 60 <= now + 1) {
                minute = minutes.At(m);
                if (minute.empty()) continue;
            } else if (!MinuteOpen(p, m)) {
                continue;
            } else {
                for (int64_t t = m; t <= now; t += PriceEngine::kQuoteStepSeconds)
                    minute.Add(t, TickPrice(p, t), TickVolume(p, t));
            }
            // Running totals from the start of the date; their quotient is the volume-weighted
            // average price sent as the third value of a point.
            volume += minute.volume;
            amount += minute.amount;
            block.points.push_back({static_cast<uint32_t>(m + 60), static_cast<float>(minute.close),
                                    static_cast<float>(volume > 0 ? amount / volume : minute.close),
                                    static_cast<float>(minute.volume)});
        }
        out.push_back(std::move(block));
    }
    if (step < 0) std::reverse(out.begin(), out.end());
    // Trends add to the day bars alone, through the previous closes and neighbouring dates, so
    // just that file may need writing.
    SaveSummaries(p, 0);
    return out;
}

}  // namespace dealer::market

// ---- bars kept between runs ------------------------------------------------------

namespace dealer::market {

// The value is stored with saved bars, and a file that does not decode under the current one is
// ignored. Changing a setting mixed in here therefore makes the product's bars be computed again,
// and so does reordering the steps.
uint64_t MarketFeeds::Fingerprint(const Product& p) const
{
    // Everything a complete bar depends on: the walk's seed and scale, the
    // rounding, the open minutes (sessions, holidays, contract span, zone).
    uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](uint64_t v) {
        for (int i = 0; i < 8; ++i) h = (h ^ ((v >> (8 * i)) & 0xFF)) * 1099511628211ull;
    };
    const auto mixText = [&](const std::string& text) {
        // The length goes first, so the end of one text cannot be confused with the start of the
        // next field.
        mix(text.size());
        for (unsigned char c : text) mix(c);
    };
    mix(kSummaryRevision);
    mixText(p.code);
    mix(p.digits);
    mix(std::bit_cast<uint64_t>(p.startPrice));
    mix(std::bit_cast<uint64_t>(p.volatility));
    mix(p.symbolType);
    mix(static_cast<uint64_t>(p.startTime));
    mix(static_cast<uint64_t>(p.endTime));
    mix(static_cast<uint64_t>(Origin(p)));
    mix(static_cast<uint64_t>(static_cast<int64_t>(table_.timeZoneMinutes())));
    mix(p.sessions.size());
    for (const TradingSession& t : p.sessions) mix(uint64_t{t.weekday} << 32 | uint64_t{t.startMinute} << 16 | t.endMinute);
    // Products that do not keep holidays mix in 0, so editing the holiday list leaves their files
    // valid.
    mix(p.keepsHolidays ? table_.holidays().size() : 0);
    if (p.keepsHolidays)
        for (const Holiday& d : table_.holidays()) mix(static_cast<uint64_t>(d.from)), mix(static_cast<uint64_t>(d.to));
    return h;
}

QString MarketFeeds::SummaryPath(const Product& p, int64_t period) const
{
    return platform::JoinPath(summaryFolder_, QStringLiteral("product-%1-period-%2.bars").arg(p.id).arg(period));
}

// The caller holds mutex_. The mark is set before the file is read, so a missing or rejected file
// is not tried again on each request. The folder and period are tested first, so nothing is marked
// for periods that have no file.
void MarketFeeds::LoadSummariesLocked(const Product& p, int64_t period) const
{
    if (summaryFolder_.isEmpty() || !KeepsPeriod(period) || !summariesLoaded_.emplace(&p, period).second) return;
    const auto bytes = platform::ReadRegularFile(
        SummaryPath(p, period), static_cast<qint64>(64 + kMaxSavedBars * kBarSummaryRecordBytes));
    std::vector<OhlcBar> bars;
    if (!bytes || !DecodeBarSummaries(*bytes, Fingerprint(p), period, &bars)) return;
    // The fingerprint cannot see a changed walk: the first and last traded
    // bars must open and close at the walk's prices of their ticks.
    const auto walkAt = [&](int64_t t) { return RoundToDigits(PriceEngine::WalkPrice(p, t), p.digits); };
    const auto matches = [&](const OhlcBar& b) {
        return MinuteOpen(p, FloorTo(b.firstTick, 60)) && MinuteOpen(p, FloorTo(b.lastTick, 60)) &&
               b.open == walkAt(b.firstTick) && b.close == walkAt(b.lastTick);
    };
    const auto first = std::find_if(bars.begin(), bars.end(), [](const OhlcBar& b) { return !b.empty(); });
    const auto last = std::find_if(bars.rbegin(), bars.rend(), [](const OhlcBar& b) { return !b.empty(); });
    // A file with nothing but empty bars has no prices to compare and is accepted, which spares
    // walking closed dates again.
    if (first != bars.end() && (!matches(*first) || !matches(*last))) return;
    // Bars already in the cache stay as they are; the file just fills gaps.
    for (const OhlcBar& b : bars) {
        if (period == 0) dayCache_.emplace(std::make_pair(&p, b.time), b);
        else barCache_.emplace(std::make_tuple(&p, period, b.time), b);
    }
}

// The caller holds mutex_. Adds up walked minutes per product and period until SaveSummaries finds
// them worth a write; periods without a file are not counted.
void MarketFeeds::NoteComputedLocked(const Product& p, int64_t period, int64_t minutes) const
{
    if (!summaryFolder_.isEmpty() && KeepsPeriod(period)) unsavedMinutes_[{&p, period}] += minutes;
}

void MarketFeeds::SaveSummaries(const Product& p, int64_t period) const
{
    if (summaryFolder_.isEmpty()) return;
    // Held from reading the old file to writing the new one, so two saves cannot drop each other's
    // bars. It is taken before mutex_, and that order must hold everywhere to avoid a deadlock.
    std::lock_guard saving(saveMutex_);
    std::map<int64_t, OhlcBar> bars;
    {
        // The bars are copied under the lock and the file work is done after it is released, so
        // other requests do not wait for the disk.
        std::lock_guard lock(mutex_);
        auto it = unsavedMinutes_.find({&p, period});
        if (it == unsavedMinutes_.end() || it->second < kSaveAfterMinutes) return;
        // The count starts again from zero here, before the write, so a second thread arriving now
        // finds nothing to save.
        unsavedMinutes_.erase(it);
        if (period == 0) {
            // The cache is ordered by product and then date, so the smallest possible date finds
            // the product's first bar and the loop ends at the next product.
            for (auto d = dayCache_.lower_bound({&p, INT64_MIN}); d != dayCache_.end() && d->first.first == &p; ++d)
                bars.emplace(d->first.second, d->second);
        } else {
            for (auto b = barCache_.lower_bound({&p, period, INT64_MIN});
                 b != barCache_.end() && std::get<0>(b->first) == &p && std::get<1>(b->first) == period; ++b)
                bars.emplace(std::get<2>(b->first), b->second);
        }
    }
    // Bars the cache has let go of since they were read stay in the file.
    const QString path = SummaryPath(p, period);
    const uint64_t fingerprint = Fingerprint(p);
    std::vector<OhlcBar> kept;
    // The old file is merged in only if it decodes under the current fingerprint. Where both have
    // a bar for the same time, the cached one wins, as emplace does not replace.
    if (const auto bytes =
            platform::ReadRegularFile(path, static_cast<qint64>(64 + kMaxSavedBars * kBarSummaryRecordBytes)))
        if (DecodeBarSummaries(*bytes, fingerprint, period, &kept))
            for (const OhlcBar& b : kept) bars.emplace(b.time, b);
    kept.clear();
    auto from = bars.begin();
    // The map runs from oldest to newest, so skipping the surplus at its front drops the oldest:
    // of 50,100 bars the first 100 go.
    if (bars.size() > kMaxSavedBars) std::advance(from, static_cast<std::ptrdiff_t>(bars.size() - kMaxSavedBars));
    for (auto it = from; it != bars.end(); ++it) kept.push_back(it->second);
    // Nothing is written when the folder cannot be made ready; the bars then stay in memory and
    // are computed again after a restart.
    if (platform::MakeOwnerOnlyDir(summaryFolder_))
        platform::WriteFileAtomically(path, EncodeBarSummaries(fingerprint, period, kept));
}

}  // namespace dealer::market
