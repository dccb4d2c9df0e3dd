// The dealer as a program, driven over TLS the way a terminal drives it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

#include <map>
#include <set>

#include "libs/protocol/command_bodies.h"
#include "libs/protocol/frame_codec.h"
#include "server/dealer_secrets.h"
#include "server/trade_server.h"
#include "tests/server/dealer_process.h"
#include "tools/trader-probe/probe_client.h"

namespace dealer::test {
namespace {

using namespace protocol;
using probe::ProbeClient;

// Reduces an answer to its frame codes, so one comparison checks which frames came, how many and
// in what order.
std::vector<uint16_t> FrameCodes(const ProbeClient::TradeAnswer& a)
{
    std::vector<uint16_t> out;
    for (const Frame& f : a.frames) out.push_back(f.code);
    return out;
}

// gtest builds a new fixture for each test, so every test gets its own dealer and a new account,
// and none sees another's trades.
class DealerProgram : public ::testing::Test {
protected:
    // The account is made before the dealer starts. A failed assertion here keeps the test body
    // from running.
    void SetUp() override
    {
        ASSERT_TRUE(dealer_.CreateAccount(&account_, &password_));
        ASSERT_TRUE(dealer_.Start());
    }

    // Connects with the dealer's certificate as the one to trust, then logs in on that connection.
    void LogIn(ProbeClient& c)
    {
        ASSERT_TRUE(c.Connect(dealer_.ports().trade, dealer_.certificate())) << c.error().toStdString();
        ASSERT_TRUE(c.Login(account_, password_)) << c.error().toStdString();
    }

    DealerProcess dealer_;
    QString account_, password_;
};

TEST_F(DealerProgram, LogsInSendsTheBundleInOrderPagesTheListsAndTrades)
{
    ProbeClient c;
    LogIn(c);  // the bundle's order is checked frame by frame
    EXPECT_EQ(c.account().AccID, account_.toUInt());
    EXPECT_DOUBLE_EQ(c.account().Balance, 100000);

    const auto symbols = c.Symbols();  // several compressed pages
    ASSERT_TRUE(symbols) << c.error().toStdString();
    // More than two full pages means at least three, so the client had to ask for a middle page as
    // well as a first and last.
    EXPECT_GT(symbols->size(), 2 * TradeServer::kSymbolPage);
    std::set<QString> names;
    for (const QMR7_DATA_SYMBOL& s : *symbols) names.insert(s.Name);
    // A set drops duplicates, so equal sizes show that no symbol came twice across the page
    // borders.
    EXPECT_EQ(names.size(), symbols->size());
    EXPECT_TRUE(names.count(QStringLiteral("101")));

    const auto bought = c.Buy(QStringLiteral("BTCUSD"), 0.1);  // trades every day
    ASSERT_TRUE(bought) << c.error().toStdString();
    ASSERT_EQ(bought->result, 0);
    // One buy is answered by four frames in this order: order, position, deal, then account.
    EXPECT_EQ(FrameCodes(*bought), (std::vector<uint16_t>{kCmdOrderAdd, kCmdPositionAdd, kCmdDealAdd, kCmdAccountUpdate}));
    EXPECT_EQ(bought->order.pos, bought->position.posid);

    const auto refused = c.Buy(QStringLiteral("BTCUSD"), 1000);
    ASSERT_TRUE(refused);
    // A refusal is a single frame, with no order, position, deal or account frame beside it.
    EXPECT_EQ(FrameCodes(*refused), std::vector<uint16_t>{kCmdSimpleResponse});
    EXPECT_EQ(refused->result, kResultBadVolume);

    const auto positions = c.Positions();
    ASSERT_TRUE(positions);
    ASSERT_EQ(positions->size(), 1u);
    const auto closed = c.Close(bought->position.posid);
    ASSERT_TRUE(closed);
    ASSERT_EQ(closed->result, 0);
    // Closing differs from opening in its second frame: the existing position is updated, not
    // added.
    EXPECT_EQ(FrameCodes(*closed), (std::vector<uint16_t>{kCmdOrderAdd, kCmdPositionUpdate, kCmdDealAdd, kCmdAccountUpdate}));
    EXPECT_EQ(closed->position.Status, kPositionStateClosed);
    const auto deals = c.DealsToday();
    ASSERT_TRUE(deals);
    // One deal from the buy and one from the close; the refused buy left none.
    EXPECT_EQ(deals->size(), 2u);
    EXPECT_TRUE(c.Positions()->empty());

    // Another account's lists are not this session's to read.
    ASSERT_TRUE(c.Send(kCmdPositionList, 999, EncodeRecord(ListRequestBody{c.account().AccID + 1, 0})));
    // The request went out through Send, so its answer is read by hand here. A simple response in
    // place of a list is the refusal.
    const auto answer = c.Next();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->code, kCmdSimpleResponse);
}

TEST_F(DealerProgram, RefusesAWrongPasswordAndAStrangersCertificate)
{
    ProbeClient wrong;
    ASSERT_TRUE(wrong.Connect(dealer_.ports().trade, dealer_.certificate()));
    EXPECT_FALSE(wrong.Login(account_, QStringLiteral("not-the-password")));
    EXPECT_EQ(wrong.loginAnswer().result, kResultBadLogin);
    EXPECT_FALSE(wrong.Next());  // and the dealer closes

    // An unknown account with a real password gets the same result as a known account with a wrong
    // one, so the answer doesn't reveal which logins exist.
    ProbeClient unknown;
    ASSERT_TRUE(unknown.Connect(dealer_.ports().trade, dealer_.certificate()));
    EXPECT_FALSE(unknown.Login(QStringLiteral("12345678"), password_));
    EXPECT_EQ(unknown.loginAnswer().result, kResultBadLogin);

    // A certificate that is not the dealer's: the terminal must not connect.
    QTemporaryDir other;
    QString error;
    // Makes a second set of secrets in another directory, whose certificate the running dealer
    // doesn't present.
    ASSERT_TRUE(EnsureSecrets(other.path(), &error));
    ProbeClient stranger;
    EXPECT_FALSE(stranger.Connect(dealer_.ports().trade, SecretsIn(other.path()).tlsCertPath));

    // Commands before the login close the connection.
    ProbeClient early;
    ASSERT_TRUE(early.Connect(dealer_.ports().trade, dealer_.certificate()));
    ASSERT_TRUE(early.Send(kCmdPositionList, 1, EncodeRecord(ListRequestBody{account_.toUInt(), 0})));
    EXPECT_FALSE(early.Next());
}

// Opens TLS connections, a bounded number at a time, each sending one
// malformed frame, until every one was closed by the dealer.
class Flood : public QObject {
public:
    Flood(quint16 port, const QList<QSslCertificate>& ca, int total) : port_(port), ca_(ca), total_(total) {}

    // Opens the first batch; after that Done starts one new connection for each that ends, so no
    // more than inFlight are open at once. Returns how many ended, which is below the total if the
    // time limit came first.
    int Run(int inFlight)
    {
        for (int i = 0; i < inFlight && started_ < total_; ++i) StartOne();
        QElapsedTimer clock;
        clock.start();
        while (closed_ < total_ && clock.elapsed() < 240000) loop_.processEvents(QEventLoop::WaitForMoreEvents, 100);
        return closed_;
    }

private:
    // Picks the kind of damage from n, so any six connections in a row cover all six kinds. Header
    // damage is patched in after encoding, because EncodeFrame is given only sound input; the bad
    // login and the early command are whole frames with unacceptable content.
    QByteArray BadFrame(int n)
    {
        QByteArray f;
        switch (n % 6) {
        case 0:  // over the length limit
            f = EncodeFrame(kCmdUserLogin, 1, {});
            f[2] = 0x40;
            break;
        case 1:  // an unknown flag
            f = EncodeFrame(kCmdUserLogin, 1, QByteArray(8, 'x'));
            f[6] = 0x02;
            break;
        case 2:  // compressed, inflating beyond its stated size
            f = EncodeFrame(kCmdUserLogin, 1, QByteArray(100000, 'a'), true);
            // These four bytes, low byte first, now state a size of 16, while the body inflates to
            // 100000.
            f[12] = 0x10;
            f[13] = 0;
            f[14] = 0;
            f[15] = 0;
            break;
        case 3:  // a login whose texts run past the body
            f = EncodeFrame(kCmdUserLogin, 1, QByteArray::fromHex("00000000000050"));
            break;
        case 4:  // a command before any login
            f = EncodeFrame(kCmdOrderAdd, 1, QByteArray(64, '\0'));
            break;
        default:  // noise
            // The noise is computed from n and i, not random, so a failing run can be repeated
            // byte for byte.
            for (int i = 0; i < 64; ++i) f.append(static_cast<char>((n * 131 + i * 17) & 0xFF));
            f[0] = static_cast<char>(0xFF);
            f[3] = static_cast<char>(0xFF);
        }
        return f;
    }

    // Takes its number before any event runs, so the frames are numbered from 0 to total_ - 1
    // without gaps.
    void StartOne()
    {
        const int n = started_++;
        auto* s = new QSslSocket(this);
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setCaCertificates(ca_);
        s->setSslConfiguration(config);
        // Writes only once the handshake is done, so the bad bytes reach the frame reader and not
        // the TLS layer.
        connect(s, &QSslSocket::encrypted, s, [this, s, n] { s->write(BadFrame(n)); });
        connect(s, &QSslSocket::disconnected, this, [this, s] { Done(s); });
        // A connect that fails never emits disconnected, so this handler ends it. An error on a
        // socket that isn't yet unconnected is left to the disconnected signal.
        connect(s, &QSslSocket::errorOccurred, this, [this, s](QAbstractSocket::SocketError) {
            if (s->state() == QAbstractSocket::UnconnectedState) Done(s);
        });
        s->connectToHostEncrypted(QStringLiteral("127.0.0.1"), port_);
    }

    void Done(QSslSocket* s)
    {
        // One socket may report both an error and a disconnect; the mark makes it count once and
        // start one successor at most.
        if (s->property("done").toBool()) return;
        s->setProperty("done", true);
        // This runs inside one of the socket's own signals, so the deletion must wait for the
        // event loop.
        s->deleteLater();
        ++closed_;
        if (started_ < total_) StartOne();
    }

    quint16 port_;
    QList<QSslCertificate> ca_;
    int total_;
    // closed_ never exceeds started_, nor started_ total_; started_ - closed_ is the number still
    // in flight.
    int started_ = 0;
    int closed_ = 0;
    QEventLoop loop_;
};

TEST_F(DealerProgram, MalformedFramesToEachListenerThenAGoodClientTrades)
{
    QFile certFile(dealer_.certificate());
    ASSERT_TRUE(certFile.open(QIODevice::ReadOnly));
    const QList<QSslCertificate> ca = QSslCertificate::fromData(certFile.readAll());
    // Each bad frame costs a TLS handshake: a thousand per listener keeps the
    // test under half a minute on a shared machine.
    constexpr int kFrames = 1000;
    for (quint16 port : {dealer_.ports().trade, dealer_.ports().message}) {
        Flood flood(port, ca, kFrames);
        // Run also counts connections that failed to open, so the login and trade below are what
        // show the dealer still serves.
        EXPECT_EQ(flood.Run(48), kFrames) << "port " << port;
    }
    ProbeClient c;
    LogIn(c);
    const auto bought = c.Buy(QStringLiteral("ETHUSD"), 0.1);
    ASSERT_TRUE(bought) << c.error().toStdString();
    EXPECT_EQ(bought->result, 0);
}

TEST_F(DealerProgram, AKilledDealerLosesNothingItAnswered)
{
    std::map<uint32_t, bool> positions;  // id -> still open, as answered
    std::set<uint32_t> deals;
    double closedProfit = 0;
    {
        ProbeClient c;
        LogIn(c);
        // Thirty buys, of which every third (i = 0, 3 to 27) is closed: ten closed positions,
        // twenty open and forty deals to find again. Only answered trades are recorded.
        for (int i = 0; i < 30; ++i) {
            const auto a = c.Buy(QStringLiteral("BTCUSD"), 0.01);
            ASSERT_TRUE(a && a->result == 0) << c.error().toStdString();
            positions[a->position.posid] = true;
            deals.insert(a->deal.id);
            if (i % 3 == 0) {
                const auto closed = c.Close(a->position.posid);
                ASSERT_TRUE(closed && closed->result == 0);
                positions[a->position.posid] = false;
                deals.insert(closed->deal.id);
                closedProfit += closed->deal.Profit;
            }
        }
        // One more order on its way when the dealer dies: it may or may not count.
        QMR7_DATA_ORDER order;
        order.type = kOrderTypeMarket;
        order.dir = kDirectionSell;
        order.symbol = QStringLiteral("BTCUSD");
        order.volume = 0.01;
        // Sent raw, without waiting for an answer as Buy does, so the kill can fall before, during
        // or after its handling.
        c.Send(kCmdOrderAdd, 5000, EncodeRecord(order));
        dealer_.Kill();
    }
    // Starts the same dealer again; what it reports now must come from what it had stored before
    // the kill.
    ASSERT_TRUE(dealer_.Start());
    ProbeClient c;
    LogIn(c);
    const auto open = c.Positions();
    const auto today = c.DealsToday();
    ASSERT_TRUE(open && today);
    std::set<uint32_t> openIds, dealIds;
    for (const _st_Data2_Pos& p : *open) openIds.insert(p.posid);
    double profits = 0;
    for (const QMR7_DATA_DEAL& d : *today) {
        dealIds.insert(d.id);
        profits += d.Profit;
    }
    // Checks both ways: an open position must still be there, and a closed one must not come back.
    for (const auto& [id, isOpen] : positions) EXPECT_EQ(openIds.count(id) == 1, isOpen) << "position " << id;
    for (uint32_t id : deals) EXPECT_EQ(dealIds.count(id), 1u) << "deal " << id;
    EXPECT_LE(openIds.size(), 21u);  // 20 answered open, perhaps the one in flight
    // The order in flight could only open a position, so it may add a deal but no profit. The sum
    // therefore has to match the closes that were answered.
    EXPECT_NEAR(profits, closedProfit, 1e-6);
    EXPECT_NEAR(c.account().Balance, 100000 + profits, 1e-6);  // deposits + closed profit - no charges
}

}  // namespace
}  // namespace dealer::test
