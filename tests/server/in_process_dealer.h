#pragma once
// The dealer's servers running in-process on a thread of their own (the test
// thread drives blocking clients), around a core the test calls directly.

#include <gtest/gtest.h>

#include <QThread>

#include <memory>
#include <string>

#include "server/dealer_server.h"
#include "tests/server/dealer_fixture.h"

class QJsonObject;
namespace httplib {
class Result;
class SSLClient;
}  // namespace httplib

namespace dealer::test {

class InProcessDealer : public DealerFixture {
protected:
    void SetUp() override
    {
        DealerFixture::SetUp();
        thread_.start();
        anchor_.moveToThread(&thread_);
        StartServer(Limits());
    }

    // The listeners' limits: the shipped ones unless a test scales them down.
    virtual DealerLimits Limits() { return {}; }

    // Stops the servers (when running) and starts them again with `limits`.
    void StartServer(const DealerLimits& limits)
    {
        bool ok = false;
        QString error;
        OnServerThread([&] {
            delete server_;
            server_ = new DealerServer(*core_, limits);
            ok = server_->Start(dir_.path(), DealerPorts::Ephemeral(), &error);
        });
        ASSERT_TRUE(ok) << error.toStdString();
        ports_ = server_->ports();
    }

    void TearDown() override
    {
        QThread* self = QThread::currentThread();
        OnServerThread([&] {
            delete server_;
            anchor_.moveToThread(self);
        });
        thread_.quit();
        thread_.wait();
    }

    template <class F>
    void OnServerThread(F f)
    {
        QMetaObject::invokeMethod(&anchor_, f, Qt::BlockingQueuedConnection);
    }

    int LiveConnections()
    {
        int n = 0;
        OnServerThread([&] { n = server_->trade()->liveConnections() + server_->message()->liveConnections(); });
        return n;
    }

    QString certificate() const { return dir_.filePath(QStringLiteral("secrets/tls_cert.pem")); }

    // Defined in in_process_dealer.cpp, for the programs that link the HTTPS client.
    // A client of one of the dealer's HTTPS ports that checks the dealer's certificate.
    std::unique_ptr<httplib::SSLClient> Client(quint16 port);
    // POST /admin/<action> with the JSON body, under the bearer token when one is given.
    httplib::Result AdminCall(const std::string& action, const QJsonObject& body, const std::string& token);
    QString account() const { return QString::number(account_); }
    QString password() const { return QString::fromUtf8(password_); }

    QThread thread_;
    QObject anchor_;
    DealerServer* server_ = nullptr;
    DealerPorts ports_;
};

}  // namespace dealer::test
