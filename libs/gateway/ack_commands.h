#pragma once
// The decoded server commands. Each object carries its code, its seq (the
// request id it answers, 0 when the dealer acted by itself) and its body;
// the owner reads the body through the getters of the command's class.
// Commands are made only by DecodeServerCommand, which checks the whole body
// first: a command object always holds a well-formed body.
#include "libs/protocol/command_bodies.h"
#include "libs/protocol/frame_codec.h"

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class CQmr7AckCmd {
public:
    CQmr7AckCmd(uint16_t code, uint32_t seq) : code_(code), seq_(seq) {}
    virtual ~CQmr7AckCmd() = default;
    CQmr7AckCmd(const CQmr7AckCmd&) = delete;
    CQmr7AckCmd& operator=(const CQmr7AckCmd&) = delete;

    uint16_t code() const { return code_; }
    uint32_t seq() const { return seq_; }

private:
    uint16_t code_;
    uint32_t seq_;
};

// Decodes a frame of the trade or message connection into its command
// object; null when the body does not decode (the connection is then
// closed) or the code is not a server command.
std::unique_ptr<CQmr7AckCmd> DecodeServerCommand(const protocol::Frame& frame);

namespace gateway_detail {

template <class Body>
class BodyAckCmd : public CQmr7AckCmd {
public:
    BodyAckCmd(uint16_t code, uint32_t seq, Body body) : CQmr7AckCmd(code, seq), body_(std::move(body)) {}
    const Body& body() const { return body_; }

protected:
    Body body_;
};

// A command holding one record, read through the class's named getter.
template <class Record>
class RecordAckCmd : public BodyAckCmd<Record> {
public:
    using BodyAckCmd<Record>::BodyAckCmd;

protected:
    bool CopyRecord(Record& out) const
    {
        out = this->body_;
        return true;
    }
};

// A page of a paged list.
template <class Record>
class PageAckCmd : public BodyAckCmd<protocol::ListPage<Record>> {
public:
    using BodyAckCmd<protocol::ListPage<Record>>::BodyAckCmd;

    bool GetList(std::vector<Record>& out) const
    {
        out = this->body_.items;
        return !out.empty();
    }
    uint32_t GetFinished() const { return this->body_.header.finished; }
    uint32_t GetNextOffset() const { return this->body_.header.nextOffset; }
    uint32_t GetTotal() const { return this->body_.header.total; }
};

// An unpaged list.
template <class Record>
class ListAckCmd : public BodyAckCmd<protocol::RecordList<Record>> {
public:
    using BodyAckCmd<protocol::RecordList<Record>>::BodyAckCmd;

    bool GetList(std::vector<Record>& out) const
    {
        out = this->body_.items;
        return !out.empty();
    }
};

// The group symbol and trading-time lists are gathered page by page into one
// buffer per class (the statics of GroupListAckCmd), which the terminal keeps
// in its list cache and hands back to DecodeEx at the next login. Buffer
// layout, little-endian: u32 magic, u16 code, zeros up to byte 50, then
// u32 length (bytes of the whole buffer), u32 next offset, u32 record count,
// u32 total, and from byte 66 the records in their wire form.
inline constexpr uint32_t kListBufferMagic = 0x3154534C;  // "LST1"
inline constexpr uint32_t kListBufferHeaderSize = 66;
inline constexpr uint32_t kListBufferLimit = 1024000;     // what the list cache inflates at most

template <uint16_t Code, class Record>
class GroupListAckCmd : public PageAckCmd<Record> {
public:
    // The whole list received so far; guarded by m_s_lock.
    static inline unsigned char* m_s_pList = nullptr;
    static inline uint32_t m_s_uOffset = 0;
    static inline uint32_t m_s_uRevSize = 0;
    static inline uint32_t m_s_uAllSize = 0;
    static inline std::mutex m_s_lock;

    // A local command for DecodeEx, as the list cache makes it.
    explicit GroupListAckCmd(uint32_t seq = 0) : PageAckCmd<Record>(Code, seq, {}) {}
    GroupListAckCmd(uint32_t seq, protocol::ListPage<Record> page) : PageAckCmd<Record>(Code, seq, std::move(page)) {}

    // Adds this page to the class's list buffer. False when the page does not
    // follow the pages before it or the buffer would pass its limit.
    bool Depack();
    // Takes a list buffer from the cache (untrusted bytes): checks it whole,
    // then makes it the class's buffer and this command's list.
    bool DecodeEx(const unsigned char* data, uint32_t size);
    // Frees the buffer and zeroes the four statics.
    static void FreeList();

private:
    static bool Replace(QByteArray bytes, uint32_t nextOffset, uint32_t count, uint32_t total);
};

}  // namespace gateway_detail

// ---- One class per server command ---------------------------------------

class CKeepAliveAckCmd : public CQmr7AckCmd {
public:
    explicit CKeepAliveAckCmd(uint32_t seq) : CQmr7AckCmd(protocol::kCmdKeepAlive, seq) {}
};

class CSettlementAckCmd : public gateway_detail::BodyAckCmd<protocol::SettlementBody> {
public:
    using BodyAckCmd::BodyAckCmd;
    uint32_t GetNoticeID() const { return body_.noticeId; }   // byte 68
    uint32_t GetWeekend() const { return body_.weekend; }     // byte 72
    int64_t GetTime() const { return body_.time; }            // byte 80
};

class CServerTimeAckCmd : public gateway_detail::BodyAckCmd<protocol::ServerTimeBody> {
public:
    using BodyAckCmd::BodyAckCmd;
    int64_t GetServerTime() const { return body_.time; }      // byte 72
};

template <uint16_t Code>
class CSymbolAckCmd : public gateway_detail::RecordAckCmd<QMR7_DATA_SYMBOL> {
public:
    using RecordAckCmd::RecordAckCmd;
    bool GetSymbolInfo(QMR7_DATA_SYMBOL& out) const { return CopyRecord(out); }
};
using CSymbolAddAckCmd = CSymbolAckCmd<protocol::kCmdSymbolAdd>;
using CSymbolUpdateAckCmd = CSymbolAckCmd<protocol::kCmdSymbolUpdate>;

// A deletion that names one id (symbol, margin tier, trading session).
template <uint16_t Code>
class CDeleteAckCmd : public gateway_detail::BodyAckCmd<protocol::IdBody> {
public:
    using BodyAckCmd::BodyAckCmd;
    uint32_t GetDeleteID() const { return body_.id; }         // byte 68
};
using CSymbolDeleteAckCmd = CDeleteAckCmd<protocol::kCmdSymbolDelete>;
using CSymbolMarginLevelDeleteAckCmd = CDeleteAckCmd<protocol::kCmdMarginLevelDelete>;
using CTradeTimeDeleteAckCmd = CDeleteAckCmd<protocol::kCmdTradeTimeDelete>;

template <uint16_t Code>
class CGroupAckCmd : public gateway_detail::RecordAckCmd<QMR7_GROUP_INFO> {
public:
    using RecordAckCmd::RecordAckCmd;
    bool GetGroupInfo(QMR7_GROUP_INFO& out) const { return CopyRecord(out); }
};
using CGroupAddAckCmd = CGroupAckCmd<protocol::kCmdGroupAdd>;
using CGroupUpdateAckCmd = CGroupAckCmd<protocol::kCmdGroupUpdate>;
using CGroupGetAckCmd = CGroupAckCmd<protocol::kCmdGroupGet>;

using CGroupSymbolListAckCmd = gateway_detail::GroupListAckCmd<protocol::kCmdGroupSymbolList, QMR7_DATA_SYMBOL>;
using CGroupTradeTimeListAckCmd =
    gateway_detail::GroupListAckCmd<protocol::kCmdGroupTradeTimeList, QMR7_TRADETIME_INFO>;

class CGroupListVersionAckCmd : public gateway_detail::RecordAckCmd<protocol::QMR7_GROUP_LIST_VERSION_ITEM> {
public:
    using RecordAckCmd::RecordAckCmd;
    bool GetListVersionInfo(protocol::QMR7_GROUP_LIST_VERSION_ITEM& out) const { return CopyRecord(out); }
};

template <uint16_t Code>
class CMarginLevelAckCmd : public gateway_detail::RecordAckCmd<QMR7_SYMBOL_MARGIN_LEVEL> {
public:
    using RecordAckCmd::RecordAckCmd;
    bool GetSymbolMarginLevel(QMR7_SYMBOL_MARGIN_LEVEL& out) const { return CopyRecord(out); }
};
using CSymbolMarginLevelAddAckCmd = CMarginLevelAckCmd<protocol::kCmdMarginLevelAdd>;
using CSymbolMarginLevelUpdateAckCmd = CMarginLevelAckCmd<protocol::kCmdMarginLevelUpdate>;

class CSymbolListMarginLevelAckCmd : public gateway_detail::PageAckCmd<QMR7_SYMBOL_MARGIN_LEVEL> {
public:
    using PageAckCmd::PageAckCmd;
};

class CSymbolMarginLevelBatchUpdateAckCmd : public gateway_detail::PageAckCmd<QMR7_SYMBOL_MARGIN_LEVEL> {
public:
    using PageAckCmd::PageAckCmd;
    uint32_t GetListKey() const { return body_.header.listKey; }  // byte 76
};

template <uint16_t Code>
class CLogoutAckCmd : public gateway_detail::BodyAckCmd<protocol::LogoutAnswerBody> {
public:
    using BodyAckCmd::BodyAckCmd;
    uint8_t GetRet() const { return body_.ret; }              // byte 68
    QString GetComment() const { return body_.comment; }
};
using CUserLogoutAckCmd = CLogoutAckCmd<protocol::kCmdUserLogout>;
using CUserLogout2AckCmd = CLogoutAckCmd<protocol::kCmdUserLogout2>;

class CUserLoginInfoAckCmd : public gateway_detail::RecordAckCmd<QMR7_USERLOGININFO> {
public:
    using RecordAckCmd::RecordAckCmd;
    bool GetInfo(QMR7_USERLOGININFO& out) const { return CopyRecord(out); }
};

class CUserAccountListAckCmd : public gateway_detail::ListAckCmd<QMR7_ACCOUNT_INFO> {
public:
    using ListAckCmd::ListAckCmd;
};

class CUserForceLogoutAckCmd : public gateway_detail::BodyAckCmd<protocol::ForceLogoutBody> {
public:
    using BodyAckCmd::BodyAckCmd;
    uint32_t GetUserID() const { return body_.userId; }       // byte 68
    uint32_t GetReason() const { return body_.reason; }       // byte 72
};

template <uint16_t Code>
class CAccountAckCmd : public gateway_detail::RecordAckCmd<QMR7_ACCOUNT_INFO> {
public:
    using RecordAckCmd::RecordAckCmd;
    bool GetInfo(QMR7_ACCOUNT_INFO& out) const { return CopyRecord(out); }
};
using CAccountUpdateAckCmd = CAccountAckCmd<protocol::kCmdAccountUpdate>;
using CAccountGetAckCmd = CAccountAckCmd<protocol::kCmdAccountGet>;

template <uint16_t Code>
class COrderAckCmd : public gateway_detail::RecordAckCmd<QMR7_DATA_ORDER> {
public:
    using RecordAckCmd::RecordAckCmd;
    bool GetOrderInfo(QMR7_DATA_ORDER& out) const { return CopyRecord(out); }
};
using CPendOrderAckCmd = COrderAckCmd<protocol::kCmdOrderAdd>;
using COrdersUpdateAckCmd = COrderAckCmd<protocol::kCmdOrderUpdate>;

class COrderDeleteAckCmd : public gateway_detail::BodyAckCmd<protocol::OrderDeleteBody> {
public:
    using BodyAckCmd::BodyAckCmd;
    uint32_t GetAccountID() const { return body_.accountId; } // byte 68
    uint32_t GetOrderID() const { return body_.orderId; }     // byte 72
};

class COrderListAckCmd : public gateway_detail::PageAckCmd<QMR7_DATA_ORDER> {
public:
    using PageAckCmd::PageAckCmd;
};

class COrderCancelAckCmd : public gateway_detail::BodyAckCmd<protocol::OrderCancelBody> {
public:
    using BodyAckCmd::BodyAckCmd;
    uint32_t GetAccountID() const { return body_.accountId; } // byte 68
    uint32_t GetOrderID() const { return body_.orderId; }     // byte 72
    uint8_t GetRet() const { return body_.ret; }              // byte 76
    uint32_t GetCancelSeq() const { return body_.cancelSeq; } // byte 80
    bool GetOrderInfo(QMR7_DATA_ORDER& out) const             // byte 84
    {
        out = body_.order;
        return true;
    }
};

template <uint16_t Code>
class CDealAckCmd : public gateway_detail::RecordAckCmd<QMR7_DATA_DEAL> {
public:
    using RecordAckCmd::RecordAckCmd;
    bool GetDealInfo(QMR7_DATA_DEAL& out) const { return CopyRecord(out); }
};
using CDealAddAckCmd = CDealAckCmd<protocol::kCmdDealAdd>;
using CDealUpdateAckCmd = CDealAckCmd<protocol::kCmdDealUpdate>;

class CDealTodayListAckCmd : public gateway_detail::PageAckCmd<QMR7_DATA_DEAL> {
public:
    using PageAckCmd::PageAckCmd;
    bool IsFinish() const { return body_.header.finished != 0; }
    uint32_t GetOffset() const { return body_.header.nextOffset; }
    int64_t GetListTime() const { return body_.header.listTime; }
};

template <uint16_t Code>
class CPosAckCmd : public gateway_detail::RecordAckCmd<_st_Data2_Pos> {
public:
    using RecordAckCmd::RecordAckCmd;
    bool GetPosInfo(_st_Data2_Pos& out) const { return CopyRecord(out); }
};
using CPosAddAckCmd = CPosAckCmd<protocol::kCmdPositionAdd>;
using CPosUpdateAckCmd = CPosAckCmd<protocol::kCmdPositionUpdate>;

class CPosListAckCmd : public gateway_detail::PageAckCmd<_st_Data2_Pos> {
public:
    using PageAckCmd::PageAckCmd;
    bool GetPosList(std::vector<_st_Data2_Pos>& out) const { return GetList(out); }
};

class CPosHistoryListAckCmd : public gateway_detail::ListAckCmd<_st_Data2_Pos> {
public:
    using ListAckCmd::ListAckCmd;
    bool GetPosList(std::vector<_st_Data2_Pos>& out) const { return GetList(out); }
};

template <uint16_t Code>
class CHolidayAckCmd : public gateway_detail::RecordAckCmd<QMR7_HOLIDAY_INFO> {
public:
    using RecordAckCmd::RecordAckCmd;
    bool GetInfo(QMR7_HOLIDAY_INFO& out) const { return CopyRecord(out); }
};
using CHolidayAddAckCmd = CHolidayAckCmd<protocol::kCmdHolidayAdd>;
using CHolidayUpdateAckCmd = CHolidayAckCmd<protocol::kCmdHolidayUpdate>;
using CHolidayGetAckCmd = CHolidayAckCmd<protocol::kCmdHolidayGet>;

class CHolidayListAckCmd : public gateway_detail::ListAckCmd<QMR7_HOLIDAY_INFO> {
public:
    using ListAckCmd::ListAckCmd;
};

template <uint16_t Code>
class CTradeTimeAckCmd : public gateway_detail::RecordAckCmd<QMR7_TRADETIME_INFO> {
public:
    using RecordAckCmd::RecordAckCmd;
    bool GetInfo(QMR7_TRADETIME_INFO& out) const { return CopyRecord(out); }
};
using CTradeTimeAddAckCmd = CTradeTimeAckCmd<protocol::kCmdTradeTimeAdd>;
using CTradeTimeUpdateAckCmd = CTradeTimeAckCmd<protocol::kCmdTradeTimeUpdate>;
using CTradeTimeGetAckCmd = CTradeTimeAckCmd<protocol::kCmdTradeTimeGet>;

class CTradeTimeListAckCmd : public gateway_detail::ListAckCmd<QMR7_TRADETIME_INFO> {
public:
    using ListAckCmd::ListAckCmd;
};

class CCompanyGetAckCmd : public gateway_detail::BodyAckCmd<protocol::CompanyBody> {
public:
    using BodyAckCmd::BodyAckCmd;
    uint8_t GetTradeDelay() const { return body_.tradeDelay; }   // byte 98
    uint32_t GetCompanyID() const { return body_.companyId; }    // byte 104
};

class CSimpleResponseAckCmd : public gateway_detail::RecordAckCmd<protocol::QMR7_SIMPLE_RESPONSE> {
public:
    using RecordAckCmd::RecordAckCmd;
    bool GetInfo(protocol::QMR7_SIMPLE_RESPONSE& out) const { return CopyRecord(out); }  // byte 68
    QString GetComment() const { return body_.comment; }
};
