#pragma once
// Fetches one address into a local file on a worker and answers the window
// with msg::DownloadDone (wParam 1 written, 0 failed; lParam the caller's).
// Exactly one answer per download, sent (the worker waits until the window
// has handled it); a window destroyed first gets none. Each start copies its
// parameters, so starting again while one runs never changes the running
// one. The target file is replaced atomically and only on success.
// Windows live on the application's thread.

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <memory>

class CUrlDownloader {
public:
    // The plain variant: 60 s to connect, one more try after 1 s, a proxy's
    // 407 answered once with empty credentials, status 200 and a declared
    // length required, the body read in pieces of at most 8192 bytes.
    void StartWinInet(const QString& url, const QString& file, int lParam, QObject* window);
    // As the HTTP helper does it (cookies kept); methodFlag non-zero posts an
    // empty body.
    void StartHttp(const QString& url, const QString& file, int lParam, int methodFlag, QObject* window);
    // An http:// address the plain way, any other through the HTTP helper (a GET).
    void Start(const QString& url, const QString& file, int lParam, QObject* window);

    // Downloads of this object not answered yet.
    int Running() const { return m_running ? m_running->load() : 0; }

    static constexpr int kConnectTimeoutMs = 60000;
    static constexpr int kRetryDelayMs = 1000;
    static constexpr int kPieceBytes = 8192;

private:
    std::shared_ptr<std::atomic<int>> m_running = std::make_shared<std::atomic<int>>(0);
};
