// The dealer's news pages: the week's calendar of a small table, the live
// schedule and its video list, the moves and their commentary, and every page
// in every language over HTTPS at the addresses the shipped links name.
#include <gtest/gtest.h>

#include <QUrl>

#include <httplib.h>

#include "platform/profile_ini.h"
#include "server/web/news_pages.h"
#include "tests/server/dealer_fixture.h"
#include "tests/server/in_process_dealer.h"

namespace dealer::test {
namespace {

using web::NewsLanguage;

// Counts matches that do not overlap, since each search starts after the end of the last one. The
// part must not be empty: the step would then be zero and the loop would never end.
int Count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// The rows of one day of the calendar, up to the next day's heading.
std::string DayOf(const std::string& html, const std::string& date)
{
    const size_t at = html.find("colspan=\"2\">" + date);
    if (at == std::string::npos)
        return {};
    // The needle leaves the class name open so that it also stops at today's heading, "day today".
    // The day's own row tag stands before `at` and is not found again. The last day has no heading
    // after it and runs to the end of the page.
    const size_t end = html.find("<tr class=\"day", at);
    return html.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// Night trading across midnight on weekdays, a round-the-clock product that
// ignores holidays, and a holiday from Wednesday 23:00 to Thursday 03:00 UTC+8.
const char kTable[] = R"({"timeZoneMinutes":480,
  "sessionGroups":{"Night":{"week":[1,2,3,4,5],"open":"22:00","close":"02:00"},
                   "Always":{"week":[0,1,2,3,4,5,6],"open":"00:00","close":"23:59","holidays":false}},
  "holidays":[{"id":1,"name":"<b>Feast</b>","from":"2026-12-16T15:00:00Z","to":"2026-12-16T19:00:00Z"}],
  "products":[{"id":1,"code":"NX","market":"1","group":"Night","startPrice":1,
               "names":{"en":"Night <i>&</i>","zh_CN":"夜盘","zh_TW":"夜盤"}},
              {"id":2,"code":"AX","market":"2","group":"Always","startPrice":1,
               "names":{"en":"All day","zh_CN":"全天","zh_TW":"全天"}}]})";

ProductTable FixtureTable()
{
    ProductTable t;
    QString error;
    // ASSERT_TRUE cannot leave a function that returns a value, so the failure is only recorded
    // and the test goes on with t as it is.
    EXPECT_TRUE(ProductTable::Load(kTable, kWednesday, &t, &error)) << error.toStdString();
    return t;
}

TEST(NewsPages, CalendarLaysOutTheWeekWithHolidaysAndBridgeCalls)
{
    const ProductTable t = FixtureTable();
    const std::string html = web::CalendarPage(NewsLanguage::kEnglish, t, kWednesday);

    // Items are numbered 1..n in page order; the "more" link asks for more news.
    const int items = Count(html, "window.external.ClickItem(");
    ASSERT_GT(items, 7);
    // With n calls in all and each number from 1 to n found once, there is no gap and no
    // duplicate. The closing bracket in the needle keeps 1 from matching 11.
    for (int n = 1; n <= items; ++n)
        EXPECT_EQ(Count(html, "ClickItem(" + std::to_string(n) + ")\""), 1) << n;
    EXPECT_EQ(Count(html, "window.external.GetMoreNews()"), 1);

    // A night session from 22:00 to 02:00 shows as 22:00–23:59 on its own day and 00:00–02:00 on
    // the next, which is why Saturday has only Friday's tail. End times name the last minute
    // included: the holiday from 23:00 to 03:00 cuts Wednesday's night to 22:00–22:59, shows as
    // 00:00–02:59 on Thursday and swallows that morning's tail whole.
    struct Day {
        const char* date;
        std::vector<const char*> has;
        std::vector<const char*> hasNot;
    } days[] = {
        {"2026-12-14 Monday", {"22:00–23:59</td><td>Night", "00:00–23:59</td><td>All day"}, {"Holiday"}},
        // The holiday cuts the night session and names itself, escaped.
        {"2026-12-16 Wednesday",
         {"23:00–23:59</td><td>Holiday: &lt;b&gt;Feast&lt;/b&gt;", "00:00–02:00, 22:00–22:59</td><td>Night",
          "00:00–23:59</td><td>All day"},
         {}},
        {"2026-12-17 Thursday", {"00:00–02:59</td><td>Holiday", "22:00–23:59</td><td>Night"}, {"00:00–02:00"}},
        {"2026-12-19 Saturday", {"00:00–02:00</td><td>Night"}, {"22:00"}},
        {"2026-12-20 Sunday", {"Closed</td><td>Night", "00:00–23:59</td><td>All day"}, {}},
    };
    for (const Day& d : days) {
        const std::string day = DayOf(html, d.date);
        // An empty text would pass every hasNot check, so a missing day has to end the test.
        ASSERT_FALSE(day.empty()) << d.date;
        for (const char* part : d.has)
            EXPECT_NE(day.find(part), std::string::npos) << d.date << ": " << part;
        for (const char* part : d.hasNot)
            EXPECT_EQ(day.find(part), std::string::npos) << d.date << ": " << part;
    }
    EXPECT_NE(html.find("Night &lt;i&gt;&amp;&lt;/i&gt; NX"), std::string::npos);
    EXPECT_EQ(html.find("<i>"), std::string::npos);
    EXPECT_EQ(html.find("<b>Feast"), std::string::npos);
    EXPECT_NE(html.find("tr class=\"day today\"><th colspan=\"2\">2026-12-16"), std::string::npos);

    // Sunday still belongs to the week that began on Monday.
    const std::string sunday = web::CalendarPage(NewsLanguage::kSimplified, t, kWednesday + 4 * 86400);
    EXPECT_NE(sunday.find("2026-12-14 周一"), std::string::npos);
    EXPECT_NE(sunday.find("2026-12-20 周日"), std::string::npos);
    EXPECT_NE(web::CalendarPage(NewsLanguage::kTraditional, t, kWednesday).find("2026-12-16 週三"), std::string::npos);
}

TEST(NewsPages, ScheduleShowsWhatIsOnAirAndListsVideosWithoutMedia)
{
    // 02:30 UTC is 10:30 in the schedule's UTC+8.
    const int64_t now = kWednesday + 30 * 60;
    // At 10:30 the first row is over, the second running and the third still to come. The fourth
    // has no lecturer and is left out, while the fifth stays in spite of its odd times, so five
    // rows give four entries.
    const std::string list = R"({"result":0,"exception":"","msg":"","data":[
        {"startTime":"09:00","endTime":"10:00","title":"Morning","lecturer":"Ann"},
        {"startTime":"10:00","endTime":"11:00","title":"<script>alert(1)</script>","lecturer":"Bo & Co"},
        {"startTime":"14:00","endTime":"15:00","title":"Afternoon","lecturer":"Cy"},
        {"startTime":"16:00","endTime":"17:00","title":"Nobody","lecturer":""},
        {"startTime":"9:00","endTime":"soon","title":"Odd times","lecturer":"Di"}]})";

    const std::string room = web::LiveRoomPage(NewsLanguage::kEnglish, list, now);
    EXPECT_NE(room.find("09:00–10:00</td><td>Morning</td><td>Ann</td><td>Ended"), std::string::npos);
    EXPECT_NE(room.find("<tr class=\"onair\"><td>10:00–11:00</td><td>&lt;script&gt;alert(1)&lt;/script&gt;</td>"
                        "<td>Bo &amp; Co</td><td>Live now"),
              std::string::npos);
    EXPECT_NE(room.find("Afternoon</td><td>Cy</td><td>Coming up"), std::string::npos);
    // A row whose times cannot be read is still listed, with its text as given and an empty status
    // cell, since there is nothing to compare with the clock.
    EXPECT_NE(room.find("9:00–soon</td><td>Odd times</td><td>Di</td><td></td>"), std::string::npos);
    EXPECT_EQ(room.find("Nobody"), std::string::npos);  // no lecturer: the terminal leaves it out too
    EXPECT_EQ(room.find("<script>"), std::string::npos);

    const std::string videos = web::VideoListPage(NewsLanguage::kSimplified, list, now);
    EXPECT_EQ(Count(videos, "<li>"), 4);
    EXPECT_NE(videos.find("Morning</strong><span class=\"tag\">回放"), std::string::npos);
    for (const char* media : {"<video", "<audio", "<iframe", "<img", "<embed", "<object", "<source", "<script"})
        EXPECT_EQ(videos.find(media), std::string::npos) << media;

    // Four ways to have no usable list: no text, text that is not JSON, a result other than 0 even
    // with an entry beside it, and data that is an object instead of an array. Each gives the page
    // of an empty day, not an error.
    for (const char* bad : {"", "not json", R"({"result":1,"data":[{"startTime":"09:00","lecturer":"A"}]})",
                            R"({"result":0,"data":{"lecturer":"A"}})"}) {
        EXPECT_NE(web::LiveRoomPage(NewsLanguage::kEnglish, bad, now).find("No programmes today"), std::string::npos)
            << bad;
        EXPECT_NE(web::VideoListPage(NewsLanguage::kTraditional, bad, now).find("今日暫無節目"), std::string::npos)
            << bad;
    }
}

TEST(NewsPages, MovesAndCommentaryRoundSignAndRankTheDay)
{
    // The moves below keep pointers to these products, so the products must outlive them.
    Product gold, brace, still;
    gold.code = "GLD";
    gold.digits = 2;
    gold.names = {"Gold & co", "黄金", "黃金"};
    brace.code = "BRC";
    brace.digits = 4;
    brace.names = {"Odd {2} name", "", ""};
    still.code = "STL";
    still.digits = 2;
    still.names = {"Still", "静", "靜"};
    // Each change runs from the first figure to the last: gold goes from 2000.0 to 2020.0, so
    // +20.00 and 20 / 2000 = +1.00%, and brace loses 0.05 of 1.0. The third and fourth figures are
    // the day's high and low.
    const std::vector<web::DayMove> moves = {
        {&gold, 2000.0, 1990.0, 2031.5, 1985.25, 2020.0},  // +1.00%
        {&brace, 1.0, 1.0, 1.0, 0.9, 0.95},                // -5.00%
        {&still, 10.0, 10.0, 10.0, 10.0, 10.000001},       // unchanged once rounded
    };

    const std::string en = web::DayMovesPage(NewsLanguage::kEnglish, moves, kWednesday, 480);
    EXPECT_NE(en.find("<td>Gold &amp; co</td><td>GLD</td><td class=\"n up\">2020.00</td><td class=\"n up\">+20.00</td>"
                      "<td class=\"n up\">+1.00%</td><td class=\"n\">1990.00</td><td class=\"n\">2031.50</td>"
                      "<td class=\"n\">1985.25</td><td class=\"n\">2000.00</td>"),
              std::string::npos);
    EXPECT_NE(en.find("<td class=\"n down\">0.9500</td><td class=\"n down\">-0.0500</td><td class=\"n down\">-5.00%"),
              std::string::npos);
    EXPECT_NE(en.find("<td class=\"n flat\">0.00</td><td class=\"n flat\">0.00%"), std::string::npos);
    EXPECT_EQ(en.find("-0.00"), std::string::npos);
    EXPECT_NE(en.find("2026-12-16"), std::string::npos);
    // A table without names falls back on the English one.
    EXPECT_NE(web::DayMovesPage(NewsLanguage::kSimplified, moves, kWednesday, 480).find("<td>Odd {2} name</td>"),
              std::string::npos);

    const std::string comment = web::CommentaryPage(NewsLanguage::kEnglish, moves, kWednesday, 480);
    // The counts go by the rounded move: still rose by 0.000001, but it is shown as 0.00 and
    // counts as unchanged.
    EXPECT_NE(comment.find("Today 1 products rose, 1 fell and 1 were unchanged."), std::string::npos);
    const size_t fell = comment.find("Odd {2} name (BRC) fell 5.00% to 0.9500, between 0.9000 and 1.0000 today.");
    const size_t rose = comment.find("Gold &amp; co (GLD) rose 1.00% to 2020.00, between 1985.25 and 2031.50 today.");
    const size_t flat = comment.find("Still (STL) was unchanged at 10.00.");
    // npos is the largest size_t, so a missing sentence could satisfy the order checks below if it
    // were not caught here.
    ASSERT_NE(fell, std::string::npos);
    ASSERT_NE(rose, std::string::npos);
    ASSERT_NE(flat, std::string::npos);
    EXPECT_LT(fell, rose);  // the biggest move first
    EXPECT_LT(rose, flat);
    // The order of the figures belongs to the language: this sentence gives the high before the
    // low, the English one the low first.
    EXPECT_NE(web::CommentaryPage(NewsLanguage::kSimplified, moves, kWednesday, 480)
                  .find("黄金（GLD）上涨 1.00%，报 2020.00，日内最高 2031.50，最低 1985.25。"),
              std::string::npos);
}

class NewsPagesWeb : public InProcessDealer {
protected:
    // Opens a new TLS connection for each page. The result is empty when no answer came, so
    // callers check it before they read a status or a body.
    httplib::Result Get(const std::string& path)
    {
        httplib::SSLClient c("127.0.0.1", ports_.web);
        // The dealer's own certificate serves as the trust root, so the verification switched on
        // next can succeed without the system's store.
        c.set_ca_cert_path(certificate().toLocal8Bit().constData());
        c.enable_server_certificate_verification(true);
        c.set_read_timeout(10, 0);
        return c.Get(path.c_str());
    }
};

TEST_F(NewsPagesWeb, ShippedLinksReachEachPageInItsLanguage)
{
    // The live room page takes its programmes from this stored value, so it has to be set before
    // the first request. The angle brackets in the title show whether the page escapes it.
    ASSERT_TRUE(server_->web()->store().SetValue(
        "livelist", R"({"result":0,"exception":"","msg":"","data":[{"startTime":"09:00","endTime":"11:00",)"
                    R"("title":"Gold <outlook>","lecturer":"Ann"}]})"));
    const QString shipped = QStringLiteral(TRADER_SOURCE_DIR "/config/ruriddemo.ini");
    struct Language {
        const char* section;
        const char* lang;
        const char* liveTitle;
    } languages[] = {{"URL", "zh-CN", "直播间"}, {"URL2", "zh-TW", "直播間"}, {"URL3", "en", "Live room"}};
    for (const Language& l : languages) {
        for (const char* key : {"NewsSsjp", "NewsCjrl", "NewsComment", "NewsVideo", "LiveRoom"}) {
            SCOPED_TRACE(std::string(l.section) + " " + key);
            const QUrl link(platform::ReadProfileString(QString::fromLatin1(l.section), QString::fromLatin1(key),
                                                        QString(), shipped));
            EXPECT_EQ(link.scheme(), QStringLiteral("https"));
            EXPECT_EQ(link.port(), 17080);
            // Only the path of the shipped link is used; host and port are those of the running
            // test dealer, which is why the link's port is checked by itself above.
            const auto r = Get(link.path().toStdString());
            ASSERT_TRUE(r);
            EXPECT_EQ(r->status, 200);
            EXPECT_EQ(r->get_header_value("Content-Type"), "text/html; charset=utf-8");
            EXPECT_EQ(r->get_header_value("Cache-Control"), "no-store");
            EXPECT_TRUE(QUtf8StringView(r->body).isValidUtf8());
            EXPECT_NE(r->body.find(std::string("<html lang=\"") + l.lang + "\">"), std::string::npos);
            if (std::string(key) == "LiveRoom") {
                EXPECT_NE(r->body.find(l.liveTitle), std::string::npos);
                EXPECT_NE(r->body.find("Gold &lt;outlook&gt;"), std::string::npos);
            }
        }
    }
}

TEST_F(NewsPagesWeb, MovesComeFromThePriceEngineWithNamesEscaped)
{
    const auto r = Get("/en/newsssjp");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200);
    EXPECT_NE(r->body.find("<td>S&amp;P 500</td>"), std::string::npos);
    EXPECT_EQ(r->body.find("S&P"), std::string::npos);
    const Product* gold = core_->products().Find("XAUUSD");
    ASSERT_TRUE(gold);
    char last[32];
    // The bid is read after the page was built, so the two agree only while the engine gives the
    // same price at both moments. It is printed with the product's own digits, as the page prints
    // its cell.
    std::snprintf(last, sizeof last, "%.*f", gold->digits, core_->QuoteOf(*gold).bid);
    // The last price cell, whichever way the day went.
    const size_t row = r->body.find("<td>XAUUSD</td><td class=\"n ");
    ASSERT_NE(row, std::string::npos);
    // The code cell takes 15 characters and the start of the price cell's tag 3 more, so the
    // search begins inside that tag at offset 18 and finds its end, however long the class name
    // is.
    const size_t cell = r->body.find('>', row + 18) + 1;
    EXPECT_EQ(r->body.substr(cell, r->body.find('<', cell) - cell), last);
    const auto calendar = Get("/zh_CN/newscjrl");
    ASSERT_TRUE(calendar);
    EXPECT_NE(calendar->body.find("标普指数 ES"), std::string::npos);
}

TEST_F(NewsPagesWeb, UnknownLanguagesAndPagesAreNotFound)
{
    // The language is matched with its case, so zh_cn is unknown although zh_CN is served. The
    // third path decodes to a bold tag in place of a language, and the 404 answer must not repeat
    // it as markup.
    for (const char* path :
         {"/fr/newsssjp", "/zh_cn/newscjrl", "/%3Cb%3E/liveroom", "/en/newsother", "/en/", "/newsssjp"}) {
        const auto r = Get(path);
        ASSERT_TRUE(r) << path;
        EXPECT_EQ(r->status, 404) << path;
        EXPECT_EQ(r->body.find("<b>"), std::string::npos) << path;
    }
}

}  // namespace
}  // namespace dealer::test
