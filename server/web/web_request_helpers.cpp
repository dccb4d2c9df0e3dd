/*
 * Small helpers for HTTP handlers: they build JSON answers and headers, read request values, and
 * check or compare text. They share no state. Readers of request values give an empty string for
 * what is absent, so a caller can't tell that from a blank value; the number parsers report
 * failure through their result instead.
 */
#include "server/web/web_request_helpers.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <httplib.h>
#include <openssl/crypto.h>

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "server/web/web_login_param.h"

namespace dealer::web {

std::string Compact(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(); }

void ReplyJson(httplib::Response& res, int status, const std::string& body)
{
    res.status = status;
    res.set_content(body, "application/json");
}

// Sends {"code":"fail","errors":["…"]} with `what` as the single error, read as Latin-1.
void Refuse(httplib::Response& res, int status, const char* what)
{
    ReplyJson(res, status,
              Compact(QJsonObject{{QStringLiteral("code"), QStringLiteral("fail")},
                                  {QStringLiteral("errors"), QJsonArray{QString::fromLatin1(what)}}}));
}

void SetNoStoreHeaders(httplib::Response& res, const char* contentSecurityPolicy)
{
    res.set_header("Cache-Control", "no-store");
    res.set_header("Referrer-Policy", "no-referrer");
    res.set_header("X-Frame-Options", "DENY");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Content-Security-Policy", contentSecurityPolicy);
}

bool IsPhoneNumber(const std::string& s)
{
    // Compares with '0' and '9' directly, so the locale plays no part and a sign or space is
    // refused.
    return s.size() >= 5 && s.size() <= 20 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool ToUInt32(const std::string& s, uint32_t* out)
{
    if (s.empty() || s.size() > 10) return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), *out);
    // The end check refuses trailing text: "12a" stops at the a, yet has already stored 12, so use
    // `*out` only on true. "4294967296" passes the length check but is out of range.
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool ToInt64(const std::string& s, int64_t* out)
{
    // 19 characters fit the largest value, 9223372036854775807; a minus sign uses up one of them.
    if (s.empty() || s.size() > 19) return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), *out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

std::string ParamOf(const httplib::Request& req, const char* name)
{
    // Parameters the HTTP library has already parsed win; the raw body of a POST is the fallback,
    // parsed again on each call. A body that ParseParamText refuses counts as having no fields.
    if (req.has_param(name)) return req.get_param_value(name);
    if (req.method == "POST" && !req.body.empty() && req.body.size() <= 64 * 1024) {
        if (auto fields = ParseParamText(req.body, 32)) {
            auto it = fields->find(name);
            if (it != fields->end()) return it->second;
        }
    }
    return {};
}

std::string CookieOf(const httplib::Request& req, const std::string& name)
{
    const std::string header = req.get_header_value("Cookie");
    if (header.size() > 8192) return {};
    size_t at = 0;
    while (at < header.size()) {
        size_t end = header.find(';', at);
        if (end == std::string::npos) end = header.size();
        size_t begin = at;
        while (begin < end && header[begin] == ' ') ++begin;
        const size_t eq = header.find('=', begin);
        // The search for '=' may run into a later cookie, hence `eq < end`. For sid in "a=1;
        // sid=xy" the second turn starts at 5, finds '=' at 8 and returns "xy". The first match
        // wins, and its value is not decoded.
        if (eq != std::string::npos && eq < end && header.compare(begin, eq - begin, name) == 0 &&
            eq - begin == name.size())
            return header.substr(eq + 1, end - eq - 1);
        at = end + 1;
    }
    return {};
}

std::string Sha256Hex(const std::string& text)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256).toHex().toStdString();
}

bool SameSecret(const std::string& a, const std::string& b)
{
    // The comparison takes the same time wherever the bytes differ. Two empty strings don't match,
    // so an unset secret can't be met by a missing value.
    return a.size() == b.size() && !a.empty() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

void LogLine(const char* line) { std::fprintf(stderr, "trader-dealer web: %s\n", line); }

}  // namespace dealer::web
