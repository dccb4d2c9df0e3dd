#pragma once
// Quotes, ticks, bars and intraday points of the demo dealer, all read off
// the one price walk: a tick every PriceEngine::kQuoteStepSeconds of every
// open minute, the minute bar's close the minute's last tick, day bars the
// ticks of the trading date, so every request for the same range gets the
// same data on every run and every dealer. Nothing moves outside sessions or
// on holidays. A product's minute bars are walked once and folded into every
// longer period; complete days and bars of the standard periods are cached,
// and kept in the dealer's data folder when one is given, so long ranges stay
// cheap after a restart.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "libs/protocol/market_records.h"
#include "server/price_engine.h"
#include "server/product_table.h"

namespace dealer::market {

namespace wire = protocol::market;

inline constexpr uint32_t kKeyCurrencyPairs = 0x80301;
inline constexpr uint32_t kKeyPreciousMetals = 0x80302;
inline constexpr uint32_t kKeyReferenceQuotes = 0x80303;
inline constexpr uint32_t kKeyCrudeOil = 0x80304;
inline constexpr uint32_t kKeyIndices = 0x80305;
inline constexpr uint32_t kKeyCrypto = 0x80306;
inline constexpr uint32_t kKeyCnh = 0x80307;

uint32_t MarketKeyOf(const Product& p);
uint32_t CodeIdOf(const Product& p);
// 00:00 UTC of the trading date a time belongs to: from 18:00 UTC on, the next date.
int64_t TradingDate(int64_t utc);
// Every product's trading date opens at this minute after midnight UTC, the
// day before the date (18:00), whatever its sessions.
inline constexpr uint16_t kTradingDateOpenMinute = 18 * 60;

struct OhlcBar {
    int64_t time = 0;  // stamp
    double open = 0, high = 0, low = 0, close = 0, volume = 0, amount = 0;
    int64_t firstTick = 0, lastTick = 0;
    bool empty() const { return lastTick == 0; }
    void Add(int64_t tickTime, double price, double vol);
    void Merge(const OhlcBar& later);
    wire::BarRecord ToWire() const;
};

class MarketFeeds {
public:
    // Ticks and tick indexes count from here (or the contract's start).
    static constexpr int64_t kOrigin = 1704067200;  // 2024-01-01 00:00 UTC
    static constexpr int kTicksPerMinute = 60 / PriceEngine::kQuoteStepSeconds;

    // Minute bars kept in memory, all products together: enough for about
    // three years of one product's trading minutes.
    static constexpr std::size_t kDefaultMinuteBytes = std::size_t{64} << 20;

    // `summaryFolder`: where complete bars are kept between runs (none when
    // empty); `minuteBytes`: memory for kept minute bars (0: none, every
    // answer walks the ticks of its minutes).
    MarketFeeds(const ProductTable& table, const PriceEngine& prices, QString summaryFolder = {},
                std::size_t minuteBytes = kDefaultMinuteBytes);

    const ProductTable& table() const { return table_; }
    const Product* FindByCodeId(uint32_t codeId) const;
    // A product the dealer withdrew is quoted no more.
    bool Withdrawn(const Product& p) const { return prices_.IsWithdrawn(p.code); }
    std::vector<const Product*> ProductsOfKey(uint32_t marketKey) const;  // key 0x80300 | n, or a category 0x80000

    int64_t Origin(const Product& p) const;
    bool MinuteOpen(const Product& p, int64_t minuteStart) const;
    double TickPrice(const Product& p, int64_t tickTime) const;
    static double TickVolume(const Product& p, int64_t tickTime);
    // The newest tick at or before t (0 when none since the origin).
    int64_t LastTickAtOrBefore(const Product& p, int64_t t) const;

    OhlcBar MinuteBar(const Product& p, int64_t minuteStart) const;
    // Ticks of the trading date up to `now` (all of them for a past date).
    OhlcBar DayBar(const Product& p, int64_t date, int64_t now) const;

    wire::QuoteRecord QuoteAt(const Product& p, int64_t now) const;
    wire::BuySellReport DepthAt(const Product& p, int64_t now) const;

    // Answers, oldest first; at most wire::kMaxAnswerRecords records.
    std::vector<wire::BarRecord> Bars(const Product& p, const wire::KLineRequest& r, int64_t now) const;
    std::vector<wire::TickRecord> Ticks(const Product& p, const wire::TickRequest& r, int64_t now) const;
    std::vector<wire::DayBlock> TrendDays(const Product& p, const wire::UptrendRequest& r, int64_t now) const;

    // Ticks since the product's origin before the minute's start.
    uint64_t TicksBefore(const Product& p, int64_t minuteStart) const;

private:
    // A product's minute bars of one trading date from its first minute up to
    // `filled`, computed once and folded into every longer period asked for;
    // never changed once shared (a longer copy replaces it).
    struct MinuteDay {
        struct Minute {
            double open, high, low, close, amount;
            float volume;  // 0: the minute is closed
        };
        int filled = 0;
        std::vector<Minute> minutes;  // empty while every filled minute is closed
        std::size_t bytes() const { return sizeof(MinuteDay) + minutes.capacity() * sizeof(Minute); }
    };
    struct KeptMinuteDay {
        std::shared_ptr<const MinuteDay> day;
        uint64_t lastUse = 0;
    };
    class MinuteReader;
    // The day's minutes filled up to `upTo` at least.
    std::shared_ptr<const MinuteDay> MinutesOfDay(const Product& p, int64_t dayStart, int upTo) const;
    void ForgetMinutesLocked(const std::pair<const Product*, int64_t>& keep) const;
    OhlcBar ComputeMinuteBar(const Product& p, int64_t minuteStart, bool walk) const;
    struct DayCounts {
        int64_t firstDay = 0;
        std::vector<uint64_t> openMinutesBefore;  // prefix sums by UTC day
    };
    uint32_t OpenMinutesOfUtcDay(const Product& p, int64_t dayStart) const;
    const DayCounts& CountsUpTo(const Product& p, int64_t dayStart) const;
    // Tick time of an index; 0 when it lies beyond `now`.
    int64_t TickTimeOfIndex(const Product& p, uint64_t index, int64_t now) const;
    std::vector<OhlcBar> IntradayBars(const Product& p, int64_t period, int64_t anchor, int count, int64_t now) const;
    std::vector<OhlcBar> DayBars(const Product& p, int kind, int n, int64_t anchor, int count, int64_t now) const;
    bool PathCovers(const Product& p, int64_t until) const;
    // Kept bars of a product and a standard period (0 = trading dates): read
    // into the caches on first use (mutex_ held), written once enough new
    // work piled up.
    void LoadSummariesLocked(const Product& p, int64_t period) const;
    void NoteComputedLocked(const Product& p, int64_t period, int64_t minutes) const;
    void SaveSummaries(const Product& p, int64_t period) const;
    QString SummaryPath(const Product& p, int64_t period) const;
    uint64_t Fingerprint(const Product& p) const;

    const ProductTable& table_;
    const PriceEngine& prices_;
    std::unordered_map<uint32_t, const Product*> byCodeId_;
    mutable std::mutex mutex_;
    mutable std::map<std::pair<const Product*, int64_t>, OhlcBar> dayCache_;
    // Complete intraday bars by product, period and end; dropped whole when it grows too big.
    mutable std::map<std::tuple<const Product*, int64_t, int64_t>, OhlcBar> barCache_;
    mutable std::map<const Product*, DayCounts> counts_;
    struct PartialDay {
        int64_t date = 0;
        int64_t upTo = 0;  // the newest tick counted
        OhlcBar bar;
    };
    // Today's bar so far, extended tick by tick as quotes are asked for.
    mutable std::map<const Product*, PartialDay> partial_;
    QString summaryFolder_;
    mutable std::set<std::pair<const Product*, int64_t>> summariesLoaded_;
    // Minutes walked for bars not yet written, by product and period.
    mutable std::map<std::pair<const Product*, int64_t>, int64_t> unsavedMinutes_;
    mutable std::mutex saveMutex_;
    std::size_t minuteBytes_;
    mutable std::map<std::pair<const Product*, int64_t>, KeptMinuteDay> minuteDays_;
    mutable std::size_t minuteBytesHeld_ = 0;
    mutable uint64_t minuteUses_ = 0;
};

}  // namespace dealer::market
