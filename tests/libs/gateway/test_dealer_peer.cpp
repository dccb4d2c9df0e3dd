/*
 * Plays the dealer's side of the protocol over TLS on the thread that runs its events. Each
 * accepted connection gets a socket and a frame reader of its own; complete frames are recorded in
 * received, offered to the test's script and, if that does not handle them, passed to Answer. The
 * replies are fixed data, so tests can compare against known values.
 */
#include "test_dealer_peer.h"

#include <QSslCertificate>
#include <QSslKey>

using namespace protocol;

TestDealerPeer::TestDealerPeer(const TestCertificate& certificate) : certificate_(certificate) {}

void TestDealerPeer::incomingConnection(qintptr descriptor)
{
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    socket->setLocalCertificate(QSslCertificate(certificate_.certificatePem, QSsl::Pem));
    socket->setPrivateKey(QSslKey(certificate_.keyPem, QSsl::Ec, QSsl::Pem));
    // The dealer side does not check a certificate from the client; the tests look at the client's
    // check of the dealer.
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    // A socket is listed once its handshake is done, so Last() does not return one that cannot yet
    // carry frames. The list holds QPointers, which turn null when the socket is deleted.
    connect(socket, &QSslSocket::encrypted, this, [this, socket] { sockets.append(socket); });
    connect(socket, &QSslSocket::readyRead, this, [this, socket] {
        // The first bytes of a connection create its reader. It keeps a partial frame until the
        // next readyRead, since reads need not end where frames do.
        FrameReader& reader = readers_[socket];
        reader.append(socket->readAll());
        Frame frame;
        // One read can hold several frames, so they are taken out until the reader has no further
        // complete one to give.
        while (reader.next(frame) == FrameReader::Result::kFrame) {
            received.push_back({frame.code, frame.seq, frame.body});
            if (!script || !script(socket, frame))
                Answer(socket, frame);
        }
    });
    connect(socket, &QSslSocket::disconnected, this, [this, socket] {
        // The reader goes with its socket, so a later socket at the same address cannot inherit
        // leftover bytes. deleteLater is needed because this runs inside the socket's own signal.
        readers_.erase(socket);
        socket->deleteLater();
    });
    socket->startServerEncryption();
}

void TestDealerPeer::SendFrame(QSslSocket* socket, uint16_t code, uint32_t seq, const QByteArray& body, bool compress)
{
    socket->write(EncodeFrame(code, seq, body, compress));
}

bool TestDealerPeer::ReceivedCode(uint16_t code) const
{
    for (const Received& r : received)
        if (r.code == code)
            return true;
    return false;
}

// The record depends on i alone, so a test can build the expected symbol itself: Symbol(4) has id
// 104 and DipName S4.
QMR7_DATA_SYMBOL TestDealerPeer::Symbol(uint32_t i)
{
    QMR7_DATA_SYMBOL s;
    s.id = 100 + i;
    s.Name = QStringLiteral("Symbol %1").arg(i);
    s.DipName = QStringLiteral("S%1").arg(i);
    s.Digits = 2;
    s.lotChoices = {{0.1}, {1.0}};
    return s;
}

void TestDealerPeer::Answer(QSslSocket* socket, const Frame& frame)
{
    switch (frame.code) {
    case kCmdUserLogin: {
        QMR7_USERLOGIN login;
        LoginAnswerBlock answer;
        answer.id = 7;
        // A body that does not decode is answered like a wrong password, with result 1.
        if (DecodeRecord(frame.body, login) && login.password == QLatin1String(kPassword)) {
            answer.user.id = 501;
            answer.user.texts[0] = login.account;
            answer.account.id = 9001;
            answer.account.balance = 1000;
        } else {
            answer.result = 1;
        }
        Send(socket, kCmdLoginAnswer, frame.seq, answer);
        return;
    }
    // Sends the nine bundle frames in a fixed order with sequence number 0. The session test
    // compares the codes in exactly this order, so a frame added or moved here must be changed
    // there too.
    case kCmdInitLoginInfo: {
        QMR7_USERLOGININFO info;
        info.token = QStringLiteral("session");
        info.login.userId = 501;
        info.account.AccID = 9001;
        info.account.GroupID = 3;
        Send(socket, kCmdUserLoginInfo, 0, info);
        QMR7_GROUP_INFO group;
        group.id = 3;
        group.Currency = QStringLiteral("USD");
        Send(socket, kCmdGroupGet, 0, group);
        Send(socket, kCmdUserAccountList, 0, RecordList<QMR7_ACCOUNT_INFO>{{info.account}});
        Send(socket, kCmdAccountGet, 0, info.account);
        Send(socket, kCmdCompanyGet, 0, CompanyBody{2, 1, QStringLiteral("Demo")});
        Send(socket, kCmdHolidayList, 0, RecordList<QMR7_HOLIDAY_INFO>{});
        Send(socket, kCmdMarginLevelList, 0, ListPage<QMR7_SYMBOL_MARGIN_LEVEL>{{0, 1, 0, 0, 0}, {}});
        Send(socket, kCmdGroupListVersion, 0, QMR7_GROUP_LIST_VERSION_ITEM{1, 11, 2, 22});
        Send(socket, kCmdServerTime, 0, ServerTimeBody{1700000000});
        return;
    }
    case kCmdGroupSymbolList: {
        ListRequestBody request;
        if (!DecodeRecord(frame.body, request))
            return;
        ListPage<QMR7_DATA_SYMBOL> page;
        // With 5 symbols and pages of 2, offset 0 gives symbols 0 and 1 and next 2, offset 2 gives
        // 2 and 3 and next 4, and offset 4 gives symbol 4, next 5 and the finished flag. An offset
        // at or past the end gives an empty finished page.
        for (uint32_t i = request.offset; i < kSymbolTotal && i < request.offset + kSymbolPage; ++i)
            page.items.push_back(Symbol(i));
        const auto next = request.offset + static_cast<uint32_t>(page.items.size());
        page.header = {0, next >= kSymbolTotal ? 1u : 0u, next, kSymbolTotal, 0};
        // Sent compressed, so list downloads also exercise the client's decompression.
        Send(socket, kCmdGroupSymbolList, frame.seq, page, true);
        return;
    }
    case kCmdKeepAlive:
        SendFrame(socket, kCmdKeepAlive, 0, {});
        return;
    case kCmdEcho:
        SendFrame(socket, kCmdEcho, 0, {});
        return;
    case kCmdMessageLogin: {
        MessageLoginRequestBody request;
        const bool ok = DecodeRecord(frame.body, request) && request.token == QLatin1String(kWebToken);
        Send(socket, kCmdMessageLogin, 0, MessageLoginAnswerBody{static_cast<uint8_t>(ok ? 0 : 21)});
        return;
    }
    // Other codes, such as the logout, get no reply but can still be found in received.
    default:
        return;
    }
}
