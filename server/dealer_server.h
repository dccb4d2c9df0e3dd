#pragma once
// The dealer's servers on loopback around one dealing core: the trade and the
// message server over TLS. Ports 0 are chosen by the system; ports.json in
// the data folder names the ones in use.

#include <QObject>

#include <memory>

#include "server/dealing_core.h"
#include "server/message_server.h"
#include "server/trade_server.h"

namespace dealer {

struct DealerPorts {
    quint16 trade = 17001;
    quint16 message = 17002;
};

class DealerServer : public QObject {
    Q_OBJECT
public:
    explicit DealerServer(DealerCore& core, QObject* parent = nullptr);
    ~DealerServer() override;

    // Makes the secrets when missing, listens and writes <data>/ports.json.
    bool Start(const QString& dataDir, const DealerPorts& ports, QString* error);

    DealerPorts ports() const;
    TradeServer* trade() { return trade_.get(); }
    MessageServer* message() { return message_.get(); }

    static QByteArray PortsJson(const DealerPorts& ports);
    static bool ReadPortsJson(const QString& dataDir, DealerPorts* out);

private:
    DealerCore& core_;
    std::unique_ptr<TradeServer> trade_;
    std::unique_ptr<MessageServer> message_;
};

}  // namespace dealer
