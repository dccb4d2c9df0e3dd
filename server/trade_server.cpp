/*
 * Carries a terminal's session from its encrypted socket to its last record. OnConnection wraps
 * each socket and passes its frames to OnFrame, which lets nothing but one login through until the
 * connection is logged in, then answers each frame here or hands it to the dealing core. A
 * password check may start and finish well after its frame, so the login's callbacks first test
 * whether the connection still exists. What the core commits comes back through Deliver, which
 * picks the sessions to tell; requester_ links a simple response to the session whose trade
 * request is being handled and is null at other times.
 */
#include "server/trade_server.h"

#include <QDateTime>
#include <QSslSocket>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

#include "server/dealer_secrets.h"
#include "server/wire_records.h"

namespace dealer {
namespace {

using namespace protocol;

// Cuts one page out of a full list. With 250 rows, offset 200 and size 100, from is 200 and to is
// min(250, 300) = 250, so 50 rows go out with finished 1. A list of exactly 100 rows finishes on
// its first page, with no empty one after it.
template <class T>
ListPage<T> Page(const std::vector<T>& all, uint32_t offset, uint32_t size)
{
    ListPage<T> page;
    const uint32_t total = static_cast<uint32_t>(all.size());
    // Clamped before size is added: an offset past the end gives an empty, finished page instead
    // of iterators out of range, and a huge offset cannot wrap from + size round to a small
    // number.
    const uint32_t from = std::min(offset, total);
    const uint32_t to = std::min<uint32_t>(total, from + size);
    page.items.assign(all.begin() + from, all.begin() + to);
    page.header.total = total;
    page.header.nextOffset = to;
    page.header.finished = to >= total ? 1 : 0;
    return page;
}

}  // namespace

TradeServer::TradeServer(DealerCore& core, const QSslConfiguration& tls, const DealerLimits& limits, QObject* parent)
    : QObject(parent), core_(core), limits_(limits), listener_(tls, limits.connectionsPerListener, this),
      gate_(limits.logins, limits.loginDeadlineMs, this)
{
    // Served clients share this thread; the handshakes' key work does not.
    listener_.HandshakeOnOwnThread(limits.loginDeadlineMs);
    // A logged-in trader is never closed for a newcomer, nor is a connection
    // of an address that proved a password lately: a flood that comes back
    // as fast as it is closed would otherwise close its login before it starts.
    listener_.SetKept([this](const QHostAddress& a) { return gate_.ProvedAddress(a.toString()); });
    // Returns true as soon as one connection has been closed. Waiting logins are considered only
    // when DropLeastProgress closed none.
    listener_.SetMakeRoom([this] {
        const auto kept = [this](const FramedConnection& c) { return gate_.ProvedAddress(c.peerAddress()); };
        if (FramedConnection::DropLeastProgress(sessions_, kNeverQuiet, kept)) return true;
        // Then the login longest waiting with no check of its own running (a
        // turn, a timer). A running check is never closed: a slow check of a
        // right password, on a loaded machine, would otherwise be the oldest
        // and closed by every flood that comes back as fast as it is answered.
        while (!waitingLogins_.empty()) {
            // An entry leaves the queue whether it is closed or passed over, so the loop ends and
            // a login passed over is not looked at again. A null pointer is a connection already
            // deleted.
            const QPointer<FramedConnection> c = waitingLogins_.front();
            waitingLogins_.pop_front();
            if (!c || c->closing() || c->loggedIn() || kept(*c)) continue;
            c->Abort(QStringLiteral("no login while the listener is full"));
            return true;
        }
        return false;
    });
    connect(&listener_, &TlsListener::connectionStarted, this, &TradeServer::OnConnection);
    // Pending orders, stops, stop-out and the rollover run on the dealer's own prices.
    triggers_.setInterval(1000);
    connect(&triggers_, &QTimer::timeout, this, [this] { core_.RunTriggers(); });
}

// Binds to loopback only. Port 0 lets the system choose, and port() then tells which one it took.
// On failure the reason is written through error, which must not be null, and the trigger timer
// stays stopped.
bool TradeServer::Listen(quint16 port, QString* error)
{
    if (!listener_.listen(QHostAddress::LocalHost, port)) {
        *error = QStringLiteral("trade server: %1").arg(listener_.errorString());
        return false;
    }
    triggers_.start();
    return true;
}

void TradeServer::OnConnection(QSslSocket* socket)
{
    auto* c = new FramedConnection(socket, "trade", limits_.loginDeadlineMs, limits_.idleMs, this);
    // Deleted connections are swept out only here, so between two newcomers the list may hold
    // nulls and its readers have to test for them.
    sessions_.erase(std::remove_if(sessions_.begin(), sessions_.end(), [](const auto& s) { return s.isNull(); }),
                    sessions_.end());
    sessions_.push_back(c);
    // unchecked_ is keyed by bare address. Without this erase, a later connection allocated at the
    // same address would pass for one whose login names no account.
    connect(c, &QObject::destroyed, this, [this](QObject* gone) { unchecked_.erase(gone); });
    connect(c, &FramedConnection::frameReceived, this, [this, c](const Frame& f) { OnFrame(c, f); });
}

// False means the connection has already been aborted, so the caller just stops and sends no
// failure of its own.
template <class T>
bool TradeServer::Decode(FramedConnection* c, const Frame& f, T* out)
{
    if (DecodeRecord(f.body, *out)) return true;
    c->Abort(QStringLiteral("bad body of %1").arg(CommandName(f.code)));
    return false;
}

void TradeServer::OnFrame(FramedConnection* c, const Frame& f)
{
    if (!c->loggedIn()) {
        if (f.code == kCmdUserLogin && !c->loginStarted()) OnLogin(c, f);
        else c->Abort(QStringLiteral("%1 before the login").arg(CommandName(f.code)));
        return;
    }
    core_.requests().Count(f.code);
    switch (f.code) {
    case kCmdKeepAlive:
        if (!core_.faults().muteKeepAlives) c->Send(kCmdKeepAlive, f.seq, EncodeRecord(EmptyBody{}));
        return;
    case kCmdServerTime:
        c->SendRecord(kCmdServerTime, f.seq, ServerTimeBody{core_.Now()});
        return;
    case kCmdInitLoginInfo:
        SendLoginBundle(c, f.seq);
        return;
    case kCmdGroupSymbolList:
    case kCmdGroupTradeTimeList:
    case kCmdMarginLevelList:
    case kCmdMarginLevelBatchUpdate:
    case kCmdPositionList:
    case kCmdOrderList:
    case kCmdDealTodayList:
        SendListPage(c, f);
        return;
    case kCmdOrderAdd:
    case kCmdOrderUpdate:
    case kCmdOrderCancel:
    case kCmdPositionUpdate:
        OnTradeRequest(c, f);
        return;
    case kCmdUserLogout2: {
        LogoutRequestBody body;
        if (!Decode(c, f, &body)) return;
        c->SendRecord(kCmdUserLogout2, f.seq, LogoutAnswerBody{0, {}});
        c->Close(QStringLiteral("logged out"));
        return;
    }
    default:
        c->Abort(QStringLiteral("unexpected command %1").arg(CommandName(f.code)));
    }
}

// Works in stages, some of them put off: room, a turn on the account, a place in the gate, the
// check, the answer. Refusals and finished checks all go through the answer lambda; a connection
// that closes midway gets no answer.
void TradeServer::OnLogin(FramedConnection* c, const Frame& f)
{
    QMR7_USERLOGIN login;
    if (!Decode(c, f, &login)) return;
    // One login per connection: more frames before its answer close it.
    c->MarkLoginStarted();
    // Timers and gate callbacks can fire after the connection is deleted. The guard then reads
    // null, where the bare pointer would dangle.
    const QPointer<FramedConnection> guard(c);
    const uint32_t seq = f.seq;
    auto answer = [this, guard, seq](DealResult result, uint32_t accountId) {
        if (!guard || guard->closing()) return;
        LoginAnswerBlock block;
        block.result = static_cast<uint8_t>(result);
        DealerAccountState state;
        if (result == DealResult::kOk && core_.AccountState(accountId, &state)) {
            block.id = accountId;
            block.account = ToLoginItem(state);
            block.user.id = state.account.userId;
            block.user.texts[0] = QString::number(accountId);
            block.user.texts[1] = QString::fromStdString(state.account.name);
            block.user.texts[2] = QString::fromStdString(state.account.phone);
        }
        // Kept apart from building the block because a held login is sent later, when the
        // connection may have closed; hence the second test of the guard.
        auto send = [guard, block, seq, accountId] {
            if (!guard || guard->closing()) return;
            guard->SendRecord(kCmdLoginAnswer, seq, block);
            if (block.result != 0) {
                guard->Close(QStringLiteral("login refused (result %1)").arg(block.result));
                return;
            }
            // accountId is set before MarkLoggedIn, and both after the answer: Deliver picks
            // logged-in sessions by account, so no event goes out ahead of the login answer.
            guard->accountId = accountId;
            guard->MarkLoggedIn();
        };
        const int hold = core_.faults().holdLoginsMs;
        if (hold > 0) QTimer::singleShot(hold, this, send);
        else send();
    };
    if (core_.faults().refuseLogins) return answer(DealResult::kLoginRefused, 0);
    const std::string account = login.account.toStdString();
    // An address that proved this account's password lately is neither kept
    // out by strangers filling the room nor slowed by their guesses at it.
    const bool proved = gate_.Proved(c->peerAddress(), account);
    // Logins at accounts that do not exist wait for no check, so they hold
    // no place in the room: a flood of guessed names keeps no one out.
    const auto waiting = std::count_if(sessions_.begin(), sessions_.end(), [this, c](const QPointer<FramedConnection>& s) {
        // Counts the other connections between their login frame and their answer. With a limit of
        // 8, a login that finds 8 of them is refused and one that finds 7 goes on.
        return s && s != c && !s->closing() && s->loginStarted() && !s->loggedIn() && !unchecked_.count(s.data());
    });
    if (!proved && waiting >= limits_.waitingLogins) return answer(DealResult::kLoginRefused, 0);
    // Negative means too many attempts, zero means now, and a positive value is the milliseconds
    // to wait. It is asked after the room test, so a login refused for lack of room takes no turn
    // on the account.
    const int64_t wait = proved ? 0 : core_.ReserveLoginCheck(account);
    if (wait < 0) return answer(DealResult::kTooManyAttempts, 0);
    const bool exists = core_.LoginNamesAccount(account);
    if (!exists) unchecked_.insert(c);
    // Entries that are over are swept out before one is added, so the queue does not grow with
    // finished logins. Adding at the back keeps the oldest in front, where the full listener looks
    // first.
    waitingLogins_.erase(std::remove_if(waitingLogins_.begin(), waitingLogins_.end(),
                                        [](const QPointer<FramedConnection>& w) {
                                            return !w || w->closing() || w->loggedIn();
                                        }),
                         waitingLogins_.end());
    waitingLogins_.push_back(c);
    // The check waits its turn on the account, then on the pool.
    auto submit = [this, guard, answer, account, exists, password = login.password.toUtf8()] {
        if (!guard || guard->closing()) return;
        // Shared because the check and the completion both use it after this lambda has returned.
        // A name without an account gets no check and keeps this default, so its answer carries
        // the same result as a wrong password.
        auto result = std::make_shared<DealResult>(DealResult::kLoginFailed);
        auto id = std::make_shared<uint32_t>(0);
        std::function<bool()> check;
        if (exists)
            check = [this, account, password, result, id] {
                *result = core_.CheckLogin(account, password, id.get());
                // False is reported for kLoginFailed alone, so a refusal of another kind does not
                // read as a wrong password.
                return *result != DealResult::kLoginFailed;
            };
        const LoginGate::Admission admission = gate_.Submit(
            guard->peerAddress(), account, std::move(check),
            [this, account, exists, answer, result, id] {
                // Counted against the name as a wrong password is.
                if (!exists) core_.CountLoginFailure(account);
                answer(*result, *id);
            },
            // A connection gone before its turn costs the pool nothing.
            [this, guard] {
                if (!guard || guard->closing()) return false;
                // Its check runs from now on: no longer one a full listener closes.
                waitingLogins_.erase(std::remove(waitingLogins_.begin(), waitingLogins_.end(), guard),
                                     waitingLogins_.end());
                return true;
            });
        // A login the gate turns away is answered here at once; for one it took, the completion
        // above answers.
        if (admission == LoginGate::Admission::kSlotsFull) answer(DealResult::kLoginRefused, 0);
        else if (admission == LoginGate::Admission::kTooManyFailures) answer(DealResult::kTooManyAttempts, 0);
    };
    // With this as its context, the timer is dropped if the server goes first; the guard covers
    // the connection going first.
    if (wait > 0) QTimer::singleShot(std::chrono::milliseconds(wait), this, submit);
    else submit();
}

// Answers one request with a run of records, all under its seq. The account is read once at the
// top, so the records that hold it agree with each other.
void TradeServer::SendLoginBundle(FramedConnection* c, uint32_t seq)
{
    DealerAccountState state;
    if (!core_.AccountState(c->accountId, &state)) {
        c->Close(QStringLiteral("the account is gone"));
        return;
    }
    const ProductTable& table = core_.products();
    QMR7_USERLOGININFO info;
    info.id = state.account.id;
    info.login.userId = state.account.userId;
    info.login.texts20[0] = QString::number(state.account.id);
    info.login.texts44[2] = QString::fromStdString(state.account.phone);
    info.login.value76 = state.account.userId;
    info.account = ToWire(state);
    // A fresh session token each login, 32 characters as the record holds;
    // kept nowhere and never logged.
    info.token = QString::fromLatin1(RandomHexSecret(16));
    c->SendRecord(kCmdUserLoginInfo, seq, info);
    c->SendRecord(kCmdGroupGet, seq, GroupToWire(table.group()));
    c->SendRecord(kCmdUserAccountList, seq, RecordList<QMR7_ACCOUNT_INFO>{{ToWire(state)}});
    c->SendRecord(kCmdAccountGet, seq, ToWire(state));
    c->SendRecord(kCmdCompanyGet, seq,
                  CompanyBody{static_cast<uint8_t>(core_.tradeDelay()), table.group().companyId,
                              QString::fromStdString(table.group().company)});
    RecordList<QMR7_HOLIDAY_INFO> holidays;
    for (const Holiday& h : table.holidays()) holidays.items.push_back(HolidayToWire(h));
    c->SendRecord(kCmdHolidayList, seq, holidays);
    // The first margin page is made by playing a terminal's own request, with the group id as key
    // and offset 0. That keeps one path for paging; another key would be refused there.
    Frame first;
    first.code = kCmdMarginLevelList;
    first.seq = seq;
    first.body = EncodeRecord(ListRequestBody{table.group().id, 0});
    SendListPage(c, first);
    QMR7_GROUP_LIST_VERSION_ITEM versions;
    versions.symbolListId = static_cast<uint16_t>(table.group().id);
    versions.symbolListVersion = core_.SymbolListVersion();
    versions.tradeTimeListId = static_cast<uint16_t>(table.group().id);
    versions.tradeTimeListVersion = core_.SymbolListVersion();
    c->SendRecord(kCmdGroupListVersion, seq, versions);
    c->SendRecord(kCmdServerTime, seq, ServerTimeBody{core_.Now()});
}

// Builds the whole list afresh for each request and sends the slice at request.offset. Nothing is
// remembered between pages, so an offset counts in the list as it stands now.
void TradeServer::SendListPage(FramedConnection* c, const Frame& f)
{
    ListRequestBody request;
    if (!Decode(c, f, &request)) return;
    // An injected fault that fails one chosen list. Choosing the margin list also puts this
    // failure into the login bundle, which comes through here.
    if (core_.faults().failListCode == f.code) {
        SendFailure(c, f.code, f.seq, request.key, kResultListFailed);
        return;
    }
    const ProductTable& table = core_.products();
    // These lists are asked for by group id, the others by account id. The batch update is let
    // past the key test below: it sends no rows and only echoes the key.
    const bool groupList = f.code == kCmdGroupSymbolList || f.code == kCmdGroupTradeTimeList ||
                           f.code == kCmdMarginLevelList || f.code == kCmdMarginLevelBatchUpdate;
    // A list of another group or account is not this session's to read.
    if ((groupList && request.key != table.group().id && f.code != kCmdMarginLevelBatchUpdate) ||
        (!groupList && request.key != c->accountId)) {
        SendFailure(c, f.code, f.seq, request.key, kResultBadRequest);
        return;
    }
    switch (f.code) {
    case kCmdGroupSymbolList: {
        // Withdrawn products are left out before paging, so total and offsets count only what is
        // sent. With 40 products left, pages start at 0, 16 and 32, and the last holds 8.
        std::vector<QMR7_DATA_SYMBOL> all;
        for (const Product& p : table.products())
            if (!core_.IsWithdrawn(p)) all.push_back(SymbolToWire(p, table.group()));
        c->SendRecord(f.code, f.seq, Page(all, request.offset, kSymbolPage), true);
        return;
    }
    case kCmdGroupTradeTimeList: {
        std::vector<QMR7_TRADETIME_INFO> all;
        for (const Product& p : table.products())
            if (!core_.IsWithdrawn(p))
                for (QMR7_TRADETIME_INFO& t : SessionsToWire(p)) all.push_back(std::move(t));
        c->SendRecord(f.code, f.seq, Page(all, request.offset, kRowPage * 4), true);
        return;
    }
    case kCmdMarginLevelList: {
        std::vector<QMR7_SYMBOL_MARGIN_LEVEL> all;
        for (const Product& p : table.products())
            for (QMR7_SYMBOL_MARGIN_LEVEL& m : MarginLevelsToWire(p)) all.push_back(std::move(m));
        c->SendRecord(f.code, f.seq, Page(all, request.offset, kRowPage));
        return;
    }
    case kCmdMarginLevelBatchUpdate: {
        // No tier changes since the list: one empty, finished page.
        ListPage<QMR7_SYMBOL_MARGIN_LEVEL> page;
        page.header.listKey = request.key;
        page.header.finished = 1;
        c->SendRecord(f.code, f.seq, page);
        return;
    }
    case kCmdPositionList: {
        std::vector<_st_Data2_Pos> all;
        for (const DealerPosition& p : core_.OpenPositions(c->accountId)) all.push_back(ToWire(p));
        c->SendRecord(f.code, f.seq, Page(all, request.offset, kRowPage));
        return;
    }
    case kCmdOrderList: {
        std::vector<QMR7_DATA_ORDER> all;
        for (const DealerOrder& o : core_.WorkingOrders(c->accountId)) all.push_back(ToWire(o));
        c->SendRecord(f.code, f.seq, Page(all, request.offset, kRowPage));
        return;
    }
    case kCmdDealTodayList: {
        std::vector<QMR7_DATA_DEAL> all;
        for (const DealerDeal& d : core_.DealsToday(c->accountId)) all.push_back(ToWire(d));
        ListPage<QMR7_DATA_DEAL> page = Page(all, request.offset, kRowPage);
        page.header.listTime = core_.Now();
        c->SendRecord(f.code, f.seq, page);
        return;
    }
    default:
        return;
    }
}

void TradeServer::OnTradeRequest(FramedConnection* c, const Frame& f)
{
    // Set before the core runs, so that a batch delivered during the call finds who asked. The
    // cases leave by break, not return: a pointer left set would send later responses to this
    // session, or to a deleted one.
    requester_ = c;
    DealerEvents events;
    uint32_t id = 0;
    switch (f.code) {
    case kCmdOrderAdd: {
        QMR7_DATA_ORDER order;
        // A failed decode has aborted the connection, so the closing test at the end holds back
        // the failure record although events is empty.
        if (!Decode(c, f, &order)) break;
        OrderRequest r = OrderRequestFromWire(order, c->accountId, f.seq);
        r.requestCode = f.code;
        events = core_.SubmitOrder(r);
        break;
    }
    case kCmdOrderUpdate: {
        QMR7_DATA_ORDER order;
        if (!Decode(c, f, &order)) break;
        id = order.id;
        // A frame without a seq falls back on the request id in its body: seq 0 with requestId 57
        // gives 57, seq 12 gives 12 whatever the body says.
        events = core_.ModifyOrder(c->accountId, f.seq ? f.seq : order.requestId, order.id, order.price,
                                   order.stoploss, order.takeprofit);
        break;
    }
    case kCmdOrderCancel: {
        CancelOrderRequestBody body;
        if (!Decode(c, f, &body)) break;
        id = body.orderId;
        events = core_.CancelOrder(c->accountId, f.seq ? f.seq : body.requestId, body.orderId);
        break;
    }
    case kCmdPositionUpdate: {
        UpdatePositionRequestBody body;
        if (!Decode(c, f, &body)) break;
        id = body.position.posid;
        events = core_.UpdatePositionStops(c->accountId, f.seq ? f.seq : body.requestId, body.position.posid,
                                           body.position.stoploss, body.position.takeprofit);
        break;
    }
    default:
        break;
    }
    requester_ = nullptr;
    // Nothing came back: the core could not commit. The terminal still gets an answer.
    if (events.empty() && !c->closing()) SendFailure(c, f.code, f.seq, id, kResultInternalError);
}

void TradeServer::SendFailure(FramedConnection* c, uint16_t code, uint32_t seq, uint32_t id, int32_t result)
{
    QMR7_SIMPLE_RESPONSE r;
    r.cmd = code;
    r.id = id;
    r.ret = result;
    r.Msgid = seq;
    c->SendRecord(kCmdSimpleResponse, seq, r);
}

// Turns one core event into its wire record. Where e.code itself goes out as the frame code, the
// event and command numbers have to agree; the other cases name their command. Seq 0 is used where
// no request is being answered.
void TradeServer::SendEvent(FramedConnection* c, const DealerEvent& e)
{
    switch (e.code) {
    case kEventOrderAdded:
    case kEventOrderUpdated:
        c->SendRecord(e.code, e.seq, ToWire(e.order));
        return;
    case kEventOrderCancelled: {
        OrderCancelBody body;
        body.accountId = e.order.accountId;
        body.orderId = e.order.id;
        body.ret = 0;
        body.cancelSeq = e.seq;
        body.order = ToWire(e.order);
        c->SendRecord(e.code, e.seq, body);
        return;
    }
    case kEventPositionAdded:
    case kEventPositionUpdated:
        c->SendRecord(e.code, e.seq, ToWire(e.position));
        return;
    case kEventDealAdded:
        c->SendRecord(e.code, e.seq, ToWire(e.deal));
        return;
    case kEventAccountUpdated:
        c->SendRecord(e.code, e.seq, ToWire(e.account));
        return;
    case kEventSimpleResponse: {
        QMR7_SIMPLE_RESPONSE r;
        r.cmd = e.answeredCode;
        r.id = e.answeredId;
        r.ret = static_cast<int32_t>(e.result);
        r.comment = QString::fromStdString(e.comment);
        r.Msgid = e.seq;
        c->SendRecord(e.code, e.seq, r);
        return;
    }
    case kEventSettlement:
        c->SendRecord(e.code, 0, SettlementBody{0, e.weekend ? 1u : 0u, e.time});
        return;
    // The reason has to reach the terminal, so the record goes first and the connection closes
    // after it. A drop, below, aborts with no record.
    case kEventForcedLogout:
        c->SendRecord(kCmdUserForceLogout, 0, ForceLogoutBody{c->accountId, e.reason});
        c->CloseAfterLastWord(QStringLiteral("forced logout"));
        return;
    case kEventDrop:
        c->Abort(QStringLiteral("dropped by the dealer"));
        return;
    case kEventSymbolDeleted:
        c->SendRecord(kCmdSymbolDelete, 0, IdBody{e.symbolId});
        return;
    case kEventTradeDelay:
        c->SendRecord(kCmdCompanyGet, 0,
                      CompanyBody{static_cast<uint8_t>(e.reason), core_.products().group().companyId,
                                  QString::fromStdString(core_.products().group().company)});
        return;
    default:
        return;
    }
}

// Events form the outer loop, so each session gets them in the order of the batch. An event for
// account 0 goes to every logged-in session, one for account 7 only to those logged in as 7.
void TradeServer::Deliver(const DealerEvents& events)
{
    // Copies: sending may close a session and change the list.
    const std::vector<QPointer<FramedConnection>> sessions = sessions_;
    for (const DealerEvent& e : events) {
        // A simple response answers the session that asked, when one did.
        if (e.code == kEventSimpleResponse && requester_) {
            // When the asker is closing, the response is dropped, not passed to the account's
            // other sessions. With no requester it goes out by account like other events.
            if (!requester_->closing()) SendEvent(requester_, e);
            continue;
        }
        for (const QPointer<FramedConnection>& s : sessions) {
            // Tested again for each event, since sending an earlier one may have closed or deleted
            // the session.
            if (!s || s->closing() || !s->loggedIn()) continue;
            if (e.accountId == 0 || e.accountId == s->accountId) SendEvent(s, e);
        }
    }
}

}  // namespace dealer
