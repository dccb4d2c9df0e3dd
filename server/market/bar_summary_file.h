#pragma once
// Complete bars of one product and period kept in the dealer's data folder,
// so a restarted dealer answers long histories without walking every tick
// again. The header names the product's fingerprint (everything its walk and
// its open minutes depend on): a file of another fingerprint or period, or
// one that does not check out field by field, is not used.
//
// Layout, little-endian: "TBSM", u32 version, u64 fingerprint, i64 period
// (0 = trading dates), u32 count, then count records of nine 8-byte fields:
// time, open, high, low, close, volume, amount (IEEE doubles), first tick,
// last tick (0 = no trade).

#include <QByteArray>

#include <cstdint>
#include <vector>

#include "server/market/market_feeds.h"

namespace dealer::market {

inline constexpr std::size_t kBarSummaryRecordBytes = 72;

QByteArray EncodeBarSummaries(uint64_t fingerprint, int64_t period, const std::vector<OhlcBar>& bars);
// False (and nothing in `out`) when the bytes are not a whole, consistent file
// of this fingerprint and period.
bool DecodeBarSummaries(const QByteArray& bytes, uint64_t fingerprint, int64_t period, std::vector<OhlcBar>* out);

}  // namespace dealer::market
