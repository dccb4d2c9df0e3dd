/*
 * Downloads an address on a detached worker thread, writes it to a file and tells a window on the
 * application's thread how it went. Both fetch variants are wrapped in a closure and handed to
 * Run, which does the threading, the file writing and the answer. The closure holds its own copy
 * of the address and the counter is shared with the worker, so the downloader may be destroyed
 * while a transfer is still going.
 */
#include "trade/hub/url_downloader.h"

#include "app/http/http_client.h"
#include "app/log/log_writer.h"
#include "platform/app_paths.h"
#include "platform/window_message.h"
#include "platform/thread_signal_stack.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <curl/curl.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

namespace {

constexpr int32_t kStatusOk = 200;
constexpr int32_t kStatusProxyAuth = 407;

// Case matters and the scheme must come first. An address that fails this test causes no request
// and no log line, but the worker still answers with 0.
bool IsWebAddress(const std::string& url)
{
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

// Why a download failed, for the log: the address without its query (which
// may carry a token), the transfer's error and the HTTP status.
void LogDownloadFailure(const std::string& url, int code, int32_t status)
{
    WriteLogText(1, QStringLiteral("Download failed: %1 (%2, HTTP %3)")
                        .arg(QString::fromStdString(url.substr(0, url.find('?'))),
                             QString::fromUtf8(curl_easy_strerror(static_cast<CURLcode>(code))))
                        .arg(status));
}

// The plain variant's fetch; the body when it is whole.
bool FetchPlain(const std::string& url, std::string& body)
{
    HttpDownloadOptions options;
    options.connectTimeoutMs = CUrlDownloader::kConnectTimeoutMs;
    options.pieceBytes = CUrlDownloader::kPieceBytes;
    int32_t status = 0;
    int64_t declared = -1;
    int code = GetHttpClient()->HttpDownload(url, options, body, &status, &declared);
    if (code == CURLE_COULDNT_CONNECT || code == CURLE_OPERATION_TIMEDOUT) {
        std::this_thread::sleep_for(std::chrono::milliseconds(CUrlDownloader::kRetryDelayMs));
        code = GetHttpClient()->HttpDownload(url, options, body, &status, &declared);
    }
    // The check follows the retry, so it also covers a 407 from the second attempt; at worst three
    // requests are made.
    if (status == kStatusProxyAuth) {
        options.emptyProxyCredentials = true;
        code = GetHttpClient()->HttpDownload(url, options, body, &status, &declared);
    }
    // A declared length of zero or less fails, so this variant never writes an empty file. With
    // 500 bytes declared, a body of 480 is refused.
    if (code != CURLE_OK || status != kStatusOk || declared <= 0 || int64_t(body.size()) < declared) {
        LogDownloadFailure(url, code, status);
        return false;
    }
    return true;
}

bool FetchHelper(const std::string& url, bool post, std::string& body)
{
    int length = 0;
    int32_t status = 0;
    // The transfer code alone decides here; the HTTP status serves just the log.
    if (const int code = GetHttpClient()->HttpRequest({}, url, {}, body, length, post, true, false, &status);
        code != CURLE_OK) {
        LogDownloadFailure(url, code, status);
        return false;
    }
    // The helper's text ends at its first NUL byte.
    body.resize(std::strlen(body.c_str()));
    return true;
}

void Run(std::function<bool(std::string&)> fetch, QString file, int lParam, QPointer<QObject> window,
         std::shared_ptr<std::atomic<int>> running)
{
    // Counted on the caller's thread before the worker exists, so Running() cannot miss a download
    // that was just started.
    ++*running;
    std::thread([fetch = std::move(fetch), file, lParam, window, running] {
        platform::EnsureThreadSignalStack();
        std::string body;
        // The answer's folder may not exist yet in a fresh data folder.
        const bool ok = fetch(body) && QDir().mkpath(QFileInfo(file).absolutePath()) &&
                        platform::WriteFileAtomically(file, QByteArray::fromStdString(body));
        // The window is looked at on its own thread only, where it cannot go
        // away while the answer is handled; this worker waits meanwhile.
        if (QObject* context = QCoreApplication::instance()) {
            // Blocking keeps the lambda's references valid, since ok lives on the worker's stack.
            // The worker waits here until the application's event loop gets to the call.
            QMetaObject::invokeMethod(
                context,
                [&] {
                    if (window)
                        platform::SendWindowMessage(window.data(), platform::msg::DownloadDone, ok ? 1 : 0, lParam);
                },
                Qt::BlockingQueuedConnection);
        }
        // Lowered after the answer, so a DownloadDone handler that asks Running() still finds its
        // own download counted.
        --*running;
    }).detach();
}

}  // namespace

void CUrlDownloader::StartWinInet(const QString& url, const QString& file, int lParam, QObject* window)
{
    const std::string address = url.toStdString();
    Run([address](std::string& body) { return IsWebAddress(address) && FetchPlain(address, body); }, file, lParam,
        window, m_running);
}

void CUrlDownloader::StartHttp(const QString& url, const QString& file, int lParam, int methodFlag, QObject* window)
{
    const std::string address = url.toStdString();
    const bool post = methodFlag != 0;
    Run([address, post](std::string& body) { return IsWebAddress(address) && FetchHelper(address, post, body); },
        file, lParam, window, m_running);
}

void CUrlDownloader::Start(const QString& url, const QString& file, int lParam, QObject* window)
{
    if (url.startsWith(QLatin1String("http://")))
        StartWinInet(url, file, lParam, window);
    else
        StartHttp(url, file, lParam, 0, window);
}
