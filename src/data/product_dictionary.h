#pragma once
// The quote library's dictionary records as the dictionary stores them.
// Block: uint32 count, then count records of 408 bytes, little-endian:
// code id 0, market key 4 (low three bytes), digits 8, unit 12, flags 16 and
// 17, UTF-16 texts NUL-terminated within their fields: code 18 (25 units),
// simplified name 68 (41), traditional name 150 (61), English name 272 (64);
// company mask 400.

#include "data/market_stores.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace product_dictionary {

inline constexpr size_t kRecordSize = 408;
inline constexpr size_t kSpreadBlockSize = 1852;
inline constexpr size_t kMaxSpreadItems = 51;

// Every field of one record; names untrimmed, no fallbacks. The spare flag
// and the display name are left as they are.
void DecodeRecord(const uint8_t* record, SymbolInfo& out);
// The records of a block. Records the count claims beyond the block's end
// are dropped with a log line.
std::vector<const uint8_t*> SplitBlock(const uint8_t* block, size_t size);

// The quote store's first requests after a new dictionary (the first and
// second default product, then the classification pages). Installed by the
// quote store; nothing is requested while none is installed.
using FirstQuoteRequester = std::function<void(int32_t first, int32_t second)>;
void SetFirstQuoteRequester(FirstQuoteRequester requester);

}  // namespace product_dictionary
