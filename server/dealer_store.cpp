/*
 * Keeps the dealer's state in one SQLite database. Open prepares the file, loads a snapshot on the
 * calling thread and then starts a writer thread, which alone uses the connection until Close has
 * joined it. Commit, CommitUnsynced and ClosedPositions hand their work to RunJob, which queues it
 * under the mutex and blocks until WriterLoop has run it inside a transaction. Table objects tie
 * column names to struct members, so that writing and reading share one list. Close lets the
 * writer finish the queued jobs before the connection goes.
 */
#include "server/dealer_store.h"

#include <sqlite3.h>

#include <QDebug>

#include <string>
#include <tuple>
#include <type_traits>

#include "platform/app_paths.h"

namespace dealer {
namespace {

// Run at every Open. IF NOT EXISTS leaves a table that is already there untouched, so a column
// added here does not reach existing files by itself. The phone index is partial: any number of
// accounts may have an empty phone, but a filled one must be unique.
const char kSchema[] = R"sql(
CREATE TABLE IF NOT EXISTS accounts(
  id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL, group_id INTEGER NOT NULL, phone TEXT,
  password_hash BLOB NOT NULL, name TEXT, enabled INTEGER NOT NULL, close_only INTEGER NOT NULL,
  balance REAL NOT NULL, credit REAL NOT NULL, deposits REAL NOT NULL, charges REAL NOT NULL,
  last_deal_id INTEGER NOT NULL, created INTEGER NOT NULL);
CREATE UNIQUE INDEX IF NOT EXISTS accounts_phone ON accounts(phone) WHERE phone <> '';
CREATE TABLE IF NOT EXISTS orders(
  id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL, position_id INTEGER NOT NULL, dir INTEGER NOT NULL,
  type INTEGER NOT NULL, status INTEGER NOT NULL, symbol TEXT NOT NULL, volume REAL NOT NULL, price REAL NOT NULL,
  stop_loss REAL NOT NULL, take_profit REAL NOT NULL, time INTEGER NOT NULL, cancel_time INTEGER NOT NULL,
  range INTEGER NOT NULL, request_id INTEGER NOT NULL, comment TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS orders_working ON orders(status);
CREATE TABLE IF NOT EXISTS positions(
  id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL, order_id INTEGER NOT NULL, dir INTEGER NOT NULL,
  status INTEGER NOT NULL, symbol TEXT NOT NULL, volume REAL NOT NULL, open_price REAL NOT NULL,
  close_price REAL NOT NULL, stop_loss REAL NOT NULL, take_profit REAL NOT NULL, swap REAL NOT NULL,
  commission REAL NOT NULL, margin REAL NOT NULL, profit REAL NOT NULL, open_time INTEGER NOT NULL,
  close_time INTEGER NOT NULL, stops_time INTEGER NOT NULL, comment TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS positions_account ON positions(account_id, status);
CREATE TABLE IF NOT EXISTS deals(
  id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL, position_id INTEGER NOT NULL, order_id INTEGER NOT NULL,
  dir INTEGER NOT NULL, status INTEGER NOT NULL, reason INTEGER NOT NULL, symbol TEXT NOT NULL,
  volume REAL NOT NULL, price REAL NOT NULL, profit REAL NOT NULL, swap REAL NOT NULL, commission REAL NOT NULL,
  balance_before REAL NOT NULL, balance_after REAL NOT NULL, time INTEGER NOT NULL, comment TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS deals_account ON deals(account_id, time);
CREATE TABLE IF NOT EXISTS price_paths(code TEXT NOT NULL, time INTEGER NOT NULL, price REAL NOT NULL,
  PRIMARY KEY(code, time));
CREATE TABLE IF NOT EXISTS counters(name TEXT PRIMARY KEY, value INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS web_tokens(hash BLOB PRIMARY KEY, account_id INTEGER NOT NULL, expires INTEGER NOT NULL);
)sql";

// Owns one prepared statement for its scope. Pass it by reference, since the destructor finalizes
// the handle. Bind counts parameters from 1, while the column readers count from 0.
class Statement {
public:
    // When preparing fails the handle stays null, which ok() reports; finalizing null does
    // nothing.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    bool ok() const { return stmt_ != nullptr; }
    Statement& Bind(int i, int64_t v) { sqlite3_bind_int64(stmt_, i, v); return *this; }
    Statement& Bind(int i, double v) { sqlite3_bind_double(stmt_, i, v); return *this; }
    Statement& Bind(int i, const std::string& v)
    {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so v may be gone before the step. An empty
        // string is stored as empty text rather than NULL, as the NOT NULL columns need.
        sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(int i, const QByteArray& v)
    {
        sqlite3_bind_blob(stmt_, i, v.constData(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // One row written: true when done.
    bool Exec()
    {
        // The result is kept while the statement is reset and its bindings cleared, so the same
        // statement can take the next row whether or not this one succeeded.
        const int rc = sqlite3_step(stmt_);
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        return rc == SQLITE_DONE;
    }
    bool Next() { return sqlite3_step(stmt_) == SQLITE_ROW; }
    int64_t Int(int c) const { return sqlite3_column_int64(stmt_, c); }
    double Real(int c) const { return sqlite3_column_double(stmt_, c); }
    std::string Text(int c) const
    {
        // The text is fetched before its length, because sqlite3_column_bytes then reports the
        // size of that same UTF-8 form. NULL reads as an empty string.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, c));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, c))) : std::string();
    }
    QByteArray Blob(int c) const
    {
        // SQLite returns a null pointer for a zero-length blob as well as for NULL; both read as
        // an empty array.
        const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, c));
        return p ? QByteArray(p, sqlite3_column_bytes(stmt_, c)) : QByteArray();
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

bool Exec(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) qWarning("dealer store: %s", message ? message : "error");
    // SQLite allocated the message and the caller must free it; freeing null is allowed.
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

// A column of a table and the member it holds; a record's columns are listed
// once and its INSERT, its SELECT list, its binding and its reading all
// come from that list.
template <class R, class V>
struct Column {
    // Only the pointer is kept, so the name must outlive the table, as a string literal does.
    const char* name;
    V R::*member;
};

// The position in the tuple decides everything: column k, counted from 0, is parameter k + 1 in
// Bind and result column k in Read.
template <class R, class... V>
struct Table {
    const char* name;
    std::tuple<Column<R, V>...> columns;

    std::string Names() const
    {
        std::string out;
        // The fold visits the columns in order and puts the separator before all but the first,
        // giving "hash, account_id, expires" for the web tokens.
        std::apply([&](const auto&... c) { ((out += out.empty() ? "" : ", ", out += c.name), ...); }, columns);
        return out;
    }
    // verb is INSERT or INSERT OR REPLACE.
    std::string Insert(const char* verb) const
    {
        // One mark for each column: three columns give "?,?,?".
        std::string marks;
        for (std::size_t i = 0; i < sizeof...(V); ++i) marks += i ? ",?" : "?";
        return std::string(verb) + " INTO " + name + "(" + Names() + ") VALUES(" + marks + ")";
    }
    // rest is appended as it is, so a clause must begin with a space; an empty one selects all
    // rows.
    std::string Select(const char* rest) const { return "SELECT " + Names() + " FROM " + name + rest; }

    Statement& Bind(Statement& s, const R& r) const
    {
        // Raised before use, as parameters start at 1. The comma fold runs left to right, which
        // keeps the numbers in step with Names().
        int i = 0;
        std::apply([&](const auto&... c) { (BindValue(s, ++i, r.*(c.member)), ...); }, columns);
        return s;
    }
    // Valid only on a row from this table's own Select, since columns are taken by position and
    // not by name.
    R Read(const Statement& s) const
    {
        R r;
        int i = 0;
        std::apply([&](const auto&... c) { (ReadValue(s, i++, r.*(c.member)), ...); }, columns);
        return r;
    }

private:
    // Integers and bool are widened to int64_t first; a plain int would be ambiguous between the
    // int64_t and double overloads of Bind.
    template <class T>
    static void BindValue(Statement& s, int i, const T& v)
    {
        if constexpr (std::is_integral_v<T>)
            s.Bind(i, static_cast<int64_t>(v));
        else
            s.Bind(i, v);
    }
    // Picks the column reader from the member's type. Whatever is not an integer, double or
    // std::string is read as a blob, so such a member must accept a QByteArray.
    template <class T>
    static void ReadValue(const Statement& s, int c, T& v)
    {
        if constexpr (std::is_same_v<T, bool>)
            v = s.Int(c) != 0;
        else if constexpr (std::is_integral_v<T>)
            v = static_cast<T>(s.Int(c));
        else if constexpr (std::is_same_v<T, double>)
            v = s.Real(c);
        else if constexpr (std::is_same_v<T, std::string>)
            v = s.Text(c);
        else
            v = s.Blob(c);
    }
};

// Deduces the record and member types from the Col arguments. Columns of two different records in
// one list do not compile.
template <class R, class... V>
constexpr Table<R, V...> MakeTable(const char* name, Column<R, V>... columns)
{
    return {name, {columns...}};
}

template <class R, class V>
constexpr Column<R, V> Col(const char* name, V R::*member)
{
    return {name, member};
}

// The order may differ from the schema's because statements name their columns. A new column
// belongs in both places: the schema gives no defaults, so a NOT NULL column left out here would
// make the inserts fail.
const auto kAccounts = MakeTable(
    "accounts", Col("id", &DealerAccount::id), Col("user_id", &DealerAccount::userId),
    Col("group_id", &DealerAccount::groupId), Col("phone", &DealerAccount::phone),
    Col("password_hash", &DealerAccount::passwordHash), Col("name", &DealerAccount::name),
    Col("enabled", &DealerAccount::enabled), Col("close_only", &DealerAccount::closeOnly),
    Col("balance", &DealerAccount::balance), Col("credit", &DealerAccount::credit),
    Col("deposits", &DealerAccount::deposits), Col("charges", &DealerAccount::charges),
    Col("last_deal_id", &DealerAccount::lastDealId), Col("created", &DealerAccount::created));
const auto kOrders = MakeTable(
    "orders", Col("id", &DealerOrder::id), Col("account_id", &DealerOrder::accountId),
    Col("position_id", &DealerOrder::positionId), Col("dir", &DealerOrder::dir), Col("type", &DealerOrder::type),
    Col("status", &DealerOrder::status), Col("symbol", &DealerOrder::symbol), Col("volume", &DealerOrder::volume),
    Col("price", &DealerOrder::price), Col("stop_loss", &DealerOrder::stopLoss),
    Col("take_profit", &DealerOrder::takeProfit), Col("time", &DealerOrder::time),
    Col("cancel_time", &DealerOrder::cancelTime), Col("range", &DealerOrder::range),
    Col("request_id", &DealerOrder::requestId), Col("comment", &DealerOrder::comment));
const auto kPositions = MakeTable(
    "positions", Col("id", &DealerPosition::id), Col("account_id", &DealerPosition::accountId),
    Col("order_id", &DealerPosition::orderId), Col("dir", &DealerPosition::dir),
    Col("status", &DealerPosition::status), Col("symbol", &DealerPosition::symbol),
    Col("volume", &DealerPosition::volume), Col("open_price", &DealerPosition::openPrice),
    Col("close_price", &DealerPosition::closePrice), Col("stop_loss", &DealerPosition::stopLoss),
    Col("take_profit", &DealerPosition::takeProfit), Col("swap", &DealerPosition::swap),
    Col("commission", &DealerPosition::commission), Col("margin", &DealerPosition::margin),
    Col("profit", &DealerPosition::profit), Col("open_time", &DealerPosition::openTime),
    Col("close_time", &DealerPosition::closeTime), Col("stops_time", &DealerPosition::stopsTime),
    Col("comment", &DealerPosition::comment));
const auto kDeals = MakeTable(
    "deals", Col("id", &DealerDeal::id), Col("account_id", &DealerDeal::accountId),
    Col("position_id", &DealerDeal::positionId), Col("order_id", &DealerDeal::orderId), Col("dir", &DealerDeal::dir),
    Col("status", &DealerDeal::status), Col("reason", &DealerDeal::reason), Col("symbol", &DealerDeal::symbol),
    Col("volume", &DealerDeal::volume), Col("price", &DealerDeal::price), Col("profit", &DealerDeal::profit),
    Col("swap", &DealerDeal::swap), Col("commission", &DealerDeal::commission),
    Col("balance_before", &DealerDeal::balanceBefore), Col("balance_after", &DealerDeal::balanceAfter),
    Col("time", &DealerDeal::time), Col("comment", &DealerDeal::comment));
const auto kWebTokens = MakeTable("web_tokens", Col("hash", &DealerWebToken::hash),
                                  Col("account_id", &DealerWebToken::accountId),
                                  Col("expires", &DealerWebToken::expires));

// Every row of a table's list written with one prepared statement.
template <class T, class R>
bool InsertAll(sqlite3* db, const T& table, const char* verb, const std::vector<R>& rows)
{
    // Returns before preparing anything, so untouched tables cost nothing in a commit.
    if (rows.empty()) return true;
    Statement s(db, table.Insert(verb).c_str());
    bool ok = true;
    // After the first failure the remaining rows are skipped, and the false result makes
    // WriterLoop roll back the rows already written.
    for (const R& r : rows) ok = ok && s.ok() && table.Bind(s, r).Exec();
    return ok;
}

template <class T, class R>
void SelectAll(sqlite3* db, const T& table, const char* rest, std::vector<R>& out)
{
    Statement s(db, table.Select(rest).c_str());
    while (s.Next()) out.push_back(table.Read(s));
}

// Runs on the writer thread inside the transaction WriterLoop has opened. ok is carried through
// all the steps, so one failure stops the later writes and undoes the whole set.
bool WriteChanges(sqlite3* db, const DealerChangeSet& c)
{
    bool ok = InsertAll(db, kAccounts, "INSERT OR REPLACE", c.accounts);
    ok = ok && InsertAll(db, kOrders, "INSERT OR REPLACE", c.orders);
    ok = ok && InsertAll(db, kPositions, "INSERT OR REPLACE", c.positions);
    // Plain INSERT, unlike the tables above: a deal whose id is already stored fails the change
    // set instead of overwriting the record.
    ok = ok && InsertAll(db, kDeals, "INSERT", c.deals);
    // A path is replaced as a whole. If 3 points are stored and 2 arrive, 2 remain; an empty list
    // removes the path.
    for (const auto& [code, points] : c.pricePaths) {
        Statement del(db, "DELETE FROM price_paths WHERE code = ?");
        ok = ok && del.ok() && del.Bind(1, code).Exec();
        Statement ins(db, "INSERT INTO price_paths(code, time, price) VALUES(?,?,?)");
        for (const PricePoint& pt : points) ok = ok && ins.ok() && ins.Bind(1, code).Bind(2, pt.time).Bind(3, pt.price).Exec();
    }
    if (!c.counters.empty()) {
        Statement s(db, "INSERT OR REPLACE INTO counters(name, value) VALUES(?,?)");
        for (const auto& [name, value] : c.counters) ok = ok && s.ok() && s.Bind(1, name).Bind(2, value).Exec();
    }
    // 0 means no purge. The comparison is strict, so a token expiring exactly at the given time
    // stays.
    if (c.webTokensExpiredAt != 0) {
        Statement s(db, "DELETE FROM web_tokens WHERE expires < ?");
        ok = ok && s.ok() && s.Bind(1, c.webTokensExpiredAt).Exec();
    }
    if (c.webTokensRevokedOf != 0) {
        Statement s(db, "DELETE FROM web_tokens WHERE account_id = ?");
        ok = ok && s.ok() && s.Bind(1, int64_t{c.webTokensRevokedOf}).Exec();
    }
    // Comes after both deletions, so a set that revokes an account's tokens and brings a new one
    // for it keeps the new one.
    ok = ok && InsertAll(db, kWebTokens, "INSERT OR REPLACE", c.webTokens);
    return ok;
}

}  // namespace

DealerStore::~DealerStore() { Close(); }

bool DealerStore::Open(const QString& path, DealerSnapshot* loaded, QString* error)
{
    // Must come before sqlite3_open_v2, which would otherwise create the file with its own default
    // permissions.
    if (!platform::MakeOwnerOnlyDatabaseFile(path)) {
        *error = QStringLiteral("cannot make %1 owner-only").arg(path);
        return false;
    }
    if (sqlite3_open_v2(path.toUtf8().constData(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        *error = QStringLiteral("cannot open %1: %2").arg(path, QString::fromUtf8(sqlite3_errmsg(db_)));
        // SQLite can hand out a handle even when opening fails, so it is closed here, after its
        // error text has been read.
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    // Waits up to 5 seconds for a lock held by another connection before a statement fails as
    // busy.
    sqlite3_busy_timeout(db_, 5000);
    // In WAL mode, FULL syncs the log at each commit, so a finished commit survives a power loss.
    // WriterLoop lowers this for single jobs and sets it back.
    if (!Exec(db_, "PRAGMA journal_mode=WAL;") || !Exec(db_, "PRAGMA synchronous=FULL;") ||
        !Exec(db_, "PRAGMA foreign_keys=ON;") || !Exec(db_, kSchema)) {
        *error = QStringLiteral("cannot prepare %1").arg(path);
        // The writer has not started yet, so this only closes the connection.
        Close();
        return false;
    }
    // Read directly, without RunJob, because no writer thread exists yet.
    DealerSnapshot snap;
    SelectAll(db_, kAccounts, " ORDER BY id", snap.accounts);
    // Only orders in status 1 or 3 and positions in status 1 are loaded; the others stay in the
    // file, and ClosedPositions fetches positions of status 2 on demand.
    SelectAll(db_, kOrders, " WHERE status IN (1, 3) ORDER BY id", snap.orders);
    SelectAll(db_, kPositions, " WHERE status = 1 ORDER BY id", snap.positions);
    SelectAll(db_, kDeals, " ORDER BY id", snap.deals);
    {
        // The ordering puts each code's points into its vector by rising time.
        Statement s(db_, "SELECT code, time, price FROM price_paths ORDER BY code, time");
        while (s.Next()) snap.pricePaths[s.Text(0)].push_back({s.Int(1), s.Real(2)});
    }
    {
        Statement s(db_, "SELECT name, value FROM counters");
        while (s.Next()) snap.counters[s.Text(0)] = s.Int(1);
    }
    SelectAll(db_, kWebTokens, "", snap.webTokens);
    *loaded = std::move(snap);
    // Cleared so that a store can be opened again after Close.
    stopping_ = false;
    // Started last: from here on the connection belongs to the writer.
    writer_ = std::thread([this] { WriterLoop(); });
    return true;
}

// Joins the writer before closing the connection it uses. A second call finds no thread and a null
// db_ and does nothing, so the destructor may follow an explicit Close.
void DealerStore::Close()
{
    if (writer_.joinable()) {
        {
            // Setting the flag under the mutex keeps the writer from missing it between testing
            // its condition and going to sleep.
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        writer_.join();
    }
    if (db_) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

void DealerStore::WriterLoop()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        // The queue is tested, not stopping_: jobs queued before Close are still run, so their
        // callers wake up.
        if (queue_.empty()) return;  // stopping with nothing left
        // Points into the stack frame of the caller blocked in RunJob, and is valid only until
        // done is seen there.
        Job* job = queue_.front();
        queue_.pop_front();
        // Released during the database work so that other threads can queue meanwhile.
        lock.unlock();
        // Set outside the transaction, because SQLite does not change this setting within one. It
        // is restored below whether or not the job succeeded.
        if (job->unsynced) Exec(db_, "PRAGMA synchronous=NORMAL;");
        bool ok = Exec(db_, "BEGIN IMMEDIATE;");
        // Skipped when BEGIN failed. A false from the work skips COMMIT and leads to the rollback.
        ok = ok && job->work(db_);
        ok = ok && Exec(db_, "COMMIT;");
        if (!ok) Exec(db_, "ROLLBACK;");
        if (job->unsynced) Exec(db_, "PRAGMA synchronous=FULL;");
        lock.lock();
        // Written under the lock, which RunJob's wait needs to read them. The job must not be
        // touched once the lock is released, as its caller may have returned.
        job->ok = ok;
        job->done = true;
        // All callers wait on this one condition, so all are woken and each checks its own job.
        finished_.notify_all();
    }
}

// Blocks until the writer has finished the job. The work must not call RunJob itself: the writer
// would wait for its own queue for ever.
bool DealerStore::RunJob(const std::function<bool(sqlite3*)>& work, bool unsynced)
{
    Job job{work};
    job.unsynced = unsynced;
    std::unique_lock lock(mutex_);
    // Refuses work before Open and once Close has begun, when a queued job might never be picked
    // up.
    if (!writer_.joinable() || stopping_) return false;
    queue_.push_back(&job);
    wake_.notify_one();
    finished_.wait(lock, [&] { return job.done; });
    return job.ok;
}

bool DealerStore::Commit(DealerChangeSet changes)
{
    if (changes.empty()) return true;
    // Capturing by reference is enough because RunJob returns only after the work is done.
    return RunJob([&changes](sqlite3* db) { return WriteChanges(db, changes); });
}

// Like Commit, but with synchronous=NORMAL, which in WAL mode does not sync at every commit: a
// power loss may drop the latest ones, while the database stays consistent.
bool DealerStore::CommitUnsynced(DealerChangeSet changes)
{
    if (changes.empty()) return true;
    return RunJob([&changes](sqlite3* db) { return WriteChanges(db, changes); }, true);
}

// Runs as a job, so it sees the commits queued before it. The range includes from and excludes to,
// so adjoining ranges do not return a position twice. The list is also empty when the store is not
// open.
std::vector<DealerPosition> DealerStore::ClosedPositions(uint32_t accountId, int64_t from, int64_t to)
{
    std::vector<DealerPosition> out;
    RunJob([&](sqlite3* db) {
        Statement s(db, kPositions.Select(" WHERE account_id = ? AND status = 2 AND close_time >= ? AND close_time < ?"
                                          " ORDER BY close_time, id").c_str());
        s.Bind(1, int64_t{accountId}).Bind(2, from).Bind(3, to);
        while (s.Next()) out.push_back(kPositions.Read(s));
        return true;
    });
    return out;
}

}  // namespace dealer
