/*
 * Checks the wire form of the trade, login and command records, whose texts are UTF-8 with a
 * 16-bit byte length and whose lists begin with a count. A typed suite fills each listed type with
 * distinct values, sends it through EncodeRecord and DecodeRecord, and cuts the bytes at each
 * position. Separate tests fix exact bytes, minimum sizes and offsets, which a round trip alone
 * cannot show. The last groups feed in damaged bodies and values over their limits, and check that
 * a failed decode leaves nothing behind in its output.
 */
#include "libs/protocol/command_bodies.h"
#include "libs/protocol/login_records.h"
#include "libs/protocol/trade_records.h"

#include "record_filler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace protocol;

// Holds no state; it exists so that the suite below can be instantiated once for each type in the
// list. A new record is covered by adding it there, provided it has the Fields function that the
// filler calls.
template <class T>
class RecordRoundTrip : public ::testing::Test {};

using AllRecords = ::testing::Types<
    QMR7_DATA_ORDER, _st_Data2_Pos, QMR7_DATA_DEAL, QMR7_ACCOUNT_INFO, QMR7_GROUP_INFO, QMR7_TRADETIME_INFO,
    QMR7_HOLIDAY_INFO, QMR7_SYMBOL_MARGIN_LEVEL, QMR7_DATA_SYMBOL, QMR7_USERLOGIN, CItemAccout, CItemUser,
    LoginAnswerBlock, TradeLoginRecord, QMR7_USERLOGININFO, QMR7_GROUP_LIST_VERSION_ITEM, QMR7_SIMPLE_RESPONSE,
    SettlementBody, ServerTimeBody, LogoutAnswerBody, ForceLogoutBody, OrderDeleteBody, OrderCancelBody,
    CompanyBody, ListPage<QMR7_DATA_SYMBOL>, ListPage<_st_Data2_Pos>, RecordList<QMR7_ACCOUNT_INFO>,
    MessagePushBody, ErrorBody, ListRequestBody, CancelOrderRequestBody, UpdatePositionRequestBody,
    LogoutRequestBody, MessageLoginRequestBody>;
TYPED_TEST_SUITE(RecordRoundTrip, AllRecords);

// Every field survives, and every proper prefix of the bytes is refused.
TYPED_TEST(RecordRoundTrip, EveryFieldSurvivesAndTruncationIsRefused)
{
    const TypeParam filled = FilledRecord<TypeParam>();
    // Without this a filler that set nothing would let the comparisons below pass on default
    // values.
    ASSERT_FALSE(filled == TypeParam{});
    QByteArray bytes;
    ASSERT_TRUE(EncodeRecord(filled, bytes));
    // The minimum counts texts and lists as empty, so a filled record can only reach or exceed it.
    EXPECT_GE(static_cast<std::size_t>(bytes.size()), MinEncodedSize<TypeParam>());
    TypeParam back;
    ASSERT_TRUE(DecodeRecord(bytes, back));
    EXPECT_TRUE(back == filled);
    for (qsizetype n = 0; n < bytes.size(); ++n)
        EXPECT_FALSE(DecodeRecord(bytes.left(n), back)) << "prefix " << n;
    // Bytes left over after the last field are an error too.
    EXPECT_FALSE(DecodeRecord(bytes + QByteArray(1, '\0'), back));
    // A copy keeps every field, including those nobody reads.
    TypeParam copy;
    // Assigns to an existing default object, so a hand-written operator= that forgets a field is
    // caught as well.
    copy = filled;
    EXPECT_TRUE(copy == filled);
}

TEST(RecordGolden, SimpleResponse)
{
    QMR7_SIMPLE_RESPONSE r;
    r.cmd = 0x1701;
    r.id = 0x11223344;
    r.ret = -2;
    r.comment = QStringLiteral("é");
    r.Msgid = 9;
    // The text's length is in UTF-8 bytes, not characters: one letter gives 0200 and c3a9. No
    // padding separates the 2-byte command from the 4-byte id.
    EXPECT_EQ(EncodeRecord(r).toHex(), QByteArray("0117" "44332211" "feffffff" "0200c3a9" "09000000"));
}

TEST(RecordGolden, PageHeaderAndPositionLayout)
{
    ListPage<_st_Data2_Pos> page;
    // The header takes four 32-bit numbers and one of 64 bits, 24 bytes, followed by the item
    // count. The first item thus starts at byte 28, hex digit 56.
    page.header = {0, 1, 30, 31, 0x0102030405060708};
    _st_Data2_Pos pos;
    pos.posid = 5;
    pos.dr = kDirectionSell;
    pos.Status = kPositionStateOpen;
    pos.volume = 1.5;
    pos.price = 2.0;
    pos.Comment = QStringLiteral("c");
    page.items = {pos};
    const QByteArray hex = EncodeRecord(page).toHex();
    EXPECT_EQ(hex.left(56), QByteArray("00000000" "01000000" "1e000000" "1f000000" "0807060504030201" "01000000"));
    // posid, 12-byte head, two carried u32, direction, state, volume 1.5
    EXPECT_EQ(hex.mid(56, 2 * (4 + 12 + 8 + 2 + 8)),
              QByteArray("05000000" "000000000000000000000000" "0000000000000000" "0201" "000000000000f83f"));
    // The minimum already includes the comment's length prefix, so a one-letter comment adds a
    // single byte.
    EXPECT_EQ(EncodeRecord(pos).size(), static_cast<qsizetype>(MinEncodedSize<_st_Data2_Pos>() + 1));
}

// A changed total means that a field was added, dropped or resized on the wire. An empty text
// still counts 2 bytes here, for its length.
TEST(RecordGolden, MinimumSizesOfTheTradeRecords)
{
    // The dealer's record sizes less two bytes per text (a u16 length in
    // place of a 4-byte text member); the symbol's lot list takes a u16 count
    // where its layout has an 8-byte list head.
    EXPECT_EQ(MinEncodedSize<QMR7_DATA_ORDER>(), 156u);
    EXPECT_EQ(MinEncodedSize<_st_Data2_Pos>(), 182u);
    EXPECT_EQ(MinEncodedSize<QMR7_DATA_DEAL>(), 183u);
    EXPECT_EQ(MinEncodedSize<QMR7_ACCOUNT_INFO>(), 163u);
    EXPECT_EQ(MinEncodedSize<QMR7_GROUP_INFO>(), 91u);
    EXPECT_EQ(MinEncodedSize<QMR7_TRADETIME_INFO>(), 58u);
    EXPECT_EQ(MinEncodedSize<QMR7_HOLIDAY_INFO>(), 79u);
    EXPECT_EQ(MinEncodedSize<QMR7_SYMBOL_MARGIN_LEVEL>(), 141u);
    EXPECT_EQ(MinEncodedSize<QMR7_DATA_SYMBOL>(), 315u);
}

TEST(RecordLayout, AccountFiguresAtTheirBytes)
{
    // The texts stay empty on purpose: they are written in place, so a filled one ahead of a
    // figure would move that figure's offset.
    QMR7_ACCOUNT_INFO account;
    account.Balance = 10000.25;
    account.Margin = 2000.5;
    account.SetWarningAmount(1000.75);
    const QByteArray bytes = EncodeRecord(account);
    const auto at = [&](int offset) {
        double v = 0;
        // Offsets such as 26 are not multiples of 8, so the double is copied out rather than read
        // through a cast pointer.
        std::memcpy(&v, bytes.constData() + offset, sizeof v);  // little-endian like the host
        return v;
    };
    EXPECT_EQ(at(26), 10000.25);
    EXPECT_EQ(at(58), 2000.5);
    EXPECT_EQ(at(74), 1000.75);
    EXPECT_EQ(account.WarningAmount(), 1000.75);
}

TEST(RecordDecode, HostileBodiesAreRefused)
{
    QByteArray order;
    ASSERT_TRUE(EncodeRecord(QMR7_DATA_ORDER{}, order));
    // Works on its own copy and overwrites as many bytes as it is given, so the length stays the
    // same and each case starts from the valid body.
    auto patched = [](QByteArray bytes, qsizetype at, QByteArray with) {
        bytes.replace(at, with.size(), with);
        return bytes;
    };
    QByteArray nan(8, '\0');
    const double qnan = std::numeric_limits<double>::quiet_NaN();
    std::memcpy(nan.data(), &qnan, 8);
    const QByteArray list = EncodeRecord(RecordList<QMR7_DATA_ORDER>{{QMR7_DATA_ORDER{}}});
    // An order with empty texts is 156 bytes, 133 of them after the length at 21. The first row
    // announces 0xff = 255, more than that. The second announces 0x0401 = 1025 and appends as many
    // bytes, so the body has the right size and only the limit refuses it. The invalid UTF-8 row
    // likewise inserts the byte its length asks for; 0xff occurs in no UTF-8 text.
    const struct {
        const char* what;
        QByteArray bytes;
        bool listOfOrders;
    } cases[] = {
        // Comment's length at 21 says 10 bytes, the body ends before them.
        {"text past the end", patched(order, 21, QByteArray("\xff\x00", 2)), false},
        {"text over its limit", patched(order, 21, QByteArray("\x01\x04", 2)) + QByteArray(1025, 'a'), false},
        {"invalid UTF-8", patched(order, 21, QByteArray("\x01\x00", 2)).insert(23, '\xff'), false},
        {"NaN price", patched(order, 48, nan), false},
        {"count larger than the body", patched(list, 0, QByteArray("\x02\x00\x00\x00", 4)), true},
        {"forged huge count", patched(list, 0, QByteArray("\xff\xff\xff\x7f", 4)), true},
        {"count smaller than the body", patched(list, 0, QByteArray("\x00\x00\x00\x00", 4)), true},
    };
    for (const auto& c : cases) {
        if (c.listOfOrders) {
            RecordList<QMR7_DATA_ORDER> out;
            EXPECT_FALSE(DecodeRecord(c.bytes, out)) << c.what;
            // Even where the first order of the list is intact, a failed decode hands out no
            // items.
            EXPECT_TRUE(out.items.empty()) << c.what;
        } else {
            QMR7_DATA_ORDER out;
            // A value set beforehand shows that a failure resets the record to its defaults
            // instead of leaving old or half-read fields.
            out.id = 77;
            EXPECT_FALSE(DecodeRecord(c.bytes, out)) << c.what;
            EXPECT_EQ(out.id, 0u) << c.what;
        }
    }
}

TEST(RecordEncode, TextsOverTheirLimitsAndNonFiniteNumbersAreNotSent)
{
    QMR7_USERLOGININFO info;
    info.token = QString(33, 'k');
    QByteArray out;
    EXPECT_FALSE(EncodeRecord(info, out));
    info.token = QString(32, 'k');
    EXPECT_TRUE(EncodeRecord(info, out));
    CItemUser user;
    user.texts[0] = QString(21, 'a');  // 21 bytes wide with its NUL: 20 fit
    EXPECT_FALSE(EncodeRecord(user, out));
    user.texts[0] = QString(20, 'a');
    EXPECT_TRUE(EncodeRecord(user, out));
    QMR7_DATA_ORDER order;
    order.price = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(EncodeRecord(order, out));
    QMR7_DATA_SYMBOL symbol;
    // The list limit is enforced when sending, just as the text limits are.
    symbol.lotChoices.resize(QMR7_DATA_SYMBOL::kLotChoiceLimit + 1);
    EXPECT_FALSE(EncodeRecord(symbol, out));
}

TEST(SymbolRecord, PipsRatioAndPointSize)
{
    QMR7_DATA_SYMBOL s;
    s.PipsRatio = 10;
    EXPECT_EQ(s.GetPipsRatio(), 10u);
    s.LargePipsRatio = 100;
    // A nonzero LargePipsRatio takes precedence over PipsRatio, which is still 10 here.
    EXPECT_EQ(s.GetPipsRatio(), 100u);
    // The point size is ten to the power of minus Digits: 1 for no digits, 0.00001 for five.
    EXPECT_EQ(s.GetPointSize(), 1.0);
    s.Digits = 5;
    EXPECT_DOUBLE_EQ(s.GetPointSize(), 0.00001);
}
