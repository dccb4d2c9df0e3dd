#pragma once
// The web login of the dealer's message and report services: the encrypted
// login request, the single-sign-on request that turns its session into a
// ticket, the trade-record address the ticket opens, and the reading of both
// answers. Credentials go over https only. Answers are outside bytes: they
// are read with jsoncpp from at most kMaxAnswerBytes, and anything but the
// expected shape is refused whole. The builders and parsers are pure (any
// thread); the answer-file and configuration helpers run on the UI thread.

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class CConfig;
struct WebLoginToken;

namespace weblogin {

constexpr qsizetype kMaxAnswerBytes = 64 * 1024;

struct LoginInputs {
    QString webApiBase;  // no trailing '/'
    QString apiUser;     // [PhoneAccount] LoginName
    QString account;
    QString password;
    QString companyId;
    int languageIndex = 0;  // 0 simplified Chinese
    bool demo = false;
    int64_t nowSeconds = 0;
};

// The inputs with the web API base, company and demo flag from the
// configuration and the API user from [PhoneAccount] LoginName (UI thread).
LoginInputs LoginInputsFromConfig(const CConfig& config, const QString& account, QString password, int languageIndex,
                                  int64_t nowSeconds);

// "userId=…&password=…&lang=…&userType=…&companyId=…&platTypeKey=zeva&timeStamp=<s>000",
// each value percent-encoded so a password holding '&' or '=' stays one value.
std::string BuildParamText(const LoginInputs& in);

// "<base>/loginApi?apiUser=…&param=…" with the parameter RSA-encrypted under
// the PEM key (the installation's when empty), Base64- and URL-encoded.
// Empty (and a log line) when the base is not https or any chunk fails to
// encrypt. The plain parameter text is zeroed before returning.
QString BuildLoginUrl(const LoginInputs& in, const std::string& publicKeyPem = {});

struct LoginAnswer {
    QString token;
    QString sid;
    int64_t customerId = 0;
    bool hasCustomerId = false;
    int64_t expireTimeMs = 0;
};

// The first answer: {"code":"success", "token", "sid", "qmr7CustomerId", "expireTime"}.
// nullopt when it is not JSON, larger than kMaxAnswerBytes, "code" is not
// "success", or a present key has the wrong type (numbers as text included).
std::optional<LoginAnswer> ParseLoginAnswer(std::string_view bytes);

// The second answer's "data" (the ticket); nullopt unless a non-empty string
// under "code":"success".
std::optional<QString> ParseTicketAnswer(std::string_view bytes);

// The session is usable while now < expireTime / 1000 - 1.
bool IsSessionValid(int64_t nowSeconds, int64_t expireTimeMs);

// "<base>/sso/register?_sid=…&loginname=…&weblinkId=ZEVA_REPORT&fromURL=ZEVA&toURL=<report>/tradeRecord.do".
QString BuildSsoRegisterUrl(const QString& webApiBase, const QString& sid, int64_t customerId,
                            const QString& reportBase);

struct TradeRecordInputs {
    QString reportBase;
    QString ticket;
    int languageIndex = 0;
    int timeZoneHours = 0;
    QString accountSessionId;  // hashed into the address when not empty
};

// "<report>/rgsLogin.rgs?token=…&lang=…&platform=QMR7&service=…", the service
// being "<report>/tradeRecord.do?locale=zh_CN&timeZones=GMT±h[&AccountSessionID=md5]&deviceType=ZEVA".
// Empty unless the report base is https: the ticket never goes out in clear.
QString BuildTradeRecordUrl(const TradeRecordInputs& in);
// The same address with the ticket's value replaced by "***", for the log.
QString MaskTicket(const QString& url);

// Reads at most kMaxAnswerBytes + 1 bytes of the answer file and removes it;
// nullopt when it cannot be read.
std::optional<std::string> TakeAnswerFile(const QString& path);

// Applies a first answer: with token and sid, stores the session id with the
// time and the token in the configuration; true then.
bool StoreSession(CConfig& config, const LoginAnswer& answer, int64_t nowSeconds);
// Empties the stored session id, time, token and ticket.
void ClearSession(CConfig& config);
// The stored session's time and token for the message server's login;
// empty without a configuration (UI thread).
WebLoginToken WebLoginTokenFromConfig();

}  // namespace weblogin
