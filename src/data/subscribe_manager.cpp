/*
 * Counts the uses of each product and sends those with a positive count to the quote library as
 * its push set. Subscribing and unsubscribing only change the counts; the library learns of it
 * when SendPushCodes runs, which SwitchSubscribedCode does itself. SendPushCodes compares the live
 * codes with the list it kept from the last send.
 */
#include "data/subscribe_manager.h"

#include "data/market_stores.h"
#include "data/price_format.h"
#include "data/quote_request_port.h"
#include "data/trade_side_link.h"

#include <algorithm>

void CSubscribeManager::Apply(int delta, int32_t codeId)
{
    if (codeId <= 0)
        return;
    int& count = m_counts[static_cast<uint32_t>(codeId)];
    // Stops at 0, so a surplus removal is forgotten: 0 - 1 stays 0 and the next add gives 1.
    count = std::max(0, count + delta);
}

void CSubscribeManager::ChangeRefCount(int delta, bool withDependents, int changeId,
                                       const std::vector<int32_t>& codes)
{
    if (changeId != 0) {
        // A new id starts at 0 here. Adds and removals share the ids, so a removal under the id of
        // an earlier add does nothing.
        uint8_t& applied = m_applied[changeId];
        if (applied)
            return;
        applied = 1;
    }
    for (int32_t code : codes) {
        if (code <= 0)
            continue;
        Apply(delta, code);
        // The dependents are looked up anew on each change, so an add and its removal balance only
        // if both pass the same flag and the lookup answers alike.
        if (withDependents)
            for (int32_t dependent : GetDependentCodes(code))
                Apply(delta, dependent);
    }
}

std::vector<int32_t> CSubscribeManager::GetLiveCodes() const
{
    std::vector<int32_t> live;
    for (const auto& [code, count] : m_counts)
        if (count > 0)
            live.push_back(static_cast<int32_t>(code));
    return live;
}

int CSubscribeManager::RefCount(int32_t codeId) const
{
    const auto it = m_counts.find(static_cast<uint32_t>(codeId));
    return it == m_counts.end() ? 0 : it->second;
}

std::vector<int32_t> CSubscribeManager::GetDependentCodes(int32_t codeId)
{
    TradeProductInfo product;
    if (!QueryProductOfSource(CodeIdToString(codeId), product) || !product.symbolPresent)
        return {};
    constexpr int kCrossKind = 3;  // neither currency is USD
    // A symbol of another type (a dated contract) is not a currency pair.
    if (product.currencyKind != kCrossKind || product.typeByte != 0 || product.displayName.size() != 6)
        return {};
    // For EURJPY this is JPY; JPYUSD is tried first, then USDJPY, and the first name with a quote
    // code wins.
    const QString quoted = product.displayName.right(3);
    for (const QString& name : {quoted + QStringLiteral("USD"), QStringLiteral("USD") + quoted})
        if (const int32_t id = QueryQuoteCodeId(name); id != 0)
            return {id};
    return {};
}

void CDataInterface::SubscribeCode(int32_t codeId) { m_subscriptions.AddCodes(false, 0, {codeId}); }

void CDataInterface::UnsubscribeCode(int32_t codeId, bool withDependents)
{
    m_subscriptions.RemoveCodes(withDependents, 0, {codeId});
}

int CDataInterface::SwitchSubscribedCode(int32_t oldCodeId, int32_t newCodeId, bool withDependents)
{
    // Both counts change before the one send, so switching a code to itself leaves the live set
    // equal and sends nothing new.
    m_subscriptions.RemoveCodes(withDependents, 0, {oldCodeId});
    m_subscriptions.AddCodes(withDependents, 0, {newCodeId});
    return SendPushCodes(true);
}

int CDataInterface::SendPushCodes(bool onlyIfChanged)
{
    std::vector<int32_t> live = m_subscriptions.GetLiveCodes();
    if (live.empty())
        return 0;  // the library keeps pushing the set it last received
    if (onlyIfChanged) {
        const std::vector<int32_t>& last = m_subscriptions.LastPushed();
        // Both lists are ascending and free of repeats.
        if (last == live)
            return 0;
    }
    protocol::market::PushSetRequest request;
    const size_t n = std::min<size_t>(live.size(), protocol::market::kMaxPushCodes);
    request.codeIds.assign(live.begin(), live.begin() + static_cast<std::ptrdiff_t>(n));
    // Keeps the whole list, not the cut one. Otherwise a live set above the limit would differ
    // from it at each comparison and be sent again. The move empties live, so the request must
    // have copied its codes by now.
    m_subscriptions.SetLastPushed(std::move(live));
    return quote_requests::SendPushSet(request);
}
