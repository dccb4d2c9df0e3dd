#pragma once
// Where each field of the 104-byte quote record lies. The wire layout of the
// quote and the terminal's quote store, which keeps a quote as its bytes,
// both take the offsets from here.
#include <cstddef>

namespace protocol::market::quote_offsets {

inline constexpr std::size_t kPrevClose = 0, kOpen = 4, kHigh = 8, kLow = 12, kLast = 16, kCurrentVolume = 20,
                             kVolume = 24, kAmount = 28, kChange = 32, kBuy = 36, kSell = 40, kValueA = 44,
                             kValueB = 48, kTime = 52, kLeading = 56;
// Four floats whose meaning depends on the product's category, then a word.
inline constexpr std::size_t kCategory64 = 64, kCategory68 = 68, kCategory72 = 72, kCategory76 = 76,
                             kCategory80 = 80;
// The status letter of category 2.
inline constexpr std::size_t kStatus2 = 88;
inline constexpr std::size_t kMarketKey = 92, kCodeId = 96, kExtra = 100;

}  // namespace protocol::market::quote_offsets
