#pragma once
// The dealing core of the demo dealer: accounts, the dealing rules and their
// store, as a C++ API. The trade and message servers serve it over the wire;
// tests and the admin interface call it directly.
//
// Every trade action checks, changes the state, commits one transaction and
// only then returns the commands that tell the terminal, in the order the
// terminal relies on. Every committed batch also goes to the event sink, so
// each session of the account sees it.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "libs/protocol/result_codes.h"
#include "server/dealer_records.h"
#include "server/dealer_store.h"
#include "server/password_hash.h"
#include "server/price_engine.h"
#include "server/product_table.h"
#include "server/verified_password_cache.h"

namespace dealer {

// Dealer results: the wire's result codes, named as the dealing rules use them.
enum class DealResult : int32_t {
    kOk = protocol::kResultOk,
    kBadRequest = protocol::kResultBadRequest,
    kAccountDisabled = protocol::kResultAccountDisabled,
    kUnknownProduct = protocol::kResultUnknownSymbol,
    kMarketClosed = protocol::kResultMarketClosed,
    kTradeDisabled = protocol::kResultTradeDisabled,
    kCloseOnly = protocol::kResultCloseOnly,
    kAccountCloseOnly = protocol::kResultAccountCloseOnly,
    kBadVolume = protocol::kResultBadVolume,
    kBadPrice = protocol::kResultBadPrice,
    kBadStops = protocol::kResultBadStops,
    kNoMoney = protocol::kResultNoMoney,
    kRequote = protocol::kResultRequote,
    kLoginFailed = protocol::kResultBadLogin,  // unknown account or wrong password, one code for both
    kTooManyAttempts = protocol::kResultTooManyLogins,
    kUnknownOrder = protocol::kResultOrderNotFound,
    kUnknownPosition = protocol::kResultPositionNotFound,
    kLoginRefused = protocol::kResultServerBusy,  // the dealer refuses logins (admin fault)
};

// Command codes of the terminal side that the core's events stand for.
enum : uint16_t {
    kEventSettlement = 0x100C,
    kEventForcedLogout = 0x1316,
    kEventAccountUpdated = 0x1402,
    kEventOrderAdded = 0x1701,
    kEventOrderUpdated = 0x1702,
    kEventOrderCancelled = 0x1709,
    kEventDealAdded = 0x1801,
    kEventPositionAdded = 0x1901,
    kEventPositionUpdated = 0x1902,
    kEventSimpleResponse = 0x4001,
    kEventDrop = 0x7FF0,        // the servers drop the account's connections
    kEventTradeDelay = 0x2304,  // the trade delay changed
    kEventMessagePush = 0x7F02,  // a notice (reason 1, to all) or private message (reason 2) in comment
    kEventSymbolDeleted = 0x1103,  // the dealer withdrew a product (symbolId)
};

struct DealerEvent {
    uint16_t code = 0;
    uint32_t accountId = 0;  // 0: every account
    uint32_t seq = 0;        // request id answered, 0 when the dealer acted by itself
    DealerOrder order;
    DealerPosition position;
    DealerDeal deal;
    DealerAccountState account;
    // Simple response: the request's code and the id it concerns.
    uint16_t answeredCode = 0;
    uint32_t answeredId = 0;
    DealResult result = DealResult::kOk;
    std::string comment;
    // Settlement and forced logout.
    int64_t time = 0;
    bool weekend = false;
    uint32_t reason = 0;
    uint32_t symbolId = 0;  // symbol deleted
};

using DealerEvents = std::vector<DealerEvent>;

struct OrderRequest {
    uint16_t requestCode = kEventOrderAdded;
    uint32_t accountId = 0;
    uint32_t requestId = 0;
    uint8_t type = kOrderMarket;  // 1 market, 2 limit, 4 stop, 8 close
    uint8_t dir = kBuy;
    std::string symbol;  // market or display code
    double volume = 0;
    double price = 0;  // the price the terminal saw (market) or the order price
    double stopLoss = 0;
    double takeProfit = 0;
    // Stops given as distances in points from the fill price, when set.
    bool stopsInPoints = false;
    uint16_t lossPoints = 0;
    uint16_t winPoints = 0;
    uint16_t range = 0;        // allowed slippage, points; 0 the product's default
    uint32_t positionId = 0;   // close: the position
    std::string comment;
};

// Guessing at one account: past `failures` failed logins in the window its
// password checks are spaced out (5 a minute by default), so a guesser slows
// the account down but never shuts its owner out for good.
struct LoginLockout {
    int failures = 5;
    int64_t windowMs = 300'000;
    int64_t spacingMs = 12'000;
    // A login that would wait longer for its turn is refused (too many attempts):
    // below the terminal's login time-out, so it retries instead of hanging.
    int64_t maxWaitMs = 10'000;
};

// Knobs the terminal's tests turn to see how it copes.
struct DealerFaults {
    std::atomic<bool> refuseLogins{false};
    std::atomic<int> holdLoginsMs{0};
    std::atomic<bool> muteKeepAlives{false};
    std::atomic<uint16_t> failListCode{0};  // a list request of this code is answered with a failure
    std::atomic<int32_t> refuseOrdersWith{0};  // not 0: every order and close is refused with this result
};

// Requests the trade server took from logged-in sessions, per command code.
class DealerRequestCounts {
public:
    void Count(uint16_t code)
    {
        std::lock_guard lock(mutex_);
        ++counts_[code];
    }
    int Of(uint16_t code) const
    {
        std::lock_guard lock(mutex_);
        const auto it = counts_.find(code);
        return it == counts_.end() ? 0 : it->second;
    }
    void Reset()
    {
        std::lock_guard lock(mutex_);
        counts_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::map<uint16_t, int> counts_;
};

class DealerCore {
public:
    struct Options {
        QString dataDir;
        QString productsPath;
        int generatedPairs = 0;  // currency pairs generated beside the table's products
        ScryptCost scryptCost;
        std::function<int64_t()> clock;  // UTC seconds; the system clock when empty
        double demoDeposit = 100000;
        LoginLockout lockout;
    };

    explicit DealerCore(Options options);
    ~DealerCore();
    DealerCore(const DealerCore&) = delete;
    DealerCore& operator=(const DealerCore&) = delete;

    bool Open(QString* error);
    void Close();

    int64_t Now() const;
    const ProductTable& products() const { return table_; }
    const ScryptCost& scryptCost() const { return options_.scryptCost; }
    Quote QuoteOf(const Product& p) const { return prices_.QuoteAt(p, Now()); }
    PriceEngine& prices() { return prices_; }
    DealerFaults& faults() { return faults_; }
    DealerRequestCounts& requests() { return requests_; }

    // Called with every committed batch, under the core's lock: it must not
    // call back into the core.
    void SetEventSink(std::function<void(const DealerEvents&)> sink);

    // Accounts.
    bool CreateAccount(const std::string& phone, double deposit, uint32_t* accountId, QByteArray* password,
                       QString* error);
    // login: the account number, or "86" and the phone number.
    // Reserves the login's turn at a password check: the milliseconds to wait
    // first (0 for an account nobody is guessing at), or -1 when the wait
    // would be too long, or any wait when `mayWait` is false (answer
    // kTooManyAttempts; nothing is reserved then).
    int64_t ReserveLoginCheck(const std::string& login, bool mayWait = true);
    // Checks the password now (scrypt: long; call it off the event loop) and
    // counts a failure against the account.
    DealResult CheckLogin(const std::string& login, const QByteArray& password, uint32_t* accountId);
    // Whether `login` names an account (under any of its spellings).
    bool LoginNamesAccount(const std::string& login) const;
    // Counts a failed login against what `login` names, as a wrong password
    // does, without a check: for a login that names no account.
    void CountLoginFailure(const std::string& login);
    // Both, for callers that cannot wait (the web workers): a login whose
    // turn has not come is refused with kTooManyAttempts.
    DealResult Login(const std::string& login, const QByteArray& password, uint32_t* accountId);
    bool AccountState(uint32_t accountId, DealerAccountState* out) const;
    // The account an account-number login names (leading zeros ignored), 0
    // when none; no password and no phone login.
    uint32_t AccountOfLogin(const std::string& login) const;
    std::vector<DealerAccountState> Accounts() const;
    std::vector<DealerOrder> WorkingOrders(uint32_t accountId) const;
    std::vector<DealerPosition> OpenPositions(uint32_t accountId) const;
    std::vector<DealerDeal> Deals(uint32_t accountId, int64_t from, int64_t to) const;
    std::vector<DealerDeal> DealsToday(uint32_t accountId) const;

    // Trade actions.
    DealerEvents SubmitOrder(const OrderRequest& request);
    DealerEvents ModifyOrder(uint32_t accountId, uint32_t requestId, uint32_t orderId, double price, double stopLoss,
                             double takeProfit);
    DealerEvents CancelOrder(uint32_t accountId, uint32_t requestId, uint32_t orderId);
    DealerEvents UpdatePositionStops(uint32_t accountId, uint32_t requestId, uint32_t positionId, double stopLoss,
                                     double takeProfit);
    // Pending orders, stop-loss and take-profit, stop-out and the nightly
    // rollover, at Now(). The servers call it every second.
    DealerEvents RunTriggers();
    // The working orders of a product that a quote reaches (no change made).
    std::vector<uint32_t> DueOrders(const Product& p, const Quote& quote) const;

    // Admin.
    bool Deposit(uint32_t accountId, double amount, const std::string& comment);
    bool SetAccountEnabled(uint32_t accountId, bool enabled);
    bool SetAccountCloseOnly(uint32_t accountId, bool closeOnly);
    // A new price path from Now() on (PriceEngine::ContinuePricePath): what
    // was served stays. False for an unknown product, no point, or a price
    // that is not finite or outside a tenth to ten times the current price.
    bool SetPricePath(const std::string& code, std::vector<PricePoint> points);
    void SetTradeDelay(int seconds);
    // Takes a product off the dealer's list for good: no more quotes, symbol
    // lists or new orders, and every logged-in terminal is told the symbol
    // is deleted. False for an unknown or already withdrawn product.
    bool WithdrawProduct(const std::string& code);
    bool IsWithdrawn(const Product& p) const { return prices_.IsWithdrawn(p.code); }
    // Moves on with each withdrawal, so a terminal's cached list is not taken.
    uint32_t SymbolListVersion() const
    {
        return table_.symbolListVersion() + static_cast<uint32_t>(prices_.Withdrawn().size());
    }
    int tradeDelay() const { return tradeDelay_.load(); }
    void ForceLogout(uint32_t accountId, uint32_t reason);
    void DropConnections(uint32_t accountId);
    void PushSettlement(bool weekend);
    // Message server pushes: a notice's JSON to everyone, a message to one account.
    void PushNotice(const std::string& json);
    void PushMessage(uint32_t accountId, const std::string& text);

    // A new password for an account that proves the old one; every session of
    // the account (trade, message, web tokens) is ended.
    DealResult ChangePassword(uint32_t accountId, const QByteArray& oldPassword, const QByteArray& newPassword);

    // Web-session tokens the message server checks (filled by the web login),
    // kept as SHA-256 in the store so they outlive a restart until they expire.
    static constexpr int64_t kWebTokenSeconds = 24 * 3600;
    QByteArray IssueWebToken(uint32_t accountId);
    bool CheckWebToken(uint32_t accountId, const QByteArray& token) const;
    // The account of an unexpired token, 0 when none.
    uint32_t WebTokenAccount(const QByteArray& token) const;

    // The time of the next nightly rollover after t.
    int64_t NextRolloverAfter(int64_t t) const;

private:
    struct Trade;  // one action's changes and commands
    DealerEvents Finish(Trade& trade);
    bool ChangeAccount(uint32_t accountId, const std::function<void(DealerAccount&)>& change);
    DealerEvents Fail(uint16_t code, uint32_t accountId, uint32_t requestId, uint32_t id, DealResult result,
                      const std::string& comment = {});

    DealerAccountState StateOf(const DealerAccount& a, int64_t now) const;
    double FloatingProfit(const DealerPosition& p, int64_t now) const;
    double ProfitInAccountCurrency(const Product& p, uint8_t dir, double volume, double open, double close,
                                   int64_t now) const;
    double ToAccountCurrency(double amount, const std::string& currency, int64_t now) const;
    double MarginFor(const Product& p, double volume, int64_t now) const;
    double ClosingPrice(const Product& p, uint8_t dir, int64_t now) const;  // what a position closes at
    double OpeningPrice(const Product& p, uint8_t dir, int64_t now) const;
    DealResult CheckVolume(const Product& p, double volume) const;
    DealResult CheckStops(const Product& p, uint8_t dir, double reference, double sl, double tp) const;
    static void StopsFromPoints(const OrderRequest& r, const Product& p, double price, double* sl, double* tp);
    DealResult CheckCanOpen(const DealerAccount& a, const Product* p, int64_t now) const;
    // Whether a deal's money is a number an account can hold: a position of
    // `volume` at `price` (its value), or a close of `volume` of `pos` now
    // (price, profit and the balance after it). A product's absurd price
    // refuses its own deals and leaves dealing going for everyone else.
    bool ValueFits(const Product& p, uint8_t dir, double volume, double price, int64_t now) const;
    bool CloseFits(const DealerAccount& a, const DealerPosition& pos, double volume, int64_t now) const;
    uint32_t NextId(Trade& trade, const char* counter);

    DealerEvents OpenMarket(const OrderRequest& r, DealerAccount& a, const Product& p);
    DealerEvents PlacePending(const OrderRequest& r, DealerAccount& a, const Product& p);
    DealerEvents ClosePosition(const OrderRequest& r, DealerAccount& a);
    // Closes (part of) a position at the current price inside `trade`; false
    // (nothing changed) when the close's money is not a finite number.
    bool CloseInto(Trade& trade, DealerAccount& a, DealerPosition& pos, double volume, uint8_t reason,
                   uint32_t orderId, uint32_t seq, int64_t now);
    void FillPending(Trade& trade, DealerOrder& order, int64_t now);
    void Rollover(Trade& trade, int64_t at);

    Options options_;
    ProductTable table_;
    PriceEngine prices_{table_};
    DealerStore store_;
    DealerFaults faults_;
    DealerRequestCounts requests_;
    std::atomic<int> tradeDelay_{0};

    mutable std::recursive_mutex mutex_;
    std::map<uint32_t, DealerAccount> accounts_;
    std::map<uint32_t, DealerOrder> orders_;        // working pending orders
    // The same orders by product, as a quote checks them.
    struct PendingTrigger {
        uint32_t id;
        uint8_t type;
        uint8_t dir;
        double price;
    };
    std::map<std::string, std::vector<PendingTrigger>> triggersBySymbol_;
    void SetWorkingOrder(const DealerOrder& order);
    void RemoveWorkingOrder(uint32_t id);
    std::map<uint32_t, DealerPosition> positions_;  // open positions
    std::map<uint32_t, std::vector<DealerDeal>> deals_;
    std::map<std::string, int64_t> counters_;
    std::function<void(const DealerEvents&)> sink_;

    // The account a login text names, under mutex_: its number as the store
    // holds it, so every spelling of one account is one key.
    const DealerAccount* FindLoginLocked(const std::string& login, std::string* key) const;
    struct LoginFailures {
        int count = 0;
        int64_t firstAtMs = 0;
        int64_t nextCheckMs = 0;  // the next free turn once the account is slowed
    };
    std::map<std::string, LoginFailures> loginFailures_;
    // Whether the failures' window is over and no slowed turn is still due.
    bool LockoutOver(const LoginFailures& f, int64_t now) const;
    void CountLoginFailureLocked(const std::string& key);
    // What an unknown account's password is checked against.
    const QByteArray unknownAccountHash_;
    VerifiedPasswordCache verified_;
    struct WebTokenEntry {
        uint32_t accountId;
        int64_t expires;
    };
    std::map<QByteArray, WebTokenEntry> webTokens_;  // by SHA-256 of the token
    bool open_ = false;
};

}  // namespace dealer
