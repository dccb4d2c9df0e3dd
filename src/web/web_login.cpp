/*
 * Builds the addresses of a two-step web login and reads the answers to them. The path runs from
 * LoginInputsFromConfig through BuildLoginUrl to ParseLoginAnswer, whose session id and customer
 * number go into BuildSsoRegisterUrl; the ticket from ParseTicketAnswer then goes into
 * BuildTradeRecordUrl. Both parsers rest on SuccessObject for size, syntax and "code".
 * StoreSession and ClearSession write the session kept in CConfig, and WebLoginTokenFromConfig
 * reads it back.
 */
#include "web/web_login.h"

#include "app/config/client_config.h"
#include "app/config/config.h"
#include "app/crypto/crypto_keys.h"
#include "app/crypto/digest.h"
#include "app/crypto/rsa.h"
#include "app/log/log_writer.h"
#include "trade/hub/hub_json_text.h"
#include "trade/hub/session_hub.h"
#include "web/web_text.h"

#include <QFile>
#include <QUrl>

#include <json/value.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

namespace weblogin {

namespace {

QString Encoded(const QString& text)
{
    // Letters and digits stay, white space becomes '+' and all else "%XX": "a+b c" gives
    // "a%2Bb+c". The result is plain ASCII, so going back to QString loses nothing.
    return Utf8ToCString(UrlEncodeUtf8(text));
}

bool IsHttps(const QString& base)
{
    const QUrl url(base);
    return url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
           !url.host().isEmpty();
}

// The answer as a JSON object whose "code" is "success"; nullopt otherwise.
std::optional<Json::Value> SuccessObject(std::string_view bytes)
{
    // TakeAnswerFile reads up to 65537 bytes, one over the limit, so an oversized file is refused
    // here and not parsed as a cut-off one.
    if (bytes.empty() || static_cast<qsizetype>(bytes.size()) > kMaxAnswerBytes)
        return std::nullopt;
    Json::Value root;
    if (!ParseOutsideJson(bytes, root) || !root.isObject())
        return std::nullopt;
    const Json::Value& code = root["code"];
    // A missing "code" reads as null and fails isString(); that test also comes first because
    // asString() throws on an object or array.
    if (!code.isString() || code.asString() != "success")
        return std::nullopt;
    return root;
}

// A present key must hold a string; false when it holds anything else.
bool ReadString(const Json::Value& root, const char* key, QString& out)
{
    // An absent key leaves out as it was and counts as read; a key holding null is present and is
    // refused.
    if (!root.isMember(key))
        return true;
    const Json::Value& v = root[key];
    if (!v.isString())
        return false;
    const std::string s = v.asString();
    out = Utf8ToCString(s);
    return true;
}

// A present key must hold a whole number that fits 64 bits.
bool ReadInt64(const Json::Value& root, const char* key, int64_t& out, bool* present = nullptr)
{
    if (!root.isMember(key))
        return true;
    const Json::Value& v = root[key];
    // jsoncpp takes 5.0 as whole but not 1.5, "5" or a value above the int64_t maximum, so
    // asInt64() below cannot throw.
    if (!v.isInt64())
        return false;
    out = v.asInt64();
    if (present)
        *present = true;
    return true;
}

}  // namespace

std::string BuildParamText(const LoginInputs& in)
{
    const std::pair<const char*, QString> fields[] = {
        {"userId", in.account},
        {"password", in.password},
        {"lang", in.languageIndex == 0 ? QStringLiteral("zh_CN") : QStringLiteral("zh_TW")},
        {"userType", in.demo ? QStringLiteral("demo") : QStringLiteral("real")},
        {"companyId", in.companyId},
        {"platTypeKey", QStringLiteral("zeva")},
        {"timeStamp", QString::number(in.nowSeconds) + QStringLiteral("000")}};
    // Every byte but ASCII letters, digits and "-._~" as "%XX", so '&', '=',
    // '+' and blanks inside a value stay in it. The text is sized once and
    // the encoded values zeroed, so no stray copy of the password is left.
    QByteArray encoded[std::size(fields)];
    size_t size = 0;
    for (size_t i = 0; i < std::size(fields); ++i) {
        encoded[i] = QUrl::toPercentEncoding(fields[i].second);
        // The 2 stands for '=' and '&'. The first pair has no '&', so the sum is one more than
        // needed and the appends below do not reallocate, which would leave part of the password
        // in freed memory.
        size += std::strlen(fields[i].first) + 2 + static_cast<size_t>(encoded[i].size());
    }
    std::string text;
    text.reserve(size);
    for (size_t i = 0; i < std::size(fields); ++i) {
        if (i > 0)
            text += '&';
        text.append(fields[i].first).append(1, '=');
        text.append(encoded[i].constData(), static_cast<size_t>(encoded[i].size()));
        encoded[i].fill('\0');
    }
    return text;
}

QString BuildLoginUrl(const LoginInputs& in, const std::string& publicKeyPem)
{
    if (!IsHttps(in.webApiBase)) {
        WriteLogText(1, QStringLiteral("Web login: refused, the web API base is not https"));
        return {};
    }
    std::string text = BuildParamText(in);
    const std::optional<std::string> cipher =
        EncryptChunksStrict(publicKeyPem.empty() ? GetCryptoKeys().rsaPublicKeyPem : publicKeyPem, text);
    // The plain text holds the password: gone before anything else happens.
    std::fill(text.begin(), text.end(), '\0');
    if (!cipher) {
        WriteLogText(1, QStringLiteral("Web login: the parameter could not be encrypted"));
        return {};
    }
    // Base64 can hold '+', which a query reads as a blank, so the cipher text is URL-encoded as
    // well. One arg() call fills all places: in chained calls the "%2B" of an encoded value would
    // be taken for place 2.
    return QStringLiteral("%1/loginApi?apiUser=%2&param=%3")
        .arg(in.webApiBase, Encoded(in.apiUser), Encoded(QString::fromLatin1(Base64EncodeToString(*cipher).c_str())));
}

std::optional<LoginAnswer> ParseLoginAnswer(std::string_view bytes)
{
    const std::optional<Json::Value> root = SuccessObject(bytes);
    if (!root)
        return std::nullopt;
    LoginAnswer a;
    // Absent keys pass, so token or sid may be empty here; StoreSession refuses that.
    // hasCustomerId tells an absent number from a real 0.
    if (!ReadString(*root, "token", a.token) || !ReadString(*root, "sid", a.sid) ||
        !ReadInt64(*root, "qmr7CustomerId", a.customerId, &a.hasCustomerId) ||
        !ReadInt64(*root, "expireTime", a.expireTimeMs))
        return std::nullopt;
    return a;
}

std::optional<QString> ParseTicketAnswer(std::string_view bytes)
{
    const std::optional<Json::Value> root = SuccessObject(bytes);
    if (!root)
        return std::nullopt;
    QString ticket;
    if (!ReadString(*root, "data", ticket) || ticket.isEmpty())
        return std::nullopt;
    return ticket;
}

bool IsSessionValid(int64_t nowSeconds, int64_t expireTimeMs)
{
    // The division drops the milliseconds: 1700000000999 gives 1700000000, so the last usable
    // second is 1699999998. An absent expireTime is 0, which makes the limit -1 and the session
    // unusable at any real time.
    return nowSeconds < expireTimeMs / 1000 - 1;
}

QString BuildSsoRegisterUrl(const QString& webApiBase, const QString& sid, int64_t customerId,
                            const QString& reportBase)
{
    return QStringLiteral("%1/sso/register?_sid=%2&loginname=%3&weblinkId=%4&fromURL=%5&toURL=%6")
        .arg(webApiBase, Encoded(sid), Encoded(QString::number(customerId)), Encoded(QStringLiteral("ZEVA_REPORT")),
             Encoded(QStringLiteral("ZEVA")), Encoded(reportBase + QStringLiteral("/tradeRecord.do")));
}

QString BuildTradeRecordUrl(const TradeRecordInputs& in)
{
    if (!IsHttps(in.reportBase))
        return {};
    const QString lang = in.languageIndex == 0 ? QStringLiteral("zh_CN") : QStringLiteral("zh_TW");
    // A negative number brings its own sign: 8 gives "GMT+8", -5 gives "GMT-5", 0 gives "GMT+0".
    const QString zone = in.timeZoneHours >= 0 ? QStringLiteral("GMT+%1").arg(in.timeZoneHours)
                                               : QStringLiteral("GMT%1").arg(in.timeZoneHours);
    QString service = QStringLiteral("%1/tradeRecord.do?locale=zh_CN&timeZones=%2").arg(in.reportBase, zone);
    if (!in.accountSessionId.isEmpty())
        service += QStringLiteral("&AccountSessionID=") + Md5HexString(in.accountSessionId);
    service += QStringLiteral("&deviceType=ZEVA");
    // The service address is encoded whole, so its own '?' and '&' stay inside one parameter and
    // its '+' travels as "%2B".
    return QStringLiteral("%1/rgsLogin.rgs?token=%2&lang=%3&platform=QMR7&service=%4")
        .arg(in.reportBase, Encoded(in.ticket), Encoded(lang), Encoded(service));
}

QString MaskTicket(const QString& url)
{
    const qsizetype at = url.indexOf(QLatin1String("token="));
    if (at < 0)
        return url;
    const qsizetype start = at + 6;
    // BuildTradeRecordUrl writes an '&' inside the ticket as "%26", so the first bare '&' ends the
    // value; with none, all after "token=" is hidden.
    const qsizetype end = url.indexOf(QLatin1Char('&'), start);
    return url.left(start) + QStringLiteral("***") + (end < 0 ? QString() : url.mid(end));
}

std::optional<std::string> TakeAnswerFile(const QString& path)
{
    QFile file(path);
    std::optional<std::string> bytes;
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray data = file.read(kMaxAnswerBytes + 1);
        bytes = std::string(data.constData(), static_cast<size_t>(data.size()));
        file.close();
    }
    // Removal waits for close(), since Windows does not delete a file still held open here, and it
    // is tried even when the open failed.
    QFile::remove(path);
    return bytes;
}

LoginInputs LoginInputsFromConfig(const CConfig& config, const QString& account, QString password, int languageIndex,
                                  int64_t nowSeconds)
{
    LoginInputs in;
    in.webApiBase = config.GetWebApiUrl();
    in.apiUser = GetClientConfig()->ReadString(QStringLiteral("PhoneAccount"), QStringLiteral("LoginName"));
    in.account = account;
    in.password = std::move(password);
    in.companyId = config.GetCompanyId();
    in.languageIndex = languageIndex;
    in.demo = config.m_bDemo;
    in.nowSeconds = nowSeconds;
    return in;
}

bool StoreSession(CConfig& config, const LoginAnswer& answer, int64_t nowSeconds)
{
    // Both are checked before the first write, so an incomplete answer leaves the earlier session
    // in place. customerId and expireTimeMs are not stored here; a caller that needs them for
    // BuildSsoRegisterUrl or IsSessionValid must keep them.
    if (answer.token.isEmpty() || answer.sid.isEmpty())
        return false;
    config.SetWebSession(answer.sid, nowSeconds);
    config.m_strWebToken = answer.token;
    return true;
}

void ClearSession(CConfig& config)
{
    config.SetWebSession(QString(), 0);
    config.m_strWebToken.clear();
    // StoreSession does not write this field, so without the clear a value from the old session
    // would remain.
    config.m_strWebData.clear();
}

WebLoginToken WebLoginTokenFromConfig()
{
    const CConfig* config = GetConfig();
    if (!config)
        return WebLoginToken{};
    return WebLoginToken{config->m_nWebSessionTime, config->m_strWebToken.toUtf8()};
}

}  // namespace weblogin
