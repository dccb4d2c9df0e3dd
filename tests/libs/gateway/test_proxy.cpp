/*
 * Accepts a client, carries out the proxy handshake, connects to the requested target and then
 * copies bytes both ways. Input is gathered in Link::pending and consumed from the front, while
 * Link::stage tells how far the link has come. SOCKS5 goes from 0 (greeting) to 1 (credentials), 4
 * (request), 2 (connecting) and 3 (relaying); HTTP goes from 0 straight to 2 and 3. Bytes left
 * over after the handshake stay in pending and are flushed once the target is connected.
 */
#include "test_proxy.h"

#include <QHostAddress>
#include <QtEndian>

void TestProxy::incomingConnection(qintptr descriptor)
{
    // Links are held by pointer so that their addresses stay valid when the vector grows; the
    // lambdas below capture the raw Link.
    links_.push_back(std::make_unique<Link>());
    Link* link = links_.back().get();
    link->client = new QTcpSocket(this);
    link->client->setSocketDescriptor(descriptor);
    connect(link->client, &QTcpSocket::readyRead, this, [this, link] { OnClientData(link); });
    connect(link->client, &QTcpSocket::disconnected, this, [link] {
        if (link->target)
            link->target->disconnectFromHost();
        link->client->deleteLater();
    });
}

void TestProxy::OpenTarget(Link* link, const QString& host, quint16 port)
{
    seenTarget = QStringLiteral("%1:%2").arg(host).arg(port);
    link->target = new QTcpSocket(this);
    QTcpSocket* target = link->target;
    // A QPointer copy lets the target's callbacks notice that the client socket has been deleted.
    QPointer<QTcpSocket> client = link->client;
    connect(target, &QTcpSocket::connected, this, [this, link, client, target] {
        if (!client)
            return;
        // The success reply goes out once the target is connected and before any relayed data. The
        // explicit length is needed because the bytes contain zeros.
        if (kind_ == Kind::kSocks5)
            client->write(QByteArray("\x05\x00\x00\x01\x7f\x00\x00\x01\x00\x00", 10));
        else
            client->write("HTTP/1.1 200 Connection established\r\n\r\n");
        link->stage = 3;
        if (!link->pending.isEmpty())
            target->write(link->pending);
        link->pending.clear();
    });
    connect(target, &QTcpSocket::readyRead, this, [client, target] {
        if (client)
            client->write(target->readAll());
    });
    connect(target, &QTcpSocket::disconnected, this, [client, target] {
        if (client)
            client->disconnectFromHost();
        target->deleteLater();
    });
    target->connectToHost(host, port);
}

void TestProxy::OnClientData(Link* link)
{
    // TCP may split or join messages, so each step below returns without consuming anything while
    // its message is incomplete, and is tried again with the next bytes.
    link->pending += link->client->readAll();
    QByteArray& in = link->pending;
    if (link->stage == 3) {
        if (link->target)
            link->target->write(in);
        in.clear();
        return;
    }
    if (kind_ == Kind::kHttp) {
        const int end = in.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> words = in.left(in.indexOf("\r\n")).split(' ');
        in.remove(0, end + 4);
        const QByteArray hostPort = words.value(1);
        const int colon = hostPort.lastIndexOf(':');
        link->stage = 2;
        OpenTarget(link, QString::fromLatin1(hostPort.left(colon)), hostPort.mid(colon + 1).toUShort());
        return;
    }
    if (link->stage == 0) {  // greeting: 05 n methods; ask for user and password
        // The cast matters where char is signed, as a count above 127 would turn negative. With n
        // = 2 the greeting is complete at 4 bytes.
        if (in.size() < 2 || in.size() < 2 + static_cast<unsigned char>(in[1]))
            return;
        in.remove(0, 2 + static_cast<unsigned char>(in[1]));
        link->client->write(QByteArray("\x05\x02", 2));
        // No return here: the next message may already be in the buffer, so control falls through
        // to the following stage.
        link->stage = 1;
    }
    if (link->stage == 1) {  // 01 ulen user plen pass
        if (in.size() < 2)
            return;
        const int ulen = static_cast<unsigned char>(in[1]);
        // The first test proves that the password length byte exists before the second reads it. A
        // 10-character user and a 10-character password need 3 + 10 + 10 = 23 bytes.
        if (in.size() < 3 + ulen || in.size() < 3 + ulen + static_cast<unsigned char>(in[2 + ulen]))
            return;
        seenUser = QString::fromLatin1(in.mid(2, ulen));
        in.remove(0, 3 + ulen + static_cast<unsigned char>(in[2 + ulen]));
        // Any credentials are accepted; the user name is kept for the test to compare.
        link->client->write(QByteArray("\x01\x00", 2));
        link->stage = 4;
    }
    if (link->stage == 4) {  // 05 01 00 atyp address port
        if (in.size() < 5)
            return;
        const int atyp = in[3];
        QString host;
        int at = 4;
        // An IPv4 request takes 4 header bytes, 4 address bytes and 2 port bytes, 10 in all.
        if (atyp == 1) {
            if (in.size() < 10)
                return;
            host = QHostAddress(qFromBigEndian<quint32>(in.constData() + 4)).toString();
            at = 8;
        } else if (atyp == 3) {
            // A host name is preceded by its length. For "localhost" n is 9, so the request is 5 +
            // 9 + 2 = 16 bytes long and the port starts at 14.
            const int n = static_cast<unsigned char>(in[4]);
            if (in.size() < 5 + n + 2)
                return;
            host = QString::fromLatin1(in.mid(5, n));
            at = 5 + n;
        } else {
            // Other address types, IPv6 among them, end the connection.
            link->client->abort();
            return;
        }
        const quint16 port = qFromBigEndian<quint16>(in.constData() + at);
        in.remove(0, at + 2);
        link->stage = 2;
        OpenTarget(link, host, port);
    }
}
