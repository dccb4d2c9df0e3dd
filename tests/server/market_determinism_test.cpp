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
#include <QThread>

#include <mutex>

#include "libs/marketdata/kdata_interface.h"
#include "libs/marketdata/login_server_list.h"

using namespace protocol::market;
using marketdata::RecordView;

namespace {

class DealerProcess {
public:
    explicit DealerProcess(const QString& dir) : dir_(dir) {}
    ~DealerProcess() { Kill(); }

    bool Start()
    {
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
        history_ = QJsonDocument::fromJson(f.readAll()).object().value("history").toInt();
        return history_ > 0;
    }
    void Kill()  // as kill -9
    {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished(10000);
    }
    int history() const { return history_; }

private:
    QString dir_;
    QProcess process_;
    int history_ = 0;
};

// Asks one history server for a request's bars and returns the bytes of the
// blocks it sent.
class BarFetcher : public marketdata::IKDataCallBack {
public:
    QByteArray Fetch(int port, const KLineRequest& r, const QString& cacheRoot)
    {
        auto lib = marketdata::MakeKDataInterface(ServerRole::kHistory, cacheRoot);
        lib_ = lib.get();
        request_ = r;
        lib->Init(this, marketdata::BuildLoginServerList(false, {{1, "127.0.0.1", port}}));
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 60000) {
            {
                std::lock_guard lock(mutex_);
                if (done_) break;
            }
            QThread::msleep(5);
        }
        lib->Exit();
        std::lock_guard lock(mutex_);
        return bytes_;
    }

    int OnServerState(RecordView r) override
    {
        const int32_t state = GetI32(r.data, 0);
        if (state == 1) lib_->Login("determinism");
        if (state == 3) lib_->ReqKLine(request_);
        return 0;
    }
    int OnKLine(RecordView r) override
    {
        std::lock_guard lock(mutex_);
        bytes_.append(reinterpret_cast<const char*>(r.data), static_cast<qsizetype>(r.size));
        done_ = GetU32(r.data, 12) < 4096;
        return 0;
    }
    int OnNotifyMarket(RecordView) override { return 0; }
    int OnMarket(RecordView, int) override { return 0; }
    int OnPriPriceFeed(RecordView) override { return 0; }
    int OnTick(RecordView) override { return 0; }
    int OnFinance(RecordView) override { return 0; }
    int OnDict(RecordView) override { return 0; }
    int OnUptrend(RecordView) override { return 0; }
    int OnServerTime(RecordView) override { return 0; }
    int OnBourseInfo(RecordView) override { return 0; }
    int OnBuySell(RecordView) override { return 0; }
    int OnSnapShotMarket(RecordView) override { return 0; }
    int OnLoginState(RecordView) override { return 0; }
    int OnSpreadInfo(RecordView) override { return 0; }
    int OnNotifyMarketState(RecordView) override { return 0; }
    int OnNotifySnapshot(RecordView) override { return 0; }
    int OnPastDictNotify(RecordView) override { return 0; }
    int OnNominalPrice(RecordView) override { return 0; }
    int OnFairPrice(RecordView) override { return 0; }
    int OnJiesuanPrice(RecordView) override { return 0; }
    int OnDataSrcState(RecordView) override { return 0; }
    int OnNetFlow(RecordView) override { return 0; }
    int OnPackageNum(RecordView) override { return 0; }
    int OnSessionInfo(RecordView) override { return 0; }

private:
    marketdata::IKDataInterface* lib_ = nullptr;
    KLineRequest request_;
    std::mutex mutex_;
    QByteArray bytes_;
    bool done_ = false;
};

}  // namespace

TEST(MarketDeterminism, TwoDealersAndARestartGiveTheSameBytes)
{
    QTemporaryDir a, b, cache;
    DealerProcess first(a.path()), second(b.path());
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(second.Start());
    // A range that lies in the past: hours of minute bars and days of day bars.
    const uint32_t start = 1796000000;  // 2026-11-29
    for (const KLineRequest& r : {KLineRequest{1, 0, CodeIdFromString("101"), start, -600, 35, 0},
                                  KLineRequest{2, 0, CodeIdFromString("1001"), start, -40, 5, 0}}) {
        const QByteArray one = BarFetcher().Fetch(first.history(), r, cache.path());
        ASSERT_GT(one.size(), 16);
        EXPECT_EQ(one, BarFetcher().Fetch(second.history(), r, cache.path()));
        first.Kill();
        ASSERT_TRUE(first.Start());
        EXPECT_EQ(one, BarFetcher().Fetch(first.history(), r, cache.path()));
    }
}
