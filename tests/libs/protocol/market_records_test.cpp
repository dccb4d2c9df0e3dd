/*
 * Pins the byte layout of the market-data records against hand-written hex, so encoder and decoder
 * cannot drift together unnoticed. Many records pass through one helper that encodes, compares,
 * decodes, and then offers the body one byte short and one byte long. Larger records are checked
 * at chosen offsets instead. Refusal has two forms: an encoder returns an empty array, a decoder
 * returns false. Multi-byte numbers are little-endian throughout, so 500 (0x01f4) appears as f401.
 */
#include "libs/protocol/market_records.h"

#include <gtest/gtest.h>

#include <functional>

using namespace protocol::market;

namespace {

QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

// T needs Encode, Decode and operator== of its own. The record and the hex are given separately,
// so a field moved in both Encode and Decode still fails against the hex.
template <class T>
void ExpectRoundTripAndRefusal(const T& record, const QByteArray& bytes)
{
    // Comparing hex text makes a failure print readable bytes.
    EXPECT_EQ(Encode(record).toHex(), bytes.toHex());
    T back;
    // ASSERT leaves only this helper, so the calling test goes on with its next record.
    ASSERT_TRUE(Decode(bytes, back));
    EXPECT_TRUE(back == record);
    // A decoder must use up its input exactly: a missing last byte and a surplus zero byte are
    // both refused.
    EXPECT_FALSE(Decode(bytes.left(bytes.size() - 1), back));
    EXPECT_FALSE(Decode(bytes + QByteArray(1, '\0'), back));
}

}  // namespace

TEST(MarketRecordGolden, Requests)
{
    ExpectRoundTripAndRefusal(MarketRequest{7, 0x80301, 4, 2, 0, 500},
                              Hex("07000000" "01030800" "0400" "0200" "0000" "f401"));
    // The last field takes its sign from two bytes and is followed by two zero bytes: -3 is fdff
    // 0000, not fdffffff. The same holds for -500 (0xfe0c) in the next request.
    ExpectRoundTripAndRefusal(UptrendRequest{1, 0x80302, 0x313031, 1797379200, -3},
                              Hex("01000000" "02030800" "31303100" "80d4216b" "fdff0000"));
    // One 32-bit word carries two values: 16 in the low half and 3 in the high half give
    // 0x00030010, sent as 10000300. periodKind() and multiple() take the halves apart again.
    KLineRequest k{9, 0x80302, 0x313031, 0x12345678, -500, 16 | (3u << 16), 0xAABBCCDD};
    ExpectRoundTripAndRefusal(k, Hex("09000000" "02030800" "31303100" "78563412" "0cfe0000" "10000300" "ddccbbaa"));
    EXPECT_EQ(k.periodKind(), 16);
    EXPECT_EQ(k.multiple(), 3);
    ExpectRoundTripAndRefusal(TickRequest{2, 0x80302, 0x313031, -1, -100, 50, 40},
                              Hex("02000000" "02030800" "31303100" "ffffffff" "9cffffff" "32000000" "28000000"));
    ExpectRoundTripAndRefusal(CancelRequest{0x80301, 0x313031, 5}, Hex("01030800" "31303100" "05000000"));
    // The list's count stands between the request's number and the items, and each item is sent
    // code first, then market key.
    ExpectRoundTripAndRefusal(ZiXuanRequest{3, {{0x313031, 0x80302}, {0x313032, 0x80302}}},
                              Hex("03000000" "02000000" "31303100" "02030800" "32303100" "02030800"));
    // A zero word comes first, then the count, then the ids; the record itself has no member for
    // that zero word.
    ExpectRoundTripAndRefusal(PushSetRequest{{1, 2}}, Hex("0000" "0000" "02000000" "01000000" "02000000"));
    // The length counts UTF-16 units, not bytes: two letters give 0200 and four bytes of text.
    ExpectRoundTripAndRefusal(LoginRequest{QStringLiteral("a\u00e9")}, Hex("0200" "6100" "e900"));
    ExpectRoundTripAndRefusal(HelloRecord{HelloRecord::kMagic, 2, 1}, Hex("4d444441" "02000000" "01000000"));
}

TEST(MarketRecordGolden, RequestLimits)
{
    PushSetRequest push;
    push.codeIds.assign(128, 1);
    // 128 ids are the most a set may hold: 8 bytes of head and 4 for each id, 520 in all. One id
    // more and the encoder returns nothing.
    EXPECT_EQ(Encode(push).size(), 8 + 128 * 4);
    push.codeIds.push_back(1);
    EXPECT_TRUE(Encode(push).isEmpty());
    // A hand-made 129-code set is refused too.
    QByteArray over = Hex("0000000081000000") + QByteArray(129 * 4, '\1');
    EXPECT_FALSE(Decode(over, push));
    // Count and id are well formed here, so only the nonzero first word can cause the refusal.
    EXPECT_FALSE(Decode(Hex("0100000001000000" "01000000"), push));  // the leading zero word

    LoginRequest login{QString(80, QLatin1Char('x'))};
    // 80 units fit, giving a 2-byte length and 160 bytes of text; the 81st makes the encoder
    // refuse.
    EXPECT_EQ(Encode(login).size(), 2 + 160);
    login.userName.append(QLatin1Char('x'));
    EXPECT_TRUE(Encode(login).isEmpty());
    EXPECT_FALSE(Decode(Hex("0100" "0000"), login));  // a NUL inside the name

    ZiXuanRequest z;
    // The count has to be checked against the bytes that are left, here none after the count
    // itself.
    EXPECT_FALSE(Decode(Hex("01000000" "ffffffff"), z));  // count far beyond the bytes
    HelloRecord h;
    EXPECT_FALSE(Decode(Hex("00000000" "01000000" "01000000"), h));  // not a hello
}

TEST(MarketRecordGolden, DictionaryTextsAtTheirLimits)
{
    DictRecord d;
    d.codeId = 0x313031;
    d.marketKey = 0x80302;
    d.digits = 2;
    d.unit = 100;
    d.flagA = 1;
    d.flagB = 2;
    // Each text is filled to the most its field takes, one unit less than the field's width,
    // because the last unit is kept for a NUL. The code field has 25 units and so takes 24.
    d.code = QString(24, QLatin1Char('C'));
    d.simplifiedName = QString(40, QChar(0x4F26));
    d.traditionalName = QString(60, QChar(0x502B));
    d.englishName = QString(63, QLatin1Char('E'));
    d.companyMask = 0x8000000000000001ull;
    const QByteArray bytes = EncodeDict({d});
    // A 4-byte count precedes the records. One record is 408 bytes: 18 of numbers, texts of 50,
    // 82, 122 and 128 bytes, and an 8-byte mask.
    ASSERT_EQ(bytes.size(), 4 + 408);
    // Skips the count, so the offsets below are those within the record.
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData()) + 4;
    // Four 32-bit numbers and two single bytes: 4 * 4 + 2 = 18, which is where the code text
    // starts.
    EXPECT_EQ(QByteArray(bytes.constData() + 4, 18).toHex(), QByteArray("313031000203080002000000640000000102"));
    EXPECT_EQ(GetU16(p, 18), 'C');
    EXPECT_EQ(GetU16(p, 18 + 48), 0);  // the NUL of the 25-unit code field
    // The second text starts at 18 + 25 * 2 = 68. The next ones follow in the same way: 68 + 41 *
    // 2 = 150, 150 + 61 * 2 = 272, and 272 + 64 * 2 = 400 for the mask.
    EXPECT_EQ(GetU16(p, 68), 0x4F26);
    EXPECT_EQ(GetU16(p, 68 + 80), 0);
    EXPECT_EQ(GetU16(p, 150 + 118), 0x502B);
    EXPECT_EQ(GetU16(p, 150 + 120), 0);
    EXPECT_EQ(GetU16(p, 272 + 124), 'E');
    EXPECT_EQ(GetU16(p, 272 + 126), 0);
    EXPECT_EQ(GetU64(p, 400), 0x8000000000000001ull);
    std::vector<DictRecord> back;
    ASSERT_TRUE(DecodeDict(bytes, back));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_TRUE(back[0] == d);
    // One unit more than a field holds is refused by the encoder, never cut.
    for (QString DictRecord::*field : {&DictRecord::code, &DictRecord::simplifiedName, &DictRecord::traditionalName,
                                       &DictRecord::englishName}) {
        // A fresh copy each time, so that just one text is too long and the refusal belongs to
        // that field.
        DictRecord longer = d;
        (longer.*field).append(QLatin1Char('z'));
        EXPECT_TRUE(EncodeDict({longer}).isEmpty());
    }
}

TEST(MarketRecordGolden, QuoteAndPage)
{
    QuoteRecord q;
    q.prevClose = 1;
    q.open = 2;
    q.high = 3;
    q.low = 0.5f;
    q.last = 2.5f;
    q.currentVolume = 1;
    q.volume = 10;
    q.amount = 25;
    q.change = 1.5f;
    q.buy = 2.75f;
    q.sell = 2.5f;
    q.time = 0x01020304;
    q.categoryFloats = {2.75f, 2.5f, 2.5f, 2.25f};
    q.marketKey = 0x80302;
    q.codeId = 0x313031;
    q.extra = 9;
    const QByteArray quote = Encode(q);
    // 26 words of 4 bytes. Members left unset here must still take up their places as zero words,
    // or everything after them would shift.
    ASSERT_EQ(quote.size(), 104);
    EXPECT_EQ(quote.toHex(),
              QByteArray("0000803f" "00000040" "00004040" "0000003f" "00002040" "0000803f" "00002041" "0000c841"
                         "0000c03f" "00003040" "00002040" "00000000" "00000000" "04030201" "00000000" "00000000"
                         "00003040" "00002040" "00002040" "00001040" "00000000" "00000000" "00000000" "02030800"
                         "31303100" "09000000"));
    // The page's head is 12 bytes: the market key, three 16-bit numbers and a 16-bit count at
    // offset 10, which the changed byte below hits.
    MarketPage page{0x80302, 1, 2, 0, {q, q}};
    const QByteArray bytes = Encode(page);
    EXPECT_EQ(bytes.left(12).toHex(), QByteArray("02030800" "0100" "0200" "0000" "0200"));
    ExpectRoundTripAndRefusal(page, bytes);
    MarketPage p2;
    QByteArray lying = bytes;
    lying[10] = 3;  // count says three, two are there
    EXPECT_FALSE(Decode(lying, p2));
}

TEST(MarketRecordGolden, HistoryBlocks)
{
    // A 16-byte head ends in the count, then each bar takes 28 bytes: the time and six floats.
    // 86400 is 0x15180, sent as 80510100.
    BarBlock bars{0x313031, 5, 0, {{86400, 1, 2, 0.5f, 1.5f, 10, 15}}};
    ExpectRoundTripAndRefusal(bars, Hex("31303100" "05000000" "00000000" "01000000"
                                        "80510100" "0000803f" "00000040" "0000003f" "0000c03f" "00002041" "00007041"));
    // On the wire the count comes before the second member, unlike the order in the struct.
    TickBlock ticks{0x313031, 0, {{60, 1, 2, 0, 77}}};
    ExpectRoundTripAndRefusal(ticks, Hex("31303100" "01000000" "00000000"
                                         "3c000000" "0000803f" "00000040" "00000000" "4d000000"));
    DayBlock day{0x313031, 86400, 1, {0, 0, 0}, {{120, 1, 1, 3}}};
    ExpectRoundTripAndRefusal(day, Hex("31303100" "80510100" "0000803f" "00000000" "00000000" "00000000" "01000000"
                                       "78000000" "0000803f" "0000803f" "00004040"));
    DayBlock full;
    // Encoder and decoder are tried together at the limit: one point more than kTrendSlots does
    // not get through, exactly kTrendSlots does.
    full.points.resize(kTrendSlots + 1);
    DayBlock back;
    EXPECT_FALSE(Decode(Encode(full), back));  // more points than a day has slots
    full.points.resize(kTrendSlots);
    EXPECT_TRUE(Decode(Encode(full), back));
}

TEST(MarketRecordGolden, NoticesAndSmallRecords)
{
    ExpectRoundTripAndRefusal(ServerStateRecord{3, 1, 0}, Hex("03000000" "01000000" "00000000"));
    ExpectRoundTripAndRefusal(LoginStateRecord{0, -5, 1}, Hex("00000000" "fbffffff" "01000000"));
    // Both values take one byte, and two zero bytes fill the record up to four.
    ExpectRoundTripAndRefusal(MarketStateNotice{8, 2}, Hex("08020000"));
    ExpectRoundTripAndRefusal(PriceNotice{0x313031, 2, 0}, Hex("31303100" "00000040" "00000000"));
    BuySellReport bs;
    bs.codeId = 1;
    bs.flags = 0x11;
    // The first buy level and the last sell level are set, to show where the table begins and
    // ends. After 8 bytes of head come five buy and five sell levels of 8 bytes, so sell[4] lies
    // at 8 + 5 * 8 + 4 * 8 = 80.
    bs.buy[0] = {2, 1};
    bs.sell[4] = {1, 3};
    const QByteArray b = Encode(bs);
    ASSERT_EQ(b.size(), 88);
    EXPECT_EQ(b.mid(0, 16).toHex(), QByteArray("01000000" "11000000" "00000040" "0000803f"));
    EXPECT_EQ(b.mid(80, 8).toHex(), QByteArray("0000803f" "00004040"));
    ExpectRoundTripAndRefusal(bs, b);

    SpreadBlock s;
    s.ids = {1, 2, 3};
    s.groups[1] = {{1.5, 7}};
    const QByteArray sb = Encode(s);
    // The size does not depend on how many items are set: 16 bytes of head and three groups with
    // room for 51 items of 12 bytes, 16 + 3 * 612 = 1852. The counts at 8, 10 and 12 tell which
    // places are in use.
    ASSERT_EQ(sb.size(), 1852);
    EXPECT_EQ(sb.left(14).toHex(), QByteArray("010002000300" "0000" "0000" "0100" "0000"));
    // The second group starts after the whole room of the first, 16 + 612 = 628, although the
    // first is empty.
    EXPECT_EQ(sb.mid(628, 12).toHex(), QByteArray("000000000000f83f" "07000000"));
    ExpectRoundTripAndRefusal(s, sb);
    s.groups[0].resize(52);
    EXPECT_TRUE(Encode(s).isEmpty());

    std::vector<SessionRecord> sessions{{0x313031, 1380, 1320}};
    const QByteArray sess = EncodeSessions(sessions);
    ASSERT_EQ(sess.size(), 44);
    // Both minutes are 16-bit numbers at offset 20 of the 40-byte record: 1380 is 0x0564 and 1320
    // is 0x0528.
    EXPECT_EQ(sess.mid(4 + 20, 4).toHex(), QByteArray("64052805"));
    std::vector<SessionRecord> sback;
    ASSERT_TRUE(DecodeSessions(sess, sback));
    EXPECT_EQ(sback[0], sessions[0]);

    std::vector<BourseRecord> bourses(1);
    bourses[0].bourseId = 4;
    const QByteArray bo = EncodeBourses(bourses);
    EXPECT_EQ(bo.size(), 4 + 24);
    EXPECT_EQ(bo.mid(24, 4).toHex(), QByteArray("04000000"));
}

TEST(MarketRecordGolden, CodeIds)
{
    // The id holds the characters themselves, the first in the lowest byte. "101" reads the same
    // both ways, so the order shows only in "AU": 'A' 0x41 is low and 'U' 0x55 above it, 0x5541.
    EXPECT_EQ(CodeIdFromString("101"), 3223601u);
    EXPECT_EQ(CodeIdFromString("AU"), 0x5541u);
    EXPECT_EQ(CodeIdToString(0x5541u), QByteArray("AU"));
    // Four characters fill the id completely and leave no zero byte to mark the end.
    EXPECT_EQ(CodeIdToString(CodeIdFromString("USDX")), QByteArray("USDX"));
    EXPECT_TRUE(IsMissing(MissingFloat()));
}

TEST(MarketRecordGolden, AnswerCheckByCode)
{
    EXPECT_TRUE(CheckAnswerBody(kAnsServerTime, EncodeInt(5)));
    EXPECT_FALSE(CheckAnswerBody(kAnsServerTime, QByteArray(5, '\0')));
    // An unlisted code is refused even with an empty body.
    EXPECT_FALSE(CheckAnswerBody(0x7777, QByteArray()));
    // The count announces two entries and none follow.
    EXPECT_FALSE(CheckAnswerBody(kAnsDict, Hex("02000000")));
}

// Malformed bodies each record kind refuses: one row per refusal rule.
TEST(MarketRecordGolden, MalformedBodiesAreRefused)
{
    // A well-formed 40-byte session, minutes 1380 and 1320, from which the bad rows are made.
    const QByteArray session = Hex("31303100") + QByteArray(16, '\0') + Hex("6405") + Hex("2805") + QByteArray(16, '\0');
    QByteArray lateSession = session;
    lateSession[20] = '\xa0';  // 0x05a0: minute 1440
    QByteArray spread(1852, '\0');
    spread[8] = 52;  // one item more than a group holds
    // Each body should break one rule only. The page of 501 quotes and the day of 1541 points
    // therefore carry all the bytes they announce, leaving only the limit to refuse them. The
    // lambdas give every decoder the same signature, whatever record it fills.
    const struct {
        const char* what;
        std::function<bool(const QByteArray&)> decode;
        QByteArray body;
    } rows[] = {
        {"session at minute 1440", [](const QByteArray& b) { std::vector<SessionRecord> r; return DecodeSessions(b, r); },
         Hex("01000000") + lateSession},
        {"two sessions counted, one there", [](const QByteArray& b) { std::vector<SessionRecord> r; return DecodeSessions(b, r); },
         Hex("02000000") + session},
        {"bar order 2", [](const QByteArray& b) { BarBlock r; return Decode(b, r); },
         Hex("31303100" "05000000" "02000000" "00000000")},
        {"bar block shorter than its head", [](const QByteArray& b) { BarBlock r; return Decode(b, r); },
         Hex("31303100" "05000000" "00000000" "000000")},
        {"spread group over 51", [](const QByteArray& b) { SpreadBlock r; return Decode(b, r); }, spread},
        {"page over 500 quotes", [](const QByteArray& b) { MarketPage r; return Decode(b, r); },
         Hex("02030800" "0000" "0000" "0000" "f501") + QByteArray(501 * 104, '\0')},
        {"finance count beyond the bytes", [](const QByteArray& b) { std::vector<FinanceRecord> r; return DecodeFinance(b, r); },
         Hex("ffff000000000000")},
        {"dictionary count beyond the bytes", [](const QByteArray& b) { std::vector<DictRecord> r; return DecodeDict(b, r); },
         Hex("ffffffff")},
        {"trend day over 1540 points", [](const QByteArray& b) { DayBlock r; return Decode(b, r); },
         QByteArray(24, '\0') + Hex("05060000") + QByteArray(1541 * 16, '\0')},
        {"five-byte int", [](const QByteArray& b) { int32_t v; return DecodeInt(b, v); }, QByteArray(5, '\0')},
    };
    for (const auto& row : rows) EXPECT_FALSE(row.decode(row.body)) << row.what;
    // The unchanged rows decode, so each refusal above is the one named.
    std::vector<SessionRecord> sessions;
    EXPECT_TRUE(DecodeSessions(Hex("01000000") + session, sessions));
    // 51 is the largest count a group allows; its items are all zero, which is acceptable content.
    spread[8] = 51;
    SpreadBlock s;
    EXPECT_TRUE(Decode(spread, s));
}
