#pragma once
// How the real/demo account service talks to the dealer's configuration
// centre: the parameter text of an invoke call, its RSA encryption with the
// API user's key file, the browser login address, the protected query texts
// of the account pages and the error texts shown for the centre's answers.
// Pure functions; safe on any thread.
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// "name=value&..." with every name and value percent-encoded once (UTF-8),
// so a value holding '&', '=', '%' or '+' stays one value.
std::string BuildCentreParamText(const std::vector<std::pair<std::string, std::string>>& fields);

// The invoke parameter's fields end with the API path and the time stamp
// (UTC seconds followed by "000").
std::string BuildInvokeParamText(std::vector<std::pair<std::string, std::string>> fields, const std::string& apiPath,
                                 int64_t utcSeconds);

// ASCII letters and digits kept, blanks as '+', every other byte "%XX".
std::string UrlEncodeText(std::string_view bytes);

// The key file of an API user: "<user>.pem" in the installation when the
// user is a plain file name, else (and when that file cannot be read)
// "QMR7_RW_APP.pem" in the installation. Never the current directory.
QString CentreKeyFilePath(const QString& apiUser);
QString DefaultCentreKeyFilePath();

// The encrypted, Base64- and URL-encoded invoke parameter; nullopt when the
// key files cannot be used or a chunk fails.
std::optional<std::string> EncryptCenterParam(std::string_view text, const QString& apiUser);

// The browser login address "<base>/loginApi?apiUser=..&param=.." with the
// parameter encrypted under the installation's RSA key. Empty when the base
// is not http or https or the encryption fails.
QString BuildConfigCentreLoginUrl(const QString& webApiBase, const QString& apiUser, const QString& account,
                                  const QString& password, bool real, int companyId, int64_t utcSeconds);

// AES key of the account-page values: company 2 its own, every other the first.
std::string GetWebParamAesKey(int companyId);

// The query text of an account web page for companies 1, 2 and 8, each value
// AES-encrypted under the company's key as upper-case hex; "" for any other
// company or a missing key. The prefix is not used: company 1 sends "86".
QString BuildAccountPageQuery(int companyId, const QString& login, const QString& phone, const QString& prefix,
                              const QString& uuid);

// Library text 26264 followed by "(<code + 3000>)".
std::string FormatNetworkError(const QString& networkText, int httpClientCode);
QString FormatRealDemoError(const QString& code, const QString& message);
QString FormatBindError(const QString& code, const QString& message);

// 11 digits beginning with "1".
bool IsMobileNumber(const QString& text);
// 8 or 9 characters: true exactly when it begins with "51"; any other length: true.
bool IsDemoAccountNumber(const QString& text);
