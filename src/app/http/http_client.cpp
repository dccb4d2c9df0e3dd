/*
 * Sends HTTP requests through libcurl, with a fresh easy handle for each call. A request method
 * clears its outputs, refuses texts with line breaks, lets a Transfer set the common options, adds
 * its own on top and ends in Perform, which runs the request, hands over the answer and releases
 * everything. Results are libcurl codes, with 0 for success. Timeouts, the answer limit, the
 * certificate file and the cookie path are shared by the whole process and read when a transfer is
 * set up, so a change reaches later requests and not one already running.
 */
#include "app/http/http_client.h"

#include "app/http/kept_sends.h"
#include "app/log/log_writer.h"
#include "platform/app_paths.h"
#include "platform/text_codec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <mutex>

namespace {

constexpr const char* kUserAgent = "Mozilla/5.0 (Windows NT 6.1; WOW64; rv:13.0) Gecko/20100101 Firefox/13.0.1";

// The numbers are atomic and can be read without the lock; a QString cannot be read while another
// thread assigns it, hence the mutex.
struct Settings {
    std::atomic<int32_t> connectMs{CHttpClient::kDefaultConnectTimeoutMs};
    std::atomic<int32_t> totalMs{CHttpClient::kDefaultTotalTimeoutMs};
    std::atomic<int64_t> maxAnswerBytes{CHttpClient::kDefaultMaxAnswerBytes};
    std::mutex mutex;  // guards the texts
    QString caFile;
    QString cookieFile;
};

Settings& TheSettings()
{
    static Settings settings;
    return settings;
}

// Cookie-jar writes, one request at a time.
std::mutex& CookieWriteLock()
{
    static std::mutex lock;
    return lock;
}

void InitCurlOnce()
{
    // The global set-up may not be thread-safe, and curl_easy_init would run it by itself if it
    // had not been done, so first requests from two threads must pass through here.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The answer's bytes as they arrive, up to the limit.
struct AnswerSink {
    std::string body;
    // Counts discarded bytes as well, so the limit also holds for callers that do not keep the
    // body.
    int64_t received = 0;
    int64_t limit = CHttpClient::kDefaultMaxAnswerBytes;
    bool keep = true;
    bool tooLong = false;
};

size_t AppendBody(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<AnswerSink*>(user);
    const size_t bytes = size * count;
    sink->received += int64_t(bytes);
    // Exactly the limit is allowed. With a limit of 100, a block of 60 followed by one of 50 makes
    // 110: the transfer stops and the second block is not stored. The flag lets Perform tell this
    // case from other write errors.
    if (sink->received > sink->limit) {
        sink->tooLong = true;
        return CURL_WRITEFUNC_ERROR;
    }
    if (sink->keep)
        sink->body.append(data, bytes);
    return bytes;
}

size_t DiscardHeader(char*, size_t size, size_t count, void*)
{
    // libcurl takes a different count as a write error and ends the transfer, so the full size is
    // reported although nothing is stored.
    return size * count;
}

bool IsHttpsUrl(const char* url)
{
    return url && curl_strnequal(url, "https://", 8);
}

// One transfer: the easy handle and everything it points to.
class Transfer {
public:
    // The handle can be null when libcurl fails to start, so callers check Handle() before they
    // call Setup.
    explicit Transfer(bool cookieJar) : m_cookieJar(cookieJar) { InitCurlOnce(); m_handle = curl_easy_init(); }
    ~Transfer() { Close(); }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    CURL* Handle() const { return m_handle; }

    // The options every request shares.
    void Setup(const std::string& url, curl_slist* headers, bool keepBody = true)
    {
        // Takes over the header list: libcurl keeps a pointer to it and does not copy it, so it
        // lives until Close frees it.
        Settings& s = TheSettings();
        QString caFile;
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            caFile = s.caFile;
        }
        CURL* h = m_handle;
        m_headers = headers;
        // Keeps libcurl from using signals for its timeouts, which would disturb a program with
        // several threads.
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        // Limits both the first address and redirect targets to web schemes, so a redirect to a
        // file: address fails.
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, long(CHttpClient::kMaxRedirects));
        // Runs for the first request and again after each redirect, which is how the https rule
        // follows the whole chain.
        curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, &Transfer::BeforeEachRequest);
        curl_easy_setopt(h, CURLOPT_PREREQDATA, this);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
        // The value 2 requires the certificate to carry the host's name; the option above checks
        // the chain of issuers.
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!caFile.isEmpty()) {
            // Read here rather than by the TLS library: a pipe or a device
            // named as the file must not hang or fill the process.
            if (std::optional<QByteArray> pem = ReadTrustedCertificateFile(caFile)) {
                // The bytes belong to pem, which ends with this block, so libcurl has to make its
                // own copy.
                curl_blob blob{pem->data(), size_t(pem->size()), CURL_BLOB_COPY};
                curl_easy_setopt(h, CURLOPT_CAINFO_BLOB, &blob);
            } else {
                // Setup returns nothing, so the failure is noted here and Perform reports it.
                m_caUnusable = true;
            }
        }
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(s.connectMs.load()));
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(s.totalMs.load()));
        curl_easy_setopt(h, CURLOPT_USERAGENT, kUserAgent);
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, m_headers);
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &AppendBody);
        m_answer.limit = s.maxAnswerBytes.load();
        // When the body is not kept, the caller gets an empty response with length 0 even on
        // success.
        m_answer.keep = keepBody;
        // A declared length past the limit fails before any byte is read.
        curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(m_answer.limit));
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &m_answer);
        curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &DiscardHeader);
    }

    // Reads the cookie file; with the jar it is also rewritten at the end.
    void UseCookies(const QString& path)
    {
        m_cookieFile = QFile::encodeName(path);
        // Without the jar the cookies are read but not saved, so neither the folder nor the file
        // is created.
        if (m_cookieJar) {
            std::lock_guard<std::mutex> lock(CookieWriteLock());
            const QString dir = QFileInfo(path).absolutePath();
            if (!QDir(dir).exists())
                platform::MakeOwnerOnlyDir(dir);
            QFile file(path);
            // Creating the file ahead of libcurl gives it owner-only rights from the start.
            // NewOnly leaves a file alone that appeared since the check.
            if (!file.exists())
                file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        // Naming a file also switches on cookie handling for this handle; a missing file is no
        // error.
        curl_easy_setopt(m_handle, CURLOPT_COOKIEFILE, m_cookieFile.constData());
    }

    // Usable once per Transfer, because the handle is gone afterwards. When the transfer itself
    // fails, response and responseLength keep their old values.
    int Perform(std::string& response, int& responseLength, int32_t* httpStatus, int64_t* contentLength = nullptr)
    {
        if (m_caUnusable) {  // nothing is sent without the certificates the dealer named
            Close();
            return CURLE_SSL_CACERT_BADFILE;
        }
        int code = curl_easy_perform(m_handle);
        // The callback's abort shows up as a plain write error; this gives it the same code as a
        // declared length over the limit.
        if (m_answer.tooLong)
            code = CURLE_FILESIZE_EXCEEDED;
        long status = 0;
        // Has to come before Close, which destroys the handle. The status stays 0 when no answer
        // arrived.
        curl_easy_getinfo(m_handle, CURLINFO_RESPONSE_CODE, &status);
        if (httpStatus)
            *httpStatus = int32_t(status);
        if (contentLength) {
            // Stays -1 when the server declares no length, as with a chunked answer.
            curl_off_t declared = -1;
            if (curl_easy_getinfo(m_handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared) != CURLE_OK)
                declared = -1;
            *contentLength = int64_t(declared);
        }
        if (code == CURLE_OK) {
            // A 404 returns an error code, yet its body is still handed over below, so callers can
            // read the server's error text.
            if (status >= 400)
                code = CURLE_HTTP_RETURNED_ERROR;
            response = std::move(m_answer.body);
            responseLength = int(response.size());
        }
        // Closing here rather than in the destructor means the cookies are on disk before the
        // caller goes on, so its next request can read them.
        Close();
        return code;
    }

    void AttachMime(curl_mime* mime) { m_mime = mime; }

private:
    // Called before every request, redirects included: once on https, a
    // request never goes back to http.
    static int BeforeEachRequest(void* user, char*, char*, int, int)
    {
        auto* self = static_cast<Transfer*>(user);
        char* url = nullptr;
        curl_easy_getinfo(self->m_handle, CURLINFO_EFFECTIVE_URL, &url);
        // http to https to http stops at the third request, while http to http goes through
        // because no https was seen. An abort here makes the whole transfer fail.
        if (IsHttpsUrl(url))
            self->m_sawHttps = true;
        else if (self->m_sawHttps)
            return CURL_PREREQFUNC_ABORT;
        return CURL_PREREQFUNC_OK;
    }

    // Safe to repeat: Perform calls it and the destructor calls it again, and by then the pointers
    // are null. The handle goes first because it still refers to the header list and the form.
    void Close()
    {
        if (m_handle) {
            if (m_cookieJar && !m_cookieFile.isEmpty()) {
                // The jar is written when the handle is cleaned up.
                std::lock_guard<std::mutex> lock(CookieWriteLock());
                curl_easy_setopt(m_handle, CURLOPT_COOKIEJAR, m_cookieFile.constData());
                curl_easy_cleanup(m_handle);
                // libcurl may write the jar as a new file, so the rights given at creation need
                // not last and are set again.
                QFile::setPermissions(QFile::decodeName(m_cookieFile), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            } else {
                curl_easy_cleanup(m_handle);
            }
            m_handle = nullptr;
        }
        curl_slist_free_all(m_headers);
        m_headers = nullptr;
        curl_mime_free(m_mime);
        m_mime = nullptr;
    }

    CURL* m_handle = nullptr;
    curl_slist* m_headers = nullptr;
    curl_mime* m_mime = nullptr;
    bool m_cookieJar = false;
    bool m_sawHttps = false;
    QByteArray m_cookieFile;
    bool m_caUnusable = false;
    AnswerSink m_answer;
};

bool HasLineBreak(const std::string& text)
{
    // The explicit length 3 keeps the NUL in the set. A line break would begin another header
    // line, and a NUL would cut the text short where it is passed on as a C string.
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

}  // namespace

std::optional<QByteArray> ReadTrustedCertificateFile(const QString& path)
{
    // The size cap and the regular-file rule are applied by the read; each refusal is logged and
    // returned as an empty optional.
    std::optional<QByteArray> pem = platform::ReadRegularFile(path, kMaxTrustedCertificateBytes);
    if (!pem)
        WriteLogText(1, QStringLiteral("Trusted certificate file unreadable, not a regular file or over %1 bytes: %2")
                            .arg(kMaxTrustedCertificateBytes)
                            .arg(path));
    return pem;
}

CHttpClient* GetHttpClient()
{
    static CHttpClient client;
    return &client;
}

int CHttpClient::HttpRequest(const std::string& extraHeader, const std::string& url, const std::string& postBody,
                             std::string& response, int& responseLength, bool post, bool cookieJar, bool json,
                             int32_t* httpStatus, bool keepBody)
{
    // Cleared before the early returns, so a caller does not take the status of an earlier request
    // for this one.
    if (httpStatus)
        *httpStatus = 0;
    if (HasLineBreak(extraHeader) || HasLineBreak(url))
        return CURLE_BAD_FUNCTION_ARGUMENT;
    Transfer transfer(cookieJar);
    if (!transfer.Handle())
        return CURLE_FAILED_INIT;
    curl_slist* headers = nullptr;
    // Only sets the content type; the body is sent as given. Without it libcurl labels a POST body
    // as form data.
    if (json)
        headers = curl_slist_append(headers, "Content-Type: application/json");
    if (!extraHeader.empty())
        headers = curl_slist_append(headers, extraHeader.c_str());
    transfer.Setup(url, headers, keepBody);
    transfer.UseCookies(CookieFilePath());
    if (post) {
        curl_easy_setopt(transfer.Handle(), CURLOPT_POST, 1L);
        // The explicit size lets the body contain zero bytes. libcurl does not copy the body but
        // reads it from the caller's string, which outlives Perform.
        curl_easy_setopt(transfer.Handle(), CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(postBody.size()));
        curl_easy_setopt(transfer.Handle(), CURLOPT_POSTFIELDS, postBody.data());
    }
    return transfer.Perform(response, responseLength, httpStatus);
}

int CHttpClient::HttpDownload(const std::string& url, const HttpDownloadOptions& options, std::string& response,
                              int32_t* httpStatus, int64_t* contentLength)
{
    if (httpStatus)
        *httpStatus = 0;
    if (contentLength)
        *contentLength = -1;
    if (HasLineBreak(url))
        return CURLE_BAD_FUNCTION_ARGUMENT;
    Transfer transfer(false);
    if (!transfer.Handle())
        return CURLE_FAILED_INIT;
    // Must precede the options below, since Setup writes the shared connect timeout that they may
    // replace. The total timeout stays the shared one.
    transfer.Setup(url, nullptr);
    CURL* h = transfer.Handle();
    if (options.connectTimeoutMs > 0)
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(options.connectTimeoutMs));
    if (options.pieceBytes > 0)
        curl_easy_setopt(h, CURLOPT_BUFFERSIZE, long(options.pieceBytes));
    if (options.emptyProxyCredentials) {
        curl_easy_setopt(h, CURLOPT_PROXYUSERNAME, "");
        curl_easy_setopt(h, CURLOPT_PROXYPASSWORD, "");
    }
    curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
    // Perform needs somewhere to put the length; callers here use the size of response.
    int length = 0;
    return transfer.Perform(response, length, httpStatus, contentLength);
}

int CHttpClient::PostMultipart(const std::string& url, const std::vector<HttpFormField>& fields,
                               std::string& response, int& responseLength, int32_t* httpStatus)
{
    if (httpStatus)
        *httpStatus = 0;
    if (HasLineBreak(url))
        return CURLE_BAD_FUNCTION_ARGUMENT;
    Transfer transfer(false);
    if (!transfer.Handle())
        return CURLE_FAILED_INIT;
    transfer.Setup(url, nullptr);
    curl_mime* mime = curl_mime_init(transfer.Handle());
    // Handed over before parts are added, so the early return below still frees the form through
    // the destructor.
    transfer.AttachMime(mime);
    for (const HttpFormField& field : fields) {
        curl_mimepart* part = curl_mime_addpart(mime);
        curl_mime_name(part, field.name.c_str());
        // A field with a file path sends the file and ignores value. Otherwise value is copied
        // with its length, zero bytes included.
        if (field.filePath.isEmpty()) {
            curl_mime_data(part, field.value.data(), field.value.size());
            continue;
        }
        // Fails for a file that cannot be read, and the call then ends before anything is sent.
        const int code = curl_mime_filedata(part, QFile::encodeName(field.filePath).constData());
        if (code != CURLE_OK)
            return code;
        // Replaces the name libcurl takes from the path; it has to follow curl_mime_filedata,
        // which sets that name.
        if (!field.fileName.empty())
            curl_mime_filename(part, field.fileName.c_str());
    }
    curl_easy_setopt(transfer.Handle(), CURLOPT_MIMEPOST, mime);
    return transfer.Perform(response, responseLength, httpStatus);
}

bool CHttpClient::Utf8ToAnsi(const char* utf8, int length, std::string& out)
{
    // A null or empty input leaves out as it was.
    if (!utf8 || length <= 0)
        return false;
    out = platform::QStringToGbk(QString::fromUtf8(utf8, length));
    return true;
}

void CHttpClient::SetTimeouts(int32_t connectMs, int32_t totalMs)
{
    Settings& s = TheSettings();
    // Zero or a negative value keeps the current setting, so either timeout can be changed alone.
    if (connectMs > 0)
        s.connectMs = connectMs;
    if (totalMs > 0)
        s.totalMs = totalMs;
}

// Zero or less restores the default, and 5000000000 is cut to 2147483647.
void CHttpClient::SetMaxAnswerBytes(int64_t bytes)
{
    // The answer's length reaches callers as an int.
    TheSettings().maxAnswerBytes = bytes > 0 ? std::min<int64_t>(bytes, INT32_MAX) : kDefaultMaxAnswerBytes;
}

int64_t CHttpClient::MaxAnswerBytes() const
{
    return TheSettings().maxAnswerBytes.load();
}

void CHttpClient::SetTrustedCaFile(const QString& path)
{
    Settings& s = TheSettings();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // Setting the same path again returns early, so the kept sends are told only about real
        // changes.
        if (s.caFile == path)
            return;
        s.caFile = path;
    }
    // Called after the lock is released: the mutex is not recursive, so code reached from here
    // that asked for TrustedCaFile() would otherwise block forever.
    keptsends::OnTrustedCaFileChanged(path);
}

QString CHttpClient::TrustedCaFile() const
{
    Settings& s = TheSettings();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.caFile;
}

void CHttpClient::SetCookieFileForTesting(const QString& path)
{
    Settings& s = TheSettings();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.cookieFile = path;
}

QString CHttpClient::CookieFilePath() const
{
    Settings& s = TheSettings();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // A path set for testing wins; when it is empty the file in the data folder is used.
        if (!s.cookieFile.isEmpty())
            return s.cookieFile;
    }
    return platform::DataPath(QStringLiteral("cookie.txt"));
}

// Splits at '&' and then at the first '=', without decoding percent signs: "a=1&b&a=2" gives a =
// "1" and b = "", and "k=x=y" gives k = "x=y".
std::map<std::string, std::string>& ParseQueryString(std::map<std::string, std::string>& out,
                                                     const std::string& query)
{
    constexpr size_t kMaxPiece = 259;
    out.clear();
    size_t begin = 0;
    while (true) {
        const size_t amp = query.find('&', begin);
        std::string piece = query.substr(begin, amp == std::string::npos ? std::string::npos : amp - begin);
        // The cut covers name and value together and comes before the split, so a long value loses
        // its end.
        if (piece.size() > kMaxPiece)
            piece.resize(kMaxPiece);
        if (!piece.empty()) {  // "a&&b" or an empty query adds nothing
            const size_t eq = piece.find('=');
            // emplace does not overwrite, so the first of several equal names wins. Without '='
            // the whole piece becomes the name.
            out.emplace(piece.substr(0, eq), eq == std::string::npos ? std::string() : piece.substr(eq + 1));
        }
        if (amp == std::string::npos)
            break;
        // After a trailing '&' this equals the query's length, which substr accepts; the empty
        // piece is then skipped.
        begin = amp + 1;
    }
    return out;
}
