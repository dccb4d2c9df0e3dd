#pragma once
// A demo dealer for benchmarks: a core on a temporary folder and its servers
// on a thread of their own (the benchmark drives blocking clients), with one
// account.

#include <QObject>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <memory>

#include "server/dealer_server.h"
#include "server/dealing_core.h"
#include "tools/trader-probe/probe_client.h"

namespace bench {

class DealerOnThread {
public:
    explicit DealerOnThread(dealer::ScryptCost cost = dealer::kTestScryptCost, dealer::DealerLimits limits = {})
    {
        dealer::DealerCore::Options o;
        o.dataDir = dir_.path();
        o.productsPath = QStringLiteral(TRADER_DEALER_PRODUCTS_FILE);
        o.scryptCost = cost;
        o.clock = [] { return int64_t{1797386400}; };  // a Wednesday, markets open
        core_ = std::make_unique<dealer::DealerCore>(o);
        if (!core_->Open(&error_) || !core_->CreateAccount({}, 1e9, &account_, &password_, &error_)) return;
        anchor_.moveToThread(&thread_);
        thread_.start();
        QMetaObject::invokeMethod(&anchor_, [&] {
            server_ = new dealer::DealerServer(*core_, limits);
            started_ = server_->Start(dir_.path(), dealer::DealerPorts::Ephemeral(), &error_);
        }, Qt::BlockingQueuedConnection);
    }

    ~DealerOnThread()
    {
        if (!thread_.isRunning()) return;
        QThread* self = QThread::currentThread();
        QMetaObject::invokeMethod(&anchor_, [&] {
            delete server_;
            anchor_.moveToThread(self);
        }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }

    bool started() const { return started_; }
    const QString& error() const { return error_; }
    dealer::DealerCore& core() { return *core_; }
    dealer::DealerPorts ports() const { return server_->ports(); }
    QString certificate() const { return dir_.filePath(QStringLiteral("secrets/tls_cert.pem")); }
    QString account() const { return QString::number(account_); }
    QString password() const { return QString::fromUtf8(password_); }

private:
    QTemporaryDir dir_;
    std::unique_ptr<dealer::DealerCore> core_;
    QThread thread_;
    QObject anchor_;
    dealer::DealerServer* server_ = nullptr;
    bool started_ = false;
    QString error_;
    uint32_t account_ = 0;
    QByteArray password_;
};

// One market order, then its close, each iteration: a round trip with its commit.
inline void OrderRoundTrips(benchmark::State& state, probe::ProbeClient& client)
{
    uint32_t open = 0;
    for (auto _ : state) {
        const auto a = open ? client.Close(open) : client.Buy(QStringLiteral("XAUUSD"), 0.01);
        if (!a || a->result != 0) {
            state.SkipWithError("an order failed");
            break;
        }
        open = open ? 0 : a->position.posid;
    }
}

}  // namespace bench
