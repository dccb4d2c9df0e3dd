#include "server/tls_listener.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>

#include <memory>

#include "server/connection_eviction.h"

namespace dealer {

TlsListener::TlsListener(const QSslConfiguration& config, int maxConnections, QObject* parent)
    : QTcpServer(parent), config_(config), maxConnections_(maxConnections)
{
    setListenBacklogSize(kListenBacklog);
}

bool TlsListener::MakeConfiguration(const QString& keyPath, const QString& certPath, QSslConfiguration* out,
                                    QString* error)
{
    QFile keyFile(keyPath), certFile(certPath);
    if (!keyFile.open(QIODevice::ReadOnly) || !certFile.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the TLS key or certificate");
        return false;
    }
    const QSslKey key(keyFile.readAll(), QSsl::Rsa, QSsl::Pem);
    const QList<QSslCertificate> certs = QSslCertificate::fromData(certFile.readAll(), QSsl::Pem);
    if (key.isNull() || certs.isEmpty()) {
        *error = QStringLiteral("the TLS key or certificate is damaged");
        return false;
    }
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setPrivateKey(key);
    config.setLocalCertificate(certs.first());
    config.setProtocol(QSsl::TlsV1_2OrLater);
    config.setPeerVerifyMode(QSslSocket::VerifyNone);  // clients log in with a password
    *out = config;
    return true;
}

void TlsListener::incomingConnection(qintptr descriptor)
{
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    if (live_ >= maxConnections_ && !(makeRoom_ && makeRoom_())) {
        int dropped = 0;
        if (refusals_.Allow("full", &dropped))
            qInfo("dealer: port %d refuses a connection: %d open already (%d more refused since the last line)",
                  serverPort(), live_, dropped);
        socket->abort();
        socket->deleteLater();
        return;
    }
    ++live_;
    auto counted = std::make_shared<bool>(true);
    auto release = [this, counted] {
        if (!*counted) return;
        *counted = false;
        --live_;
    };
    connect(socket, &QAbstractSocket::stateChanged, this, [release](QAbstractSocket::SocketState state) {
        if (state != QAbstractSocket::ConnectedState) release();
    });
    connect(socket, &QObject::destroyed, this, release);
    socket->setSslConfiguration(config_);
    socket->startServerEncryption();
    emit connectionStarted(socket);
}

}  // namespace dealer
