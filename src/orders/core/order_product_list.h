#pragma once
// Which trade products the order dialog lists and where each goes: the
// deployment edition's filter, the tradability tests, and the block of
// symbols of type 2 kept at the end of the list.
#include <QString>

#include <cstdint>
#include <unordered_set>
#include <vector>

class CTradeData;
class TradeProduct;

// The edition's filter on a product (symbol name, dictionary market key as
// a 24-bit little-endian number). Editions other than 2-5 keep everything.
bool EditionKeepsProduct(int edition, const QString& symbolName, uint32_t marketKey);

// A product the list may offer: a symbol record whose quote code the
// market dictionary holds, tradable, enabled, inside its trading time, and
// kept by the edition. `inSession`, when given, holds the symbols inside
// their trading time now (a list fill computes it once).
bool IsProductListable(const TradeProduct& product, const CTradeData& store, int edition,
                       const std::unordered_set<uint32_t>* inSession = nullptr);

// Where a symbol of `symbolType` goes among entries whose symbol types are
// `entryTypes` (-1 for an entry whose symbol is unknown): -1 appends. With
// `sequence` 0, no products in the store or an unknown symbol (type -1) it
// appends; type 2 goes to the end, any other type before the first type-2
// entry.
int ProductInsertIndex(int sequence, bool storeHasProducts, int symbolType, const std::vector<int>& entryTypes);

// "orderlist-sequence" of [FUNCCTL] in the client configuration, 1 by default.
int OrderListSequence();
