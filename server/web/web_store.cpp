/*
 * Keeps the web side's state in one SQLite database: capped logs of incoming records, admin-set
 * answers, hashed expiring secrets, phone identities with their linked accounts, and messages.
 * Open must succeed before other calls are of use, since they share the one connection it makes.
 * Public calls hold mutex_ for their whole database work, taken directly or inside IdentityWhere
 * and MessagesWhere, so a check and the write that follows it are not split by another thread. The
 * mutex is not recursive, so code already holding it must not call a method that locks.
 */
#include "server/web/web_store.h"

#include <QCryptographicHash>

#include <openssl/rand.h>
#include <algorithm>
#include <sqlite3.h>

#include "platform/app_paths.h"

namespace dealer::web {
namespace {

// The constraints carry rules the code leans on. AUTOINCREMENT keeps record and message ids from
// being reused, the primary key of phone_links gives an account at most one phone identity, and
// UNIQUE(uuid, kind) gives an identity at most one account of each kind. In messages, a NULL
// account marks a notice.
const char* const kSchema = R"(
CREATE TABLE IF NOT EXISTS records(id INTEGER PRIMARY KEY AUTOINCREMENT, sink TEXT NOT NULL, at INTEGER NOT NULL,
                                   text TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS records_sink ON records(sink, id);
CREATE TABLE IF NOT EXISTS answers(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS secrets(hash BLOB PRIMARY KEY, kind TEXT NOT NULL, account INTEGER NOT NULL,
                                   expires INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS phones(uuid TEXT PRIMARY KEY, phone TEXT NOT NULL UNIQUE, password_hash BLOB NOT NULL,
                                  created INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS phone_links(account INTEGER PRIMARY KEY, uuid TEXT NOT NULL, kind INTEGER NOT NULL,
                                       UNIQUE(uuid, kind));
CREATE TABLE IF NOT EXISTS messages(dataid INTEGER PRIMARY KEY AUTOINCREMENT, company INTEGER NOT NULL,
                                    lang TEXT NOT NULL, col INTEGER NOT NULL, subcol INTEGER NOT NULL,
                                    title TEXT NOT NULL, content TEXT NOT NULL, url TEXT NOT NULL,
                                    created INTEGER NOT NULL, updated INTEGER NOT NULL, valid INTEGER NOT NULL,
                                    deleted INTEGER NOT NULL, account INTEGER);
CREATE INDEX IF NOT EXISTS messages_account ON messages(account, updated);
)";

QByteArray Hash(const std::string& value)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(value), QCryptographicHash::Sha256);
}

// Owns one prepared statement and finalizes it when the scope ends. Parameters count from 1,
// result columns from 0. SQLITE_TRANSIENT makes SQLite copy the bytes during the bind, so
// temporaries such as Hash(value) may be passed.
struct Statement {
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
    ~Statement() { sqlite3_finalize(stmt); }
    void Text(int i, const std::string& s) { sqlite3_bind_text(stmt, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT); }
    void Blob(int i, const QByteArray& b) { sqlite3_bind_blob(stmt, i, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT); }
    void Int(int i, int64_t v) { sqlite3_bind_int64(stmt, i, v); }
    // A failed prepare leaves stmt null. Reporting it as SQLITE_ERROR, which is neither SQLITE_ROW
    // nor SQLITE_DONE, lets callers find the failure at their usual result check.
    int Step() { return stmt ? sqlite3_step(stmt) : SQLITE_ERROR; }
    sqlite3_stmt* stmt = nullptr;
};

}  // namespace

// Gives two hex digits for each random byte, so 32 bytes make 64 characters. An empty string means
// the random generator failed, and callers must check for it.
std::string RandomHex(int bytes)
{
    std::string raw(static_cast<size_t>(bytes), '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), bytes) != 1) return {};
    return QByteArray::fromStdString(raw).toHex().toStdString();
}

WebStore::~WebStore() { sqlite3_close(db_); }

bool WebStore::Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

bool WebStore::Open(const QString& path, QString* error)
{
    std::lock_guard lock(mutex_);
    if (!platform::MakeOwnerOnlyDatabaseFile(path)) {
        *error = QStringLiteral("cannot make %1 owner-only").arg(path);
        return false;
    }
    // SQLite usually hands back a handle even when opening fails. It stays in db_ so that the
    // error text can be read from it and the destructor can close it.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK ||
        !Exec("PRAGMA journal_mode=WAL;") || !Exec("PRAGMA synchronous=NORMAL;") || !Exec(kSchema)) {
        *error = QStringLiteral("%1: %2").arg(path, QString::fromUtf8(db_ ? sqlite3_errmsg(db_) : "cannot open"));
        return false;
    }
    // A lock held by another connection is waited for up to 2000 ms before a statement fails as
    // busy.
    sqlite3_busy_timeout(db_, 2000);
    return true;
}

// Setting the total to -1 also makes the next AddRecord delete rows by the new age limit before it
// checks the new quota.
void WebStore::SetRecordQuota(int64_t bytes, int64_t maxAgeSeconds)
{
    std::lock_guard lock(mutex_);
    recordQuotaBytes_ = bytes;
    recordMaxAgeSeconds_ = maxAgeSeconds;
    recordBytes_ = -1;  // summed again at the next record
}

// Admits a record only if its bytes fit the quota shared by the sinks. With a quota of 1000, 900
// bytes stored and a text of 200, 1100 is too much, so aged rows go first. If they free 300, then
// 600 + 200 fits and the row is stored; if they free nothing, the answer is kQuotaFull and nothing
// is inserted.
WebStore::AddResult WebStore::AddRecord(const char* sink, const std::string& text, int64_t now)
{
    std::lock_guard lock(mutex_);
    // Deletes rows past the age limit and takes the total afresh from the table. The default age
    // of INT64_MAX / 2 puts the cutoff far below zero without overflowing, so nothing goes by age
    // until a limit is set.
    const auto dropOld = [&] {
        Statement old(db_, "DELETE FROM records WHERE at < ?");
        old.Int(1, now - recordMaxAgeSeconds_);
        old.Step();
        recordBytes_ = std::max<int64_t>(0, SumRecordBytesLocked());
    };
    if (recordBytes_ < 0) dropOld();
    const int64_t size = static_cast<int64_t>(text.size());
    if (recordBytes_ + size > recordQuotaBytes_) {
        dropOld();
        if (recordBytes_ + size > recordQuotaBytes_) return AddResult::kQuotaFull;
    }
    Statement add(db_, "INSERT INTO records(sink, at, text) VALUES(?, ?, ?)");
    add.Text(1, sink);
    add.Int(2, now);
    add.Text(3, text);
    if (add.Step() != SQLITE_DONE) return AddResult::kFailed;
    // The running total spares a scan of the table for each record. It must follow each insert,
    // and deletions are followed by a fresh sum in dropOld.
    recordBytes_ += size;
    // Keep the newest rows only, so a flood cannot fill the disk.
    const int64_t id = sqlite3_last_insert_rowid(db_);
    // Ids are shared by the sinks, and the sink whose record gets a multiple of 1000 is the one
    // trimmed. The subquery finds its 100001st newest row, and that row and older ones go. With
    // fewer rows it yields NULL, and the comparison then deletes nothing.
    if (id % 1000 == 0) {
        Statement trim(db_, "DELETE FROM records WHERE sink = ? AND id <= (SELECT id FROM records WHERE sink = ? "
                            "ORDER BY id DESC LIMIT 1 OFFSET ?)");
        trim.Text(1, sink);
        trim.Text(2, sink);
        trim.Int(3, kStatisticsCap);
        trim.Step();
        // The trim does not say how many bytes it freed, so the total has to be summed again.
        dropOld();
    }
    return AddResult::kStored;
}

// Needs mutex_ held. The cast to BLOB makes LENGTH count bytes, as text.size() does in AddRecord;
// a two-byte UTF-8 letter would otherwise count as 1. COALESCE turns the NULL sum of an empty
// table into 0, which leaves -1 to mean a failed query.
int64_t WebStore::SumRecordBytesLocked()
{
    Statement q(db_, "SELECT COALESCE(SUM(LENGTH(CAST(text AS BLOB))), 0) FROM records");
    return q.Step() == SQLITE_ROW ? sqlite3_column_int64(q.stmt, 0) : -1;
}

int64_t WebStore::RecordBytes()
{
    std::lock_guard lock(mutex_);
    return SumRecordBytesLocked();
}

int64_t WebStore::RecordCount(const char* sink)
{
    std::lock_guard lock(mutex_);
    Statement q(db_, "SELECT COUNT(*) FROM records WHERE sink = ?");
    q.Text(1, sink);
    return q.Step() == SQLITE_ROW ? sqlite3_column_int64(q.stmt, 0) : -1;
}

// Newest means the highest id, whatever time the caller passed in. No row and a failed query both
// give nullopt.
std::optional<std::string> WebStore::LastRecord(const char* sink)
{
    std::lock_guard lock(mutex_);
    Statement q(db_, "SELECT text FROM records WHERE sink = ? ORDER BY id DESC LIMIT 1");
    q.Text(1, sink);
    if (q.Step() != SQLITE_ROW) return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(q.stmt, 0));
    // The length comes from SQLite rather than from a terminator, so text with embedded zero bytes
    // comes back whole. It is asked for after column_text, which settles the encoding being
    // measured.
    return std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(q.stmt, 0)));
}

bool WebStore::SetValue(const std::string& key, const std::string& value)
{
    std::lock_guard lock(mutex_);
    Statement q(db_, "INSERT OR REPLACE INTO answers(key, value) VALUES(?, ?)");
    q.Text(1, key);
    q.Text(2, value);
    return q.Step() == SQLITE_DONE;
}

std::optional<std::string> WebStore::Value(const std::string& key)
{
    std::lock_guard lock(mutex_);
    Statement q(db_, "SELECT value FROM answers WHERE key = ?");
    q.Text(1, key);
    if (q.Step() != SQLITE_ROW) return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(q.stmt, 0));
    return std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(q.stmt, 0)));
}

// Reading and deleting are one statement, so two callers cannot both receive the same value.
std::optional<std::string> WebStore::TakeValue(const std::string& key)
{
    std::lock_guard lock(mutex_);
    Statement q(db_, "DELETE FROM answers WHERE key = ? RETURNING value");
    q.Text(1, key);
    if (q.Step() != SQLITE_ROW) return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(q.stmt, 0));
    std::string value(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(q.stmt, 0)));
    // This step runs the DELETE to its end. The pointer from column_text does not outlive it,
    // which is why the value was copied before.
    q.Step();
    return value;
}

// The caller gets the only readable copy, as the table holds just the hash. An empty result means
// that the random generator or the insert failed.
std::string WebStore::IssueSecret(const char* kind, uint32_t accountId, int64_t expires)
{
    const std::string value = RandomHex(32);
    if (value.empty()) return {};
    std::lock_guard lock(mutex_);
    Statement q(db_, "INSERT INTO secrets(hash, kind, account, expires) VALUES(?, ?, ?, ?)");
    q.Blob(1, Hash(value));
    q.Text(2, kind);
    q.Int(3, accountId);
    q.Int(4, expires);
    return q.Step() == SQLITE_DONE ? value : std::string();
}

// The length test matches the 64 characters IssueSecret makes and turns other input away before
// the database is touched. The kind must match too, so a session id cannot be redeemed as a
// ticket. A secret expiring at 1000 still works when now is 1000 and fails at 1001.
std::optional<uint32_t> WebStore::Redeem(const char* kind, const std::string& value, int64_t now)
{
    if (value.size() != 64) return std::nullopt;
    std::lock_guard lock(mutex_);
    {
        Statement expired(db_, "DELETE FROM secrets WHERE expires < ?");
        expired.Int(1, now);
        expired.Step();
    }
    const QByteArray hash = Hash(value);
    // Expiry is tested again here because the result of the purge above is not checked.
    Statement q(db_, "SELECT account FROM secrets WHERE hash = ? AND kind = ? AND expires >= ?");
    q.Blob(1, hash);
    q.Text(2, kind);
    q.Int(3, now);
    if (q.Step() != SQLITE_ROW) return std::nullopt;
    const auto account = static_cast<uint32_t>(sqlite3_column_int64(q.stmt, 0));
    // A ticket counts only once its row is deleted; if the delete fails, the redemption is
    // refused, since the ticket could otherwise be used again. Other kinds stay valid until they
    // expire or are revoked.
    if (std::string(kind) == "ticket") {
        Statement use(db_, "DELETE FROM secrets WHERE hash = ?");
        use.Blob(1, hash);
        if (use.Step() != SQLITE_DONE) return std::nullopt;
    }
    return account;
}

// True means the delete ran, even if the account had no secrets.
bool WebStore::RevokeAccountSecrets(uint32_t accountId)
{
    std::lock_guard lock(mutex_);
    Statement q(db_, "DELETE FROM secrets WHERE account = ?");
    q.Int(1, accountId);
    return q.Step() == SQLITE_DONE;
}

// The sql must select uuid, phone and password_hash in that order and take one text parameter. The
// links are read under the same lock, real before demo, as kReal is 0 and kDemo is 1.
std::optional<PhoneIdentity> WebStore::IdentityWhere(const char* sql, const std::string& value)
{
    std::lock_guard lock(mutex_);
    Statement q(db_, sql);
    q.Text(1, value);
    if (q.Step() != SQLITE_ROW) return std::nullopt;
    PhoneIdentity id;
    auto text = [&q](int c) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(q.stmt, c));
        return std::string(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(q.stmt, c)));
    };
    id.uuid = text(0);
    id.phone = text(1);
    id.passwordHash = QByteArray(static_cast<const char*>(sqlite3_column_blob(q.stmt, 2)), sqlite3_column_bytes(q.stmt, 2));
    Statement links(db_, "SELECT account, kind FROM phone_links WHERE uuid = ? ORDER BY kind");
    links.Text(1, id.uuid);
    while (links.Step() == SQLITE_ROW)
        id.links.push_back({static_cast<uint32_t>(sqlite3_column_int64(links.stmt, 0)),
                            sqlite3_column_int(links.stmt, 1) == 0 ? LinkKind::kReal : LinkKind::kDemo});
    return id;
}

std::optional<PhoneIdentity> WebStore::IdentityByPhone(const std::string& phone)
{
    return IdentityWhere("SELECT uuid, phone, password_hash FROM phones WHERE phone = ?", phone);
}

std::optional<PhoneIdentity> WebStore::IdentityByUuid(const std::string& uuid)
{
    return IdentityWhere("SELECT uuid, phone, password_hash FROM phones WHERE uuid = ?", uuid);
}

// The account number is bound as text to fit IdentityWhere. SQLite converts it when comparing with
// the INTEGER column, so "1001" matches 1001.
std::optional<PhoneIdentity> WebStore::IdentityOfAccount(uint32_t accountId)
{
    return IdentityWhere("SELECT p.uuid, p.phone, p.password_hash FROM phones p JOIN phone_links l ON l.uuid = p.uuid "
                         "WHERE l.account = ?",
                         std::to_string(accountId));
}

// A uuid or phone already present breaks a constraint and gives false. The links in the identity
// are not written here; Link adds them.
bool WebStore::AddIdentity(const PhoneIdentity& identity)
{
    std::lock_guard lock(mutex_);
    Statement q(db_, "INSERT INTO phones(uuid, phone, password_hash, created) VALUES(?, ?, ?, strftime('%s', 'now'))");
    q.Text(1, identity.uuid);
    q.Text(2, identity.phone);
    q.Blob(3, identity.passwordHash);
    return q.Step() == SQLITE_DONE;
}

// If account 1001 is bound to identity A as real, repeating that gives kLinked, while binding it
// to B, or to A as demo, gives kAccountTaken. Binding 1002 to A as real gives kKindTaken. The
// checks come before the insert because a constraint failure alone would not tell these cases
// apart.
LinkResult WebStore::Link(const std::string& uuid, uint32_t accountId, LinkKind kind)
{
    std::lock_guard lock(mutex_);
    {
        Statement bound(db_, "SELECT uuid, kind FROM phone_links WHERE account = ?");
        bound.Int(1, accountId);
        if (bound.Step() == SQLITE_ROW) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(bound.stmt, 0));
            // Binding the same account again the same way is no change.
            return t && uuid == t && sqlite3_column_int(bound.stmt, 1) == static_cast<int>(kind) ? LinkResult::kLinked
                                                                                                  : LinkResult::kAccountTaken;
        }
    }
    {
        Statement slot(db_, "SELECT 1 FROM phone_links WHERE uuid = ? AND kind = ?");
        slot.Text(1, uuid);
        slot.Int(2, static_cast<int>(kind));
        if (slot.Step() == SQLITE_ROW) return LinkResult::kKindTaken;
    }
    Statement q(db_, "INSERT INTO phone_links(account, uuid, kind) VALUES(?, ?, ?)");
    q.Int(1, accountId);
    q.Text(2, uuid);
    q.Int(3, static_cast<int>(kind));
    return q.Step() == SQLITE_DONE ? LinkResult::kLinked : LinkResult::kFailed;
}

int64_t WebStore::AddMessage(const WebMessage& m)
{
    std::lock_guard lock(mutex_);
    Statement q(db_,
                "INSERT INTO messages(company, lang, col, subcol, title, content, url, created, updated, valid, "
                "deleted, account) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    q.Int(1, m.companyId);
    q.Text(2, m.lang);
    q.Int(3, m.column);
    q.Int(4, m.subcolumn);
    q.Text(5, m.title);
    q.Text(6, m.content);
    q.Text(7, m.url);
    q.Int(8, m.createdMs);
    q.Int(9, m.updatedMs);
    q.Int(10, m.valid ? 1 : 0);
    q.Int(11, m.deleted ? 1 : 0);
    // Account 0 is stored as NULL, which is what Notices selects on; MessagesWhere turns it back
    // into 0.
    if (m.account != 0)
        q.Int(12, m.account);
    else
        sqlite3_bind_null(q.stmt, 12);
    return q.Step() == SQLITE_DONE ? sqlite3_last_insert_rowid(db_) : 0;
}

std::optional<WebMessage> WebStore::MessageById(int64_t dataId)
{
    std::vector<WebMessage> found = MessagesWhere("dataid = ?", {dataId}, {}, 1, 0);
    if (found.empty())
        return std::nullopt;
    return std::move(found.front());
}

bool WebStore::UpdateMessage(const WebMessage& m)
{
    std::lock_guard lock(mutex_);
    Statement q(db_, "UPDATE messages SET title = ?, content = ?, url = ?, updated = ?, valid = ? "
                     "WHERE dataid = ? AND deleted = 0");
    q.Text(1, m.title);
    q.Text(2, m.content);
    q.Text(3, m.url);
    q.Int(4, m.updatedMs);
    q.Int(5, m.valid ? 1 : 0);
    q.Int(6, m.dataId);
    // A statement that matches no row still ends in SQLITE_DONE, so the change count is what tells
    // a missing or deleted row from an updated one.
    return q.Step() == SQLITE_DONE && sqlite3_changes(db_) == 1;
}

// The row stays in the table with its flag set. Deleting it again matches nothing, so the first
// deletion time is kept.
bool WebStore::DeleteMessage(int64_t dataId, int64_t nowMs)
{
    std::lock_guard lock(mutex_);
    Statement q(db_, "UPDATE messages SET deleted = 1, updated = ? WHERE dataid = ? AND deleted = 0");
    q.Int(1, nowMs);
    q.Int(2, dataId);
    return q.Step() == SQLITE_DONE && sqlite3_changes(db_) == 1;
}

// `where` is one of this file's fixed texts; the values go in as parameters,
// in the order of the clauses that name them.
std::vector<WebMessage> WebStore::MessagesWhere(const std::string& where, const std::vector<SqlValue>& values,
                                                MessageOrder order, int limit, int64_t skip)
{
    // Column names and directions cannot be bound as parameters, so they are picked from fixed
    // words. Sorting by dataid as well gives rows with equal times a definite order, which keeps
    // pages made with limit and skip from overlapping while the data is unchanged.
    const char* column = order.byCreated ? "created" : "updated";
    const char* direction = order.ascending ? " ASC" : " DESC";
    const std::string sql =
        "SELECT dataid, company, lang, col, subcol, title, content, url, created, updated, valid, "
        "deleted, COALESCE(account, 0) FROM messages WHERE deleted = 0 AND " +
        where + " ORDER BY " + column + direction + ", dataid" + direction + " LIMIT ? OFFSET ?";
    std::lock_guard lock(mutex_);
    Statement q(db_, sql.c_str());
    int i = 1;
    for (const SqlValue& v : values) {
        if (const auto* n = std::get_if<int64_t>(&v))
            q.Int(i++, *n);
        else
            q.Text(i++, std::get<std::string>(v));
    }
    // Limit and skip follow the clause values: with two values they are parameters 3 and 4. A
    // limit of 20 with a skip of 40 returns rows 41 to 60.
    q.Int(i++, limit);
    q.Int(i, skip);
    auto text = [&q](int c) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(q.stmt, c));
        return std::string(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(q.stmt, c)));
    };
    std::vector<WebMessage> out;
    while (q.Step() == SQLITE_ROW) {
        WebMessage m;
        m.dataId = sqlite3_column_int64(q.stmt, 0);
        m.companyId = sqlite3_column_int64(q.stmt, 1);
        m.lang = text(2);
        m.column = sqlite3_column_int(q.stmt, 3);
        m.subcolumn = sqlite3_column_int(q.stmt, 4);
        m.title = text(5);
        m.content = text(6);
        m.url = text(7);
        m.createdMs = sqlite3_column_int64(q.stmt, 8);
        m.updatedMs = sqlite3_column_int64(q.stmt, 9);
        m.valid = sqlite3_column_int(q.stmt, 10) != 0;
        m.deleted = sqlite3_column_int(q.stmt, 11) != 0;
        m.account = static_cast<uint32_t>(sqlite3_column_int64(q.stmt, 12));
        out.push_back(std::move(m));
    }
    return out;
}

// Each clause is added together with its value, which keeps the placeholders and values in step.
// With lang and column set, the text ends in "lang = ? AND col = ?" and the values are the
// language, then the column. Rows with valid unset are returned too, with the flag for the caller
// to judge.
std::vector<WebMessage> WebStore::Notices(const NoticeFilter& filter, MessageOrder order, int limit, int64_t skip)
{
    std::string where = "account IS NULL";
    std::vector<SqlValue> values;
    if (filter.lang) {
        where += " AND lang = ?";
        values.emplace_back(*filter.lang);
    }
    if (filter.companyId) {
        where += " AND company = ?";
        values.emplace_back(*filter.companyId);
    }
    if (filter.column) {
        where += " AND col = ?";
        values.emplace_back(*filter.column);
    }
    if (filter.dataId) {
        where += " AND dataid = ?";
        values.emplace_back(*filter.dataId);
    }
    return MessagesWhere(where, values, order, limit, skip);
}

std::vector<WebMessage> WebStore::AccountMessages(uint32_t account, std::optional<int64_t> dataId, MessageOrder order,
                                                  int limit, int64_t skip)
{
    std::vector<SqlValue> values{int64_t{account}};
    if (dataId)
        values.emplace_back(*dataId);
    // The account condition stays when a data id is given, so the id of another account's message
    // yields an empty list.
    return MessagesWhere(dataId ? "account = ? AND dataid = ?" : "account = ?", values, order, limit, skip);
}

}  // namespace dealer::web
