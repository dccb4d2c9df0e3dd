#pragma once
// A loopback proxy for the gateway's tests: SOCKS5 (with user and password)
// or HTTP CONNECT, relaying bytes to the target the client names.
#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <vector>

class TestProxy : public QTcpServer {
public:
    enum class Kind { kSocks5, kHttp };
    explicit TestProxy(Kind kind) : kind_(kind) {}

    QString seenUser;
    QString seenTarget;  // "host:port" the client asked for

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    struct Link {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> target;
        QByteArray pending;
        int stage = 0;
    };
    void OnClientData(Link* link);
    void OpenTarget(Link* link, const QString& host, quint16 port);

    Kind kind_;
    std::vector<std::unique_ptr<Link>> links_;
};
