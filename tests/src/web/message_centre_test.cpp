// The message centre's model: answers into records and read marks, the
// requests it asks for, and the list and detail HTML it hands the window.
#include "web/message_centre_html.h"
#include "web/message_centre_model.h"

#include "platform/app_paths.h"
#include "platform/profile_ini.h"
#include "tests/support/shipped_text_tables.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

#include <ctime>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace msgcentre;

namespace {

// One element of an answer's "data".
std::string Element(const std::string& id, const std::string& extra = {}, const std::string& column = "\"1\"")
{
    // An id passed with quotes goes into the JSON as text, but the title needs it without them:
    // "\"42\"" gives the title t42.
    std::string plain = id;
    std::erase(plain, '"');
    // The extra text is put in as it stands and so must begin with a comma. The column is raw JSON
    // too, so the caller decides whether it is text or a number; the subcolumn is always "2".
    return "{\"dataid\":" + id + ",\"title\":\"t" + plain +
           "\",\"content\":\"<p>c</p>\",\"url\":\"\","
           "\"updatetimestamp\":1700000000000,\"type\":{\"column\":" +
           column + ",\"subcolumn\":\"2\"}" + extra + "}";
}

// The answer starts with exactly the success prefix the parser looks for. No elements give an
// empty array, which is still a valid list.
std::string Answer(const std::vector<std::string>& elements)
{
    std::string s = "{\"code\":\"success\",\"data\":[";
    for (size_t i = 0; i < elements.size(); ++i)
        s += (i ? "," : "") + elements[i];
    return s + "]}";
}

// Keeps the order of the records, so a comparison checks the sorting as well as the content.
std::vector<int64_t> Ids(const std::vector<NoticeRecord>& records)
{
    std::vector<int64_t> ids;
    for (const NoticeRecord& r : records)
        ids.push_back(r.dataId);
    return ids;
}

// Checks which elements become records, which of them count as new and where the entry to open
// ends up, for private messages and for notices.
TEST(MessageListParsing, Cases)
{
    struct Case {
        const char* name;
        std::string answer;
        bool privateVariant;
        QString readIds;
        // The id of the entry to open, 0 for none.
        int64_t openId;
        bool parsed;
        std::vector<int64_t> ids;
        std::vector<int64_t> newIds;
        // The place of that entry among the kept records, counted from 1; 0 when none was asked
        // for.
        int pending;
    };
    // A deleted mark drops private messages but not notices, and may be true or the text "true".
    // In the read id text "|6||x|" the broken entry is passed over and 6 still counts. 5000000000
    // less 2^32 is 705032704, so that row fails if ids are cut to 32 bits anywhere. With 3
    // invalid, id 8 is the first record kept and its place is 1, not 2. A space before the brace
    // already makes an answer unparsed, while data of the wrong type gives a parsed but empty
    // list.
    const Case cases[] = {
        {"all deleted",
         Answer({Element("1", ",\"deleted\":true"), Element("2", ",\"deleted\":\"true\"")}),
         true,
         {},
         0,
         true,
         {},
         {},
         0},
        {"deleted notices stay", Answer({Element("1", ",\"deleted\":true")}), false, {}, 0, true, {1}, {1}, 0},
        {"invalid and null skipped",
         Answer({Element("1", ",\"isvalid\":false"), "null", "7", Element("2")}),
         true,
         {},
         0,
         true,
         {2},
         {2},
         0},
        {"read id not new", Answer({Element("5"), Element("6")}), false, "|6||x|", 0, true, {5, 6}, {5}, 0},
        {"id past 2^31",
         Answer({Element("5000000000")}),
         true,
         "|705032704|",
         0,
         true,
         {5000000000LL},
         {5000000000LL},
         0},
        {"id as text", Answer({Element("\"42\"")}), true, {}, 0, true, {42}, {42}, 0},
        {"pending private", Answer({Element("3"), Element("4")}), true, {}, 4, true, {3, 4}, {3, 4}, 2},
        {"pending notice after skipped",
         Answer({Element("3", ",\"isvalid\":0"), Element("8")}),
         false,
         {},
         8,
         true,
         {8},
         {8},
         1},
        {"not JSON", "{\"code\":\"success\",\"data\":[", true, {}, 0, false, {}, {}, 0},
        {"no success prefix", " {\"code\":\"success\",\"data\":[]}", true, {}, 0, false, {}, {}, 0},
        {"data not an array", "{\"code\":\"success\",\"data\":{\"dataid\":1}}", true, {}, 0, true, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ParsedList list = ParseMessageList(c.answer, c.privateVariant, c.readIds, c.openId, 0, 100);
        EXPECT_EQ(list.parsed, c.parsed);
        EXPECT_EQ(Ids(list.records), c.ids);
        EXPECT_EQ(list.newIds, c.newIds);
        EXPECT_EQ(list.pendingIndex, c.pending);
        // A record's unread flag depends on the stored read ids alone; being opened or pending
        // does not change it.
        for (const NoticeRecord& r : list.records)
            EXPECT_EQ(r.unread, !HasReadId(c.readIds, r.dataId));
    }
}

TEST(MessageListParsing, FieldsAreReadLeniently)
{
    // The first element has a number as title, an array as content and no subcolumn; the second
    // has numbers far outside the range of their fields. Neither may be dropped or spoil the
    // other.
    const std::string answer = Answer(
        {"{\"dataid\":1,\"title\":5,\"content\":[1],\"type\":{\"column\":\"9abc\"},\"updatetimestamp\":\"x\"}",
         "{\"dataid\":1e300,\"type\":{\"column\":99999999999,\"subcolumn\":\"-3\"},\"updatetimestamp\":-1e300}"});
    const ParsedList list = ParseMessageList(answer, true, {}, 0, 0, 100);
    ASSERT_EQ(list.records.size(), 2u);
    EXPECT_EQ(list.records[0].title, "5");
    // An array has no text form, so the field stays empty, whereas the number 5 became the text
    // "5".
    EXPECT_EQ(list.records[0].content, "");
    // The leading digits of "9abc" count and the rest is ignored.
    EXPECT_EQ(list.records[0].column, 9);
    EXPECT_EQ(list.records[0].subcolumn, 0);
    // Numbers too large stop at the top of their type instead of wrapping: 1e300 for the id, and
    // 99999999999 for the column, which is above 2147483647.
    EXPECT_EQ(list.records[1].dataId, std::numeric_limits<int64_t>::max());
    EXPECT_EQ(list.records[1].column, std::numeric_limits<int>::max());
    EXPECT_EQ(list.records[1].subcolumn, -3);
    // A time that cannot be shown gives an empty text, and the record is kept.
    EXPECT_EQ(list.records[1].timeText, "");
}

TEST(MessageReadIds, TheTextKeepsTheNewestWholeEntriesThatFit)
{
    std::vector<int64_t> ids;
    // Ten digits and two bars make 12 characters an entry, so 200 ids need 2400, more than the
    // limit allows.
    for (int64_t i = 0; i < 200; ++i)
        ids.push_back(4000000000LL + i);
    const QString text = AppendReadIds(QStringLiteral("|1||2|"), ids);
    EXPECT_LE(text.size(), kReadIdChars);
    // A leading bar shows that the text was cut between two entries, not inside one.
    EXPECT_TRUE(text.startsWith(QLatin1Char('|')));
    EXPECT_TRUE(HasReadId(text, ids.back()));
    // Entries are dropped from the front: the old 1 and the first of the new ids are gone, while
    // the last one appended stays.
    EXPECT_FALSE(HasReadId(text, 1));
    EXPECT_FALSE(HasReadId(text, ids.front()));
    EXPECT_EQ(AppendReadIds(QStringLiteral("|1|"), {2}), QStringLiteral("|1||2|"));
}

TEST(MessageReadIds, AnEditedOrCutTextLosesOnlyItsBrokenPart)
{
    // No entry starts past the cut: the new ids are kept.
    EXPECT_EQ(AppendReadIds(QString(kReadIdChars + 100, QLatin1Char('x')), {5, 6}), QStringLiteral("|5||6|"));
    // A text read up to the limit may end inside an entry: "|12" must not later read as id 12.
    const struct {
        const char* text;
        const char* kept;
    } cuts[] = {{"|1||123", "|1|"}, {"|1||2|", "|1||2|"}, {"|1||", "|1|"}, {"|12", ""}};
    // What follows the last closed entry is dropped: "|1||123" loses "|123", and "|1||" loses its
    // lone opening bar. A text made up of complete entries comes back unchanged.
    for (const auto& c : cuts)
        EXPECT_EQ(WithoutPartialReadId(QString::fromLatin1(c.text)), QString::fromLatin1(c.kept)) << c.text;
}

TEST(MessageText, TimesAndTitles)
{
    // The display zone decides, never the process's zone.
    const QByteArray oldTz = qgetenv("TZ");
    // Tokyo is nine hours ahead of UTC, an offset none of the calls below ask for, so a result
    // that used the process's zone would not match.
    qputenv("TZ", "Asia/Tokyo");
    // Makes the C library take over the changed variable.
    tzset();
    // The moment is 22:13:20 UTC on 14 November. Eight hours more passes midnight into the 15th;
    // five hours less gives 17:13:20 on the 14th.
    EXPECT_EQ(FormatMessageTime(1700000000000LL, 8), "2023-11-15 06:13:20");
    EXPECT_EQ(FormatMessageTime(1700000000000LL, -5), "2023-11-14 17:13:20");
    // The last millisecond that is still formatted; the next one gives an empty text, and so does
    // the lowest possible value, which must not overflow.
    EXPECT_EQ(FormatMessageTime(32535244799999LL, 0), "3001-01-01 07:59:59");
    EXPECT_EQ(FormatMessageTime(32535244800000LL, 0), "");
    EXPECT_EQ(FormatMessageTime(std::numeric_limits<int64_t>::min(), 8), "");
    // A null array means that the variable was not set, unlike one set to an empty text, so the
    // two are restored differently.
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();

    const ShippedTextTables texts;
    // 99 is the heading of the private messages and 50 the text for an empty list, which has no
    // brackets. A page language without texts gives an empty title.
    const struct {
        int subcolumn;
        const char* page;
        const char* title;
    } titles[] = {
        {2, "zh", "【交易时间安排】"},     {2, "tw", "【交易時間安排】"}, {2, "en", "[Trading hours]"},
        {99, "tw", "【我的消息】"},         {99, "en", "[My messages]"},  {50, "zh", "目前没有公告或消息"},
        {50, "en", "No notices or messages yet"}, {1, "fr", ""},
    };
    for (const auto& t : titles)
        EXPECT_EQ(CategoryTitle(t.subcolumn, t.page), QString::fromUtf8(t.title)) << t.subcolumn << " " << t.page;
    EXPECT_EQ(PageLanguage(0), "zh");
    EXPECT_EQ(PageLanguage(1), "tw");
    EXPECT_EQ(PageLanguage(2), "en");

    NoticeRecord r;
    // The category's characters count towards the length: 6 and 12 make 18, which still fits. One
    // more makes 19, and the text is cut back to 18 before the dots are added.
    r.subcolumn = 1;  // "【重要公告】": 6 characters
    r.title = QStringLiteral("123456789012");
    EXPECT_EQ(EntryTitle(r, "zh"), "【重要公告】123456789012");
    r.title += QLatin1Char('3');
    EXPECT_EQ(EntryTitle(r, "zh"), "【重要公告】123456789012...");
}

// Gives the model an installation with a detail template and a data folder, both temporary. The
// model writes detail pages and read ids to disk, so two models in one test can show what was
// really stored.
class MessageCentreFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_install = m_dir.filePath(QStringLiteral("install/"));
        QDir().mkpath(m_install + QStringLiteral("webdlg"));
        platform::SetInstallDirForTesting(m_install);
        platform::SetDataDirForTesting(m_dir.filePath(QStringLiteral("data/")));
        // The title's placeholder stands here twice, so filling in just the first one would show
        // in the page.
        WriteTemplate("<h1><!--QV_TITLE--></h1><i><!--QV_DATETIME--></i><!--QV_CONTENT--><b><!--QV_TITLE--></b>");
    }
    void TearDown() override
    {
        platform::SetDataDirForTesting(QString());
        platform::SetInstallDirForTesting(QString());
    }
    void WriteTemplate(const QByteArray& bytes)
    {
        QFile f(m_install + QStringLiteral("webdlg/right_template.html"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static MessageCentreContext Context()
    {
        MessageCentreContext c;
        c.webApiBase = QStringLiteral("https://web.test");
        c.companyId = QStringLiteral("17");
        // Plus, slash and equals sign have meanings of their own in an address, so this id shows
        // whether it is encoded when put into a query.
        c.sessionId = QStringLiteral("s+d/=");
        c.userName = QStringLiteral("u1");
        return c;
    }
    // A model logged in until far in the future with two private messages and three notices.
    static void Fill(MessageCentreModel& m)
    {
        // The login comes first, as the lists follow it in real use. The expiry is in
        // milliseconds, far beyond the small values passed as the current time.
        m.OnAnswer(kTypeLogin, R"({"code":"success","token":"t","sid":"s+d/=","expireTime":99999999999000})", 0);
        // The private messages are put in before the notices and take entries 1 and 2; the notices
        // then take 3 to 5.
        m.OnAnswer(kTypePrivateList, Answer({Element("11", {}, "\"9\""), Element("12", {}, "\"9\"")}), 0);
        m.OnAnswer(kTypeNoticePage, Answer({Element("21"), Element("22"), Element("23")}), 0);
    }
    QTemporaryDir m_dir;
    QString m_install;
};

TEST_F(MessageCentreFiles, TwoMessagesAndThreeNoticesAreEntriesOneToFive)
{
    MessageCentreModel m(Context());
    Fill(m);
    const QString html = m.ListHtml(false, 0);
    qsizetype at = 0;
    for (int i = 1; i <= 5; ++i) {
        // The blank after the number makes the id end there, so entry 1 cannot be found in a
        // longer number.
        const qsizetype next = html.indexOf(QStringLiteral("id=ButtonList%1 ").arg(i));
        // The position must grow with each entry, which checks the order; an entry not found gives
        // -1 and fails too.
        EXPECT_GT(next, at) << i;
        at = next;
    }
    EXPECT_EQ(html.indexOf(QStringLiteral("ButtonList6")), -1);
    // One picture for each entry: nothing has been read yet.
    EXPECT_EQ(html.count(QStringLiteral("new.png")), 5);
    // Entries count from 1 through both lists, so the fourth is the second notice. A number past
    // the end gives null.
    ASSERT_NE(m.Entry(4), nullptr);
    EXPECT_EQ(m.Entry(4)->dataId, 22);
    EXPECT_EQ(m.Entry(6), nullptr);

    // Entry 4 is a notice: its detail is asked of the notice query by a jsoncpp document.
    const MessageCentreUpdate u = m.RequestDetail(4, 1000);
    ASSERT_EQ(u.requests.size(), 1u);
    const QUrl url(u.requests[0].url);
    EXPECT_EQ(url.path(), "/queryMsg/query");
    const QUrlQuery q(url);
    EXPECT_EQ(q.queryItemValue("_doc", QUrl::FullyDecoded), R"({"dataid":22})");
    EXPECT_EQ(q.queryItemValue("_sid", QUrl::FullyDecoded), "s+d/=");
    // The undecoded address has to hold the escapes, because a bare plus may be read as a blank at
    // the other end.
    EXPECT_TRUE(u.requests[0].url.contains(QLatin1String("_sid=s%2Bd%2F%3D")));
    // Entry 2 is a private message.
    EXPECT_TRUE(m.RequestDetail(2, 1000).requests.at(0).url.endsWith(
        QLatin1String("/queryPrivateMsg/queryById?_sid=s%2Bd%2F%3D&dataid=12")));
}

TEST_F(MessageCentreFiles, MarkAsRead)
{
    MessageCentreModel empty(Context());
    EXPECT_FALSE(empty.MarkAsRead(1));
    MessageCentreModel m(Context());
    Fill(m);
    // Both sides of the valid range 1 to 5. An entry outside it gives no result and changes
    // nothing.
    for (const int entry : {0, -1, 6})
        EXPECT_FALSE(m.MarkAsRead(entry)) << entry;
    // The result names the element and its new HTML, so the window can replace that one entry
    // without building the list again.
    const std::optional<ElementHtml> read = m.MarkAsRead(5);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->elementId, "ButtonList5");
    EXPECT_FALSE(read->html.contains(QLatin1String("<img")));
    // An entry already read gives nothing, so the window has no needless change to make.
    EXPECT_FALSE(m.MarkAsRead(5));
}

TEST_F(MessageCentreFiles, AnswersDriveTheRequestsAndTheReadMarks)
{
    MessageCentreModel m(Context());
    weblogin::LoginInputs in;  // no https base: no login address, the state still changes
    m.StartLogin(0, in, true);
    MessageCentreUpdate u =
        m.OnAnswer(kTypeLogin, R"({"code":"success","token":"t","sid":"new","expireTime":99999999999000})", 0);
    // A successful login asks for its session to be stored and starts the chain with the private
    // messages. The notice page is requested when that list is answered.
    ASSERT_TRUE(u.sessionToStore);
    ASSERT_EQ(u.requests.size(), 1u);
    EXPECT_EQ(u.requests[0].type, kTypePrivateList);
    // The session from the answer replaces the one in the context.
    EXPECT_TRUE(u.requests[0].url.contains(QLatin1String("_sid=new&")));
    EXPECT_TRUE(u.requests[0].url.contains(QLatin1String("channel=%7B%22ZEVA%22%3A1%7D")));

    // All deleted: the notice page still follows and decides the pane: its
    // first notice, or the no-news page when it lists none.
    u = m.OnAnswer(kTypePrivateList, Answer({Element("1", ",\"deleted\":true")}), 0);
    ASSERT_EQ(u.requests.size(), 1u);
    EXPECT_EQ(u.requests[0].type, kTypeNoticePage);
    // Nothing is shown yet, because the notices may still supply the entry for the pane.
    EXPECT_FALSE(u.detailHtml);
    u = m.OnAnswer(kTypeNoticePage, Answer({}), 0);
    EXPECT_TRUE(u.requests.empty());
    ASSERT_TRUE(u.detailHtml);
    EXPECT_TRUE(u.detailHtml->contains(QLatin1String("right_noNews.html")));

    // A list with one new message: its detail now, the notice page after 100 ms; the id is stored.
    u = m.OnAnswer(kTypePrivateList, Answer({Element("5000000001", {}, "\"9\"")}), 0);
    ASSERT_EQ(u.requests.size(), 2u);
    EXPECT_EQ(u.requests[0].type, kTypeDetail);
    EXPECT_EQ(u.requests[1].type, kTypeNoticePage);
    EXPECT_EQ(u.requests[1].delayMs, 100);
    // The company is text in the context but a number in the query.
    EXPECT_EQ(QUrlQuery(QUrl(u.requests[1].url)).queryItemValue("_doc", QUrl::FullyDecoded),
              R"({"channel.ZEVA":{"$exists":true},"companyId":17,"lang":"zh_CN"})");
    // A second model starts without the first one's memory, so the id it finds must have come from
    // the file. It was stored when the list arrived, without any click.
    MessageCentreModel again(Context());
    again.LoadReadIds();
    EXPECT_EQ(again.ReadIds(), "|5000000001|");

    // A broken list keeps the records; an expired session turns a detail into a login.
    m.OnAnswer(kTypePrivateList, "{\"code\":\"success\",", 0);
    EXPECT_EQ(m.PrivateRecords().size(), 1u);
    // The current time equals the expiry exactly, and that already counts as expired.
    EXPECT_TRUE(m.RequestDetail(1, 99999999999000).loginNeeded);

    // No private message but notices: the first notice's detail.
    m.OnAnswer(kTypePrivateList, Answer({}), 0);
    u = m.OnAnswer(kTypeNoticePage, Answer({Element("31"), Element("32")}), 0);
    ASSERT_EQ(u.requests.size(), 1u);
    // The notices are taken in the order of the answer, so the first one listed is opened.
    EXPECT_EQ(QUrlQuery(QUrl(u.requests[0].url)).queryItemValue("_doc", QUrl::FullyDecoded), R"({"dataid":31})");
}

TEST_F(MessageCentreFiles, TheStoredReadIdsKeepTheNewestOfALongList)
{
    // 100 notices, newest first, of 12 characters each: one more than the text holds.
    std::vector<std::string> elements;
    // The ids run from 5000000100 down to 5000000001 and need 1200 characters. AppendReadIds drops
    // from the front, so the model must give it the oldest id first; in the order of the answer,
    // the newest would be lost.
    for (int64_t id = 5000000100LL; id > 5000000000LL; --id)
        elements.push_back(Element(std::to_string(id)));
    MessageCentreModel m(Context());
    m.OnAnswer(kTypeNoticePage, Answer(elements), 0);
    MessageCentreModel again(Context());
    again.LoadReadIds();
    // The newest id survives and the oldest is the one dropped.
    EXPECT_TRUE(HasReadId(again.ReadIds(), 5000000100LL));
    EXPECT_FALSE(HasReadId(again.ReadIds(), 5000000001LL));
}

TEST_F(MessageCentreFiles, OpeningOnANoticeShowsThatNotice)
{
    MessageCentreModel m(Context());
    // The notice to open is given before the login and has to be remembered through both list
    // answers.
    m.StartLogin(22, weblogin::LoginInputs{}, true);
    m.OnAnswer(kTypeLogin, R"({"code":"success","token":"t","sid":"s","expireTime":99999999999000})", 0);
    MessageCentreUpdate u = m.OnAnswer(kTypePrivateList, Answer({Element("11", {}, "\"9\"")}), 0);
    ASSERT_EQ(u.requests.size(), 1u);
    // The new private message does not open its own detail here, because the pane is reserved for
    // the notice asked for.
    EXPECT_EQ(u.requests[0].type, kTypeNoticePage);
    u = m.OnAnswer(kTypeNoticePage, Answer({Element("21"), Element("22")}), 0);
    ASSERT_EQ(u.requests.size(), 1u);
    EXPECT_EQ(QUrlQuery(QUrl(u.requests[0].url)).queryItemValue("_doc", QUrl::FullyDecoded), R"({"dataid":22})");

    // A notice the page does not list is asked for by its id, not the first message.
    MessageCentreModel off(Context());
    // 33 is not among the notices answered below, so its place in the list cannot be found.
    off.StartLogin(33, weblogin::LoginInputs{}, true);
    off.OnAnswer(kTypeLogin, R"({"code":"success","token":"t","sid":"s","expireTime":99999999999000})", 0);
    off.OnAnswer(kTypePrivateList, Answer({Element("11", {}, "\"9\"")}), 0);
    u = off.OnAnswer(kTypeNoticePage, Answer({Element("21"), Element("22")}), 0);
    ASSERT_EQ(u.requests.size(), 1u);
    EXPECT_EQ(u.requests[0].type, kTypeDetail);
    // The path shows that the notice query was used and not the one for private messages, although
    // there is a message to fall back on.
    EXPECT_EQ(QUrl(u.requests[0].url).path(), "/queryMsg/query");
    EXPECT_EQ(QUrlQuery(QUrl(u.requests[0].url)).queryItemValue("_doc", QUrl::FullyDecoded), R"({"dataid":33})");
}

TEST_F(MessageCentreFiles, AFailedNoticePageStillShowsTheFirstMessage)
{
    const struct {
        const char* name;
        // The step that ends the notice page without a list; each one must lead to the same
        // fallback.
        std::function<MessageCentreUpdate(MessageCentreModel&)> noticePage;
    } outcomes[] = {
        {"not downloaded", [](MessageCentreModel& m) { return m.OnDownloadDone(kTypeNoticePage, false, 0); }},
        {"refused", [](MessageCentreModel& m) { return m.OnAnswer(kTypeNoticePage, R"({"code":"fail"})", 0); }},
        {"broken", [](MessageCentreModel& m) { return m.OnAnswer(kTypeNoticePage, R"({"code":"success",)", 0); }},
    };
    for (const auto& o : outcomes) {
        SCOPED_TRACE(o.name);
        MessageCentreModel m(Context());
        m.StartLogin(22, weblogin::LoginInputs{}, true);
        m.OnAnswer(kTypeLogin, R"({"code":"success","token":"t","sid":"s","expireTime":99999999999000})", 0);
        // The message's detail is still held back at this point: the one request is the notice
        // page.
        ASSERT_EQ(m.OnAnswer(kTypePrivateList, Answer({Element("11", {}, "\"9\"")}), 0).requests.size(), 1u);
        const MessageCentreUpdate u = o.noticePage(m);
        ASSERT_EQ(u.requests.size(), 1u);
        // The wanted notice 22 gives way to the first private message, so the pane does not stay
        // busy.
        EXPECT_TRUE(u.requests[0].url.endsWith(QLatin1String("/queryPrivateMsg/queryById?_sid=s&dataid=11")));
        // The same failure a second time must not ask for the detail again.
        EXPECT_TRUE(o.noticePage(m).requests.empty()) << "asked once";
    }
}

TEST_F(MessageCentreFiles, DetailPane)
{
    MessageCentreModel m(Context());
    NoticeRecord r;
    r.dataId = 7;
    // The title holds both a script and a placeholder. Both must come out as text; the inserted
    // placeholder must not be filled in with the content.
    r.title = QStringLiteral("<script>x</script><!--QV_CONTENT-->");
    r.timeText = QStringLiteral("2024-01-01 00:00:00");
    r.content = QStringLiteral("<p>body</p>");
    const std::optional<QString> pane = m.DetailPane(&r, false);
    ASSERT_TRUE(pane);
    // An empty sandbox attribute puts all of its restrictions on the frame, so scripts in the
    // content do not run.
    EXPECT_TRUE(pane->contains(QLatin1String("sandbox=\"\"")));
    EXPECT_TRUE(pane->contains(QLatin1String("right.html?r=")));
    QFile page(m.LastDetailFile());
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    // The title is escaped in both places, while the content goes in as the HTML it is.
    EXPECT_EQ(page.readAll(),
              "<h1>&lt;script&gt;x&lt;/script&gt;&lt;!--QV_CONTENT--&gt;</h1><i>2024-01-01 00:00:00</i>"
              "<p>body</p><b>&lt;script&gt;x&lt;/script&gt;&lt;!--QV_CONTENT--&gt;</b>");
    EXPECT_NE(*pane, *m.DetailPane(&r, false)) << "the frame's address changes so the page loads anew";

    // An address is shown in the frame and writes nothing.
    QFile::remove(m.LastDetailFile());
    // The quotes would end the src attribute early, so they must be escaped there.
    r.content = QStringLiteral("https://x.test/a?b=\"c\"");
    const std::optional<QString> address = m.DetailPane(&r, false);
    ASSERT_TRUE(address);
    EXPECT_TRUE(address->contains(QLatin1String("src=\"https://x.test/a?b=&quot;c&quot;\"")));
    // The page was removed just before, so its absence shows that this call did not write it
    // again.
    EXPECT_FALSE(QFile::exists(m.LastDetailFile()));

    // No template: the pane stays as it is.
    QFile::remove(m_install + QStringLiteral("webdlg/right_template.html"));
    r.content = QStringLiteral("<p>x</p>");
    // An empty result means no change, which differs from an empty pane.
    EXPECT_FALSE(m.DetailPane(&r, false));

    // A null record shows the busy page, while a record without an id or content, as further
    // below, shows the no-news page.
    EXPECT_TRUE(m.DetailPane(nullptr, false)->contains(QLatin1String("htmlpage/busy.html")));
    // The busy page in the window's language and skin.
    MessageCentreContext english = Context();
    english.uiLanguageIndex = 2;
    english.whiteSkin = true;
    EXPECT_TRUE(MessageCentreModel(english).DetailPane(nullptr, false)->contains(
        QLatin1String("htmlpage/busy_en_white.html")));
    NoticeRecord none;
    EXPECT_TRUE(m.DetailPane(&none, false)->contains(QLatin1String("right_noNews.html")));
    EXPECT_TRUE(ReloadScript().contains(QLatin1String("getElementById('mainiframe')")));
}

TEST_F(MessageCentreFiles, TitlesWithMarkupShowAsText)
{
    MessageCentreModel m(Context());
    // The element has neither type nor content, so it must be listed with those fields at their
    // defaults.
    m.OnAnswer(kTypePrivateList,
               "{\"code\":\"success\",\"data\":[{\"dataid\":1,\"title\":\"<b>x</b>\",\"updatetimestamp\":0}]}", 0);
    const QString html = m.ListHtml(true, 0);
    EXPECT_TRUE(html.contains(QLatin1String("&lt;b&gt;x&lt;/b&gt;")));
    // This works because the list's own markup has no such tag; any found would come from the
    // title.
    EXPECT_FALSE(html.contains(QLatin1String("<b>")));
}

}  // namespace

namespace {

TEST(LatestNotices, TheCheckboxShowsItsCaptionEscapedAndTheSkipState)
{
    // The two states differ by the checked attribute alone. The last caption is a tag, which must
    // appear as text beside the box.
    const struct {
        const char* text;
        int skip;
        const char* html;
    } table[] = {
        {"Don't remind", 0, R"(<div> <input type="checkbox" class="vcen" id="qv_chk1" />Don't remind</div>)"},
        {"沒有新消息時不再提示", 1,
         R"(<div> <input type="checkbox" class="vcen" id="qv_chk1" checked />沒有新消息時不再提示</div>)"},
        {"<b>", 0, R"(<div> <input type="checkbox" class="vcen" id="qv_chk1" />&lt;b&gt;</div>)"},
    };
    for (const auto& row : table)
        EXPECT_EQ(SkipOldMsgCheckboxHtml(QString::fromUtf8(row.text), row.skip), QString::fromUtf8(row.html))
            << row.text << " " << row.skip;
}

TEST_F(MessageCentreFiles, SkipOldMsgSharesTheUsersSectionWithTheReadIds)
{
    MessageCentreModel m(Context());
    // Stores a read id in the user's section first, so that writing the other setting has
    // something it could destroy.
    m.OnAnswer(kTypeNoticePage, Answer({Element("21")}), 0);
    EXPECT_EQ(ReadSkipOldMsg(QStringLiteral("u1")), 0);
    ASSERT_TRUE(WriteSkipOldMsg(QStringLiteral("u1"), 1));
    EXPECT_EQ(ReadSkipOldMsg(QStringLiteral("u1")), 1);
    // The setting belongs to one user; another still has the default 0.
    EXPECT_EQ(ReadSkipOldMsg(QStringLiteral("u2")), 0);
    MessageCentreModel again(Context());
    again.LoadReadIds();
    // The read id is still there after the setting was written, so the write replaces its own key
    // and not the section.
    EXPECT_TRUE(HasReadId(again.ReadIds(), 21));
    // Hand-edited values by their leading digits.
    for (const auto& [text, value] : std::vector<std::pair<QString, int>>{{QStringLiteral("0"), 0},
                                                                          {QStringLiteral("1 "), 1},
                                                                          {QStringLiteral("7"), 1},
                                                                          {QStringLiteral("x1"), 0}}) {
        // Written past WriteSkipOldMsg, as an edited file would be. Digits at the start decide and
        // any number but zero counts as 1, so "7" gives 1, while "x1" has no leading digit and
        // gives 0.
        ASSERT_TRUE(platform::WriteProfileString(QStringLiteral("u1"), QStringLiteral("SkipOldMsg"), text,
                                                 AccountSettingsFile()));
        EXPECT_EQ(ReadSkipOldMsg(QStringLiteral("u1")), value) << text.toStdString();
    }
    // Without a user name there is no section to write to: the write is refused and reading gives
    // the default.
    EXPECT_FALSE(WriteSkipOldMsg(QString(), 1));
    EXPECT_EQ(ReadSkipOldMsg(QString()), 0);
}

}  // namespace
