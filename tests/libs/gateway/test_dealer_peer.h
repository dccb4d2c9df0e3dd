#pragma once
// A small dealer for the gateway's tests: a TLS listener on loopback that
// answers the trade and message logins, the login bundle and paged symbol
// lists, and lets a test push frames, drop or close connections.
#include "libs/protocol/command_bodies.h"
#include "libs/protocol/frame_codec.h"

#include "test_certificate.h"

#include <QList>
#include <QPointer>
#include <QSslSocket>
#include <QTcpServer>

#include <functional>
#include <map>
#include <vector>

class TestDealerPeer : public QTcpServer {
public:
    static constexpr const char* kPassword = "s3cret-pass";
    static constexpr const char* kWebToken = "web-token";
    static constexpr uint32_t kSymbolTotal = 5;
    static constexpr uint32_t kSymbolPage = 2;

    explicit TestDealerPeer(const TestCertificate& certificate);

    struct Received {
        uint16_t code;
        uint32_t seq;
        QByteArray body;
    };
    std::vector<Received> received;
    // Connections whose TLS handshake finished, oldest first.
    QList<QPointer<QSslSocket>> sockets;
    // When set, decides instead of the built-in answers (return true when handled).
    std::function<bool(QSslSocket*, const protocol::Frame&)> script;

    void SendFrame(QSslSocket* socket, uint16_t code, uint32_t seq, const QByteArray& body, bool compress = false);
    template <class Body>
    void Send(QSslSocket* socket, uint16_t code, uint32_t seq, const Body& body, bool compress = false)
    {
        SendFrame(socket, code, seq, protocol::EncodeRecord(body), compress);
    }
    QSslSocket* Last() const { return sockets.isEmpty() ? nullptr : sockets.last().data(); }
    bool ReceivedCode(uint16_t code) const;

    static QMR7_DATA_SYMBOL Symbol(uint32_t i);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void Answer(QSslSocket* socket, const protocol::Frame& frame);

    TestCertificate certificate_;
    std::map<QSslSocket*, protocol::FrameReader> readers_;
};
