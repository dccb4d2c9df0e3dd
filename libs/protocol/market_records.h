#pragma once
// Records of the market-data connections (quote server and history server).
// Every record has a fixed little-endian layout written and read field by
// field at its offset; blocks carry a count that is checked against the
// bytes before anything is allocated. The frames around them are those of
// frame_codec.h; the frame's seq carries the request id an answer belongs to.

#include "libs/protocol/fixed_layout.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace protocol::market {

// Frame codes of the market-data connections.
enum MarketCode : uint16_t {
    // client -> server
    kReqLogin = 0x3001,
    kReqMarket = 0x3002,
    kReqZiXuan = 0x3003,
    kReqCancel = 0x3004,
    kReqPushSet = 0x3005,
    kReqUptrend = 0x3006,
    kReqKLine = 0x3007,
    kReqTick = 0x3008,
    kReqHeartbeat = 0x3009,
    // server -> client
    kAnsHello = 0x3101,
    kAnsLoginState = 0x3102,
    kAnsServerState = 0x3103,
    kAnsDict = 0x3104,
    kAnsPastDict = 0x3105,
    kAnsMarketPage = 0x3106,
    kAnsPushQuotes = 0x3107,
    kAnsSnapshot = 0x3108,
    kAnsFinance = 0x3109,
    kAnsBourse = 0x310A,
    kAnsSessions = 0x310B,
    kAnsSpread = 0x310C,
    kAnsBuySell = 0x310D,
    kAnsDataSourceState = 0x310E,
    kAnsMarketState = 0x310F,
    kAnsSnapshotCount = 0x3110,
    kAnsNominalPrice = 0x3111,
    kAnsFairPrice = 0x3112,
    kAnsSettlementPrice = 0x3113,
    kAnsServerTime = 0x3114,
    kAnsPriceFeed = 0x3115,
    kAnsKLine = 0x3116,
    kAnsTick = 0x3117,
    kAnsUptrend = 0x3118,
};

enum class ServerRole : uint32_t { kQuote = 1, kHistory = 2 };

inline constexpr uint32_t kMaxPushCodes = 128;
inline constexpr uint32_t kMaxLoginUnits = 80;
inline constexpr uint32_t kMaxZiXuanPairs = 2000;
inline constexpr uint32_t kMaxPageCount = 500;
inline constexpr uint32_t kMaxAnswerRecords = 32767;
// Bars of one answer block: a shorter block is the answer's last.
inline constexpr uint32_t kBarsPerBlock = 4096;
// History requests (bars, ticks, trend) of one connection the history server
// works on or holds at once; one more is refused with the error frame.
inline constexpr int kHistoryRequestsInFlight = 8;
inline constexpr uint32_t kTrendSlots = 1540;

// The missing-value float: all 32 bits set.
float MissingFloat();
bool IsMissing(float v);

// Packs up to four characters of a code, padded with NULs, read as a
// little-endian int ("101" -> 0x313031).
uint32_t CodeIdFromString(const QByteArray& code);
QByteArray CodeIdToString(uint32_t id);

// ---- little-endian field access -------------------------------------------
// For code that walks a record in place; the records themselves are declared
// as layouts (fixed_layout.h) in market_records.cpp.
inline void PutU8(uint8_t* p, std::size_t off, uint8_t v) { p[off] = v; }
inline void PutU16(uint8_t* p, std::size_t off, uint16_t v) { layout::Put<uint16_t>(p + off, v); }
inline void PutU32(uint8_t* p, std::size_t off, uint32_t v) { layout::Put<uint32_t>(p + off, v); }
inline void PutU64(uint8_t* p, std::size_t off, uint64_t v) { layout::Put<uint64_t>(p + off, v); }
inline void PutI32(uint8_t* p, std::size_t off, int32_t v) { layout::Put<int32_t>(p + off, v); }
inline void PutF32(uint8_t* p, std::size_t off, float v) { layout::Put<float>(p + off, v); }
inline uint8_t GetU8(const uint8_t* p, std::size_t off) { return p[off]; }
inline uint16_t GetU16(const uint8_t* p, std::size_t off) { return layout::Get<uint16_t>(p + off); }
inline uint32_t GetU32(const uint8_t* p, std::size_t off) { return layout::Get<uint32_t>(p + off); }
inline uint64_t GetU64(const uint8_t* p, std::size_t off) { return layout::Get<uint64_t>(p + off); }
inline int32_t GetI32(const uint8_t* p, std::size_t off) { return layout::Get<int32_t>(p + off); }
inline int16_t GetI16(const uint8_t* p, std::size_t off) { return layout::Get<int16_t>(p + off); }
inline float GetF32(const uint8_t* p, std::size_t off) { return layout::Get<float>(p + off); }
// UTF-16 text NUL-terminated within a field of `units` code units; a text
// that does not fit with its NUL fails.
bool PutText16(uint8_t* p, std::size_t off, std::size_t units, const QString& text);
QString GetText16(const uint8_t* p, std::size_t off, std::size_t units);

// ---- requests ----------------------------------------------------------------

struct MarketRequest {  // 16 bytes
    static constexpr std::size_t kSize = 16;
    uint32_t requestId = 0;
    uint32_t marketKey = 0;  // 24 bits
    uint16_t sequence = 0;   // sort column
    uint16_t order = 0;      // 2: counted from the end
    uint16_t start = 0;
    uint16_t count = 0;
    bool operator==(const MarketRequest&) const = default;
};

struct CodeTypePair {
    uint32_t codeId = 0;
    uint32_t typeId = 0;
    bool operator==(const CodeTypePair&) const = default;
};

struct ZiXuanRequest {  // id, n, n pairs
    uint32_t requestId = 0;
    std::vector<CodeTypePair> pairs;
    bool operator==(const ZiXuanRequest&) const = default;
};

struct UptrendRequest {  // 20 bytes
    static constexpr std::size_t kSize = 20;
    uint32_t requestId = 0;
    uint32_t marketKey = 0;
    uint32_t codeId = 0;
    uint32_t startDay = 0;  // 0: the current trading day
    int16_t count = 0;      // days; negative: the day and older ones
    bool operator==(const UptrendRequest&) const = default;
};

struct KLineRequest {  // 28 bytes
    static constexpr std::size_t kSize = 28;
    uint32_t requestId = 0;
    uint32_t marketKey = 0;
    uint32_t codeId = 0;
    uint32_t startTime = 0;  // 0: now
    int16_t count = 0;       // negative: backwards from the start time
    uint32_t kind = 0;       // period kind in the low 16 bits, N in the high 16 bits
    uint32_t newestReceived = 0;
    uint16_t periodKind() const { return static_cast<uint16_t>(kind & 0xFFFF); }
    uint16_t multiple() const { return static_cast<uint16_t>(kind >> 16); }
    bool operator==(const KLineRequest&) const = default;
};

struct TickRequest {  // 28 bytes
    static constexpr std::size_t kSize = 28;
    uint32_t requestId = 0;
    uint32_t marketKey = 0;
    uint32_t codeId = 0;
    int32_t position = -1;  // tick index; -1 the newest
    int32_t count = 0;      // negative: backwards
    uint32_t lastIndex = 0;   // ticks whose index lies in first..last are left out
    uint32_t firstIndex = 0;
    bool operator==(const TickRequest&) const = default;
};

struct CancelRequest {  // 12 bytes
    static constexpr std::size_t kSize = 12;
    uint32_t marketKey = 0;
    uint32_t codeId = 0;
    uint32_t requestId = 0;
    bool operator==(const CancelRequest&) const = default;
};

struct PushSetRequest {  // u16 0, 2 pad, u32 count, count ids
    std::vector<uint32_t> codeIds;
    bool operator==(const PushSetRequest&) const = default;
};

struct LoginRequest {  // u16 units, then the UTF-16 units of the name
    QString userName;
    bool operator==(const LoginRequest&) const = default;
};

// The first frame on every market-data connection.
struct HelloRecord {  // 12 bytes
    static constexpr std::size_t kSize = 12;
    static constexpr uint32_t kMagic = 0x4144444D;  // "MDDA"
    uint32_t magic = kMagic;
    uint32_t role = 0;  // ServerRole
    uint32_t version = 1;
    bool operator==(const HelloRecord&) const = default;
};

// ---- answers ----------------------------------------------------------------

struct DictRecord {  // 408 bytes
    static constexpr std::size_t kSize = 408;
    static constexpr std::size_t kCodeUnits = 25, kSimplifiedUnits = 41, kTraditionalUnits = 61,
                                 kEnglishUnits = 64;
    uint32_t codeId = 0;
    uint32_t marketKey = 0;
    int32_t digits = 0;
    uint16_t unit = 0;
    uint8_t flagA = 0;
    uint8_t flagB = 0;
    QString code, simplifiedName, traditionalName, englishName;
    uint64_t companyMask = 0;
    bool operator==(const DictRecord&) const = default;
};

struct QuoteRecord {  // 104 bytes
    static constexpr std::size_t kSize = 104;
    float prevClose = 0, open = 0, high = 0, low = 0, last = 0;
    float currentVolume = 0, volume = 0, amount = 0, change = 0;
    float buy = 0, sell = 0, valueA = 0, valueB = 0;
    uint32_t time = 0;
    uint32_t leading = 0;
    std::array<float, 4> categoryFloats{};  // 64..79: day's highest buy, lowest buy, highest sell, lowest sell
    uint32_t categoryValue = 0;             // 80
    uint8_t statusLetter = 0;               // 88
    uint32_t marketKey = 0;                 // 92
    uint32_t codeId = 0;                    // 96
    uint32_t extra = 0;                     // 100
    bool operator==(const QuoteRecord&) const = default;
};

struct MarketPage {
    static constexpr std::size_t kHeadSize = 12;
    uint32_t marketKey = 0;
    uint16_t sequence = 0;
    uint16_t order = 0;
    uint16_t start = 0;
    std::vector<QuoteRecord> quotes;  // count on the wire
    bool operator==(const MarketPage&) const = default;
};

struct FinanceRecord {  // 48 bytes
    static constexpr std::size_t kSize = 48;
    std::array<uint8_t, 32> block{};
    uint64_t value = 0;
    uint32_t codeId = 0;
    bool operator==(const FinanceRecord&) const = default;
};

struct BourseRecord {  // 24 bytes
    static constexpr std::size_t kSize = 24;
    std::array<uint8_t, 20> info{};
    uint32_t bourseId = 0;
    bool operator==(const BourseRecord&) const = default;
};

struct SessionRecord {  // 40 bytes
    static constexpr std::size_t kSize = 40;
    uint32_t codeId = 0;
    uint16_t openMinute = 0;   // 20: minutes after midnight UTC of the trading day's opening
    uint16_t closeMinute = 0;  // 22
    bool operator==(const SessionRecord&) const = default;
};

struct SpreadItem {
    double value = 0;
    uint32_t word = 0;
    bool operator==(const SpreadItem&) const = default;
};

struct SpreadBlock {  // 1852 bytes
    static constexpr std::size_t kSize = 1852;
    static constexpr std::size_t kMaxItems = 51;
    std::array<uint16_t, 3> ids{};
    std::array<std::vector<SpreadItem>, 3> groups;  // at most 51 each
    bool operator==(const SpreadBlock&) const = default;
};

struct DepthLevel {
    float price = 0;
    float volume = 0;
    bool operator==(const DepthLevel&) const = default;
};

struct BuySellReport {  // 88 bytes
    static constexpr std::size_t kSize = 88;
    static constexpr uint8_t kHasBuy = 0x01, kHasSell = 0x10;
    uint32_t codeId = 0;
    uint8_t flags = 0;
    std::array<DepthLevel, 5> buy{};
    std::array<DepthLevel, 5> sell{};
    bool operator==(const BuySellReport&) const = default;
};

struct ServerStateRecord {  // 12 bytes
    static constexpr std::size_t kSize = 12;
    int32_t state = 0;  // 1 accepts a login, 3 logged in, 4 lost
    int32_t type = 0;   // quote servers: 1
    int32_t kind = 0;   // 0 quote, 1 history
    bool operator==(const ServerStateRecord&) const = default;
};

struct LoginStateRecord {  // 12 bytes
    static constexpr std::size_t kSize = 12;
    int32_t kind = 0;
    int32_t result = 0;  // below 0: refused
    int32_t userType = 0;
    bool operator==(const LoginStateRecord&) const = default;
};

struct MarketStateNotice {  // 4 bytes
    static constexpr std::size_t kSize = 4;
    uint8_t type = 0;
    uint8_t state = 0;
    bool operator==(const MarketStateNotice&) const = default;
};

struct PriceNotice {  // 12 bytes: nominal, fair and settlement prices
    static constexpr std::size_t kSize = 12;
    uint32_t codeId = 0;
    float price = 0;
    uint32_t second = 0;
    bool operator==(const PriceNotice&) const = default;
};

struct BarRecord {  // 28 bytes
    static constexpr std::size_t kSize = 28;
    uint32_t time = 0;
    float open = 0, high = 0, low = 0, close = 0, volume = 0, amount = 0;
    bool operator==(const BarRecord&) const = default;
};

struct BarBlock {  // 16-byte head, 28-byte bars
    static constexpr std::size_t kHeadSize = 16;
    uint32_t codeId = 0;
    uint32_t kind = 0;
    uint32_t order = 0;  // 0 oldest first
    std::vector<BarRecord> bars;
    bool operator==(const BarBlock&) const = default;
};

struct TickRecord {  // 20 bytes
    static constexpr std::size_t kSize = 20;
    uint32_t time = 0;
    float price = 0;
    float volume = 0;
    uint32_t word = 0;
    uint32_t index = 0;
    bool operator==(const TickRecord&) const = default;
};

struct TickBlock {  // 12-byte head, 20-byte ticks
    static constexpr std::size_t kHeadSize = 12;
    uint32_t codeId = 0;
    uint32_t word = 0;
    std::vector<TickRecord> ticks;
    bool operator==(const TickBlock&) const = default;
};

struct TrendPoint {  // 16 bytes
    static constexpr std::size_t kSize = 16;
    uint32_t time = 0;  // end of the minute
    float price = 0;
    float avgPrice = 0;
    float volume = 0;
    bool operator==(const TrendPoint&) const = default;
};

struct DayBlock {  // 28-byte head, 16-byte points
    static constexpr std::size_t kHeadSize = 28;
    uint32_t codeId = 0;
    uint32_t day = 0;
    float prevClose = 0;
    std::array<uint32_t, 3> words{};
    std::vector<TrendPoint> points;  // at most 1540
    bool operator==(const DayBlock&) const = default;
};

// ---- encoding ----------------------------------------------------------------
// Encode* return the exact bytes; Decode* take exactly one record or block
// (nothing more, nothing less) and return false on anything else.

QByteArray Encode(const MarketRequest& r);
QByteArray Encode(const ZiXuanRequest& r);
QByteArray Encode(const UptrendRequest& r);
QByteArray Encode(const KLineRequest& r);
QByteArray Encode(const TickRequest& r);
QByteArray Encode(const CancelRequest& r);
QByteArray Encode(const PushSetRequest& r);  // empty when over 128 codes
QByteArray Encode(const LoginRequest& r);    // empty when over 80 units
QByteArray Encode(const HelloRecord& r);
QByteArray Encode(const ServerStateRecord& r);
QByteArray Encode(const LoginStateRecord& r);
QByteArray Encode(const MarketStateNotice& r);
QByteArray Encode(const PriceNotice& r);
QByteArray Encode(const BuySellReport& r);
QByteArray Encode(const SpreadBlock& r);
QByteArray Encode(const QuoteRecord& r);
QByteArray Encode(const MarketPage& r);
QByteArray Encode(const BarBlock& r);
QByteArray Encode(const TickBlock& r);
QByteArray Encode(const DayBlock& r);
QByteArray EncodeDict(const std::vector<DictRecord>& records);  // empty when a text does not fit
QByteArray EncodeQuotes(const std::vector<QuoteRecord>& quotes);  // u32 count + records
QByteArray EncodeFinance(const std::vector<FinanceRecord>& records);
QByteArray EncodeBourses(const std::vector<BourseRecord>& records);
QByteArray EncodeSessions(const std::vector<SessionRecord>& records);
QByteArray EncodeInt(int32_t v);

bool Decode(const QByteArray& b, MarketRequest& r);
bool Decode(const QByteArray& b, ZiXuanRequest& r);
bool Decode(const QByteArray& b, UptrendRequest& r);
bool Decode(const QByteArray& b, KLineRequest& r);
bool Decode(const QByteArray& b, TickRequest& r);
bool Decode(const QByteArray& b, CancelRequest& r);
bool Decode(const QByteArray& b, PushSetRequest& r);
bool Decode(const QByteArray& b, LoginRequest& r);
bool Decode(const QByteArray& b, HelloRecord& r);
bool Decode(const QByteArray& b, ServerStateRecord& r);
bool Decode(const QByteArray& b, LoginStateRecord& r);
bool Decode(const QByteArray& b, MarketStateNotice& r);
bool Decode(const QByteArray& b, PriceNotice& r);
bool Decode(const QByteArray& b, BuySellReport& r);
bool Decode(const QByteArray& b, SpreadBlock& r);
bool Decode(const QByteArray& b, QuoteRecord& r);
bool Decode(const QByteArray& b, MarketPage& r);
bool Decode(const QByteArray& b, BarBlock& r);
bool Decode(const QByteArray& b, TickBlock& r);
bool Decode(const QByteArray& b, DayBlock& r);
bool DecodeDict(const QByteArray& b, std::vector<DictRecord>& out);
bool DecodeQuotes(const QByteArray& b, std::vector<QuoteRecord>& out);
bool DecodeFinance(const QByteArray& b, std::vector<FinanceRecord>& out);
bool DecodeBourses(const QByteArray& b, std::vector<BourseRecord>& out);
bool DecodeSessions(const QByteArray& b, std::vector<SessionRecord>& out);
bool DecodeInt(const QByteArray& b, int32_t& v);

// Fixed-size pieces, for decoders that walk a block in place.
void WriteQuote(uint8_t* p, const QuoteRecord& q);
void ReadQuote(const uint8_t* p, QuoteRecord& q);
bool WriteDict(uint8_t* p, const DictRecord& d);
void ReadDict(const uint8_t* p, DictRecord& d);

// Checks that a server->client body decodes for its code (unknown codes
// fail). Used by the library before it hands the bytes to a callback.
bool CheckAnswerBody(uint16_t code, const QByteArray& body);

}  // namespace protocol::market
