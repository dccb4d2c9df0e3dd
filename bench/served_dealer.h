#pragma once
// A dealer core and all its servers on ephemeral loopback ports, the servers
// running on a thread of their own so the benchmark's thread can drive
// blocking clients; one account. Started by Start(), stopped on destruction.

#include <QObject>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <memory>

#include "server/dealer_server.h"
#include "server/dealing_core.h"
#include "server/password_hash.h"

namespace bench {

// The shipped products, the test-minimum password cost, the data in dir;
// `clock`: the core's time (the real time when empty).
inline dealer::DealerCore::Options DealerOptions(const QTemporaryDir& dir, std::function<int64_t()> clock = {},
                                                 dealer::ScryptCost cost = dealer::kTestScryptCost)
{
    dealer::DealerCore::Options o;
    o.dataDir = dir.path();
    o.productsPath = QStringLiteral(TRADER_DEALER_PRODUCTS);
    o.scryptCost = cost;
    if (clock) o.clock = std::move(clock);
    return o;
}

struct ServedDealer {
    QTemporaryDir dir;
    std::unique_ptr<dealer::DealerCore> core;
    dealer::DealerServer* server = nullptr;
    uint32_t account = 0;
    QByteArray password;
    QString error;

    bool Start(double balance, std::function<int64_t()> clock = {}, dealer::ScryptCost cost = dealer::kTestScryptCost,
               dealer::DealerLimits limits = {})
    {
        core = std::make_unique<dealer::DealerCore>(DealerOptions(dir, std::move(clock), cost));
        if (!core->Open(&error) || !core->CreateAccount({}, balance, &account, &password, &error)) return false;
        anchor_.moveToThread(&thread_);
        thread_.start();
        bool started = false;
        QMetaObject::invokeMethod(&anchor_, [&] {
            server = new dealer::DealerServer(*core, limits);
            started = server->Start(dir.path(), dealer::DealerPorts::Ephemeral(), &error);
        }, Qt::BlockingQueuedConnection);
        return started;
    }

    ~ServedDealer()
    {
        if (!thread_.isRunning()) return;
        QThread* self = QThread::currentThread();
        QMetaObject::invokeMethod(&anchor_, [&] {
            delete server;
            anchor_.moveToThread(self);
        }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }

    QString certificate() const { return dir.filePath(QStringLiteral("secrets/tls_cert.pem")); }

private:
    QThread thread_;
    QObject anchor_;
};

}  // namespace bench
