#pragma once
// The dealer's servers on loopback around one dealing core: the trade and the
// message server over TLS, the quote and history servers in the clear, the web
// services and the admin interface over HTTPS. Ports 0 are chosen by the system; ports.json in
// the data folder names the ones in use.

#include <QObject>

#include <memory>

#include "server/dealer_limits.h"
#include "server/dealing_core.h"
#include "server/market/history_server.h"
#include "server/market/market_feeds.h"
#include "server/market/quote_server.h"
#include "server/message_server.h"
#include "server/trade_server.h"
#include "server/web/web_services.h"

namespace dealer {

struct DealerPorts {
    quint16 trade = 17001;
    quint16 message = 17002;
    quint16 quote = 17003;
    quint16 history = 17004;
    quint16 web = 17080;
    quint16 admin = 17090;  // loopback only

    // Every listener on a port the system chooses (tests, --ports 0): one
    // place, so a listener added later is never left on its fixed port.
    static DealerPorts Ephemeral() { return {0, 0, 0, 0, 0, 0}; }
};

class DealerServer : public QObject {
    Q_OBJECT
public:
    explicit DealerServer(DealerCore& core, DealerLimits limits = {}, QObject* parent = nullptr);
    ~DealerServer() override;

    // Makes the secrets when missing, listens and writes <data>/ports.json.
    bool Start(const QString& dataDir, const DealerPorts& ports, QString* error);

    DealerPorts ports() const;
    TradeServer* trade() { return trade_.get(); }
    MessageServer* message() { return message_.get(); }
    market::QuoteServer* quote() { return quote_.get(); }
    market::HistoryServer* history() { return history_.get(); }
    web::WebServices* web() { return web_.get(); }

    static QByteArray PortsJson(const DealerPorts& ports);
    static bool ReadPortsJson(const QString& dataDir, DealerPorts* out);

private:
    DealerCore& core_;
    DealerLimits limits_;
    std::unique_ptr<TradeServer> trade_;
    std::unique_ptr<MessageServer> message_;
    std::unique_ptr<market::MarketFeeds> feeds_;
    std::unique_ptr<market::QuoteServer> quote_;
    std::unique_ptr<market::HistoryServer> history_;
    std::unique_ptr<web::WebServices> web_;
};

}  // namespace dealer
