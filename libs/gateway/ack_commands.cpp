/*
 * Turns a server frame into a typed command object, and gathers two group lists across several
 * pages. DecodeServerCommand picks the command class and body type from the frame's code, and the
 * body must decode before an object is made. For the group lists, decoding a page does not store
 * it: the owner calls Depack on each page, in order, to append it to the class's static buffer.
 * DecodeEx fills the same buffer from cached bytes, and FreeList empties it. Depack and DecodeEx
 * both end in Replace, which swaps the buffer while the caller holds m_s_lock.
 */
#include "libs/gateway/ack_commands.h"

#include <cstring>

using namespace protocol;

namespace {

// The command classes take (code, seq, body); Make passes them in that order.
template <class Command, class Body>
std::unique_ptr<CQmr7AckCmd> MakeCmd(const Frame& frame)
{
    Body body;
    if (!DecodeRecord(frame.body, body))
        return nullptr;
    return std::unique_ptr<CQmr7AckCmd>(new Command(frame.code, frame.seq, std::move(body)));
}

// Separate from MakeCmd because these classes take (seq, page) and get their code from the
// template argument.
template <class Command, class Record>
std::unique_ptr<CQmr7AckCmd> MakeGroupList(const Frame& frame)
{
    ListPage<Record> page;
    if (!DecodeRecord(frame.body, page))
        return nullptr;
    return std::make_unique<Command>(frame.seq, std::move(page));
}

}  // namespace

std::unique_ptr<CQmr7AckCmd> DecodeServerCommand(const Frame& frame)
{
    switch (frame.code) {
    case kCmdKeepAlive:
        // A keep-alive has no body; one that carries bytes is refused like a malformed frame.
        return frame.body.isEmpty() ? std::make_unique<CKeepAliveAckCmd>(frame.seq) : nullptr;
    case kCmdSettlement: return MakeCmd<CSettlementAckCmd, SettlementBody>(frame);
    case kCmdServerTime: return MakeCmd<CServerTimeAckCmd, ServerTimeBody>(frame);
    case kCmdSymbolAdd: return MakeCmd<CSymbolAddAckCmd, QMR7_DATA_SYMBOL>(frame);
    case kCmdSymbolUpdate: return MakeCmd<CSymbolUpdateAckCmd, QMR7_DATA_SYMBOL>(frame);
    case kCmdSymbolDelete: return MakeCmd<CSymbolDeleteAckCmd, IdBody>(frame);
    case kCmdGroupAdd: return MakeCmd<CGroupAddAckCmd, QMR7_GROUP_INFO>(frame);
    case kCmdGroupUpdate: return MakeCmd<CGroupUpdateAckCmd, QMR7_GROUP_INFO>(frame);
    case kCmdGroupGet: return MakeCmd<CGroupGetAckCmd, QMR7_GROUP_INFO>(frame);
    case kCmdGroupSymbolList: return MakeGroupList<CGroupSymbolListAckCmd, QMR7_DATA_SYMBOL>(frame);
    case kCmdGroupTradeTimeList: return MakeGroupList<CGroupTradeTimeListAckCmd, QMR7_TRADETIME_INFO>(frame);
    case kCmdGroupListVersion: return MakeCmd<CGroupListVersionAckCmd, QMR7_GROUP_LIST_VERSION_ITEM>(frame);
    case kCmdMarginLevelAdd: return MakeCmd<CSymbolMarginLevelAddAckCmd, QMR7_SYMBOL_MARGIN_LEVEL>(frame);
    case kCmdMarginLevelUpdate: return MakeCmd<CSymbolMarginLevelUpdateAckCmd, QMR7_SYMBOL_MARGIN_LEVEL>(frame);
    case kCmdMarginLevelDelete: return MakeCmd<CSymbolMarginLevelDeleteAckCmd, IdBody>(frame);
    // ListPage bodies carry a paging header (finished, next offset, total), RecordList bodies do
    // not. The type chosen here has to match the base of the command class, PageAckCmd or
    // ListAckCmd.
    case kCmdMarginLevelList:
        return MakeCmd<CSymbolListMarginLevelAckCmd, ListPage<QMR7_SYMBOL_MARGIN_LEVEL>>(frame);
    case kCmdUserLogout: return MakeCmd<CUserLogoutAckCmd, LogoutAnswerBody>(frame);
    case kCmdUserLoginInfo: return MakeCmd<CUserLoginInfoAckCmd, QMR7_USERLOGININFO>(frame);
    case kCmdUserAccountList: return MakeCmd<CUserAccountListAckCmd, RecordList<QMR7_ACCOUNT_INFO>>(frame);
    case kCmdUserLogout2: return MakeCmd<CUserLogout2AckCmd, LogoutAnswerBody>(frame);
    case kCmdUserForceLogout: return MakeCmd<CUserForceLogoutAckCmd, ForceLogoutBody>(frame);
    case kCmdAccountUpdate: return MakeCmd<CAccountUpdateAckCmd, QMR7_ACCOUNT_INFO>(frame);
    case kCmdAccountGet: return MakeCmd<CAccountGetAckCmd, QMR7_ACCOUNT_INFO>(frame);
    case kCmdOrderAdd: return MakeCmd<CPendOrderAckCmd, QMR7_DATA_ORDER>(frame);
    case kCmdOrderUpdate: return MakeCmd<COrdersUpdateAckCmd, QMR7_DATA_ORDER>(frame);
    case kCmdOrderDelete: return MakeCmd<COrderDeleteAckCmd, OrderDeleteBody>(frame);
    case kCmdOrderList: return MakeCmd<COrderListAckCmd, ListPage<QMR7_DATA_ORDER>>(frame);
    case kCmdOrderCancel: return MakeCmd<COrderCancelAckCmd, OrderCancelBody>(frame);
    case kCmdDealAdd: return MakeCmd<CDealAddAckCmd, QMR7_DATA_DEAL>(frame);
    case kCmdDealUpdate: return MakeCmd<CDealUpdateAckCmd, QMR7_DATA_DEAL>(frame);
    case kCmdDealTodayList: return MakeCmd<CDealTodayListAckCmd, ListPage<QMR7_DATA_DEAL>>(frame);
    case kCmdPositionAdd: return MakeCmd<CPosAddAckCmd, _st_Data2_Pos>(frame);
    case kCmdPositionUpdate: return MakeCmd<CPosUpdateAckCmd, _st_Data2_Pos>(frame);
    case kCmdPositionList: return MakeCmd<CPosListAckCmd, ListPage<_st_Data2_Pos>>(frame);
    case kCmdPositionHistoryList: return MakeCmd<CPosHistoryListAckCmd, RecordList<_st_Data2_Pos>>(frame);
    case kCmdHolidayAdd: return MakeCmd<CHolidayAddAckCmd, QMR7_HOLIDAY_INFO>(frame);
    case kCmdHolidayUpdate: return MakeCmd<CHolidayUpdateAckCmd, QMR7_HOLIDAY_INFO>(frame);
    case kCmdHolidayGet: return MakeCmd<CHolidayGetAckCmd, QMR7_HOLIDAY_INFO>(frame);
    case kCmdHolidayList: return MakeCmd<CHolidayListAckCmd, RecordList<QMR7_HOLIDAY_INFO>>(frame);
    case kCmdTradeTimeAdd: return MakeCmd<CTradeTimeAddAckCmd, QMR7_TRADETIME_INFO>(frame);
    case kCmdTradeTimeUpdate: return MakeCmd<CTradeTimeUpdateAckCmd, QMR7_TRADETIME_INFO>(frame);
    case kCmdTradeTimeDelete: return MakeCmd<CTradeTimeDeleteAckCmd, IdBody>(frame);
    case kCmdTradeTimeGet: return MakeCmd<CTradeTimeGetAckCmd, QMR7_TRADETIME_INFO>(frame);
    case kCmdTradeTimeList: return MakeCmd<CTradeTimeListAckCmd, RecordList<QMR7_TRADETIME_INFO>>(frame);
    case kCmdCompanyGet: return MakeCmd<CCompanyGetAckCmd, CompanyBody>(frame);
    case kCmdMarginLevelBatchUpdate:
        return MakeCmd<CSymbolMarginLevelBatchUpdateAckCmd, ListPage<QMR7_SYMBOL_MARGIN_LEVEL>>(frame);
    case kCmdSimpleResponse: return MakeCmd<CSimpleResponseAckCmd, QMR7_SIMPLE_RESPONSE>(frame);
    // An unknown code gives the same null as a body that does not decode, so the caller cannot
    // tell them apart by the result.
    default: return nullptr;
    }
}

namespace gateway_detail {

namespace {

// No bounds check here: at + 4 must lie within the buffer. The highest offset used is 62, which
// ends exactly at the 66 header bytes.
uint32_t ReadU32At(const unsigned char* p, uint32_t at)
{
    ByteReader r(reinterpret_cast<const char*>(p) + at, 4);
    return r.u32();
}

void WriteU32At(QByteArray& bytes, uint32_t at, uint32_t v)
{
    QByteArray four;
    ByteWriter w(four);
    w.u32(v);
    // Four bytes replace four, so the records behind the header do not move.
    bytes.replace(at, 4, four);
}

}  // namespace

// Stamps the header fields into bytes and makes a copy of them the class's buffer. The caller must
// hold m_s_lock; taking it here would deadlock, since std::mutex is not recursive. When the size
// limit is passed, the old buffer and the statics stay as they were.
template <uint16_t Code, class Record>
bool GroupListAckCmd<Code, Record>::Replace(QByteArray bytes, uint32_t nextOffset, uint32_t count, uint32_t total)
{
    if (static_cast<uint32_t>(bytes.size()) > kListBufferLimit)
        return false;
    WriteU32At(bytes, 50, static_cast<uint32_t>(bytes.size()));
    WriteU32At(bytes, 54, nextOffset);
    WriteU32At(bytes, 58, count);
    WriteU32At(bytes, 62, total);
    auto* buffer = new unsigned char[static_cast<std::size_t>(bytes.size())];
    std::memcpy(buffer, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // Freed only after the new buffer is filled, so a failed allocation leaves the old list in
    // place.
    delete[] m_s_pList;
    m_s_pList = buffer;
    m_s_uOffset = nextOffset;
    m_s_uRevSize = count;
    m_s_uAllSize = total;
    return true;
}

// nextOffset counts the records up to the end of this page, so the page starts at nextOffset -
// count. A first page of 200 with nextOffset 200 starts at 0; a second of 150 with nextOffset 350
// starts at 200, which must equal the 200 records gathered so far. The work is done on a copy, so
// a refused page leaves the buffer unchanged.
template <uint16_t Code, class Record>
bool GroupListAckCmd<Code, Record>::Depack()
{
    const ListPageHeader& header = this->body_.header;
    const auto count = static_cast<uint32_t>(this->body_.items.size());
    // Checked before the subtraction, which would otherwise wrap around to a huge start.
    if (count > header.nextOffset)
        return false;
    const uint32_t start = header.nextOffset - count;
    std::lock_guard lock(m_s_lock);
    QByteArray bytes;
    // A page starting at 0 begins a new list and drops what was gathered before.
    if (start == 0) {
        bytes = QByteArray(kListBufferHeaderSize, '\0');
        WriteU32At(bytes, 0, kListBufferMagic);
        bytes[4] = static_cast<char>(Code & 0xFF);
        bytes[5] = static_cast<char>(Code >> 8);
    } else {
        // Refuses a gap, a repeated later page, or a later page after FreeList.
        if (m_s_pList == nullptr || start != m_s_uRevSize)
            return false;
        // The static pointer carries no size; the length at byte 50 is the only record of it.
        bytes = QByteArray(reinterpret_cast<const char*>(m_s_pList), static_cast<qsizetype>(ReadU32At(m_s_pList, 50)));
    }
    // start + count equals nextOffset again, so the sum cannot overflow.
    if (start + count > header.total)
        return false;
    ByteWriter w(bytes);
    for (const Record& item : this->body_.items)
        if (!WriteRecord(w, item))
            return false;
    return Replace(std::move(bytes), header.nextOffset, start + count, header.total);
}

// Parses into local objects first and touches the shared buffer and this command only when the
// whole input has passed, so a refusal changes neither.
template <uint16_t Code, class Record>
bool GroupListAckCmd<Code, Record>::DecodeEx(const unsigned char* data, uint32_t size)
{
    // The size check comes first because the fixed-offset reads below need a full header.
    if (data == nullptr || size < kListBufferHeaderSize || size > kListBufferLimit)
        return false;
    ByteReader head(reinterpret_cast<const char*>(data), kListBufferHeaderSize);
    if (head.u32() != kListBufferMagic || head.u16() != Code)
        return false;
    const uint32_t length = ReadU32At(data, 50);
    const uint32_t nextOffset = ReadU32At(data, 54);
    const uint32_t count = ReadU32At(data, 58);
    const uint32_t total = ReadU32At(data, 62);
    if (length != size || count > total || count > nextOffset || total > kListLimit)
        return false;
    ByteReader r(reinterpret_cast<const char*>(data) + kListBufferHeaderSize, size - kListBufferHeaderSize);
    // Bounds count by the bytes present before the vector is allocated. If the smallest record
    // took 10 bytes, 500 remaining bytes would admit at most 50. Dividing avoids the overflow that
    // multiplying count could cause.
    if (count > r.remaining() / MinEncodedSize<Record>())
        return false;
    std::vector<Record> items(count);
    for (Record& item : items)
        if (!ReadRecord(r, item))
            return false;
    // Leftover bytes would end up between these records and those a later Depack appends.
    if (!r.atEnd())
        return false;
    {
        std::lock_guard lock(m_s_lock);
        if (!Replace(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), nextOffset, count,
                     total))
            return false;
    }
    this->body_.items = std::move(items);
    // The cached list counts as finished when it is complete: 350 of 350 gives 1, 350 of 400 gives
    // 0.
    this->body_.header = ListPageHeader{0, count == total ? 1u : 0u, nextOffset, total, 0};
    return true;
}

// Afterwards a list can only restart with a page at 0 or with DecodeEx. Code that reads m_s_pList
// must hold m_s_lock throughout, as the pointer dangles once this or Replace has run.
template <uint16_t Code, class Record>
void GroupListAckCmd<Code, Record>::FreeList()
{
    std::lock_guard lock(m_s_lock);
    delete[] m_s_pList;
    m_s_pList = nullptr;
    m_s_uOffset = 0;
    m_s_uRevSize = 0;
    m_s_uAllSize = 0;
}

// The member bodies above are visible only in this source file, so each list class needs its
// instantiation here; a new one without it would fail to link. Each has its own buffer, counters
// and lock.
template class GroupListAckCmd<kCmdGroupSymbolList, QMR7_DATA_SYMBOL>;
template class GroupListAckCmd<kCmdGroupTradeTimeList, QMR7_TRADETIME_INFO>;

}  // namespace gateway_detail
