#pragma once
// The dealer's product table (data/products.json): the account group, the
// products with the fields a terminal's symbol record and market dictionary
// need, their trading sessions, margins and holidays, and the start price and
// volatility of their price walk.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dealer {

// One trading window on one weekday, in the table's time zone; end inclusive.
struct TradingSession {
    uint8_t weekday = 0;  // 0 Sunday .. 6 Saturday
    uint16_t startMinute = 0;
    uint16_t endMinute = 0;
};

// Minutes of a day in the table's time zone, both ends inclusive.
using MinuteRange = std::pair<int, int>;

struct MarginTier {
    double rangeMin = 0;  // lots
    double rangeMax = 0;
    double marginInit = 0;  // per lot
    double marginMaint = 0;
};

struct Holiday {
    uint32_t id = 0;
    int64_t from = 0;  // UTC seconds, [from, to)
    int64_t to = 0;
    std::string name;
};

struct ProductNames {
    std::string en, zhCN, zhTW;
};

enum : uint8_t { kTradeStateFull = 1, kTradeStateCloseOnly = 3 };

struct Product {
    uint32_t id = 0;
    std::string code;      // the terminal's product code (display code)
    std::string market;    // market code, at most 4 characters: symbol Name and Source
    std::string sessionGroup;
    uint8_t digits = 2;
    uint32_t contractSize = 1;
    int16_t spread = 0;    // points; the walk's price is the sell price
    uint32_t marginInit = 0, marginMaint = 0, marginStopOut = 0;
    uint32_t holidayInit = 0, holidayMaint = 0, holidayStopOut = 0;
    double minVolume = 0.01, volumeStep = 0.01, maxVolume = 50;
    std::vector<double> lots;
    uint32_t stopLevel = 0;     // points
    uint32_t maxStop = 100000;  // points
    uint8_t pipsRatio = 10;
    double swapBuy = 0, swapSell = 0;  // account currency per lot and night
    uint8_t tripleSwapWeekday = 3;
    std::string baseCurrency, profitCurrency;
    uint8_t tradeState = kTradeStateFull;  // 0 quote only
    uint16_t range = 30;                   // default slippage, points
    uint8_t symbolType = 0;                // 2 a contract valid from startTime to endTime
    int64_t startTime = 0, endTime = 0;
    ProductNames names;
    double startPrice = 1;
    double volatility = 0.01;  // typical daily move as a fraction of the price
    std::vector<TradingSession> sessions;
    bool keepsHolidays = true;  // false: trades through the holidays
    std::vector<MarginTier> tiers;

    double point() const;
    bool quoteOnly() const { return tradeState == 0; }
};

// The minute of the day (0 .. 1439) of a clock time "hours:minutes", hours
// 0-23 and minutes 0-59; nullopt otherwise.
// kTwoDigits: exactly "HH:MM", two ASCII digits each side ("09:30").
// kLoose: as the product table is read: the text split at ':' (anything after
// a second ':' ignored), each side a whole number ("9:5", " 09:30:00").
enum class ClockTimeForm { kTwoDigits, kLoose };
std::optional<int> ParseMinuteOfDay(const QString& text, ClockTimeForm form);

// The swap a night carries, in nights' worth: nightWeekday is the weekday of
// the evening the night begins (0 Sunday .. 6 Saturday), so the rollover on
// Tuesday morning settles Monday's night. The nights of Friday and Saturday
// carry none; the product's triple-swap weekday carries three, paying for them.
inline bool IsSwapNight(int nightWeekday)
{
    return nightWeekday != 5 && nightWeekday != 6;
}

inline int SwapNights(const Product& p, int nightWeekday)
{
    if (!IsSwapNight(nightWeekday))
        return 0;
    return nightWeekday == p.tripleSwapWeekday ? 3 : 1;
}

struct GroupInfo {
    uint32_t id = 1;
    std::string name, currency, company;
    uint32_t companyId = 1;
    uint8_t marginMode = 0;
    uint8_t tradeDelay = 0;
    double stopOutLevel = 30;  // percent of margin
    double marginCallLevel = 50;  // percent of margin: below it the account is warned
};

// Generated currency pairs, for a dealer with a long currency-pair list:
// codes "G" and three base-36 digits ("G000", "G001", …), each at a start
// price of its own, in a session group open every day, all day.
inline constexpr int kMaxGeneratedPairs = 10000;
inline constexpr char kGeneratedPairGroup[] = "AllDay";
// The table's JSON with `count` generated pairs added; false (error set) for
// a count outside 0 … kMaxGeneratedPairs or a table that is no JSON object.
bool AddGeneratedCurrencyPairs(const QByteArray& tableJson, int count, QByteArray* out, QString* error);

class ProductTable {
public:
    // Reads the table; rolling contracts are laid out for the month of `now`.
    static bool Load(const QByteArray& json, int64_t now, ProductTable* out, QString* error);
    // The file's table with `generatedPairs` generated currency pairs added.
    static bool LoadFile(const QString& path, int64_t now, ProductTable* out, QString* error,
                         int generatedPairs = 0);

    const GroupInfo& group() const { return group_; }
    const std::vector<Product>& products() const { return products_; }
    const std::vector<Holiday>& holidays() const { return holidays_; }
    int timeZoneMinutes() const { return timeZoneMinutes_; }

    // By display code or market code.
    const Product* Find(const std::string& code) const;
    const Product* FindById(uint32_t id) const;

    bool InSession(const Product& p, int64_t utc) const;
    bool InHoliday(int64_t utc) const;
    bool InHoliday(const Product& p, int64_t utc) const { return p.keepsHolidays && InHoliday(utc); }
    // Open for dealing: in a session, not a holiday, contract valid.
    bool IsOpen(const Product& p, int64_t utc) const;
    // The latest moment <= utc at which the product was trading (utc when it is).
    int64_t LastTradingMoment(const Product& p, int64_t utc) const;

    // The start of the day in the table's time zone that holds utc, in local
    // seconds (UTC seconds shifted by the zone).
    int64_t LocalDayOf(int64_t utc) const;
    // 0 Sunday .. 6 Saturday of a moment in local seconds.
    static int WeekdayOfLocal(int64_t local);
    // The minutes of the local day starting at dayLocal that [fromUtc, toUtc) covers.
    std::optional<MinuteRange> MinutesOn(int64_t fromUtc, int64_t toUtc, int64_t dayLocal) const;
    // The minutes of the local day starting at dayLocal in which IsOpen holds
    // for the product, in order, touching ranges joined.
    std::vector<MinuteRange> OpenMinutesOn(const Product& p, int64_t dayLocal) const;

    // Bumped by changes of the symbol and trading-time lists.
    uint32_t symbolListVersion() const { return 1; }

private:
    GroupInfo group_;
    std::vector<Product> products_;
    std::vector<Holiday> holidays_;
    std::map<std::string, size_t> byCode_;
    std::map<uint32_t, size_t> byId_;
    int timeZoneMinutes_ = 0;
};

}  // namespace dealer
