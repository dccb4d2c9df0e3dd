#pragma once
// The trade server: logs terminals in, sends the login bundle and the paged
// lists, takes their trade requests to the dealing core and tells every
// session of an account what the core did, in the core's order.

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <set>
#include <vector>

#include "libs/protocol/command_bodies.h"
#include "server/dealer_limits.h"
#include "server/dealing_core.h"
#include "server/framed_connection.h"
#include "server/tls_listener.h"

namespace dealer {

class TradeServer : public QObject {
    Q_OBJECT
public:
    TradeServer(DealerCore& core, const QSslConfiguration& tls, const DealerLimits& limits = {},
                QObject* parent = nullptr);

    bool Listen(quint16 port, QString* error);
    quint16 port() const { return listener_.serverPort(); }
    int liveConnections() const { return listener_.liveConnections(); }
    int loginsInProgress() const { return gate_.inProgress(); }

    // The core's committed batches (from the dealer server's sink).
    void Deliver(const DealerEvents& events);

    // Records per page of each list.
    static constexpr uint32_t kSymbolPage = 16;
    static constexpr uint32_t kRowPage = 100;

private:
    void OnConnection(QSslSocket* socket);
    void OnFrame(FramedConnection* c, const protocol::Frame& f);
    void OnLogin(FramedConnection* c, const protocol::Frame& f);
    void SendLoginBundle(FramedConnection* c, uint32_t seq);
    void SendListPage(FramedConnection* c, const protocol::Frame& f);
    void OnTradeRequest(FramedConnection* c, const protocol::Frame& f);
    void SendEvent(FramedConnection* c, const DealerEvent& e);
    void SendFailure(FramedConnection* c, uint16_t code, uint32_t seq, uint32_t id, int32_t result);
    template <class T>
    bool Decode(FramedConnection* c, const protocol::Frame& f, T* out);

    DealerCore& core_;
    DealerLimits limits_;
    TlsListener listener_;
    LoginGate gate_;
    std::vector<QPointer<FramedConnection>> sessions_;
    // Connections whose login names no account: answered without a check.
    std::set<const QObject*> unchecked_;
    // Logins waiting with no check of theirs running, oldest first.
    std::deque<QPointer<FramedConnection>> waitingLogins_;
    FramedConnection* requester_ = nullptr;  // the session whose request is being handled
    QTimer triggers_;
};

}  // namespace dealer
