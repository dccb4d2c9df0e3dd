/*
 * Brings up the dealer's servers around one core and records their ports in ports.json, where
 * ReadPortsJson finds them. Start goes in a fixed order: secrets, TLS, trade and message servers,
 * market feeds with the quote and history servers, then the web services, which use the ports and
 * pointers of the earlier ones. Committed events flow from the core through a sink to the trade
 * and message servers on this object's thread. The destructor stops the web services first, since
 * they act on the rest.
 */
#include "server/dealer_server.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include "platform/app_paths.h"
#include "server/dealer_secrets.h"

namespace dealer {

DealerServer::DealerServer(DealerCore& core, DealerLimits limits, QObject* parent)
    : QObject(parent), core_(core), limits_(limits)
{
}

DealerServer::~DealerServer()
{
    // The web threads act on the core: they stop before the sink goes.
    if (web_) web_->Stop();
    // The sink captures this object, so the core drops it before the servers it delivers to are
    // destroyed.
    core_.SetEventSink(nullptr);
    // The market servers read the feeds until they are gone.
    quote_.reset();
    history_.reset();
}

// Returns false at the first failure; servers made up to then stay in place until the destructor.
bool DealerServer::Start(const QString& dataDir, const DealerPorts& ports, QString* error)
{
    if (!EnsureSecrets(dataDir, error)) return false;
    const DealerSecrets secrets = SecretsIn(dataDir);
    QSslConfiguration tls;
    if (!TlsListener::MakeConfiguration(secrets.tlsKeyPath, secrets.tlsCertPath, &tls, error)) return false;
    trade_ = std::make_unique<TradeServer>(core_, tls, limits_);
    message_ = std::make_unique<MessageServer>(core_, tls, limits_);
    // Batches committed on this thread go out at once, in order; those of
    // other threads (an admin, a test) are queued to it.
    core_.SetEventSink([this](const DealerEvents& events) {
        // The batch is copied, because a queued delivery runs after the caller's reference may be
        // gone. Qt drops deliveries still queued when this object is destroyed.
        auto deliver = [this, events] {
            if (trade_) trade_->Deliver(events);
            if (message_) message_->Deliver(events);
        };
        if (QThread::currentThread() == thread()) deliver();
        else QMetaObject::invokeMethod(this, deliver, Qt::QueuedConnection);
    });
    // The sink is already set, so events from the first clients are delivered.
    if (!trade_->Listen(ports.trade, error) || !message_->Listen(ports.message, error)) return false;
    feeds_ = std::make_unique<market::MarketFeeds>(core_.products(), core_.prices(),
                                                   platform::JoinPath(dataDir, QStringLiteral("bar-summaries")),
                                                   static_cast<std::size_t>(limits_.historyMinuteBytes));
    const auto clock = [this] { return core_.Now(); };
    const market::MarketLimits marketLimits{limits_.connectionsPerListener, limits_.loginDeadlineMs, limits_.idleMs,
                                            limits_.marketConnectionsPerName, limits_.marketEvictQuietMs,
                                            limits_.marketConnectionsPerPrefix};
    quote_ = std::make_unique<market::QuoteServer>(*feeds_, clock, market::QuoteServer::Options{}, marketLimits);
    history_ = std::make_unique<market::HistoryServer>(
        *feeds_, clock, marketLimits,
        market::HistoryWork{limits_.historyInFlight, limits_.historyInFlightPerPrefix, limits_.historyQueued,
                            limits_.historyRunningPerConnection});
    if (!quote_->Listen(ports.quote, error) || !history_->Listen(ports.history, error)) return false;
    web_ = std::make_unique<web::WebServices>(core_, limits_.web);
    // Raw pointers are enough: the destructor stops the web services before it resets these
    // servers.
    web_->SetMarketDrop([quote = quote_.get(), history = history_.get()](int seconds) {
        quote->DropAndRefuse(seconds);
        history->DropAndRefuse(seconds);
    });
    web_->SetMarketFeeds(feeds_.get());
    // Comes after the Listen calls, so the ports are those of servers already listening.
    web_->SetListedServers(trade_->port(), quote_->port(), history_->port());
    if (!web_->Start(dataDir, ports.web, ports.admin, error)) return false;
    const QString path = platform::JoinPath(dataDir, QStringLiteral("ports.json"));
    // Written last, so this start's ports are published only once the listeners are up. The method
    // is called through this because the parameter ports hides it.
    if (!platform::WriteFileAtomically(path, PortsJson(this->ports()))) {
        *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}

// A server not made yet reports port 0.
DealerPorts DealerServer::ports() const
{
    DealerPorts p;
    p.trade = trade_ ? trade_->port() : 0;
    p.message = message_ ? message_->port() : 0;
    p.quote = quote_ ? quote_->port() : 0;
    p.history = history_ ? history_->port() : 0;
    p.web = web_ ? web_->webPort() : 0;
    p.admin = web_ ? web_->adminPort() : 0;
    return p;
}

QByteArray DealerServer::PortsJson(const DealerPorts& ports)
{
    QJsonObject o;
    o.insert(QStringLiteral("trade"), ports.trade);
    o.insert(QStringLiteral("message"), ports.message);
    o.insert(QStringLiteral("quote"), ports.quote);
    o.insert(QStringLiteral("history"), ports.history);
    o.insert(QStringLiteral("web"), ports.web);
    o.insert(QStringLiteral("admin"), ports.admin);
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

bool DealerServer::ReadPortsJson(const QString& dataDir, DealerPorts* out)
{
    QFile f(platform::JoinPath(dataDir, QStringLiteral("ports.json")));
    if (!f.open(QIODevice::ReadOnly)) return false;
    // Broken JSON gives an empty object, so it fails the range check below like a missing key.
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    const int trade = o.value(QStringLiteral("trade")).toInt(-1);
    const int message = o.value(QStringLiteral("message")).toInt(-1);
    // Both ports are required, and out is left untouched when either is bad.
    if (trade <= 0 || trade > 65535 || message <= 0 || message > 65535) return false;
    out->trade = static_cast<quint16>(trade);
    out->message = static_cast<quint16>(message);
    // Written by every dealer that serves market data.
    const int quote = o.value(QStringLiteral("quote")).toInt(0);
    const int history = o.value(QStringLiteral("history")).toInt(0);
    // The other ports are optional: a quote of 70000 or a missing one becomes 0 and the read still
    // succeeds.
    out->quote = quote > 0 && quote <= 65535 ? static_cast<quint16>(quote) : 0;
    out->history = history > 0 && history <= 65535 ? static_cast<quint16>(history) : 0;
    // Older files name no web listeners.
    const int web = o.value(QStringLiteral("web")).toInt(0);
    const int admin = o.value(QStringLiteral("admin")).toInt(0);
    out->web = web > 0 && web <= 65535 ? static_cast<quint16>(web) : 0;
    out->admin = admin > 0 && admin <= 65535 ? static_cast<quint16>(admin) : 0;
    return true;
}

}  // namespace dealer
