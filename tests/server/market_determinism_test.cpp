// History from two dealer processes, and from one killed and started again,
// is the same to the byte.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "libs/protocol/market_records.h"
#include "tools/trader-probe/probe_market.h"

using namespace protocol::market;

namespace {

// Runs the installed trader-dealer as a child process on one data folder. Start and Kill can
// alternate on the same object: the folder stays, so a restarted dealer finds what the killed one
// left there.
class DealerProcess {
public:
    explicit DealerProcess(const QString& dir) : dir_(dir) {}
    ~DealerProcess() { Kill(); }

    bool Start()
    {
        // A killed dealer leaves its ports.json behind; without this the wait below could accept
        // the old file and its old port.
        QFile::remove(dir_ + "/ports.json");
        process_.start(QStringLiteral(TRADER_INSTALL_TREE "/trader-dealer"), {"--data", dir_, "--ports", "0"});
        if (!process_.waitForStarted(10000)) return false;
        QElapsedTimer t;
        t.start();
        while (!process_.readAllStandardOutput().contains("ready") || !QFile::exists(dir_ + "/ports.json")) {
            if (t.elapsed() > 30000 || process_.state() == QProcess::NotRunning) return false;
            process_.waitForReadyRead(100);
        }
        QFile f(dir_ + "/ports.json");
        f.open(QIODevice::ReadOnly);
        // A file that does not parse or has no "history" number gives 0, which Start reports as
        // failure.
        history_ = QJsonDocument::fromJson(f.readAll()).object().value("history").toInt();
        return history_ > 0;
    }
    void Kill()  // as kill -9
    {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        // Waits for the exit, since QProcess refuses to start again while its process still runs.
        process_.waitForFinished(10000);
    }
    int history() const { return history_; }

private:
    QString dir_;
    QProcess process_;
    int history_ = 0;
};

// The bytes of every bar block one history server sent for a request.
QByteArray FetchBarBytes(int port, const KLineRequest& r, const QString& cacheRoot)
{
    const probe::FetchedBars fetched = probe::FetchBars(port, r, cacheRoot, 60000);
    EXPECT_TRUE(fetched.error.isEmpty()) << fetched.error.toStdString();
    QByteArray bytes;
    for (const QByteArray& block : fetched.blocks) bytes += block;
    return bytes;
}

}  // namespace

TEST(MarketDeterminism, TwoDealersAndARestartGiveTheSameBytes)
{
    // Declared before the dealers, so destroyed after them: both processes are dead before their
    // folders are removed.
    QTemporaryDir a, b, cache;
    DealerProcess first(a.path()), second(b.path());
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(second.Start());
    // A range that lies in the past: hours of minute bars and days of day bars.
    const uint32_t start = 1796000000;  // 2026-11-29
    // Negative counts reach back from start: 600 minute bars are ten hours of trading.
    for (const KLineRequest& r : {KLineRequest{1, 0, CodeIdFromString("101"), start, -600, 35, 0},
                                  KLineRequest{2, 0, CodeIdFromString("1001"), start, -40, 5, 0}}) {
        const QByteArray one = FetchBarBytes(first.history(), r, cache.path());
        // Two empty answers would compare equal, so the first must hold data.
        ASSERT_GT(one.size(), 16);
        EXPECT_EQ(one, FetchBarBytes(second.history(), r, cache.path()));
        first.Kill();
        ASSERT_TRUE(first.Start());
        // Start has read ports.json again, so history() is the new process's port.
        EXPECT_EQ(one, FetchBarBytes(first.history(), r, cache.path()));
    }
}
