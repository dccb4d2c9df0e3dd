// The declared market-record layouts against the hand-written codecs they
// replaced: every corpus input, every fixture and a run of damaged copies of
// them decode to the same result (refusals included) and encode back to the
// same bytes.
#include "tests/libs/protocol/market_records_before.h"
#include "tests/support/damaged_copies.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace protocol::market;

namespace {

// One decoder pair per record kind, run over the same bytes.
struct Kind {
    // Shown in failure messages, since every kind runs over the same bytes and the input alone
    // does not tell which one disagreed.
    const char* name;
    std::function<void(const QByteArray&)> compare;
};

// For records whose codecs are overloads: T alone picks Decode, DecodeBefore and both encoders.
// The lambda copies the name pointer and not the text, so the name must outlive the Kind; the
// callers pass literals.
template <class T>
Kind KindOf(const char* name)
{
    return {name, [name](const QByteArray& b) {
                T now{}, before{};
                const bool okNow = Decode(b, now);
                const bool okBefore = market_before::DecodeBefore(b, before);
                // A failed ASSERT returns from this lambda only, so the remaining kinds and inputs
                // are still compared.
                ASSERT_EQ(okNow, okBefore) << name << " " << b.toHex().toStdString();
                if (!okNow) return;
                // Compared as bytes: a NaN field is never equal to itself.
                EXPECT_EQ(market_before::EncodeBefore(now), market_before::EncodeBefore(before))
                    << name << " " << b.toHex().toStdString();
                // The check above puts both results through the old encoder, so it can only fail
                // on a decoding difference. This one brings in the new encoder, so a failure here
                // alone points at encoding.
                EXPECT_EQ(Encode(now), market_before::EncodeBefore(before)) << name;
            }};
}

// The list codecs have names of their own instead of overloads, so the four functions are passed
// as template arguments. The comparison is the same as in KindOf.
template <class T, bool (*DecodeNow)(const QByteArray&, std::vector<T>&),
          bool (*DecodeOld)(const QByteArray&, std::vector<T>&), QByteArray (*EncodeNow)(const std::vector<T>&),
          QByteArray (*EncodeOld)(const std::vector<T>&)>
Kind ListKindOf(const char* name)
{
    return {name, [name](const QByteArray& b) {
                std::vector<T> now, before;
                const bool okNow = DecodeNow(b, now);
                const bool okBefore = DecodeOld(b, before);
                ASSERT_EQ(okNow, okBefore) << name << " " << b.toHex().toStdString();
                if (!okNow) return;
                EXPECT_EQ(EncodeOld(now), EncodeOld(before)) << name << " " << b.toHex().toStdString();
                EXPECT_EQ(EncodeNow(now), EncodeOld(before)) << name;
            }};
}

// The table of everything compared. A record type missing here is not checked by the main test,
// even if Fixtures() holds bytes for it.
std::vector<Kind> AllKinds()
{
    namespace mb = market_before;
    return {
        KindOf<MarketRequest>("MarketRequest"),
        KindOf<ZiXuanRequest>("ZiXuanRequest"),
        KindOf<UptrendRequest>("UptrendRequest"),
        KindOf<KLineRequest>("KLineRequest"),
        KindOf<TickRequest>("TickRequest"),
        KindOf<CancelRequest>("CancelRequest"),
        KindOf<PushSetRequest>("PushSetRequest"),
        KindOf<LoginRequest>("LoginRequest"),
        KindOf<HelloRecord>("HelloRecord"),
        KindOf<ServerStateRecord>("ServerStateRecord"),
        KindOf<LoginStateRecord>("LoginStateRecord"),
        KindOf<MarketStateNotice>("MarketStateNotice"),
        KindOf<PriceNotice>("PriceNotice"),
        KindOf<BuySellReport>("BuySellReport"),
        KindOf<SpreadBlock>("SpreadBlock"),
        KindOf<QuoteRecord>("QuoteRecord"),
        KindOf<MarketPage>("MarketPage"),
        KindOf<BarBlock>("BarBlock"),
        KindOf<TickBlock>("TickBlock"),
        KindOf<DayBlock>("DayBlock"),
        ListKindOf<DictRecord, DecodeDict, mb::DecodeDictBefore, EncodeDict, mb::EncodeDictBefore>("Dict"),
        ListKindOf<QuoteRecord, DecodeQuotes, mb::DecodeQuotesBefore, EncodeQuotes, mb::EncodeQuotesBefore>("Quotes"),
        ListKindOf<FinanceRecord, DecodeFinance, mb::DecodeFinanceBefore, EncodeFinance, mb::EncodeFinanceBefore>(
            "Finance"),
        ListKindOf<BourseRecord, DecodeBourses, mb::DecodeBoursesBefore, EncodeBourses, mb::EncodeBoursesBefore>(
            "Bourses"),
        ListKindOf<SessionRecord, DecodeSessions, mb::DecodeSessionsBefore, EncodeSessions,
                   mb::EncodeSessionsBefore>("Sessions"),
        {"Int",
         [](const QByteArray& b) {
             // Both values start at 0 and are compared after a refusal too, so a decoder that
             // refuses but still writes its output is noticed. There is no encoder comparison for
             // this kind.
             int32_t now = 0, before = 0;
             ASSERT_EQ(DecodeInt(b, now), mb::DecodeIntBefore(b, before));
             EXPECT_EQ(now, before);
         }},
    };
}

// Every record kind in a well-formed, well-filled form, encoded by the old
// codecs: the fixtures the damaged copies start from.
std::vector<QByteArray> Fixtures()
{
    namespace mb = market_before;
    // Fields get differing values where it matters: the bytes of 0x01020304 all differ, so a wrong
    // byte order or offset shows in the encoded form.
    QuoteRecord q;
    q.prevClose = 1;
    q.last = 2.5f;
    q.time = 0x01020304;
    q.categoryFloats = {2.75f, 2.5f, 2.5f, 2.25f};
    q.statusLetter = 'T';
    q.marketKey = 0x80302;
    q.codeId = 0x313031;
    q.extra = 9;
    DictRecord d;
    d.codeId = 0x313031;
    d.marketKey = 0x80302;
    // Negative on purpose of coverage: a field read without its sign would come back as a large
    // positive number.
    d.digits = -2;
    d.unit = 100;
    d.flagA = 1;
    d.flagB = 2;
    d.code = QString(24, QLatin1Char('C'));
    d.simplifiedName = QStringLiteral("\u4f26\u6566");
    d.traditionalName = QString(60, QChar(0x502B));
    d.englishName = QStringLiteral("London");
    // Sets bit 63 and bit 0, so losing or swapping a 32-bit half changes the bytes.
    d.companyMask = 0x8000000000000001ull;
    FinanceRecord f;
    f.block.fill(7);
    f.value = 99;
    f.codeId = 3;
    BourseRecord bo;
    bo.info.fill(1);
    bo.bourseId = 4;
    SpreadBlock s;
    s.ids = {1, 2, 3};
    // The groups differ in length: one item here, none in the next and kMaxItems in the third,
    // which covers an empty group between filled ones and the largest accepted size.
    s.groups[0] = {{0.5, 1}};
    s.groups[2].assign(SpreadBlock::kMaxItems, {1.25, 9});
    BuySellReport bs;
    bs.codeId = 1;
    bs.flags = 0x11;
    bs.buy[0] = {2, 1};
    bs.sell[4] = {1, 3};
    // The old encoders write these, so a mistake in the new ones cannot shape the inputs. The last
    // entry is an empty array, which gives each decoder an input with no bytes at all.
    return {
        mb::EncodeBefore(MarketRequest{7, 0x80301, 4, 2, 0, 500}),
        mb::EncodeBefore(ZiXuanRequest{3, {{0x313031, 0x80302}, {0x313032, 0x80302}}}),
        mb::EncodeBefore(UptrendRequest{1, 0x80302, 0x313031, 1797379200, -3}),
        mb::EncodeBefore(KLineRequest{9, 0x80302, 0x313031, 0x12345678, -500, 16 | (3u << 16), 0xAABBCCDD}),
        mb::EncodeBefore(TickRequest{2, 0x80302, 0x313031, -1, -100, 50, 40}),
        mb::EncodeBefore(CancelRequest{0x80301, 0x313031, 5}),
        mb::EncodeBefore(PushSetRequest{{1, 2, 3}}),
        mb::EncodeBefore(LoginRequest{QStringLiteral("a\u00e9")}),
        mb::EncodeBefore(HelloRecord{HelloRecord::kMagic, 2, 1}),
        mb::EncodeBefore(ServerStateRecord{3, 1, 0}),
        mb::EncodeBefore(LoginStateRecord{0, -5, 1}),
        mb::EncodeBefore(MarketStateNotice{8, 2}),
        mb::EncodeBefore(PriceNotice{0x313031, 2, 7}),
        mb::EncodeBefore(bs),
        mb::EncodeBefore(s),
        mb::EncodeBefore(q),
        mb::EncodeBefore(MarketPage{0x80302, 1, 2, 0, {q, q}}),
        mb::EncodeBefore(BarBlock{0x313031, 5, 1, {{86400, 1, 2, 0.5f, 1.5f, 10, 15}, {86460, 1, 2, 0.5f, 1.5f, 1, 2}}}),
        mb::EncodeBefore(TickBlock{0x313031, 4, {{60, 1, 2, 0, 77}}}),
        mb::EncodeBefore(DayBlock{0x313031, 86400, 1, {1, 2, 3}, {{120, 1, 1, 3}, {180, 2, 1.5f, 1}}}),
        mb::EncodeDictBefore({d, d}),
        mb::EncodeQuotesBefore({q}),
        mb::EncodeFinanceBefore({f, f}),
        mb::EncodeBoursesBefore({bo}),
        mb::EncodeSessionsBefore({{0x313031, 1380, 1320}, {1, 0, 1439}}),
        mb::EncodeIntBefore(-5),
        QByteArray(),
    };
}

// The seed inputs of the market fuzz targets: their first byte picks the
// record, so the bytes are tried both whole and without it.
std::vector<QByteArray> CorpusInputs()
{
    // Each file gives two inputs: as it stands, and without its selector byte so that the record
    // starts at offset 0 as the decoders expect.
    std::vector<QByteArray> out;
    for (const char* folder : {"tests/libs/marketdata/fuzz/market_answer", "tests/libs/marketdata/fuzz/market_request"})
        for (const QByteArray& bytes : CorpusFiles(folder)) {
            out.push_back(bytes);
            out.push_back(bytes.mid(1));
        }
    return out;
}

}  // namespace

// Gathers corpus files and fixtures, expands each into damaged copies and runs every kind over
// every copy. Bytes made for one record are therefore also tried as all the others, which
// exercises the refusals.
TEST(MarketLayoutsMatch, EveryInputDecodesAndEncodesAsBefore)
{
    std::vector<QByteArray> inputs = CorpusInputs();
    // CorpusFiles may find nothing, for example when run from another folder; without this check
    // the test would pass on the fixtures alone.
    EXPECT_GE(inputs.size(), 6u) << "the market corpora were not found";
    for (const QByteArray& f : Fixtures()) inputs.push_back(f);
    // A fixed seed gives the same damaged copies on each run, so a failure can be repeated.
    std::mt19937 rng(150);
    std::vector<QByteArray> all;
    for (const QByteArray& in : inputs)
        for (QByteArray& d : DamagedCopies(in, rng)) all.push_back(std::move(d));
    const std::vector<Kind> kinds = AllKinds();
    for (const QByteArray& b : all)
        for (const Kind& k : kinds) k.compare(b);
    // A second pass for the body check: the first byte becomes the low half of a code from 0x3100
    // to 0x31FF and the rest is the body. The cast to uint8_t matters where char is signed, since
    // a byte of 0x80 would otherwise extend its sign over the 0x31.
    for (const QByteArray& b : all) {
        if (b.isEmpty()) continue;
        const uint16_t code = static_cast<uint16_t>(0x3100 | static_cast<uint8_t>(b[0]));
        EXPECT_EQ(CheckAnswerBody(code, b.mid(1)), market_before::CheckAnswerBodyBefore(code, b.mid(1)));
    }
}

// Covers values that no decoded input can be relied on to produce: lists and texts at or past
// their limits. The results are compared with the old encoder's and not with a fixed answer, so
// refusing and cutting both count as long as the two agree.
TEST(MarketLayoutsMatch, EncodersRefuseAndCutAsBefore)
{
    namespace mb = market_before;
    PushSetRequest push;
    // One code more than the limit, the smallest list that goes over it.
    push.codeIds.assign(kMaxPushCodes + 1, 1);
    EXPECT_EQ(Encode(push), mb::EncodeBefore(push));
    LoginRequest login{QString(kMaxLoginUnits + 1, QLatin1Char('x'))};
    EXPECT_EQ(Encode(login), mb::EncodeBefore(login));
    SpreadBlock s;
    s.groups[1].resize(SpreadBlock::kMaxItems + 1);
    EXPECT_EQ(Encode(s), mb::EncodeBefore(s));
    MarketPage page;
    // 0x10001 is 65537, which does not fit 16 bits: a count cut to that width would read as 1.
    page.quotes.resize(0x10001);
    EXPECT_EQ(Encode(page), mb::EncodeBefore(page));
    std::vector<BourseRecord> bourses(0x10001);
    EXPECT_EQ(EncodeBourses(bourses), mb::EncodeBoursesBefore(bourses));
    DictRecord d;
    // As long as the field itself, which leaves no unit over for a terminator.
    d.englishName = QString(DictRecord::kEnglishUnits, QLatin1Char('E'));
    EXPECT_EQ(EncodeDict({d}), mb::EncodeDictBefore({d}));
    QuoteRecord q;
    // The missing-value marker goes through both writers and is compared as bytes, so the result
    // does not depend on how such a float compares with itself.
    q.high = MissingFloat();
    uint8_t now[QuoteRecord::kSize], before[QuoteRecord::kSize];
    // The two buffers start with different fillings, so a byte that either writer leaves unwritten
    // shows up as a difference in the memcmp.
    std::memset(now, 0xAB, sizeof now);
    std::memset(before, 0xCD, sizeof before);
    WriteQuote(now, q);
    mb::WriteQuoteBefore(before, q);
    EXPECT_EQ(0, std::memcmp(now, before, sizeof now));
}
