/*
 * Turns a JSON text into a table of products, trading sessions and holidays, and answers from it
 * when a product trades. Load fills a local table and hands it over only at the end, so a refused
 * text leaves the caller's table as it was. Session groups are read first, because each product
 * takes its sessions from them before it is validated and indexed. The time queries shift UTC by
 * the table's zone and work on local days, with session minutes inclusive at both ends. Generated
 * currency pairs are added to the JSON itself and so pass through the same loading.
 */
#include "server/product_table.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace dealer {

// The strict form takes exactly five characters such as "09:05". The loose one also takes "9:5"
// and ignores what follows a second colon, so "9:05:30" gives 545. Both end in the same range
// check, which refuses "24:00".
std::optional<int> ParseMinuteOfDay(const QString& text, ClockTimeForm form)
{
    int h = -1, m = -1;
    if (form == ClockTimeForm::kTwoDigits) {
        const auto digit = [&text](qsizetype i) {
            // Compared with the ASCII digits, since QChar's own digit test also accepts those of
            // other scripts.
            const char16_t c = text[i].unicode();
            return c >= u'0' && c <= u'9' ? c - u'0' : -1;
        };
        if (text.size() != 5 || text[2] != QLatin1Char(':'))
            return std::nullopt;
        for (qsizetype i : {0, 1, 3, 4})
            if (digit(i) < 0)
                return std::nullopt;
        h = digit(0) * 10 + digit(1);
        m = digit(3) * 10 + digit(4);
    } else {
        const QStringList parts = text.split(QLatin1Char(':'));
        if (parts.size() < 2)
            return std::nullopt;
        bool okH = false, okM = false;
        h = parts[0].toInt(&okH);
        m = parts[1].toInt(&okM);
        if (!okH || !okM)
            return std::nullopt;
    }
    if (h < 0 || h > 23 || m < 0 || m > 59)
        return std::nullopt;
    return h * 60 + m;
}

namespace {

constexpr int64_t kDay = 86400;
// Bounds of a product's numbers: wide of every real product, narrow enough
// that the walk's prices fit the feed's float records and a deal's money
// stays a number an account can hold.
constexpr double kMaxStartPrice = 1e7;
constexpr double kMaxVolatility = 1;
constexpr double kMaxVolume = 1e6;
constexpr double kMaxMargin = 1e9;
constexpr double kMaxSwap = 1e6;

// The line of the products file where the product of `code` is written, for
// a refusal a person can find; 0 when the text does not show it plainly.
int LineOfCode(const QByteArray& json, const QString& key, const QString& code)
{
    if (code.isEmpty()) return 0;
    // Key and code are escaped, so a dot in a code matches only a dot. The first match counts: of
    // a code written twice, the earlier line is reported.
    const QRegularExpression written(QStringLiteral("\"%1\"\\s*:\\s*\"%2\"")
                                         .arg(QRegularExpression::escape(key), QRegularExpression::escape(code)));
    const QString text = QString::fromUtf8(json);
    const QRegularExpressionMatch m = written.match(text);
    return m.hasMatch() ? static_cast<int>(text.left(m.capturedStart()).count(QLatin1Char('\n'))) + 1 : 0;
}

// Names the product and its line in a refusal of one of its fields.
void PlaceError(const QByteArray& json, const QJsonObject& o, QString* error)
{
    const bool rolling = o.contains(QLatin1String("prefix"));
    const QString key = rolling ? QStringLiteral("prefix") : QStringLiteral("code");
    const QString code = o.value(key).toString();
    // The reason must already stand in *error, as it is wrapped into the new text. All three
    // arguments go into one arg call, so a percent sign in a code is not taken for a place marker.
    const int line = LineOfCode(json, key, code);
    *error = QStringLiteral("product %1%2: %3")
                 .arg(code.isEmpty() ? QStringLiteral("?") : code,
                      line > 0 ? QStringLiteral(" (line %1)").arg(line) : QString(), *error);
}

// Rounds down where C++ division rounds toward zero: FloorDiv(-1, 86400) is -1, not 0. Times
// before 1970 land on the right day that way.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

bool ParseMinute(const QString& hhmm, uint16_t* out)
{
    const std::optional<int> minute = ParseMinuteOfDay(hhmm, ClockTimeForm::kLoose);
    if (!minute)
        return false;
    *out = static_cast<uint16_t>(*minute);
    return true;
}

bool ParseTime(const QString& text, int64_t* out)
{
    // Text with a Z or an offset is read at that offset, text without one in the time zone of the
    // machine.
    const QDateTime dt = QDateTime::fromString(text, Qt::ISODate);
    if (!dt.isValid()) return false;
    *out = dt.toSecsSinceEpoch();
    return true;
}

// A missing key and a value that is not a string both give an empty string.
std::string Str(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toString().toStdString(); }

// Fills p from o; keys left out keep p's values.
bool ReadProduct(const QJsonObject& o, Product* p, QString* error)
{
    // The default also replaces a value of the wrong type: "digits": "5" keeps the value p already
    // had.
    auto num = [&](const char* key, double def) { return o.value(QLatin1String(key)).toDouble(def); };
    // A number for an integer field, inside what the field and its use hold
    // (a value past the type's range has no defined conversion).
    bool inRange = true;
    auto whole = [&](const char* key, double low, double high, auto* field) {
        const double v = num(key, static_cast<double>(*field));
        // Negated so that a NaN is refused too. A refusal does not stop the reading: inRange
        // remembers it, and *error ends up naming the last field refused. Fractions are cut off,
        // so 2.9 is stored as 2.
        if (!(v >= low && v <= high)) {
            *error = QStringLiteral("%1 out of range").arg(QLatin1String(key));
            inRange = false;
            return;
        }
        *field = static_cast<std::remove_pointer_t<decltype(field)>>(v);
    };
    if (o.contains(QLatin1String("id"))) whole("id", 0, 4294967295.0, &p->id);
    if (o.contains(QLatin1String("code"))) p->code = Str(o, "code");
    if (o.contains(QLatin1String("market"))) p->market = Str(o, "market");
    if (o.contains(QLatin1String("group"))) p->sessionGroup = Str(o, "group");
    const double digits = num("digits", p->digits);
    if (digits < 0 || digits > 8) {
        *error = QStringLiteral("digits out of range");
        return false;
    }
    // The range was checked first because the cast of a value outside uint8_t is undefined.
    p->digits = static_cast<uint8_t>(digits);
    whole("contractSize", 1, 1e9, &p->contractSize);
    whole("spread", 0, 32767, &p->spread);
    p->baseCurrency = o.contains(QLatin1String("baseCurrency")) ? Str(o, "baseCurrency") : p->baseCurrency;
    p->profitCurrency = o.contains(QLatin1String("profitCurrency")) ? Str(o, "profitCurrency") : p->profitCurrency;
    // The walk's prices stay inside what the feed's float records and a
    // deal's money hold.
    auto real = [&](const char* key, double low, double high, double* field) {
        const double v = num(key, *field);
        if (!(v >= low && v <= high)) {
            *error = QStringLiteral("%1 out of range").arg(QLatin1String(key));
            inRange = false;
            return;
        }
        *field = v;
    };
    // Zero passes these bounds; Validate later refuses it for startPrice, minVolume and
    // volumeStep.
    real("startPrice", 0, kMaxStartPrice, &p->startPrice);
    real("volatility", 0, kMaxVolatility, &p->volatility);
    real("minVolume", 0, kMaxVolume, &p->minVolume);
    real("volumeStep", 0, kMaxVolume, &p->volumeStep);
    real("maxVolume", 0, kMaxVolume, &p->maxVolume);
    whole("stopLevel", 0, 4294967295.0, &p->stopLevel);
    whole("maxStop", 0, 4294967295.0, &p->maxStop);
    whole("pipsRatio", 0, 255, &p->pipsRatio);
    whole("range", 0, 65535, &p->range);
    whole("tripleSwapWeekday", 0, 6, &p->tripleSwapWeekday);
    // Must come before tradeState is read, so that a tradeState written out wins over quoteOnly.
    if (o.value(QLatin1String("quoteOnly")).toBool()) p->tradeState = 0;
    if (o.contains(QLatin1String("tradeState"))) whole("tradeState", 0, 255, &p->tradeState);
    // A number of a list field: a JSON number inside [low, high], or the
    // field is refused by its name.
    auto item = [&](const char* key, const QJsonValue& v, double low, double high, double* out) {
        // Stricter than num: a string or null inside a list is refused, not replaced by a default.
        const double d = v.toDouble(std::numeric_limits<double>::quiet_NaN());
        if (!v.isDouble() || !(d >= low && d <= high)) {
            *error = QStringLiteral("%1 out of range").arg(QLatin1String(key));
            inRange = false;
            return;
        }
        *out = d;
    };
    auto triple = [&](const char* key, uint32_t* a, uint32_t* b, uint32_t* c) {
        const QJsonArray list = o.value(QLatin1String(key)).toArray();
        // A missing list and one of another length leave all three fields as they were.
        if (list.size() != 3) return;
        uint32_t* fields[] = {a, b, c};
        for (int i = 0; i < 3; ++i) {
            // Stays 0 when item refuses the value, so the cast below is always defined; kMaxMargin
            // also fits in 32 bits.
            double d = 0;
            item(key, list[i], 0, kMaxMargin, &d);
            *fields[i] = static_cast<uint32_t>(d);
        }
    };
    triple("margin", &p->marginInit, &p->marginMaint, &p->marginStopOut);
    triple("holidayMargin", &p->holidayInit, &p->holidayMaint, &p->holidayStopOut);
    const QJsonArray swap = o.value(QLatin1String("swap")).toArray();
    if (swap.size() == 2) {
        item("swap", swap[0], -kMaxSwap, kMaxSwap, &p->swapBuy);
        item("swap", swap[1], -kMaxSwap, kMaxSwap, &p->swapSell);
    }
    if (o.contains(QLatin1String("lots"))) {
        // A list that is present replaces the old one entirely. If it is empty, finish fills in
        // the default lots.
        p->lots.clear();
        for (const QJsonValue v : o.value(QLatin1String("lots")).toArray()) {
            double lots = 0;
            item("lots", v, 0, kMaxVolume, &lots);
            p->lots.push_back(lots);
        }
    }
    if (o.contains(QLatin1String("tiers"))) {
        p->tiers.clear();
        for (const QJsonValue v : o.value(QLatin1String("tiers")).toArray()) {
            const QJsonArray t = v.toArray();
            // Only the order of the volumes is checked here. An entry that is not a number counts
            // as 0 in this test and is then refused by item.
            if (t.size() != 4 || t[0].toDouble() > t[1].toDouble()) {
                *error = QStringLiteral("a margin tier needs min <= max, initial and maintenance");
                return false;
            }
            double tier[4] = {};
            for (int i = 0; i < 4; ++i) item("tiers", t[i], 0, i < 2 ? kMaxVolume : kMaxMargin, &tier[i]);
            p->tiers.push_back({tier[0], tier[1], tier[2], tier[3]});
        }
    }
    // Out-of-range numbers gathered above end the reading here. The product may be half filled by
    // then, and Load drops it.
    if (!inRange) return false;
    const QJsonObject names = o.value(QLatin1String("names")).toObject();
    // All three names are replaced together, so a language left out becomes empty.
    if (!names.isEmpty()) p->names = {Str(names, "en"), Str(names, "zh_CN"), Str(names, "zh_TW")};
    return true;
}

// Checks what the single ranges cannot, such as a maxVolume below minVolume. The sessions must be
// attached before the call, because an empty list is how an unknown group shows.
bool Validate(const Product& p, QString* error)
{
    const QString code = QString::fromStdString(p.code);
    if (p.code.empty() || p.market.empty() || p.market.size() > 4 || p.id == 0) {
        *error = QStringLiteral("product %1: needs an id, a code and a market code of 1 to 4 characters").arg(code);
        return false;
    }
    if (!(p.startPrice > 0) || !(p.volatility >= 0) || p.contractSize == 0 || !(p.minVolume > 0) ||
        !(p.volumeStep > 0) || p.maxVolume < p.minVolume) {
        *error = QStringLiteral("product %1: bad price or volume fields").arg(code);
        return false;
    }
    if (p.sessions.empty()) {
        *error = QStringLiteral("product %1: unknown session group").arg(code);
        return false;
    }
    return true;
}

// The month letters of futures trading, F for January to Z for December, indexed by month minus
// one.
const char kMonthLetters[] = "FGHJKMNQUVXZ";

// The ranges with the minutes of `closed` taken out.
void Subtract(std::vector<MinuteRange>& ranges, MinuteRange closed)
{
    std::vector<MinuteRange> out;
    for (const MinuteRange& r : ranges) {
        // Both ends are inclusive, hence the steps by one below: 0-1439 without 600-659 leaves
        // 0-599 and 660-1439. A range lying wholly inside `closed` leaves nothing.
        if (r.second < closed.first || r.first > closed.second) {
            out.push_back(r);
            continue;
        }
        if (r.first < closed.first)
            out.emplace_back(r.first, closed.first - 1);
        if (r.second > closed.second)
            out.emplace_back(closed.second + 1, r.second);
    }
    ranges = std::move(out);
}

}  // namespace

double Product::point() const { return std::pow(10.0, -static_cast<int>(digits)); }

// `now` decides which rolling contracts are made, and the table keeps that set until it is loaded
// again. `error` is written on every refusal and must not be null.
bool ProductTable::Load(const QByteArray& json, int64_t now, ProductTable* out, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (!doc.isObject()) {
        *error = QStringLiteral("product table: %1").arg(parseError.errorString());
        return false;
    }
    const QJsonObject root = doc.object();
    ProductTable t;
    t.timeZoneMinutes_ = root.value(QLatin1String("timeZoneMinutes")).toInt();
    // No time zone lies further than 14 hours from UTC. A missing value reads as 0, which is UTC
    // itself.
    if (std::abs(t.timeZoneMinutes_) > 14 * 60) {
        *error = QStringLiteral("product table: time zone out of range");
        return false;
    }
    const QJsonObject g = root.value(QLatin1String("group")).toObject();
    t.group_.id = static_cast<uint32_t>(g.value(QLatin1String("id")).toInt(1));
    t.group_.name = Str(g, "name");
    t.group_.currency = Str(g, "currency");
    t.group_.company = Str(g, "company");
    t.group_.companyId = static_cast<uint32_t>(g.value(QLatin1String("companyId")).toInt(1));
    t.group_.marginMode = static_cast<uint8_t>(g.value(QLatin1String("marginMode")).toInt());
    // Clamped before the cast, so 300 becomes 255 instead of wrapping to 44.
    t.group_.tradeDelay = static_cast<uint8_t>(std::clamp(g.value(QLatin1String("tradeDelay")).toInt(), 0, 255));
    t.group_.stopOutLevel = g.value(QLatin1String("stopOutLevel")).toDouble(30);
    t.group_.marginCallLevel = g.value(QLatin1String("marginCallLevel")).toDouble(50);

    std::map<std::string, std::vector<TradingSession>> sessionGroups;
    std::map<std::string, bool> groupHolidays;
    const QJsonObject groups = root.value(QLatin1String("sessionGroups")).toObject();
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        const QJsonObject s = it.value().toObject();
        uint16_t open = 0, close = 0;
        if (!ParseMinute(s.value(QLatin1String("open")).toString(), &open) ||
            !ParseMinute(s.value(QLatin1String("close")).toString(), &close)) {
            *error = QStringLiteral("session group %1: bad open or close time").arg(it.key());
            return false;
        }
        std::vector<TradingSession>& list = sessionGroups[it.key().toStdString()];
        // A group keeps the holidays unless it says false.
        groupHolidays[it.key().toStdString()] = s.value(QLatin1String("holidays")).toBool(true);
        for (const QJsonValue w : s.value(QLatin1String("week")).toArray()) {
            const int day = w.toInt(-1);
            if (day < 0 || day > 6) {
                *error = QStringLiteral("session group %1: weekday out of range").arg(it.key());
                return false;
            }
            // Equal times make a session of one minute, since the closing minute belongs to it.
            // Day 6 from 22:00 to 05:00 becomes 1320-1439 on day 6 and 0-300 on day 0.
            if (close >= open) {
                list.push_back({static_cast<uint8_t>(day), open, close});
            } else {  // runs past midnight into the next day
                list.push_back({static_cast<uint8_t>(day), open, 1439});
                list.push_back({static_cast<uint8_t>((day + 1) % 7), 0, close});
            }
        }
    }

    // The one way into the table, for written products and rolling contracts alike. The sessions
    // have to be attached before Validate, and the index entries are made only once nothing can
    // refuse the product any more.
    auto finish = [&](Product p) -> bool {
        auto s = sessionGroups.find(p.sessionGroup);
        if (s != sessionGroups.end()) p.sessions = s->second;
        p.keepsHolidays = groupHolidays[p.sessionGroup];
        if (p.lots.empty()) p.lots = {p.minVolume, 0.1, 1.0};
        if (!Validate(p, error)) return false;
        // Codes and market codes share one index, so a product's code may not be another's market
        // code. Its own two may be equal, as both entries are written after this test.
        if (t.byCode_.count(p.code) || t.byCode_.count(p.market) || t.byId_.count(p.id)) {
            *error = QStringLiteral("product %1: code or id used twice").arg(QString::fromStdString(p.code));
            return false;
        }
        // Positions are stored, not pointers, because products_ moves its elements as it grows.
        t.byCode_[p.code] = t.products_.size();
        t.byCode_[p.market] = t.products_.size();
        t.byId_[p.id] = t.products_.size();
        t.products_.push_back(std::move(p));
        return true;
    };

    for (const QJsonValue v : root.value(QLatin1String("products")).toArray()) {
        Product p;
        if (!ReadProduct(v.toObject(), &p, error)) {
            PlaceError(json, v.toObject(), error);
            return false;
        }
        if (!finish(std::move(p))) return false;
    }

    // Rolling contracts: the next three delivery months, and the one that
    // expired last (its positions are settled at its end). The contract of
    // month M trades from the 20th of M-2 to the 20th of M-1.
    const QDate today = QDateTime::fromSecsSinceEpoch(now, Qt::UTC).date();
    for (const QJsonValue v : root.value(QLatin1String("rollingContracts")).toArray()) {
        const QJsonObject o = v.toObject();
        // Read once and copied for each month; code, market, id and the dates are then set per
        // contract.
        Product base;
        if (!ReadProduct(o, &base, error)) {
            PlaceError(json, o, error);
            return false;
        }
        const std::string prefix = Str(o, "prefix");
        const uint32_t firstId = static_cast<uint32_t>(o.value(QLatin1String("firstId")).toInt());
        // A prefix of at most two letters leaves room for the month letter and the year digit
        // within the four characters Validate allows.
        if (prefix.empty() || prefix.size() > 2 || firstId == 0) {
            *error = QStringLiteral("rolling contract: needs a prefix of 1 or 2 letters and a first id");
            return false;
        }
        // On 10 May, 0 is the May contract that ended on 20 April, 1 the June one now trading, and
        // 2 and 3 are July and August, still to start.
        for (int ahead = 0; ahead <= 3; ++ahead) {
            const QDate month = QDate(today.year(), today.month(), 1).addMonths(ahead);
            Product p = base;
            p.symbolType = 2;
            // The first of the month plus 19 days is the 20th. One contract ends at the very
            // second the next one starts, and that second belongs to the next.
            p.startTime = QDateTime(month.addMonths(-2).addDays(19), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
            p.endTime = QDateTime(month.addMonths(-1).addDays(19), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
            if (p.endTime <= now - 45 * kDay) continue;
            // With prefix XX, June 2025 gives XXM5.
            p.code = prefix + kMonthLetters[month.month() - 1] + static_cast<char>('0' + month.year() % 10);
            p.market = p.code;
            // June 2025 gives firstId + 1 * 12 + 5, that is firstId + 17. Each prefix uses the 48
            // ids from firstId on, and they repeat after four years.
            p.id = firstId + static_cast<uint32_t>((month.year() % 4) * 12 + month.month() - 1);
            p.names.en += ' ' + month.toString(QStringLiteral("MMM yyyy")).toStdString();
            if (!finish(std::move(p))) return false;
        }
    }

    for (const QJsonValue v : root.value(QLatin1String("holidays")).toArray()) {
        const QJsonObject o = v.toObject();
        Holiday h;
        h.id = static_cast<uint32_t>(o.value(QLatin1String("id")).toInt());
        h.name = Str(o, "name");
        // The end is exclusive, so a period with equal times would cover nothing and is refused.
        if (!ParseTime(o.value(QLatin1String("from")).toString(), &h.from) ||
            !ParseTime(o.value(QLatin1String("to")).toString(), &h.to) || h.to <= h.from) {
            *error = QStringLiteral("holiday %1: bad period").arg(QString::fromStdString(h.name));
            return false;
        }
        t.holidays_.push_back(std::move(h));
    }
    // Checked after the rolling contracts, so a table of contracts alone is accepted.
    if (t.products_.empty()) {
        *error = QStringLiteral("product table: no products");
        return false;
    }
    *out = std::move(t);
    return true;
}

bool ProductTable::LoadFile(const QString& path, int64_t now, ProductTable* out, QString* error, int generatedPairs)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    QByteArray json = f.readAll();
    // Passing json as both input and output works because the result is written only after the
    // input has been parsed. With no pairs asked for, the text stays as the file has it, and line
    // numbers in refusals match the file.
    if (generatedPairs != 0 && !AddGeneratedCurrencyPairs(json, generatedPairs, &json, error)) return false;
    return Load(json, now, out, error);
}

bool AddGeneratedCurrencyPairs(const QByteArray& tableJson, int count, QByteArray* out, QString* error)
{
    if (count < 0 || count > kMaxGeneratedPairs) {
        *error = QStringLiteral("generated currency pairs: %1 is outside 0 to %2").arg(count).arg(kMaxGeneratedPairs);
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(tableJson, &parseError);
    if (!doc.isObject()) {
        *error = QStringLiteral("product table: %1").arg(parseError.errorString());
        return false;
    }
    QJsonObject root = doc.object();
    QJsonObject groups = root.value(QLatin1String("sessionGroups")).toObject();
    // Open at every minute of every day, holidays included. A group already written under this
    // name is replaced.
    groups[QLatin1String(kGeneratedPairGroup)] = QJsonObject{
        {QStringLiteral("week"), QJsonArray{0, 1, 2, 3, 4, 5, 6}},
        {QStringLiteral("open"), QStringLiteral("00:00")},
        {QStringLiteral("close"), QStringLiteral("23:59")},
        {QStringLiteral("holidays"), false}};
    root[QLatin1String("sessionGroups")] = groups;

    static constexpr char kDigits36[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    constexpr int kFirstId = 20000;  // above the shipped products and contracts
    QJsonArray products = root.value(QLatin1String("products")).toArray();
    for (int i = 0; i < count; ++i) {
        // The index in base 36 with three digits after the G: 1297 gives G101. At four characters
        // the code also serves as the market code.
        const QString code = QStringLiteral("G") + QLatin1Char(kDigits36[i / 1296 % 36]) +
                             QLatin1Char(kDigits36[i / 36 % 36]) + QLatin1Char(kDigits36[i % 36]);
        // Prices spread over 0.6 … 4.6 so that pairs next to each other differ.
        const double startPrice = 0.6 + static_cast<double>((i * 37) % 1000) / 250.0;
        // Load checks these like written products, so an id or code already taken refuses the
        // whole table.
        products.append(QJsonObject{
            {QStringLiteral("id"), kFirstId + i},
            {QStringLiteral("code"), code},
            {QStringLiteral("market"), code},
            {QStringLiteral("group"), QLatin1String(kGeneratedPairGroup)},
            {QStringLiteral("digits"), 5},
            {QStringLiteral("spread"), 15},
            {QStringLiteral("contractSize"), 100000},
            {QStringLiteral("baseCurrency"), QStringLiteral("EUR")},
            {QStringLiteral("profitCurrency"), QStringLiteral("USD")},
            {QStringLiteral("startPrice"), startPrice},
            {QStringLiteral("volatility"), 0.006},
            {QStringLiteral("margin"), QJsonArray{1000, 500, 300}},
            {QStringLiteral("holidayMargin"), QJsonArray{2000, 1000, 600}},
            {QStringLiteral("swap"), QJsonArray{-6.5, 1.2}},
            {QStringLiteral("names"), QJsonObject{{QStringLiteral("en"), QStringLiteral("Pair ") + code},
                                                  {QStringLiteral("zh_CN"), QStringLiteral("货币对") + code},
                                                  {QStringLiteral("zh_TW"), QStringLiteral("貨幣對") + code}}}});
    }
    root[QLatin1String("products")] = products;
    *out = QJsonDocument(root).toJson(QJsonDocument::Compact);
    return true;
}

// Takes a code or a market code. The result points into products_, so it must not be kept past a
// change or the end of the table; null means unknown.
const Product* ProductTable::Find(const std::string& code) const
{
    auto it = byCode_.find(code);
    return it == byCode_.end() ? nullptr : &products_[it->second];
}

const Product* ProductTable::FindById(uint32_t id) const
{
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : &products_[it->second];
}

bool ProductTable::InSession(const Product& p, int64_t utc) const
{
    // Weekday and minute are both taken from local time: with a zone of 480 minutes, utc 0 is
    // Thursday, minute 480. A session ending at minute 300 is open up to 05:00:59.
    const int64_t local = utc + timeZoneMinutes_ * 60;
    const int weekday = WeekdayOfLocal(local);
    const int minute = static_cast<int>((local - FloorDiv(local, kDay) * kDay) / 60);
    for (const TradingSession& s : p.sessions)
        if (s.weekday == weekday && minute >= s.startMinute && minute <= s.endMinute) return true;
    return false;
}

bool ProductTable::InHoliday(int64_t utc) const
{
    for (const Holiday& h : holidays_)
        if (utc >= h.from && utc < h.to) return true;
    return false;
}

bool ProductTable::IsOpen(const Product& p, int64_t utc) const
{
    // The end is exclusive: at endTime itself the contract is already closed.
    if (p.symbolType == 2 && (utc < p.startTime || utc >= p.endTime)) return false;
    return InSession(p, utc) && !InHoliday(p, utc);
}

// Returns utc itself when the product trades then, else steps back until a moment passes every
// test. One step can land in another closure: with all-day sessions from Monday to Friday in UTC
// and a holiday over Monday and Tuesday, Tuesday noon goes to Sunday 23:59:59 and then to Friday
// 23:59:59. After 64 rounds the moment reached so far is returned.
int64_t ProductTable::LastTradingMoment(const Product& p, int64_t utc) const
{
    int64_t t = utc;
    for (int step = 0; step < 64; ++step) {
        if (p.symbolType == 2) {
            // Nothing trades before the start, so the start itself is the answer, even outside a
            // session.
            if (t < p.startTime) return p.startTime;
            if (t >= p.endTime) t = p.endTime - 1;
        }
        bool moved = false;
        if (p.keepsHolidays) {
            for (const Holiday& h : holidays_) {
                if (t >= h.from && t < h.to) {
                    t = h.from - 1;
                    moved = true;
                }
            }
        }
        // Starts over, since the new moment may lie before the contract's start or in a holiday
        // listed earlier.
        if (moved) continue;
        if (InSession(p, t)) return t;
        // The latest session end before t, looking back at most a week.
        const int64_t local = t + timeZoneMinutes_ * 60;
        const int64_t dayStart = FloorDiv(local, kDay) * kDay;
        int64_t best = INT64_MIN;
        // Day 7 is needed for a product with one session a week: asked on Monday at 09:00 about a
        // session on Mondays from 10:00, only last Monday's has ended. The first day back with an
        // ended session holds the latest end.
        for (int back = 0; back <= 7 && best == INT64_MIN; ++back) {
            const int64_t day = dayStart - back * kDay;
            const int weekday = WeekdayOfLocal(day);
            for (const TradingSession& s : p.sessions) {
                // The closing minute counts in full: endMinute 1439 gives 86399, the last second
                // of the day.
                const int64_t end = day + s.endMinute * 60 + 59;
                if (s.weekday == weekday && end < local) best = std::max(best, end);
            }
        }
        if (best == INT64_MIN) return t;  // no sessions at all
        t = best - timeZoneMinutes_ * 60;
    }
    return t;
}

// The result is local midnight in local seconds, not UTC, and is what MinutesOn and OpenMinutesOn
// take as dayLocal. With a zone of 480 minutes, utc 57600 gives 86400.
int64_t ProductTable::LocalDayOf(int64_t utc) const
{
    return FloorDiv(utc + int64_t{timeZoneMinutes_} * 60, kDay) * kDay;
}

int ProductTable::WeekdayOfLocal(int64_t local)
{
    // Sunday is 0. The second modulo keeps days before 1970 positive: day -5 gives -1, then 6, a
    // Saturday.
    return static_cast<int>(((FloorDiv(local, kDay) + 4) % 7 + 7) % 7);  // 1970-01-01 was a Thursday
}

std::optional<MinuteRange> ProductTable::MinutesOn(int64_t fromUtc, int64_t toUtc, int64_t dayLocal) const
{
    const int64_t dayUtc = dayLocal - int64_t{timeZoneMinutes_} * 60;
    const int64_t from = std::max(fromUtc, dayUtc), to = std::min(toUtc, dayUtc + kDay);
    if (from >= to)
        return std::nullopt;
    // A minute touched only in part counts whole, so the start rounds down and the end up.
    // 10:00:30 to 10:02:00 gives 600-601, and one second more gives 600-602.
    const int first = static_cast<int>((from - dayUtc) / 60);
    const int last = static_cast<int>((to - dayUtc + 59) / 60) - 1;
    return MinuteRange{first, last};
}

// Gives the open minutes of one local day as sorted ranges that neither touch nor overlap; an
// empty result means closed all day. Sessions are joined first, then holidays and the time outside
// a contract's life are cut out.
std::vector<MinuteRange> ProductTable::OpenMinutesOn(const Product& p, int64_t dayLocal) const
{
    const int weekday = WeekdayOfLocal(dayLocal);
    std::vector<MinuteRange> sessions;
    for (const TradingSession& s : p.sessions)
        if (s.weekday == weekday)
            sessions.emplace_back(s.startMinute, s.endMinute);
    std::sort(sessions.begin(), sessions.end());
    // Touching or overlapping sessions read as one.
    std::vector<MinuteRange> open;
    for (const MinuteRange& s : sessions) {
        // The + 1 joins neighbours, as the ends are inclusive: 0-299 and 300-600 become 0-600.
        // Sorting by start is what makes comparing with the last range enough.
        if (!open.empty() && s.first <= open.back().second + 1)
            open.back().second = std::max(open.back().second, s.second);
        else
            open.push_back(s);
    }
    if (p.keepsHolidays)
        for (const Holiday& h : holidays_)
            if (auto closed = MinutesOn(h.from, h.to, dayLocal))
                Subtract(open, *closed);
    if (p.symbolType == 2) {
        // The quarter limits stand for an open end. MinutesOn cuts them to the day before it
        // calculates, so they never reach the arithmetic.
        if (auto closed = MinutesOn(INT64_MIN / 4, p.startTime, dayLocal))
            Subtract(open, *closed);
        if (auto closed = MinutesOn(p.endTime, INT64_MAX / 4, dayLocal))
            Subtract(open, *closed);
    }
    return open;
}

}  // namespace dealer
