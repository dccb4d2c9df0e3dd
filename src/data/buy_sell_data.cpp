/*
 * Merges quote reports into one record per code id and hands out copies of them. Saving, reading
 * and clearing take the same lock, so a reader does not see a half-copied block.
 */
#include "data/buy_sell_data.h"

#include "platform/notice_codes.h"

#include <cstring>

bool CBuySellData::SaveBuySell(uint32_t codeId, const uint8_t* report, size_t size)
{
    if (report == nullptr || size < kReportSize)
        return false;
    const uint8_t flags = report[4];
    CMySingleLock lock(&m_lock);
    // Creates a zeroed record for a new code id, even when the report carries neither block.
    BuySellRecord& record = m_records[codeId];
    if (flags & BuySellRecord::kBuyFlag) {
        std::memcpy(record.buy.data(), report + 8, BuySellRecord::kBlockSize);
        record.flags |= BuySellRecord::kBuyFlag;
    }
    if (flags & BuySellRecord::kSellFlag) {
        // The sell block ends at 48 + 40 = 88, exactly the size checked above.
        std::memcpy(record.sell.data(), report + 48, BuySellRecord::kBlockSize);
        record.flags |= BuySellRecord::kSellFlag;
    }
    NotifyObservers(platform::notice::BuySellStored, static_cast<platform::LPARAM>(codeId));
    return true;
}

bool CBuySellData::GetBuySell(uint32_t codeId, BuySellRecord& out) const
{
    CMySingleLock lock(&m_lock);
    const auto it = m_records.find(codeId);
    if (it == m_records.end())
        return false;
    out = it->second;
    return true;
}

void CBuySellData::Clear()
{
    CMySingleLock lock(&m_lock);
    m_records.clear();
}
