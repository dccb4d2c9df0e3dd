#pragma once
// The cell rules of the quote grid without a screen: what each column of a
// refilled row shows (text, colours, font, highlight) by quote kind, the
// price-direction table of the trade-product rows and the row order of the
// cryptocurrency list. The grid manager gathers the inputs from the stores
// and applies the answers to its grid; tests read these rules as tables.

#include "data/quote_store.h"
#include "platform/colorref.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quote_grid {

constexpr COLORREF kGrey = 0x7F7F7F;
constexpr COLORREF kWhite = 0xFFFFFF;
// The list whose rows follow the cryptocurrency order.
constexpr int kCryptoListKey = 0x80306;
// Kind 2's ask or bid of this value shows the "market" text.
constexpr double kMarketPriceMarker = 1000000000.0;

inline COLORREF BySkin(int skin, COLORREF dark, COLORREF light) { return skin == 1 ? light : dark; }

// The palette of the cells, loaded from the display options.
struct QuotePalette {
    COLORREF name = 0xFFFFFF;
    COLORREF time = 0xFFFFFF;
    COLORREF volume = 0xFFFFFF;
    COLORREF volumeChanged = 0xFFFFFF;
    COLORREF defaultText = 0xFFFFFF;
    COLORREF count = 0xFFFFFF;
    COLORREF cellFrame = 0;
};

// The fonts a cell may be given.
enum class CellFont : uint8_t { Keep, Cell, Name, Price, Shared };

// What one cell shows after a refill. Unset members leave the cell as it is.
struct CellFormat {
    QString text;
    std::optional<COLORREF> textColour;
    std::optional<COLORREF> background;
    std::optional<COLORREF> selectedBackground;
    CellFont font = CellFont::Keep;
    bool flash = false;        // the grid's flash mark
    bool changed = false;      // the change highlight, cleared by the grid's timer
    bool clearFlag = false;    // clears the cell's drawing flag first
    std::optional<int32_t> itemData;
    std::optional<double> lots;  // written back into the snapshot (column 30)
};

// What a row's cells are made from. The trade fields are read for kinds 4
// and 8 only.
struct QuoteRowInputs {
    const MarketInfo* snapshot = nullptr;  // never null when formatting
    const MarketInfo* previous = nullptr;  // the same product in the previous page, or null
    int digits = 3;
    int skin = 0;
    const QuotePalette* palette = nullptr;
    int row = 1;                 // grid row: the trade rows alternate their background by it
    QString tradeSymbolName;     // the trade status's symbol text
    QString label;               // column 8 of a trade row
    bool hasRecord = false;      // the trade store has the product with its symbol record
    double buyInterest = 0;
    double sellInterest = 0;
    int64_t endTime = 0;
    uint32_t pipsRatio = 0;
    bool tradable = false;       // may be traded from the quote side
    double defaultLots = 0;
    std::array<QString, 3> strings;  // texts 33634 (market), 33677 (call), 33678 (put)
};

// A snapshot has a quote when it is filled and its quote time is neither 0
// nor all ones.
bool HasQuote(const MarketInfo& m);

// The float at a position of the number block (position n is byte 4n); the
// missing marker for NaN and infinities, so they show as "---".
float Value(const MarketInfo& m, int position);

// Digits of a quote-kind product: the dictionary's, 3 for an unknown code.
int GetSymbolDigits(int32_t codeId);

// Kinds 1, 2, 3. oldText is what the cell shows now.
CellFormat FormatQuoteCell(int kind, int columnId, const QuoteRowInputs& in, const QString& oldText);

// Up to 100 products and the direction their ask or bid last moved.
class PriceDirectionTable {
public:
    static constexpr int kCapacity = 100;
    // 0 flat or unknown, 1 rising, 2 falling.
    void SetPriceDirection(double value, double previous, int32_t codeId, int digits);
    int GetPriceDirection(int32_t codeId) const;
    int Count() const { return m_used; }

private:
    struct Entry {
        int32_t codeId = 0;
        int direction = 0;
    };
    std::array<Entry, kCapacity> m_entries{};
    int m_used = 0;
};

// The colour of a recorded direction: rise, fall or grey.
COLORREF GetDirectionColor(int direction);

// Kinds 4 and 8. background is the cell's current background.
CellFormat FormatTradeCell(int columnId, const QuoteRowInputs& in, const QString& oldText, COLORREF background,
                           PriceDirectionTable& directions);

// Fills the trade fields of a kind-4/8 row from the trade store and the
// dictionary (label by the name display mode, symbol record, lots).
void GatherTradeInputs(QuoteRowInputs& in, int nameDisplayMode);

// The cryptocurrency list's order: BTCUSD, ETHUSD and LTCUSD first, then the
// rest, each by base name and then by number; a name without digits counts
// 1. Entries are {page index, trade symbol text}; a later entry with the
// same base name and number replaces an earlier one. Answers page indexes.
struct CryptoRowEntry {
    int pageIndex = 0;
    std::string symbolName;
};
std::vector<int> OrderCryptoRows(const std::vector<CryptoRowEntry>& entries);

}  // namespace quote_grid
