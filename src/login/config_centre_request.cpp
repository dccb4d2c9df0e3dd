/*
 * Turns account data into the strings sent to the configuration centre and the account pages, and
 * turns the centre's answers into display texts. Field pairs become one percent-encoded text,
 * which is RSA-encrypted and then Base64- and URL-encoded for a query. Account-page queries take
 * another route: each value is AES-encrypted by itself under a key chosen by company. Nothing is
 * kept between calls, and key files are read again on each use. Encryption or key trouble comes
 * back as an empty string or nullopt, so callers must test the result.
 */
#include "login/config_centre_request.h"

#include "app/crypto/aes.h"
#include "app/crypto/crypto_keys.h"
#include "app/crypto/digest.h"
#include "app/crypto/rsa.h"
#include "app/lang/lang_public.h"
#include "platform/app_paths.h"

#include <QUrl>

namespace {

constexpr const char* kDefaultKeyFile = "QMR7_RW_APP.pem";
// 65536 bytes, the size limit handed to ReadRegularFile.
constexpr qint64 kMaxKeyFileBytes = 64 * 1024;

// The input must be UTF-8, because it passes through QString. A blank becomes "%20" here, while
// UrlEncodeText writes '+'; "a&b" gives "a%26b".
std::string PercentEncoded(const std::string& value)
{
    return QUrl::toPercentEncoding(QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())))
        .toStdString();
}

bool IsWebBase(const QString& base)
{
    const QUrl url(base);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// A name that can only mean a file of the installation folder itself.
bool IsPlainFileName(const QString& name)
{
    // Refusing a leading dot rules out "." and "..", and the character list below has no
    // separator, so the name cannot climb out of the folder.
    if (name.isEmpty() || name.size() > 64 || name.startsWith(QLatin1Char('.')))
        return false;
    for (QChar c : name) {
        const bool ok = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                        (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') || c == QLatin1Char('-') ||
                        c == QLatin1Char('.');
        if (!ok)
            return false;
    }
    return true;
}

// An empty path and a failed read both give an empty string, which the callers pass on as an empty
// key.
std::string ReadKeyFile(const QString& path)
{
    if (path.isEmpty())
        return {};
    const auto bytes = platform::ReadRegularFile(path, kMaxKeyFileBytes);
    return bytes ? bytes->toStdString() : std::string();
}

}  // namespace

std::string BuildCentreParamText(const std::vector<std::pair<std::string, std::string>>& fields)
{
    std::string text;
    for (const auto& [name, value] : fields) {
        // After the first field the text holds at least its '=', so this test puts '&' between
        // fields even when a name and value are both empty.
        if (!text.empty())
            text += '&';
        text += PercentEncoded(name) + '=' + PercentEncoded(value);
    }
    return text;
}

std::string BuildInvokeParamText(std::vector<std::pair<std::string, std::string>> fields, const std::string& apiPath,
                                 int64_t utcSeconds)
{
    fields.emplace_back("_url", apiPath);
    // Appending the digits makes milliseconds without a multiplication: 1700000000 becomes
    // "1700000000000".
    fields.emplace_back("_timestamp", std::to_string(utcSeconds) + "000");
    return BuildCentreParamText(fields);
}

std::string UrlEncodeText(std::string_view bytes)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    // The unsigned type keeps bytes above 0x7F positive; as negative values they would index
    // outside kHex.
    for (unsigned char c : bytes) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            // High half first, then low: '+' is 0x2B, so 2 and 11 give "%2B", and a Base64 plus
            // sign is not read as a blank.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

QString DefaultCentreKeyFilePath()
{
    return platform::InstallPath(QLatin1String(kDefaultKeyFile));
}

// Only picks a path and does not look whether the file exists; EncryptCenterParam makes the second
// attempt when the first fails.
QString CentreKeyFilePath(const QString& apiUser)
{
    if (!IsPlainFileName(apiUser))
        return DefaultCentreKeyFilePath();
    return platform::InstallPath(apiUser + QStringLiteral(".pem"));
}

std::optional<std::string> EncryptCenterParam(std::string_view text, const QString& apiUser)
{
    std::optional<std::string> cipher = EncryptChunksStrict(ReadKeyFile(CentreKeyFilePath(apiUser)), text);
    // An empty user has already been tried with the default file, so a second attempt is made only
    // for a named one. It follows a failed chunk as well as an unreadable file.
    if (!cipher && !apiUser.isEmpty())
        cipher = EncryptChunksStrict(ReadKeyFile(DefaultCentreKeyFilePath()), text);
    if (!cipher)
        return std::nullopt;
    return UrlEncodeText(Base64EncodeToString(*cipher));
}

QString BuildConfigCentreLoginUrl(const QString& webApiBase, const QString& apiUser, const QString& account,
                                  const QString& password, bool real, int companyId, int64_t utcSeconds)
{
    // Checked before the account and password are put into any text.
    if (!IsWebBase(webApiBase))
        return {};
    const std::string text = BuildCentreParamText({{"userId", account.toStdString()},
                                                   {"password", password.toStdString()},
                                                   {"lang", "zh_CN"},
                                                   {"userType", real ? "REAL" : "DEMO"},
                                                   {"companyId", std::to_string(companyId)},
                                                   {"platTypeKey", "zeva"},
                                                   {"timeStamp", std::to_string(utcSeconds) + "000"}});
    // Uses the key held in memory, not the .pem files that EncryptCenterParam reads.
    const std::optional<std::string> cipher = EncryptChunksStrict(GetCryptoKeys().rsaPublicKeyPem, text);
    if (!cipher)
        return {};
    const std::string query = "apiUser=" + UrlEncodeText(apiUser.toStdString()) +
                              "&param=" + UrlEncodeText(Base64EncodeToString(*cipher));
    // The base is joined as it stands, so it should come without a trailing slash. The query is
    // pure ASCII after UrlEncodeText, which makes fromLatin1 exact.
    return webApiBase + QStringLiteral("/loginApi?") + QString::fromLatin1(query.data(), static_cast<qsizetype>(query.size()));
}

std::string GetWebParamAesKey(int companyId)
{
    const CryptoKeys& keys = GetCryptoKeys();
    return companyId == 2 ? keys.requestKey2 : keys.linkKey;
}

QString BuildAccountPageQuery(int companyId, const QString& login, const QString& phone, const QString& prefix,
                              const QString& uuid)
{
    (void)prefix;
    // Must come before the key is chosen, since GetWebParamAesKey hands the link key to any
    // company but 2.
    if (companyId != 1 && companyId != 2 && companyId != 8)
        return {};
    const AesEncryptor aes(GetWebParamAesKey(companyId));
    const QString l = QString::fromStdString(aes.EncryptToHex(login.toStdString()));
    const QString p = QString::fromStdString(aes.EncryptToHex(phone.toStdString()));
    const QString u = QString::fromStdString(aes.EncryptToHex(uuid.toStdString()));
    // One failed value drops the whole query, so a page is not opened with part of its data.
    if (l.isEmpty() || p.isEmpty() || u.isEmpty())
        return {};
    switch (companyId) {
    // The multi-argument arg() fills the places in one pass. Parameter names and order differ by
    // company: 1 puts the login last, 2 calls the phone "mobile", 8 calls it "mobileNo".
    case 1: return QStringLiteral("?&openFrom=ze_va&mobilePrefix=86&mobileNo=%1&uuid=%2&login=%3").arg(p, u, l);
    case 2: return QStringLiteral("?login=%1&mobile=%2&uuid=%3").arg(l, p, u);
    default: return QStringLiteral("?login=%1&mobileNo=%2&uuid=%3").arg(l, p, u);
    }
}

std::string FormatNetworkError(const QString& networkText, int httpClientCode)
{
    return networkText.toStdString() + "(" + std::to_string(httpClientCode + 3000) + ")";
}

QString FormatRealDemoError(const QString& code, const QString& message)
{
    // Found anywhere in the code, and tested first, so it wins over the format marker below.
    if (code.contains(QLatin1String("1026")))
        return QStringLiteral("%1(%2)").arg(LoadTextRes(64648), code);
    if (code.contains(QLatin1String("NOT JSON FORMAT DATA")))
        return QStringLiteral("%1(-1001)").arg(LoadTextRes(26057));
    return QStringLiteral("%1 %2").arg(message, code);
}

QString FormatBindError(const QString& code, const QString& message)
{
    static const struct {
        const char* marker;
        int text;
    } kMarkers[] = {{"RA0001", 64645}, {"RA0002", 64687}, {"RA0003", 64681},
                    {"RA0004", 64684}, {"RA0005", 64690}, {"RA0007", 64648}};
    // The first marker contained in the code wins: "RA0004" gives text 64684 followed by
    // "(RA0004)". A code without an entry, such as "RA0006", falls through to the general text.
    for (const auto& m : kMarkers)
        if (code.contains(QLatin1String(m.marker)))
            return QStringLiteral("%1(%2)").arg(LoadTextRes(m.text), code);
    if (code == QLatin1String("0") && !message.isEmpty())
        return message;
    return LoadTextRes(26057);
}

bool IsMobileNumber(const QString& text)
{
    // The length test comes first, so front() is not called on an empty string.
    if (text.size() != 11 || text.front() != QLatin1Char('1'))
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

bool IsDemoAccountNumber(const QString& text)
{
    // "51234567" passes and "61234567" does not; the characters after "51" are not checked for
    // being digits.
    if (text.size() == 8 || text.size() == 9)
        return text.startsWith(QLatin1String("51"));
    return true;
}
