#pragma once
// Where the order windows' trade requests go: the hub's trade session, or a
// recording stand-in in tests. A send returns nothing the caller reads; the
// answer comes back later through the hub. Request ids come from the one
// counter of the trade store and are registered there with their kind.
#include "trade/store/trade_side_records.h"

#include "libs/protocol/trade_records.h"

#include <cstdint>
#include <vector>

class CTradeData;

class ITradeRequestSender {
public:
    virtual ~ITradeRequestSender() = default;
    // New market or pending order, or a close (type 8).
    virtual void PendOrder(const QMR7_DATA_ORDER& order) = 0;
    // Change of a pending order.
    virtual void UpdateOrder(const QMR7_DATA_ORDER& order) = 0;
    // New stop-loss and take-profit of a position.
    virtual void UpdatePosition(const _st_Data2_Pos& position, uint32_t requestId) = 0;
    virtual void CancelOrder(uint32_t orderId, uint32_t accountId, uint32_t requestId, uint32_t groupId) = 0;
};

// Calls the gateway session of the trading module's hub; with no hub or no
// session nothing is sent, and the request's time-out shows it.
class HubTradeRequestSender : public ITradeRequestSender {
public:
    void PendOrder(const QMR7_DATA_ORDER& order) override;
    void UpdateOrder(const QMR7_DATA_ORDER& order) override;
    void UpdatePosition(const _st_Data2_Pos& position, uint32_t requestId) override;
    void CancelOrder(uint32_t orderId, uint32_t accountId, uint32_t requestId, uint32_t groupId) override;
};

// Keeps every call in order.
class RecordingTradeRequestSender : public ITradeRequestSender {
public:
    enum class Call { PendOrder, UpdateOrder, UpdatePosition, CancelOrder };
    struct Sent {
        Call call = Call::PendOrder;
        QMR7_DATA_ORDER order;
        _st_Data2_Pos position;
        uint32_t requestId = 0;  // of every call, the order's own for the order calls
        uint32_t orderId = 0, accountId = 0, groupId = 0;
    };
    void PendOrder(const QMR7_DATA_ORDER& order) override;
    void UpdateOrder(const QMR7_DATA_ORDER& order) override;
    void UpdatePosition(const _st_Data2_Pos& position, uint32_t requestId) override;
    void CancelOrder(uint32_t orderId, uint32_t accountId, uint32_t requestId, uint32_t groupId) override;

    std::vector<Sent> sent;
};

// The next id of the trade store's one counter, registered with its kind.
uint32_t RegisterTradeRequest(CTradeData& store, RequestKind kind);
