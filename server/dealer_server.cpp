#include "server/dealer_server.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include "platform/app_paths.h"
#include "server/dealer_secrets.h"

namespace dealer {

DealerServer::DealerServer(DealerCore& core, QObject* parent) : QObject(parent), core_(core) {}

DealerServer::~DealerServer() { core_.SetEventSink(nullptr); }

bool DealerServer::Start(const QString& dataDir, const DealerPorts& ports, QString* error)
{
    if (!EnsureSecrets(dataDir, error)) return false;
    const DealerSecrets secrets = SecretsIn(dataDir);
    QSslConfiguration tls;
    if (!TlsListener::MakeConfiguration(secrets.tlsKeyPath, secrets.tlsCertPath, &tls, error)) return false;
    trade_ = std::make_unique<TradeServer>(core_, tls);
    message_ = std::make_unique<MessageServer>(core_, tls);
    // Batches committed on this thread go out at once, in order; those of
    // other threads (an admin, a test) are queued to it.
    core_.SetEventSink([this](const DealerEvents& events) {
        auto deliver = [this, events] {
            if (trade_) trade_->Deliver(events);
            if (message_) message_->Deliver(events);
        };
        if (QThread::currentThread() == thread()) deliver();
        else QMetaObject::invokeMethod(this, deliver, Qt::QueuedConnection);
    });
    if (!trade_->Listen(ports.trade, error) || !message_->Listen(ports.message, error)) return false;
    const QString path = platform::JoinPath(dataDir, QStringLiteral("ports.json"));
    if (!platform::WriteFileAtomically(path, PortsJson(this->ports()))) {
        *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}

DealerPorts DealerServer::ports() const
{
    DealerPorts p;
    p.trade = trade_ ? trade_->port() : 0;
    p.message = message_ ? message_->port() : 0;
    return p;
}

QByteArray DealerServer::PortsJson(const DealerPorts& ports)
{
    QJsonObject o;
    o.insert(QStringLiteral("trade"), ports.trade);
    o.insert(QStringLiteral("message"), ports.message);
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

bool DealerServer::ReadPortsJson(const QString& dataDir, DealerPorts* out)
{
    QFile f(platform::JoinPath(dataDir, QStringLiteral("ports.json")));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    const int trade = o.value(QStringLiteral("trade")).toInt(-1);
    const int message = o.value(QStringLiteral("message")).toInt(-1);
    if (trade <= 0 || trade > 65535 || message <= 0 || message > 65535) return false;
    out->trade = static_cast<quint16>(trade);
    out->message = static_cast<quint16>(message);
    return true;
}

}  // namespace dealer
