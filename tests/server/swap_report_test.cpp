// The dealer's swap report: its refusals, its paging over the trading nights
// of a range and the document the terminal reads, directly and over HTTPS.
#include <gtest/gtest.h>

#include <QDate>
#include <QXmlStreamReader>

#include <httplib.h>

#include <vector>

#include "server/web/swap_report.h"
#include "tests/server/dealer_fixture.h"
#include "tests/server/in_process_dealer.h"

namespace dealer::test {
namespace {

using web::SwapReportAnswer;
using web::SwapReportQuery;

// Compares field by field as text, so a rate of -6.5 in place of -6.50 counts as a difference. The
// tests fill it by position, which makes the field order matter.
struct SwapRow {
    std::string time, code, swapLong, swapShort, mode;
    bool operator==(const SwapRow&) const = default;
};

// The total stays text, so an absent TotalCount reads as empty and can't pass for a count of 0.
struct SwapAnswer {
    std::string code;
    std::string total;
    std::vector<SwapRow> rows;
    bool wellFormed = false;
};

// Walks the document in one pass: the Result element gives the code and total, and each element
// inside it becomes a row. The loop ends when the reader meets an end tag or an error, and only an
// error leaves wellFormed false.
SwapAnswer ReadSwap(const std::string& xml)
{
    SwapAnswer a;
    QXmlStreamReader r(QByteArray::fromStdString(xml));
    while (r.readNextStartElement()) {
        if (r.name() == QLatin1String("Result")) {
            a.code = r.attributes().value(QLatin1String("Code")).toString().toStdString();
            a.total = r.attributes().value(QLatin1String("TotalCount")).toString().toStdString();
            continue;  // into its children
        }
        // Reads from the element the reader stands on, so it must be used before that element is
        // skipped. A missing attribute gives an empty string.
        const auto at = [&](const char* n) { return r.attributes().value(QLatin1String(n)).toString().toStdString(); };
        a.rows.push_back({at("time"), at("code"), at("swap_long"), at("swap_short"), at("interest_mode")});
        // Moves to the row's end tag. Without this the next readNextStartElement would meet that
        // tag, return false and end the loop after one row.
        r.skipCurrentElement();
    }
    a.wellFormed = !r.hasError();
    return a;
}

// Loads the products file as of kWednesday. The check is an EXPECT because gtest's ASSERT can't be
// used in a function that returns a value.
ProductTable SwapProducts()
{
    ProductTable t;
    QString error;
    EXPECT_TRUE(ProductTable::LoadFile(QStringLiteral(TRADER_DEALER_PRODUCTS), kWednesday, &t, &error))
        << error.toStdString();
    return t;
}

// Calls the report without HTTP, so query values arrive exactly as written. The lookup knows the
// single login 1001, which makes every other login a stranger.
SwapAnswer AskSwap(const ProductTable& t, SwapReportQuery q)
{
    return ReadSwap(SwapReportAnswer(t, q, [](const std::string& login) { return login == "1001"; }));
}

TEST(SwapReport, HostileQueriesGetTheirCodeAndNoRows)
{
    const ProductTable t = SwapProducts();
    // The query lists login, page, rows per page, first day and last day. Each case spoils one
    // thing in an otherwise good query, so the expected code can come from that fault alone.
    struct Case {
        const char* what;
        SwapReportQuery q;
        const char* code;
    } cases[] = {
        {"unknown login", {"1002", "1", "10", "2026-12-01", "2026-12-10"}, "QM_RET_NO_ACCOUNT"},
        {"no login", {"", "1", "10", "2026-12-01", "2026-12-10"}, "QM_RET_NO_ACCOUNT"},
        {"markup login", {"<a&b>", "1", "10", "2026-12-01", "2026-12-10"}, "QM_RET_NO_ACCOUNT"},
        {"not a date", {"1001", "1", "10", "yesterday", "2026-12-10"}, "QM_RET_BAD_RANGE"},
        {"slashes", {"1001", "1", "10", "2026/12/01", "2026-12-10"}, "QM_RET_BAD_RANGE"},
        {"30 February", {"1001", "1", "10", "2026-02-30", "2026-03-10"}, "QM_RET_BAD_RANGE"},
        {"signed day", {"1001", "1", "10", "2026-12-+1", "2026-12-10"}, "QM_RET_BAD_RANGE"},
        {"first after last", {"1001", "1", "10", "2026-12-11", "2026-12-10"}, "QM_RET_BAD_RANGE"},
        {"367 days", {"1001", "1", "10", "2025-12-09", "2026-12-11"}, "QM_RET_BAD_RANGE"},
        {"page 0", {"1001", "0", "10", "2026-12-01", "2026-12-10"}, "QM_RET_BAD_PAGE"},
        {"page -1", {"1001", "-1", "10", "2026-12-01", "2026-12-10"}, "QM_RET_BAD_PAGE"},
        {"page x", {"1001", "x", "10", "2026-12-01", "2026-12-10"}, "QM_RET_BAD_PAGE"},
        {"page beyond 64 bits",
         {"1001", "99999999999999999999999", "10", "2026-12-01", "2026-12-10"},
         "QM_RET_BAD_PAGE"},
        {"count 0", {"1001", "1", "0", "2026-12-01", "2026-12-10"}, "QM_RET_BAD_PAGE"},
        {"count 101", {"1001", "1", "101", "2026-12-01", "2026-12-10"}, "QM_RET_BAD_PAGE"},
    };
    // A refusal must still be a readable document, even when the login itself holds markup
    // characters.
    for (const Case& c : cases) {
        const SwapAnswer a = AskSwap(t, c.q);
        EXPECT_TRUE(a.wellFormed) << c.what;
        EXPECT_EQ(a.code, c.code) << c.what;
        EXPECT_TRUE(a.rows.empty()) << c.what;
    }
    // 366 days apart and a page far beyond the rows are answered, the latter without rows.
    EXPECT_EQ(AskSwap(t, {"1001", "1", "10", "2025-12-10", "2026-12-11"}).code, "QM_RET_OK");
    // This page number fits in 64 bits, but multiplied by 100 rows per page it does not, so a row
    // offset worked out that way would overflow.
    const SwapAnswer far = AskSwap(t, {"1001", "999999999999999999", "100", "2026-12-01", "2026-12-10"});
    EXPECT_EQ(far.code, "QM_RET_OK");
    EXPECT_TRUE(far.rows.empty());
}

TEST(SwapReport, PagesWalkTheWeeknightsNewestFirstWithEachProductsRates)
{
    const ProductTable t = SwapProducts();
    const auto& products = t.products();
    ASSERT_FALSE(products.empty());
    // Monday 7 to Sunday 13 December 2026: no rows for the Friday and Saturday nights.
    const SwapAnswer whole = AskSwap(t, {"1001", "1", "100", "2026-12-07", "2026-12-13"});
    ASSERT_EQ(whole.code, "QM_RET_OK");
    const size_t n = products.size();
    EXPECT_EQ(whole.total, std::to_string(5 * n));
    // A page holds at most 100 rows, so with more than 20 products five nights no longer fit and
    // the total exceeds the rows returned.
    ASSERT_EQ(whole.rows.size(), std::min<size_t>(100, 5 * n));

    std::vector<SwapRow> expected;
    // Counts down from Sunday the 13th and skips the 12th and 11th, leaving the 13th, 10th, 9th,
    // 8th and 7th: the five nights in the total above. Within a night the products keep their
    // table order.
    for (QDate d(2026, 12, 13); d >= QDate(2026, 12, 7); d = d.addDays(-1)) {
        if (d.dayOfWeek() == 5 || d.dayOfWeek() == 6)
            continue;
        for (const Product& p : products) {
            char l[32], s[32];
            std::snprintf(l, sizeof l, "%.2f", p.swapBuy);
            std::snprintf(s, sizeof s, "%.2f", p.swapSell);
            // Qt numbers Monday 1 to Sunday 7; the remainder turns Sunday into 0 and leaves the
            // other days alone, matching a weekday count that starts at Sunday 0.
            const bool triple = d.dayOfWeek() % 7 == p.tripleSwapWeekday;
            expected.push_back(
                {d.toString(QStringLiteral("yyyy-MM-dd")).toStdString(), p.code, l, s, triple ? "3" : "1"});
        }
    }
    // Seven-row pages put together give the same rows; the last page holds the rest.
    std::vector<SwapRow> paged;
    // Rounds up: 12 rows give (12 + 6) / 7 = 2 pages, the last with 12 - 7 = 5 rows.
    const size_t pages = (expected.size() + 6) / 7;
    for (size_t page = 1; page <= pages; ++page) {
        const SwapAnswer a = AskSwap(t, {"1001", std::to_string(page), "7", "2026-12-07", "2026-12-13"});
        EXPECT_EQ(a.rows.size(), page < pages ? 7u : expected.size() - 7 * (pages - 1)) << page;
        paged.insert(paged.end(), a.rows.begin(), a.rows.end());
    }
    // Comparing the joined pages in order catches a row repeated or lost at a page border as well
    // as a wrong sort.
    EXPECT_EQ(paged, expected);
    const auto eur = std::find_if(expected.begin(), expected.end(),
                                  [](const SwapRow& r) { return r.code == "EURUSD" && r.time == "2026-12-09"; });
    ASSERT_NE(eur, expected.end());
    // The other expected rows are computed from the loaded table; this one is spelled out, so a
    // wrongly read rate or triple day shows too. The parentheses keep the macro from splitting the
    // braces at their commas.
    EXPECT_EQ(*eur, (SwapRow{"2026-12-09", "EURUSD", "-6.50", "1.20", "3"}));
    // One day that is a Saturday night: none.
    EXPECT_EQ(AskSwap(t, {"1001", "1", "10", "2026-12-12", "2026-12-12"}).total, "0");
}

// Takes the running dealer, its ports, certificate and account from the fixture.
class SwapReportWeb : public InProcessDealer {};

TEST_F(SwapReportWeb, ServedUnderEachPrefixWithAnEncodedQuery)
{
    httplib::SSLClient c("127.0.0.1", ports_.web);
    // The dealer's own certificate serves as the trust root, so verification can stay on for the
    // request.
    c.set_ca_cert_path(certificate().toLocal8Bit().constData());
    c.enable_server_certificate_verification(true);
    c.set_read_timeout(10, 0);
    for (const char* prefix : {"", "/report", "/reports"}) {
        // One date has its dashes percent-encoded and the other has them plain; both must be read
        // alike. The extra "by" parameter must not get the query refused.
        const std::string path = std::string(prefix) + "/rpt_swap.ucs?Login=" + account().toStdString() +
                                 "&page_no=1&page_count=10&BeginTime=2026%2D12%2D07&EndTime=2026-12-08&by=desc";
        const auto r = c.Get(path.c_str());
        ASSERT_TRUE(r) << prefix;
        EXPECT_EQ(r->status, 200) << prefix;
        EXPECT_EQ(r->get_header_value("Content-Type"), "text/xml; charset=utf-8") << prefix;
        const SwapAnswer a = ReadSwap(r->body);
        EXPECT_EQ(a.code, "QM_RET_OK") << prefix;
        // The range covers two weeknights, Monday and Tuesday, so five products are enough to fill
        // the page of ten.
        EXPECT_EQ(a.rows.size(), 10u) << prefix;
    }
    // The encoded ampersand belongs to the login's value, which decodes to "1&x" and names no
    // account.
    const auto stranger =
        c.Get("/rpt_swap.ucs?Login=1%26x&page_no=1&page_count=10&BeginTime=2026-12-07&EndTime=2026-12-08");
    ASSERT_TRUE(stranger);
    EXPECT_EQ(ReadSwap(stranger->body).code, "QM_RET_NO_ACCOUNT");
}

}  // namespace
}  // namespace dealer::test
