#pragma once
// The one blocking HTTP helper of the client, over libcurl. Every call owns
// its own transfer, so worker threads may run requests at once; the calls
// are meant for worker threads or short requests on the UI thread.
//
// Rules every request follows: connect and total time-outs; only http and
// https, also when following redirects (at most 10), and never from https
// back to http; peer certificate and host name verified; an answer with
// status 400 or above is a failure (CURLE_HTTP_RETURNED_ERROR) whose body and
// status still reach the caller. Answer bodies are never logged. An answer
// longer than the size limit is cut off and the request fails with
// CURLE_FILESIZE_EXCEEDED, its body left out.
//
// Cookies live in one file, "cookie.txt" in the data directory, readable by
// the owner only; one request at a time writes it.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// One field of a multipart form: a value, or a file when filePath is set.
struct HttpFormField {
    std::string name;
    std::string value;
    QString filePath;
    std::string fileName;  // the name sent for a file; empty: the file's own
};

// How HttpDownload differs from the process-wide settings.
struct HttpDownloadOptions {
    int32_t connectTimeoutMs = 0;        // below 1: the process's own
    int32_t pieceBytes = 0;              // most bytes taken per read; below 1: libcurl's
    bool emptyProxyCredentials = false;  // answer a proxy's challenge with an empty user and password
};

class CHttpClient {
public:
    static constexpr int32_t kDefaultConnectTimeoutMs = 10000;
    static constexpr int32_t kDefaultTotalTimeoutMs = 60000;
    static constexpr int32_t kMaxRedirects = 10;
    // The dealer's pages and lists are a few hundred kilobytes at most.
    static constexpr int64_t kDefaultMaxAnswerBytes = 16 * 1024 * 1024;

    // One GET, or a POST of `postBody` when `post` is set. `extraHeader` is
    // one "Name: value" line sent after "Content-Type: application/json"
    // (when `json` is set); a line holding a line break is refused. With
    // `cookieJar` the cookie file is read and then rewritten with what the
    // server set, otherwise it is only read.
    // Returns 0 on success, else the libcurl code. On success, and on an
    // answer of status 400 or more, `response` and `responseLength` get the
    // body's bytes unchanged; on other failures they are left untouched.
    // `httpStatus` (optional) gets the final status, 0 when none arrived.
    // With `keepBody` false the answer's bytes are dropped as they arrive
    // (`response` becomes empty); the size limit still ends the transfer.
    int HttpRequest(const std::string& extraHeader, const std::string& url, const std::string& postBody,
                    std::string& response, int& responseLength, bool post, bool cookieJar, bool json,
                    int32_t* httpStatus = nullptr, bool keepBody = true);

    // One GET of a file's bytes, cookies not used, otherwise as HttpRequest.
    // `contentLength` (optional) gets the length the answer declared, -1
    // when it declared none; a body shorter than declared fails the request.
    int HttpDownload(const std::string& url, const HttpDownloadOptions& options, std::string& response,
                     int32_t* httpStatus = nullptr, int64_t* contentLength = nullptr);

    // One multipart/form-data POST of `fields`, in their order. Same rules
    // and results as HttpRequest; cookies are not used. A file that cannot
    // be read fails the request before anything is sent.
    int PostMultipart(const std::string& url, const std::vector<HttpFormField>& fields, std::string& response,
                      int& responseLength, int32_t* httpStatus = nullptr);

    // UTF-8 bytes to the ANSI code page (GBK); false, with `out` unchanged,
    // for empty input.
    static bool Utf8ToAnsi(const char* utf8, int length, std::string& out);

    // Process-wide settings. Time-outs in milliseconds (values below 1 keep
    // the current ones). The trusted certificate file (PEM) replaces the
    // system's store, for a dealer with its own certificate; empty restores
    // the system store.
    void SetTimeouts(int32_t connectMs, int32_t totalMs);
    // The most bytes an answer body may have; values below 1 restore the
    // default.
    void SetMaxAnswerBytes(int64_t bytes);
    int64_t MaxAnswerBytes() const;
    // A change of the file makes the kept start-up reports again (kept_sends.h).
    void SetTrustedCaFile(const QString& path);
    QString TrustedCaFile() const;
    // Where the cookie file is; empty: "cookie.txt" in the data directory.
    void SetCookieFileForTesting(const QString& path);
    QString CookieFilePath() const;

private:
    friend CHttpClient* GetHttpClient();
    CHttpClient() = default;
};

CHttpClient* GetHttpClient();

// The certificates of a trusted-certificate file (PEM), read as settings
// are: a regular file of at most kMaxTrustedCertificateBytes, never waited
// on. nullopt, with a log line naming the file, otherwise. Reads the disk.
constexpr qint64 kMaxTrustedCertificateBytes = 1024 * 1024;
std::optional<QByteArray> ReadTrustedCertificateFile(const QString& path);

// Splits "a=1&b&c=2" into a map (values not percent-decoded; each piece cut
// at 259 characters; the first value of a repeated name stays; a piece
// without "=" gives an empty value, an empty piece nothing). Clears the map first and returns it.
std::map<std::string, std::string>& ParseQueryString(std::map<std::string, std::string>& out,
                                                     const std::string& query);
