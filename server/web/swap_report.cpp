/*
 * Answers a swap rate query with one page of XML rows, computed afresh from the product table. The
 * route copies the raw query parameters into a SwapReportQuery, and SwapReportAnswer checks login,
 * then date range, then page, stopping at the first that fails. It counts the range's swap nights
 * for the total, then walks them from newest to oldest, writing only the rows of the requested
 * page.
 */
#include "server/web/swap_report.h"

#include <httplib.h>

#include <QDate>

#include <charconv>

#include "server/dealing_core.h"
#include "server/web/account_pages.h"
#include "server/web/web_request_helpers.h"

namespace dealer::web {
namespace {

// A strict yyyy-MM-dd date; invalid for anything else.
QDate ParseDay(const std::string& text)
{
    return QDate::fromString(QString::fromStdString(text), u"yyyy-MM-dd");
}

// 0 Sunday .. 6 Saturday.
int WeekdayOf(const QDate& day)
{
    // Qt numbers Monday 1 to Sunday 7, so the remainder turns Sunday into 0 and leaves the other
    // days as they are.
    return day.dayOfWeek() % 7;
}

void AppendRate(std::string& out, double rate)
{
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, rate, std::chars_format::fixed, 2);
    // A rate too long for the buffer appends nothing, leaving its attribute empty.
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
    const QDate first = ParseDay(query.beginTime), last = ParseDay(query.endTime);
    // Both ends are included, so one day may be both first and last. The cap also bounds the two
    // day loops below.
    if (!first.isValid() || !last.isValid() || first > last || first.daysTo(last) > kSwapReportMaxDays)
        return Document("QM_RET_BAD_RANGE", 0, {});
    int64_t pageNo = 0, pageCount = 0;
    if (!ToInt64(query.pageNo, &pageNo) || pageNo < 1 || !ToInt64(query.pageCount, &pageCount) || pageCount < 1 ||
        pageCount > kSwapReportMaxPageCount)
        return Document("QM_RET_BAD_PAGE", 0, {});

    const auto& products = table.products();
    const int64_t perNight = static_cast<int64_t>(products.size());
    int64_t nights = 0;
    for (QDate day = first; day <= last; day = day.addDays(1))
        nights += IsSwapNight(WeekdayOf(day)) ? 1 : 0;
    const int64_t total = nights * perNight;

    std::string rows;
    // Comparing by division first keeps a huge page number from overflowing the product. With 10
    // rows at 4 a page, page 3 skips 8 and page 4 skips all 10, which gives an OK answer without
    // rows.
    int64_t skip = pageNo - 1 > total / pageCount ? total : (pageNo - 1) * pageCount;
    int64_t left = pageCount;
    for (QDate day = last; day >= first && left > 0 && perNight > 0; day = day.addDays(-1)) {
        const int weekday = WeekdayOf(day);
        if (!IsSwapNight(weekday))
            continue;
        // Whole nights are passed over by count. With 3 products and 4 rows to skip, the newest
        // night takes 3 and the next starts at its second product.
        if (skip >= perNight) {
            skip -= perNight;
            continue;
        }
        const std::string date = day.toString(u"yyyy-MM-dd").toStdString();
        for (size_t i = static_cast<size_t>(skip); i < products.size() && left > 0; ++i, --left) {
            const Product& p = products[i];
            rows += "\n<Swap time=\"";
            rows += date;
            rows += "\" code=\"";
            rows += HtmlEscape(p.code);
            rows += "\" swap_long=\"";
            AppendRate(rows, p.swapBuy);
            rows += "\" swap_short=\"";
            AppendRate(rows, p.swapSell);
            rows += "\" interest_mode=\"";
            rows += SwapNights(p, weekday) == 3 ? '3' : '1';
            rows += "\"/>";
        }
        // Only the page's first night starts partway; older ones start at the first product.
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
        // Refusals are also sent with status 200; the client tells them apart by the Code
        // attribute.
        res.status = 200;
        res.set_content(SwapReportAnswer(core.products(), q, known), "text/xml; charset=utf-8");
    });
}

}  // namespace dealer::web
