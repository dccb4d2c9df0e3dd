// The message centre's queries over HTTPS: notices stored by the admin and
// listed under the id they were pushed with, private messages seen by their
// own account only, and query values a hostile client sends.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <httplib.h>

#include "libs/protocol/command_bodies.h"
#include "server/dealer_secrets.h"
#include "server/web/web_store.h"
#include "tests/server/in_process_dealer.h"
#include "tools/trader-probe/probe_client.h"

namespace dealer::test {
namespace {

using namespace protocol;
using probe::ProbeClient;

// Percent-encodes everything outside the unreserved characters, so the braces, quotes and
// ampersands of a JSON argument stay inside one query value. For example {"ZEVA":1} becomes
// %7B%22ZEVA%22%3A1%7D.
std::string Encode(const std::string& s)
{
    return QUrl::toPercentEncoding(QString::fromStdString(s)).toStdString();
}

// A missing reply, a body that is not JSON and a JSON array all give an empty object, so later
// lookups fall back to their defaults instead of needing a check at each step.
QJsonObject JsonOf(const httplib::Result& r)
{
    return r ? QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object() : QJsonObject();
}

// Holds the ways into the running dealer that the tests combine: admin calls, terminal queries
// over the web port, and direct access to the store. The store is used for what the tests need
// under their own control, namely session ids with a chosen lifetime and notices with chosen
// fields and times.
class MessageQueriesTest : public InProcessDealer {
protected:
    web::WebStore& store() { return server_->web()->store(); }

    // The admin's answer: its "dataid", or -1 when refused.
    qint64 Admin(const std::string& action, const QJsonObject& body)
    {
        // The admin token is read from the dealer's directory on every call, so no test has to
        // keep a copy.
        const auto r = AdminCall(action, body, ReadAdminToken(dir_.path()).toStdString());
        if (!r || r->status != 200)
            return -1;
        // A 200 answer without a whole-number "dataid" also gives -1, so a caller that wants a
        // stored row only has to check for a value above zero.
        return JsonOf(r).value(QStringLiteral("dataid")).toInteger(-1);
    }

    // Returns the bare HTTP status so that a test can tell a malformed request (400) from an
    // unknown id (404). 0 means no reply came at all and matches no expected status.
    int AdminStatus(const std::string& action, const QJsonObject& body)
    {
        const auto r = AdminCall(action, body, ReadAdminToken(dir_.path()).toStdString());
        return r ? r->status : 0;
    }

    // Issues a web session for the account straight from the store. The expiry is the dealer's
    // clock plus lifeSeconds, so a negative life gives a session that was really issued but has
    // already run out.
    std::string Sid(uint32_t account, int64_t lifeSeconds = 3600)
    {
        return store().IssueSecret("sid", account, core_->Now() + lifeSeconds);
    }

    httplib::Result Get(const std::string& target) { return Client(ports_.web)->Get(target.c_str()); }

    // The answer's data, after checking it is a success as the terminal checks it.
    QJsonArray Data(const httplib::Result& r)
    {
        // EXPECT and an early return are used because the ASSERT macros only compile in functions
        // returning void. The caller goes on with an empty array after a lost reply, and the
        // failure is still recorded.
        EXPECT_TRUE(r);
        if (!r)
            return {};
        // Compares the raw start of the body, not the parsed object: "code" must be the first key
        // and no space may come before its value. A JSON comparison would miss a change in either.
        EXPECT_EQ(r->body.rfind(R"({"code":"success")", 0), 0u) << r->body;
        EXPECT_EQ(r->get_header_value("Cache-Control"), "no-store");
        return JsonOf(r).value(QStringLiteral("data")).toArray();
    }

    // Keeps the order of the answer, so comparing the result checks sorting and paging as well as
    // which rows matched.
    static std::vector<std::string> Titles(const QJsonArray& data)
    {
        std::vector<std::string> out;
        for (const QJsonValue& v : data)
            out.push_back(v.toObject().value(QStringLiteral("title")).toString().toStdString());
        return out;
    }

    // Builds a notice without storing it. Each call moves clock_ on by one millisecond, so notices
    // have distinct times in the order they were built, and sorting by time has only one right
    // answer.
    web::WebMessage Notice(const std::string& title, int64_t company, const std::string& lang, int column)
    {
        web::WebMessage m;
        m.title = title;
        m.companyId = company;
        m.lang = lang;
        m.column = column;
        m.createdMs = m.updatedMs = 1'800'000'000'000 + ++clock_;
        return m;
    }

    // GoogleTest makes a new fixture object for each test, so this count starts from zero every
    // time.
    int64_t clock_ = 0;
};

// Follows one notice along both routes to the terminal, the live push and the stored listing, and
// requires the same id and update time on each.
TEST_F(MessageQueriesTest, AdminNoticeIsListedUnderTheIdItWasPushedWith)
{
    ProbeClient messages(3000);
    ASSERT_TRUE(messages.Connect(ports_.message, certificate()));
    // The login must come before the admin's first notice, because the test expects pushes on this
    // connection. Its reply is read here so that it is not taken for a push later.
    MessageLoginRequestBody login;
    login.token = QString::fromLatin1(core_->IssueWebToken(account_));
    login.account = account();
    messages.Send(kCmdMessageLogin, 1, EncodeRecord(login));
    ASSERT_TRUE(messages.Next());

    // Gives only a title, to show what the omitted fields default to. Its push is read and dropped
    // next, so that the following Next() returns the push of the second notice.
    ASSERT_GT(Admin("notice", {{QStringLiteral("title"), QStringLiteral("First")}}), 0);
    (void)messages.Next();
    const qint64 id = Admin("notice", {{QStringLiteral("title"), QStringLiteral("Early <close>")},
                                       {QStringLiteral("description"), QStringLiteral("Gold & silver\nat 14:00")},
                                       {QStringLiteral("column"), 1},
                                       {QStringLiteral("subcolumn"), 3},
                                       {QStringLiteral("url"), QStringLiteral("https://127.0.0.1/n")}});
    ASSERT_GT(id, 0);
    const auto push = messages.Next();
    ASSERT_TRUE(push);
    MessagePushBody body;
    ASSERT_TRUE(DecodeRecord(push->body, body));
    // The push carries its JSON as text inside the record, with the notice's fields under "data".
    const QJsonObject pushed =
        QJsonDocument::fromJson(body.text.toUtf8()).object().value(QStringLiteral("data")).toObject();
    EXPECT_EQ(pushed.value(QStringLiteral("dataid")).toInteger(), id);

    // The terminal's own notice page query, then its detail query for that id.
    const std::string doc = R"({"companyId":1,"lang":"zh_CN","channel.ZEVA":{"$exists":true}})";
    // Neither notice was given a company or language, yet both must match companyId 1 and zh_CN.
    // The later one is expected first, so page[0] is "Early <close>" and page[1] is "First".
    const QJsonArray page = Data(
        Get("/queryMsg/query?_limit=100&_skip=0&_doc=" + Encode(doc) + "&_sort=" + Encode(R"({"updatetime":-1})")));
    ASSERT_EQ(page.size(), 2);
    const QJsonObject e = page[0].toObject();
    EXPECT_EQ(e.value(QStringLiteral("dataid")).toInteger(), id);
    // The title comes back exactly as sent, while the content is turned into HTML: & becomes &amp;
    // and the line break becomes <br>.
    EXPECT_EQ(e.value(QStringLiteral("title")).toString(), QStringLiteral("Early <close>"));
    EXPECT_EQ(e.value(QStringLiteral("content")).toString(), QStringLiteral("Gold &amp; silver<br>at 14:00"));
    EXPECT_EQ(e.value(QStringLiteral("url")).toString(), QStringLiteral("https://127.0.0.1/n"));
    // The column went in as the number 1 and is listed as the string "1"; the subcolumn is treated
    // the same way.
    EXPECT_EQ(e.value(QStringLiteral("type")).toObject().value(QStringLiteral("column")).toString(),
              QStringLiteral("1"));
    EXPECT_EQ(e.value(QStringLiteral("type")).toObject().value(QStringLiteral("subcolumn")).toString(),
              QStringLiteral("3"));
    // The dealer's clock counts seconds and the listing milliseconds. The exact comparison relies
    // on that clock not moving between the admin call and this line.
    EXPECT_EQ(e.value(QStringLiteral("updatetimestamp")).toInteger(), core_->Now() * 1000);
    // A notice sent without a category is an important one, never subcolumn 0
    // (which the terminal titles "no notices or messages yet").
    EXPECT_EQ(page[1].toObject().value(QStringLiteral("type")).toObject().value(QStringLiteral("subcolumn")).toString(),
              QStringLiteral("1"));
    EXPECT_EQ(e.value(QStringLiteral("updatetime")).toString(), pushed.value(QStringLiteral("updatetime")).toString());
    EXPECT_TRUE(e.value(QStringLiteral("isvalid")).toBool());
    EXPECT_FALSE(e.value(QStringLiteral("deleted")).toBool());

    // The _sid here is not a real session: notices are public, so the query is answered all the
    // same.
    const QJsonArray detail = Data(
        Get("/queryMsg/query?_sid=x&_limit=10&_skip=0&_doc=" + Encode(R"({"dataid":)" + std::to_string(id) + "}")));
    ASSERT_EQ(detail.size(), 1);
    EXPECT_EQ(detail[0].toObject().value(QStringLiteral("dataid")).toInteger(), id);

    // A column the terminal reads as a private message is no notice.
    EXPECT_EQ(Admin("notice", {{QStringLiteral("title"), QStringLiteral("x")}, {QStringLiteral("column"), 9}}), -1);
}

TEST_F(MessageQueriesTest, PrivateMessagesReachOnlyTheirOwnAccount)
{
    uint32_t other = 0;
    QByteArray otherPassword;
    QString error;
    ASSERT_TRUE(core_->CreateAccount("13900000000", 1000, &other, &otherPassword, &error));
    // The text has markup and a Windows line break on purpose. Its first line becomes the title,
    // and the whole text becomes the content.
    const qint64 mine =
        Admin("message", {{QStringLiteral("account"), static_cast<qint64>(account_)},
                          {QStringLiteral("text"), QStringLiteral("<b>Margin</b> call\r\nTop up by Friday")}});
    const qint64 theirs = Admin("message", {{QStringLiteral("account"), static_cast<qint64>(other)},
                                            {QStringLiteral("text"), QStringLiteral("not yours")}});
    ASSERT_GT(mine, 0);
    ASSERT_GT(theirs, 0);

    const std::string sid = Sid(account_);
    const QJsonArray list = Data(Get("/queryPrivateMsg/queryAll?_sid=" + sid +
                                     "&_trunc=-1&_limit=20&_skip=0&timeField=updatetime&sort=-1&orderByWeight=false"
                                     "&channel=" +
                                     Encode(R"({"ZEVA":1})") + "&platform=" + Encode(R"({"QMR7":1})")));
    ASSERT_EQ(list.size(), 1);
    const QJsonObject m = list[0].toObject();
    EXPECT_EQ(m.value(QStringLiteral("dataid")).toInteger(), mine);
    // The title keeps its markup as plain text, but in the content the tags are escaped and the
    // \r\n pair becomes a single <br>.
    EXPECT_EQ(m.value(QStringLiteral("title")).toString(), QStringLiteral("<b>Margin</b> call"));
    EXPECT_EQ(m.value(QStringLiteral("content")).toString(),
              QStringLiteral("&lt;b&gt;Margin&lt;/b&gt; call<br>Top up by Friday"));
    EXPECT_EQ(m.value(QStringLiteral("type")).toObject().value(QStringLiteral("column")).toString(),
              QStringLiteral("9"));

    EXPECT_EQ(Data(Get("/queryPrivateMsg/queryById?_sid=" + sid + "&dataid=" + std::to_string(mine))).size(), 1);
    // Another account's message id gives a success with no rows, not a refusal, so the query
    // itself must be limited to the session's account.
    EXPECT_TRUE(Data(Get("/queryPrivateMsg/queryById?_sid=" + sid + "&dataid=" + std::to_string(theirs))).isEmpty());
    EXPECT_EQ(Titles(Data(Get("/queryPrivateMsg/queryAll?_sid=" + Sid(other)))), std::vector<std::string>{"not yours"});
    // Private messages are never among the notices.
    EXPECT_TRUE(Data(Get("/queryMsg/query?_doc=" + Encode(R"({"dataid":)" + std::to_string(mine) + "}"))).isEmpty());

    // Each entry is appended to a path that already has a query, hence the leading &. In order: no
    // _sid at all, an empty one, one never issued, one that expired ten seconds ago, a valid one
    // with an extra character, an overlong one and an SQL fragment.
    const std::string badSessions[] = {"",
                                       "&_sid=",
                                       "&_sid=" + std::string(64, 'a'),
                                       "&_sid=" + Sid(account_, -10),
                                       "&_sid=" + sid + "x",
                                       "&_sid=" + std::string(5000, 'f'),
                                       "&_sid=" + Encode("' OR 1=1 --")};
    for (const std::string& session : badSessions)
        for (const std::string& path : {std::string("/queryPrivateMsg/queryAll?_limit=20"),
                                        "/queryPrivateMsg/queryById?dataid=" + std::to_string(mine)}) {
            const auto r = Get(path + session);
            ASSERT_TRUE(r) << session.substr(0, 80);
            EXPECT_NE(JsonOf(r).value(QStringLiteral("code")).toString(), QStringLiteral("success"))
                << path << session.substr(0, 80);
            // Searches the raw body as well, so message text that slipped into an error answer
            // would also fail the test.
            EXPECT_EQ(r->body.find("Margin"), std::string::npos);
        }
    // An empty, zero, negative or non-numeric id is refused even with a valid session, and so is
    // the last one, which is too large for 64 bits.
    for (const char* id : {"", "0", "-1", "abc", "99999999999999999999"})
        EXPECT_NE(JsonOf(Get("/queryPrivateMsg/queryById?_sid=" + sid + "&dataid=" + id))
                      .value(QStringLiteral("code"))
                      .toString(),
                  QStringLiteral("success"))
            << id;
}

TEST_F(MessageQueriesTest, AdminEditsAndDeletesStoredNoticesAndMessages)
{
    const qint64 notice = Admin("notice", {{QStringLiteral("title"), QStringLiteral("Old")}});
    const qint64 message = Admin("message", {{QStringLiteral("account"), static_cast<qint64>(account_)},
                                             {QStringLiteral("text"), QStringLiteral("Old message")}});
    ASSERT_GT(notice, 0);
    ASSERT_GT(message, 0);
    const auto id = [](qint64 dataId) { return QJsonObject{{QStringLiteral("dataid"), dataId}}; };
    // Takes the object by value and returns the changed copy, so calls can be nested to set
    // several fields and id(...) can be reused for each row.
    const auto with = [](QJsonObject o, const char* key, const QJsonValue& v) {
        o.insert(QLatin1String(key), v);
        return o;
    };
    // The calls run in this order against the same two rows. Notices take a title and description
    // and messages take a text, so the wrong field for the kind is a 400, as is a "valid" of 0
    // where a JSON boolean is needed. The two accepted edits come last because the checks below
    // read their results.
    const struct {
        const char* what;
        const char* action;
        QJsonObject body;
        int status;
    } calls[] = {
        {"no id", "edit-message", {}, 400},
        {"unknown id", "edit-message", id(999999), 404},
        {"a notice has no text", "edit-message", with(id(notice), "text", QStringLiteral("x")), 400},
        {"a message has no title", "edit-message", with(id(message), "title", QStringLiteral("x")), 400},
        {"empty title", "edit-message", with(id(notice), "title", QString()), 400},
        {"a script link", "edit-message", with(id(notice), "url", QStringLiteral("javascript:alert(1)")), 400},
        {"valid not a flag", "edit-message", with(id(notice), "valid", 0), 400},
        {"notice edited", "edit-message",
         with(with(id(notice), "title", QStringLiteral("New")), "description", QStringLiteral("a <b>\nb")), 200},
        {"message edited", "edit-message", with(id(message), "text", QStringLiteral("New message\nbody")), 200},
    };
    for (const auto& c : calls)
        EXPECT_EQ(AdminStatus(c.action, c.body), c.status) << c.what;

    const std::string sid = Sid(account_);
    const QJsonArray notices = Data(Get("/queryMsg/query?_doc=" + Encode(R"({"dataid":)" + std::to_string(notice) + "}")));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].toObject().value(QStringLiteral("title")).toString(), QStringLiteral("New"));
    // An edited description goes through the same conversion as a new one: <b> is escaped and the
    // line break becomes <br>.
    EXPECT_EQ(notices[0].toObject().value(QStringLiteral("content")).toString(), QStringLiteral("a &lt;b&gt;<br>b"));
    const QJsonArray messages = Data(Get("/queryPrivateMsg/queryAll?_sid=" + sid));
    ASSERT_EQ(messages.size(), 1);
    // Only the text was edited, so the new title shows that it is taken again from the first line
    // of the text.
    EXPECT_EQ(messages[0].toObject().value(QStringLiteral("title")).toString(), QStringLiteral("New message"));
    EXPECT_EQ(messages[0].toObject().value(QStringLiteral("updatetimestamp")).toInteger(), core_->Now() * 1000);

    // Made invalid: listed with the flag the terminal skips; deleted: no longer listed, nor editable.
    EXPECT_EQ(AdminStatus("edit-message", with(id(notice), "valid", false)), 200);
    // An invalid notice still counts as a row and is still found by its id; only its isvalid flag
    // changes.
    const QJsonArray invalid = Data(Get("/queryMsg/query?_doc=" + Encode(R"({"dataid":)" + std::to_string(notice) + "}")));
    ASSERT_EQ(invalid.size(), 1);
    EXPECT_FALSE(invalid[0].toObject().value(QStringLiteral("isvalid")).toBool());
    EXPECT_EQ(AdminStatus("delete-message", id(message)), 200);
    EXPECT_TRUE(Data(Get("/queryPrivateMsg/queryAll?_sid=" + sid)).isEmpty());
    // Deleting twice answers 404, the same as an id that never existed.
    EXPECT_EQ(AdminStatus("delete-message", id(message)), 404);
    EXPECT_EQ(AdminStatus("edit-message", with(id(message), "valid", true)), 404);
}

TEST_F(MessageQueriesTest, NoticeQueriesFilterOnKnownFieldsOnlyAndBoundEveryValue)
{
    // Newest last: the default order lists D, C, B, A.
    for (const auto& n :
         {Notice("A", 1, "zh_CN", 1), Notice("B", 1, "zh_TW", 2), Notice("C", 2, "zh_CN", 1), Notice("D", 1, "en", 3)})
        ASSERT_GT(store().AddMessage(n), 0);
    using V = std::vector<std::string>;
    // What an unfiltered query returns. Cases expecting this list show that the value was ignored,
    // not refused.
    const V all{"D", "C", "B", "A"};
    const std::string fail = "fail";
    // The dataid cases rely on a fresh store numbering A to D from 1 to 4, so id 2 is B. An empty
    // list means a success without rows, which differs from {fail}. The $where case needs the j
    // delimiter because its text contains )" and would end a plain raw string early.
    struct Case {
        std::string query;
        V titles;  // {fail}: not a success
    } cases[] = {
        {"_doc=" + Encode(R"({"companyId":1,"lang":"zh_CN","channel.ZEVA":{"$exists":true}})"), {"A"}},
        {"_doc=" + Encode(R"({"lang":"zh_TW"})"), {"B"}},
        {"_doc=" + Encode(R"({"companyId":2})"), {"C"}},
        {"_doc=" + Encode(R"({"companyId":"2"})"), {"C"}},
        {"_doc=" + Encode(R"({"type.column":1})"), {"C", "A"}},
        {"_doc=" + Encode(R"({"dataid":2})"), {"B"}},
        {"_doc=" + Encode(R"({"dataid":"3"})"), {"C"}},
        {"_doc=" + Encode(R"({"lang":"zh_CN' OR '1'='1"})"), {}},
        // Unknown keys, operators and nested objects narrow nothing and run nothing.
        {"_doc=" + Encode(R"j({"$where":"sleep(1000)","title":{"$regex":".*"},"$or":[{"lang":"en"}]})j"), all},
        {"_doc=" + Encode(R"({"lang":{"$ne":"zh_CN"},"companyId":{"$gt":0},"dataid":1.5,"type":{"column":3}})"), all},
        {"_doc=" + Encode(R"({"channel.ZEVA":{"$exists":false}})"), all},
        {"_doc=" + Encode(R"({"lang":")" + std::string(100, 'x') + R"("})"), all},
        {"_doc=", all},
        {"_doc=" + Encode("not json"), {fail}},
        {"_doc=" + Encode("[1,2]"), {fail}},
        {"_doc=" + Encode(R"({"lang":")" + std::string(5000, 'x') + R"("})"), {fail}},
        {"_doc=" + Encode(std::string(3000, '[')), {fail}},
        // Sorting on the two time fields only.
        {"_sort=" + Encode(R"({"updatetime":1})"), {"A", "B", "C", "D"}},
        {"_sort=" + Encode(R"({"createtime":1})"), {"A", "B", "C", "D"}},
        {"_sort=" + Encode(R"({"title":1})"), all},
        {"_sort=" + Encode(R"({"updatetime":"1; DROP TABLE messages"})"), all},
        {"_sort=" + Encode(R"({"updatetime":2})"), all},
        {"_sort=garbage", all},
        // Counts clamped: at least one, skips from zero on.
        {"_limit=2", {"D", "C"}},
        {"_limit=0", {"D"}},
        {"_limit=-5", {"D"}},
        {"_limit=abc", all},
        {"_limit=99999999999999999999999", all},
        {"_skip=3", {"A"}},
        {"_skip=-1", all},
        {"_skip=abc", all},
        {"_skip=9999999999999999999999", {}},
        {"_limit=1&_skip=1&_sort=" + Encode(R"({"updatetime":1})"), {"B"}},
    };
    for (const Case& c : cases) {
        const auto r = Get("/queryMsg/query?" + c.query);
        ASSERT_TRUE(r) << c.query.substr(0, 100);
        // No stored notice is titled "fail", so this marker cannot be mistaken for a real expected
        // list.
        if (c.titles == V{fail}) {
            EXPECT_NE(JsonOf(r).value(QStringLiteral("code")).toString(), QStringLiteral("success"))
                << c.query.substr(0, 100);
            continue;
        }
        EXPECT_EQ(Titles(Data(r)), c.titles) << c.query.substr(0, 100);
    }
    // Reads the store directly, so the count does not depend on the web queries just tested.
    EXPECT_EQ(store().Notices({}, {}, 100, 0).size(), 4u) << "the table survived";

    // With the four from above this makes 104 notices, so a limit of 1000 must be cut to 100 for
    // the next check to hold.
    for (int i = 0; i < 100; ++i)
        ASSERT_GT(store().AddMessage(Notice("n", 1, "en", 1)), 0);
    EXPECT_EQ(Data(Get("/queryMsg/query?_limit=1000")).size(), 100);
}

}  // namespace
}  // namespace dealer::test
