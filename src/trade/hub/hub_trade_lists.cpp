// The hub's data commands: the initial download of the trade lists with the
// list cache, symbols, trading times, holidays and margin levels.
#include "trade/hub/hub_list_cache.h"
#include "trade/hub/session_hub.h"
#include "trade/store/interface_symbol.h"
#include "trade/store/trade_data.h"

#include "app/config/config.h"
#include "app/log/log_writer.h"
#include "app/config/user_usage_habit.h"
#include "data/deep_report_data.h"
#include "data/market_stores.h"
#include "data/server_clock.h"
#include "data/price_format.h"
#include "libs/clientstore/client_store.h"
#include "libs/gateway/ack_commands.h"
#include "libs/protocol/command_codes.h"
#include "platform/notice_codes.h"

namespace {

// Copies the shared receive buffer of one list class into an array of its own. The lock is held
// through the copy because QByteArray's constructor duplicates the bytes, so the caller can use
// the result after the lock is gone. With no buffer the result is empty, which the two save
// methods take as nothing to store.
template <class ListCmd>
QByteArray CopyListBuffer()
{
    std::lock_guard lock(ListCmd::m_s_lock);
    if (!ListCmd::m_s_pList)
        return {};
    uint32_t length = 0;
    // The buffer carries its own length as 32 bits at byte 50, and the copy runs for that many
    // bytes from the start of the buffer. memcpy is used because that address need not be aligned
    // for a uint32_t.
    std::memcpy(&length, ListCmd::m_s_pList + 50, sizeof length);
    return QByteArray(reinterpret_cast<const char*>(ListCmd::m_s_pList), static_cast<qsizetype>(length));
}

// The offset is a static of the list class, so messages of that class share it. The symbol and
// trade time lists are separate classes and keep separate offsets.
template <class ListCmd>
uint32_t ListOffset()
{
    std::lock_guard lock(ListCmd::m_s_lock);
    return ListCmd::m_s_uOffset;
}

// Used by the page handlers while the list version is still unknown. OnGroupListVersion reads the
// value back through ListOffset to resume the download there.
template <class ListCmd>
void SetListOffset(uint32_t offset)
{
    std::lock_guard lock(ListCmd::m_s_lock);
    ListCmd::m_s_uOffset = offset;
}

// A complete list's received count equals its total.
template <class ListCmd>
bool ReceivedAll(uint32_t total)
{
    std::lock_guard lock(ListCmd::m_s_lock);
    return ListCmd::m_s_uRevSize == total;
}

// A cached list shorter than its total, with pages still to fetch.
template <class ListCmd>
bool CachedListIsShort(size_t count)
{
    std::lock_guard lock(ListCmd::m_s_lock);
    // Both conditions must hold. With a total of 300, 200 entries read and an offset of 200 the
    // result is true and the rest is fetched; with the same counts and an offset of 0 it is false
    // and the cached list is accepted as it is.
    return ListCmd::m_s_uAllSize != count && ListCmd::m_s_uOffset > 0;
}

// Runs f on the command as the class its code names; false for other codes.
template <template <uint16_t> class Cmd, uint16_t... Codes, class F>
bool WithCommand(const CQmr7AckCmd& cmd, F f)
{
    bool ok = false;
    ((cmd.code() == Codes ? (ok = f(static_cast<const Cmd<Codes>&>(cmd)), true) : false), ...);
    return ok;
}

void NotifyDeepReport() { GetDeepReportData()->NotifyObservers(platform::notice::DeepReportChanged, 0); }

}  // namespace

// Dispatches one decoded server message by its code. Each case casts to the class that belongs to
// its code, so a new code needs its matching class here. Paged lists follow one pattern: store the
// page, ask for the next offset while the message is not finished, and only on the last page set
// the download flag and fill the rows.
void CPelmoraDlg::HandleDataCommand(CQmr7AckCmd& cmd)
{
    using namespace protocol;
    const uint16_t code = cmd.code();
    switch (code) {
    case kCmdSettlement: {
        const auto& c = static_cast<const CSettlementAckCmd&>(cmd);
        WriteLog(3, "CMD_SERVER_NOTIFY_SETTLEMENT id(0x%x),weekend=%d,time=%lld.", c.GetNoticeID(),
                 c.GetWeekend() != 0 ? 1 : 0, static_cast<long long>(c.GetTime()));
        views_->ClearDayLists();
        return;
    }
    case kCmdSymbolAdd:
    case kCmdSymbolUpdate: {
        QMR7_DATA_SYMBOL s;
        const bool ok = WithCommand<CSymbolAckCmd, kCmdSymbolAdd, kCmdSymbolUpdate>(
            cmd, [&](const auto& c) { return c.GetSymbolInfo(s); });
        WriteLogText(1, QStringLiteral("%1 id=%2 group=%3 source=%4")
                            .arg(QLatin1String(code == kCmdSymbolAdd ? "CMD_SYMBOL_ADD" : "CMD_SYMBOL_UPDATE"))
                            .arg(s.id)
                            .arg(s.Groupid)
                            .arg(s.Source));
        // Only symbols of the group in groupId_ reach the registry and the products. The notice
        // below goes out for the id either way, so an observer can be told of a symbol that was
        // not applied.
        if (ok && s.Groupid == groupId_)
            ApplySymbol(s, true);
        tradeData_->NotifyObservers(
            code == kCmdSymbolAdd ? platform::notice::TradeSymbolAdded : platform::notice::TradeSymbolUpdated, s.id);
        return;
    }
    case kCmdSymbolDelete: {
        const uint32_t id = static_cast<const CSymbolDeleteAckCmd&>(cmd).GetDeleteID();
        WriteLog(1, "CMD_SYMBOL_DELETE id=%u", id);
        // Removal comes before the notice, so observers that look the symbol up find it already
        // gone. The notice carries 0 rather than the id.
        RemoveSymbol(id);
        tradeData_->NotifyObservers(platform::notice::TradeSymbolDeleted, 0);
        return;
    }
    case kCmdGroupAdd:
    case kCmdGroupUpdate:
    case kCmdGroupGet: {
        QMR7_GROUP_INFO g;
        if (!WithCommand<CGroupAckCmd, kCmdGroupAdd, kCmdGroupUpdate, kCmdGroupGet>(
                cmd, [&](const auto& c) { return c.GetGroupInfo(g); }))
            g = {};
        WriteLogText(code == kCmdGroupUpdate ? 1 : 3, QStringLiteral("%1 id=%2 name=%3")
                                                          .arg(QLatin1String(code == kCmdGroupAdd      ? "CMD_GROUP_ADD"
                                                                             : code == kCmdGroupUpdate ? "CMD_GROUP_UPDATE"
                                                                                                       : "CMD_GROUP_GET"))
                                                          .arg(g.id)
                                                          .arg(g.Name));
        if (code == kCmdGroupGet) {
            tradeData_->SetCurrentGroup(g);
            // The kind decides how trade codes map to quote codes: without
            // it no product finds its quote.
            if (!MakeGroupType(g.Name))
                WriteLogText(2, QStringLiteral("MakeGroupType error! Name = %1").arg(g.Name));
            SetGroupKnown(true);
        } else if (code == kCmdGroupUpdate) {
            // The update may concern a group other than the account's own. Only a named group with
            // the same id replaces the current one, while observers are notified in both cases.
            if (!g.Name.isEmpty() && g.id == tradeData_->GetCurrentGroup().id)
                tradeData_->SetCurrentGroup(g);
            tradeData_->NotifyObservers(platform::notice::TradeAccountUpdated, 0);
        }
        return;
    }
    case kCmdGroupSymbolList:
        OnGroupSymbolPage(cmd);
        return;
    case kCmdGroupTradeTimeList:
        OnGroupTradeTimePage(cmd);
        return;
    case kCmdGroupListVersion:
        OnGroupListVersion(static_cast<const CGroupListVersionAckCmd&>(cmd));
        return;
    case kCmdMarginLevelAdd:
    case kCmdMarginLevelUpdate: {
        QMR7_SYMBOL_MARGIN_LEVEL m;
        if (!WithCommand<CMarginLevelAckCmd, kCmdMarginLevelAdd, kCmdMarginLevelUpdate>(
                cmd, [&](const auto& c) { return c.GetSymbolMarginLevel(m); }))
            return;
        // Add and update arrive in the same layout and differ only in how they are stored: an
        // update is addressed by the uID inside the record.
        if (code == kCmdMarginLevelAdd)
            tradeData_->AddMarginLevelRecord(m);
        else
            tradeData_->UpdateMarginLevel(m.uID, m);
        return;
    }
    case kCmdMarginLevelDelete:
        tradeData_->DeleteMarginLevel(static_cast<const CSymbolMarginLevelDeleteAckCmd&>(cmd).GetDeleteID());
        return;
    case kCmdMarginLevelList: {
        const auto& c = static_cast<const CSymbolListMarginLevelAckCmd&>(cmd);
        std::vector<QMR7_SYMBOL_MARGIN_LEVEL> list;
        if (c.GetList(list))
            tradeData_->MarginLevelGetList(c.GetFinished() != 0, list);
        // Zero means more pages follow. The next request starts at the offset this page names, so
        // there is one request per page and the chain ends with the first finished page.
        if (c.GetFinished() == 0)
            session_->GetMarginLevelList(0, tradeData_->GetAccountGroupId(), c.GetNextOffset());
        return;
    }
    case kCmdMarginLevelBatchUpdate: {
        const auto& c = static_cast<const CSymbolMarginLevelBatchUpdateAckCmd&>(cmd);
        std::vector<QMR7_SYMBOL_MARGIN_LEVEL> list;
        if (c.GetList(list))
            tradeData_->MarginLevelBatchUpdate(c.GetListKey(), c.GetNextOffset(), list);
        // The list key goes back with the offset so that the next page comes from the same batch.
        if (c.GetFinished() == 0)
            session_->GetMarginLevelBatchUpdateList(0, c.GetListKey(), c.GetNextOffset());
        // Runs after each page, not just the last, so an open order dialog follows the margin
        // levels while the batch is still coming in.
        if (views_->IsOrderDialogVisible())
            views_->UpdateMargin();
        return;
    }
    case kCmdHolidayAdd:
    case kCmdHolidayUpdate:
    case kCmdHolidayGet: {
        QMR7_HOLIDAY_INFO h;
        if (!WithCommand<CHolidayAckCmd, kCmdHolidayAdd, kCmdHolidayUpdate, kCmdHolidayGet>(
                cmd, [&](const auto& c) { return c.GetInfo(h); }))
            return;
        WriteLog(3, "CMD_HOLIDAY(0x%x) id=%u", code, h.ID);
        // The record is stored before the notice, so an observer reading the holiday by id gets
        // the new data. An answer to a single query is reported as added, since only the update
        // code selects the other notice.
        tradeData_->SetHoliday(&h);
        tradeData_->NotifyObservers(
            code == kCmdHolidayUpdate ? platform::notice::HolidayUpdated : platform::notice::HolidayAdded, h.ID);
        return;
    }
    case kCmdHolidayList: {
        std::vector<QMR7_HOLIDAY_INFO> list;
        static_cast<const CHolidayListAckCmd&>(cmd).GetList(list);
        for (const QMR7_HOLIDAY_INFO& h : list) {
            WriteLog(3, "CMD_HOLIDAY_LIST id=%u", h.ID);
            tradeData_->SetHoliday(&h);
        }
        return;
    }
    case kCmdTradeTimeAdd:
    case kCmdTradeTimeUpdate:
    case kCmdTradeTimeGet: {
        QMR7_TRADETIME_INFO t;
        if (!WithCommand<CTradeTimeAckCmd, kCmdTradeTimeAdd, kCmdTradeTimeUpdate, kCmdTradeTimeGet>(
                cmd, [&](const auto& c) { return c.GetInfo(t); }))
            return;
        WriteLog(3, "CMD_TRADETIME(0x%x) id=%u", code, t.ID);
        // Trading times follow the same store-then-notify order as holidays, with an extra notice
        // to the deep report because it has observers of its own.
        tradeData_->SetTradeTime(&t);
        tradeData_->NotifyObservers(
            code == kCmdTradeTimeUpdate ? platform::notice::TradingTimeUpdated : platform::notice::TradingTimeAdded,
            t.ID);
        NotifyDeepReport();
        return;
    }
    case kCmdTradeTimeDelete: {
        const uint32_t id = static_cast<const CTradeTimeDeleteAckCmd&>(cmd).GetDeleteID();
        WriteLog(3, "CMD_TRADETIME_DELETE id(%d).", static_cast<int>(id));
        tradeData_->DeleteTradeTime(id);
        tradeData_->NotifyObservers(platform::notice::TradingTimeDeleted, id);
        NotifyDeepReport();
        return;
    }
    case kCmdTradeTimeList: {
        std::vector<QMR7_TRADETIME_INFO> list;
        static_cast<const CTradeTimeListAckCmd&>(cmd).GetList(list);
        WriteLog(3, "CMD_TRADETIME_LIST count=%d", static_cast<int>(list.size()));
        // The full list is stored without a notice per entry, unlike the single add, update and
        // delete messages above.
        for (const QMR7_TRADETIME_INFO& t : list)
            tradeData_->SetTradeTime(&t);
        return;
    }
    case kCmdOrderAdd:
    case kCmdOrderUpdate: {
        QMR7_DATA_ORDER o;
        if (!WithCommand<COrderAckCmd, kCmdOrderAdd, kCmdOrderUpdate>(cmd,
                                                                    [&](const auto& c) { return c.GetOrderInfo(o); }))
            return;
        WriteLog(3, "%s id=%u type=%u status=%u", code == kCmdOrderAdd ? "CMD_ORDER_ADD" : "CMD_ORDER_UPDATE", o.id,
                 o.type, o.status);
        if (code == kCmdOrderAdd)
            OnOrderAdded(o);
        else
            OnOrderUpdated(o);
        return;
    }
    case kCmdOrderDelete: {
        const auto& c = static_cast<const COrderDeleteAckCmd&>(cmd);
        WriteLog(3, "CMD_ORDER_DELETE(0x%x) , id = %u , AccountID = %d.", code, c.GetOrderID(),
                 static_cast<int>(c.GetAccountID()));
        return;
    }
    case kCmdOrderList: {
        const auto& c = static_cast<const COrderListAckCmd&>(cmd);
        std::vector<QMR7_DATA_ORDER> list;
        c.GetList(list);
        for (const QMR7_DATA_ORDER& o : list) {
            WriteLog(3, "CMD_ORDER_LIST id=%u type=%u status=%u", o.id, o.type, o.status);
            // Only types 2 and 4 in status 1 or 3 enter the order store. An order of type 2 and
            // status 1 is kept, while one of type 2 and status 2 is logged and skipped.
            if ((o.type == 2 || o.type == 4) && (o.status == 1 || o.status == 3))
                tradeData_->SetOrder(&o);
        }
        if (c.GetFinished() == 0) {
            // Returning here keeps ordersLoaded false until the last page, and that flag is one of
            // the three that hold back the main window.
            session_->GetOrderList(0, tradeData_->GetCurrentAccount().AccID, c.GetNextOffset());
            return;
        }
        download_.ordersLoaded = true;
        ShowMainWindow();
        // Rows are filled here only if the dictionary has already been received. The deal and
        // position lists make the same check.
        if (tradeData_->IsDictionaryReceived())
            FillOrderRows();
        return;
    }
    case kCmdOrderCancel: {
        const auto& c = static_cast<const COrderCancelAckCmd&>(cmd);
        WriteLog(3, "CMD_ORDER_CANCEL(0x%x) , id = %u , AccountID = %d, Ret = %d, seq = %d.", code, c.GetOrderID(),
                 static_cast<int>(c.GetAccountID()), c.GetRet(), static_cast<int>(c.GetCancelSeq()));
        QMR7_DATA_ORDER o;
        c.GetOrderInfo(o);
        // The last argument is true when the cancel sequence is 0, and false for any other
        // sequence.
        OnOrderCancelled(c.GetOrderID(), o, c.GetCancelSeq() == 0);
        tradeResultText_ = QStringLiteral("撤单成功");
        WriteTradeDynamics();
        return;
    }
    case kCmdDealAdd:
    case kCmdDealUpdate: {
        QMR7_DATA_DEAL d;
        if (!WithCommand<CDealAckCmd, kCmdDealAdd, kCmdDealUpdate>(cmd, [&](const auto& c) { return c.GetDealInfo(d); }))
            return;
        WriteLog(3, "CMD_DEAL_ADD(0x%x) id=%u pos=%u reason=%u", code, d.id, d.posid, d.Reason);
        // The result of AddDeal decides whether the deal is processed further: OnDealAdded runs
        // only for an add that was stored. The trade dynamics are written for every decoded add,
        // stored or not, and never for an update.
        const bool stored = tradeData_->AddDeal(&d);
        if (code == kCmdDealAdd && stored)
            OnDealAdded(d, cmd.seq(), true);
        if (code == kCmdDealAdd)
            WriteTradeDynamics();
        return;
    }
    case kCmdDealTodayList: {
        const auto& c = static_cast<const CDealTodayListAckCmd&>(cmd);
        std::vector<QMR7_DATA_DEAL> list;
        c.GetList(list);
        for (const QMR7_DATA_DEAL& d : list) {
            WriteLog(3, "CMD_DEAL_TODAY_LIST id=%u pos=%u", d.id, d.posid);
            tradeData_->AddDeal(&d);
        }
        tradeData_->SetListTime(c.GetListTime());
        WriteLog(3, "CMD_DEAL_TODAY_LIST(0x%x) size(%d) uTotal(%d)", code, static_cast<int>(list.size()),
                 static_cast<int>(c.GetTotal()));
        if (!c.IsFinish()) {
            session_->GetDealTodayList(tradeData_->GetCurrentAccount().AccID, c.GetOffset());
            return;
        }
        // Unlike the flags for symbols, positions and orders, this one is not tested by
        // ShowMainWindow, so a slow deal list does not delay the window.
        download_.dealsLoaded = true;
        if (tradeData_->IsDictionaryReceived())
            FillDealRows();
        return;
    }
    case kCmdPositionAdd: {
        _st_Data2_Pos p;
        if (!static_cast<const CPosAddAckCmd&>(cmd).GetPosInfo(p))
            return;
        // The handler runs before this case puts the position into the trade data. The update case
        // below does it the other way round, storing first and then calling its handler, so the
        // two handlers see the store in different states.
        OnPositionAdded(p);
        tradeData_->AddPosition(&p);
        WriteLog(3, "CMD_POSITION_ADD id=%u dir=%u", p.posid, p.dr);
        return;
    }
    case kCmdPositionUpdate: {
        _st_Data2_Pos p;
        if (!static_cast<const CPosUpdateAckCmd&>(cmd).GetPosInfo(p))
            return;
        WriteLog(3, "CMD_POSITION_UPDATE id=%u status=%u", p.posid, p.Status);
        tradeData_->UpdatePosition(p.posid, &p);
        OnPositionUpdated(p, cmd.seq());
        return;
    }
    case kCmdPositionList: {
        const auto& c = static_cast<const CPosListAckCmd&>(cmd);
        std::vector<_st_Data2_Pos> list;
        c.GetPosList(list);
        for (const _st_Data2_Pos& p : list) {
            WriteLog(3, "CMD_POSITION_LIST id=%u", p.posid);
            tradeData_->AddPosition(&p);
        }
        if (c.GetFinished() == 0) {
            session_->GetPositionList(0, tradeData_->GetCurrentAccount().AccID, c.GetNextOffset());
            return;
        }
        download_.positionsLoaded = true;
        ShowMainWindow();
        // The order matters for the last two calls: the rows have to exist before they can be
        // linked to their products.
        if (tradeData_->IsDictionaryReceived()) {
            FirstReqTick();
            FillPositionRows();
            LinkPositionRowsToProducts();
        }
        return;
    }
    case kCmdPositionHistoryList: {
        std::vector<_st_Data2_Pos> list;
        static_cast<const CPosHistoryListAckCmd&>(cmd).GetPosList(list);
        for (const _st_Data2_Pos& p : list) {
            WriteLog(3, "CMD_POSITION_HISTORY_LIST id=%u", p.posid);
            tradeData_->AddPosition(&p);
        }
        return;
    }
    case kCmdSimpleResponse: {
        protocol::QMR7_SIMPLE_RESPONSE r;
        if (!static_cast<const CSimpleResponseAckCmd&>(cmd).GetInfo(r))
            return;
        WriteLogText(2, QStringLiteral("【SimpleResponse】cmd=0x%1,id=%2,ret=%3,Msgid=%4,comment=\"%5\"")
                            .arg(r.cmd, 0, 16)
                            .arg(r.id)
                            .arg(r.ret)
                            .arg(r.Msgid)
                            .arg(r.comment));
        OnSimpleResponse(r);
        return;
    }
    default:
        return;  // unknown codes are dropped without a line
    }
}

// Decides for each of the two lists whether the cache can serve it or the server must send it. The
// server's version answer names the list ids and versions, which form the cache key. The symbol
// list is settled first because the trade times are read from the cache only when the symbols came
// from there too.
void CPelmoraDlg::OnGroupListVersion(const CGroupListVersionAckCmd& cmd)
{
    // A reference into download_, so decoding the message also keeps the ids and versions that
    // SaveSymbolList and SaveTradeTimeList need later as cache keys.
    protocol::QMR7_GROUP_LIST_VERSION_ITEM& v = download_.listVersion;
    cmd.GetListVersionInfo(v);
    WriteLog(1, "CMD_GROUP_LIST_VERSION , symbol id = %u, ver=%llu, time id = %u, ver=%llu.", v.symbolListId,
             static_cast<unsigned long long>(v.symbolListVersion), v.tradeTimeListId,
             static_cast<unsigned long long>(v.tradeTimeListVersion));
    // From here on the page handlers ask for the next page themselves. Before this point they only
    // note the offset, because the cache might still make the rest of the download unnecessary.
    download_.listDownload = true;
    const uint32_t accountGroup = tradeData_->GetAccountGroupId();

    bool needSymbols = true;
    if (listCache_ && !download_.symbolListComplete) {
        // The key joins list kind, group, list id and version, so a new version on the server asks
        // for a different entry. An empty result leaves needSymbols true.
        const QByteArray bytes =
            LoadListFromCache(*listCache_, {kCachedSymbolList, groupId_, v.symbolListId, v.symbolListVersion});
        // The cached bytes are decoded by the same class that handles the server's message. The
        // shortness check below reads the static counters of that class, not members of this local
        // object.
        CGroupSymbolListAckCmd local(0);
        if (!bytes.isEmpty() &&
            local.DecodeEx(reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<uint32_t>(bytes.size()))) {
            needSymbols = false;
            std::vector<QMR7_DATA_SYMBOL> list;
            if (local.GetList(list)) {
                WriteLog(5, "read SYMBOL_LIST list size = %d", static_cast<int>(list.size()));
                if (CachedListIsShort<CGroupSymbolListAckCmd>(list.size())) {
                    needSymbols = true;
                    WriteLog(1, "read SYMBOL_LIST list error size all = %d !", static_cast<int>(list.size()));
                }
                download_.symbolsFromCache = true;
                // The cached copy arrives as one block, so finished is true and the requests for
                // positions, orders and deals go out from here, without waiting for a page from
                // the server.
                LoadAllSymbol(list, true);
            }
        } else if (!bytes.isEmpty()) {
            WriteLog(1, "Cached symbol list unusable; downloading it");
        }
    }
    WriteLog(1, "GroupListVer: Symbol Need request Finish = %d, offset = %d, bNeedReq = %d, uID(%d),goupid(%d)",
             download_.symbolListComplete ? 1 : 0, static_cast<int>(ListOffset<CGroupSymbolListAckCmd>()),
             needSymbols ? 1 : 0, static_cast<int>(accountGroup), static_cast<int>(groupId_));
    // Pages may have arrived before the version did. If they already made up the complete list, it
    // only needs saving, which had to wait for the version in the key. Otherwise the download
    // continues at the noted offset; after a first page that ended at 200, the request starts at
    // 200.
    if (needSymbols) {
        if (!download_.symbolListComplete)
            session_->GetGroupSymbolList(0, accountGroup, ListOffset<CGroupSymbolListAckCmd>());
        else
            SaveSymbolList();
    }

    bool needTimes = true;
    // needSymbols is false only if the symbols were read from the cache and not found short. In
    // all other cases the trade times are fetched from the server as well.
    if (listCache_ && !needSymbols && !download_.tradeTimeListComplete) {
        const QByteArray bytes =
            LoadListFromCache(*listCache_, {kCachedTradeTimeList, groupId_, v.tradeTimeListId, v.tradeTimeListVersion});
        CGroupTradeTimeListAckCmd local(0);
        if (!bytes.isEmpty() &&
            local.DecodeEx(reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<uint32_t>(bytes.size()))) {
            needTimes = false;
            std::vector<QMR7_TRADETIME_INFO> list;
            local.GetList(list);
            WriteLog(3, "read TRADETIME list size = %d", static_cast<int>(list.size()));
            if (CachedListIsShort<CGroupTradeTimeListAckCmd>(list.size())) {
                needTimes = true;
                WriteLog(1, "read TRADETIME list error size all = %d !", static_cast<int>(list.size()));
            }
            for (const QMR7_TRADETIME_INFO& t : list)
                tradeData_->SetTradeTime(&t);
            download_.tradeTimesFromCache = true;
        }
    }
    // While groupId_ is still 0 the id of the current group stands in for it, so the request below
    // names a group once either of them is known.
    const uint32_t g = groupId_ != 0 ? groupId_ : tradeData_->GetCurrentGroup().id;
    WriteLog(1, "GroupListVer: tradetime Need request Finish = %d, offset = %d, bNeedReq = %d, uID(%d),goupid(%d)",
             download_.tradeTimeListComplete ? 1 : 0, static_cast<int>(ListOffset<CGroupTradeTimeListAckCmd>()),
             needTimes ? 1 : 0, static_cast<int>(tradeData_->GetCurrentGroup().id), static_cast<int>(g));
    if (needTimes) {
        if (!download_.tradeTimeListComplete)
            session_->GetGroupTradeTimeList(0, g, ListOffset<CGroupTradeTimeListAckCmd>());
        else
            SaveTradeTimeList();
    }
}

// Handles one page of the symbol list. A page that cannot be unpacked is dropped before any flag
// or offset changes. The next page is requested before the entries of this one are applied, so the
// server can work on it in the meantime.
void CPelmoraDlg::OnGroupSymbolPage(CQmr7AckCmd& cmdIn)
{
    auto& cmd = static_cast<CGroupSymbolListAckCmd&>(cmdIn);
    if (!cmd.Depack())
        return;
    const bool last = cmd.GetFinished() != 0;
    // The finished mark alone is not enough: the received count must match the total as well. A
    // last page with 280 of 300 received leaves the flag false, so the list is logged as an error
    // and not written to the cache.
    download_.symbolListComplete = last && ReceivedAll<CGroupSymbolListAckCmd>(cmd.GetTotal());
    if (last && !download_.symbolListComplete)
        WriteLog(1, "CMD_GROUP_SYMBOL_LIST error rev Offset=%d,GetAll=%d！.", static_cast<int>(cmd.GetNextOffset()),
                 static_cast<int>(cmd.GetTotal()));
    if (download_.listDownload) {
        if (download_.symbolListComplete)
            SaveSymbolList();
        if (!last)
            session_->GetGroupSymbolList(0, tradeData_->GetAccountGroupId(), cmd.GetNextOffset());
    } else {
        // The version has not arrived yet, so nothing is requested. OnGroupListVersion picks up
        // this offset if the cache cannot serve the list.
        SetListOffset<CGroupSymbolListAckCmd>(cmd.GetNextOffset());
    }
    std::vector<QMR7_DATA_SYMBOL> list;
    if (cmd.GetList(list)) {
        // Checked once outside the loop to spare building a string for each symbol when the level
        // would not show it.
        if (GetLogLevel() >= 3)
            for (const QMR7_DATA_SYMBOL& s : list)
                WriteLogText(3, QStringLiteral("CMD_GROUP_SYMBOL_LIST id=%1 source=%2").arg(s.id).arg(s.Source));
        // Each page's symbols are applied at once, but the closing steps in LoadAllSymbol run only
        // for the last page.
        LoadAllSymbol(list, last);
    }
}

// The counterpart of OnGroupSymbolPage for trading times, with the same completeness test and the
// same wait for the version. Nothing else hangs on the last page: the entries are stored page by
// page and no further lists are requested.
void CPelmoraDlg::OnGroupTradeTimePage(CQmr7AckCmd& cmdIn)
{
    auto& cmd = static_cast<CGroupTradeTimeListAckCmd&>(cmdIn);
    if (!cmd.Depack())
        return;
    std::vector<QMR7_TRADETIME_INFO> list;
    cmd.GetList(list);
    const bool last = cmd.GetFinished() != 0;
    WriteLog(1, "CMD_GROUP_TRADETIME_LIST count(%d),offset=%d,finished=%d", static_cast<int>(list.size()),
             static_cast<int>(cmd.GetNextOffset()), last ? 1 : 0);
    download_.tradeTimeListComplete = last && ReceivedAll<CGroupTradeTimeListAckCmd>(cmd.GetTotal());
    if (last && !download_.tradeTimeListComplete)
        WriteLog(1, "CMD_GROUP_TRADETIME_LIST error rev Offset=%d,GetAll=%d！.", static_cast<int>(cmd.GetNextOffset()),
                 static_cast<int>(cmd.GetTotal()));
    if (download_.listDownload) {
        if (download_.tradeTimeListComplete)
            SaveTradeTimeList();
        if (!last) {
            WriteLog(1, "GetGroupTradeTimeList uID(%d),goupid(%d)", static_cast<int>(tradeData_->GetCurrentGroup().id),
                     static_cast<int>(groupId_));
            session_->GetGroupTradeTimeList(0, groupId_, cmd.GetNextOffset());
        }
    } else {
        SetListOffset<CGroupTradeTimeListAckCmd>(cmd.GetNextOffset());
    }
    for (const QMR7_TRADETIME_INFO& t : list) {
        tradeData_->SetTradeTime(&t);
        WriteLog(1, "TRADETIME SymbolID = %u, Enable = %d, DayOfWeek = %u, StartTime = %u, EndTime = %u", t.SymbolID,
                 t.Enable, t.weekday, t.startMinute, t.endMinute);
    }
}

// Must run after OnGroupListVersion has filled listVersion, since the id and version in the key
// come from there. The page handler keeps to this by saving only once listDownload is set.
void CPelmoraDlg::SaveSymbolList()
{
    const QByteArray buffer = CopyListBuffer<CGroupSymbolListAckCmd>();
    if (listCache_ && !buffer.isEmpty())
        SaveListToCache(*listCache_,
                        {kCachedSymbolList, groupId_, download_.listVersion.symbolListId,
                         download_.listVersion.symbolListVersion},
                        buffer);
    WriteLog(3, "SaveSymbolList , total = %u, count = %d.", CGroupSymbolListAckCmd::m_s_uAllSize,
             static_cast<int>(CGroupSymbolListAckCmd::m_s_uRevSize));
}

void CPelmoraDlg::SaveTradeTimeList()
{
    const QByteArray buffer = CopyListBuffer<CGroupTradeTimeListAckCmd>();
    // Without a cache object or a received buffer nothing is written, and only the counters are
    // logged.
    if (listCache_ && !buffer.isEmpty())
        SaveListToCache(*listCache_,
                        {kCachedTradeTimeList, groupId_, download_.listVersion.tradeTimeListId,
                         download_.listVersion.tradeTimeListVersion},
                        buffer);
    WriteLog(3, "SaveTradeTimeList , total = %u, count = %d.", CGroupTradeTimeListAckCmd::m_s_uAllSize,
             static_cast<int>(CGroupTradeTimeListAckCmd::m_s_uRevSize));
}

// Applies a batch of symbols and, when it is the last, starts the second stage of the login.
// Positions, orders and deals are requested only now, after the products they refer to are in
// place.
void CPelmoraDlg::LoadAllSymbol(const std::vector<QMR7_DATA_SYMBOL>& list, bool finished)
{
    for (const QMR7_DATA_SYMBOL& s : list)
        ApplySymbol(s, false);
    if (!finished)
        return;
    FlushSymbolDigitPips();
    session_->GetPositionList(0, accountId_, 0);
    session_->GetOrderList(0, accountId_, 0);
    // Set before ShowMainWindow, which tests it. Usually the position and order answers are still
    // on their way, and the handler that sees the last of them opens the window.
    download_.symbolsLoaded = true;
    session_->GetDealTodayList(tradeData_->GetCurrentAccount().AccID, 0);
    tradeData_->RefreshLoginTradeLists();
    GetData()->Init();
    ShowMainWindow();
    // The panel's rows and the quote list were filled under the names and
    // products of the session before.
    views_->RefreshProductNames();
    UpdateProductQuotes(0);
    shell_->RefreshQuoteList();
    WriteLog(3, "LoadAllSymbol Finish!");
}

// Brings the registry, the products and the trade rules in line with one symbol. It is taken by
// value because carried28 is filled in before storing and the caller's list stays unchanged. Pass
// notify as true for single pushed symbols and false during a list download.
void CPelmoraDlg::ApplySymbol(QMR7_DATA_SYMBOL symbol, bool notify)
{
    // A symbol classified as 2 is taken out rather than stored, so an update message can also act
    // as a delete.
    if (ClassifySymbolState(&symbol) == 2) {
        RemoveSymbol(symbol.id);
        return;
    }
    CInterfaceSymbol* registry = GetInterfaceSymbol();
    const TradeRuleConfig config = tradeData_->RuleConfig();
    if (const QMR7_DATA_SYMBOL* known = registry->Find(symbol.id)) {
        // The rule stays under the name the symbol had before.
        const std::string name = known->DipName.toStdString();
        symbol.carried28 = symbol.DipName;
        // An update result of 0 means the registry did not take the record, so it is added
        // instead.
        if (registry->Update(symbol) == 0)
            registry->Add(symbol);
        tradeData_->AddProductFromSymbol(&symbol);
        if (auto it = tradeRules_.find(name); it != tradeRules_.end())
            UpdateProductTradeRule(*it->second, symbol, config);
    } else {
        SaveSymbolDigitPips(&symbol);
        symbol.carried28 = symbol.DipName;
        registry->Add(symbol);
        // The product is built from the registry's own record, looked up again after the add,
        // rather than from the local copy that ends with this call.
        tradeData_->AddProductFromSymbol(registry->Find(symbol.id));
        tradeData_->AddCodeAlias(symbol.Name.toStdString(), symbol.DipName.toStdString());
        // try_emplace leaves an existing rule alone, so a second symbol with the same DipName does
        // not replace the rule made for the first.
        tradeRules_.try_emplace(symbol.DipName.toStdString(), MakeProductTradeRule(symbol, config));
        if (notify)  // a product pushed after the download
            FlushSymbolDigitPips();
    }
    if (notify)
        NotifyDeepReport();
}

// Takes a symbol out of the products, the registry and the trading times. An id the registry does
// not know ends the call at once, so no observer of the deep report or the charts hears of it.
void CPelmoraDlg::RemoveSymbol(uint32_t id)
{
    const QMR7_DATA_SYMBOL* known = GetInterfaceSymbol()->Find(id);
    if (!known)
        return;
    // Worked out first, while the registry record is still untouched. The chart notice at the end
    // needs this code rather than the symbol id.
    const int32_t codeId = CodeIdFromString(known->Source);
    tradeData_->RemoveProduct(id);
    GetInterfaceSymbol()->MarkDeleted(id);
    tradeData_->DeleteTradeTime(id);
    NotifyDeepReport();
    // The charts are the K-line store's observers: they leave the product.
    GetData()->KLineData().NotifyObservers(platform::notice::SymbolRemoved, codeId);
}

// Called whenever one of the three required lists is complete, in whatever order they arrive. The
// call that finds symbols, positions and orders all loaded opens the window; if orders come last,
// the earlier calls return at the test and the order handler's call goes through.
void CPelmoraDlg::ShowMainWindow()
{
    if (!download_.symbolsLoaded || !download_.positionsLoaded || !download_.ordersLoaded ||
        download_.mainWindowShown) {
        WriteLog(1, "ShowMainWindow");
        return;
    }
    // Set before any other work, so later list messages, or a call made from within the steps
    // below, stop at the test above and the window is not set up twice.
    download_.mainWindowShown = true;
    if (switchingAccount_) {
        // Cleared first, so that the code run by FinishAccountSwitch already sees the switch as
        // over.
        switchingAccount_ = false;
        FinishAccountSwitch();
    } else {
        shell_->SaveLoginAccount();
        // The frame was made before the login: its tool bar read the
        // environment file of the kind it knew then (a switch reloads it above).
        shell_->ReloadToolBarButtons();
    }
    loginUiState_ = 2;
    loginView_->SetLoginUiState(loginUiState_);
    views_->ShowWorkspace();
    if (gui_)
        gui_->ShowTradeWindow();
    // Index 1 holds the message server hosts. With none configured the connection is skipped and
    // the rest of the start goes on.
    if (!hosts_[1].empty())
        ConnectMessageServer();
    StartClockTimers();
    // The callback is optional and comes last, when the workspace is shown and the clock timers
    // are running.
    if (workspaceShown_)
        workspaceShown_();
    WriteLog(1, "ShowMainWindow");
}

// Replaces the plain login steps when the account changed while the window was already in use:
// menus, tool bar, settings and charts are reloaded for the new account instead of being created.
void CPelmoraDlg::FinishAccountSwitch()
{
    shell_->ReloadToolBarButtons();
    shell_->NotifyMainWindowTextsChanged();
    shell_->ReloadMenusAndHotKeys();
    WriteLog(1, "CDlgMiniMode:OnDataUpdate wParam=%d\n", 13);
    shell_->RefreshMiniMode();
    // The settings are loaded before they are applied, as the next two calls work on what the new
    // account has stored.
    tradeData_->LoadTradeSetting();
    shell_->ApplyTradeSettings();
    views_->ApplyCloseMode();
    shell_->RefreshAllChartViews();
    const int selected = shell_->SyncTimeZoneCombo(LoadDisplayTimeZone());
    if (selected >= 0) {
        // The combo's index runs from 0 while time zones are signed, so 12 is taken off: index 12
        // gives 0, index 20 gives 8 and index 0 gives -12. A negative index means no entry
        // matched, and the zone in use stays.
        SetDisplayTimeZone(selected - 12);
        GetUserUsageHabit()->SetTimeZone(selected - 12);
    }
    RefreshTradeDialogsSkin();
    views_->ClearOrderDialogProducts();
    const CState* state = GetState();
    // Folds the connection states into 1 or 0 for the log: 1 and 3 count as connected, any other
    // value as not.
    auto up = [](int s) { return s == 1 || s == 3 ? 1 : 0; };
    WriteLog(1, "switch account success. realquoteconnect=%d, klinequoteconnect=%d", up(state->m_nQuoteState),
             up(state->m_nHistoryState));
    FirstReqTick();
}
