#pragma once
// The quote records of the quote library, the stored quote and the quote
// snapshot (MarketInfo) that the quote store hands to readers. CMarketData
// itself is declared with the other stores in market_stores.h.

#include <QString>

#include "libs/protocol/quote_offsets.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quote_record {

using namespace protocol::market::quote_offsets;

constexpr size_t kSize = 104;         // a pushed quote, a page entry, a snapshot
constexpr size_t kFinanceSize = 48;   // a finance record
constexpr size_t kMergedSize = 84;    // bytes 0..83 are the quote proper

inline uint32_t GetU32(const uint8_t* p, size_t off)
{
    p += off;
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline void PutU32(uint8_t* p, size_t off, uint32_t v)
{
    p += off;
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}
inline float GetF(const uint8_t* p, size_t off) { return std::bit_cast<float>(GetU32(p, off)); }
inline void PutF(uint8_t* p, size_t off, float v) { PutU32(p, off, std::bit_cast<uint32_t>(v)); }

// The empty value: all 32 bits set.
inline float EmptyValue() { return std::bit_cast<float>(0xFFFFFFFFu); }
inline bool IsEmptyValue(float v) { return std::bit_cast<uint32_t>(v) == 0xFFFFFFFFu; }
// Strictly between -1e-8 and 1e-8.
inline bool IsZero(float v) { return v > -1e-8f && v < 1e-8f; }
// Zero within 1e-5 once rounded to 4 decimals: the value is below half of
// the fourth decimal (an empty value is not zero).
inline bool IsZeroAt4Decimals(float v) { return std::fabs(v) < 0.00005f; }

}  // namespace quote_record

// The quote of one product as the store keeps it: bytes 0..83 of the quote
// record, 88..119 the finance block, 120..127 its value, 128..131 the extra
// value; the rest empty.
using StoredQuote = std::array<uint8_t, 136>;

// A quote snapshot as readers get it.
struct MarketInfo {
    static constexpr size_t kNumericSize = 136;
    // 0..83 the stored quote with derived values over some of it, 84..95
    // derived values or empty, 96..127 finance block, 128..135 its value.
    std::array<uint8_t, kNumericSize> numeric{};
    int32_t codeId = 0;
    QString name;   // the dictionary's display name
    QString code;   // the dictionary's code text
    int32_t zeroWord = 0;
    int32_t valid = 0;         // 1 when filled
    int32_t listPosition = 0;  // position in the list it came from
    uint8_t market[4] = {0, 0, 0, 0};
    double lots = 0.0;         // the quote grid's lots column writes here

    float F(size_t off) const { return quote_record::GetF(numeric.data(), off); }
    void SetF(size_t off, float v) { quote_record::PutF(numeric.data(), off, v); }
    uint32_t U32(size_t off) const { return quote_record::GetU32(numeric.data(), off); }
    double FinanceValue() const
    {
        double v;
        std::memcpy(&v, numeric.data() + 128, sizeof v);
        return v;
    }
    uint8_t Category() const { return market[2]; }
    uint32_t MarketKey() const { return market[0] | market[1] << 8 | static_cast<uint32_t>(market[2]) << 16; }
};

// A page for the lists: 500 items and the count filled.
struct MarketInfoPage {
    static constexpr int kCapacity = 500;
    std::array<MarketInfo, kCapacity> items;
    int32_t count = 0;
    // Numeric block, code id and valid flag of every item; positions stay.
    void Clear();
};

// Sort context: column in the low 16 bits, order (1 ascending) in the high.
int CompareMarketInfo(uint32_t context, const MarketInfo& x, const MarketInfo& y);
int CompareRollingProducts(const MarketInfo& x, const MarketInfo& y);
QString GetEnglishNameOrCode(const QString& code, int32_t codeId);
int GetIndexRegionRank(const QString& name);

// The product's trade spread applied to a buy and a sell price; false (and
// nothing changed) when the trade side has no symbol for the code.
// digits, when given, gets the trade side's digits of the product (-1 when
// it has none).
bool AdjustBuySell(float& buy, float& sell, const QString& code, int* digits = nullptr);
bool AdjustBuySell(float& buy, float& sell, int32_t codeId);
// Cancels the server's quote stream of one product (request id = code id).
void CancelQuoteOfCode(int32_t codeId);
