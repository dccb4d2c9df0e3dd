#include "web/web_login.h"

#include "app/config/config.h"
#include "app/crypto/digest.h"
#include "app/crypto/rsa.h"
#include "app/log/log_writer.h"
#include "web/web_text.h"

#include <QFile>
#include <QUrl>

#include <json/json.h>

#include <memory>
#include <utility>

namespace weblogin {

namespace {

std::string Utf8(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return {bytes.constData(), static_cast<size_t>(bytes.size())};
}

// A value of the parameter text: every byte but ASCII letters, digits and
// "-._~" as "%XX", so '&', '=', '+' and blanks inside a value stay in it.
std::string ParamValue(const std::string& value)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : value) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

QString Encoded(const QString& text)
{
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
    if (bytes.empty() || static_cast<qsizetype>(bytes.size()) > kMaxAnswerBytes)
        return std::nullopt;
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    builder.settings_["stackLimit"] = 64;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    // The reader throws past its nesting limit rather than failing.
    try {
        if (!reader->parse(bytes.data(), bytes.data() + bytes.size(), &root, &errors) || !root.isObject())
            return std::nullopt;
    } catch (const Json::Exception&) {
        return std::nullopt;
    }
    const Json::Value& code = root["code"];
    if (!code.isString() || code.asString() != "success")
        return std::nullopt;
    return root;
}

// A present key must hold a string; false when it holds anything else.
bool ReadString(const Json::Value& root, const char* key, QString& out)
{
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
    if (!v.isIntegral() || !v.isInt64())
        return false;
    out = v.asInt64();
    if (present)
        *present = true;
    return true;
}

}  // namespace

std::string BuildParamText(const LoginInputs& in)
{
    const std::pair<const char*, std::string> fields[] = {{"userId", Utf8(in.account)},
                                                          {"password", Utf8(in.password)},
                                                          {"lang", in.languageIndex == 0 ? "zh_CN" : "zh_TW"},
                                                          {"userType", in.demo ? "demo" : "real"},
                                                          {"companyId", Utf8(in.companyId)},
                                                          {"platTypeKey", "zeva"},
                                                          {"timeStamp", std::to_string(in.nowSeconds) + "000"}};
    std::string text;
    for (const auto& [name, value] : fields)
        text += (text.empty() ? "" : "&") + std::string(name) + '=' + ParamValue(value);
    return text;
}

QString BuildLoginUrl(const LoginInputs& in, const std::string& publicKeyPem)
{
    if (!IsHttps(in.webApiBase)) {
        WriteLogText(1, QStringLiteral("Web login: refused, the web API base is not https"));
        return {};
    }
    const std::string text = BuildParamText(in);
    const std::string cipher = publicKeyPem.empty() ? RsaEncryptChunks(text) : RsaEncryptChunks(publicKeyPem, text);
    if (cipher.empty()) {
        WriteLogText(1, QStringLiteral("Web login: the parameter could not be encrypted"));
        return {};
    }
    return QStringLiteral("%1/loginApi?apiUser=%2&param=%3")
        .arg(in.webApiBase, Encoded(in.apiUser),
             Utf8ToCString(UrlEncodeUtf8(QString::fromLatin1(Base64EncodeToString(cipher).c_str()))));
}

std::optional<LoginAnswer> ParseLoginAnswer(std::string_view bytes)
{
    const std::optional<Json::Value> root = SuccessObject(bytes);
    if (!root)
        return std::nullopt;
    LoginAnswer a;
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
    const QString lang = in.languageIndex == 0 ? QStringLiteral("zh_CN") : QStringLiteral("zh_TW");
    const QString zone = in.timeZoneHours >= 0 ? QStringLiteral("GMT+%1").arg(in.timeZoneHours)
                                               : QStringLiteral("GMT%1").arg(in.timeZoneHours);
    QString service = QStringLiteral("%1/tradeRecord.do?locale=zh_CN&timeZones=%2").arg(in.reportBase, zone);
    if (!in.accountSessionId.isEmpty())
        service += QStringLiteral("&AccountSessionID=") + Md5HexString(in.accountSessionId);
    service += QStringLiteral("&deviceType=ZEVA");
    return QStringLiteral("%1/rgsLogin.rgs?token=%2&lang=%3&platform=QMR7&service=%4")
        .arg(in.reportBase, Encoded(in.ticket), Encoded(lang), Encoded(service));
}

QString MaskTicket(const QString& url)
{
    const qsizetype at = url.indexOf(QLatin1String("token="));
    if (at < 0)
        return url;
    const qsizetype start = at + 6;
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
    QFile::remove(path);
    return bytes;
}

bool StoreSession(CConfig& config, const LoginAnswer& answer, int64_t nowSeconds)
{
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
    config.m_strWebData.clear();
}

}  // namespace weblogin
