/*
 * Passes the order windows' requests on to the hub's gateway session, or stores them in a vector
 * for tests to read. The session is looked up afresh for every call, and a missing one ends the
 * call without telling the caller. Orders go out on a fixed connection number, while position
 * changes and cancels carry none. Ids are drawn separately through RegisterTradeRequest, and the
 * caller passes the id along with its request.
 */
#include "orders/core/trade_request_sender.h"

#include "trade/hub/session_hub.h"
#include "trade/hub/trading_module.h"
#include "trade/store/trade_data.h"

#include "libs/gateway/vuzov_session.h"

namespace {
// The trade session of the hub is connection 0.
constexpr int kTradeConnection = 0;

// Null when the module has no hub yet or the hub has no session, so callers test the result before
// use.
CVuZovSession* TradeSession()
{
    CPelmoraDlg* hub = TradingModule().hub.get();
    return hub ? hub->session() : nullptr;
}
}  // namespace

void HubTradeRequestSender::PendOrder(const QMR7_DATA_ORDER& order)
{
    if (CVuZovSession* session = TradeSession())
        session->PendOrder(kTradeConnection, order);
}

void HubTradeRequestSender::UpdateOrder(const QMR7_DATA_ORDER& order)
{
    if (CVuZovSession* session = TradeSession())
        session->UpdateOrder(kTradeConnection, order);
}

void HubTradeRequestSender::UpdatePosition(const _st_Data2_Pos& position, uint32_t requestId)
{
    if (CVuZovSession* session = TradeSession())
        session->UpdatePosition(position, requestId);
}

void HubTradeRequestSender::CancelOrder(uint32_t orderId, uint32_t accountId, uint32_t requestId, uint32_t groupId)
{
    if (CVuZovSession* session = TradeSession())
        session->CancelOrder(orderId, accountId, requestId, groupId);
}

void RecordingTradeRequestSender::PendOrder(const QMR7_DATA_ORDER& order)
{
    Sent s;
    s.call = Call::PendOrder;
    s.order = order;
    // Copies the order's own id out, so a test reads requestId the same way for all four calls.
    s.requestId = order.requestId;
    sent.push_back(s);
}

void RecordingTradeRequestSender::UpdateOrder(const QMR7_DATA_ORDER& order)
{
    Sent s;
    s.call = Call::UpdateOrder;
    s.order = order;
    s.requestId = order.requestId;
    sent.push_back(s);
}

void RecordingTradeRequestSender::UpdatePosition(const _st_Data2_Pos& position, uint32_t requestId)
{
    Sent s;
    s.call = Call::UpdatePosition;
    s.position = position;
    s.requestId = requestId;
    sent.push_back(s);
}

void RecordingTradeRequestSender::CancelOrder(uint32_t orderId, uint32_t accountId, uint32_t requestId,
                                              uint32_t groupId)
{
    Sent s;
    s.call = Call::CancelOrder;
    s.orderId = orderId;
    s.accountId = accountId;
    s.requestId = requestId;
    s.groupId = groupId;
    sent.push_back(s);
}

uint32_t RegisterTradeRequest(CTradeData& store, RequestKind kind)
{
    // The counter is static and shared by all stores; the entry goes into the store passed in.
    const uint32_t id = CTradeData::NextRequestId();
    store.AddRequest({id, kind});
    return id;
}
