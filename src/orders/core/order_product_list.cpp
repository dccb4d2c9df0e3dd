/*
 * Decides whether the order dialog may offer a product and at which index a new entry goes.
 * IsProductListable stops at the first test that fails: symbol record, dictionary code, trade
 * status, enabled and in session. Only then does it pass the name and market key to
 * EditionKeepsProduct. ProductInsertIndex works on entry types alone and touches no store.
 */
#include "orders/core/order_product_list.h"

#include "app/config/client_config.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "trade/store/trade_data.h"

#include <algorithm>
#include <array>

namespace {

struct EditionCodes {
    int edition;
    std::vector<QString> names;
};

// The editions that keep named products only.
const std::array<EditionCodes, 2>& EditionNameLists()
{
    static const std::array<EditionCodes, 2> lists = {{
        {3, {QStringLiteral("XAUUSD"), QStringLiteral("XAGUSD"), QStringLiteral("XAUUSD.Weekly")}},
        {5,
         {QStringLiteral("HG.METALS"), QStringLiteral("COPPER"), QStringLiteral("XAUUSD"), QStringLiteral("XAGUSD"),
          QStringLiteral("XAUUSD.Weekly")}},
    }};
    return lists;
}

}  // namespace

bool EditionKeepsProduct(int edition, const QString& symbolName, uint32_t marketKey)
{
    // A listed edition is settled by its names alone, compared exactly and with case; the market
    // key plays no part.
    for (const EditionCodes& list : EditionNameLists())
        if (list.edition == edition)
            return std::find(list.names.begin(), list.names.end(), symbolName) != list.names.end();
    if (edition == 2)
        return marketKey != 0x080302 && marketKey != 0x080306;
    if (edition == 4)
        return marketKey != 0x080306;
    return true;
}

bool IsProductListable(const TradeProduct& product, const CTradeData& store, int edition,
                       const std::unordered_set<uint32_t>* inSession)
{
    const QMR7_DATA_SYMBOL* symbol = product.symbol;
    if (!symbol)
        return false;
    // Before its first quote a product is known by the code of its source.
    const int32_t codeId =
        product.quoteCodeId ? static_cast<int32_t>(product.quoteCodeId) : CodeIdFromString(symbol->Source);
    if (!GetData()->Dict().HasCode(codeId))
        return false;
    ProductTradeStatus status;
    store.GetTradeStatus(codeId, &status);
    if (!status.allowed)
        return false;
    // A set that is given replaces the trading-time query entirely, so an empty set turns every
    // product away.
    if (symbol->Enable != 1 || !(inSession ? inSession->count(symbol->id) != 0 : IsInTradeTime(symbol->id)))
        return false;
    SymbolInfo entry;
    // A failed lookup leaves key 0, which no edition filters by key, so the product stays.
    const uint32_t marketKey = store.LookupSymbolInfo(codeId, entry) ? entry.MarketKey() : 0;
    return EditionKeepsProduct(edition, symbol->Name, marketKey);
}

int ProductInsertIndex(int sequence, bool storeHasProducts, int symbolType, const std::vector<int>& entryTypes)
{
    if (sequence == 0 || !storeHasProducts || symbolType < 0)
        return -1;
    const int count = static_cast<int>(entryTypes.size());
    if (symbolType == 2)
        return count;
    // Types {0, 1, 2, 2} give index 2 for a type 0 symbol; with no type 2 entry the search ends at
    // the entry count.
    const auto firstBlock = std::find(entryTypes.begin(), entryTypes.end(), 2);
    return static_cast<int>(firstBlock - entryTypes.begin());
}

int OrderListSequence() { return GetClientConfig()->ReadInt(QStringLiteral("FUNCCTL"), QStringLiteral("orderlist-sequence"), 1); }
