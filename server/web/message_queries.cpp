/*
 * Answers the message centre's three GET queries from the web store as JSON. Free functions turn
 * the request's texts into a filter, an order and clamped counts, and turn the stored messages
 * into the answer; the handlers join the two. Notices need no session, while both private queries
 * first resolve the _sid parameter to an account and refuse without one. Refusals go out with HTTP
 * status 200, so the body is what tells them from a success.
 */
#include "server/web/message_queries.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <httplib.h>

#include <algorithm>

#include "platform/locale_numbers.h"
#include "server/dealing_core.h"
#include "server/web/account_pages.h"
#include "server/web/web_request_helpers.h"

namespace dealer::web {
namespace {

// A larger _skip is cut to 2147483647 instead of being refused.
constexpr int64_t kMaxSkip = INT32_MAX;
constexpr qsizetype kMaxLangText = 16;

// An integral JSON number, or a text of decimal digits.
std::optional<int64_t> IntegerOf(const QJsonValue& v)
{
    if (v.isDouble()) {
        // Integral only when both defaults give the same value.
        const qint64 a = v.toInteger(0);
        // For 7 both calls give 7; for 1.5 each call falls back to its own default, 0 and 1, and
        // the difference shows that the number has a fraction.
        if (a == v.toInteger(1))
            return a;
        return std::nullopt;
    }
    int64_t n = 0;
    if (v.isString() && ToInt64(v.toString().toStdString(), &n))
        return n;
    return std::nullopt;
}

}  // namespace

std::optional<NoticeFilter> ParseNoticeDocument(const std::string& document)
{
    NoticeFilter filter;
    // A request without a query document is a valid one and gets the unnarrowed filter; nullopt is
    // kept for a document that is present but unusable.
    if (document.empty())
        return filter;
    if (document.size() > kMaxQueryDocument)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(document), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    // A missing key or a value that is no integer leaves its field empty and narrows nothing, so
    // {"companyId":1.5} filters like {}. "type.column" is one literal key with a dot in it, not a
    // path into a nested object.
    filter.companyId = IntegerOf(o.value(QStringLiteral("companyId")));
    filter.column = IntegerOf(o.value(QStringLiteral("type.column")));
    filter.dataId = IntegerOf(o.value(QStringLiteral("dataid")));
    const QJsonValue lang = o.value(QStringLiteral("lang"));
    if (lang.isString() && lang.toString().size() <= kMaxLangText)
        filter.lang = lang.toString().toStdString();
    // A lang over kMaxLangText characters is ignored, so the list spans every
    // language. "channel.ZEVA" is ignored in any form: every notice this dealer
    // keeps is of that channel, so it narrows nothing.
    return filter;
}

MessageOrder ParseSortDocument(const std::string& document)
{
    MessageOrder order;
    if (document.empty() || document.size() > kMaxQueryDocument)
        return order;
    // Text that does not parse, or holds no object, becomes an empty object here. Both lookups
    // below then miss and the default order is returned, so a bad sort does not refuse the request
    // as a bad filter does.
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(document)).object();
    // updatetime is tried first and wins when both keys hold a direction. With
    // {"updatetime":0,"createtime":1} the first is passed over and the list is sorted by creation,
    // ascending.
    for (const char* field : {"updatetime", "createtime"}) {
        const QJsonValue direction = o.value(QLatin1String(field));
        if (!direction.isDouble() || (direction.toDouble() != 1 && direction.toDouble() != -1))
            continue;
        order.byCreated = std::string(field) == "createtime";
        order.ascending = direction.toDouble() == 1;
        break;
    }
    return order;
}

int64_t ClampedCount(const std::string& text, int64_t fallback, int64_t low, int64_t high)
{
    // A sign and digits only, else the fallback; digits past what an int64
    // holds saturate rather than fail.
    const size_t at = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    // Empty text and a lone sign have no digits and take the fallback, which is clamped like any
    // other result.
    if (at == text.size() || !std::all_of(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(),
                                          [](char c) { return c >= '0' && c <= '9'; }))
        return std::clamp(fallback, low, high);
    // Between 1 and 100, "250" gives 100 and "-5" gives 1, while "12a" did not get this far and
    // took the fallback.
    return std::clamp(platform::LeadingInt64(text), low, high);
}

std::string_view FirstLine(std::string_view text)
{
    // Without a line feed, find gives npos and substr takes the whole text.
    std::string_view line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

std::string PlainTextHtml(const std::string& text)
{
    std::string out;
    // The bound is inclusive so that a final line break still yields its empty last line: "a\n"
    // gives "a<br>". Setting the position to size + 1 is what ends the loop. Lines are escaped
    // before being joined, which keeps the <br> itself as markup.
    for (size_t at = 0; at <= text.size();) {
        out += (at == 0 ? "" : "<br>") + HtmlEscape(std::string(FirstLine(std::string_view(text).substr(at))));
        const size_t end = text.find('\n', at);
        at = end == std::string::npos ? text.size() + 1 : end + 1;
    }
    return out;
}

QString MessageTimeText(int64_t ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::string MessageListAnswer(const std::vector<WebMessage>& messages)
{
    QJsonArray data;
    for (const WebMessage& m : messages) {
        data.append(QJsonObject{
            {QStringLiteral("dataid"), static_cast<qint64>(m.dataId)},
            {QStringLiteral("title"), QString::fromStdString(m.title)},
            {QStringLiteral("content"), QString::fromStdString(m.content)},
            {QStringLiteral("url"), QString::fromStdString(m.url)},
            {QStringLiteral("updatetime"), MessageTimeText(m.updatedMs)},
            {QStringLiteral("updatetimestamp"), static_cast<qint64>(m.updatedMs)},
            {QStringLiteral("type"), QJsonObject{{QStringLiteral("column"), QString::number(m.column)},
                                                 {QStringLiteral("subcolumn"), QString::number(m.subcolumn)}}},
            {QStringLiteral("isvalid"), m.valid},
            {QStringLiteral("deleted"), m.deleted}});
    }
    // Keys in order: "code" first, as the terminal checks the first bytes.
    return Compact(QJsonObject{{QStringLiteral("code"), QStringLiteral("success")}, {QStringLiteral("data"), data}});
}

// The handlers capture this, so the object has to outlive the server's use of the routes.
void MessageQueries::Route(httplib::Server& server)
{
    server.Get("/queryMsg/query", [this](const auto& req, auto& res) { Notices(req, res); });
    server.Get("/queryPrivateMsg/queryAll", [this](const auto& req, auto& res) { PrivateList(req, res); });
    server.Get("/queryPrivateMsg/queryById", [this](const auto& req, auto& res) { PrivateById(req, res); });
}

// The account comes from the session, not from a parameter naming an account, and both private
// handlers must check the result before they use it.
std::optional<uint32_t> MessageQueries::SessionAccount(const httplib::Request& req)
{
    return store_.Redeem("sid", ParamOf(req, "_sid"), core_.Now());
}

void MessageQueries::Notices(const httplib::Request& req, httplib::Response& res)
{
    SetNoStoreHeaders(res, "default-src 'none'");
    const auto filter = ParseNoticeDocument(ParamOf(req, "_doc"));
    if (!filter)
        return Refuse(res, 200, "bad query document");
    const MessageOrder order = ParseSortDocument(ParamOf(req, "_sort"));
    // Without a usable _limit a notice list is as long as an answer may be, 100; the private list
    // starts from 20.
    const int64_t limit = ClampedCount(ParamOf(req, "_limit"), kMaxMessagesPerAnswer, 1, kMaxMessagesPerAnswer);
    const int64_t skip = ClampedCount(ParamOf(req, "_skip"), 0, 0, kMaxSkip);
    ReplyJson(res, 200, MessageListAnswer(store_.Notices(*filter, order, static_cast<int>(limit), skip)));
}

void MessageQueries::PrivateList(const httplib::Request& req, httplib::Response& res)
{
    SetNoStoreHeaders(res, "default-src 'none'");
    const auto account = SessionAccount(req);
    if (!account)
        return Refuse(res, 200, "no web session");
    MessageOrder order;
    // Anything but the exact words falls to the other choice, so a request without these
    // parameters sorts by update time, descending.
    order.byCreated = ParamOf(req, "timeField") == "createtime";
    order.ascending = ParamOf(req, "sort") == "1";
    const int64_t limit = ClampedCount(ParamOf(req, "_limit"), 20, 1, kMaxMessagesPerAnswer);
    const int64_t skip = ClampedCount(ParamOf(req, "_skip"), 0, 0, kMaxSkip);
    ReplyJson(res, 200,
              MessageListAnswer(store_.AccountMessages(*account, std::nullopt, order, static_cast<int>(limit), skip)));
}

void MessageQueries::PrivateById(const httplib::Request& req, httplib::Response& res)
{
    SetNoStoreHeaders(res, "default-src 'none'");
    const auto account = SessionAccount(req);
    if (!account)
        return Refuse(res, 200, "no web session");
    int64_t dataId = 0;
    // Stored as an id only when it is a positive integer; zero, negative numbers and other text
    // are refused before the store is asked.
    if (!ToInt64(ParamOf(req, "dataid"), &dataId) || dataId <= 0)
        return Refuse(res, 200, "bad dataid");
    // The session's account goes along with the id. An id that matches nothing is not treated as
    // an error here: what the store returns is listed as it is.
    ReplyJson(res, 200, MessageListAnswer(store_.AccountMessages(*account, dataId, {}, 1, 0)));
}

}  // namespace dealer::web
