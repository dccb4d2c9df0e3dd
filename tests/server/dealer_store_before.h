// The dealer store's hand-written statements as they stood before each
// table's columns were listed once: kept only so the declared tables can be
// compared with them, written and read both ways. Test code, never linked
// into a product.
#pragma once
#include "server/dealer_store.h"

#include <sqlite3.h>

#include <string>

namespace dealer_store_before {
using namespace dealer;
namespace {

// Wraps one prepared SQLite statement for the readers and writers below. A writer chains Bind()
// calls and ends the row with Exec(), which readies the same statement for the next row; a reader
// loops on Next() and takes the current row's columns with Int(), Real(), Text() and Blob().
// Parameters count from 1 and columns from 0, so the value bound as 7 is read back as 6. The
// destructor finalizes the handle, so the object is handed on by reference.
class Statement {
public:
    // A failed prepare leaves stmt_ null, which ok() reports. SQLite keeps its own copy of the SQL
    // text, so callers may pass the c_str() of a temporary string.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    bool ok() const { return stmt_ != nullptr; }
    // The overload decides the storage type. A uint32_t or a bool converts equally well to int64_t
    // and to double, which would make the call ambiguous, hence the int64_t{...} around such
    // fields in WriteChanges().
    Statement& Bind(int i, int64_t v) { sqlite3_bind_int64(stmt_, i, v); return *this; }
    Statement& Bind(int i, double v) { sqlite3_bind_double(stmt_, i, v); return *this; }
    Statement& Bind(int i, const std::string& v)
    {
        // The length is passed, so a zero byte inside the text is kept. SQLITE_TRANSIENT makes
        // SQLite copy the bytes before the call returns.
        sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(int i, const QByteArray& v)
    {
        // Bound as a blob and not as text, so hashes keep their raw bytes and their type in the
        // row.
        sqlite3_bind_blob(stmt_, i, v.constData(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // One row written: true when done.
    bool Exec()
    {
        // The result is taken before the reset, which readies the statement for another row.
        // Clearing sets the parameters to NULL, so each row has to bind all of its values again.
        const int rc = sqlite3_step(stmt_);
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        return rc == SQLITE_DONE;
    }
    // The end of the rows and an error both give false, so a reading loop stops the same way on
    // either.
    bool Next() { return sqlite3_step(stmt_) == SQLITE_ROW; }
    int64_t Int(int c) const { return sqlite3_column_int64(stmt_, c); }
    double Real(int c) const { return sqlite3_column_double(stmt_, c); }
    std::string Text(int c) const
    {
        // The text is asked for before its size, because sqlite3_column_bytes() then counts the
        // UTF-8 form just made. A NULL column gives a null pointer and becomes an empty string.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, c));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, c))) : std::string();
    }
    QByteArray Blob(int c) const
    {
        // SQLite returns a null pointer for a zero-length blob as well as for NULL, so both read
        // as an empty array.
        const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, c));
        return p ? QByteArray(p, sqlite3_column_bytes(stmt_, c)) : QByteArray();
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// The order of these names is a contract with ReadOrder(), which reads by index from 0, and with
// WriteChanges(), which binds from 1. A column moved here has to move in both: symbol, the seventh
// name, is index 6 in the one and parameter 7 in the other.
const char kOrderColumns[] =
    "id, account_id, position_id, dir, type, status, symbol, volume, price, stop_loss, take_profit, time, "
    "cancel_time, range, request_id, comment";
// Nineteen names, matched by parameters 1 to 19 in WriteChanges() and by indexes 0 to 18 in
// ReadPosition().
const char kPositionColumns[] =
    "id, account_id, order_id, dir, status, symbol, volume, open_price, close_price, stop_loss, take_profit, swap, "
    "commission, margin, profit, open_time, close_time, stops_time, comment";
// Seventeen names, matched by parameters 1 to 17 in WriteChanges() and by indexes 0 to 16 in
// ReadDeal().
const char kDealColumns[] =
    "id, account_id, position_id, order_id, dir, status, reason, symbol, volume, price, profit, swap, commission, "
    "balance_before, balance_after, time, comment";

// Copies the current row, so Next() must have returned true first. Integers come back as 64 bits
// and the casts bring them to the width of the field; an id of 4294967295 stored as a positive
// number returns unchanged.
DealerOrder ReadOrder(const Statement& s)
{
    DealerOrder o;
    o.id = static_cast<uint32_t>(s.Int(0));
    o.accountId = static_cast<uint32_t>(s.Int(1));
    o.positionId = static_cast<uint32_t>(s.Int(2));
    o.dir = static_cast<uint8_t>(s.Int(3));
    o.type = static_cast<uint8_t>(s.Int(4));
    o.status = static_cast<uint8_t>(s.Int(5));
    o.symbol = s.Text(6);
    o.volume = s.Real(7);
    o.price = s.Real(8);
    o.stopLoss = s.Real(9);
    o.takeProfit = s.Real(10);
    o.time = s.Int(11);
    o.cancelTime = s.Int(12);
    o.range = static_cast<uint16_t>(s.Int(13));
    o.requestId = static_cast<uint32_t>(s.Int(14));
    o.comment = s.Text(15);
    return o;
}

// Serves both ReadSnapshotBefore() and ClosedPositionsBefore(), so both have to select
// kPositionColumns and nothing before it.
DealerPosition ReadPosition(const Statement& s)
{
    DealerPosition p;
    p.id = static_cast<uint32_t>(s.Int(0));
    p.accountId = static_cast<uint32_t>(s.Int(1));
    p.orderId = static_cast<uint32_t>(s.Int(2));
    p.dir = static_cast<uint8_t>(s.Int(3));
    p.status = static_cast<uint8_t>(s.Int(4));
    p.symbol = s.Text(5);
    p.volume = s.Real(6);
    p.openPrice = s.Real(7);
    p.closePrice = s.Real(8);
    p.stopLoss = s.Real(9);
    p.takeProfit = s.Real(10);
    p.swap = s.Real(11);
    p.commission = s.Real(12);
    p.margin = s.Real(13);
    p.profit = s.Real(14);
    p.openTime = s.Int(15);
    p.closeTime = s.Int(16);
    p.stopsTime = s.Int(17);
    p.comment = s.Text(18);
    return p;
}

DealerDeal ReadDeal(const Statement& s)
{
    DealerDeal d;
    d.id = static_cast<uint32_t>(s.Int(0));
    d.accountId = static_cast<uint32_t>(s.Int(1));
    d.positionId = static_cast<uint32_t>(s.Int(2));
    d.orderId = static_cast<uint32_t>(s.Int(3));
    d.dir = static_cast<uint8_t>(s.Int(4));
    d.status = static_cast<uint8_t>(s.Int(5));
    d.reason = static_cast<uint8_t>(s.Int(6));
    d.symbol = s.Text(7);
    d.volume = s.Real(8);
    d.price = s.Real(9);
    d.profit = s.Real(10);
    d.swap = s.Real(11);
    d.commission = s.Real(12);
    d.balanceBefore = s.Real(13);
    d.balanceAfter = s.Real(14);
    d.time = s.Int(15);
    d.comment = s.Text(16);
    return d;
}

// Writes the change set table by table. Once a row fails, ok stays false and the && chains skip
// the remaining writes. Rows already written stay, unless the caller holds a transaction open,
// since none is begun here.
bool WriteChanges(sqlite3* db, const DealerChangeSet& c)
{
    bool ok = true;
    if (!c.accounts.empty()) {
        // These names are spelled out again in ReadSnapshotBefore(), and both lists must keep the
        // same order: phone is bound as 4 here and read as column 3 there.
        Statement s(db,
                    "INSERT OR REPLACE INTO accounts(id, user_id, group_id, phone, password_hash, name, enabled, "
                    "close_only, balance, credit, deposits, charges, last_deal_id, created) "
                    "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        for (const DealerAccount& a : c.accounts) {
            // ok() is tested ahead of the chain so that nothing is bound to a statement that
            // failed to prepare.
            ok = ok && s.ok() &&
                 s.Bind(1, int64_t{a.id}).Bind(2, int64_t{a.userId}).Bind(3, int64_t{a.groupId}).Bind(4, a.phone)
                     .Bind(5, a.passwordHash).Bind(6, a.name).Bind(7, int64_t{a.enabled}).Bind(8, int64_t{a.closeOnly})
                     .Bind(9, a.balance).Bind(10, a.credit).Bind(11, a.deposits).Bind(12, a.charges)
                     .Bind(13, int64_t{a.lastDealId}).Bind(14, a.created).Exec();
        }
    }
    if (!c.orders.empty()) {
        Statement s(db, (std::string("INSERT OR REPLACE INTO orders(") + kOrderColumns +
                         ") VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)").c_str());
        for (const DealerOrder& o : c.orders) {
            ok = ok && s.ok() &&
                 s.Bind(1, int64_t{o.id}).Bind(2, int64_t{o.accountId}).Bind(3, int64_t{o.positionId})
                     .Bind(4, int64_t{o.dir}).Bind(5, int64_t{o.type}).Bind(6, int64_t{o.status}).Bind(7, o.symbol)
                     .Bind(8, o.volume).Bind(9, o.price).Bind(10, o.stopLoss).Bind(11, o.takeProfit).Bind(12, o.time)
                     .Bind(13, o.cancelTime).Bind(14, int64_t{o.range}).Bind(15, int64_t{o.requestId})
                     .Bind(16, o.comment).Exec();
        }
    }
    if (!c.positions.empty()) {
        Statement s(db, (std::string("INSERT OR REPLACE INTO positions(") + kPositionColumns +
                         ") VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)").c_str());
        for (const DealerPosition& p : c.positions) {
            ok = ok && s.ok() &&
                 s.Bind(1, int64_t{p.id}).Bind(2, int64_t{p.accountId}).Bind(3, int64_t{p.orderId})
                     .Bind(4, int64_t{p.dir}).Bind(5, int64_t{p.status}).Bind(6, p.symbol).Bind(7, p.volume)
                     .Bind(8, p.openPrice).Bind(9, p.closePrice).Bind(10, p.stopLoss).Bind(11, p.takeProfit)
                     .Bind(12, p.swap).Bind(13, p.commission).Bind(14, p.margin).Bind(15, p.profit)
                     .Bind(16, p.openTime).Bind(17, p.closeTime).Bind(18, p.stopsTime).Bind(19, p.comment).Exec();
        }
    }
    if (!c.deals.empty()) {
        // Deals go in with a plain INSERT where the tables above use INSERT OR REPLACE, so this
        // statement does not overwrite a deal already stored.
        Statement s(db, (std::string("INSERT INTO deals(") + kDealColumns +
                         ") VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)").c_str());
        for (const DealerDeal& d : c.deals) {
            ok = ok && s.ok() &&
                 s.Bind(1, int64_t{d.id}).Bind(2, int64_t{d.accountId}).Bind(3, int64_t{d.positionId})
                     .Bind(4, int64_t{d.orderId}).Bind(5, int64_t{d.dir}).Bind(6, int64_t{d.status})
                     .Bind(7, int64_t{d.reason}).Bind(8, d.symbol).Bind(9, d.volume).Bind(10, d.price)
                     .Bind(11, d.profit).Bind(12, d.swap).Bind(13, d.commission).Bind(14, d.balanceBefore)
                     .Bind(15, d.balanceAfter).Bind(16, d.time).Bind(17, d.comment).Exec();
        }
    }
    for (const auto& [code, points] : c.pricePaths) {
        // A path is replaced whole: its old points go first, then the new ones are added. An empty
        // list of points therefore just removes the path, and deleting a code that has no rows
        // still counts as success.
        Statement del(db, "DELETE FROM price_paths WHERE code = ?");
        ok = ok && del.ok() && del.Bind(1, code).Exec();
        Statement ins(db, "INSERT INTO price_paths(code, time, price) VALUES(?,?,?)");
        // The code is bound again for every point because Exec() clears the bindings.
        for (const PricePoint& pt : points) ok = ok && ins.ok() && ins.Bind(1, code).Bind(2, pt.time).Bind(3, pt.price).Exec();
    }
    if (!c.counters.empty()) {
        Statement s(db, "INSERT OR REPLACE INTO counters(name, value) VALUES(?,?)");
        for (const auto& [name, value] : c.counters) ok = ok && s.ok() && s.Bind(1, name).Bind(2, value).Exec();
    }
    // Zero means that no expired tokens are cleared. The comparison is strict: with 501, a token
    // expiring at 500 goes and one expiring at 501 stays.
    if (c.webTokensExpiredAt != 0) {
        Statement s(db, "DELETE FROM web_tokens WHERE expires < ?");
        ok = ok && s.ok() && s.Bind(1, c.webTokensExpiredAt).Exec();
    }
    // Both deletions run before the new tokens are written, so a token issued in the same change
    // set as its account's revocation survives.
    if (c.webTokensRevokedOf != 0) {
        Statement s(db, "DELETE FROM web_tokens WHERE account_id = ?");
        ok = ok && s.ok() && s.Bind(1, int64_t{c.webTokensRevokedOf}).Exec();
    }
    if (!c.webTokens.empty()) {
        Statement s(db, "INSERT OR REPLACE INTO web_tokens(hash, account_id, expires) VALUES(?,?,?)");
        for (const DealerWebToken& t : c.webTokens)
            ok = ok && s.ok() && s.Bind(1, t.hash).Bind(2, int64_t{t.accountId}).Bind(3, t.expires).Exec();
    }
    return ok;
}

}  // namespace

// Loads the state with one block per table, so that each statement is finalized before the next is
// prepared. Accounts, orders, positions and deals come sorted by id.
inline DealerSnapshot ReadSnapshotBefore(sqlite3* db)
{
    DealerSnapshot snap;
    {
        Statement s(db, "SELECT id, user_id, group_id, phone, password_hash, name, enabled, close_only, balance, "
                         "credit, deposits, charges, last_deal_id, created FROM accounts ORDER BY id");
        while (s.Next()) {
            DealerAccount a;
            a.id = static_cast<uint32_t>(s.Int(0));
            a.userId = static_cast<uint32_t>(s.Int(1));
            a.groupId = static_cast<uint32_t>(s.Int(2));
            a.phone = s.Text(3);
            a.passwordHash = s.Blob(4);
            a.name = s.Text(5);
            a.enabled = s.Int(6) != 0;
            a.closeOnly = s.Int(7) != 0;
            a.balance = s.Real(8);
            a.credit = s.Real(9);
            a.deposits = s.Real(10);
            a.charges = s.Real(11);
            a.lastDealId = static_cast<uint32_t>(s.Int(12));
            a.created = s.Int(13);
            snap.accounts.push_back(std::move(a));
        }
    }
    {
        // Orders with another status stay in the table but are left out of the snapshot.
        Statement s(db, (std::string("SELECT ") + kOrderColumns + " FROM orders WHERE status IN (1, 3) ORDER BY id").c_str());
        while (s.Next()) snap.orders.push_back(ReadOrder(s));
    }
    {
        // Positions with status 2 are not loaded here; ClosedPositionsBefore() fetches them for
        // one account and a span of time.
        Statement s(db, (std::string("SELECT ") + kPositionColumns + " FROM positions WHERE status = 1 ORDER BY id").c_str());
        while (s.Next()) snap.positions.push_back(ReadPosition(s));
    }
    {
        Statement s(db, (std::string("SELECT ") + kDealColumns + " FROM deals ORDER BY id").c_str());
        while (s.Next()) snap.deals.push_back(ReadDeal(s));
    }
    {
        // Sorting by time within a code lets push_back() build each path in ascending time. A path
        // without points has no row and so gets no entry.
        Statement s(db, "SELECT code, time, price FROM price_paths ORDER BY code, time");
        while (s.Next()) snap.pricePaths[s.Text(0)].push_back({s.Int(1), s.Real(2)});
    }
    {
        Statement s(db, "SELECT name, value FROM counters");
        while (s.Next()) snap.counters[s.Text(0)] = s.Int(1);
    }
    {
        Statement s(db, "SELECT hash, account_id, expires FROM web_tokens");
        while (s.Next()) snap.webTokens.push_back({s.Blob(0), static_cast<uint32_t>(s.Int(1)), s.Int(2)});
    }
    return snap;
}

// The span includes its start and excludes its end: with 0 and 300, a position closed at 200 is
// returned and one closed at 300 is not. The id settles the order of positions closed at the same
// time.
inline std::vector<DealerPosition> ClosedPositionsBefore(sqlite3* db, uint32_t accountId, int64_t from, int64_t to)
{
    std::vector<DealerPosition> out;
    Statement s(db, (std::string("SELECT ") + kPositionColumns +
             " FROM positions WHERE account_id = ? AND status = 2 AND close_time >= ? AND close_time < ?"
             " ORDER BY close_time, id").c_str());
    s.Bind(1, int64_t{accountId}).Bind(2, from).Bind(3, to);
    while (s.Next()) out.push_back(ReadPosition(s));
    return out;
}

inline bool WriteChangesBefore(sqlite3* db, const DealerChangeSet& c) { return WriteChanges(db, c); }

}  // namespace dealer_store_before
