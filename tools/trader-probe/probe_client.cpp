/*
 * Speaks the dealer's framed protocol over TLS to a port on this machine, waiting for each answer
 * in turn. Connect comes first, then Login, which fills account_ with the account and group
 * numbers that the later requests carry. Send writes one frame, and Next takes one out of reader_,
 * reading the socket when it needs more bytes. List and Trade recognise their answers by the
 * sequence number they took from nextSeq_ and pass over other frames. Failures leave their reason
 * in error_.
 */
#include "tools/trader-probe/probe_client.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>

#include "libs/protocol/result_codes.h"

namespace probe {

using namespace protocol;

QString ResultText(int32_t code)
{
    return ResultCodeText(code, 2);
}

// Returns false so that a bool method can record the reason and leave in one statement; methods
// returning an optional call it and then return nullopt.
bool ProbeClient::Fail(const QString& why)
{
    error_ = why;
    return false;
}

bool ProbeClient::Connect(quint16 port, const QString& caCertPath)
{
    QFile f(caCertPath);
    if (!f.open(QIODevice::ReadOnly)) return Fail(QStringLiteral("cannot read %1").arg(caCertPath));
    const QList<QSslCertificate> ca = QSslCertificate::fromData(f.readAll(), QSsl::Pem);
    if (ca.isEmpty()) return Fail(QStringLiteral("no certificate in %1").arg(caCertPath));
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // Replaces the default authorities, so only a certificate that chains to the given file is
    // accepted. The configuration must be set before connecting, because the handshake uses what
    // is in place when it starts.
    config.setCaCertificates(ca);
    config.setProtocol(QSsl::TlsV1_2OrLater);
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    socket_.setSslConfiguration(config);
    socket_.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (!socket_.waitForEncrypted(timeoutMs_))
        return Fail(QStringLiteral("TLS connection to port %1 failed: %2").arg(port).arg(socket_.errorString()));
    return true;
}

bool ProbeClient::Send(uint16_t code, uint32_t seq, const QByteArray& body)
{
    QByteArray frame;
    if (!EncodeFrame(code, seq, body, frame)) return Fail(QStringLiteral("request too large"));
    socket_.write(frame);
    // waitForBytesWritten also returns false when nothing is left to write, so an empty buffer
    // counts as sent. Only when bytes remain does Fail supply the false result.
    return socket_.waitForBytesWritten(timeoutMs_) || socket_.bytesToWrite() == 0 ||
           Fail(QStringLiteral("cannot send: %1").arg(socket_.errorString()));
}

std::optional<Frame> ProbeClient::Next()
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // The reader is asked before the socket, because one read can bring several frames and the
        // next may already be complete.
        Frame f;
        switch (reader_.next(f)) {
        case FrameReader::Result::kFrame:
            return f;
        case FrameReader::Result::kError:
            Fail(QStringLiteral("bad frame from the dealer: %1").arg(reader_.error()));
            return std::nullopt;
        case FrameReader::Result::kNeedMore:
            break;
        }
        // The time limit covers the whole frame, not each read: with a limit of 5000 and 3200 ms
        // gone, the next wait lasts at most 1800 ms.
        const qint64 left = timeoutMs_ - clock.elapsed();
        // Bytes already buffered are taken at once, since waitForReadyRead waits for new data and
        // could time out although the rest of the frame is there.
        if (left <= 0 || (!socket_.bytesAvailable() && !socket_.waitForReadyRead(static_cast<int>(left)))) {
            Fail(socket_.state() == QAbstractSocket::ConnectedState ? QStringLiteral("no answer from the dealer")
                                                                    : QStringLiteral("the dealer closed the connection"));
            return std::nullopt;
        }
        reader_.append(socket_.readAll());
    }
}

bool ProbeClient::Login(const QString& account, const QString& password)
{
    QMR7_USERLOGIN login;
    // A phone number is told by its prefix and length: 13 characters starting with 86 count as
    // one, while "8612345" is an ordinary account number.
    const bool phone = account.startsWith(QLatin1String("86")) && account.size() > 10;
    login.loginType = phone ? kLoginTypePhone : kLoginTypeAccount;
    login.account = account;
    if (phone) login.phoneAccount = account;
    login.password = password;
    if (!Send(kCmdUserLogin, nextSeq_++, EncodeRecord(login))) return false;
    std::optional<Frame> f = Next();
    if (!f) return false;
    if (f->code != kCmdLoginAnswer || !DecodeRecord(f->body, login_))
        return Fail(QStringLiteral("unexpected answer %1 to the login").arg(CommandName(f->code)));
    if (login_.result != 0) return Fail(QStringLiteral("login refused: %1").arg(ResultText(login_.result)));
    if (!Send(kCmdInitLoginInfo, nextSeq_++, {})) return false;
    static const uint16_t kBundle[] = {kCmdUserLoginInfo, kCmdGroupGet,       kCmdUserAccountList,
                                       kCmdAccountGet,    kCmdCompanyGet,     kCmdHolidayList,
                                       kCmdMarginLevelList, kCmdGroupListVersion, kCmdServerTime};
    // The bundle must arrive complete and in this order; any other frame in between fails the
    // login. Only the account record is decoded, as later requests need its numbers, and the rest
    // are checked by their code alone.
    for (uint16_t code : kBundle) {
        f = Next();
        if (!f) return false;
        if (f->code != code)
            return Fail(QStringLiteral("login bundle: %1 where %2 belongs").arg(CommandName(f->code), CommandName(code)));
        if (code == kCmdAccountGet && !DecodeRecord(f->body, account_)) return Fail(QStringLiteral("bad account record"));
    }
    return true;
}

// Collects a list page by page, asking each time from the offset the last page named. The key is
// whatever the list belongs to: the account for positions, deals and orders, the group for
// symbols. A failure on a later page drops the rows gathered so far.
template <class T>
std::optional<std::vector<T>> ProbeClient::List(uint16_t code, uint32_t key)
{
    std::vector<T> all;
    uint32_t offset = 0;
    // The page limit ends a list whose offsets keep growing but which never reports that it is
    // finished.
    for (int pages = 0; pages < 10000; ++pages) {
        const uint32_t seq = nextSeq_++;
        if (!Send(code, seq, EncodeRecord(ListRequestBody{key, offset}))) return std::nullopt;
        std::optional<Frame> f;
        do {
            f = Next();
            if (!f) return std::nullopt;
        } while (f->seq != seq);  // pushes of the dealer may come between
        if (f->code == kCmdSimpleResponse) {
            QMR7_SIMPLE_RESPONSE r;
            DecodeRecord(f->body, r);
            Fail(QStringLiteral("list refused: %1").arg(ResultText(r.ret)));
            return std::nullopt;
        }
        ListPage<T> page;
        if (f->code != code || !DecodeRecord(f->body, page)) {
            Fail(QStringLiteral("bad page of %1").arg(CommandName(code)));
            return std::nullopt;
        }
        all.insert(all.end(), page.items.begin(), page.items.end());
        if (page.header.finished) return all;
        // After a page asked at offset 100, a next offset of 100 or less would fetch the same rows
        // again, so it is an error.
        if (page.header.nextOffset <= offset) {
            Fail(QStringLiteral("the list does not advance"));
            return std::nullopt;
        }
        offset = page.header.nextOffset;
    }
    Fail(QStringLiteral("the list does not end"));
    return std::nullopt;
}

std::optional<std::vector<_st_Data2_Pos>> ProbeClient::Positions()
{
    return List<_st_Data2_Pos>(kCmdPositionList, account_.AccID);
}

std::optional<std::vector<QMR7_DATA_DEAL>> ProbeClient::DealsToday()
{
    return List<QMR7_DATA_DEAL>(kCmdDealTodayList, account_.AccID);
}

std::optional<std::vector<QMR7_DATA_ORDER>> ProbeClient::Orders()
{
    return List<QMR7_DATA_ORDER>(kCmdOrderList, account_.AccID);
}

std::optional<std::vector<QMR7_DATA_SYMBOL>> ProbeClient::Symbols()
{
    return List<QMR7_DATA_SYMBOL>(kCmdGroupSymbolList, account_.GroupID);
}

std::optional<ProbeClient::TradeAnswer> ProbeClient::Trade(const QMR7_DATA_ORDER& request)
{
    QMR7_DATA_ORDER order = request;
    // The account and request number are filled in here, so callers leave them out. The request
    // number is also the frame's sequence number, which ties the answers to this order.
    order.accountid = account_.AccID;
    order.requestId = nextSeq_++;
    if (!Send(kCmdOrderAdd, order.requestId, EncodeRecord(order))) return std::nullopt;
    TradeAnswer answer;
    // The last command of a fill or close is the deal (and the account after it);
    // a failure is one simple response.
    for (;;) {
        std::optional<Frame> f = Next();
        if (!f) return std::nullopt;
        // Frames of other requests and pushes are dropped and do not appear in answer.frames,
        // which keeps the matching ones in order of arrival.
        if (f->seq != order.requestId) continue;
        answer.frames.push_back(*f);
        switch (f->code) {
        case kCmdSimpleResponse: {
            QMR7_SIMPLE_RESPONSE r;
            if (!DecodeRecord(f->body, r)) break;
            answer.result = r.ret;
            return answer;
        }
        case kCmdOrderAdd:
            DecodeRecord(f->body, answer.order);
            break;
        case kCmdPositionAdd:
        case kCmdPositionUpdate:
            DecodeRecord(f->body, answer.position);
            break;
        case kCmdDealAdd:
            DecodeRecord(f->body, answer.deal);
            break;
        // The account update ends a successful trade and refreshes account_.
        case kCmdAccountUpdate:
            DecodeRecord(f->body, account_);
            return answer;
        default:
            break;
        }
    }
}

std::optional<ProbeClient::TradeAnswer> ProbeClient::Market(const QString& code, uint8_t dir, double lots)
{
    QMR7_DATA_ORDER order;
    order.type = kOrderTypeMarket;
    order.dir = dir;
    order.symbol = code;
    order.volume = lots;
    return Trade(order);
}

// The position number alone says what to close, so neither product nor direction is set.
std::optional<ProbeClient::TradeAnswer> ProbeClient::Close(uint32_t position, double lots)
{
    QMR7_DATA_ORDER order;
    order.type = kOrderTypeClose;
    order.pos = position;
    order.volume = lots;
    return Trade(order);
}

void ProbeClient::Disconnect()
{
    if (socket_.state() == QAbstractSocket::ConnectedState) {
        // The logout is a courtesy: it uses sequence number 0, no answer is awaited, and a failure
        // to send does not stop the disconnect.
        Send(kCmdUserLogout2, 0, EncodeRecord(LogoutRequestBody{account_.AccID, 0}));
        socket_.disconnectFromHost();
        // The disconnect may already be complete when nothing was left to write, so the wait of up
        // to a second happens only if it is still under way.
        if (socket_.state() != QAbstractSocket::UnconnectedState) socket_.waitForDisconnected(1000);
    }
}

}  // namespace probe
