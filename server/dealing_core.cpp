/*
 * Keeps the dealer's accounts, working orders, open positions and deals in memory and changes them
 * under mutex_. A trade action checks its request, alters the records, collects the changed ones
 * and their events in a Trade, and hands that to Finish, which commits to the store before the
 * events reach the sink and the caller. A refused request goes through Fail and stores nothing.
 * Open has to succeed first: it loads the product table and the stored state, and a failed commit
 * in Finish clears open_ again so that later trades are refused. RunTriggers does what no client
 * asks for: rollover, pending fills, contract expiry, stops and stop-out, all in one Trade.
 */
#include "server/dealing_core.h"

#include <QDateTime>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "libs/protocol/command_bodies.h"
#include "platform/app_paths.h"
#include "server/dealer_secrets.h"

namespace dealer {
namespace {

// Above this size CountLoginFailureLocked sweeps out entries whose lockout is over. It is not a
// hard limit, because entries still in force stay.
constexpr std::size_t kMaxLoginFailureEntries = 10000;
// The first account gets exactly this number: NextId starts the empty "account" counter one below
// it and then adds one.
constexpr uint32_t kFirstAccountId = 8100001;
// Slack for comparing lots, since sums and differences such as 0.3 - 0.1 are not exact in binary.
constexpr double kVolumeEpsilon = 1e-9;
// The store counter that marks a withdrawn product, followed by its code.
constexpr char kWithdrawnCounter[] = "withdrawn:";

// Lockout times come from the steady clock, so setting the system time can neither end a lockout
// early nor prolong it. The values mean nothing in another run of the system, so they must not be
// stored.
int64_t SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A login of digits (leading zeros ignored) as an account number: false for
// any other login; the number is 0 for none, significant the digits without
// their leading zeros.
bool ReadAccountNumber(const std::string& login, uint32_t* number, std::string* significant)
{
    // The empty test matters because all_of is true for an empty string.
    const bool numeric = !login.empty() && login.size() <= 20 &&
                         std::all_of(login.begin(), login.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!numeric)
        return false;
    // "008100001" gives "8100001"; "000" has no other digit and gives "0".
    const std::size_t digits = login.find_first_not_of('0');
    *significant = digits == std::string::npos ? "0" : login.substr(digits);
    *number = 0;
    // More than ten digits cannot fit 32 bits, so the number stays 0, and stoull cannot overflow
    // on the ten that remain. Ten digits above the range, such as 9999999999, are clamped to
    // 4294967295.
    if (significant->size() <= 10)
        *number = static_cast<uint32_t>(std::min<unsigned long long>(std::stoull(*significant), UINT32_MAX));
    // True says only that the login consists of digits; callers have to test the number for 0
    // themselves.
    return true;
}

// Whatever is not kBuy counts as a sell here, so a request's direction has to be checked before it
// gets this far, as SubmitOrder does.
bool IsBuy(uint8_t dir) { return dir == kBuy; }
// Lets one formula serve both directions: a price difference times Sign is positive when it
// favours the holder.
double Sign(uint8_t dir) { return IsBuy(dir) ? 1.0 : -1.0; }

}  // namespace

// One action: what it changed (to commit) and the commands that tell it.
struct DealerCore::Trade {
    // May hold several copies of one record when an action changes it more than once; the later
    // copy is the newer one.
    DealerChangeSet changes;
    DealerEvents events;
    // The clock is read once per action, so that all its records carry the same time and its sums
    // use the same quotes.
    int64_t now = 0;

    // fill runs before Add returns, so the lambdas may capture locals by reference. It also means
    // that an event showing StateOf must be added after the positions and the balance are updated.
    // seq is the request's id, or 0 when no request caused the event.
    void Add(uint16_t code, uint32_t accountId, uint32_t seq, auto fill)
    {
        DealerEvent e;
        e.code = code;
        e.accountId = accountId;
        e.seq = seq;
        fill(e);
        events.push_back(std::move(e));
    }
};

// The parameter has been moved from by the time the hash is made, hence options_.scryptCost.
// options_ must therefore be declared before unknownAccountHash_ in the class. The hash uses the
// same cost as real accounts, so that checking against it takes as long.
DealerCore::DealerCore(Options options)
    : options_(std::move(options)), unknownAccountHash_(UnmatchableHash(options_.scryptCost))
{
}

DealerCore::~DealerCore() { Close(); }

// Seconds since 1970. A clock given in the options replaces the system's for all trading times,
// but not for the login lockout, which uses SteadyMs.
int64_t DealerCore::Now() const
{
    return options_.clock ? options_.clock() : QDateTime::currentSecsSinceEpoch();
}

bool DealerCore::Open(QString* error)
{
    // Held to the end, so that no other call sees a half-loaded state.
    std::lock_guard lock(mutex_);
    if (!platform::MakeOwnerOnlyDir(options_.dataDir)) {
        *error = QStringLiteral("cannot create %1").arg(options_.dataDir);
        return false;
    }
    // The table comes before the store: a product file that does not load stops the start before
    // the database is touched.
    if (!ProductTable::LoadFile(options_.productsPath, Now(), &table_, error, options_.generatedPairs)) return false;
    DealerSnapshot snap;
    if (!store_.Open(platform::JoinPath(options_.dataDir, QStringLiteral("dealer.db")), &snap, error)) return false;
    // std::move is only a cast, so a.id is still intact when it is read as the key.
    for (DealerAccount& a : snap.accounts) accounts_[a.id] = std::move(a);
    // Goes through SetWorkingOrder and not straight into orders_, because the trigger lists by
    // symbol have to be rebuilt too.
    for (const DealerOrder& o : snap.orders) SetWorkingOrder(o);
    for (DealerPosition& p : snap.positions) positions_[p.id] = std::move(p);
    for (DealerDeal& d : snap.deals) deals_[d.accountId].push_back(std::move(d));
    for (auto& [code, points] : snap.pricePaths) prices_.SetPricePath(code, std::move(points));
    counters_ = std::move(snap.counters);
    // A counter named "withdrawn:ABC" with a value other than 0 withdraws the product with code
    // ABC again; rfind with position 0 tests for the prefix only.
    for (const auto& [name, value] : counters_)
        if (value != 0 && name.rfind(kWithdrawnCounter, 0) == 0)
            prices_.Withdraw(name.substr(std::char_traits<char>::length(kWithdrawnCounter)));
    // A token still counts in the second it expires, the same rule as in WebTokenAccount.
    for (const DealerWebToken& t : snap.webTokens)
        if (t.expires >= Now()) webTokens_[t.hash] = {t.accountId, t.expires};
    // A delay set by SetTradeDelay outlives a restart and wins over the table's. The test is for
    // the entry and not for its value, so a stored 0 counts as well.
    if (auto it = counters_.find("trade_delay"); it != counters_.end()) tradeDelay_ = static_cast<int>(it->second);
    else tradeDelay_ = table_.group().tradeDelay;
    // Set last: until here the trade actions refuse to run, and each earlier return leaves it that
    // way.
    open_ = true;
    return true;
}

void DealerCore::Close()
{
    // Trades commit while holding this lock, so one already running finishes its commit first, and
    // later ones find open_ false.
    std::lock_guard lock(mutex_);
    store_.Close();
    open_ = false;
}

// The sink is called with mutex_ held, which keeps the events in the order of the changes. It
// should therefore be quick and must not wait for another thread that needs this lock.
void DealerCore::SetEventSink(std::function<void(const DealerEvents&)> sink)
{
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
}

// Takes the next number of a counter and puts the new value into the same change set as the record
// using it, so both reach the disk in one transaction. Without that, a restart could hand out a
// number twice. The caller holds mutex_.
uint32_t DealerCore::NextId(Trade& trade, const char* counter)
{
    int64_t& value = counters_[counter];
    // A counter not yet stored reads as 0. For "account" it becomes 8100000 and the first id
    // 8100001; the first order, position or deal gets 1.
    if (value == 0) value = std::string(counter) == "account" ? kFirstAccountId - 1 : 0;
    ++value;
    // Several ids of one kind in an action overwrite this entry, leaving the last and highest
    // value to be stored.
    trade.changes.counters[counter] = value;
    return static_cast<uint32_t>(value);
}

// Ends an action: disk first, then sink, then caller. An empty result means a failed commit for
// actions that add events, which is how Deposit and ChangeAccount read it; for RunTriggers it may
// also mean that nothing happened.
DealerEvents DealerCore::Finish(Trade& trade)
{
    if (!store_.Commit(std::move(trade.changes))) {
        // The state in memory went ahead of the disk: reload is the only honest
        // answer, so the dealer stops dealing until restarted.
        qCritical("dealer: a trade could not be committed; dealing stops");
        // Trade actions test this flag before they touch anything, so none builds on state the
        // disk does not have.
        open_ = false;
        return {};
    }
    if (sink_ && !trade.events.empty()) sink_(trade.events);
    return std::move(trade.events);
}

// Answers a refused request with one simple response naming the request's code, the order or
// position concerned (0 for none) and the reason. Nothing is stored, so callers must not have
// changed any record before calling it. They hold mutex_, as sink_ is read here.
DealerEvents DealerCore::Fail(uint16_t code, uint32_t accountId, uint32_t requestId, uint32_t id,
                              DealResult result, const std::string& comment)
{
    Trade trade;
    trade.Add(kEventSimpleResponse, accountId, requestId, [&](DealerEvent& e) {
        e.answeredCode = code;
        e.answeredId = id;
        e.result = result;
        e.comment = comment;
    });
    if (sink_) sink_(trade.events);
    return std::move(trade.events);
}

// ---------------------------------------------------------------- accounts

bool DealerCore::CreateAccount(const std::string& phone, double deposit, uint32_t* accountId,
                               QByteArray* password, QString* error)
{
    std::lock_guard lock(mutex_);
    // Accounts without a phone number may exist in any number; only a given one has to be unique,
    // since FindLoginLocked looks accounts up by it.
    for (const auto& [id, a] : accounts_) {
        if (!phone.empty() && a.phone == phone) {
            *error = QStringLiteral("the phone number has an account already");
            return false;
        }
    }
    // FindLoginLocked compares the phone character by character with what follows the 86 in a
    // login, so spaces or a plus sign would make the account impossible to find that way.
    for (char c : phone) {
        if (c < '0' || c > '9') {
            *error = QStringLiteral("a phone number holds digits only");
            return false;
        }
    }
    const QByteArray pw = NewRandomPassword();
    Trade trade;
    trade.now = Now();
    DealerAccount a;
    // The counter in memory moves on even if a later step fails, so a number may be skipped but is
    // not given out twice.
    a.id = NextId(trade, "account");
    a.userId = a.id;
    a.groupId = table_.group().id;
    a.phone = phone;
    a.passwordHash = HashPassword(pw, options_.scryptCost);
    a.name = "Demo " + std::to_string(a.id);
    // Zero, a negative amount and NaN all fail the comparison and give the configured demo
    // deposit.
    a.balance = a.deposits = deposit > 0 ? deposit : options_.demoDeposit;
    a.created = trade.now;
    // Tested before the account is put anywhere, so that none exists with an empty password or
    // hash.
    if (pw.isEmpty() || a.passwordHash.isEmpty()) {
        *error = QStringLiteral("no random bytes for the password");
        return false;
    }
    trade.changes.accounts.push_back(a);
    accounts_[a.id] = a;
    if (!store_.Commit(std::move(trade.changes))) {
        // Takes the account out again, so that nobody can log in to one a restart would not know.
        // The caller's accountId and password stay untouched.
        accounts_.erase(a.id);
        *error = QStringLiteral("the account could not be stored");
        return false;
    }
    *accountId = a.id;
    *password = pw;
    return true;
}

// Finds the account a login names and the key its failures are counted under. For a known account
// the key is its number, so "8100001", "008100001" and 86 followed by its phone share one count
// and a guesser gains nothing by switching between them. The pointer leads into accounts_ and
// holds only while mutex_ is held.
const DealerAccount* DealerCore::FindLoginLocked(const std::string& login, std::string* key) const
{
    const DealerAccount* found = nullptr;
    uint32_t number = 0;
    std::string significant;
    if (ReadAccountNumber(login, &number, &significant)) {
        // A number of 0 stands for digits that cannot be an account number, so it must not match.
        if (auto it = accounts_.find(number); number != 0 && it != accounts_.end()) found = &it->second;
        *key = significant;
    } else {
        *key = login;
    }
    // Tried only when no account has that number, so an account number wins over a phone login
    // with the same digits.
    if (!found && login.size() > 2 && login.compare(0, 2, "86") == 0) {
        const std::string phone = login.substr(2);
        for (const auto& [id, a] : accounts_)
            if (!a.phone.empty() && a.phone == phone) found = &a;
    }
    if (found) *key = std::to_string(found->id);
    return found;
}

uint32_t DealerCore::AccountOfLogin(const std::string& login) const
{
    // Account numbers only: the phone logins stay unknown to a caller without a session.
    uint32_t number = 0;
    std::string significant;
    // Decided before taking the lock, as it needs no shared state.
    if (!ReadAccountNumber(login, &number, &significant) || number == 0)
        return 0;
    std::lock_guard lock(mutex_);
    return accounts_.count(number) != 0 ? number : 0;
}

// Both have to be past: the window since the first failure and any check time already given out.
// Without the second test, a check reserved for later would be forgotten while its caller still
// waits.
bool DealerCore::LockoutOver(const LoginFailures& f, int64_t now) const
{
    return now - f.firstAtMs > options_.lockout.windowMs && f.nextCheckMs <= now;
}

void DealerCore::CountLoginFailureLocked(const std::string& key)
{
    const LoginLockout& l = options_.lockout;
    const int64_t now = SteadyMs();
    // Guessed names must not grow the table without end: old entries go first.
    if (loginFailures_.size() > kMaxLoginFailureEntries)
        std::erase_if(loginFailures_, [&](const auto& e) { return LockoutOver(e.second, now); });
    // The window runs from the first failure; later ones raise the count but do not extend it.
    LoginFailures& f = loginFailures_[key];
    // An old entry begins a new window, with this failure becoming number one below.
    if (LockoutOver(f, now)) f = {0, now, 0};
    // The failure that slows the account gives the next turn one spacing on.
    if (++f.count == l.failures) f.nextCheckMs = std::max(f.nextCheckMs, now + l.spacingMs);
}

// Unlike AccountOfLogin this also answers for phone logins, so its result should not reach a
// caller without a session.
bool DealerCore::LoginNamesAccount(const std::string& login) const
{
    std::lock_guard lock(mutex_);
    std::string key;
    return FindLoginLocked(login, &key) != nullptr;
}

void DealerCore::CountLoginFailure(const std::string& login)
{
    std::lock_guard lock(mutex_);
    std::string key;
    // Only the key is wanted here; logins that name no account are counted as well, under their
    // own text.
    FindLoginLocked(login, &key);
    CountLoginFailureLocked(key);
}

// Gives a login its turn for a password check: 0 for at once, a positive number of milliseconds to
// wait first, -1 for refused. Once the failures reach the limit, turns are handed out one spacing
// apart. With a spacing of 1000, now 5000 and the next turn at 7000, a caller that may wait gets
// 2000 and the next turn moves to 8000.
int64_t DealerCore::ReserveLoginCheck(const std::string& login, bool mayWait)
{
    std::lock_guard lock(mutex_);
    std::string key;
    FindLoginLocked(login, &key);
    const auto it = loginFailures_.find(key);
    if (it == loginFailures_.end()) return 0;
    LoginFailures& f = it->second;
    const LoginLockout& l = options_.lockout;
    const int64_t now = SteadyMs();
    if (LockoutOver(f, now)) {
        loginFailures_.erase(it);
        return 0;
    }
    if (f.count < l.failures) return 0;
    const int64_t turn = std::max(now, f.nextCheckMs);
    // Returns before nextCheckMs is moved, so refused attempts do not push the queue further back
    // for others.
    if (turn - now > (mayWait ? l.maxWaitMs : 0)) return -1;
    // Taken under the lock, so two logins at the same moment cannot get the same turn.
    f.nextCheckMs = turn + l.spacingMs;
    return turn - now;
}

// For callers that cannot wait: a turn that is not free at once is answered as too many attempts,
// without checking the password. One that can wait calls ReserveLoginCheck itself and then
// CheckLogin.
DealResult DealerCore::Login(const std::string& login, const QByteArray& password, uint32_t* accountId)
{
    if (faults_.refuseLogins) return DealResult::kLoginRefused;
    if (ReserveLoginCheck(login, false) < 0) return DealResult::kTooManyAttempts;
    return CheckLogin(login, password, accountId);
}

// Checks the password without looking at the lockout, so a turn has to be reserved before. A
// failure is counted under the same key that ReserveLoginCheck reads.
DealResult DealerCore::CheckLogin(const std::string& login, const QByteArray& password, uint32_t* accountId)
{
    if (faults_.refuseLogins) return DealResult::kLoginRefused;
    std::unique_lock lock(mutex_);
    std::string key;
    const DealerAccount* found = FindLoginLocked(login, &key);
    // What is needed is copied while locked. After the unlock the account behind found may change,
    // so the pointer is only tested for null from then on.
    const QByteArray hash = found ? found->passwordHash : QByteArray();
    const uint32_t id = found ? found->id : 0;
    const bool enabled = found && found->enabled;
    lock.unlock();  // scrypt takes a while: other sessions keep dealing
    // An unknown account costs one check as a known one does (no more: a
    // hash made per attempt would double it and tell the account is not).
    const QByteArray against = hash.isEmpty() ? unknownAccountHash_ : hash;
    // The test of found at the end makes an unknown login fail whatever the check against the
    // stand-by hash says.
    const bool ok = verified_.Verify(key, password, against,
                                     [&] { return VerifyPassword(password, against); }) &&
                    found;
    lock.lock();
    // This comes before the test for a disabled account, so only someone with the right password
    // learns that it is disabled.
    if (!ok) {
        CountLoginFailureLocked(key);
        return DealResult::kLoginFailed;
    }
    // The owner's success leaves the count of others' failures to its window:
    // wiping it would give guessers their free attempts again after each of
    // the owner's logins.
    if (!enabled) return DealResult::kAccountDisabled;
    *accountId = id;
    return DealResult::kOk;
}

// Works the state out afresh from the open positions; no running total is kept that could drift.
// With balance 10000, no credit, a floating loss of 200 and margin 1000, equity is 9800, free
// margin 8800 and the level 980 percent. The caller holds mutex_.
DealerAccountState DealerCore::StateOf(const DealerAccount& a, int64_t now) const
{
    DealerAccountState s;
    s.account = a;
    double floating = 0;
    for (const auto& [id, p] : positions_) {
        if (p.accountId != a.id) continue;
        floating += FloatingProfit(p, now);
        s.margin += p.margin;
    }
    s.equity = a.balance + a.credit + floating;
    s.freeMargin = s.equity - s.margin;
    // Without margin the level is given as 0, which does not mean danger: stop-out tests the
    // margin before it looks at the level.
    s.marginLevel = s.margin > 0 ? s.equity / s.margin * 100.0 : 0;
    // The equity at which the level reaches the line: margin 1000 with a line of 50 percent gives
    // 500.
    s.warningAmount = s.margin * table_.group().marginCallLevel / 100.0;
    s.stopOutAmount = s.margin * table_.group().stopOutLevel / 100.0;
    return s;
}

bool DealerCore::AccountState(uint32_t accountId, DealerAccountState* out) const
{
    std::lock_guard lock(mutex_);
    auto it = accounts_.find(accountId);
    if (it == accounts_.end()) return false;
    *out = StateOf(it->second, Now());
    return true;
}

std::vector<DealerAccountState> DealerCore::Accounts() const
{
    std::lock_guard lock(mutex_);
    std::vector<DealerAccountState> out;
    const int64_t now = Now();
    for (const auto& [id, a] : accounts_) out.push_back(StateOf(a, now));
    return out;
}

std::vector<DealerOrder> DealerCore::WorkingOrders(uint32_t accountId) const
{
    std::lock_guard lock(mutex_);
    std::vector<DealerOrder> out;
    for (const auto& [id, o] : orders_)
        if (o.accountId == accountId) out.push_back(o);
    return out;
}

std::vector<DealerPosition> DealerCore::OpenPositions(uint32_t accountId) const
{
    std::lock_guard lock(mutex_);
    std::vector<DealerPosition> out;
    const int64_t now = Now();
    for (const auto& [id, p] : positions_) {
        if (p.accountId != accountId) continue;
        out.push_back(p);
        // Filled in on the copy only; what positions_ holds for an open position is not kept up to
        // date with the price.
        out.back().profit = FloatingProfit(p, now);
    }
    return out;
}

std::vector<DealerDeal> DealerCore::Deals(uint32_t accountId, int64_t from, int64_t to) const
{
    std::lock_guard lock(mutex_);
    std::vector<DealerDeal> out;
    auto it = deals_.find(accountId);
    if (it == deals_.end()) return out;
    // from is included and to is not, so neighbouring periods do not show a deal twice.
    for (const DealerDeal& d : it->second)
        if (d.time >= from && d.time < to) out.push_back(d);
    return out;
}

std::vector<DealerDeal> DealerCore::DealsToday(uint32_t accountId) const
{
    // The trading day starts at the last rollover.
    const int64_t now = Now();
    // Takes no lock of its own, since Deals does. The next rollover less one day is the last one,
    // which gives the day's two ends.
    const int64_t next = NextRolloverAfter(now);
    return Deals(accountId, next - 86400, next);
}

// ---------------------------------------------------------------- money

double DealerCore::ToAccountCurrency(double amount, const std::string& currency, int64_t now) const
{
    // Looks for a pair quoting the currency in the account's, then for the reverse. In a USD
    // account, 100 EUR at an EURUSD bid of 1.10 is 110; 15000 JPY at a USDJPY ask of 150 is 100.
    const std::string& account = table_.group().currency;
    if (currency.empty() || currency == account) return amount;
    if (const Product* p = table_.Find(currency + account)) return amount * prices_.QuoteAt(*p, now).bid;
    if (const Product* p = table_.Find(account + currency)) {
        const double rate = prices_.QuoteAt(*p, now).ask;
        // A rate of 0 would divide by zero, so the amount is then left as it is.
        return rate > 0 ? amount / rate : amount;
    }
    return amount;  // no rate in the table: taken as the account currency
}

double DealerCore::ProfitInAccountCurrency(const Product& p, uint8_t dir, double volume, double open, double close,
                                           int64_t now) const
{
    // A buy of 0.1 lot with contract size 100000 from 1.1000 to 1.1050 gives 0.0050 * 0.1 * 100000
    // = 50. For a sell the sign turns and the same move is a loss of 50.
    const double raw = (close - open) * Sign(dir) * volume * p.contractSize;
    return std::round(ToAccountCurrency(raw, p.profitCurrency, now) * 100.0) / 100.0;
}

// A buy is closed by selling at the bid, a sell by buying at the ask. Stops and floating profit
// use this side too, so a new position starts with the spread as its loss.
double DealerCore::ClosingPrice(const Product& p, uint8_t dir, int64_t now) const
{
    const Quote q = prices_.QuoteAt(p, now);
    return IsBuy(dir) ? q.bid : q.ask;
}

// The opposite side of ClosingPrice: a buy opens at the ask, a sell at the bid.
double DealerCore::OpeningPrice(const Product& p, uint8_t dir, int64_t now) const
{
    const Quote q = prices_.QuoteAt(p, now);
    return IsBuy(dir) ? q.ask : q.bid;
}

namespace {
// The most money a deal may move or an account hold: what an admin may give
// an account. A deal beyond it comes from a price no market gives.
constexpr double kMaxAccountMoney = 1e12;
// NaN and infinity fail as well, which matters because one such value added to a balance would
// spoil it for good.
bool MoneyFits(double value) { return std::isfinite(value) && std::fabs(value) <= kMaxAccountMoney; }
}  // namespace

double DealerCore::FloatingProfit(const DealerPosition& pos, int64_t now) const
{
    const Product* p = table_.Find(pos.symbol);
    // A position whose product is gone from the table counts as neither gain nor loss, as
    // CloseInto closes it at its open price.
    if (!p) return 0;
    const double profit =
        ProfitInAccountCurrency(*p, pos.dir, pos.volume, pos.openPrice, ClosingPrice(*p, pos.dir, now), now);
    // A price whose money no account holds counts for nothing until it is
    // mended.
    return MoneyFits(profit) ? profit : 0;
}

// The margin to hold for a volume, as an amount per lot times the lots. No currency conversion
// takes place, so the table's amounts count as account currency.
double DealerCore::MarginFor(const Product& p, double volume, int64_t now) const
{
    // Holiday margin from a day before a holiday until it ends.
    const bool holiday = table_.InHoliday(p, now) || table_.InHoliday(p, now + 86400);
    double perLot = holiday ? p.holidayInit : p.marginInit;
    if (!holiday && table_.group().marginMode == 1 && !p.tiers.empty()) {
        // The last tier applies to a volume outside all the ranges, such as one above the highest.
        perLot = p.tiers.back().marginInit;
        for (const MarginTier& t : p.tiers) {
            // A range includes its lower end and not its upper. With tiers 0 to 10 and 10 to 50, a
            // volume of 10 belongs to the second; the slack at both ends keeps 9.9999999999 there
            // too.
            if (volume >= t.rangeMin - kVolumeEpsilon && volume < t.rangeMax - kVolumeEpsilon) {
                perLot = t.marginInit;
                break;
            }
        }
    }
    // The whole volume pays the rate of its one tier; it is not split over the tiers below.
    return perLot * volume;
}

// ---------------------------------------------------------------- checks

DealResult DealerCore::CheckVolume(const Product& p, double volume) const
{
    // Written as a negated comparison so that NaN, for which each comparison is false, is refused
    // here.
    if (!(volume >= p.minVolume - kVolumeEpsilon) || volume > p.maxVolume + kVolumeEpsilon) return DealResult::kBadVolume;
    // 0.3 / 0.1 comes out slightly below 3, hence the tolerance around the nearest whole number.
    // Steps count from zero, not from the smallest volume.
    const double steps = volume / p.volumeStep;
    if (std::fabs(steps - std::round(steps)) > 1e-6) return DealResult::kBadVolume;
    return DealResult::kOk;
}

// SL below and TP above the reference for a buy (mirrored for a sell), at
// least the stop level away and at most the maximum stop distance.
DealResult DealerCore::CheckStops(const Product& p, uint8_t dir, double reference, double sl, double tp) const
{
    // Half a point of slack on both limits, as prices are not exact in binary. With a stop level
    // of 20 and a point of 0.00001, the least distance is 0.000195, so a stop exactly 20 points
    // away passes however its difference rounds.
    const double minDistance = p.stopLevel * p.point() - p.point() / 2;
    const double maxDistance = p.maxStop * p.point() + p.point() / 2;
    // Zero stands for no stop and is allowed; the finite tests are needed because NaN passes the
    // comparisons with 0.
    if (sl < 0 || tp < 0 || !std::isfinite(sl) || !std::isfinite(tp)) return DealResult::kBadStops;
    if (sl > 0) {
        const double distance = (reference - sl) * Sign(dir);
        // With a stop level of 0 the least distance is negative, so the test for 0 is what keeps a
        // stop off the wrong side of the reference.
        if (distance < minDistance || distance <= 0 || distance > maxDistance) return DealResult::kBadStops;
    }
    if (tp > 0) {
        const double distance = (tp - reference) * Sign(dir);
        if (distance < minDistance || distance <= 0 || distance > maxDistance) return DealResult::kBadStops;
    }
    return DealResult::kOk;
}

// Turns stops given as distances into prices around the opening price. For a buy at 1.10000 with a
// point of 0.00001, 100 loss points give 1.09900 and 200 win points 1.10200; a sell is mirrored. A
// distance of 0 leaves that stop out.
void DealerCore::StopsFromPoints(const OrderRequest& r, const Product& p, double price, double* sl, double* tp)
{
    *sl = r.stopLoss;
    *tp = r.takeProfit;
    if (!r.stopsInPoints) return;
    const double s = Sign(r.dir);
    *sl = r.lossPoints ? RoundToDigits(price - s * r.lossPoints * p.point(), p.digits) : 0;
    *tp = r.winPoints ? RoundToDigits(price + s * r.winPoints * p.point(), p.digits) : 0;
}

// The profit from an opening price of 0 is the full value of the trade, so this bounds the
// contract's worth at that price and not just a likely gain.
bool DealerCore::ValueFits(const Product& p, uint8_t dir, double volume, double price, int64_t now) const
{
    return std::isfinite(price) && MoneyFits(ProfitInAccountCurrency(p, dir, volume, 0, price, now));
}

// Tests both the profit and the balance it would lead to, since two amounts within the limit can
// exceed it together.
bool DealerCore::CloseFits(const DealerAccount& a, const DealerPosition& pos, double volume, int64_t now) const
{
    const Product* p = table_.Find(pos.symbol);
    if (!p) return true;  // closes at its open price, no profit
    const double price = ClosingPrice(*p, pos.dir, now);
    const double profit = ProfitInAccountCurrency(*p, pos.dir, volume, pos.openPrice, price, now);
    return std::isfinite(price) && MoneyFits(profit) && MoneyFits(a.balance + profit);
}

// The order of the tests decides which reason the client hears when several apply. p may be null;
// after kOk it is not, and SubmitOrder relies on that.
DealResult DealerCore::CheckCanOpen(const DealerAccount& a, const Product* p, int64_t now) const
{
    if (!a.enabled) return DealResult::kAccountDisabled;
    if (!p || prices_.IsWithdrawn(p->code)) return DealResult::kUnknownProduct;
    if (a.closeOnly) return DealResult::kAccountCloseOnly;
    if (p->tradeState == kTradeStateCloseOnly) return DealResult::kCloseOnly;
    if (p->tradeState != kTradeStateFull) return DealResult::kTradeDisabled;
    if (!table_.IsOpen(*p, now)) return DealResult::kMarketClosed;
    return DealResult::kOk;
}

// ---------------------------------------------------------------- actions

DealerEvents DealerCore::SubmitOrder(const OrderRequest& r)
{
    std::lock_guard lock(mutex_);
    auto it = accounts_.find(r.accountId);
    if (!open_ || it == accounts_.end())
        return Fail(r.requestCode, r.accountId, r.requestId, 0, DealResult::kBadRequest);
    // A close needs no direction, because it is taken from the position.
    if (r.dir != kBuy && r.dir != kSell && r.type != kOrderClose)
        return Fail(r.requestCode, r.accountId, r.requestId, 0, DealResult::kBadRequest);
    // NaN would slip through later comparisons such as price > 0, so it is stopped before any of
    // them.
    if (!std::isfinite(r.price) || !std::isfinite(r.volume))
        return Fail(r.requestCode, r.accountId, r.requestId, 0, DealResult::kBadRequest);
    if (const int32_t refusal = faults_.refuseOrdersWith; refusal != 0)
        return Fail(r.requestCode, r.accountId, r.requestId, 0, static_cast<DealResult>(refusal));
    switch (r.type) {
    case kOrderMarket:
    case kOrderLimit:
    case kOrderStop: {
        const Product* p = table_.Find(r.symbol);
        const DealResult can = CheckCanOpen(it->second, p, Now());
        if (can != DealResult::kOk) return Fail(r.requestCode, r.accountId, r.requestId, 0, can);
        if (const DealResult v = CheckVolume(*p, r.volume); v != DealResult::kOk)
            return Fail(r.requestCode, r.accountId, r.requestId, 0, v);
        // Both branches rely on the product and volume checks above and do not repeat them.
        return r.type == kOrderMarket ? OpenMarket(r, it->second, *p) : PlacePending(r, it->second, *p);
    }
    case kOrderClose:
        return ClosePosition(r, it->second);
    default:
        return Fail(r.requestCode, r.accountId, r.requestId, 0, DealResult::kBadRequest);
    }
}

// Opens a position at the current price in two stages: first the checks, which change nothing,
// then the order, position and deal together. The account is a reference into accounts_, so the
// new deal's id lands in the live record.
DealerEvents DealerCore::OpenMarket(const OrderRequest& r, DealerAccount& a, const Product& p)
{
    Trade trade;
    trade.now = Now();
    const double price = OpeningPrice(p, r.dir, trade.now);
    if (!ValueFits(p, r.dir, r.volume, price, trade.now))
        return Fail(r.requestCode, a.id, r.requestId, 0, DealResult::kBadPrice);
    const uint16_t range = r.range ? r.range : p.range;
    // A price of 0 means that any price will do. With a range of 10 points of 0.00001 and a wanted
    // price of 1.10000, 1.10010 is accepted and 1.10011 is a requote, which carries the new price
    // as its comment. The half point absorbs rounding.
    if (r.price > 0 && std::fabs(price - r.price) > range * p.point() + p.point() / 2)
        return Fail(r.requestCode, a.id, r.requestId, 0, DealResult::kRequote, std::to_string(price));
    // Stops trigger on the closing side, so their distance is measured from there, while distances
    // given in points count from the opening price.
    const double closeRef = ClosingPrice(p, r.dir, trade.now);
    double stopLoss = 0, takeProfit = 0;
    StopsFromPoints(r, p, price, &stopLoss, &takeProfit);
    if (const DealResult s = CheckStops(p, r.dir, closeRef, stopLoss, takeProfit); s != DealResult::kOk)
        return Fail(r.requestCode, a.id, r.requestId, 0, s);
    const double margin = MarginFor(p, r.volume, trade.now);
    // The margins of the open positions are already taken off in freeMargin, so only the new one
    // is compared.
    if (StateOf(a, trade.now).freeMargin < margin) return Fail(r.requestCode, a.id, r.requestId, 0, DealResult::kNoMoney);

    DealerOrder order;
    // Numbers are drawn only after the last possible refusal, so refused requests use none up.
    order.id = NextId(trade, "order");
    order.accountId = a.id;
    order.positionId = NextId(trade, "position");
    order.dir = r.dir;
    order.type = kOrderMarket;
    order.status = kOrderFilled;
    order.symbol = p.market;
    order.volume = r.volume;
    order.price = price;
    order.stopLoss = stopLoss;
    order.takeProfit = takeProfit;
    order.time = trade.now;
    order.range = range;
    order.requestId = r.requestId;
    order.comment = r.comment;

    DealerPosition pos;
    pos.id = order.positionId;
    pos.accountId = a.id;
    pos.orderId = order.id;
    pos.dir = r.dir;
    pos.symbol = p.market;
    pos.volume = r.volume;
    pos.openPrice = price;
    pos.stopLoss = stopLoss;
    pos.takeProfit = takeProfit;
    pos.margin = margin;
    // On an open position closeTime holds the time of the latest change; new stops and swaps move
    // it as well.
    pos.openTime = pos.closeTime = trade.now;
    pos.comment = r.comment;

    DealerDeal deal;
    deal.id = NextId(trade, "deal");
    deal.accountId = a.id;
    deal.positionId = pos.id;
    deal.orderId = order.id;
    deal.dir = r.dir;
    deal.reason = kReasonMarketOpen;
    deal.symbol = p.market;
    deal.volume = r.volume;
    deal.price = price;
    // Opening moves no money; gain or loss reaches the balance with the close.
    deal.balanceBefore = deal.balanceAfter = a.balance;
    deal.time = trade.now;
    a.lastDealId = deal.id;

    // Has to come before the events: the account event calls StateOf, which must already count the
    // new margin.
    positions_[pos.id] = pos;
    deals_[a.id].push_back(deal);
    trade.changes.orders.push_back(order);
    trade.changes.positions.push_back(pos);
    trade.changes.deals.push_back(deal);
    trade.changes.accounts.push_back(a);
    const uint32_t seq = r.requestId;
    trade.Add(kEventOrderAdded, a.id, seq, [&](DealerEvent& e) { e.order = order; });
    trade.Add(kEventPositionAdded, a.id, seq, [&](DealerEvent& e) { e.position = pos; });
    trade.Add(kEventDealAdded, a.id, seq, [&](DealerEvent& e) { e.deal = deal; });
    trade.Add(kEventAccountUpdated, a.id, seq, [&](DealerEvent& e) { e.account = StateOf(a, trade.now); });
    return Finish(trade);
}

DealerEvents DealerCore::PlacePending(const OrderRequest& r, DealerAccount& a, const Product& p)
{
    const int64_t now = Now();
    const double market = OpeningPrice(p, r.dir, now);
    // Sign makes one test serve both directions. A buy limit at 1.0950 with the ask at 1.1000
    // gives -0.0050, and a sell limit at 1.1050 with the bid at 1.1000 gives -0.0050 as well;
    // stops come out positive.
    const double gap = (r.price - market) * Sign(r.dir);  // above the market for a buy
    const double minGap = p.stopLevel * p.point() - p.point() / 2;
    // A buy limit waits below the market, a buy stop above it; mirrored for a sell.
    const bool placeable = r.price > 0 && (r.type == kOrderLimit ? -gap >= minGap && gap < 0 : gap >= minGap && gap > 0);
    if (!placeable || !ValueFits(p, r.dir, r.volume, market, now) || !ValueFits(p, r.dir, r.volume, r.price, now))
        return Fail(r.requestCode, a.id, r.requestId, 0, DealResult::kBadPrice);
    double stopLoss = 0, takeProfit = 0;
    StopsFromPoints(r, p, r.price, &stopLoss, &takeProfit);
    // The position will open near the order's price, so the stops are measured from that and not
    // from today's market.
    if (const DealResult s = CheckStops(p, r.dir, r.price, stopLoss, takeProfit); s != DealResult::kOk)
        return Fail(r.requestCode, a.id, r.requestId, 0, s);
    // Only tested, not set aside: a waiting order holds no margin, and FillPending tests again
    // when it is reached.
    if (StateOf(a, now).freeMargin < MarginFor(p, r.volume, now))
        return Fail(r.requestCode, a.id, r.requestId, 0, DealResult::kNoMoney);
    Trade trade;
    trade.now = now;
    DealerOrder order;
    order.id = NextId(trade, "order");
    order.accountId = a.id;
    order.dir = r.dir;
    order.type = r.type;
    order.status = kOrderWorking;
    order.symbol = p.market;
    order.volume = r.volume;
    order.price = RoundToDigits(r.price, p.digits);
    order.stopLoss = stopLoss;
    order.takeProfit = takeProfit;
    order.time = now;
    order.range = r.range ? r.range : p.range;
    order.requestId = r.requestId;
    order.comment = r.comment;
    // Puts the order in the trigger list as well, where RunTriggers finds it from the next run on.
    SetWorkingOrder(order);
    trade.changes.orders.push_back(order);
    trade.Add(kEventOrderAdded, a.id, r.requestId, [&](DealerEvent& e) { e.order = order; });
    return Finish(trade);
}

// Closes a position fully or in part: books the profit, updates or removes the position and adds
// deal, records and events to the trade. pos must be the caller's own copy, because the entry in
// positions_ is erased here and pos is still used afterwards. Returns false with nothing changed
// when the money would not fit.
bool DealerCore::CloseInto(Trade& trade, DealerAccount& a, DealerPosition& pos, double volume, uint8_t reason,
                           uint32_t orderId, uint32_t seq, int64_t now)
{
    if (!CloseFits(a, pos, volume, now)) return false;
    const Product* p = table_.Find(pos.symbol);
    const double price = p ? ClosingPrice(*p, pos.dir, now) : pos.openPrice;
    // A volume within the slack of the full one counts as a full close, so no tiny remainder stays
    // open.
    const bool partial = volume < pos.volume - kVolumeEpsilon;
    const double profit = p ? ProfitInAccountCurrency(*p, pos.dir, volume, pos.openPrice, price, now) : 0;

    DealerDeal deal;
    deal.id = NextId(trade, "deal");
    deal.accountId = a.id;
    deal.positionId = pos.id;
    deal.orderId = orderId;
    // The closing deal trades the other way: a buy is closed by a sell.
    deal.dir = IsBuy(pos.dir) ? uint8_t{kSell} : uint8_t{kBuy};
    // Only a close by the client gets the partial reason; other reasons are kept as given.
    deal.reason = partial && reason == kReasonMarketClose ? uint8_t{kReasonPartialClose} : reason;
    deal.symbol = pos.symbol;
    deal.volume = volume;
    deal.price = price;
    deal.profit = profit;
    deal.swap = partial ? 0 : pos.swap;  // swaps were charged nightly; shown with the close
    deal.balanceBefore = a.balance;
    // Rounded to cents at each booking, so that errors of binary sums do not build up.
    a.balance = std::round((a.balance + profit) * 100.0) / 100.0;
    deal.balanceAfter = a.balance;
    deal.time = now;
    a.lastDealId = deal.id;

    // Must be taken before pos.volume changes. Closing 0.4 of 1.0 lot with margin 1000 gives a
    // share of 0.4 and leaves 600 margin and 0.6 lot.
    const double share = volume / pos.volume;
    pos.margin = partial ? pos.margin * (1 - share) : 0;
    // The remainder is rounded to eight decimals, or repeated partial closes would leave volumes
    // such as 0.30000000000000004. A full close keeps the volume, so that the record shows what
    // was closed.
    pos.volume = partial ? std::round((pos.volume - volume) * 1e8) / 1e8 : pos.volume;
    pos.closeTime = now;
    pos.closePrice = price;
    if (partial) {
        pos.status = kPositionOpen;
        positions_[pos.id] = pos;
    } else {
        pos.status = kPositionClosed;
        pos.profit = profit;
        // Erased before the account event below, so that StateOf does not count the closed
        // position beside the balance that now holds its profit.
        positions_.erase(pos.id);
    }
    deals_[a.id].push_back(deal);
    trade.changes.positions.push_back(pos);
    trade.changes.deals.push_back(deal);
    trade.changes.accounts.push_back(a);
    DealerPosition shown = pos;
    trade.Add(kEventPositionUpdated, a.id, seq, [&](DealerEvent& e) { e.position = shown; });
    trade.Add(kEventDealAdded, a.id, seq, [&](DealerEvent& e) { e.deal = deal; });
    trade.Add(kEventAccountUpdated, a.id, seq, [&](DealerEvent& e) { e.account = StateOf(a, now); });
    return true;
}

DealerEvents DealerCore::ClosePosition(const OrderRequest& r, DealerAccount& a)
{
    auto it = positions_.find(r.positionId);
    // A position of another account gets the same answer as one that does not exist.
    if (it == positions_.end() || it->second.accountId != a.id)
        return Fail(r.requestCode, a.id, r.requestId, r.positionId, DealResult::kUnknownPosition);
    // A copy, as CloseInto erases the entry this iterator points to.
    DealerPosition pos = it->second;
    const Product* p = table_.Find(pos.symbol);
    const int64_t now = Now();
    if (!a.enabled) return Fail(r.requestCode, a.id, r.requestId, pos.id, DealResult::kAccountDisabled);
    if (!p || !table_.IsOpen(*p, now)) return Fail(r.requestCode, a.id, r.requestId, pos.id, DealResult::kMarketClosed);
    // A volume of 0 or less asks for the whole position.
    const double volume = r.volume > 0 ? r.volume : pos.volume;
    // Only a partial close has to meet the product's volume rules. A full one skips them, so a
    // remainder below the smallest volume can still be closed.
    if (volume > pos.volume + kVolumeEpsilon ||
        (volume < pos.volume - kVolumeEpsilon && CheckVolume(*p, volume) != DealResult::kOk))
        return Fail(r.requestCode, a.id, r.requestId, pos.id, DealResult::kBadVolume);
    const double price = ClosingPrice(*p, pos.dir, now);
    const uint16_t range = r.range ? r.range : p->range;
    if (r.price > 0 && std::fabs(price - r.price) > range * p->point() + p->point() / 2)
        return Fail(r.requestCode, a.id, r.requestId, pos.id, DealResult::kRequote, std::to_string(price));
    // The same test as in CloseInto, with the same volume and time, so that call cannot refuse
    // after the order is already in the trade.
    if (!CloseFits(a, pos, std::min(volume, pos.volume), now))
        return Fail(r.requestCode, a.id, r.requestId, pos.id, DealResult::kBadPrice);

    Trade trade;
    trade.now = now;
    DealerOrder order;
    order.id = NextId(trade, "order");
    order.accountId = a.id;
    order.positionId = pos.id;
    order.dir = IsBuy(pos.dir) ? uint8_t{kSell} : uint8_t{kBuy};
    order.type = kOrderClose;
    order.status = kOrderFilled;
    order.symbol = pos.symbol;
    order.volume = std::min(volume, pos.volume);
    order.price = price;
    order.time = now;
    order.range = range;
    order.requestId = r.requestId;
    order.comment = r.comment;
    trade.changes.orders.push_back(order);
    trade.Add(kEventOrderAdded, a.id, r.requestId, [&](DealerEvent& e) { e.order = order; });
    CloseInto(trade, a, pos, order.volume, kReasonMarketClose, order.id, r.requestId, now);
    return Finish(trade);
}

DealerEvents DealerCore::ModifyOrder(uint32_t accountId, uint32_t requestId, uint32_t orderId, double price,
                                     double stopLoss, double takeProfit)
{
    std::lock_guard lock(mutex_);
    // Refusals name this code too, so the client can tell which kind of request failed.
    constexpr uint16_t kCode = kEventOrderUpdated;
    auto it = orders_.find(orderId);
    if (!open_ || it == orders_.end() || it->second.accountId != accountId)
        return Fail(kCode, accountId, requestId, orderId, DealResult::kUnknownOrder);
    const auto acc = accounts_.find(accountId);
    if (acc == accounts_.end() || !acc->second.enabled)
        return Fail(kCode, accountId, requestId, orderId, DealResult::kAccountDisabled);
    // Changes are made on a copy, so a refusal further down leaves the working order as it was.
    DealerOrder order = it->second;
    const Product* p = table_.Find(order.symbol);
    const int64_t now = Now();
    if (!p || !table_.IsOpen(*p, now)) return Fail(kCode, accountId, requestId, orderId, DealResult::kMarketClosed);
    // A price of 0 or less keeps the present one, for a change of the stops alone.
    const double newPrice = price > 0 ? price : order.price;
    // The new price has to stay on its own side of the market: negative for a limit, positive for
    // a stop, as in PlacePending. On the other side the order would be due at once.
    const double gap = (newPrice - OpeningPrice(*p, order.dir, now)) * Sign(order.dir);
    if (!std::isfinite(newPrice) || (order.type == kOrderLimit ? gap >= 0 : gap <= 0))
        return Fail(kCode, accountId, requestId, orderId, DealResult::kBadPrice);
    if (const DealResult s = CheckStops(*p, order.dir, newPrice, stopLoss, takeProfit); s != DealResult::kOk)
        return Fail(kCode, accountId, requestId, orderId, s);
    Trade trade;
    trade.now = now;
    order.price = RoundToDigits(newPrice, p->digits);
    order.stopLoss = stopLoss;
    order.takeProfit = takeProfit;
    // Still a working order: it stays in orders_ and goes on being watched.
    order.status = kOrderModified;
    order.requestId = requestId;
    // Replaces the trigger as well; otherwise the order would still fill at its old price.
    SetWorkingOrder(order);
    trade.changes.orders.push_back(order);
    trade.Add(kEventOrderUpdated, accountId, requestId, [&](DealerEvent& e) { e.order = order; });
    return Finish(trade);
}

// Takes an order back even when the market is closed or the account disabled, as neither is
// tested.
DealerEvents DealerCore::CancelOrder(uint32_t accountId, uint32_t requestId, uint32_t orderId)
{
    std::lock_guard lock(mutex_);
    auto it = orders_.find(orderId);
    if (!open_ || it == orders_.end() || it->second.accountId != accountId)
        return Fail(kEventOrderCancelled, accountId, requestId, orderId, DealResult::kUnknownOrder);
    Trade trade;
    trade.now = Now();
    // Copied first, because RemoveWorkingOrder erases the entry that it points to.
    DealerOrder order = it->second;
    order.status = kOrderCancelled;
    order.cancelTime = trade.now;
    RemoveWorkingOrder(orderId);
    trade.changes.orders.push_back(order);
    trade.Add(kEventOrderCancelled, accountId, requestId, [&](DealerEvent& e) {
        e.order = order;
        e.result = DealResult::kOk;
    });
    return Finish(trade);
}

DealerEvents DealerCore::UpdatePositionStops(uint32_t accountId, uint32_t requestId, uint32_t positionId,
                                             double stopLoss, double takeProfit)
{
    std::lock_guard lock(mutex_);
    constexpr uint16_t kCode = kEventPositionUpdated;
    auto it = positions_.find(positionId);
    if (!open_ || it == positions_.end() || it->second.accountId != accountId)
        return Fail(kCode, accountId, requestId, positionId, DealResult::kUnknownPosition);
    DealerPosition pos = it->second;
    const Product* p = table_.Find(pos.symbol);
    const int64_t now = Now();
    if (!p || !table_.IsOpen(*p, now)) return Fail(kCode, accountId, requestId, positionId, DealResult::kMarketClosed);
    // Measured from the price the position would close at now, so a new stop cannot trigger at the
    // moment it is set.
    if (const DealResult s = CheckStops(*p, pos.dir, ClosingPrice(*p, pos.dir, now), stopLoss, takeProfit);
        s != DealResult::kOk)
        return Fail(kCode, accountId, requestId, positionId, s);
    Trade trade;
    trade.now = now;
    pos.stopLoss = stopLoss;
    pos.takeProfit = takeProfit;
    pos.closeTime = now;
    it->second = pos;
    trade.changes.positions.push_back(pos);
    // Worked out after the record went into the change set: the floating profit is for the event
    // only and is not stored.
    pos.profit = FloatingProfit(pos, now);
    trade.Add(kEventPositionUpdated, accountId, requestId, [&](DealerEvent& e) { e.position = pos; });
    // The request gets a second event as its plain answer, beside the one showing the position.
    trade.Add(kEventSimpleResponse, accountId, requestId, [&](DealerEvent& e) {
        e.answeredCode = kCode;
        e.answeredId = positionId;
        e.result = DealResult::kOk;
    });
    return Finish(trade);
}

// ---------------------------------------------------------------- triggers

void DealerCore::FillPending(Trade& trade, DealerOrder& order, int64_t now)
{
    DealerAccount& a = accounts_[order.accountId];
    const Product* p = table_.Find(order.symbol);
    const double margin = MarginFor(*p, order.volume, now);
    const bool finite = ValueFits(*p, order.dir, order.volume, OpeningPrice(*p, order.dir, now), now);
    if (!a.enabled || !finite || StateOf(a, now).freeMargin < margin) {
        // A rejected order leaves the book for good; it is not tried again at the next price.
        order.status = kOrderRejected;
        order.cancelTime = now;
        order.comment = !a.enabled ? "account disabled" : !finite ? "price out of range" : "not enough margin";
        RemoveWorkingOrder(order.id);
        trade.changes.orders.push_back(order);
        trade.Add(kEventOrderUpdated, a.id, 0, [&](DealerEvent& e) { e.order = order; });
        return;
    }
    // Fills at the current quote, not at the order's price: a buy stop at 1.1000 first seen due at
    // an ask of 1.1007 opens at 1.1007.
    const double price = OpeningPrice(*p, order.dir, now);
    order.status = kOrderFilled;
    order.positionId = NextId(trade, "position");
    RemoveWorkingOrder(order.id);

    DealerPosition pos;
    pos.id = order.positionId;
    pos.accountId = a.id;
    pos.orderId = order.id;
    pos.dir = order.dir;
    pos.symbol = order.symbol;
    pos.volume = order.volume;
    pos.openPrice = price;
    // The stops are taken over without a new check; RunTriggers looks at stops after the fills, so
    // one already passed closes the position in the same run.
    pos.stopLoss = order.stopLoss;
    pos.takeProfit = order.takeProfit;
    pos.margin = margin;
    pos.openTime = pos.closeTime = now;
    pos.comment = order.comment;

    DealerDeal deal;
    deal.id = NextId(trade, "deal");
    deal.accountId = a.id;
    deal.positionId = pos.id;
    deal.orderId = order.id;
    deal.dir = order.dir;
    deal.reason = order.type == kOrderLimit ? kReasonLimitFilled : kReasonStopFilled;
    deal.symbol = order.symbol;
    deal.volume = order.volume;
    deal.price = price;
    deal.balanceBefore = deal.balanceAfter = a.balance;
    deal.time = now;
    a.lastDealId = deal.id;

    positions_[pos.id] = pos;
    deals_[a.id].push_back(deal);
    trade.changes.orders.push_back(order);
    trade.changes.positions.push_back(pos);
    trade.changes.deals.push_back(deal);
    trade.changes.accounts.push_back(a);
    trade.Add(kEventOrderUpdated, a.id, 0, [&](DealerEvent& e) { e.order = order; });
    trade.Add(kEventPositionAdded, a.id, 0, [&](DealerEvent& e) { e.position = pos; });
    trade.Add(kEventDealAdded, a.id, 0, [&](DealerEvent& e) { e.deal = deal; });
    trade.Add(kEventAccountUpdated, a.id, 0, [&](DealerEvent& e) { e.account = StateOf(a, now); });
}

// Keeps orders_ and the trigger list of the symbol in step, for new and changed orders alike.
// Changing orders_ alone would leave RunTriggers working with an old price.
void DealerCore::SetWorkingOrder(const DealerOrder& order)
{
    orders_[order.id] = order;
    std::vector<PendingTrigger>& list = triggersBySymbol_[order.symbol];
    const PendingTrigger t{order.id, order.type, order.dir, order.price};
    for (PendingTrigger& existing : list) {
        // Replaced in place, as a second trigger with the same id would make the order due twice.
        if (existing.id == order.id) {
            existing = t;
            return;
        }
    }
    list.push_back(t);
}

void DealerCore::RemoveWorkingOrder(uint32_t id)
{
    auto it = orders_.find(id);
    if (it == orders_.end()) return;
    // The symbol is read from the order, so the list has to be cleaned before the order is erased.
    // An emptied list stays in the map, and RunTriggers skips it.
    std::vector<PendingTrigger>& list = triggersBySymbol_[it->second.symbol];
    list.erase(std::remove_if(list.begin(), list.end(), [id](const PendingTrigger& t) { return t.id == id; }),
               list.end());
    orders_.erase(it);
}

// Only reports the ids that are due; filling them changes the very list walked here, so the caller
// does that afterwards.
std::vector<uint32_t> DealerCore::DueOrders(const Product& p, const Quote& q) const
{
    std::vector<uint32_t> due;
    auto it = triggersBySymbol_.find(p.market);
    if (it == triggersBySymbol_.end()) return due;
    // A buy fills at the buy price: a limit at or below its price, a stop at
    // or above it; a sell mirrored on the sell price.
    for (const PendingTrigger& t : it->second) {
        const bool buy = t.dir == kBuy;
        const double price = buy ? q.ask : q.bid;
        // A sell limit at 1.1050 is due from a bid of 1.1050 up, a sell stop at 1.0950 from a bid
        // of 1.0950 down.
        const bool reached = t.type == kOrderLimit ? (buy ? price <= t.price : price >= t.price)
                                                   : (buy ? price >= t.price : price <= t.price);
        if (reached) due.push_back(t.id);
    }
    return due;
}

// Shifts the time so that a rollover falls on a multiple of 86400. At 480 minutes east the offset
// is 28800 - 21600 = 7200; t = 0 gives day 1 and 86400 - 7200 = 79200, which is 22:00 UTC or 06:00
// local. A time exactly on a rollover gives the following one.
int64_t DealerCore::NextRolloverAfter(int64_t t) const
{
    // The trading day ends at 06:00 in the table's time zone.
    const int64_t offset = table_.timeZoneMinutes() * 60 - 6 * 3600;
    const int64_t local = t + offset;
    // Division in C++ rounds towards zero, so negative times are shifted to round down: -1 belongs
    // to day -1, not 0.
    const int64_t day = (local >= 0 ? local / 86400 : (local - 86399) / 86400) + 1;
    return day * 86400 - offset;
}

// Charges or credits the swap of the past night on the open positions, then announces the
// settlement. at is the planned rollover time, so a late run still picks the right weekday.
void DealerCore::Rollover(Trade& trade, int64_t at)
{
    const int64_t local = at + table_.timeZoneMinutes() * 60;
    // Day 0, 1 January 1970, was a Thursday; adding 4 makes Sunday 0 and Saturday 6.
    const int weekday = static_cast<int>(((local >= 0 ? local / 86400 : (local - 86399) / 86400) + 4) % 7);
    // The morning's rollover settles the night that began the evening before.
    const int nightWeekday = (weekday + 6) % 7;
    for (auto& [id, pos] : positions_) {
        const Product* p = table_.Find(pos.symbol);
        const int nights = p ? SwapNights(*p, nightWeekday) : 0;
        // Also covers a product missing from the table, so p is not null below.
        if (nights == 0)
            continue;
        // The rate is per lot and night and counts as account currency: -2.5 on 0.4 lot for 3
        // nights is -3.00.
        const double swap = std::round((IsBuy(pos.dir) ? p->swapBuy : p->swapSell) * pos.volume * nights * 100.0) / 100.0;
        if (swap == 0) continue;
        DealerAccount& a = accounts_[pos.accountId];
        pos.swap += swap;
        pos.closeTime = at;
        a.balance = std::round((a.balance + swap) * 100.0) / 100.0;
        // Charges grow by what the account pays, so a swap of -3.00 adds 3.00 and a credit lowers
        // them.
        a.charges -= swap;
        trade.changes.positions.push_back(pos);
        trade.changes.accounts.push_back(a);
        DealerPosition shown = pos;
        trade.Add(kEventPositionUpdated, a.id, 0, [&](DealerEvent& e) { e.position = shown; });
    }
    // Sent after all swaps are booked. StateOf reads the live account and not the copy in the
    // list, so each event shows the final balance.
    for (const DealerAccount& a : trade.changes.accounts) {
        trade.Add(kEventAccountUpdated, a.id, 0, [&](DealerEvent& e) { e.account = StateOf(accounts_[a.id], at); });
    }
    trade.Add(kEventSettlement, 0, 0, [&](DealerEvent& e) {
        e.time = at;
        e.weekend = weekday == 6;  // the morning after Friday's session
    });
}

// Does the timed work in a fixed order: rollover, fills, expiry, stops, stop-out. Each step sees
// what the one before changed, so an order filled in this run already counts for the margin level
// at its end. The steps gather ids first and act afterwards, because acting alters the maps being
// walked.
DealerEvents DealerCore::RunTriggers()
{
    std::lock_guard lock(mutex_);
    if (!open_) return {};
    Trade trade;
    const int64_t now = trade.now = Now();

    // Nightly rollover, once per trading day.
    int64_t& next = counters_["next_rollover"];
    // The first run only sets the time; there is no earlier night to settle.
    if (next == 0) {
        next = NextRolloverAfter(now);
        trade.changes.counters["next_rollover"] = next;
    } else if (now >= next) {
        // Settles for the planned time, not for now. However many rollovers went by, one is run
        // and the next is set after now.
        Rollover(trade, next);
        next = NextRolloverAfter(now);
        // Stored in the same transaction as the swaps, so a restart can neither charge the same
        // night again nor lose it.
        trade.changes.counters["next_rollover"] = next;
    }

    // Pending orders on the current prices, one quote per product.
    std::vector<uint32_t> due;
    for (const auto& [symbol, triggers] : triggersBySymbol_) {
        const Product* p = table_.Find(symbol);
        // Nothing fills while the market is closed; the order waits for the first price after it
        // opens.
        if (!p || triggers.empty() || !table_.IsOpen(*p, now)) continue;
        const std::vector<uint32_t> reached = DueOrders(*p, prices_.QuoteAt(*p, now));
        due.insert(due.end(), reached.begin(), reached.end());
    }
    for (uint32_t id : due) {
        DealerOrder order = orders_[id];
        FillPending(trade, order, now);
    }

    // Contracts at their end: positions settle at the last price, orders go.
    std::vector<uint32_t> expiredPositions, expiredOrders;
    for (const auto& [id, pos] : positions_) {
        const Product* p = table_.Find(pos.symbol);
        // Only products of this type end. The market need not be open, as the end may lie outside
        // trading hours.
        if (p && p->symbolType == 2 && now >= p->endTime) expiredPositions.push_back(id);
    }
    for (const auto& [id, o] : orders_) {
        const Product* p = table_.Find(o.symbol);
        if (p && p->symbolType == 2 && now >= p->endTime) expiredOrders.push_back(id);
    }
    for (uint32_t id : expiredPositions) {
        DealerPosition pos = positions_[id];
        pos.comment = "contract expired";
        // Order and request are 0, as no client asked for this. If CloseInto refuses, the position
        // stays and is tried again in the next run.
        CloseInto(trade, accounts_[pos.accountId], pos, pos.volume, kReasonStopOut, 0, 0, now);
    }
    for (uint32_t id : expiredOrders) {
        DealerOrder order = orders_[id];
        order.status = kOrderCancelled;
        order.cancelTime = now;
        order.comment = "contract expired";
        RemoveWorkingOrder(id);
        trade.changes.orders.push_back(order);
        trade.Add(kEventOrderCancelled, order.accountId, 0, [&](DealerEvent& e) { e.order = order; });
    }

    // Stop-loss and take-profit.
    std::vector<std::pair<uint32_t, uint8_t>> hits;
    for (const auto& [id, pos] : positions_) {
        const Product* p = table_.Find(pos.symbol);
        if (!p || !table_.IsOpen(*p, now)) continue;
        const double price = ClosingPrice(*p, pos.dir, now);
        const double s = Sign(pos.dir);
        // The stop-loss is tested first and wins if both are reached. A buy with a stop at 1.0900
        // and a bid of 1.0895 gives -0.0005 and is hit; the close then takes the current price,
        // not the stop's.
        if (pos.stopLoss > 0 && (price - pos.stopLoss) * s <= 0) hits.emplace_back(id, kReasonStopLoss);
        else if (pos.takeProfit > 0 && (price - pos.takeProfit) * s >= 0) hits.emplace_back(id, kReasonTakeProfit);
    }
    for (const auto& [id, reason] : hits) {
        DealerPosition pos = positions_[id];
        CloseInto(trade, accounts_[pos.accountId], pos, pos.volume, reason, 0, 0, now);
    }

    // Stop-out: close the worst position while the margin level is below the line.
    for (auto& [accountId, a] : accounts_) {
        // The limit only makes sure the loop ends; normally one of the breaks does.
        for (int guard = 0; guard < 1000; ++guard) {
            // Taken anew each time, as a close frees margin while equity stays about the same.
            // With equity 600 and margin 1500 the level is 40; closing a position that holds 1000
            // leaves 600 / 500, or 120, and a line of 50 is no longer crossed.
            const DealerAccountState s = StateOf(a, now);
            if (s.margin <= 0 || s.marginLevel >= table_.group().stopOutLevel) break;
            const DealerPosition* worst = nullptr;
            double worstProfit = 0;
            for (const auto& [id, pos] : positions_) {
                if (pos.accountId != accountId) continue;
                const Product* p = table_.Find(pos.symbol);
                // Positions that cannot be closed now are passed over, or the loop would pick the
                // same one again and free nothing.
                if (!p || !table_.IsOpen(*p, now) || !CloseFits(a, pos, pos.volume, now)) continue;
                const double profit = FloatingProfit(pos, now);
                if (!worst || profit < worstProfit) {
                    worst = &pos;
                    worstProfit = profit;
                }
            }
            if (!worst) break;
            // Copied because worst points into positions_, where CloseInto erases the entry.
            DealerPosition pos = *worst;
            if (!CloseInto(trade, a, pos, pos.volume, kReasonStopOut, 0, 0, now)) break;
        }
    }
    // One commit for the whole run, so the disk holds either all of its steps or none.
    return Finish(trade);
}

// ---------------------------------------------------------------- admin

bool DealerCore::Deposit(uint32_t accountId, double amount, const std::string& comment)
{
    std::lock_guard lock(mutex_);
    auto it = accounts_.find(accountId);
    if (!open_ || it == accounts_.end() || !std::isfinite(amount) || amount == 0) return false;
    DealerAccount& a = it->second;
    // A negative amount takes money out, but not below a balance of zero.
    if (a.balance + amount < 0) return false;
    Trade trade;
    trade.now = Now();
    DealerDeal deal;
    deal.id = NextId(trade, "deal");
    deal.accountId = a.id;
    deal.reason = 0;  // a balance operation, not a trade
    deal.profit = amount;
    deal.balanceBefore = a.balance;
    a.balance = std::round((a.balance + amount) * 100.0) / 100.0;
    // Withdrawals lower this as well, so it holds the net sum paid in.
    a.deposits += amount;
    deal.balanceAfter = a.balance;
    deal.time = trade.now;
    deal.comment = comment;
    a.lastDealId = deal.id;
    deals_[a.id].push_back(deal);
    trade.changes.deals.push_back(deal);
    trade.changes.accounts.push_back(a);
    trade.Add(kEventDealAdded, a.id, 0, [&](DealerEvent& e) { e.deal = deal; });
    trade.Add(kEventAccountUpdated, a.id, 0, [&](DealerEvent& e) { e.account = StateOf(a, trade.now); });
    // Two events were added above, so an empty result can only mean that the commit failed.
    return !Finish(trade).empty();
}

// Applies a change to the live account under the lock, then stores it and tells the client. The
// function given must not wait for another thread that needs mutex_.
bool DealerCore::ChangeAccount(uint32_t accountId, const std::function<void(DealerAccount&)>& change)
{
    std::lock_guard lock(mutex_);
    auto it = accounts_.find(accountId);
    if (!open_ || it == accounts_.end()) return false;
    change(it->second);
    Trade trade;
    trade.now = Now();
    trade.changes.accounts.push_back(it->second);
    trade.Add(kEventAccountUpdated, accountId, 0, [&](DealerEvent& e) { e.account = StateOf(it->second, trade.now); });
    return !Finish(trade).empty();
}

bool DealerCore::SetAccountEnabled(uint32_t accountId, bool enabled)
{
    // A disabled account cannot log in, open or close; its pending orders are rejected when they
    // come due.
    return ChangeAccount(accountId, [enabled](DealerAccount& a) { a.enabled = enabled; });
}

bool DealerCore::SetAccountCloseOnly(uint32_t accountId, bool closeOnly)
{
    // CheckCanOpen then refuses new orders, while ClosePosition still works.
    return ChangeAccount(accountId, [closeOnly](DealerAccount& a) { a.closeOnly = closeOnly; });
}

bool DealerCore::SetPricePath(const std::string& code, std::vector<PricePoint> points)
{
    std::lock_guard lock(mutex_);
    const Product* p = table_.Find(code);
    if (!open_ || !p) return false;
    // A path leads the price somewhere a market can go: within a tenth to ten
    // times the walk's price, which no path moves (checked against the current
    // price, paths chained one on another would walk it anywhere).
    const double reference = prices_.ReferencePrice(*p, Now());
    // With a reference of 1.10 the points may lie from 0.11 to 11. One bad point refuses the whole
    // path before anything is changed.
    for (const PricePoint& pt : points)
        if (!std::isfinite(pt.price) || !(pt.price >= reference / 10) || !(pt.price <= reference * 10)) return false;
    if (!prices_.ContinuePricePath(*p, Now(), std::move(points))) return false;
    DealerChangeSet changes;
    // Stores the path as the price engine now holds it, which need not be the points just passed
    // in.
    changes.pricePaths[p->code] = prices_.PricePath(p->code);
    return store_.Commit(std::move(changes));
}

void DealerCore::SetTradeDelay(int seconds)
{
    std::lock_guard lock(mutex_);
    tradeDelay_ = std::clamp(seconds, 0, 255);
    // The copy in counters_ carries the same name that Open looks for at the next start.
    counters_["trade_delay"] = tradeDelay_;
    DealerChangeSet changes;
    changes.counters["trade_delay"] = tradeDelay_;
    store_.Commit(std::move(changes));
    if (sink_) {
        DealerEvent e;
        e.code = kEventTradeDelay;
        e.reason = static_cast<uint32_t>(tradeDelay_.load());
        sink_({e});
    }
}

bool DealerCore::WithdrawProduct(const std::string& code)
{
    std::lock_guard lock(mutex_);
    const Product* p = table_.Find(code);
    if (!open_ || !p || prices_.IsWithdrawn(p->code)) return false;
    // One counter per product, with the prefix that Open searches for.
    const std::string counter = kWithdrawnCounter + p->code;
    DealerChangeSet changes;
    changes.counters[counter] = 1;
    // Here the disk comes before the memory, so after a failed commit the product simply stays on
    // offer.
    if (!store_.Commit(std::move(changes))) return false;
    counters_[counter] = 1;
    prices_.Withdraw(p->code);
    DealerEvent e;
    e.code = kEventSymbolDeleted;
    e.symbolId = p->id;
    if (sink_) sink_({e});
    return true;
}

// Sends the event only; the account and its web tokens are left as they are.
void DealerCore::ForceLogout(uint32_t accountId, uint32_t reason)
{
    std::lock_guard lock(mutex_);
    DealerEvent e;
    e.code = kEventForcedLogout;
    e.accountId = accountId;
    e.reason = reason;
    if (sink_) sink_({e});
}

void DealerCore::DropConnections(uint32_t accountId)
{
    std::lock_guard lock(mutex_);
    DealerEvent e;
    e.code = kEventDrop;
    e.accountId = accountId;
    if (sink_) sink_({e});
}

// Only announces a settlement; no swap is booked and the next rollover is not moved.
void DealerCore::PushSettlement(bool weekend)
{
    std::lock_guard lock(mutex_);
    DealerEvent e;
    e.code = kEventSettlement;
    e.time = Now();
    e.weekend = weekend;
    if (sink_) sink_({e});
}

void DealerCore::PushNotice(const std::string& json)
{
    std::lock_guard lock(mutex_);
    DealerEvent e;
    e.code = kEventMessagePush;
    // Tells the receiver how to read the comment: 1 for a JSON notice, sent here without an
    // account, and 2 for the text to one account in PushMessage.
    e.reason = 1;
    e.comment = json;
    if (sink_) sink_({e});
}

void DealerCore::PushMessage(uint32_t accountId, const std::string& text)
{
    std::lock_guard lock(mutex_);
    DealerEvent e;
    e.code = kEventMessagePush;
    e.accountId = accountId;
    e.reason = 2;
    e.comment = text;
    if (sink_) sink_({e});
}

namespace {
// The maps and the database are keyed by this digest, so a copy of either does not give away a
// usable token.
QByteArray TokenDigest(const QByteArray& token) { return QCryptographicHash::hash(token, QCryptographicHash::Sha256); }
}  // namespace

// Makes a token and returns it this once; only its digest is kept. An empty result means no random
// bytes, a closed dealer or a failed write.
QByteArray DealerCore::IssueWebToken(uint32_t accountId)
{
    const QByteArray token = RandomHexSecret(32);
    if (token.isEmpty()) return {};
    std::lock_guard lock(mutex_);
    const int64_t now = Now();
    DealerChangeSet changes;
    const DealerWebToken entry{TokenDigest(token), accountId, now + kWebTokenSeconds};
    changes.webTokens.push_back(entry);
    // Each new token also clears out the expired ones, in the database here and in memory below,
    // so no separate clean-up is needed.
    changes.webTokensExpiredAt = now;
    if (!open_ || !store_.CommitUnsynced(std::move(changes))) return {};
    std::erase_if(webTokens_, [now](const auto& t) { return t.second.expires < now; });
    webTokens_[entry.hash] = {accountId, entry.expires};
    return token;
}

uint32_t DealerCore::WebTokenAccount(const QByteArray& token) const
{
    // The length limit keeps a huge input from being hashed at all.
    if (token.isEmpty() || token.size() > 256) return 0;
    std::lock_guard lock(mutex_);
    auto it = webTokens_.find(TokenDigest(token));
    return it != webTokens_.end() && it->second.expires >= Now() ? it->second.accountId : 0;
}

bool DealerCore::CheckWebToken(uint32_t accountId, const QByteArray& token) const
{
    // The test for 0 is needed because WebTokenAccount returns 0 for a bad token, which would
    // otherwise match account 0.
    return accountId != 0 && WebTokenAccount(token) == accountId;
}

DealResult DealerCore::ChangePassword(uint32_t accountId, const QByteArray& oldPassword, const QByteArray& newPassword)
{
    // Counted in bytes, not in characters.
    if (newPassword.size() < 6 || newPassword.size() > 64) return DealResult::kBadRequest;
    std::unique_lock lock(mutex_);
    auto it = accounts_.find(accountId);
    if (!open_ || it == accounts_.end()) return DealResult::kLoginFailed;
    // Kept to notice, after the slow part, whether someone else changed the password meanwhile.
    const QByteArray stored = it->second.passwordHash;
    lock.unlock();  // scrypt takes a while
    const bool ok = VerifyPassword(oldPassword, stored);
    const QByteArray hash = ok ? HashPassword(newPassword, options_.scryptCost) : QByteArray();
    lock.lock();
    // Looked up again, since the map may have changed while the lock was open.
    it = accounts_.find(accountId);
    // A change made meanwhile wins: the old password no longer proves anything.
    if (!ok || it == accounts_.end() || it->second.passwordHash != stored) return DealResult::kLoginFailed;
    if (hash.isEmpty()) return DealResult::kBadRequest;
    // Changes a copy, so after a failed commit the old password goes on working in memory as on
    // disk.
    DealerAccount changed = it->second;
    changed.passwordHash = hash;
    DealerChangeSet changes;
    changes.accounts.push_back(changed);
    // In the same transaction as the new hash, so no crash can leave the new password with the old
    // tokens still valid.
    changes.webTokensRevokedOf = accountId;
    if (!store_.Commit(std::move(changes))) return DealResult::kBadRequest;
    it->second = changed;
    // The key is the account number as text, the same that FindLoginLocked gives CheckLogin for a
    // known account.
    verified_.Forget(std::to_string(accountId));
    std::erase_if(webTokens_, [accountId](const auto& t) { return t.second.accountId == accountId; });
    // ForceLogout takes mutex_ itself, so it has to be released here.
    lock.unlock();
    ForceLogout(accountId, protocol::kForceLogoutByDealer);
    return DealResult::kOk;
}

}  // namespace dealer
