/*
 * Encodes message bodies into frames, sends them through DecodeServerCommand and checks that the
 * right command class comes out with its fields intact, or nothing when body and code don't fit. A
 * second group feeds list pages straight to a command class that gathers them in static members,
 * so page order matters and the fixture frees the buffer after each test. The saved bytes of that
 * buffer are then damaged one field at a time and offered back to DecodeEx. Last come the copying
 * and clearing helpers of CCommTools.
 */
#include "libs/gateway/ack_commands.h"
#include "libs/gateway/comm_tools.h"

#include "tests/libs/protocol/record_filler.h"

#include <gtest/gtest.h>

using namespace protocol;

namespace {

template <class Body>
std::unique_ptr<CQmr7AckCmd> Decode(uint16_t code, const Body& body, uint32_t seq = 0)
{
    // Uses the real encoder and decoder, so a test exercises the whole round trip; a refused body
    // comes back as null.
    return DecodeServerCommand(Frame{code, seq, EncodeRecord(body)});
}

// The cast checks that the decoder chose the class belonging to the code. The reference lives only
// as long as the command: a temporary from Decode lasts to the end of its statement, so tests that
// read several fields keep the pointer in a variable.
template <class Command>
const Command& As(const std::unique_ptr<CQmr7AckCmd>& command)
{
    const auto* typed = dynamic_cast<const Command*>(command.get());
    EXPECT_NE(typed, nullptr);
    return *typed;
}

}  // namespace

TEST(AckCommands, FieldsReadDirectlyHaveTheirAccessors)
{
    auto settlement = Decode(kCmdSettlement, SettlementBody{4, 1, 1700000000});
    EXPECT_EQ(As<CSettlementAckCmd>(settlement).GetNoticeID(), 4u);
    EXPECT_EQ(As<CSettlementAckCmd>(settlement).GetWeekend(), 1u);
    EXPECT_EQ(As<CSettlementAckCmd>(settlement).GetTime(), 1700000000);
    EXPECT_EQ(As<CServerTimeAckCmd>(Decode(kCmdServerTime, ServerTimeBody{99})).GetServerTime(), 99);
    EXPECT_EQ(As<CSymbolDeleteAckCmd>(Decode(kCmdSymbolDelete, IdBody{17})).GetDeleteID(), 17u);
    EXPECT_EQ(As<CTradeTimeDeleteAckCmd>(Decode(kCmdTradeTimeDelete, IdBody{18})).GetDeleteID(), 18u);
    auto force = Decode(kCmdUserForceLogout, ForceLogoutBody{501, 3});
    EXPECT_EQ(As<CUserForceLogoutAckCmd>(force).GetUserID(), 501u);
    EXPECT_EQ(As<CUserForceLogoutAckCmd>(force).GetReason(), 3u);
    // The comment must come back as it was sent, with %s left as plain text.
    auto logout = Decode(kCmdUserLogout2, LogoutAnswerBody{2, QStringLiteral("bye %s")});
    EXPECT_EQ(As<CUserLogout2AckCmd>(logout).GetRet(), 2);
    EXPECT_EQ(As<CUserLogout2AckCmd>(logout).GetComment(), QStringLiteral("bye %s"));
    QMR7_DATA_ORDER order;
    order.id = 55;
    order.Comment = QStringLiteral("expired");
    // 12 stands both in the body and as the frame's sequence number; GetCancelSeq() and seq() must
    // both return it.
    auto cancel = Decode(kCmdOrderCancel, OrderCancelBody{9001, 55, 0, 12, order}, 12);
    const auto& c = As<COrderCancelAckCmd>(cancel);
    EXPECT_EQ(c.GetAccountID(), 9001u);
    EXPECT_EQ(c.GetOrderID(), 55u);
    EXPECT_EQ(c.GetCancelSeq(), 12u);
    EXPECT_EQ(c.seq(), 12u);
    QMR7_DATA_ORDER cancelled;
    ASSERT_TRUE(c.GetOrderInfo(cancelled));
    EXPECT_EQ(cancelled, order);
    auto company = Decode(kCmdCompanyGet, CompanyBody{3, 8, {}});
    EXPECT_EQ(As<CCompanyGetAckCmd>(company).GetTradeDelay(), 3);
    EXPECT_EQ(As<CCompanyGetAckCmd>(company).GetCompanyID(), 8u);
    // The page header's second value is the finish flag and its third the offset: 0 and 40 of 90
    // mean that more pages follow.
    auto deals = Decode(kCmdDealTodayList, ListPage<QMR7_DATA_DEAL>{{0, 0, 40, 90, 1700000123}, {QMR7_DATA_DEAL{}}});
    EXPECT_FALSE(As<CDealTodayListAckCmd>(deals).IsFinish());
    EXPECT_EQ(As<CDealTodayListAckCmd>(deals).GetOffset(), 40u);
    EXPECT_EQ(As<CDealTodayListAckCmd>(deals).GetListTime(), 1700000123);
    auto batch = Decode(kCmdMarginLevelBatchUpdate, ListPage<QMR7_SYMBOL_MARGIN_LEVEL>{{6, 1, 0, 0, 0}, {}});
    EXPECT_EQ(As<CSymbolMarginLevelBatchUpdateAckCmd>(batch).GetListKey(), 6u);
    std::vector<QMR7_SYMBOL_MARGIN_LEVEL> none;
    // A finished page without items decodes, but GetList answers false for it.
    EXPECT_FALSE(As<CSymbolMarginLevelBatchUpdateAckCmd>(batch).GetList(none));
    auto response = Decode(kCmdSimpleResponse, QMR7_SIMPLE_RESPONSE{0x1902, 5, 14, QStringLiteral("requote"), 33});
    QMR7_SIMPLE_RESPONSE r;
    ASSERT_TRUE(As<CSimpleResponseAckCmd>(response).GetInfo(r));
    EXPECT_EQ(r.Msgid, 33u);
    EXPECT_EQ(As<CSimpleResponseAckCmd>(response).GetComment(), QStringLiteral("requote"));
}

TEST(AckCommands, BodiesThatDoNotMatchTheirCodeAreRefused)
{
    // Each server code with a body of another shape or a cut body.
    const QByteArray position = EncodeRecord(FilledRecord<_st_Data2_Pos>());
    for (const CommandInfo& info : AllCommands()) {
        // Client commands aren't decoded here, and codes from 0x7F00 up are left out of this
        // check.
        if (info.direction == CommandDirection::kClientToServer || info.code >= 0x7F00)
            continue;
        EXPECT_EQ(DecodeServerCommand(Frame{info.code, 0, QByteArray(3, '\x01')}), nullptr) << std::hex << info.code;
        // These two codes carry a position record themselves, so for them the record is a valid
        // body; the check after the loop proves that it decodes.
        if (info.code != kCmdPositionAdd && info.code != kCmdPositionUpdate) {
            EXPECT_EQ(DecodeServerCommand(Frame{info.code, 0, position}), nullptr) << std::hex << info.code;
        }
    }
    EXPECT_NE(DecodeServerCommand(Frame{kCmdPositionAdd, 0, position}), nullptr);
    EXPECT_EQ(DecodeServerCommand(Frame{kCmdUserLogin, 0, {}}), nullptr);
}

class GroupListBuffer : public ::testing::Test {
protected:
    // The buffer is static and outlives each command, so without this one test's pages would reach
    // into the next.
    void TearDown() override { CGroupTradeTimeListAckCmd::FreeList(); }

    static std::unique_ptr<CGroupTradeTimeListAckCmd> Page(uint32_t start, uint32_t count, uint32_t total)
    {
        ListPage<QMR7_TRADETIME_INFO> page;
        for (uint32_t i = start; i < start + count; ++i) {
            QMR7_TRADETIME_INFO t;
            t.ID = i;
            t.SymbolID = 100 + i;
            page.items.push_back(t);
        }
        // The offset is where the page ends, not where it starts: Page(3, 4, 7) holds IDs 3 to 6,
        // has offset 7 and, having reached the total, sets the finish flag.
        page.header = {0, start + count == total ? 1u : 0u, start + count, total, 0};
        return std::make_unique<CGroupTradeTimeListAckCmd>(0, page);
    }
    static QByteArray Saved()
    {
        const unsigned char* p = CGroupTradeTimeListAckCmd::m_s_pList;
        // The buffer stores its own length in bytes as a 32-bit number at byte 50. The copy stays
        // usable after FreeList, but a page must have been unpacked before this is called.
        ByteReader r(reinterpret_cast<const char*>(p) + 50, 4);
        return QByteArray(reinterpret_cast<const char*>(p), r.u32());
    }
};

TEST_F(GroupListBuffer, PagesMustFollowEachOther)
{
    ASSERT_TRUE(Page(0, 3, 7)->Depack());
    // Three records are in, so the next page has to start at 3. This one starts at 4; the next
    // starts rightly but ends at 8 of 7. Both refusals must leave the buffer as it was, or the
    // good page after them would not fit.
    EXPECT_FALSE(Page(4, 3, 7)->Depack());  // a gap
    EXPECT_FALSE(Page(3, 5, 7)->Depack());  // past the total
    ASSERT_TRUE(Page(3, 4, 7)->Depack());
    EXPECT_EQ(CGroupTradeTimeListAckCmd::m_s_uRevSize, 7u);
    EXPECT_EQ(CGroupTradeTimeListAckCmd::m_s_uOffset, 7u);
    // A first page starts the buffer again.
    ASSERT_TRUE(Page(0, 1, 1)->Depack());
    EXPECT_EQ(CGroupTradeTimeListAckCmd::m_s_uRevSize, 1u);
}

TEST_F(GroupListBuffer, CachedBuffersAreCheckedBeforeUse)
{
    ASSERT_TRUE(Page(0, 3, 5)->Depack());
    const QByteArray good = Saved();
    // Works on a copy of the good bytes, so each case differs from a valid buffer in a single
    // number, written in the buffer's own byte order.
    auto patched = [&](int at, uint32_t value) {
        QByteArray b = good;
        QByteArray four;
        ByteWriter w(four);
        w.u32(value);
        b.replace(at, 4, four);
        return b;
    };
    // The good buffer holds 3 records of a total of 5, with the count at byte 58 after a header of
    // 66 bytes. Counts 4 and 2 disagree with the records present, 6 also passes the total, and
    // 0xFFFFFFF0 would overflow 32 bits once multiplied by a record size.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", {}},
        {"header only", good.left(66)},
        {"cut", good.left(good.size() - 1)},
        {"wrong magic", patched(0, 0)},
        {"length not the size", patched(50, static_cast<uint32_t>(good.size() + 1))},
        {"count above the records", patched(58, 4)},
        {"count below the records", patched(58, 2)},
        {"count above the total", patched(58, 6)},
        {"huge count", patched(58, 0xFFFFFFF0)},
    };
    for (const auto& c : cases) {
        CGroupTradeTimeListAckCmd command(0);
        EXPECT_FALSE(command.DecodeEx(reinterpret_cast<const unsigned char*>(c.bytes.constData()),
                                      static_cast<uint32_t>(c.bytes.size())))
            << c.what;
        std::vector<QMR7_TRADETIME_INFO> items;
        // A refused buffer must not yield a list afterwards either.
        EXPECT_FALSE(command.GetList(items)) << c.what;
    }
    // The symbol class does not take the trading-time buffer.
    CGroupSymbolListAckCmd other(0);
    EXPECT_FALSE(other.DecodeEx(reinterpret_cast<const unsigned char*>(good.constData()), good.size()));

    // Frees the pages first, so the sizes checked below can only come from the cached bytes.
    CGroupTradeTimeListAckCmd::FreeList();
    CGroupTradeTimeListAckCmd command(0);
    ASSERT_TRUE(command.DecodeEx(reinterpret_cast<const unsigned char*>(good.constData()), good.size()));
    EXPECT_EQ(CGroupTradeTimeListAckCmd::m_s_uRevSize, 3u);
    EXPECT_EQ(CGroupTradeTimeListAckCmd::m_s_uAllSize, 5u);
    EXPECT_EQ(CGroupTradeTimeListAckCmd::m_s_uOffset, 3u);
    // The rest of the list follows the cached part.
    EXPECT_TRUE(Page(3, 2, 5)->Depack());
}

TEST(CommTools, CopyStructMakesThePositionRow)
{
    _st_Data2_Pos position;
    position.posid = 1234;
    position.symbol = QStringLiteral("XAUUSD");
    position.volume = 0.5;
    position.price = 1950.25;
    position.swap = -1.5;
    position.dr = kDirectionSell;
    position.stoploss = 1960;
    position.takeprofit = 1900;
    QMR7_CHICANG_INDENT row;
    CCommTools::CopyStruct(row, position);
    // The numeric id becomes text in the row; the prices and lots are copied unchanged, so exact
    // comparison of doubles holds. The product pointer isn't part of the position and stays null.
    EXPECT_EQ(row.idText, QStringLiteral("1234"));
    EXPECT_EQ(row.code, "XAUUSD");
    EXPECT_EQ(row.lots, 0.5);
    EXPECT_EQ(row.openPrice, 1950.25);
    EXPECT_EQ(row.swap, -1.5);
    EXPECT_EQ(row.direction, kDirectionSell);
    EXPECT_EQ(row.stoploss, 1960);
    EXPECT_EQ(row.takeprofit, 1900);
    EXPECT_EQ(row.product, nullptr);

    QMR7_DATA_ORDER order;
    order.id = 5;
    order.symbol = QStringLiteral("X");
    CCommTools::ZeroStruct(order);
    // Clearing must give the same value as a freshly made order, text fields included.
    EXPECT_EQ(order, QMR7_DATA_ORDER{});
}
