#pragma once
// The dealer's own records of accounts, orders, positions and deals, as its
// store and dealing rules keep them. The trade server turns them into the
// wire records.

#include <QByteArray>

#include <cstdint>
#include <string>

namespace dealer {

enum : uint8_t { kBuy = 1, kSell = 2 };

// Order types and states.
enum : uint8_t { kOrderMarket = 1, kOrderLimit = 2, kOrderStop = 4, kOrderClose = 8 };
enum : uint8_t {
    kOrderWorking = 1,
    kOrderFilled = 2,
    kOrderModified = 3,
    kOrderCancelled = 4,
    kOrderRejected = 6,
};

enum : uint8_t { kPositionOpen = 1, kPositionClosed = 2 };

// Deal reasons.
enum : uint8_t {
    kReasonMarketOpen = 1,
    kReasonLimitFilled = 2,
    kReasonStopFilled = 4,
    kReasonMarketClose = 8,
    kReasonStopLoss = 16,
    kReasonTakeProfit = 32,
    kReasonStopOut = 64,
    kReasonPartialClose = 128,
};

struct DealerAccount {
    uint32_t id = 0;
    uint32_t userId = 0;
    uint32_t groupId = 1;
    std::string phone;       // "86" + phone logs in too; empty when none
    QByteArray passwordHash;  // never leaves the dealer
    std::string name;
    bool enabled = true;
    bool closeOnly = false;
    double balance = 0;
    double credit = 0;
    double deposits = 0;  // money paid in and out
    double charges = 0;   // commissions and swaps charged
    uint32_t lastDealId = 0;
    int64_t created = 0;
};

struct DealerOrder {
    uint32_t id = 0;
    uint32_t accountId = 0;
    uint32_t positionId = 0;
    uint8_t dir = kBuy;
    uint8_t type = kOrderMarket;
    uint8_t status = kOrderWorking;
    std::string symbol;  // the product's market code
    double volume = 0;
    double price = 0;
    double stopLoss = 0;
    double takeProfit = 0;
    int64_t time = 0;
    int64_t cancelTime = 0;
    uint16_t range = 0;
    uint32_t requestId = 0;
    std::string comment;
};

struct DealerPosition {
    uint32_t id = 0;
    uint32_t accountId = 0;
    uint32_t orderId = 0;
    uint8_t dir = kBuy;
    uint8_t status = kPositionOpen;
    std::string symbol;
    double volume = 0;
    double openPrice = 0;
    double closePrice = 0;
    double stopLoss = 0;
    double takeProfit = 0;
    double swap = 0;
    double commission = 0;
    double margin = 0;
    double profit = 0;  // floating, or realised once closed
    int64_t openTime = 0;
    int64_t closeTime = 0;  // or the time of the last change
    int64_t stopsTime = 0;  // last change of the stops by the system
    std::string comment;
};

struct DealerDeal {
    uint32_t id = 0;
    uint32_t accountId = 0;
    uint32_t positionId = 0;
    uint32_t orderId = 0;
    uint8_t dir = kBuy;
    uint8_t status = 1;
    uint8_t reason = kReasonMarketOpen;
    std::string symbol;
    double volume = 0;
    double price = 0;
    double profit = 0;
    double swap = 0;
    double commission = 0;
    double balanceBefore = 0;
    double balanceAfter = 0;
    int64_t time = 0;
    std::string comment;
};

// An account with its money figures at the current prices.
struct DealerAccountState {
    DealerAccount account;
    double equity = 0;
    double margin = 0;
    double freeMargin = 0;
    double marginLevel = 0;  // percent; 0 without margin
    double warningAmount = 0;  // margin-call equity: margin x the group's call level / 100
    double stopOutAmount = 0;  // stop-out equity: margin x the group's stop-out level / 100
};

}  // namespace dealer
