#pragma once
// The HTTPS front of the web services and of the admin interface: an
// event-driven listener on its own thread that does the TLS handshake and
// reads each request head under one deadline, caps the head's size and its
// header count (431), keep-alive requests per connection and connections per
// peer. A newcomer is let in or refused before its handshake; a full front
// closes one of a network (then an address) holding at least two more than
// the newcomer's, or any when the newcomer's holds none, the one that got
// least far (keeping `ownHostSlots` for the dealer's own host). Only then does it hand the request to the HTTP server
// behind it (on a socket in the dealer's own folder), so clients that
// trickle bytes hold no worker thread; past what that server serves at once,
// requests wait here and the network with fewest under way goes first. It
// writes the one log line of each refused request.

#include <QSslConfiguration>
#include <QString>
#include <QThread>

#include "server/web/web_limits.h"

namespace dealer::web {

class WebFrontWorker;

class WebFront {
public:
    // `name` names it in log lines; `backendPath` is the local socket of the
    // HTTP server behind, which serves `backendThreads` requests at once.
    WebFront(const char* name, const QSslConfiguration& tls, const QString& backendPath, const WebLimits& limits,
             int backendThreads, int ownHostSlots = 0);
    ~WebFront();
    WebFront(const WebFront&) = delete;
    WebFront& operator=(const WebFront&) = delete;

    // Listens on loopback (port 0: the system's choice).
    bool Listen(quint16 port, QString* error);
    quint16 port() const { return port_; }
    int liveConnections() const;

private:
    QThread thread_;
    WebFrontWorker* worker_ = nullptr;
    quint16 port_ = 0;
};

}  // namespace dealer::web
