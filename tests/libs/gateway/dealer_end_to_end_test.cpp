// The gateway session against the demo dealer started as a program: login,
// the login bundle, the paged symbol list and a market order, as the
// terminal's session hub will drive them.
#ifdef TRADER_HAVE_DEALER

#include "libs/gateway/comm_tools.h"
#include "libs/gateway/vuzov_session.h"
#include "libs/protocol/result_codes.h"

#include "gateway_fixture.h"
#include "tests/server/dealer_process.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace protocol;

namespace {

// Each test runs its own dealer program with a fresh account. The session is declared last, so it
// is destroyed first, while the handler and the queue it was given still exist.
class GatewayAgainstDealer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dealer.CreateAccount(&account, &password));
        ASSERT_TRUE(dealer.Start());
        QFile cert(dealer.certificate());
        ASSERT_TRUE(cert.open(QIODevice::ReadOnly));
        session = CVuZovSession::Open(&handler);
        session->SetTradeData(&tradeData);
        // The dealer's own certificate is the trust anchor, and it is set before the first
        // Connect, since the handshake is checked against it.
        ASSERT_TRUE(session->SetTrustedCertificates(cert.readAll()));
    }
    void TearDown() override
    {
        session->Close();
        // The list buffers are static members and outlive the session, so rows left here would
        // show up in the counts of the next test.
        CGroupSymbolListAckCmd::FreeList();
        CGroupTradeTimeListAckCmd::FreeList();
    }

    // Connects slot 0, logs in and returns true once an answer block has arrived, whether the
    // login was accepted or refused. Callers must look at lastBlock->result, and the wrong
    // password test relies on that.
    bool Login(const QString& pass)
    {
        // The last wait accepts any non-null block, so one left from an earlier login would end it
        // at once.
        handler.lastBlock.reset();
        session->Connect(0, QStringLiteral("127.0.0.1"), dealer.ports().trade, PROXY_NONE, {}, 0, {}, {});
        if (!WaitFor([&] { return handler.Has(QStringLiteral("connected 0")); }))
            return false;
        QMR7_USERLOGIN login;
        login.account = account;
        login.password = pass;
        login.time = 1700000000;
        session->Login2(login);
        return WaitFor([&] { return handler.lastBlock != nullptr; });
    }

    // Waits for n commands and pops them.
    std::vector<std::unique_ptr<CQmr7AckCmd>> Take(std::size_t n)
    {
        // Waits for at least n commands but drains whatever is queued, so extra commands come back
        // too and make the caller's exact comparison of codes fail. After a timeout the result is
        // empty.
        if (!WaitFor([&] { return tradeData.Size() >= n; }))
            return {};
        return tradeData.Drain();
    }

    dealer::test::DealerProcess dealer;
    QString account, password;
    RecordingHandler handler;
    QueueTradeData tradeData;
    std::unique_ptr<CVuZovSession> session;
};

std::vector<uint16_t> CodesOf(const std::vector<std::unique_ptr<CQmr7AckCmd>>& commands)
{
    std::vector<uint16_t> codes;
    for (const auto& c : commands)
        codes.push_back(c->code());
    return codes;
}

TEST_F(GatewayAgainstDealer, LogsInDownloadsTheSymbolsAndTrades)
{
    ASSERT_TRUE(Login(password));
    ASSERT_EQ(handler.lastBlock->result, 0);
    EXPECT_EQ(handler.lastBlock->account.GetID(), account.toUInt());

    session->InitLoginInfo();
    const auto bundle = Take(9);
    // The order is checked as well as the codes, and the cast of bundle[0] below depends on it.
    ASSERT_EQ(CodesOf(bundle), (std::vector<uint16_t>{0x1309, 0x1204, 0x130A, 0x1404, 0x2304, 0x1C05, 0x1224,
                                                      0x1218, 0x100D}));
    QMR7_USERLOGININFO info;
    ASSERT_TRUE(static_cast<const CUserLoginInfoAckCmd&>(*bundle[0]).GetInfo(info));
    EXPECT_EQ(info.result, 0);
    const uint32_t accountId = info.account.AccID;
    const uint32_t groupId = info.account.GroupID;

    uint32_t offset = 0;
    // The limit of 100 pages ends the loop even if the dealer never marks a page as finished.
    for (int page = 0; page < 100; ++page) {
        session->GetGroupSymbolList(0, groupId, offset);
        auto commands = Take(1);
        ASSERT_EQ(CodesOf(commands), std::vector<uint16_t>{kCmdGroupSymbolList});
        auto& list = static_cast<CGroupSymbolListAckCmd&>(*commands[0]);
        ASSERT_TRUE(list.Depack());
        // Each answer names the offset for the next request, so the test needs no knowledge of the
        // page size.
        offset = list.GetNextOffset();
        if (list.GetFinished())
            break;
    }
    EXPECT_GT(CGroupSymbolListAckCmd::m_s_uRevSize, 2u);
    // The rows gathered by the Depack calls must add up to the total the dealer announced.
    EXPECT_EQ(CGroupSymbolListAckCmd::m_s_uRevSize, CGroupSymbolListAckCmd::m_s_uAllSize);

    QMR7_DATA_ORDER order;
    CCommTools::ZeroStruct(order);
    order.accountid = accountId;
    order.dir = kDirectionBuy;
    order.type = kOrderTypeMarket;
    order.status = kOrderStatePending;
    order.symbol = QStringLiteral("BTCUSD");  // trades every day, all day
    order.volume = 0.1;
    order.requestId = 4242;
    session->PendOrder(0, order);
    // One market order is answered by four commands: the order, the position it opened, the deal
    // and the changed account.
    const auto filled = Take(4);
    ASSERT_EQ(CodesOf(filled), (std::vector<uint16_t>{kCmdOrderAdd, kCmdPositionAdd, kCmdDealAdd, kCmdAccountUpdate}));
    // The request id travels back as the sequence number of the order frame, which ties the answer
    // to its request.
    EXPECT_EQ(filled[0]->seq(), 4242u);
    QMR7_DATA_ORDER added;
    ASSERT_TRUE(static_cast<const CPendOrderAckCmd&>(*filled[0]).GetOrderInfo(added));
    _st_Data2_Pos position;
    ASSERT_TRUE(static_cast<const CPosAddAckCmd&>(*filled[1]).GetPosInfo(position));
    // The order names the position it opened, so both must carry the same id.
    EXPECT_EQ(added.pos, position.posid);
    QMR7_CHICANG_INDENT row;
    CCommTools::CopyStruct(row, position);
    EXPECT_EQ(row.code, position.symbol.toStdString());
    EXPECT_EQ(row.idText, QString::number(position.posid));

    session->LogOut2(accountId, 0);
    session->Disconnect(0);
    // Cleared after Disconnect, so an event seen from here on was reported after the session had
    // been told to stop.
    handler.Clear();
    Settle(200);
    EXPECT_TRUE(handler.Events().isEmpty());
}

TEST_F(GatewayAgainstDealer, WrongPasswordIsRefused)
{
    // A refusal is still an answer, so Login returns true and the result code tells the two apart.
    ASSERT_TRUE(Login(QStringLiteral("not-the-password")));
    EXPECT_EQ(handler.lastBlock->result, kResultBadLogin);
}

}  // namespace

#endif
