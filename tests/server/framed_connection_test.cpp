// One framed connection over a loopback socket in the clear: its close when
// the peer does not read, and the log lines of a full listener's evictions.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <mutex>
#include <vector>

#include "server/framed_connection.h"

namespace dealer::test {
namespace {

// Dealer-side connections and their peers, accepted on loopback.
class FramedConnectionTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server_.listen(QHostAddress::LocalHost, 0)); }

    // A connection on the dealer's side; its peer reads at most `peerReads` bytes.
    FramedConnection* Open(const char* name, qint64 peerReads = 0)
    {
        auto peer = std::make_unique<QTcpSocket>();
        if (peerReads > 0) peer->setReadBufferSize(peerReads);
        peer->connectToHost(QHostAddress::LocalHost, server_.serverPort());
        if (!server_.waitForNewConnection(5000) || !peer->waitForConnected(5000)) return nullptr;
        peers_.push_back(std::move(peer));
        return new FramedConnection(server_.nextPendingConnection(), name, 0, 60'000, nullptr);
    }

    QTcpServer server_;
    std::vector<std::unique_ptr<QTcpSocket>> peers_;
};

TEST_F(FramedConnectionTest, ACloseIsOverInBoundedTimeThoughThePeerNeverReads)
{
    QPointer<FramedConnection> c = Open("close-test", 1024);
    ASSERT_TRUE(c);
    bool closed = false;
    QObject::connect(c.data(), &FramedConnection::closed, [&] { closed = true; });
    // More than the system's buffers take: the rest stays queued.
    const QByteArray body(1000 * 1024, 'x');
    for (int i = 0; i < 15; ++i) c->Send(0x7001, static_cast<uint32_t>(i), body);
    ASSERT_GT(c->bytesToWrite(), 0);
    QElapsedTimer t;
    t.start();
    c->Close(QStringLiteral("test"));
    while (!closed && t.elapsed() < FramedConnection::kCloseWriteMs + 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(closed);
    EXPECT_GE(t.elapsed(), FramedConnection::kCloseWriteMs / 2) << "the peer had its time to read";
    for (int i = 0; i < 100 && c; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(c.isNull()) << "the object is gone";
}

std::mutex capturedMutex;
QStringList* captured = nullptr;

void Capture(QtMsgType, const QMessageLogContext&, const QString& text)
{
    std::lock_guard lock(capturedMutex);
    if (captured) captured->append(text);
}

// Logged-in clients a full listener drops one after another write a line a
// second between them, with the count left out, as refusals do.
TEST_F(FramedConnectionTest, EvictionsOfLoggedInClientsWriteALineASecond)
{
    // The limiter is the process's: a name of this run's own, so a repeated
    // run's line of the same second does not hold this one back.
    static std::deque<std::string> names;
    names.push_back("evict-test-" + std::to_string(names.size()));
    std::vector<QPointer<FramedConnection>> connections;
    for (int i = 0; i < 12; ++i) {
        FramedConnection* c = Open(names.back().c_str());
        ASSERT_TRUE(c);
        c->MarkLoggedIn();
        connections.emplace_back(c);
    }
    QStringList lines;
    {
        std::lock_guard lock(capturedMutex);
        captured = &lines;
    }
    const QtMessageHandler old = qInstallMessageHandler(Capture);
    QElapsedTimer t;
    t.start();
    int dropped = 0;
    while (FramedConnection::DropLeastProgress(connections, 0)) ++dropped;
    const qint64 ms = t.elapsed();
    qInstallMessageHandler(old);
    {
        std::lock_guard lock(capturedMutex);
        captured = nullptr;
    }
    EXPECT_EQ(dropped, 12);
    const auto evictions = std::count_if(lines.begin(), lines.end(), [](const QString& l) {
        return l.contains(QLatin1String("evict-test")) && l.contains(QLatin1String("while the listener is full"));
    });
    EXPECT_GE(evictions, 1);
    EXPECT_LE(evictions, ms / 1000 + 1) << lines.join(QLatin1Char('\n')).toStdString();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace dealer::test
