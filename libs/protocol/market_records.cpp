/*
 * Encodes and decodes the binary records of the market-data connection from compile-time layouts
 * that tie each field to its byte offset. A Fixed layout describes a record of constant size,
 * while a Block adds a counted list behind a fixed head, naming where the count sits, its type and
 * the most items allowed. LayoutOf maps a record type to its layout, and the Encode and Decode
 * overloads look it up there; lists of records have functions of their own. CheckAnswerBody picks
 * the decoder by answer code. A new answer record therefore needs a layout, a way to decode it and
 * a case in that switch.
 */
#include "libs/protocol/market_records.h"

#include "libs/protocol/quote_offsets.h"

namespace protocol::market {

// Every record of the market-data wire, declared once: its fields at their
// offsets (fixed_layout.h). The codecs below only name the layout.
namespace {
using namespace protocol::layout;

// ---- requests ----
using MarketRequestLayout = Fixed<MarketRequest::kSize, Num<&MarketRequest::requestId, 0>,
                                  Num<&MarketRequest::marketKey, 4>, Num<&MarketRequest::sequence, 8>,
                                  Num<&MarketRequest::order, 10>, Num<&MarketRequest::start, 12>,
                                  Num<&MarketRequest::count, 14>>;
using CodeTypePairLayout = Fixed<8, Num<&CodeTypePair::codeId, 0>, Num<&CodeTypePair::typeId, 4>>;
using ZiXuanLayout = Block<Fixed<8, Num<&ZiXuanRequest::requestId, 0>>, 4, uint32_t, &ZiXuanRequest::pairs,
                           CodeTypePairLayout, kMaxZiXuanPairs>;
using UptrendRequestLayout = Fixed<UptrendRequest::kSize, Num<&UptrendRequest::requestId, 0>,
                                   Num<&UptrendRequest::marketKey, 4>, Num<&UptrendRequest::codeId, 8>,
                                   Num<&UptrendRequest::startDay, 12>, Num<&UptrendRequest::count, 16>>;
using KLineRequestLayout = Fixed<KLineRequest::kSize, Num<&KLineRequest::requestId, 0>,
                                 Num<&KLineRequest::marketKey, 4>, Num<&KLineRequest::codeId, 8>,
                                 Num<&KLineRequest::startTime, 12>, Num<&KLineRequest::count, 16>,
                                 Num<&KLineRequest::kind, 20>, Num<&KLineRequest::newestReceived, 24>>;
using TickRequestLayout = Fixed<TickRequest::kSize, Num<&TickRequest::requestId, 0>, Num<&TickRequest::marketKey, 4>,
                                Num<&TickRequest::codeId, 8>, Num<&TickRequest::position, 12>,
                                Num<&TickRequest::count, 16>, Num<&TickRequest::lastIndex, 20>,
                                Num<&TickRequest::firstIndex, 24>>;
using CancelRequestLayout = Fixed<CancelRequest::kSize, Num<&CancelRequest::marketKey, 0>,
                                  Num<&CancelRequest::codeId, 4>, Num<&CancelRequest::requestId, 8>>;
// A reserved zero u16 and two pad bytes ahead of the count.
using PushSetLayout = Block<Fixed<8, Zero<0, uint16_t>>, 4, uint32_t, &PushSetRequest::codeIds, Plain<uint32_t>,
                            kMaxPushCodes, OverLimit::kRefuse>;
using LoginLayout = Block<Fixed<2>, 0, uint16_t, &LoginRequest::userName, Utf16Unit, kMaxLoginUnits,
                          OverLimit::kRefuse>;
// The predicate is part of the layout's type, attached to the magic field. A lambda can be a
// template argument here because it captures nothing and is constexpr.
constexpr auto kIsHelloMagic = [](uint32_t v) { return v == HelloRecord::kMagic; };
using HelloLayout = Fixed<HelloRecord::kSize, Num<&HelloRecord::magic, 0, kIsHelloMagic>, Num<&HelloRecord::role, 4>,
                          Num<&HelloRecord::version, 8>>;

// ---- answers ----
using ServerStateLayout = Fixed<ServerStateRecord::kSize, Num<&ServerStateRecord::state, 0>,
                                Num<&ServerStateRecord::type, 4>, Num<&ServerStateRecord::kind, 8>>;
using LoginStateLayout = Fixed<LoginStateRecord::kSize, Num<&LoginStateRecord::kind, 0>,
                               Num<&LoginStateRecord::result, 4>, Num<&LoginStateRecord::userType, 8>>;
using MarketStateLayout = Fixed<MarketStateNotice::kSize, Num<&MarketStateNotice::type, 0>,
                                Num<&MarketStateNotice::state, 1>>;
using PriceNoticeLayout = Fixed<PriceNotice::kSize, Num<&PriceNotice::codeId, 0>, Num<&PriceNotice::price, 4>,
                                Num<&PriceNotice::second, 8>>;
using DepthLevelLayout = Fixed<8, Num<&DepthLevel::price, 0>, Num<&DepthLevel::volume, 4>>;
using BuySellLayout = Fixed<BuySellReport::kSize, Num<&BuySellReport::codeId, 0>, Num<&BuySellReport::flags, 4>,
                            Each<&BuySellReport::buy, 8, DepthLevelLayout>,
                            Each<&BuySellReport::sell, 48, DepthLevelLayout>>;
using SpreadItemLayout = Fixed<12, Num<&SpreadItem::value, 0>, Num<&SpreadItem::word, 8>>;
using SpreadLayout = Fixed<SpreadBlock::kSize, Nums<&SpreadBlock::ids, 0>,
                           Slots<&SpreadBlock::groups, 8, 16, SpreadBlock::kMaxItems, SpreadItemLayout>>;
namespace qo = quote_offsets;
using QuoteLayout = Fixed<QuoteRecord::kSize, Num<&QuoteRecord::prevClose, qo::kPrevClose>,
                          Num<&QuoteRecord::open, qo::kOpen>, Num<&QuoteRecord::high, qo::kHigh>,
                          Num<&QuoteRecord::low, qo::kLow>, Num<&QuoteRecord::last, qo::kLast>,
                          Num<&QuoteRecord::currentVolume, qo::kCurrentVolume>, Num<&QuoteRecord::volume, qo::kVolume>,
                          Num<&QuoteRecord::amount, qo::kAmount>, Num<&QuoteRecord::change, qo::kChange>,
                          Num<&QuoteRecord::buy, qo::kBuy>, Num<&QuoteRecord::sell, qo::kSell>,
                          Num<&QuoteRecord::valueA, qo::kValueA>, Num<&QuoteRecord::valueB, qo::kValueB>,
                          Num<&QuoteRecord::time, qo::kTime>, Num<&QuoteRecord::leading, qo::kLeading>,
                          Nums<&QuoteRecord::categoryFloats, qo::kCategory64>,
                          Num<&QuoteRecord::categoryValue, qo::kCategory80>,
                          Num<&QuoteRecord::statusLetter, qo::kStatus2>, Num<&QuoteRecord::marketKey, qo::kMarketKey>,
                          Num<&QuoteRecord::codeId, qo::kCodeId>, Num<&QuoteRecord::extra, qo::kExtra>>;
// The page's count is a u16: a longer list is cut to what it holds.
using MarketPageLayout = Block<Fixed<MarketPage::kHeadSize, Num<&MarketPage::marketKey, 0>,
                                     Num<&MarketPage::sequence, 4>, Num<&MarketPage::order, 6>,
                                     Num<&MarketPage::start, 8>>,
                               10, uint16_t, &MarketPage::quotes, QuoteLayout, kMaxPageCount, OverLimit::kClamp>;
using QuotesLayout = Block<Fixed<4>, 0, uint32_t, Self{}, QuoteLayout, kMaxAnswerRecords>;
// The market key is 24 bits.
using DictLayout = Fixed<DictRecord::kSize, Num<&DictRecord::codeId, 0>, Masked<&DictRecord::marketKey, 4, 0xFFFFFF>,
                         Num<&DictRecord::digits, 8>, Num<&DictRecord::unit, 12>, Num<&DictRecord::flagA, 16>,
                         Num<&DictRecord::flagB, 17>, Text16<&DictRecord::code, 18, DictRecord::kCodeUnits>,
                         Text16<&DictRecord::simplifiedName, 68, DictRecord::kSimplifiedUnits>,
                         Text16<&DictRecord::traditionalName, 150, DictRecord::kTraditionalUnits>,
                         Text16<&DictRecord::englishName, 272, DictRecord::kEnglishUnits>,
                         Num<&DictRecord::companyMask, 400>>;
using DictListLayout = Block<Fixed<4>, 0, uint32_t, Self{}, DictLayout, kMaxAnswerRecords>;
using FinanceLayout = Fixed<FinanceRecord::kSize, Nums<&FinanceRecord::block, 0>, Num<&FinanceRecord::value, 32>,
                            Num<&FinanceRecord::codeId, 44>>;
using FinanceListLayout = Block<Fixed<8>, 0, uint16_t, Self{}, FinanceLayout, 0xFFFF>;
using BourseLayout = Fixed<BourseRecord::kSize, Nums<&BourseRecord::info, 0>, Num<&BourseRecord::bourseId, 20>>;
using BourseListLayout = Block<Fixed<4>, 0, uint16_t, Self{}, BourseLayout, 0xFFFF>;
// Minutes count from midnight, so 23:59 is 23 * 60 + 59 = 1439 and the largest value accepted;
// 1440, meaning 24:00, is not. Both the opening and the closing minute use this test, each on its
// own: neither is compared with the other, so a session may close at a smaller minute than it
// opens.
constexpr auto kIsMinuteOfDay = [](uint16_t v) { return v < 1440; };
using SessionLayout = Fixed<SessionRecord::kSize, Num<&SessionRecord::codeId, 0>,
                            Num<&SessionRecord::openMinute, 20, kIsMinuteOfDay>,
                            Num<&SessionRecord::closeMinute, 22, kIsMinuteOfDay>>;
using SessionListLayout = Block<Fixed<4>, 0, uint32_t, Self{}, SessionLayout, kMaxAnswerRecords>;
using BarLayout = Fixed<BarRecord::kSize, Num<&BarRecord::time, 0>, Num<&BarRecord::open, 4>,
                        Num<&BarRecord::high, 8>, Num<&BarRecord::low, 12>, Num<&BarRecord::close, 16>,
                        Num<&BarRecord::volume, 20>, Num<&BarRecord::amount, 24>>;
// The order field is 32 bits wide on the wire, but only 0 and 1 pass.
constexpr auto kIsBarOrder = [](uint32_t v) { return v <= 1; };
using BarBlockLayout = Block<Fixed<BarBlock::kHeadSize, Num<&BarBlock::codeId, 0>, Num<&BarBlock::kind, 4>,
                                   Num<&BarBlock::order, 8, kIsBarOrder>>,
                             12, uint32_t, &BarBlock::bars, BarLayout, kMaxAnswerRecords>;
using TickLayout = Fixed<TickRecord::kSize, Num<&TickRecord::time, 0>, Num<&TickRecord::price, 4>,
                         Num<&TickRecord::volume, 8>, Num<&TickRecord::word, 12>, Num<&TickRecord::index, 16>>;
using TickBlockLayout = Block<Fixed<TickBlock::kHeadSize, Num<&TickBlock::codeId, 0>, Num<&TickBlock::word, 8>>, 4,
                              uint32_t, &TickBlock::ticks, TickLayout, kMaxAnswerRecords>;
using TrendPointLayout = Fixed<TrendPoint::kSize, Num<&TrendPoint::time, 0>, Num<&TrendPoint::price, 4>,
                               Num<&TrendPoint::avgPrice, 8>, Num<&TrendPoint::volume, 12>>;
using DayBlockLayout = Block<Fixed<DayBlock::kHeadSize, Num<&DayBlock::codeId, 0>, Num<&DayBlock::day, 4>,
                                   Num<&DayBlock::prevClose, 8>, Nums<&DayBlock::words, 12>>,
                             24, uint32_t, &DayBlock::points, TrendPointLayout, kTrendSlots>;

// The layout of each record kind that travels alone or as a block.
template <class R> struct LayoutOf;
// Each use writes one explicit specialization. The general LayoutOf is only declared, so asking
// for a record without an entry stops the build instead of picking some default layout.
#define TRADER_MARKET_LAYOUT(Record, Layout) \
    template <> struct LayoutOf<Record> { using Type = Layout; };
// A record belongs here when Encode and Decode are to take it by itself. Item types that appear
// only inside another layout, such as DepthLevel or BarRecord, need no entry, nor do DictRecord,
// FinanceRecord, BourseRecord and SessionRecord, whose list layouts are used directly further
// down.
TRADER_MARKET_LAYOUT(MarketRequest, MarketRequestLayout)
TRADER_MARKET_LAYOUT(ZiXuanRequest, ZiXuanLayout)
TRADER_MARKET_LAYOUT(UptrendRequest, UptrendRequestLayout)
TRADER_MARKET_LAYOUT(KLineRequest, KLineRequestLayout)
TRADER_MARKET_LAYOUT(TickRequest, TickRequestLayout)
TRADER_MARKET_LAYOUT(CancelRequest, CancelRequestLayout)
TRADER_MARKET_LAYOUT(PushSetRequest, PushSetLayout)
TRADER_MARKET_LAYOUT(LoginRequest, LoginLayout)
TRADER_MARKET_LAYOUT(HelloRecord, HelloLayout)
TRADER_MARKET_LAYOUT(ServerStateRecord, ServerStateLayout)
TRADER_MARKET_LAYOUT(LoginStateRecord, LoginStateLayout)
TRADER_MARKET_LAYOUT(MarketStateNotice, MarketStateLayout)
TRADER_MARKET_LAYOUT(PriceNotice, PriceNoticeLayout)
TRADER_MARKET_LAYOUT(BuySellReport, BuySellLayout)
TRADER_MARKET_LAYOUT(SpreadBlock, SpreadLayout)
TRADER_MARKET_LAYOUT(QuoteRecord, QuoteLayout)
TRADER_MARKET_LAYOUT(MarketPage, MarketPageLayout)
TRADER_MARKET_LAYOUT(BarBlock, BarBlockLayout)
TRADER_MARKET_LAYOUT(TickBlock, TickBlockLayout)
TRADER_MARKET_LAYOUT(DayBlock, DayBlockLayout)
#undef TRADER_MARKET_LAYOUT

template <class Layout, class R>
QByteArray EncodeAs(const R& r)
{
    // The choice falls at compile time on whether the layout has a member kSize. The branch not
    // taken is discarded, so a layout without kSize needs its own static encode, and one with
    // kSize need not have it. Giving a layout a member of that name would therefore move it to the
    // other path.
    if constexpr (requires { Layout::kSize; })
        return EncodeFixed<Layout>(r);
    else
        return Layout::encode(r);
}

// Layout is named by the caller while R is deduced from the argument. The test has to stay the
// same as in EncodeAs, or a record would be written by one scheme and read by the other.
template <class Layout, class R>
bool DecodeAs(const QByteArray& b, R& r)
{
    if constexpr (requires { Layout::kSize; })
        return DecodeFixed<Layout>(b, r);
    else
        return Layout::decode(b, r);
}

}  // namespace

// The mark for "no value" is a float with all 32 bits set. That pattern is a NaN, so it compares
// unequal even to itself, and callers have to test with IsMissing() and not with ==. The bits are
// copied with memcpy because reading an integer through a float pointer is undefined.
float MissingFloat()
{
    const uint32_t bits = 0xFFFFFFFFu;
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

// Compares the bits and not the value: another NaN, for example 0x7FC00000, is not taken as
// missing, and neither is zero.
bool IsMissing(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return bits == 0xFFFFFFFFu;
}

// Packs up to four bytes of the code into an id, the first character in the lowest byte: "AB"
// gives 0x41 | 0x42 << 8 = 0x4241. An empty code gives 0. Bytes past the fourth are ignored, so
// "ABCDE" and "ABCD" share one id.
uint32_t CodeIdFromString(const QByteArray& code)
{
    uint32_t id = 0;
    // The step through uint8_t matters where char is signed: a byte of 0x80 or more would
    // otherwise be sign-extended and set all the higher bits of the id.
    for (int i = 0; i < 4 && i < code.size(); ++i) id |= static_cast<uint32_t>(static_cast<uint8_t>(code[i])) << (8 * i);
    return id;
}

// Reverses CodeIdFromString, lowest byte first, and stops at the first zero byte: 0x4241 gives
// "AB" and 0 gives an empty array. A code of up to four bytes without a NUL survives the round
// trip; an id with a zero in the middle, such as 0x00430041, comes back as "A" alone.
QByteArray CodeIdToString(uint32_t id)
{
    QByteArray out;
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>((id >> (8 * i)) & 0xFF);
        if (c == '\0') break;
        out.append(c);
    }
    return out;
}

// off counts bytes from p, whatever the width of a text unit. The layout:: prefix is required,
// since the bare name would find this four-argument function and hide the one being called. The
// result is passed on for the caller to check.
bool PutText16(uint8_t* p, std::size_t off, std::size_t units, const QString& text)
{
    return layout::PutText16(p + off, units, text);
}

// No buffer length is passed in, so the caller must make sure that the whole text field lies
// inside the memory behind p.
QString GetText16(const uint8_t* p, std::size_t off, std::size_t units) { return layout::GetText16(p + off, units); }

// Defines both directions from the same LayoutOf entry, so an offset changed in a layout changes
// for writing and reading together. The overloads are told apart by the record type alone, which
// is why a caller has to know what a body holds before decoding it.
#define TRADER_MARKET_CODEC(Record) \
    QByteArray Encode(const Record& r) { return EncodeAs<LayoutOf<Record>::Type>(r); } \
    bool Decode(const QByteArray& b, Record& r) { return DecodeAs<LayoutOf<Record>::Type>(b, r); }
// Each record named here needs its entry in the LayoutOf list above; without one the two functions
// do not compile.
TRADER_MARKET_CODEC(MarketRequest)
TRADER_MARKET_CODEC(ZiXuanRequest)
TRADER_MARKET_CODEC(UptrendRequest)
TRADER_MARKET_CODEC(KLineRequest)
TRADER_MARKET_CODEC(TickRequest)
TRADER_MARKET_CODEC(CancelRequest)
TRADER_MARKET_CODEC(PushSetRequest)
TRADER_MARKET_CODEC(LoginRequest)
TRADER_MARKET_CODEC(HelloRecord)
TRADER_MARKET_CODEC(ServerStateRecord)
TRADER_MARKET_CODEC(LoginStateRecord)
TRADER_MARKET_CODEC(MarketStateNotice)
TRADER_MARKET_CODEC(PriceNotice)
TRADER_MARKET_CODEC(BuySellReport)
TRADER_MARKET_CODEC(SpreadBlock)
TRADER_MARKET_CODEC(QuoteRecord)
TRADER_MARKET_CODEC(MarketPage)
TRADER_MARKET_CODEC(BarBlock)
TRADER_MARKET_CODEC(TickBlock)
TRADER_MARKET_CODEC(DayBlock)
#undef TRADER_MARKET_CODEC

QByteArray EncodeQuotes(const std::vector<QuoteRecord>& quotes) { return QuotesLayout::encode(quotes); }
// Reads a u32 count at offset 0 followed by whole quote records. The Decode overload for
// QuoteRecord expects one bare record without a count, so the two are not interchangeable.
bool DecodeQuotes(const QByteArray& b, std::vector<QuoteRecord>& out) { return QuotesLayout::decode(b, out); }
QByteArray EncodeDict(const std::vector<DictRecord>& records) { return DictListLayout::encode(records); }
// Laid out like the quote list, with a u32 count in a 4-byte head and the limit kMaxAnswerRecords.
bool DecodeDict(const QByteArray& b, std::vector<DictRecord>& out) { return DictListLayout::decode(b, out); }
QByteArray EncodeFinance(const std::vector<FinanceRecord>& records) { return FinanceListLayout::encode(records); }
// The head is 8 bytes here, with a u16 count in the first two, so records start at offset 8. The
// limit of 0xFFFF is all that such a count can express.
bool DecodeFinance(const QByteArray& b, std::vector<FinanceRecord>& out) { return FinanceListLayout::decode(b, out); }
QByteArray EncodeBourses(const std::vector<BourseRecord>& records) { return BourseListLayout::encode(records); }
// Also counted by a u16, but with a head of 4 bytes, so records start at offset 4.
bool DecodeBourses(const QByteArray& b, std::vector<BourseRecord>& out) { return BourseListLayout::decode(b, out); }
QByteArray EncodeSessions(const std::vector<SessionRecord>& records) { return SessionListLayout::encode(records); }
// The count is a u32 again; the minute-of-day tests belong to the layout of the single session.
bool DecodeSessions(const QByteArray& b, std::vector<SessionRecord>& out) { return SessionListLayout::decode(b, out); }
// A body that is one bare 32-bit number has no record type, so the plain number serves as the
// layout.
QByteArray EncodeInt(int32_t v) { return EncodeFixed<Plain<int32_t>>(v); }
bool DecodeInt(const QByteArray& b, int32_t& v) { return DecodeFixed<Plain<int32_t>>(b, v); }

// Works on a bare pointer for a quote that sits inside a larger buffer: the caller must provide
// QuoteRecord::kSize bytes at p.
void WriteQuote(uint8_t* p, const QuoteRecord& q) { QuoteLayout::write(p, q); }
void ReadQuote(const uint8_t* p, QuoteRecord& q) { QuoteLayout::read(p, q); }
// Needs DictRecord::kSize bytes at p. Unlike WriteQuote it hands back a result, which the caller
// should test before using the bytes.
bool WriteDict(uint8_t* p, const DictRecord& d) { return DictLayout::write(p, d); }
void ReadDict(const uint8_t* p, DictRecord& d) { DictLayout::read(p, d); }

// Tells whether a body fits its answer code by decoding it in full into a temporary that is then
// dropped. The test thus accepts just what the decoders accept, at the cost of a second decode for
// a caller that goes on to read the record.
bool CheckAnswerBody(uint16_t code, const QByteArray& body)
{
    // The cases have braces of their own because each declares a local variable, and a jump to a
    // later case may not cross its initialization.
    switch (code) {
    case kAnsHello: { HelloRecord r; return Decode(body, r); }
    case kAnsLoginState: { LoginStateRecord r; return Decode(body, r); }
    case kAnsServerState: { ServerStateRecord r; return Decode(body, r); }
    // Both dictionary answers carry the same list of records.
    case kAnsDict:
    case kAnsPastDict: { std::vector<DictRecord> r; return DecodeDict(body, r); }
    case kAnsMarketPage: { MarketPage r; return Decode(body, r); }
    case kAnsPushQuotes: { std::vector<QuoteRecord> r; return DecodeQuotes(body, r); }
    // A snapshot is one bare quote, while the pushed quotes above come as a counted list.
    case kAnsSnapshot: { QuoteRecord r; return Decode(body, r); }
    case kAnsFinance: { std::vector<FinanceRecord> r; return DecodeFinance(body, r); }
    case kAnsBourse: { std::vector<BourseRecord> r; return DecodeBourses(body, r); }
    case kAnsSessions: { std::vector<SessionRecord> r; return DecodeSessions(body, r); }
    case kAnsSpread: { SpreadBlock r; return Decode(body, r); }
    case kAnsBuySell: { BuySellReport r; return Decode(body, r); }
    // These four answers hold a single int32; v is only a target for the decoder, and its value is
    // not looked at.
    case kAnsDataSourceState:
    case kAnsSnapshotCount:
    case kAnsServerTime:
    case kAnsPriceFeed: { int32_t v; return DecodeInt(body, v); }
    case kAnsMarketState: { MarketStateNotice r; return Decode(body, r); }
    // The three kinds of price share one record, so only the code tells them apart.
    case kAnsNominalPrice:
    case kAnsFairPrice:
    case kAnsSettlementPrice: { PriceNotice r; return Decode(body, r); }
    case kAnsKLine: { BarBlock r; return Decode(body, r); }
    case kAnsTick: { TickBlock r; return Decode(body, r); }
    case kAnsUptrend: { DayBlock r; return Decode(body, r); }
    // An unlisted code is refused whatever its body, so a new answer code fails this check until
    // it gets a case.
    default: return false;
    }
}

}  // namespace protocol::market
