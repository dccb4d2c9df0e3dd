/*
 * Runs CUrlDownloader against a small HTTP server on the local machine and checks what a caller
 * can see: the answer posted to a window, the content of the target file and the number of
 * requests made. A test scripts the replies, starts a download, waits until Running() is back to
 * zero and only then looks at the results. The server works through socket signals in the test's
 * own thread, so it can reply only while the wait lets events run. The target holds "old"
 * beforehand, which tells an untouched file from a rewritten one.
 */
#include "trade/hub/url_downloader.h"
#include "platform/app_paths.h"
#include "app/log/log_writer.h"

#include "platform/window_message.h"
#include "tests/support/wait_for.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QSet>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <deque>
#include <map>
#include <set>
#include <vector>

namespace {

// Answers each connection with the next scripted reply, then closes it.
class ScriptedHttpServer : public QTcpServer {
public:
    explicit ScriptedHttpServer(std::deque<QByteArray> replies) : m_replies(std::move(replies))
    {
        // Port 0 lets the system pick a free port, which Url() then reads back through
        // serverPort().
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // A request can arrive in several pieces, so the bytes are gathered per socket
                    // until the blank line that ends the header. Replying on the first piece could
                    // use up a scripted reply too early.
                    m_pending[s] += s->readAll();
                    if (!m_pending[s].contains("\r\n\r\n"))
                        return;
                    ++requests;
                    // Once the script is used up, a further request gets a 500 instead of silence,
                    // so an unplanned retry ends quickly and still shows in the request count.
                    const QByteArray reply = m_replies.empty() ? QByteArray("HTTP/1.1 500 No\r\nContent-Length: 0\r\n\r\n")
                                                               : m_replies.front();
                    if (!m_replies.empty())
                        m_replies.pop_front();
                    s->write(reply);
                    // disconnectFromHost sends what is still buffered before it closes. For a
                    // reply without Content-Length, this close is the only sign that the body has
                    // ended.
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString Url(const char* path = "/file") const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(QLatin1String(path));
    }
    int requests = 0;

private:
    std::deque<QByteArray> m_replies;
    std::map<QTcpSocket*, QByteArray> m_pending;
};

QByteArray Reply(int status, const QByteArray& body, bool withLength = true)
{
    QByteArray r = "HTTP/1.1 " + QByteArray::number(status) + " X\r\nConnection: close\r\n";
    // Leaving the length out gives a body whose completeness the client cannot check, because a
    // normal end and a broken connection look the same.
    if (withLength)
        r += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return r + "\r\n" + body;
}

struct Answer {
    platform::WPARAM wParam;
    platform::LPARAM lParam;
};

struct AnswerWindow : platform::MessageWindow<QObject> {
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        // Other messages are dropped, so the size of the list equals the number of finished
        // downloads that reported to this window.
        if (m.message == platform::msg::DownloadDone)
            answers.push_back({m.wParam, m.lParam});
        return 0;
    }
    std::vector<Answer> answers;
};

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    // An unreadable file gives "<missing>" and not an empty array, so a comparison can tell it
    // from a file that exists but is empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class UrlDownloaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        target_ = dir_.filePath("target");
        QFile f(target_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The local QFile closes when SetUp returns, which flushes "old" to disk before a test
        // body runs.
        f.write("old");
    }
    // One download to the end; its one answer.
    Answer DownloadPlain(const QString& url, const QString& file)
    {
        // Clearing first makes the size check below count this download's answers alone, even when
        // one test calls the helper several times.
        window_.answers.clear();
        // 77 is an arbitrary tag that has to come back unchanged as the answer's lParam.
        downloader_.StartWinInet(url, file, 77, &window_);
        EXPECT_TRUE(WaitFor([&] { return downloader_.Running() == 0; }));
        EXPECT_EQ(window_.answers.size(), 1u);
        // 9 is neither of the two results, 0 or 1, so a missing answer fails the caller's
        // comparison and front() is not called on an empty list.
        return window_.answers.empty() ? Answer{9, 0} : window_.answers.front();
    }
    QTemporaryDir dir_;
    QString target_;
    AnswerWindow window_;
    // Declared last and therefore destroyed first, while the window and the folder it works with
    // still exist.
    CUrlDownloader downloader_;
};

TEST_F(UrlDownloaderTest, PlainVariantWritesOnlyAWholeDeclaredOkBody)
{
    // A body that ends exactly where a piece ends covers the boundary between one read and the
    // next.
    const QByteArray exact(CUrlDownloader::kPieceBytes, 'x');
    struct Case {
        const char* name;
        std::deque<QByteArray> replies;
        // 1 stands for a written file and 0 for a failure, in which case the file must still read
        // "old". The last column tells a single try from a repeated one: a 407 is asked again
        // once, so 407 then 200 succeeds with two requests, and a second 407 gives up.
        platform::WPARAM expected;
        QByteArray file;
        int requests;
    } cases[] = {
        {"declared body", {Reply(200, "{\"a\":1}")}, 1, "{\"a\":1}", 1},
        {"one piece exactly", {Reply(200, exact)}, 1, exact, 1},
        {"no length", {Reply(200, "body", false)}, 0, "old", 1},
        {"empty body", {Reply(200, "")}, 0, "old", 1},
        {"short body", {"HTTP/1.1 200 X\r\nContent-Length: 10\r\n\r\nabc"}, 0, "old", 1},
        {"server error", {Reply(500, "oops")}, 0, "old", 1},
        {"proxy challenge then ok", {Reply(407, ""), Reply(200, "fine")}, 1, "fine", 2},
        {"proxy challenge twice", {Reply(407, ""), Reply(407, "")}, 0, "old", 2},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier case may have replaced the target, so each pass puts "old" back.
        QFile::remove(target_);
        QFile f(target_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
        // Closed by hand because f lives until the end of the pass, and the bytes must be on disk
        // before the download starts.
        f.close();
        ScriptedHttpServer server(c.replies);
        const Answer a = DownloadPlain(server.Url(), target_);
        EXPECT_EQ(a.wParam, c.expected);
        EXPECT_EQ(a.lParam, 77);
        EXPECT_EQ(ReadAll(target_), c.file);
        EXPECT_EQ(server.requests, c.requests);
    }
}

TEST_F(UrlDownloaderTest, FailuresKeepTheOldFileAndAMissingFolderIsMade)
{
    ScriptedHttpServer server({Reply(200, "new"), Reply(200, "new"), Reply(200, "new")});
    // A target that is a folder: the write fails and the answer says so.
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("taken")));
    EXPECT_EQ(DownloadPlain(server.Url(), dir_.filePath("taken")).wParam, 0u);
    // A folder that does not exist yet is made (a fresh data folder).
    EXPECT_EQ(DownloadPlain(server.Url(), dir_.filePath("no/such/dir/file")).wParam, 1u);
    EXPECT_EQ(ReadAll(dir_.filePath("no/such/dir/file")), "new");
    // Only web addresses are fetched.
    EXPECT_EQ(DownloadPlain(QStringLiteral("file:///etc/passwd"), target_).wParam, 0u);
    EXPECT_EQ(ReadAll(target_), "old");
    // Nobody listening.
    QTcpServer closed;
    // Listening and closing again yields a port that was free a moment ago, so the connection is
    // refused at once and no timeout has to run out.
    closed.listen(QHostAddress::LocalHost, 0);
    const QString url = QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort());
    closed.close();
    // The failure is logged with its reason, without the address's query.
    platform::SetDataDirForTesting(dir_.path());
    // The log folder is made under the temporary folder before the log file is named, so the log
    // can be read back from there.
    QDir(dir_.path()).mkpath(QStringLiteral("log"));
    ASSERT_TRUE(SetLogFileName(QStringLiteral("download.log")));
    // The level is kept because it outlives this test; it is put back at the end together with the
    // data folder.
    const int level = GetLogLevel();
    SetLogLevel(1);
    EXPECT_EQ(DownloadPlain(url + QStringLiteral("?token=secret"), target_).wParam, 0u);
    EXPECT_EQ(ReadAll(target_), "old");
    QFile log(GetLogFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    // The expected text stops before the closing bracket, so more detail may follow the reason.
    // The address in it is the one without "?token=secret".
    EXPECT_TRUE(text.contains("Download failed: " + url.toUtf8() + " (Couldn't connect to server")) << text.constData();
    EXPECT_FALSE(text.contains("secret"));
    SetLogLevel(level);
    platform::SetDataDirForTesting({});
}

TEST_F(UrlDownloaderTest, HelperVariantWritesTextUpToItsFirstNul)
{
    // The explicit size of 9 (4 + 1 + 4 bytes) keeps the part after the NUL, which a plain literal
    // would lose. This reply has no Content-Length and still succeeds, unlike in the plain
    // variant.
    ScriptedHttpServer server({Reply(200, QByteArray("text\0tail", 9), false), Reply(404, "gone")});
    downloader_.StartHttp(server.Url(), target_, 5, 0, &window_);
    ASSERT_TRUE(WaitFor([&] { return downloader_.Running() == 0; }));
    ASSERT_EQ(window_.answers.size(), 1u);
    EXPECT_EQ(window_.answers[0].wParam, 1u);
    EXPECT_EQ(ReadAll(target_), "text");

    downloader_.StartHttp(server.Url(), target_, 6, 0, &window_);
    ASSERT_TRUE(WaitFor([&] { return downloader_.Running() == 0; }));
    // The list is not cleared between the two downloads, so the second answer is the one at index
    // 1.
    ASSERT_EQ(window_.answers.size(), 2u);
    EXPECT_EQ(window_.answers[1].wParam, 0u);
    EXPECT_EQ(window_.answers[1].lParam, 6);
    EXPECT_EQ(ReadAll(target_), "text");
}

TEST_F(UrlDownloaderTest, TwoDownloadsOnOneObjectKeepTheirOwnParameters)
{
    ScriptedHttpServer server({Reply(200, "one"), Reply(200, "two")});
    const QString second = dir_.filePath("second");
    downloader_.StartWinInet(server.Url(), target_, 1, &window_);
    // Started before the first has been waited for, so both are under way on one object and must
    // not share a target or a tag.
    downloader_.StartWinInet(server.Url(), second, 2, &window_);
    ASSERT_TRUE(WaitFor([&] { return downloader_.Running() == 0; }));
    ASSERT_EQ(window_.answers.size(), 2u);
    std::set<platform::LPARAM> params;
    for (const Answer& a : window_.answers) {
        EXPECT_EQ(a.wParam, 1u);
        params.insert(a.lParam);
    }
    EXPECT_EQ(params, (std::set<platform::LPARAM>{1, 2}));
    // Which connection gets the first reply is not fixed, so the contents are compared as a set:
    // either file may hold "one".
    EXPECT_EQ(QSet<QByteArray>({ReadAll(target_), ReadAll(second)}), QSet<QByteArray>({"one", "two"}));
}

TEST_F(UrlDownloaderTest, ADestroyedWindowGetsNoAnswer)
{
    ScriptedHttpServer server({Reply(200, "body")});
    auto* gone = new AnswerWindow;
    downloader_.StartWinInet(server.Url(), target_, 3, gone);
    // The window goes away before any event has run for the download. The file must still be
    // written; only the answer has nowhere to go.
    delete gone;
    ASSERT_TRUE(WaitFor([&] { return downloader_.Running() == 0; }));
    EXPECT_EQ(ReadAll(target_), "body");
}

}  // namespace
