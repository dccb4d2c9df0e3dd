#include "server/web/swap_report.h"

#include <httplib.h>

#include <charconv>
#include <cstdio>

#include "server/dealing_core.h"
#include "server/web/web_request_helpers.h"

namespace dealer::web {
namespace {

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int m, int d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int* y, int* m, int* d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    *y = static_cast<int>(yoe + era * 400 + (*m <= 2));
}

bool ParseNumber(const char* from, const char* to, int* out)
{
    for (const char* c = from; c != to; ++c)
        if (*c < '0' || *c > '9')
            return false;
    return std::from_chars(from, to, *out).ec == std::errc();
}

// A strict yyyy-MM-dd date as days since 1970.
bool ParseDay(const std::string& text, int64_t* day)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    int y = 0, m = 0, d = 0;
    const char* s = text.data();
    if (!ParseNumber(s, s + 4, &y) || !ParseNumber(s + 5, s + 7, &m) || !ParseNumber(s + 8, s + 10, &d))
        return false;
    if (y < 1 || m < 1 || m > 12 || d < 1)
        return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > kDays[m - 1] + (m == 2 && leap ? 1 : 0))
        return false;
    *day = DaysFromCivil(y, m, d);
    return true;
}

// 0 Sunday .. 6 Saturday; day 0 (1970-01-01) was a Thursday.
int WeekdayOf(int64_t day)
{
    return static_cast<int>(((day % 7) + 7 + 4) % 7);
}

// The nights of Friday and Saturday carry no swap (the triple night pays for them).
bool SwapNight(int64_t day)
{
    const int w = WeekdayOf(day);
    return w != 5 && w != 6;
}

void AppendEscaped(std::string& out, const std::string& text)
{
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
}

void AppendRate(std::string& out, double rate)
{
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, rate, std::chars_format::fixed, 2);
    out.append(buffer, r.ec == std::errc() ? r.ptr : buffer);
}

std::string Document(const char* code, int64_t total, const std::string& rows)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Result Code=\"";
    out += code;
    out += "\" TotalCount=\"" + std::to_string(total) + "\">";
    out += rows;
    out += "</Result>\n";
    return out;
}

}  // namespace

std::string SwapReportAnswer(const ProductTable& table, const SwapReportQuery& query,
                             const std::function<bool(const std::string&)>& knownLogin)
{
    if (query.login.empty() || query.login.size() > 64 || !knownLogin(query.login))
        return Document("QM_RET_NO_ACCOUNT", 0, {});
    int64_t first = 0, last = 0;
    if (!ParseDay(query.beginTime, &first) || !ParseDay(query.endTime, &last) || first > last ||
        last - first > kSwapReportMaxDays)
        return Document("QM_RET_BAD_RANGE", 0, {});
    int64_t pageNo = 0, pageCount = 0;
    if (!ToInt64(query.pageNo, &pageNo) || pageNo < 1 || !ToInt64(query.pageCount, &pageCount) || pageCount < 1 ||
        pageCount > kSwapReportMaxPageCount)
        return Document("QM_RET_BAD_PAGE", 0, {});

    const auto& products = table.products();
    const int64_t perNight = static_cast<int64_t>(products.size());
    int64_t nights = 0;
    for (int64_t day = first; day <= last; ++day)
        nights += SwapNight(day) ? 1 : 0;
    const int64_t total = nights * perNight;

    std::string rows;
    int64_t skip = pageNo - 1 > total / pageCount ? total : (pageNo - 1) * pageCount;
    int64_t left = pageCount;
    for (int64_t day = last; day >= first && left > 0 && perNight > 0; --day) {
        if (!SwapNight(day))
            continue;
        if (skip >= perNight) {
            skip -= perNight;
            continue;
        }
        int y = 0, m = 0, d = 0;
        CivilFromDays(day, &y, &m, &d);
        char date[16];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", y, m, d);
        const int weekday = WeekdayOf(day);
        for (size_t i = static_cast<size_t>(skip); i < products.size() && left > 0; ++i, --left) {
            const Product& p = products[i];
            rows += "\n<Swap time=\"";
            rows += date;
            rows += "\" code=\"";
            AppendEscaped(rows, p.code);
            rows += "\" swap_long=\"";
            AppendRate(rows, p.swapBuy);
            rows += "\" swap_short=\"";
            AppendRate(rows, p.swapSell);
            rows += "\" interest_mode=\"";
            rows += weekday == p.tripleSwapWeekday ? '3' : '1';
            rows += "\"/>";
        }
        skip = 0;
    }
    if (!rows.empty())
        rows += '\n';
    return Document("QM_RET_OK", total, rows);
}

void RouteSwapReport(httplib::Server& server, DealerCore& core)
{
    server.Get(R"((/reports?)?/rpt_swap\.ucs)", [&core](const httplib::Request& req, httplib::Response& res) {
        SwapReportQuery q;
        q.login = ParamOf(req, "Login");
        q.pageNo = ParamOf(req, "page_no");
        q.pageCount = ParamOf(req, "page_count");
        q.beginTime = ParamOf(req, "BeginTime");
        q.endTime = ParamOf(req, "EndTime");
        const auto known = [&core](const std::string& login) { return core.AccountOfLogin(login) != 0; };
        res.status = 200;
        res.set_content(SwapReportAnswer(core.products(), q, known), "text/xml; charset=utf-8");
    });
}

}  // namespace dealer::web
