#pragma once
// Small pieces every web handler uses: bounded number parsing, the values of
// a query or form body, cookies, and JSON answers.

#include <QJsonObject>

#include <cstdint>
#include <string>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace dealer::web {

std::string Compact(const QJsonObject& o);
void ReplyJson(httplib::Response& res, int status, const std::string& body);
// {"code":"fail","errors":[what]} with the status given.
void Refuse(httplib::Response& res, int status, const char* what);
// Headers of a page that no cache keeps, no frame holds and no referrer names,
// under the content policy given.
void SetNoStoreHeaders(httplib::Response& res, const char* contentSecurityPolicy);
bool ToUInt32(const std::string& s, uint32_t* out);
// A phone number as accounts keep it: 5 to 20 ASCII digits.
bool IsPhoneNumber(const std::string& s);
bool ToInt64(const std::string& s, int64_t* out);
// A value of the query or, for a POST with a form body, of the body.
std::string ParamOf(const httplib::Request& req, const char* name);
// The value of one cookie of the request, empty when absent.
std::string CookieOf(const httplib::Request& req, const std::string& name);
// Lower-case hex SHA-256 of a text.
std::string Sha256Hex(const std::string& text);
// Constant-time equality of two texts of the same length.
bool SameSecret(const std::string& a, const std::string& b);
void LogLine(const char* line);

}  // namespace dealer::web
