// Trading times, holidays, margin tiers and the order-margin estimate.
#include "trade/store/profit_conversion.h"
#include "trade/store/trade_data.h"

#include "app/log/log_writer.h"
#include "data/deep_report_data.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "platform/notice_codes.h"

#include <algorithm>

// ---- trading times ----

void CTradeData::SetTradeTime(const QMR7_TRADETIME_INFO* record)
{
    if (!record)
        return;
    // m_tradeTimes owns the records, while m_tradeTimeList holds plain pointers to them in order
    // of arrival. A known ID is overwritten in place, so the pointer in the list stays valid and
    // no second list entry appears.
    auto [it, inserted] = m_tradeTimes.try_emplace(record->ID, nullptr);
    if (!inserted) {
        *it->second = *record;
        return;
    }
    it->second = std::make_unique<QMR7_TRADETIME_INFO>(*record);
    m_tradeTimeList.push_back(it->second.get());
}

void CTradeData::DeleteTradeTime(uint32_t id)
{
    // The list goes first because its test reads r->ID through the pointer. Once the map erase has
    // freed the record, that read would touch dead memory.
    m_tradeTimeList.erase(std::remove_if(m_tradeTimeList.begin(), m_tradeTimeList.end(),
                                         [id](const QMR7_TRADETIME_INFO* r) { return r->ID == id; }),
                          m_tradeTimeList.end());
    m_tradeTimes.erase(id);
}

// ---- holidays ----

void CTradeData::SetHoliday(const QMR7_HOLIDAY_INFO* record)
{
    if (!record)
        return;
    auto [it, inserted] = m_holidays.try_emplace(record->ID, nullptr);
    // m_holidayList points at the stored object, so a known ID is overwritten where it stands
    // instead of getting a new object.
    if (!inserted) {
        *it->second = *record;
        GetDeepReportData()->NotifyObservers(platform::notice::DeepReportChanged, 0);
        return;
    }
    it->second = std::make_unique<QMR7_HOLIDAY_INFO>(*record);
    m_holidayList.push_back(it->second.get());
}

void CTradeData::ClearHolidays()
{
    // The records are handed to DeferDelete instead of being freed by the clear below, which then
    // drops only empty slots.
    for (auto& [id, holiday] : m_holidays)
        DeferDelete(std::move(holiday));
    m_holidays.clear();
    m_holidayList.clear();
}

// ---- margin tiers ----

void CTradeData::MarginLevelGetList(bool finished, std::vector<QMR7_SYMBOL_MARGIN_LEVEL>& tiers)
{
    CMySingleLock lock(&m_marginLock);
    // try_emplace keeps a tier whose uID is already stored, so this call adds what is new and
    // never refreshes an old tier. The caller's vector comes back empty.
    for (const QMR7_SYMBOL_MARGIN_LEVEL& t : tiers) {
        m_marginLevels.try_emplace(t.uID, t);
        WriteLog(4,
                 "\xE3\x80\x90MarginLevelGetList\xE3\x80\x91: finished=%d, uID=%d,symbolid=%d,status=%d,ModiTime=%lld,"
                 "RangeMin=%.2f,rangeMax=%.2f,MarginInit=%.2f,MarginMaint=%.2f",
                 finished ? 1 : 0, static_cast<int>(t.uID), static_cast<int>(t.symbolid), static_cast<int>(t.status),
                 static_cast<long long>(t.ModiTime), t.RangeMin, t.rangeMax, t.MarginInit, t.MarginMaint);
    }
    tiers.clear();
}

void CTradeData::MarginLevelBatchUpdate(uint32_t symbolId, uint32_t offset, std::vector<QMR7_SYMBOL_MARGIN_LEVEL>& tiers)
{
    CMySingleLock lock(&m_marginLock);
    // Offset 0 marks the first page and drops the symbol's old tiers; later pages only add, so a
    // page with offset 0 has to come first. The call takes m_marginLock again while it is held
    // here, so the lock must allow re-entry by the same thread.
    if (offset == 0)
        RemoveMarginLevelsOfSymbol(symbolId);
    for (const QMR7_SYMBOL_MARGIN_LEVEL& t : tiers)
        m_marginLevels.try_emplace(t.uID, t);
    tiers.clear();
}

void CTradeData::AddMarginLevelRecord(const QMR7_SYMBOL_MARGIN_LEVEL& tier)
{
    CMySingleLock lock(&m_marginLock);
    m_marginLevels.try_emplace(tier.uID, tier);
}

bool CTradeData::UpdateMarginLevel(uint32_t id, const QMR7_SYMBOL_MARGIN_LEVEL& tier)
{
    CMySingleLock lock(&m_marginLock);
    auto it = m_marginLevels.find(id);
    if (it == m_marginLevels.end())
        return false;
    it->second = tier;
    return true;
}

void CTradeData::DeleteMarginLevel(uint32_t id)
{
    CMySingleLock lock(&m_marginLock);
    m_marginLevels.erase(id);
}

void CTradeData::RemoveMarginLevelsOfSymbol(uint32_t symbolId)
{
    CMySingleLock lock(&m_marginLock);
    std::erase_if(m_marginLevels, [symbolId](const auto& entry) { return entry.second.symbolid == symbolId; });
}

void CTradeData::ClearMarginLevels()
{
    CMySingleLock lock(&m_marginLock);
    m_marginLevels.clear();
}

// Appends copies to out without clearing it, in the order of the map and not by RangeMin. The
// copies let CalcTieredMargin sort and compute after the lock is released.
void CTradeData::GetMarginLevels(uint32_t symbolId, std::vector<QMR7_SYMBOL_MARGIN_LEVEL>* out) const
{
    CMySingleLock lock(&m_marginLock);
    for (const auto& [id, tier] : m_marginLevels) {
        if (tier.symbolid == symbolId)
            out->push_back(tier);
    }
}

// ---- margin estimate ----

double CTradeData::SumPositionLots(int32_t codeId, bool buy) const
{
    const uint8_t dir = buy ? kDirectionBuy : kDirectionSell;
    // A product lists its own rows, so the first row whose product has this quote code leads to
    // the whole sum and the search ends there. Rows not yet tied to a product are passed over.
    for (const auto& [id, row] : m_positionRows) {
        if (!row->product || row->product->quoteCodeId != static_cast<uint32_t>(codeId))
            continue;
        double sum = 0;
        for (const QMR7_CHICANG_INDENT* r : row->product->positionRows) {
            if (r->direction == dir)
                sum += r->lots;
        }
        return sum;
    }
    return 0;
}

double CTradeData::SumPositionRateLots(int32_t codeId, bool buy) const
{
    const TradeProduct* p = FindProductBySourceText(CodeIdToString(codeId));
    if (!p || !p->symbol)
        return 0;
    const uint8_t dir = buy ? kDirectionBuy : kDirectionSell;
    // Each row's lots are weighted with its own usdRate, so dividing by the plain lots gives the
    // average rate of the open positions.
    double sum = 0;
    for (const QMR7_CHICANG_INDENT* r : p->positionRows) {
        if (r->direction == dir)
            sum += r->usdRate * r->lots;
    }
    return sum;
}

double CTradeData::CalcTieredMargin(double v, uint32_t symbolId) const
{
    std::vector<QMR7_SYMBOL_MARGIN_LEVEL> tiers;
    GetMarginLevels(symbolId, &tiers);
    std::stable_sort(tiers.begin(), tiers.end(),
                     [](const auto& a, const auto& b) { return a.RangeMin < b.RangeMin; });
    double sum = 0;
    bool matched = false;
    // Works from the highest tier down: the tier that holds v charges the part above its RangeMin,
    // and each tier below charges its full width. With tiers 0-10 at 1000 and 10-50 at 2000, v =
    // 15 gives 5 * 2000 + 10 * 1000 = 20000.
    for (size_t i = tiers.size(); i-- > 0;) {
        const double l = tiers[i].RangeMin;
        const double u = tiers[i].rangeMax;
        const double m = tiers[i].MarginInit;
        // The highest tier has no upper end in effect: with the same tiers, v = 60 charges 50 *
        // 2000 there, plus 10000 from the tier below.
        const bool highest = i + 1 == tiers.size();
        if (highest && v > u && !matched) {
            sum += (v - l) * m;
            matched = true;
        } else if (l < v && v <= u && !matched) {
            sum += (v - l) * m;
            matched = true;
        } else if (v > u || matched) {
            sum += (u - l) * m;
        }
    }
    return sum;
}

double CTradeData::EstimateOrderMargin(double volume, int32_t codeId, bool buy) const
{
    if (volume < 0.001)
        return 0;
    const TradeProduct* p = FindProductBySourceText(CodeIdToString(codeId));
    if (m_group.marginMode == 1) {
        const uint32_t symbolId = p && p->symbol ? p->symbol->id : 0;
        const double existing = SumPositionLots(codeId, buy);
        // The order costs the margin of the enlarged position minus that of the present one,
        // because its lots may reach a dearer tier. With the tiers above, 5 open lots and an order
        // of 10 give 20000 - 5000 = 15000.
        const double total = existing + volume;
        const double mTotal = CalcTieredMargin(total, symbolId);
        const double mExisting = existing > 0.001 ? CalcTieredMargin(existing, symbolId) : 0;
        double rExisting = 1;
        double rTotal = 1;
        if (m_group.Currency != QLatin1String("USD")) {
            const double r = ConvertUsdToAccountCurrency(1.0);
            // Open lots keep the rates stored in their rows and only the new volume takes today's
            // rate. With r = 8, volume 10 and 5 lots at 7.7, s is 38.5 and rTotal is 118.5 / 15 =
            // 7.9.
            const double s = SumPositionRateLots(codeId, buy);
            if (existing > 0.001)
                rExisting = s / existing;
            if (total > 0.001)
                rTotal = (r * volume + s) / total;
        }
        return rTotal * mTotal - rExisting * mExisting;
    }
    if (!p || !p->symbol)
        return 0;
    return ConvertUsdToAccountCurrency(1.0) * p->symbol->marginInitial * volume;
}
