/*
 * Turns a pushed JSON text into a notice record and shows it in a popup of the host. The center
 * first drops unwanted types and notices that arrive while the notice dialog is open, then parses,
 * then compares languages, so a popup is looked up or created just for a notice that will be
 * shown. The host keeps the popups; the center holds a plain pointer to it, which may be null.
 */
#include "trade/hub/pushed_notices.h"

#include "trade/hub/hub_json_text.h"

#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"

#include <QUrl>

#include <charconv>

namespace {

constexpr int kTypeNotice = 1;
constexpr int kTypeNews = 2;

QString Text(const Json::Value& object, const char* name)
{
    const Json::Value& v = object[name];
    // A missing member reads as a JSON null, so it gives an empty text just as a number would.
    return v.isString() ? QString::fromUtf8(v.asCString()) : QString();
}

// The number a text starts with, after spaces, as atoi reads it; 0 when it
// has none or the number is out of range.
template <typename T>
T TextNumber(const Json::Value& v)
{
    if (!v.isString())
        return 0;
    const std::string s = v.asString();
    const char* begin = s.c_str();
    while (*begin == ' ')
        ++begin;
    T value = 0;
    // On failure from_chars leaves value alone, so the 0 above is the answer; "12abc" gives 12.
    std::from_chars(begin, s.c_str() + s.size(), value);
    return value;
}

// A number written as text or taken as it is.
int Number(const Json::Value& v)
{
    // A number too large for int is not a string either, so it ends as 0.
    return v.isInt() ? v.asInt() : TextNumber<int>(v);
}

int64_t Number64(const Json::Value& v)
{
    return v.isInt64() ? v.asInt64() : TextNumber<int64_t>(v);
}

int LanguageOf(const Json::Value& v)
{
    const std::string lang = v.isString() ? v.asString() : std::string();
    if (lang == "zh_TW")
        return 1;
    if (lang == "en")
        return 2;
    return 0;
}

int ClientLanguage()
{
    const CLangPublic* lang = PeekLangPublic();
    const int index = lang ? lang->GetLanguage() : 0;
    // Out-of-range indexes become 0, which keeps the result within the 0 to 2 that LanguageOf
    // gives.
    return index >= 0 && index <= 2 ? index : 0;
}

}  // namespace

bool ParsePushNotice(std::string_view text, PushNoticeRecord& out)
{
    out = PushNoticeRecord();
    Json::Value root;
    if (!ParseOutsideJson(text, root))
        return false;
    if (!root.isObject() || !root["data"].isObject())
        return true;
    const Json::Value& data = root["data"];
    out.dataId = Number64(data["dataid"]);
    if (data["type"].isObject()) {
        out.column = Number(data["type"]["column"]);
        out.subcolumn = Number(data["type"]["subcolumn"]);
    }
    out.language = LanguageOf(data["lang"]);
    out.title = Text(data, "title");
    out.description = Text(data, "description");
    out.updateTime = Text(data, "updatetime");
    const QString url = Text(data, "url");
    // A link without a scheme is refused as well; the notice is still shown, with an empty url.
    const QString scheme = QUrl(url).scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        out.url = url;
    else if (!url.isEmpty())
        WriteLog(2, "Notice %lld: link of scheme '%s' refused", static_cast<long long>(out.dataId), qPrintable(scheme));
    return true;
}

PushedNoticeCenter::PushedNoticeCenter(INoticePopupHost* host)
    : m_host(host), m_language(ClientLanguage), m_text(LoadTextRes)
{
}

bool PushedNoticeCenter::OnPushNotice(int type, std::string_view text)
{
    if (type != kTypeNotice && type != kTypeNews)
        return false;
    if (!m_host || m_host->NoticeDialogVisible())
        return false;
    PushNoticeRecord record;
    if (!ParsePushNotice(text, record)) {
        WriteLog(2, "Pushed notice of type %d is not JSON: ignored", type);
        return false;
    }
    // The language is asked for at each notice, so a change counts from the next one.
    if (record.language != m_language())
        return false;
    INoticePopup* popup = m_host->FindOldestNoticePopup();
    if (!popup)
        popup = m_host->CreateNoticePopup();
    if (!popup)
        return false;
    popup->ShowNotice(m_text(kTextNoticeCategory), record);
    popup->BringToTopAndActivate();
    return true;
}

void PushedNoticeCenter::OnClosePopup(int64_t dataId)
{
    if (m_host)
        m_host->CloseNoticePopup(dataId);
}

void PushedNoticeCenter::CloseAllPopups()
{
    if (m_host)
        m_host->CloseAllNoticePopups();
}
