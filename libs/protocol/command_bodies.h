#pragma once
// Bodies of the frames, one struct per shape. Which code carries which body
// is listed in docs/PROTOCOL.md and in BodyOf below (used by the decoders
// that are keyed by code).
#include "libs/protocol/command_codes.h"
#include "libs/protocol/login_records.h"
#include "libs/protocol/record_codec.h"
#include "libs/protocol/trade_records.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace protocol {

inline constexpr std::size_t kPushTextLimit = 60000;

// A body without fields (keep-alive answer, InitLoginInfo, server-time request).
struct EmptyBody {
    bool operator==(const EmptyBody&) const = default;
    template <class R, class V>
    static void Fields(R&, V&) {}
};

// One 32-bit id: symbol, margin tier or trading-time deletion; KeepLive's user id.
struct IdBody {
    uint32_t id = 0;
    bool operator==(const IdBody&) const = default;
    template <class R, class V>
    static void Fields(R& r, V& v) { v(r.id); }
};

struct SettlementBody {
    uint32_t noticeId = 0;
    uint32_t weekend = 0;  // non-zero on a weekend settlement
    int64_t time = 0;
    bool operator==(const SettlementBody&) const = default;
    template <class R, class V>
    static void Fields(R& r, V& v) { v(r.noticeId), v(r.weekend), v(r.time); }
};

struct ServerTimeBody {
    int64_t time = 0;  // seconds since 1970 UTC
    bool operator==(const ServerTimeBody&) const = default;
    template <class R, class V>
    static void Fields(R& r, V& v) { v(r.time); }
};

// Answer of a logout (0x1308, 0x1315).
struct LogoutAnswerBody {
    uint8_t ret = 0;
    QString comment;
    bool operator==(const LogoutAnswerBody&) const = default;
    template <class R, class V>
    static void Fields(R& r, V& v) { v(r.ret), v.Text(r.comment, kTextLimit); }
};

// Reasons of a forced logout.
enum : uint32_t {
    kForceLogoutOtherLogin = 1,   // the account logged in elsewhere
    kForceLogoutByDealer = 2,     // the dealer ended the session
    kForceLogoutAccountOff = 3,   // the account was disabled
};

struct ForceLogoutBody {
    uint32_t userId = 0;
    uint32_t reason = 0;
    bool operator==(const ForceLogoutBody&) const = default;
    template <class R, class V>
    static void Fields(R& r, V& v) { v(r.userId), v(r.reason); }
};

struct OrderDeleteBody {
    uint32_t accountId = 0;
    uint32_t orderId = 0;
    bool operator==(const OrderDeleteBody&) const = default;
    template <class R, class V>
    static void Fields(R& r, V& v) { v(r.accountId), v(r.orderId); }
};

// 0x1709 from the dealer: a pending order was cancelled.
struct OrderCancelBody {
    uint32_t accountId = 0;
    uint32_t orderId = 0;
    uint8_t ret = 0;
    uint32_t cancelSeq = 0;  // request id of the cancel; 0 when the dealer cancelled
    QMR7_DATA_ORDER order;
    bool operator==(const OrderCancelBody&) const = default;
    template <class R, class V>
    static void Fields(R& r, V& v) { v(r.accountId), v(r.orderId), v(r.ret), v(r.cancelSeq), v(r.order); }
};

struct CompanyBody {
    uint8_t tradeDelay = 0;  // seconds the terminal waits before it sends an order
    uint32_t companyId = 0;
    QString name;
    bool operator==(const CompanyBody&) const = default;
    template <class R, class V>
    static void Fields(R& r, V& v) { v(r.tradeDelay), v(r.companyId), v.Text(r.name, kTextLimit); }
};

// Versions of the two group lists, for the terminal's list cache.
struct QMR7_GROUP_LIST_VERSION_ITEM {
    uint16_t symbolListId = 0;
    uint64_t symbolListVersion = 0;
    uint16_t tradeTimeListId = 0;
    uint64_t tradeTimeListVersion = 0;
    bool operator==(const QMR7_GROUP_LIST_VERSION_ITEM&) const = default;
    template <class R, class V>
    static void Fields(R& r, V& v)
    {
        v(r.symbolListId), v(r.symbolListVersion), v(r.tradeTimeListId), v(r.tradeTimeListVersion);
    }
};

// 0x4001: the answer to a request that carries no data; ret 0 = accepted.
struct QMR7_SIMPLE_RESPONSE {
    uint16_t cmd = 0;
    uint32_t id = 0;
    int32_t ret = 0;
    QString comment;
    uint32_t Msgid = 0;  // the request id the terminal registered
    bool operator==(const QMR7_SIMPLE_RESPONSE&) const = default;
    template <class R, class V>
    static void Fields(R& r, V& v) { v(r.cmd), v(r.id), v(r.ret), v.Text(r.comment, kTextLimit), v(r.Msgid); }
};

// Head of every list page. listKey is the margin-change key (0x3207) or 0;
// listTime is the list time of today's deals (0x1807) or 0.
struct ListPageHeader {
    uint32_t listKey = 0;
    uint32_t finished = 0;    // non-zero on the last page
    uint32_t nextOffset = 0;  // offset to ask for the next page
    uint32_t total = 0;       // records in the whole list
    int64_t listTime = 0;
    bool operator==(const ListPageHeader&) const = default;
    template <class R, class V>
    static void Fields(R& r, V& v) { v(r.listKey), v(r.finished), v(r.nextOffset), v(r.total), v(r.listTime); }
};

template <class T>
struct ListPage {
    ListPageHeader header;
    std::vector<T> items;
    bool operator==(const ListPage&) const = default;
    template <class R, class V>
    static void Fields(R& r, V& v) { v(r.header), v.List(r.items, kListLimit); }
};

// An unpaged list (accounts, holidays, trading times, position history).
template <class T>
struct RecordList {
    std::vector<T> items;
    bool operator==(const RecordList&) const = default;
    template <class R, class V>
    static void Fields(R& r, V& v) { v.List(r.items, kListLimit); }
};

struct MessageLoginAnswerBody {
    uint8_t result = 0;  // 0 accepted, else a dealer result code
    bool operator==(const MessageLoginAnswerBody&) const = default;
    template <class R, class V>
    static void Fields(R& r, V& v) { v(r.result); }
};

enum : uint8_t { kPushNotice = 1, kPushPrivateMessage = 2 };

struct MessagePushBody {
    uint8_t type = kPushNotice;
    QString text;  // a notice's JSON, or the private message
    bool operator==(const MessagePushBody&) const = default;
    template <class R, class V>
    static void Fields(R& r, V& v) { v(r.type), v.Text(r.text, kPushTextLimit); }
};

struct ErrorBody {
    int32_t code = 0;
    QString text;
    bool operator==(const ErrorBody&) const = default;
    template <class R, class V>
    static void Fields(R& r, V& v) { v(r.code), v.Text(r.text, kTextLimit); }
};

// ---- Requests of the terminal -------------------------------------------

// A page request: key is the group id (symbols, trading times, margin
// tiers), the account id (positions, orders, deals) or the list key (0x3207).
struct ListRequestBody {
    uint32_t key = 0;
    uint32_t offset = 0;
    bool operator==(const ListRequestBody&) const = default;
    template <class R, class V>
    static void Fields(R& r, V& v) { v(r.key), v(r.offset); }
};

struct CancelOrderRequestBody {
    uint32_t orderId = 0;
    uint32_t accountId = 0;
    uint32_t requestId = 0;
    uint32_t groupId = 0;
    bool operator==(const CancelOrderRequestBody&) const = default;
    template <class R, class V>
    static void Fields(R& r, V& v) { v(r.orderId), v(r.accountId), v(r.requestId), v(r.groupId); }
};

struct UpdatePositionRequestBody {
    _st_Data2_Pos position;  // stop-loss and take-profit to set
    uint32_t requestId = 0;
    bool operator==(const UpdatePositionRequestBody&) const = default;
    template <class R, class V>
    static void Fields(R& r, V& v) { v(r.position), v(r.requestId); }
};

struct LogoutRequestBody {
    uint32_t accountId = 0;
    uint32_t companyId = 0;
    bool operator==(const LogoutRequestBody&) const = default;
    template <class R, class V>
    static void Fields(R& r, V& v) { v(r.accountId), v(r.companyId); }
};

struct MessageLoginRequestBody {
    int64_t webLoginTime = 0;
    QString token;
    QString account;
    QString companyId;
    QString environment;
    bool operator==(const MessageLoginRequestBody&) const = default;
    template <class R, class V>
    static void Fields(R& r, V& v)
    {
        v(r.webLoginTime), v.Text(r.token, 512), v.Text(r.account, kCodeTextLimit);
        v.Text(r.companyId, kCodeTextLimit), v.Text(r.environment, kCodeTextLimit);
    }
};

}  // namespace protocol
