#pragma once
// Clients that hold places on the dealer's web or admin front, for the
// dealer's load test and its benchmark: a holder binds a loopback address,
// finishes its TLS handshake, then holds the connection idle or loops
// kept-alive requests on it, and comes straight back when the dealer closes
// it or refuses it.

#include <QHostAddress>
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QThread>

#include <atomic>

namespace front_holders {

struct Holder {
    quint16 port = 0;
    QHostAddress from;
    QList<QSslCertificate> trusted;  // the dealer's certificate
    bool loops = false;              // kept-alive requests, one after another; else idle
    int handshakeMs = 2000;          // a handshake not done by then counts as refused
    int answerMs = 20;               // a loop's wait for an answer before it sends the next anyway
};

// What the holders of one address did.
struct Counts {
    std::atomic<int> opened{0};  // handshakes done
    std::atomic<int> held{0};    // open now
    std::atomic<int> lost{0};    // closed by the dealer after the handshake
};

// Holds until `stop`; returns at once when `from` cannot be bound.
inline void Hold(const Holder& h, const std::atomic<bool>& stop, Counts& counts)
{
    while (!stop) {
        QSslSocket s;
        QSslConfiguration config = s.sslConfiguration();
        config.setCaCertificates(h.trusted);
        s.setSslConfiguration(config);
        if (!s.bind(h.from, 0)) return;
        s.connectToHostEncrypted(QStringLiteral("127.0.0.1"), h.port);
        if (!s.waitForEncrypted(h.handshakeMs)) {
            QThread::msleep(20);  // refused: again soon, as a flood would, without a busy loop
            continue;
        }
        ++counts.opened;
        ++counts.held;
        while (!stop && s.state() == QAbstractSocket::ConnectedState) {
            if (h.loops) s.write("GET /queryVersion HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
            s.waitForReadyRead(h.loops ? h.answerMs : 200);
            s.readAll();
        }
        --counts.held;
        if (!stop) ++counts.lost;
    }
}

}  // namespace front_holders
