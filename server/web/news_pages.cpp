/*
 * Builds five small HTML pages for the terminal: the day's moves, a commentary on them, the week's
 * trading hours, and two views of the live schedule. Route picks the language and the page from
 * the path, gathers the quotes, the product table or the stored schedule, and hands them to a page
 * function that takes its data and the time as arguments. Those functions build a body out of
 * escaped pieces and pass it to Document, which adds the head, style and heading. Visible words
 * come from one table indexed by text and language. Rows and links call back into the hosting
 * window through window.external.
 */
#include "server/web/news_pages.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <httplib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>

#include "server/dealing_core.h"
#include "server/market/market_feeds.h"
#include "server/product_table.h"
#include "server/web/account_pages.h"
#include "server/web/web_request_helpers.h"
#include "server/web/web_store.h"

namespace dealer::web {
namespace {

constexpr int64_t kDay = 86400;
// The live schedule's times are minutes of the day in UTC+8, whatever the table's zone.
constexpr int64_t kLiveZoneSeconds = 8 * 3600;
// How many products the commentary describes, taken from the largest percentage move down.
constexpr size_t kTopMoves = 5;
// Inline handlers call the report window's bridge; nothing else runs or loads.
constexpr char kPolicy[] =
    "default-src 'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline'; base-uri 'none'; "
    "form-action 'none'";
constexpr char kHtml[] = "text/html; charset=utf-8";

// Each value is the row of its text in kNewsTexts, so a new text goes in at the same place in
// both. The weekdays must stay together and start at Sunday, because the calendar adds a weekday
// number to kSunday. kNewsTextCount stays last, as it sizes the table.
enum NewsText {
    kMovesTitle,
    kCalendarTitle,
    kCommentTitle,
    kVideoTitle,
    kLiveTitle,
    kProductHeading,
    kCode,
    kLast,
    kChange,
    kChangePercent,
    kOpen,
    kHigh,
    kLow,
    kPrevClose,
    kTimesNote,
    kHours,
    kProducts,
    kClosed,
    kHoliday,
    kMore,
    kRose,
    kFell,
    kFlat,
    kOverview,
    kBiggest,
    kNoProducts,
    kTimeHeading,
    kProgramme,
    kLecturer,
    kStatus,
    kOnAir,
    kEnded,
    kUpcoming,
    kReplay,
    kNoProgrammes,
    kSunday,
    kMonday,
    kTuesday,
    kWednesday,
    kThursday,
    kFriday,
    kSaturday,
    kNewsTextCount
};

// zh_CN, zh_TW, en. {n} marks the n-th value of Fill.
const char* const kNewsTexts[kNewsTextCount][3] = {
    {"今日行情", "今日行情", "Today's moves"},
    {"本周交易时间", "本週交易時間", "This week's trading hours"},
    {"市场评论", "市場評論", "Market commentary"},
    {"视频", "影片", "Videos"},
    {"直播间", "直播間", "Live room"},
    {"产品", "產品", "Product"},
    {"代码", "代碼", "Code"},
    {"最新价", "最新價", "Last"},
    {"涨跌", "漲跌", "Change"},
    {"涨跌幅", "漲跌幅", "Change %"},
    {"开盘", "開盤", "Open"},
    {"最高", "最高", "High"},
    {"最低", "最低", "Low"},
    {"昨收", "昨收", "Previous close"},
    {"时间为 UTC{1}", "時間為 UTC{1}", "Times are UTC{1}"},
    {"交易时间", "交易時間", "Trading hours"},
    {"产品", "產品", "Products"},
    {"休市", "休市", "Closed"},
    {"假日：{1}", "假日：{1}", "Holiday: {1}"},
    {"更多", "更多", "More"},
    {"{1}（{2}）上涨 {3}%，报 {4}，日内最高 {5}，最低 {6}。", "{1}（{2}）上漲 {3}%，報 {4}，日內最高 {5}，最低 {6}。",
     "{1} ({2}) rose {3}% to {4}, between {6} and {5} today."},
    {"{1}（{2}）下跌 {3}%，报 {4}，日内最高 {5}，最低 {6}。", "{1}（{2}）下跌 {3}%，報 {4}，日內最高 {5}，最低 {6}。",
     "{1} ({2}) fell {3}% to {4}, between {6} and {5} today."},
    {"{1}（{2}）持平于 {4}。", "{1}（{2}）持平於 {4}。", "{1} ({2}) was unchanged at {4}."},
    {"今日 {1} 个产品上涨，{2} 个下跌，{3} 个持平。", "今日 {1} 個產品上漲，{2} 個下跌，{3} 個持平。",
     "Today {1} products rose, {2} fell and {3} were unchanged."},
    {"涨跌幅最大的产品", "漲跌幅最大的產品", "The biggest moves"},
    {"暂无产品", "暫無產品", "No products"},
    {"时间", "時間", "Time"},
    {"节目", "節目", "Programme"},
    {"讲师", "講師", "Lecturer"},
    {"状态", "狀態", "Status"},
    {"直播中", "直播中", "Live now"},
    {"已结束", "已結束", "Ended"},
    {"未开始", "未開始", "Coming up"},
    {"回放", "重播", "Replay"},
    {"今日暂无节目", "今日暫無節目", "No programmes today"},
    {"周日", "週日", "Sunday"},
    {"周一", "週一", "Monday"},
    {"周二", "週二", "Tuesday"},
    {"周三", "週三", "Wednesday"},
    {"周四", "週四", "Thursday"},
    {"周五", "週五", "Friday"},
    {"周六", "週六", "Saturday"},
};

// Used as the column in kNewsTexts, so the enumerators have to be numbered in the order of its
// columns: zh_CN, zh_TW, en.
int Index(NewsLanguage lang)
{
    return static_cast<int>(lang);
}

const char* LangWord(NewsLanguage lang)
{
    switch (lang) {
    case NewsLanguage::kTraditional: return "zh-TW";
    case NewsLanguage::kEnglish: return "en";
    default: return "zh-CN";
    }
}

// Returns plain text; callers escape it when they put it into a page. A row left out at the end of
// the table would be a null pointer here.
std::string T(NewsLanguage lang, NewsText text)
{
    return kNewsTexts[text][Index(lang)];
}

// The template with {1} … {9} replaced in one pass, so a value that holds
// "{2}" stays as it is.
std::string Fill(const std::string& pattern, std::initializer_list<std::string> values)
{
    // A marker without a value is dropped, and "{0}" or a lone brace is copied as it stands.
    // Working byte by byte is sound for the Chinese texts, since no byte of a multi-byte UTF-8
    // character equals a brace or a digit.
    const std::vector<std::string> v(values);
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}' && pattern[i + 1] >= '1' &&
            pattern[i + 1] <= '9') {
            const size_t n = static_cast<size_t>(pattern[i + 1] - '1');
            if (n < v.size())
                out += v[n];
            // With the loop's own step this passes the three bytes of the marker.
            i += 2;
            continue;
        }
        out += pattern[i];
    }
    return out;
}

double Rounded(double value, int digits)
{
    // The clamp repeats the one in Fixed because FiguresOf calls this directly with the product's
    // digits.
    const double scale = std::pow(10.0, std::clamp(digits, 0, 10));
    const double r = std::round(value * scale) / scale;
    return r == 0 ? 0.0 : r;  // never "-0.00"
}

// The value as text with a fixed number of decimals, or "-" when it is not finite or too long for
// the buffer. With sign set, a value above zero gets a plus.
std::string Fixed(double value, int digits, bool sign = false)
{
    digits = std::clamp(digits, 0, 10);
    const double r = Rounded(value, digits);
    if (!std::isfinite(r))
        return "-";
    char buffer[64];
    char* at = buffer;
    // The sign is decided after rounding, so 0.004 at two digits gives "0.00" and not "+0.00". A
    // minus needs no step of its own, as to_chars writes it.
    if (sign && r > 0)
        *at++ = '+';
    // to_chars ignores the locale, so the decimal separator is a point on every machine.
    const auto result = std::to_chars(at, buffer + sizeof buffer, r, std::chars_format::fixed, digits);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("-");
}

std::string Clock(int minute)
{
    char buffer[8];
    // Hours wrap at 24, so a window that ends at minute 1440 is shown as ending at "00:00".
    std::snprintf(buffer, sizeof buffer, "%02d:%02d", (minute / 60) % 24, minute % 60);
    return buffer;
}

std::string ZoneText(int minutes)
{
    char buffer[16];
    // The sign is written apart from the digits: for -30 the hour part is 0 and would lose it.
    // -210 gives "-03:30" and 480 gives "+08:00".
    const int a = std::abs(minutes);
    std::snprintf(buffer, sizeof buffer, "%c%02d:%02d", minutes < 0 ? '-' : '+', a / 60, a % 60);
    return buffer;
}

std::string LocalDate(int64_t utc, int zoneMinutes)
{
    // Shifts the time by the zone and reads the result as UTC, which gives the local calendar
    // date. Times that are already local days are passed with a zone of 0.
    return QDateTime::fromSecsSinceEpoch(utc + int64_t{zoneMinutes} * 60, Qt::UTC)
        .toString(QStringLiteral("yyyy-MM-dd"))
        .toStdString();
}

const std::string& NameOf(const Product& p, NewsLanguage lang)
{
    const std::string& name = lang == NewsLanguage::kEnglish       ? p.names.en
                              : lang == NewsLanguage::kTraditional ? p.names.zhTW
                                                                   : p.names.zhCN;
    // An empty name falls back to the English one and then to the code, so a product without a
    // translation still has a label. The reference points into the product, which must outlive its
    // use.
    if (!name.empty())
        return name;
    return p.names.en.empty() ? p.code : p.names.en;
}

// Only the title is escaped here. Subtitle and body go in as they are, so callers must pass
// finished HTML with every outside value already escaped.
std::string Document(NewsLanguage lang, NewsText title, const std::string& subtitle, const std::string& body)
{
    const std::string heading = HtmlEscape(T(lang, title));
    return "<!DOCTYPE html><html lang=\"" + std::string(LangWord(lang)) + "\"><head><meta charset=\"utf-8\"><title>" +
           heading +
           "</title><style>"
           "body{font-family:\"Noto Sans CJK SC\",\"WenQuanYi Micro Hei\",sans-serif;font-size:12px;margin:10px 14px;"
           "color:#222;background:#fff}"
           "h1{font-size:15px;margin:0 0 4px 0}h2{font-size:13px;margin:12px 0 4px 0}.note{color:#777;margin:0 0 8px 0}"
           "table{border-collapse:collapse;width:100%}th,td{border-bottom:1px solid #e2e2e2;padding:4px 6px;"
           "text-align:left}th{color:#666;font-weight:normal}td.n{text-align:right;font-variant-numeric:tabular-nums}"
           ".up{color:#d83b3b}.down{color:#1f9d55}tr.day th{background:#f3f5f8;color:#333;font-weight:bold}"
           "tr.item{cursor:pointer}tr.item:hover{background:#f6f8fb}tr.holiday td{color:#b5651d}"
           "tr.onair td{background:#fff4e0;font-weight:bold}ul.videos{list-style:none;padding:0;margin:0}"
           "ul.videos li{border-bottom:1px solid #e2e2e2;padding:6px 0}.tag{color:#fff;background:#8a94a6;"
           "border-radius:3px;padding:1px 5px;margin-left:8px}.tag.onair{background:#d83b3b}"
           "#more{display:inline-block;margin-top:8px;color:#2f6fd6;text-decoration:none;cursor:pointer}"
           "</style></head><body><h1>" +
           heading + "</h1><p class=\"note\">" + subtitle + "</p>" + body + "</body></html>";
}

// ---- the day's moves ------------------------------------------------------

struct MoveFigures {
    double change = 0, percent = 0;
    int digits = 2;
};

MoveFigures FiguresOf(const DayMove& m)
{
    MoveFigures f;
    f.digits = m.product->digits;
    // The change is rounded to the product's digits before anything is derived from it, so colour,
    // wording and percentage agree with the figure shown. With 4 digits, 1.10004 against 1.1000 is
    // a change of 0 and counts as flat.
    f.change = Rounded(m.last - m.prevClose, f.digits);
    // From 1.1000 to 1.1050 the change is 0.0050 and the percentage about 0.4545, printed as
    // "+0.45". A previous close of zero gives 0 instead of a division by zero.
    f.percent = m.prevClose != 0 && std::isfinite(m.prevClose) ? f.change / m.prevClose * 100 : 0;
    return f;
}

const char* Trend(double change)
{
    // The words "up" and "down" are class names in Document's style; "flat" has no rule there and
    // keeps the normal colour.
    return change > 0 ? "up" : change < 0 ? "down" : "flat";
}

// Dated by the trading date the figures belong to, not the local calendar date.
std::string DaySubtitle(NewsLanguage lang, int64_t now, int zoneMinutes)
{
    return LocalDate(market::TradingDate(now), 0) + " · " +
           HtmlEscape(Fill(T(lang, kTimesNote), {ZoneText(zoneMinutes)}));
}

// ---- the week's calendar --------------------------------------------------

using Windows = std::vector<MinuteRange>;

std::string WindowsText(NewsLanguage lang, const Windows& windows)
{
    // No windows means closed for the whole day. The result is finished HTML: the word is escaped
    // and the times hold only digits and punctuation.
    if (windows.empty())
        return HtmlEscape(T(lang, kClosed));
    std::string out;
    for (const auto& w : windows) {
        if (!out.empty())
            out += ", ";
        out += Clock(w.first) + "–" + Clock(w.second);
    }
    return out;
}

std::string ProductList(NewsLanguage lang, const std::vector<const Product*>& products)
{
    std::string out;
    for (const Product* p : products) {
        if (!out.empty())
            out += lang == NewsLanguage::kEnglish ? ", " : "、";
        out += HtmlEscape(NameOf(*p, lang)) + " " + HtmlEscape(p->code);
    }
    return out;
}

// One clickable calendar row. A non-empty cls must begin with a space, as it is appended to
// "item": " holiday" gives the class "item holiday". Both cell texts are inserted as HTML, so
// callers escape them.
std::string ItemRow(int item, const char* cls, const std::string& first, const std::string& second)
{
    return "<tr class=\"item" + std::string(cls) + "\" onclick=\"window.external.ClickItem(" + std::to_string(item) +
           ")\"><td>" + first + "</td><td>" + second + "</td></tr>";
}

// ---- the live schedule ----------------------------------------------------

struct Programme {
    // The texts are kept beside the parsed minutes because the pages show the times as they were
    // written, even when they could not be parsed.
    std::string start, end, title, lecturer;
    int begin = -1, finish = -1;  // minutes of the day; -1 when the text is no "HH:MM"
};

int MinuteOf(const std::string& text)
{
    return ParseMinuteOfDay(QString::fromStdString(text), ClockTimeForm::kTwoDigits).value_or(-1);
}

// As the terminal reads it: a non-zero result gives nothing, programmes without a lecturer are left out.
std::vector<Programme> ParseSchedule(const std::string& json)
{
    std::vector<Programme> out;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json));
    // A missing result, or one that is not a number, reads as -1 and is treated like a failure.
    // Text that is not a JSON object gives an empty list too, and the pages then say that there
    // are no programmes.
    if (!doc.isObject() || doc.object().value(QStringLiteral("result")).toInt(-1) != 0)
        return out;
    for (const QJsonValue v : doc.object().value(QStringLiteral("data")).toArray()) {
        const QJsonObject o = v.toObject();
        Programme p;
        p.start = o.value(QStringLiteral("startTime")).toString().toStdString();
        p.end = o.value(QStringLiteral("endTime")).toString().toStdString();
        p.title = o.value(QStringLiteral("title")).toString().toStdString();
        p.lecturer = o.value(QStringLiteral("lecturer")).toString().toStdString();
        if (p.lecturer.empty())
            continue;
        // A programme whose time cannot be read is kept with -1 and is listed without a status.
        p.begin = MinuteOf(p.start);
        p.finish = MinuteOf(p.end);
        out.push_back(std::move(p));
    }
    return out;
}

enum class Airing { kUnknown, kEnded, kOnAir, kComing };

Airing AiringOf(const Programme& p, int nowMinute)
{
    // Tested first, because -1 would otherwise compare as a minute before midnight and mark the
    // programme as ended or on air.
    if (p.begin < 0 || p.finish < 0)
        return Airing::kUnknown;
    // The end minute still counts as on air: a programme from 20:00 to 21:00 is on air at minute
    // 1260 and ended at 1261.
    if (nowMinute > p.finish)
        return Airing::kEnded;
    return nowMinute >= p.begin ? Airing::kOnAir : Airing::kComing;
}

int LiveMinute(int64_t now)
{
    // Adding a day and taking the remainder again keeps the result in 0 to 1439 even for a
    // negative time. For 1000000 the shifted remainder is 78400 seconds, which is minute 1306, or
    // 21:46.
    return static_cast<int>(((now + kLiveZoneSeconds) % kDay + kDay) % kDay / 60);
}

std::string ScheduleSubtitle(NewsLanguage lang, int64_t now)
{
    // Date and zone note both use the schedule's UTC+8, so they match the minutes AiringOf
    // compares and not the product table's zone.
    return LocalDate(now, static_cast<int>(kLiveZoneSeconds / 60)) + " · " +
           HtmlEscape(Fill(T(lang, kTimesNote), {ZoneText(static_cast<int>(kLiveZoneSeconds / 60))}));
}

void NotFound(httplib::Response& res)
{
    res.status = 404;
    res.set_content(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>404</title></head>"
        "<body><p>页面不存在 · Page not found</p></body></html>",
        kHtml);
}

// The language of a path segment: "zh_CN", "zh_TW" or "en".
std::optional<NewsLanguage> NewsLanguageOf(std::string_view segment)
{
    if (segment == "zh_CN")
        return NewsLanguage::kSimplified;
    if (segment == "zh_TW")
        return NewsLanguage::kTraditional;
    if (segment == "en")
        return NewsLanguage::kEnglish;
    return std::nullopt;
}

}  // namespace

// One row for each move, in the order given. Prices use the product's own digits and the
// percentage two; last price, change and percentage share the colour class of the trend.
std::string DayMovesPage(NewsLanguage lang, const std::vector<DayMove>& moves, int64_t now, int timeZoneMinutes)
{
    auto th = [&](NewsText t, bool number = false) {
        return std::string(number ? "<th class=\"n\">" : "<th>") + HtmlEscape(T(lang, t)) + "</th>";
    };
    std::string body = "<table><tr>" + th(kProductHeading) + th(kCode) + th(kLast, true) + th(kChange, true) +
                       th(kChangePercent, true) + th(kOpen, true) + th(kHigh, true) + th(kLow, true) +
                       th(kPrevClose, true) + "</tr>";
    for (const DayMove& m : moves) {
        const MoveFigures f = FiguresOf(m);
        const std::string cls = std::string(" class=\"n ") + Trend(f.change) + "\"";
        auto cell = [&](double v) { return "<td class=\"n\">" + Fixed(v, f.digits) + "</td>"; };
        body += "<tr><td>" + HtmlEscape(NameOf(*m.product, lang)) + "</td><td>" + HtmlEscape(m.product->code) +
                "</td><td" + cls + ">" + Fixed(m.last, f.digits) + "</td><td" + cls + ">" +
                Fixed(f.change, f.digits, true) + "</td><td" + cls + ">" + Fixed(f.percent, 2, true) + "%</td>" +
                cell(m.open) + cell(m.high) + cell(m.low) + cell(m.prevClose) + "</tr>";
    }
    // The span of 9 matches the number of headings above; change both together.
    if (moves.empty())
        body += "<tr><td colspan=\"9\">" + HtmlEscape(T(lang, kNoProducts)) + "</td></tr>";
    body += "</table>";
    return Document(lang, kMovesTitle, DaySubtitle(lang, now, timeZoneMinutes), body);
}

std::string CalendarPage(NewsLanguage lang, const ProductTable& table, int64_t now)
{
    const int64_t today = table.LocalDayOf(now);
    const int todayWeekday = ProductTable::WeekdayOfLocal(today);
    // Steps back to Monday with Sunday counted as 0: a Wednesday (3) goes back 2 days, and a
    // Sunday (0) goes back 6, so it closes the week instead of opening it.
    const int64_t monday = today - int64_t{(todayWeekday + 6) % 7} * kDay;

    std::string body =
        "<table><tr><th>" + HtmlEscape(T(lang, kHours)) + "</th><th>" + HtmlEscape(T(lang, kProducts)) + "</th></tr>";
    // Numbers the rows through the whole week, holidays and product groups alike, starting at 1.
    // ClickItem receives this number, so a change in row order or in which rows exist changes what
    // a number refers to.
    int item = 0;
    for (int d = 0; d < 7; ++d) {
        const int64_t dayLocal = monday + d * kDay;
        // Turns the offset from Monday into a weekday with Sunday as 0: offset 0 gives 1 and
        // offset 6 gives 0.
        const int weekday = (d + 1) % 7;
        body += std::string("<tr class=\"day") + (dayLocal == today ? " today" : "") + "\"><th colspan=\"2\">" +
                LocalDate(dayLocal, 0) + " " + HtmlEscape(T(lang, static_cast<NewsText>(kSunday + weekday))) +
                "</th></tr>";
        // A holiday that covers several days gets a row under each of them, with the minutes that
        // fall on that day.
        for (const Holiday& h : table.holidays())
            if (auto o = table.MinutesOn(h.from, h.to, dayLocal))
                body += ItemRow(++item, " holiday", Clock(o->first) + "–" + Clock(o->second),
                                HtmlEscape(Fill(T(lang, kHoliday), {h.name})));
        // Products with the same hours that day share a row; the closed ones come last.
        std::vector<std::pair<Windows, std::vector<const Product*>>> groups;
        for (const Product& p : table.products()) {
            Windows w = table.OpenMinutesOn(p, dayLocal);
            // Groups are matched by comparing the full list of windows, so two products with the
            // same opening but a different break stay in separate rows. The comparison has to come
            // before w is moved into a new group.
            auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == w; });
            if (it == groups.end())
                groups.push_back({std::move(w), {&p}});
            else
                it->second.push_back(&p);
        }
        // Closed products have no first window and take 1440 as their key, which puts them after
        // an opening at any minute of the day. The stable sort leaves groups with the same opening
        // in product table order.
        std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) {
            const int ka = a.first.empty() ? 24 * 60 : a.first.front().first;
            const int kb = b.first.empty() ? 24 * 60 : b.first.front().first;
            return ka < kb;
        });
        for (const auto& [windows, products] : groups)
            body += ItemRow(++item, windows.empty() ? " closed" : "", WindowsText(lang, windows),
                            ProductList(lang, products));
    }
    body += "</table><a id=\"more\" onclick=\"window.external.GetMoreNews()\">" + HtmlEscape(T(lang, kMore)) + "</a>";
    // The week's dates are already local and are formatted with a zone of 0; the table's offset
    // appears in the note only.
    const std::string subtitle = LocalDate(monday, 0) + " – " + LocalDate(monday + 6 * kDay, 0) + " · " +
                                 HtmlEscape(Fill(T(lang, kTimesNote), {ZoneText(table.timeZoneMinutes())}));
    return Document(lang, kCalendarTitle, subtitle, body);
}

std::string CommentaryPage(NewsLanguage lang, const std::vector<DayMove>& moves, int64_t now, int timeZoneMinutes)
{
    // The counts cover all products, while the sentences below cover the first few after ranking.
    int rose = 0, fell = 0, flat = 0;
    std::vector<std::pair<const DayMove*, MoveFigures>> ranked;
    for (const DayMove& m : moves) {
        const MoveFigures f = FiguresOf(m);
        (f.change > 0 ? rose : f.change < 0 ? fell : flat)++;
        ranked.emplace_back(&m, f);
    }
    // Ranked by size regardless of direction, on the percentage before it is cut to two decimals:
    // -1.204 comes before 1.201 although both print as 1.20. Ties stay in the order of the moves.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        return std::abs(a.second.percent) > std::abs(b.second.percent);
    });
    std::string body =
        "<p>" +
        HtmlEscape(Fill(T(lang, kOverview), {std::to_string(rose), std::to_string(fell), std::to_string(flat)})) +
        "</p><h2>" + HtmlEscape(T(lang, kBiggest)) + "</h2>";
    for (size_t i = 0; i < ranked.size() && i < kTopMoves; ++i) {
        const DayMove& m = *ranked[i].first;
        const MoveFigures& f = ranked[i].second;
        const NewsText sentence = f.change > 0 ? kRose : f.change < 0 ? kFell : kFlat;
        // Every sentence gets the same six values and picks by number, so the flat one simply
        // leaves out the percentage and the range. The percentage is passed without its sign
        // because the wording already says rose or fell.
        const std::string text =
            Fill(T(lang, sentence), {NameOf(*m.product, lang), m.product->code, Fixed(std::abs(f.percent), 2),
                                     Fixed(m.last, f.digits), Fixed(m.high, f.digits), Fixed(m.low, f.digits)});
        // Escaped once, after filling, which is why the name and the code go into Fill unescaped.
        body += "<p class=\"" + std::string(Trend(f.change)) + "\">" + HtmlEscape(text) + "</p>";
    }
    if (ranked.empty())
        body += "<p>" + HtmlEscape(T(lang, kNoProducts)) + "</p>";
    return Document(lang, kCommentTitle, DaySubtitle(lang, now, timeZoneMinutes), body);
}

std::string VideoListPage(NewsLanguage lang, const std::string& liveList, int64_t now)
{
    // Taken once, so all programmes on the page are judged against the same minute.
    const int minute = LiveMinute(now);
    std::string body = "<ul class=\"videos\">";
    const std::vector<Programme> programmes = ParseSchedule(liveList);
    for (const Programme& p : programmes) {
        const Airing a = AiringOf(p, minute);
        // Stays empty when the programme's times could not be read, and the title is then shown
        // without a tag.
        std::string tag;
        if (a == Airing::kEnded)
            tag = "<span class=\"tag\">" + HtmlEscape(T(lang, kReplay)) + "</span>";
        else if (a == Airing::kOnAir)
            tag = "<span class=\"tag onair\">" + HtmlEscape(T(lang, kOnAir)) + "</span>";
        else if (a == Airing::kComing)
            tag = "<span class=\"tag\">" + HtmlEscape(T(lang, kUpcoming)) + "</span>";
        // Title, lecturer and times come from the stored schedule as free text, so each one is
        // escaped, the times included.
        body += "<li><strong>" + HtmlEscape(p.title) + "</strong>" + tag + "<br>" + HtmlEscape(T(lang, kLecturer)) +
                ": " + HtmlEscape(p.lecturer) + " · " + HtmlEscape(p.start) + "–" + HtmlEscape(p.end) + "</li>";
    }
    body += "</ul>";
    if (programmes.empty())
        body += "<p>" + HtmlEscape(T(lang, kNoProgrammes)) + "</p>";
    return Document(lang, kVideoTitle, ScheduleSubtitle(lang, now), body);
}

std::string LiveRoomPage(NewsLanguage lang, const std::string& liveList, int64_t now)
{
    const int minute = LiveMinute(now);
    std::string body = "<table><tr><th>" + HtmlEscape(T(lang, kTimeHeading)) + "</th><th>" +
                       HtmlEscape(T(lang, kProgramme)) + "</th><th>" + HtmlEscape(T(lang, kLecturer)) + "</th><th>" +
                       HtmlEscape(T(lang, kStatus)) + "</th></tr>";
    const std::vector<Programme> programmes = ParseSchedule(liveList);
    for (const Programme& p : programmes) {
        const Airing a = AiringOf(p, minute);
        // Ended programmes say "Ended" here, where the video list offers "Replay" for the same
        // state; an unknown state leaves the cell empty.
        const std::string status = a == Airing::kEnded    ? T(lang, kEnded)
                                   : a == Airing::kOnAir  ? T(lang, kOnAir)
                                   : a == Airing::kComing ? T(lang, kUpcoming)
                                                          : std::string();
        // The row on air gets its own class, which the style sheet highlights across all four
        // cells.
        body += std::string(a == Airing::kOnAir ? "<tr class=\"onair\">" : "<tr>") + "<td>" + HtmlEscape(p.start) +
                "–" + HtmlEscape(p.end) + "</td><td>" + HtmlEscape(p.title) + "</td><td>" + HtmlEscape(p.lecturer) +
                "</td><td>" + HtmlEscape(status) + "</td></tr>";
    }
    if (programmes.empty())
        body += "<tr><td colspan=\"4\">" + HtmlEscape(T(lang, kNoProgrammes)) + "</td></tr>";
    body += "</table>";
    return Document(lang, kLiveTitle, ScheduleSubtitle(lang, now), body);
}

NewsPages::NewsPages(DealerCore& core, WebStore& store, const market::MarketFeeds* feeds)
    : core_(core), store_(store), feeds_(feeds)
{}

// Takes one quote for each product at the given time, in table order. feeds_ must not be null,
// which Route checks before calling. The moves hold pointers to the products, so the table has to
// stay unchanged until the page is built.
std::vector<DayMove> NewsPages::Moves(int64_t now) const
{
    std::vector<DayMove> moves;
    for (const Product& p : core_.products().products()) {
        const auto q = feeds_->QuoteAt(p, now);
        // Filled by position, previous close first and last price at the end; this order must
        // follow the fields of DayMove.
        moves.push_back({&p, q.prevClose, q.open, q.high, q.low, q.last});
    }
    return moves;
}

void NewsPages::Route(httplib::Server& server)
{
    // The pattern accepts any first segment and leaves the language check to the handler, so an
    // unknown language gets the bilingual 404 page from here. The lambda captures this, so the
    // object must outlive the server's use of the route.
    server.Get(R"(/([^/]+)/(newsssjp|newscjrl|newscomment|newsvideo|liveroom))",
               [this](const httplib::Request& req, httplib::Response& res) {
                   // Set before the early returns, so the 404 and 503 answers carry these headers
                   // as well.
                   SetNoStoreHeaders(res, kPolicy);
                   const auto lang = NewsLanguageOf(req.matches[1].str());
                   if (!lang)
                       return NotFound(res);
                   const std::string page = req.matches[2].str();
                   // Read once and passed down, so the quotes, the dates and the airing states on
                   // a page belong to the same moment.
                   const int64_t now = core_.Now();
                   const ProductTable& table = core_.products();
                   std::string html;
                   if (page == "newsssjp" || page == "newscomment") {
                       // Only the two pages built from quotes need the feeds; the calendar and the
                       // schedule pages are served without them.
                       if (!feeds_) {
                           res.status = 503;
                           return;
                       }
                       const std::vector<DayMove> moves = Moves(now);
                       html = page == "newsssjp" ? DayMovesPage(*lang, moves, now, table.timeZoneMinutes())
                                                 : CommentaryPage(*lang, moves, now, table.timeZoneMinutes());
                   } else if (page == "newscjrl") {
                       html = CalendarPage(*lang, table, now);
                   } else {
                       // With no stored list the empty text reaches ParseSchedule, which finds no
                       // object, and the page is served with its line for no programmes instead of
                       // an error.
                       const std::string list = store_.Value("livelist").value_or(std::string());
                       html = page == "newsvideo" ? VideoListPage(*lang, list, now) : LiveRoomPage(*lang, list, now);
                   }
                   res.status = 200;
                   res.set_content(html, kHtml);
               });
}

}  // namespace dealer::web
