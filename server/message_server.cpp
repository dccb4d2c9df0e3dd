/*
 * Delivers notices and private messages to clients that logged in with an account and a web token.
 * Each new socket becomes a FramedConnection in sessions_, and its frames go to OnFrame, which
 * handles just login and echo. Deliver turns dealer events into pushes or disconnects. Pushes
 * reach only sessions logged in at that moment; nothing is stored for later.
 */
#include "server/message_server.h"

#include <QSslSocket>

#include "libs/protocol/command_bodies.h"

namespace dealer {

using namespace protocol;

MessageServer::MessageServer(DealerCore& core, const QSslConfiguration& tls, const DealerLimits& limits,
                             QObject* parent)
    : QObject(parent), core_(core), listener_(tls, limits.connectionsPerListener, this)
{
    // It shares the trade server's thread: its handshakes run elsewhere too.
    listener_.HandshakeOnOwnThread(limits.loginDeadlineMs);
    // Gives the listener a way to free a place by dropping one of these sessions. The quiet time
    // is copied, as the callback runs long after the constructor's arguments are gone.
    listener_.SetMakeRoom([this, quietMs = limits.messageEvictQuietMs] {
        return FramedConnection::DropLeastProgress(sessions_, quietMs);
    });
    connect(&listener_, &TlsListener::connectionStarted, this, [this, limits](QSslSocket* socket) {
        auto* c = new FramedConnection(socket, "message", limits.loginDeadlineMs, limits.idleMs, this);
        // Entries of deleted connections turn null and are swept out only here, when the next
        // client arrives. Every loop over sessions_ therefore has to test for null.
        sessions_.erase(std::remove_if(sessions_.begin(), sessions_.end(), [](const auto& s) { return s.isNull(); }),
                        sessions_.end());
        sessions_.push_back(c);
        connect(c, &FramedConnection::frameReceived, this, [this, c](const Frame& f) { OnFrame(c, f); });
    });
}

bool MessageServer::Listen(quint16 port, QString* error)
{
    // Bound to the loopback address, so only clients on the same machine can connect directly.
    if (!listener_.listen(QHostAddress::LocalHost, port)) {
        *error = QStringLiteral("message server: %1").arg(listener_.errorString());
        return false;
    }
    return true;
}

void MessageServer::OnFrame(FramedConnection* c, const Frame& f)
{
    switch (f.code) {
    case kCmdMessageLogin: {
        MessageLoginRequestBody body;
        if (!DecodeRecord(f.body, body)) {
            c->Abort(QStringLiteral("bad body of %1").arg(CommandName(f.code)));
            return;
        }
        bool numeric = false;
        const uint32_t account = body.account.toUInt(&numeric);
        // An account that is empty, not a number or too large for 32 bits, such as "12x", fails
        // before the token is looked at. The client gets the same bad-token answer in either case.
        const bool ok = numeric && core_.CheckWebToken(account, body.token.toUtf8());
        c->SendRecord(kCmdMessageLogin, f.seq,
                      MessageLoginAnswerBody{static_cast<uint8_t>(ok ? kResultOk : kResultBadToken)});
        if (ok) {
            c->accountId = account;
            c->MarkLoggedIn();
        }
        return;
    }
    case kCmdEcho:
        if (!f.body.isEmpty()) {
            c->Abort(QStringLiteral("bad body of %1").arg(CommandName(f.code)));
            return;
        }
        // With the muteKeepAlives fault on, the echo is swallowed and the connection stays open,
        // so the client sees a server that has gone silent.
        if (!core_.faults().muteKeepAlives) c->Send(kCmdEcho, f.seq, {});
        return;
    default:
        c->Abort(QStringLiteral("unexpected command %1").arg(CommandName(f.code)));
    }
}

void MessageServer::PushNotice(const QString& json)
{
    const MessagePushBody body{kPushNotice, json};
    for (const QPointer<FramedConnection>& s : sessions_)
        if (s && s->loggedIn() && !s->closing()) s->SendRecord(kCmdMessagePush, 0, body);
}

void MessageServer::PushPrivateMessage(uint32_t accountId, const QString& text)
{
    const MessagePushBody body{kPushPrivateMessage, text};
    // An account may be logged in on several connections; each of them gets the message.
    for (const QPointer<FramedConnection>& s : sessions_)
        if (s && s->loggedIn() && !s->closing() && s->accountId == accountId) s->SendRecord(kCmdMessagePush, 0, body);
}

// Events are handled in order, so a message listed before a drop is sent before that session is
// aborted.
void MessageServer::Deliver(const DealerEvents& events)
{
    for (const DealerEvent& e : events) {
        if (e.code == kEventMessagePush) {
            // Any push reason other than kPushNotice is treated as a private message to the
            // event's account.
            if (e.reason == kPushNotice) PushNotice(QString::fromStdString(e.comment));
            else PushPrivateMessage(e.accountId, QString::fromStdString(e.comment));
            continue;
        }
        if (e.code != kEventDrop) continue;
        // Account 0 drops every session, including those not yet logged in. The loop runs over a
        // copy, so nothing Abort sets off can change the list under it.
        for (const QPointer<FramedConnection>& s : std::vector<QPointer<FramedConnection>>(sessions_))
            if (s && (e.accountId == 0 || s->accountId == e.accountId)) s->Abort(QStringLiteral("dropped by the dealer"));
    }
}

}  // namespace dealer
