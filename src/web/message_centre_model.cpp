/*
 * Builds the web requests of a message centre, turns the answers into notice records and works out
 * what the page has to show next. A login answer leads to the private list, the private list to
 * the notice page, and one detail is asked for after whichever of the two lists can supply it.
 * These steps share the session id, its expiry time, the two record lists and a few flags saying
 * which detail is still owed, so the order of answers matters. A caller passes in each answer and
 * carries out the returned update, which may hold the next requests. The free functions at the end
 * build and read a separate list of latest notices without touching the model's state.
 */
#include "web/message_centre_model.h"

#include "app/config/config.h"
#include "app/log/log_writer.h"
#include "libs/langtext/text_res.h"
#include "platform/app_paths.h"
#include "platform/profile_ini.h"
#include "trade/hub/hub_json_text.h"
#include "web/busy_page.h"
#include "web/dealer_answer.h"
#include "web/json_fields.h"
#include "web/message_centre_html.h"
#include "web/web_text.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
#include <QUrl>

#include <json/value.h>
#include <json/writer.h>

#include <algorithm>
#include <utility>

namespace msgcentre {

using jsonfields::LenientInt;
using jsonfields::LenientInt64;
using jsonfields::LenientText;
using jsonfields::Member;

namespace {


// "deleted": true / "isvalid": false, as flag, number or text.
bool Flag(const Json::Value& v, bool whenMissing)
{
    // A missing member, an object or a text such as "yes" falls through to whenMissing, so the
    // caller decides which way doubt goes. ParseMessageList passes false for "deleted" and true
    // for "isvalid", which keeps a record that carries neither.
    if (v.isBool())
        return v.asBool();
    if (v.isNumeric())
        return LenientInt64(v) != 0;
    if (v.isString()) {
        const QString s = LenientText(v).trimmed();
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || s == QLatin1String("0"))
            return false;
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1"))
            return true;
    }
    return whenMissing;
}

NoticeRecord RecordOf(const Json::Value& e, int timeZoneHours)
{
    // The unread flag stays false here: only ParseMessageList knows the read ids and sets it
    // afterwards.
    NoticeRecord r;
    r.timeText = FormatMessageTime(LenientInt64(Member(e, "updatetimestamp")), timeZoneHours);
    r.dataId = LenientInt64(Member(e, "dataid"));
    r.content = LenientText(Member(e, "content"));
    r.link = LenientText(Member(e, "url"));
    r.title = LenientText(Member(e, "title"));
    const Json::Value& type = Member(e, "type");
    r.column = LenientInt(Member(type, "column"));
    const Json::Value& sub = Member(type, "subcolumn");
    r.subcolumn = sub.isNull() ? 0 : LenientInt(sub);
    return r;
}

// The answer's root object, or nothing.
std::optional<Json::Value> SuccessRoot(std::string_view bytes)
{
    // Prefix and size are checked before the parser runs, so a refused or oversized answer costs
    // no parsing. An answer with the right beginning can still fail below when the rest is
    // malformed, which is why callers that have already tested the prefix check the result again.
    if (!dealeranswer::BeginsWithSuccess(bytes) || static_cast<qsizetype>(bytes.size()) > kMaxAnswerBytes)
        return std::nullopt;
    Json::Value root;
    if (!ParseOutsideJson(bytes, root) || !root.isObject())
        return std::nullopt;
    return root;
}

std::string JsonText(const Json::Value& value)
{
    // An empty indentation makes the writer put everything on one line without padding, which
    // keeps the query texts short once they are encoded into an address.
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

QString Encoded(const std::string& text)
{
    return Utf8ToCString(UrlEncodeUtf8(Utf8ToCString(text)));
}

QString Encoded(const QString& text)
{
    return Utf8ToCString(UrlEncodeUtf8(text));
}

// The company's notices in the page language: the query of the notice page
// and of the latest notices. The company id goes as a number when it is one.
Json::Value NoticeQueryDoc(const MessageCentreContext& context)
{
    // The conversion fails for an empty id, for "12a" and for a number beyond 64 bits; those go
    // out as text, while "12" goes out as the number 12.
    Json::Value doc(Json::objectValue);
    bool numeric = false;
    const qlonglong company = context.companyId.toLongLong(&numeric);
    if (numeric)
        doc["companyId"] = Json::Int64(company);
    else
        doc["companyId"] = context.companyId.toStdString();
    // The feed is the web server's, written in Chinese only: English readers get the traditional one.
    doc["lang"] = context.uiLanguageIndex == 0 ? "zh_CN" : "zh_TW";
    // The key with the dot is one literal member name; it does not create a nested object. The
    // condition asks for documents that have this field, whatever its value.
    Json::Value exists(Json::objectValue);
    exists["$exists"] = true;
    doc["channel.ZEVA"] = exists;
    return doc;
}

// Newest first by the field.
std::string SortBy(const char* field)
{
    // For "updatetime" the result is {"updatetime":-1}.
    Json::Value sort(Json::objectValue);
    sort[field] = -1;
    return JsonText(sort);
}

// One notice by its id from the notice query.
QString NoticeDetailUrl(const QString& webApiBase, const QString& sessionId, int limit, int64_t dataId,
                        const char* sortField)
{
    Json::Value doc(Json::objectValue);
    doc["dataid"] = Json::Int64(dataId);
    // The values are filled in by one arg call with several arguments, which replaces the markers
    // in a single pass. Encoded JSON is full of sequences such as %22, and a chain of single arg
    // calls would take those for further markers.
    return QStringLiteral("%1/queryMsg/query?_sid=%2&_limit=%3&_skip=0&_doc=%4&_sort=%5")
        .arg(webApiBase, Encoded(sessionId), QString::number(limit), Encoded(JsonText(doc)),
             Encoded(SortBy(sortField)));
}

// Category titles by subcolumn 1..9, then "my messages" (99) and the text
// of an empty list.
constexpr int kTextCategoryFirst = 70301, kTextMyMessages = 70310, kTextNoMessages = 70311;

}  // namespace

RequestKind KindOfRequest(int type)
{
    // The multiples of 100 must be picked out before the test for values above 100: 200 is a
    // login, 201 a detail. Negative values and 4 to 99 match no test and end as Ignored.
    if (type == 0 || (type > 0 && type % 100 == 0))
        return RequestKind::Login;
    if (type == 1 || type > 100)
        return RequestKind::Detail;
    if (type == 2)
        return RequestKind::PrivateList;
    if (type == 3)
        return RequestKind::NoticePage;
    return RequestKind::Ignored;
}

ParsedList ParseMessageList(std::string_view bytes, bool privateVariant, const QString& readIds, int64_t openId,
                            int timeZoneHours, int maxRecords)
{
    ParsedList out;
    const std::optional<Json::Value> root = SuccessRoot(bytes);
    if (!root)
        return out;
    // Set before "data" is looked at: an accepted answer without a "data" array counts as an empty
    // list, not as a failure, and the callers treat the two differently.
    out.parsed = true;
    const Json::Value& data = Member(*root, "data");
    if (!data.isArray())
        return out;
    for (const Json::Value& e : data) {
        // The limit counts the records kept, not the elements seen, so deleted or invalid elements
        // do not use up places.
        if (static_cast<int>(out.records.size()) >= maxRecords)
            break;
        if (!e.isObject())
            continue;
        if (privateVariant && Flag(Member(e, "deleted"), false))
            continue;
        if (!Flag(Member(e, "isvalid"), true))
            continue;
        NoticeRecord r = RecordOf(e, timeZoneHours);
        r.unread = !HasReadId(readIds, r.dataId);
        // An id listed twice gives two unread records but only one new id, so the read-id text
        // does not receive it twice.
        if (r.unread && std::find(out.newIds.begin(), out.newIds.end(), r.dataId) == out.newIds.end())
            out.newIds.push_back(r.dataId);
        // Must run before the record is appended: with two records kept so far the position is 2 +
        // 1 = 3. Skipped elements do not count, so the position fits the stored list, and the
        // first match wins.
        if (openId != 0 && r.dataId == openId && out.pendingIndex == 0)
            out.pendingIndex = static_cast<int>(out.records.size()) + 1;
        out.records.push_back(std::move(r));
    }
    return out;
}

std::optional<NoticeRecord> ParseMessageDetail(std::string_view bytes, int timeZoneHours)
{
    const std::optional<Json::Value> root = SuccessRoot(bytes);
    if (!root)
        return std::nullopt;
    const Json::Value& data = Member(*root, "data");
    // An accepted answer without a usable element yields a default record, which OnDetailAnswer
    // still passes to the pane; only a refused answer yields nullopt and leaves the pane alone.
    // Further elements are not read.
    if (!data.isArray() || data.empty() || !data[0].isObject())
        return NoticeRecord{};
    return RecordOf(data[0], timeZoneHours);
}

QString FormatMessageTime(int64_t ms, int timeZoneHours)
{
    // Both limits apply to the time before the zone is added. The offset is then added to the
    // seconds and the sum formatted as UTC, so the computer's own zone has no influence: 1500 ms
    // with zone 8 becomes 1 + 28800 seconds, shown as 1970-01-01 08:00:01. A time of 0 is an
    // ordinary time and is not left empty.
    const int64_t seconds = ms / 1000;
    if (seconds >= kNoTimeFromSeconds)
        return {};
    // Before year 1 the calendar text means nothing.
    if (seconds < -62135596800LL)
        return {};
    const QDateTime t = QDateTime::fromSecsSinceEpoch(seconds + int64_t{timeZoneHours} * 3600, QTimeZone::utc());
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

QString CategoryTitle(int subcolumn, const QString& pageLanguage)
{
    const int lang = pageLanguage == QLatin1String("zh")   ? 0
                     : pageLanguage == QLatin1String("tw") ? 1
                     : pageLanguage == QLatin1String("en") ? 2
                                                           : -1;
    const TextTable* table = lang >= 0 ? CTextRes::GetInstance()->Table(lang) : nullptr;
    if (!table)
        return {};
    // Subcolumn 3 reads text 70301 + 3 - 1 = 70303. Outside 1 to 9 only 99 has a title of its own;
    // any other value, 0 included, gets the empty-list text.
    if (subcolumn >= 1 && subcolumn <= 9)
        return table->Text(kTextCategoryFirst + subcolumn - 1);
    return table->Text(subcolumn == 99 ? kTextMyMessages : kTextNoMessages);
}

bool HasReadId(const QString& readIds, int64_t id)
{
    // The bars on both sides are part of the search, so 12 is not found inside "|123|".
    return readIds.contains(QStringLiteral("|%1|").arg(id));
}

QString AppendReadIds(const QString& readIds, const std::vector<int64_t>& ids)
{
    QString text = readIds;
    for (const int64_t id : ids)
        text += QStringLiteral("|%1|").arg(id);
    if (text.size() <= kReadIdChars)
        return text;
    // Drop whole entries from the front: the cut starts where an entry does,
    // the first new one included whatever an edited text ends with.
    qsizetype from = text.size() - kReadIdChars;
    // An entry starts at a bar that follows another bar, at the very beginning, or where the new
    // ids were joined on; a closing bar follows a digit and is passed over. A text of 1205
    // characters beginning "|12||13||14|" gives from = 6, inside the 13, and the result starts at
    // index 8 with "|14|".
    while (from < text.size()) {
        if (text.at(from) == QLatin1Char('|') &&
            (from == 0 || from == readIds.size() || text.at(from - 1) == QLatin1Char('|')))
            return text.mid(from);
        ++from;
    }
    // No entry starts past the cut (an edited text and no new ids): nothing is kept.
    return {};
}

QString WithoutPartialReadId(const QString& readIds)
{
    // The variable end stands just past the last closing bar found. For "|12||3" the first round
    // sets it to 4, the second finds no closing bar, and "|12|" is returned. A text without bars
    // comes back empty.
    qsizetype end = 0;
    for (qsizetype open = readIds.indexOf(QLatin1Char('|')); open >= 0; open = readIds.indexOf(QLatin1Char('|'), end)) {
        const qsizetype close = readIds.indexOf(QLatin1Char('|'), open + 1);
        if (close < 0)
            break;
        end = close + 1;
    }
    return readIds.left(end);
}

QString PageLanguage(int uiLanguageIndex)
{
    // These codes are the ones CategoryTitle recognises; a new code needs a branch there too, or
    // its titles come back empty.
    switch (uiLanguageIndex) {
    case 0: return QStringLiteral("zh");
    case 2: return QStringLiteral("en");
    default: return QStringLiteral("tw");
    }
}

MessageCentreContext ContextFromConfig(const CConfig& config, int uiLanguageIndex, int timeZoneHours)
{
    // The result is a snapshot: a later change of the configuration reaches a model only through
    // another SetContext.
    MessageCentreContext c;
    c.webApiBase = config.GetWebApiUrl();
    c.companyId = config.GetCompanyId();
    c.sessionId = config.m_strWebSessionId;
    c.uiLanguageIndex = uiLanguageIndex;
    c.userName = config.GetUserName();
    c.timeZoneHours = timeZoneHours;
    c.whiteSkin = config.IsWhiteSkin();
    return c;
}

MessageCentreModel::MessageCentreModel(MessageCentreContext context) : m_ctx(std::move(context))
{
    // The session in use is kept apart from the context, because a login replaces it without
    // changing the context.
    m_sid = m_ctx.sessionId;
}

void MessageCentreModel::SetContext(const MessageCentreContext& context)
{
    // The names have to be compared before the context is overwritten. An empty session in the new
    // context does not discard the one a login gave.
    const bool userChanged = context.userName != m_ctx.userName;
    m_ctx = context;
    if (!context.sessionId.isEmpty())
        m_sid = context.sessionId;
    // LoadReadIds does nothing while the text is filled, so without this the new user would go on
    // with the previous user's ids.
    if (userChanged)
        m_readIds.clear();
}

QString AccountSettingsFile()
{
    return platform::DataPath(QStringLiteral("config/webmsg_account.ini"));
}

namespace {

// One value of the user's section; the data folder may not have config/ yet.
bool WriteAccountSetting(const QString& userName, const QString& key, const QString& value)
{
    const QString file = AccountSettingsFile();
    QDir().mkpath(QFileInfo(file).absolutePath());
    return platform::WriteProfileString(userName, key, value, file);
}

}  // namespace

void MessageCentreModel::LoadReadIds()
{
    // Text already in memory wins over the file, since after RememberNewIds it can hold ids that
    // were cut from the stored text.
    if (!m_readIds.isEmpty() || m_ctx.userName.isEmpty())
        return;
    // A text cut at the length limit may end inside an entry: "|12" of "|123|" must not read as 12.
    m_readIds = WithoutPartialReadId(platform::ReadProfileString(m_ctx.userName, QStringLiteral("LastReadId1"),
                                                                 QString(), AccountSettingsFile(), kReadIdChars + 1));
}

void MessageCentreModel::RememberNewIds(const std::vector<int64_t>& ids)
{
    if (ids.empty())
        return;
    // Lists come newest first: appended oldest first, the cut drops the oldest.
    const std::vector<int64_t> oldestFirst(ids.rbegin(), ids.rend());
    // The stored text must be computed before the loop extends m_readIds, or each new id would be
    // in it twice. Only the stored text is cut to kReadIdChars; the one in memory keeps growing,
    // so an id dropped from the file is still known while this text lasts.
    const QString stored = AppendReadIds(m_readIds, oldestFirst);
    for (const int64_t id : oldestFirst)
        m_readIds += QStringLiteral("|%1|").arg(id);
    // Without a user there is no section to write to, but the ids still count in memory.
    if (m_ctx.userName.isEmpty())
        return;
    if (!WriteAccountSetting(m_ctx.userName, QStringLiteral("LastReadId1"), stored))
        WriteLogText(1, QStringLiteral("Message centre: the read ids could not be written"));
}

QString MessageCentreModel::AnswerFile(int type)
{
    // The file depends on the kind, not on the number, so details of type 1 and 101 share one
    // file. The empty name for ignored types is what makes OnDownloadDone return early.
    switch (KindOfRequest(type)) {
    case RequestKind::Login: return platform::DataPath(QStringLiteral("config/redirect.txt"));
    case RequestKind::Detail: return platform::DataPath(QStringLiteral("config/webmsgD.txt"));
    case RequestKind::PrivateList: return platform::DataPath(QStringLiteral("config/webmsg.txt"));
    // Its own file: a private list asked for again while the notice page is
    // on its way never reads the other's answer.
    case RequestKind::NoticePage: return platform::DataPath(QStringLiteral("config/webmsgN.txt"));
    case RequestKind::Ignored: break;
    }
    return {};
}

MessageCentreUpdate MessageCentreModel::StartLogin(int64_t openId, const weblogin::LoginInputs& inputs,
                                                   bool listAfterLogin)
{
    MessageCentreUpdate u;
    m_pendingIndex = 0;
    m_openId = openId;
    // m_openId keeps the id until the next StartLogin; this flag alone says whether its detail is
    // still owed.
    m_openIdOutstanding = openId != 0;
    m_detailAfterNotices = false;
    // The wish for a list is sticky: a second login started without it, before the first one is
    // answered, does not cancel it. OnLoginAnswer clears it once the list is requested.
    m_listAfterLogin = m_listAfterLogin || listAfterLogin;
    u.detailHtml = DetailPane(nullptr, false);
    const QString url = weblogin::BuildLoginUrl(inputs);
    if (!url.isEmpty())
        u.requests.push_back({kTypeLogin, url, AnswerFile(kTypeLogin), 0});
    return u;
}

MessageCentreUpdate MessageCentreModel::OnDownloadDone(int type, bool written, int64_t nowMs)
{
    const QString file = AnswerFile(type);
    if (file.isEmpty())
        return {};
    const bool noticePage = KindOfRequest(type) == RequestKind::NoticePage;
    const std::optional<QByteArray> bytes = dealeranswer::TakeAnswerFile(file, written, kMaxAnswerBytes);
    // A notice page that could not be read still goes through AfterNoticePage, because the detail
    // pane may be waiting for it. The log line is kept for files that were written but could not
    // be taken; a failed download is not logged here.
    if (!bytes) {
        if (written)
            WriteLogText(1, QStringLiteral("Message centre: answer of type %1 unreadable or too large").arg(type));
        return noticePage ? AfterNoticePage(0, false, nowMs) : MessageCentreUpdate{};
    }
    return OnAnswer(type, std::string_view(bytes->constData(), static_cast<size_t>(bytes->size())), nowMs);
}

MessageCentreUpdate MessageCentreModel::OnAnswer(int type, std::string_view bytes, int64_t nowMs)
{
    const RequestKind kind = KindOfRequest(type);
    if (kind == RequestKind::Ignored)
        return {};
    // The login answer skips the prefix test below, as ParseLoginAnswer judges it by itself.
    if (kind == RequestKind::Login)
        return OnLoginAnswer(bytes);
    if (!dealeranswer::BeginsWithSuccess(bytes)) {
        const QString what = kind == RequestKind::Detail ? QStringLiteral("ShowDetail") : QStringLiteral("ShowNotice2");
        WriteLogText(1, QStringLiteral("CWebPageDlg1::LoginWeb %1 type(%2) fail ！").arg(what, QString::number(type)));
        return kind == RequestKind::NoticePage ? AfterNoticePage(0, false, nowMs) : MessageCentreUpdate{};
    }
    switch (kind) {
    case RequestKind::PrivateList: return OnPrivateAnswer(bytes, nowMs);
    case RequestKind::NoticePage: return OnNoticeAnswer(bytes, nowMs);
    case RequestKind::Detail: return OnDetailAnswer(bytes);
    case RequestKind::Login:
    case RequestKind::Ignored: break;
    }
    return {};
}

MessageCentreUpdate MessageCentreModel::OnLoginAnswer(std::string_view bytes)
{
    MessageCentreUpdate u;
    const std::optional<weblogin::LoginAnswer> answer = weblogin::ParseLoginAnswer(bytes);
    if (!answer)
        return u;
    // An expiry time is taken over even when the token or session id is missing; 0 leaves the
    // earlier one in force.
    if (answer->expireTimeMs != 0)
        m_expireMs = answer->expireTimeMs;
    if (answer->token.isEmpty() || answer->sid.isEmpty())
        return u;
    // Must be set before the list request is built, since PrivateListRequest writes m_sid into the
    // address. When the answer lacks a token or id, m_listAfterLogin stays set and a later login
    // still brings the list.
    m_sid = answer->sid;
    u.sessionToStore = *answer;
    if (m_listAfterLogin) {
        m_listAfterLogin = false;
        u.requests.push_back(PrivateListRequest());
    }
    return u;
}

MessageCentreUpdate MessageCentreModel::OnPrivateAnswer(std::string_view bytes, int64_t nowMs)
{
    MessageCentreUpdate u;
    ParsedList list = ParseMessageList(bytes, true, m_readIds, m_openId, m_ctx.timeZoneHours, kMaxPrivateRecords);
    // The records of an earlier list are kept and drawn again.
    if (!list.parsed) {
        WriteLogText(1, QStringLiteral("CWebPageDlg1::LoginWeb ShowNotice2 type(%1) error ！").arg(kTypePrivateList));
        u.listHtml = ListHtml(true, nowMs);
        u.detailHtml = DetailPane(nullptr, true);
        return u;
    }
    m_private = std::move(list.records);
    if (list.pendingIndex > 0) {
        m_pendingIndex = list.pendingIndex;
        m_openIdOutstanding = false;
    }
    u.listHtml = ListHtml(true, nowMs);
    // Being listed is enough for an id to enter the read-id text. The records keep the unread flag
    // they got while parsing, until MarkAsRead clears it or the next answer is parsed against the
    // longer text.
    RememberNewIds(list.newIds);
    // The notice page follows whatever the private list held: an account
    // without private messages still sees the dealer's notices. A notice to
    // open, or no private message, leaves the detail to the notice page.
    MessageRequest noticePage = NoticePageRequest();
    noticePage.delayMs = 100;
    if (m_openIdOutstanding || m_private.empty()) {
        // One of the two flags is now set, which tells AfterNoticePage that a detail is owed.
        m_detailAfterNotices = !m_openIdOutstanding;
        u.requests.push_back(std::move(noticePage));
        return u;
    }
    // Both 0 and -1 mean no particular message and become entry 1, while a found position such as
    // 3 stays. The reset afterwards uses the position up, so a refreshed list does not open it
    // again from here.
    const int entry = std::max(m_pendingIndex, 1);
    m_pendingIndex = -1;
    MessageCentreUpdate detail = RequestDetail(entry, nowMs);
    // This assignment replaces the whole request list, so the notice page can only be appended
    // after it. The other members are copied singly to keep the list HTML already set.
    u.requests = std::move(detail.requests);
    u.loginNeeded = detail.loginNeeded;
    u.requests.push_back(std::move(noticePage));
    return u;
}

MessageCentreUpdate MessageCentreModel::OnNoticeAnswer(std::string_view bytes, int64_t nowMs)
{
    // Once the private list has supplied the message to open, 0 is passed and no notice is matched
    // against it.
    ParsedList list = ParseMessageList(bytes, false, m_readIds, m_openIdOutstanding ? m_openId : 0, m_ctx.timeZoneHours,
                                       kMaxNoticeRecords);
    if (!list.parsed) {
        WriteLogText(1, QStringLiteral("CWebPageDlg1::LoginWeb ShowNotice2 type(%1) error ！").arg(kTypeNoticePage));
        MessageCentreUpdate u = AfterNoticePage(0, false, nowMs);
        u.listHtml = ListHtml(false, nowMs);
        return u;
    }
    // The records must be in place before AfterNoticePage, which finds its entry by a position
    // across both lists.
    m_notices = std::move(list.records);
    RememberNewIds(list.newIds);
    MessageCentreUpdate u = AfterNoticePage(list.pendingIndex, true, nowMs);
    u.listHtml = ListHtml(false, nowMs);
    return u;
}

MessageCentreUpdate MessageCentreModel::AfterNoticePage(int noticeIndex, bool pageArrived, int64_t nowMs)
{
    MessageCentreUpdate u;
    // Both flags are read and cleared together, so the owed detail is settled once and a later
    // notice page leaves the pane as it is.
    const bool firstFromNotices = std::exchange(m_detailAfterNotices, false);
    const bool openId = std::exchange(m_openIdOutstanding, false);
    if (!openId && !firstFromNotices)
        return u;
    // A notice the page does not list (another language, or past its first
    // entries) is asked for by its id.
    if (openId && pageArrived && noticeIndex == 0 && m_openId != 0) {
        if (!weblogin::IsSessionValid(nowMs / 1000, m_expireMs))
            u.loginNeeded = true;
        else
            u.requests.push_back(NoticeDetailRequest(m_openId));
        return u;
    }
    // The notice the centre was opened for; else the first entry, a notice
    // when there is no private message; else there is no news.
    int entry = 0;
    // The position in the notice page becomes a position across both lists: with 2 private
    // records, notice 3 is entry 5, which Entry maps back to index 5 - 2 - 1 = 2. Entry(1) is the
    // first private message or, without any, the first notice. A failed page also ends here, as
    // asking by id needs a page that arrived.
    if (noticeIndex > 0)
        entry = static_cast<int>(m_private.size()) + noticeIndex;
    else if (Entry(1))
        entry = 1;
    if (entry == 0) {
        u.detailHtml = DetailPane(nullptr, true);
        return u;
    }
    MessageCentreUpdate detail = RequestDetail(entry, nowMs);
    u.requests = std::move(detail.requests);
    u.loginNeeded = detail.loginNeeded;
    return u;
}

MessageCentreUpdate MessageCentreModel::OnDetailAnswer(std::string_view bytes)
{
    MessageCentreUpdate u;
    const std::optional<NoticeRecord> record = ParseMessageDetail(bytes, m_ctx.timeZoneHours);
    if (!record) {
        WriteLogText(1, QStringLiteral("CWebPageDlg1::ShowDetail error ！"));
        return u;
    }
    u.detailHtml = DetailPane(&*record, false);
    return u;
}

MessageRequest MessageCentreModel::PrivateListRequest() const
{
    Json::Value channel(Json::objectValue);
    channel["ZEVA"] = 1;
    Json::Value platform(Json::objectValue);
    platform["QMR7"] = 1;
    // The session id is fixed when the address is built, so a request made before a login still
    // carries the old one. The limit of 20 equals kMaxPrivateRecords; a longer list needs both
    // raised.
    const QString url =
        QStringLiteral(
            "%1/queryPrivateMsg/queryAll?_sid=%2&_trunc=-1&_limit=20&_skip=0"
            "&timeField=updatetime&sort=-1&orderByWeight=false&channel=%3&platform=%4")
            .arg(m_ctx.webApiBase, Encoded(m_sid), Encoded(JsonText(channel)), Encoded(JsonText(platform)));
    return {kTypePrivateList, url, AnswerFile(kTypePrivateList), 0};
}

// No session id goes into this address, unlike the private list's. Its limit of 100 equals
// kMaxNoticeRecords, so the two change together. The delay is 0 here and OnPrivateAnswer sets it
// on its own copy.
MessageRequest MessageCentreModel::NoticePageRequest() const
{
    // The page from its start: skipping as many notices as there were private
    // messages would hide the newest notices.
    const QString url =
        QStringLiteral("%1/queryMsg/query?_limit=100&_skip=0&_doc=%2&_sort=%3")
            .arg(m_ctx.webApiBase, Encoded(JsonText(NoticeQueryDoc(m_ctx))), Encoded(SortBy("updatetime")));
    return {kTypeNoticePage, url, AnswerFile(kTypeNoticePage), 0};
}

// The pointer leads into one of the model's lists and must not be kept past the next answer, which
// may replace that list.
const NoticeRecord* MessageCentreModel::Entry(int entry) const
{
    if (entry < 1)
        return nullptr;
    const auto privateCount = static_cast<int64_t>(m_private.size());
    if (entry > privateCount) {
        const int64_t i = entry - privateCount - 1;
        return i < static_cast<int64_t>(m_notices.size()) ? &m_notices[static_cast<size_t>(i)] : nullptr;
    }
    return &m_private[static_cast<size_t>(entry - 1)];
}

MessageCentreUpdate MessageCentreModel::RequestDetail(int entry, int64_t nowMs)
{
    MessageCentreUpdate u;
    // The session is tested before the entry is looked up, so an expired one asks for a login even
    // when the entry does not exist. The current time is passed in seconds, the expiry in
    // milliseconds.
    if (!weblogin::IsSessionValid(nowMs / 1000, m_expireMs)) {
        u.loginNeeded = true;
        return u;
    }
    const NoticeRecord* record = Entry(std::max(entry, 1));
    if (!record)
        return u;
    // The record's own column decides the query, not the list it came from.
    if (record->column != kPrivateColumn) {
        u.requests.push_back(NoticeDetailRequest(record->dataId));
        return u;
    }
    const QString url = QStringLiteral("%1/queryPrivateMsg/queryById?_sid=%2&dataid=%3")
                            .arg(m_ctx.webApiBase, Encoded(m_sid), QString::number(record->dataId));
    u.requests.push_back({kTypeDetail, url, AnswerFile(kTypeDetail), 0});
    return u;
}

MessageRequest MessageCentreModel::NoticeDetailRequest(int64_t dataId) const
{
    // Up to 10 matches are asked for, newest update first, and ParseMessageDetail reads only the
    // first.
    return {kTypeDetail, NoticeDetailUrl(m_ctx.webApiBase, m_sid, 10, dataId, "updatetime"), AnswerFile(kTypeDetail),
            0};
}

std::optional<ElementHtml> MessageCentreModel::MarkAsRead(int entry)
{
    auto* record = const_cast<NoticeRecord*>(Entry(entry));  // one of this model's own records
    if (!record || !record->unread)
        return std::nullopt;
    // Only the record in memory changes; the id was already stored when the list arrived. The
    // element id uses the same numbering as Entry, so entry 3 is "ButtonList3".
    record->unread = false;
    return ElementHtml{QStringLiteral("ButtonList%1").arg(entry),
                       EntryTextAfterReading(*record, PageLanguage(m_ctx.uiLanguageIndex))};
}

QString MessageCentreModel::PlaceholderListHtml(int64_t nowMs) const
{
    return BuildPlaceholderListHtml(PageLanguage(m_ctx.uiLanguageIndex), FormatMessageTime(nowMs, m_ctx.timeZoneHours));
}

QString MessageCentreModel::ListHtml(bool privateOnly, int64_t nowMs) const
{
    ListHtmlInputs in;
    // The inputs only point at the model's lists, for the length of this call. A null notice list
    // stands for the private list alone.
    in.privateRecords = &m_private;
    in.noticeRecords = privateOnly ? nullptr : &m_notices;
    in.pageLanguage = PageLanguage(m_ctx.uiLanguageIndex);
    in.newMarkSrc = QUrl::fromLocalFile(platform::InstallPath(QStringLiteral("webdlg/images/new.png"))).toString();
    in.nowText = FormatMessageTime(nowMs, m_ctx.timeZoneHours);
    return BuildListHtml(in);
}

std::optional<QString> MessageCentreModel::DetailPane(const NoticeRecord* record, bool noNews)
{
    const bool white = m_ctx.whiteSkin;
    DetailFiles files;
    files.templatePath = platform::InstallPath(white ? QStringLiteral("webdlg/right_template_white.html")
                                                     : QStringLiteral("webdlg/right_template.html"));
    files.pagePath =
        platform::DataPath(white ? QStringLiteral("webdlg/right_white.html") : QStringLiteral("webdlg/right.html"));
    files.noNewsPath = platform::InstallPath(white ? QStringLiteral("webdlg/right_noNews_white.html")
                                                   : QStringLiteral("webdlg/right_noNews.html"));
    files.busyPath = platform::InstallPath(QStringLiteral("htmlpage/") + BusyPageName(white, m_ctx.uiLanguageIndex));
    // The serial rises with each call, including one that yields no pane, so consecutive calls
    // pass different numbers.
    const std::optional<DetailPaneResult> pane = BuildDetailPane(record, noNews, files, ++m_detailSerial);
    if (!pane)
        return std::nullopt;
    // A pane made without writing a file keeps the name of the last one written, whereas the frame
    // address is replaced each time a pane is made.
    if (!pane->writtenFile.isEmpty())
        m_lastDetailFile = pane->writtenFile;
    m_frameAddress = pane->frameAddress;
    return pane->html;
}

QString LatestNoticesAnswerFile(int type)
{
    switch (KindOfRequest(type)) {
    case RequestKind::Detail: return platform::DataPath(QStringLiteral("config/webmsgLD.txt"));
    case RequestKind::PrivateList: return platform::DataPath(QStringLiteral("config/webmsgL.txt"));
    // The login and the notice page have no file in this dialog and get the empty name.
    default: break;
    }
    return {};
}

MessageRequest LatestNoticesRequest(const MessageCentreContext& context)
{
    Json::Value doc = NoticeQueryDoc(context);
    // Added to the centre's own company and language query. The column goes out as the text "4",
    // not as a number, and the dotted key is again one literal name.
    doc["type.column"] = "4";
    const QString url = QStringLiteral("%1/queryMsg/query?_limit=%2&_skip=0&_doc=%3&_sort=%4")
                            .arg(context.webApiBase, QString::number(kLatestNoticeLimit), Encoded(JsonText(doc)),
                                 Encoded(SortBy("createtime")));
    return {kTypePrivateList, url, LatestNoticesAnswerFile(kTypePrivateList), 0};
}

MessageRequest LatestNoticeDetailRequest(const MessageCentreContext& context, int64_t dataId)
{
    // Uses the session of the context passed in, so one that a model gained by login counts here
    // only after the caller has put it into that context.
    return {kTypeDetail, NoticeDetailUrl(context.webApiBase, context.sessionId, 1, dataId, "createtime"),
            LatestNoticesAnswerFile(kTypeDetail), 0};
}

std::optional<std::vector<NoticeRecord>> ParseLatestNotices(std::string_view bytes)
{
    const std::optional<Json::Value> root = SuccessRoot(bytes);
    if (!root)
        return std::nullopt;
    std::vector<NoticeRecord> records;
    const auto add = [&records](const Json::Value& e) {
        // The zone does not matter, because the time text is replaced by the received "updatetime"
        // on the next line.
        NoticeRecord r = RecordOf(e, 0);
        r.timeText = LenientText(Member(e, "updatetime"));
        r.column = 4;
        records.push_back(std::move(r));
    };
    const Json::Value& data = Member(*root, "data");
    if (data.isObject()) {
        // A single object passes when "isvalid" is missing, but an array element below needs it to
        // be explicitly true. A "data" of any other type gives an empty list, not a refusal.
        if (Flag(Member(data, "isvalid"), true))
            add(data);
    } else if (data.isArray()) {
        for (const Json::Value& e : data) {
            if (static_cast<int>(records.size()) >= kMaxNoticeRecords)
                break;
            if (e.isObject() && Flag(Member(e, "isvalid"), false))
                add(e);
        }
    }
    return records;
}

QString SkipOldMsgCheckboxHtml(const QString& text, int skipOldMsg)
{
    // Both values are filled in by one call, so a caption that itself contains "%1" is left as it
    // is.
    return QStringLiteral("<div> <input type=\"checkbox\" class=\"vcen\" id=\"qv_chk1\" %1/>%2</div>")
        .arg(skipOldMsg == 1 ? QStringLiteral("checked ") : QString(), text.toHtmlEscaped());
}

int ReadSkipOldMsg(const QString& userName)
{
    if (userName.isEmpty())
        return 0;
    // Any stored number other than 0 becomes 1, which is the value SkipOldMsgCheckboxHtml tests
    // for.
    return platform::ReadProfileInt(userName, QStringLiteral("SkipOldMsg"), 0, AccountSettingsFile()) != 0 ? 1 : 0;
}

bool WriteSkipOldMsg(const QString& userName, int skipOldMsg)
{
    // False means either that there is no user or that the write failed; the caller cannot tell
    // them apart.
    if (userName.isEmpty())
        return false;
    return WriteAccountSetting(userName, QStringLiteral("SkipOldMsg"),
                               skipOldMsg ? QStringLiteral("1") : QStringLiteral("0"));
}

}  // namespace msgcentre
