#pragma once
// CBuySellData: per product, the latest buy-side and sell-side volume blocks
// reported by the quote library. A report may carry either block or both;
// a block it does not carry keeps its previous content.

#include "platform/observer_base.h"
#include "platform/sync_lock.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>

// The stored record: 84 bytes, zero when created.
struct BuySellRecord {
    static constexpr size_t kBlockSize = 40;
    static constexpr uint32_t kBuyFlag = 0x01;
    static constexpr uint32_t kSellFlag = 0x10;

    std::array<uint8_t, kBlockSize> buy{};
    std::array<uint8_t, kBlockSize> sell{};
    uint32_t flags = 0;  // blocks received so far
};
static_assert(sizeof(BuySellRecord) == 84);

class CBuySellData : public CDataBase {
public:
    // The report as the quote library hands it over.
    static constexpr size_t kReportSize = 88;

    // Merges an 88-byte report (code id at 0, flags at 4, buy block at 8,
    // sell block at 48) and posts notice 12 with the code id under the lock.
    // False for a short or missing report.
    bool SaveBuySell(uint32_t codeId, const uint8_t* report, size_t size);
    bool GetBuySell(uint32_t codeId, BuySellRecord& out) const;
    void Clear() override;

private:
    mutable CMyCriticalSection m_lock;
    std::map<uint32_t, BuySellRecord> m_records;
};
