#pragma once
// The message server: a terminal logs in with the token of its web session
// and then receives the notices pushed to everyone and the private messages
// of its account. A connection that has not logged in by the login deadline
// is closed (the terminal connects again, with its web token by then).

#include <QObject>
#include <QPointer>

#include <vector>

#include "server/dealer_limits.h"
#include "server/dealing_core.h"
#include "server/framed_connection.h"
#include "server/tls_listener.h"

namespace dealer {

class MessageServer : public QObject {
    Q_OBJECT
public:
    MessageServer(DealerCore& core, const QSslConfiguration& tls, const DealerLimits& limits = {},
                  QObject* parent = nullptr);

    bool Listen(quint16 port, QString* error);
    quint16 port() const { return listener_.serverPort(); }
    int liveConnections() const { return listener_.liveConnections(); }

    // Type 1: a notice (its JSON) to every logged-in terminal.
    void PushNotice(const QString& json);
    // Type 2: a private message to the sessions of one account.
    void PushPrivateMessage(uint32_t accountId, const QString& text);

    void Deliver(const DealerEvents& events);

private:
    void OnFrame(FramedConnection* c, const protocol::Frame& f);

    DealerCore& core_;
    TlsListener listener_;
    std::vector<QPointer<FramedConnection>> sessions_;
};

}  // namespace dealer
