/*
 * Wraps one SQLite connection and the statements prepared on it. Open checks the file, sets the
 * journal mode and creates the tables in a new one; Close frees the statements and then the
 * connection. Reads and single-row writes go through Bound, which takes a statement from the cache
 * and binds its parameters, and a StmtGuard resets it afterwards. Errors from SQLite end in Fail,
 * which keeps the text for LastError and logs it. There is no lock here and the connection is
 * opened without its own mutex, so callers must serialise their calls.
 */
#include "libs/clientstore/store_db.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <sqlite3.h>

#include "platform/app_paths.h"


Q_LOGGING_CATEGORY(lcStore, "trader.clientstore")

namespace clientstore {

namespace {
// Must stay above 0, the user_version of a new file, or each open would run the setup again.
// Raising it does not alter existing files, since Open sets up only those at 0.
constexpr int kSchemaVersion = 1;
// How long SQLite keeps retrying on another connection's lock before a call fails as busy.
constexpr int kBusyTimeoutMs = 2000;

// seq gives layouts their listing order. UNIQUE(type, name) is the conflict target PutLayout
// relies on, and CHECK(id = 1) holds hand_info to a single row.
const char* kSchema =
    "CREATE TABLE IF NOT EXISTS config_blob(type INTEGER PRIMARY KEY, data BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS layout_blob(seq INTEGER PRIMARY KEY AUTOINCREMENT, type INTEGER NOT NULL,"
    " name TEXT NOT NULL, first INTEGER NOT NULL, second INTEGER NOT NULL, data BLOB NOT NULL,"
    " UNIQUE(type, name));"
    "CREATE TABLE IF NOT EXISTS hand_info(id INTEGER PRIMARY KEY CHECK(id = 1), session TEXT NOT NULL,"
    " value1 INTEGER NOT NULL, value2 INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS trade_info(environment TEXT NOT NULL, list_type INTEGER NOT NULL,"
    " group_id INTEGER NOT NULL, crc INTEGER NOT NULL, compressed INTEGER NOT NULL, list_id INTEGER NOT NULL,"
    " version INTEGER NOT NULL, data BLOB NOT NULL, PRIMARY KEY(environment, list_type, group_id));";

// Resets a cached statement when it goes out of scope.
struct StmtGuard {
    sqlite3_stmt* s;
    ~StmtGuard()
    {
        if (s) {
            // A SELECT left on a row keeps its read transaction open, which would hold back WAL
            // checkpoints. Clearing the bindings frees the copies SQLite made of the parameters.
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
        }
    }
};

// A blob parameter; a null or empty one binds as an empty blob.
struct BlobParam {
    const unsigned char* data;
    int size;
};

void Bind(sqlite3_stmt* s, int i, int value) { sqlite3_bind_int(s, i, value); }
void Bind(sqlite3_stmt* s, int i, sqlite3_int64 value) { sqlite3_bind_int64(s, i, value); }

void Bind(sqlite3_stmt* s, int i, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is gone when this function
    // returns and the statement is stepped later.
    sqlite3_bind_text(s, i, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

void Bind(sqlite3_stmt* s, int i, BlobParam blob)
{
    static const unsigned char kEmpty = 0;
    // A null pointer would bind SQL NULL, which the NOT NULL data columns refuse. For size 0 the
    // address of kEmpty goes in with length 0, giving an empty blob.
    sqlite3_bind_blob(s, i, blob.data && blob.size > 0 ? blob.data : &kEmpty, blob.size > 0 ? blob.size : 0,
                      SQLITE_TRANSIENT);
}

// Column blob into data (when asked) and its size.
void ReadBlobColumn(sqlite3_stmt* s, int col, Bytes* data, int* size)
{
    const int n = sqlite3_column_bytes(s, col);
    const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(s, col));
    if (size)
        *size = n;
    // SQLite returns a null pointer for a zero-length blob; the range is then empty and data is
    // cleared.
    if (data)
        data->assign(p, p + (p ? n : 0));
}
}  // namespace

StoreDb::~StoreDb() { Close(); }

// Returns false so that callers can write "return Fail(...)" or "|| Fail(...)". Call it before
// Close, since the SQLite message is read from the open connection.
bool StoreDb::Fail(const char* what)
{
    m_error = QStringLiteral("%1: %2 (%3)").arg(QString::fromUtf8(what), m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString(), m_path);
    qCWarning(lcStore).noquote() << "local store:" << m_error;
    return false;
}

bool StoreDb::Open(const QString& path, bool readOnly, bool* created)
{
    Close();
    m_path = path;
    m_error.clear();
    m_fileRefused = false;
    if (created)
        *created = false;
    // A folder or a pipe in its place: never handed to the database library
    // (a pipe would block it).
    if (const QFileInfo info(path); info.exists() && !info.isFile()) {
        m_fileRefused = true;
        return Fail("not a regular file");
    }
    // Read-only leaves out the create flag, so a missing default store fails to open instead of
    // appearing as an empty file.
    const int flags = readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // The account's store is private whatever the folder it lands in.
    if (!readOnly && !platform::MakeOwnerOnlyDatabaseFile(path))
        return Fail("cannot make owner-only");
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        // SQLite can hand back a connection even when the open fails. Its message is read first,
        // then Close releases it.
        Fail("cannot open");
        Close();
        return false;
    }
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    // Reading user_version touches the file: a file that is not a database
    // fails here rather than on the first blob.
    sqlite3_stmt* s = Prepare("PRAGMA user_version");
    int version = -1;
    int code = s ? SQLITE_OK : sqlite3_errcode(m_db);
    if (s) {
        // The guard ends with this block. A statement still active would make the switch to WAL
        // below fail.
        StmtGuard g{s};
        code = sqlite3_step(s);
        if (code == SQLITE_ROW)
            version = sqlite3_column_int(s, 0);
    }
    if (version < 0) {
        // The mask reduces an extended code to its primary one: 267 & 0xFF is 11, SQLITE_CORRUPT.
        // A busy database gives 5 and is not refused.
        m_fileRefused = (code & 0xFF) == SQLITE_NOTADB || (code & 0xFF) == SQLITE_CORRUPT;
        Fail("not a usable database");
        Close();
        return false;
    }
    if (readOnly)
        return true;
    if (!Exec("PRAGMA journal_mode=WAL") || !Exec("PRAGMA synchronous=NORMAL")) {
        Close();
        return false;
    }
    if (version == 0) {
        // Tables and the current settings version land together, so a first
        // session that crashes leaves a store that is not taken for an old one.
        const unsigned char version9[4] = {static_cast<unsigned char>(kCurrentSettingsVersion), 0, 0, 0};
        const std::string userVersion = "PRAGMA user_version=" + std::to_string(kSchemaVersion);
        // The order matters: PutBlob can be prepared only once kSchema has created config_blob.
        const bool ok = Exec("BEGIN IMMEDIATE") && Exec(kSchema) && PutBlob(DB_CONFIG_VERSION, version9, 4) &&
                        Exec(userVersion.c_str()) && Exec("COMMIT");
        if (!ok) {
            Exec("ROLLBACK");
            Close();
            return false;
        }
        if (created)
            *created = true;
    }
    return true;
}

void StoreDb::Close()
{
    // Statements go first: sqlite3_close_v2 keeps a connection alive, with its file open, until
    // its last statement is finalized.
    for (auto& [sql, s] : m_statements)
        sqlite3_finalize(s);
    m_statements.clear();
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

sqlite3_stmt* StoreDb::Prepare(const char* sql)
{
    if (!m_db)
        return nullptr;
    // Keyed by the SQL text, not the pointer, so equal literals share one statement. The cache
    // owns it; callers reset it but must not finalize it.
    auto it = m_statements.find(sql);
    if (it != m_statements.end())
        return it->second;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
        Fail("prepare");
        return nullptr;
    }
    // Only successes are cached, so a failed prepare is tried again on the next call.
    m_statements.emplace(sql, s);
    return s;
}

bool StoreDb::Exec(const char* sql)
{
    if (!m_db)
        return false;
    char* err = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        // Fail reads the same message from the connection, so this copy is only freed.
        sqlite3_free(err);
        return Fail("statement failed");
    }
    return true;
}

template <typename... Params>
sqlite3_stmt* StoreDb::Bound(const char* sql, const Params&... params)
{
    sqlite3_stmt* s = Prepare(sql);
    if (s) {
        // SQLite numbers parameters from 1 and the comma fold runs left to right, so arguments
        // must follow the order of the question marks: for (type, name), type is 1 and name is 2.
        int i = 0;
        (Bind(s, ++i, params), ...);
    }
    return s;
}

template <typename... Params>
bool StoreDb::Run(const char* sql, const char* what, const Params&... params)
{
    sqlite3_stmt* s = Bound(sql, params...);
    if (!s)
        return false;
    StmtGuard g{s};
    // Fail runs before the guard resets the statement, while the connection still holds this
    // step's error.
    return sqlite3_step(s) == SQLITE_DONE || Fail(what);
}

bool StoreDb::StepBlobRow(sqlite3_stmt* s, Bytes* data, int* size, const char* what)
{
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
        ReadBlobColumn(s, 0, data, size);
        return true;
    }
    // No row is a plain false without a message, so LastError does not tell a missing blob from an
    // earlier failure.
    if (rc != SQLITE_DONE)
        Fail(what);
    return false;
}

bool StoreDb::GetBlob(int type, Bytes* data, int* size)
{
    sqlite3_stmt* s = Bound("SELECT data FROM config_blob WHERE type = ?", type);
    if (!s)
        return false;
    StmtGuard g{s};
    return StepBlobRow(s, data, size, "read blob");
}

bool StoreDb::PutBlob(int type, const unsigned char* data, int size)
{
    return size >= 0 && Run("INSERT INTO config_blob(type, data) VALUES(?, ?)"
                            " ON CONFLICT(type) DO UPDATE SET data = excluded.data",
                            "write blob", type, BlobParam{data, size});
}

bool StoreDb::DeleteBlob(int type) { return Run("DELETE FROM config_blob WHERE type = ?", "delete blob", type); }

bool StoreDb::FinishAsShipped() { return Exec("PRAGMA journal_mode=DELETE"); }

bool StoreDb::ListLayouts(int type, std::vector<_LayoutInfo>& out)
{
    sqlite3_stmt* s = Bound("SELECT name, first, second FROM layout_blob WHERE type = ? ORDER BY seq", type);
    if (!s)
        return false;
    StmtGuard g{s};
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        _LayoutInfo info;
        // Copied into a QString at once, because the column pointer is invalid after the next
        // step.
        info.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                                      sqlite3_column_bytes(s, 0));
        info.first = sqlite3_column_int(s, 1);
        info.second = sqlite3_column_int(s, 2);
        out.push_back(std::move(info));
    }
    // When a step fails midway, the rows read so far remain in out although the result is false.
    return rc == SQLITE_DONE || Fail("list layouts");
}

bool StoreDb::GetLayout(int type, const QString& name, Bytes* data, int* size)
{
    sqlite3_stmt* s = Bound("SELECT data FROM layout_blob WHERE type = ? AND name = ?", type, name);
    if (!s)
        return false;
    StmtGuard g{s};
    return StepBlobRow(s, data, size, "read layout");
}

bool StoreDb::PutLayout(int type, const QString& name, int first, int second, const unsigned char* data, int size)
{
    // The upsert keeps the row's seq, so saving a layout again leaves its place in the list.
    // INSERT OR REPLACE would give it a new seq and move it to the end.
    return size >= 0 &&
           Run("INSERT INTO layout_blob(type, name, first, second, data) VALUES(?, ?, ?, ?, ?)"
               " ON CONFLICT(type, name) DO UPDATE SET first = excluded.first, second = excluded.second,"
               " data = excluded.data",
               "write layout", type, name, first, second, BlobParam{data, size});
}

bool StoreDb::UpdateLayoutInfos(int type, const std::vector<_LayoutInfo>& list)
{
    static const char* const kUpdate = "UPDATE layout_blob SET first = ?, second = ? WHERE type = ? AND name = ?";
    if (!Exec("BEGIN IMMEDIATE"))
        return false;
    bool ok = Prepare(kUpdate) != nullptr;
    // A name with no stored row updates nothing and is no error. The first failing update ends the
    // loop and the earlier ones are rolled back.
    for (size_t i = 0; ok && i < list.size(); ++i)
        ok = Run(kUpdate, "update layouts", list[i].first, list[i].second, type, list[i].name);
    if (ok && Exec("COMMIT"))
        return true;
    // Also needed after a failed COMMIT, which can leave the transaction open and make the next
    // BEGIN fail.
    Exec("ROLLBACK");
    return false;
}

bool StoreDb::DeleteLayout(int type, const QString& name)
{
    // Deleting an unknown name also runs without error; the change count of 0 turns that into
    // false.
    return Run("DELETE FROM layout_blob WHERE type = ? AND name = ?", "delete layout", type, name) &&
           sqlite3_changes(m_db) > 0;
}

bool StoreDb::PutHandInfo(const QString& session, int value1, int value2)
{
    // The fixed id 1 makes each save replace the one before.
    return Run("INSERT OR REPLACE INTO hand_info(id, session, value1, value2) VALUES(1, ?, ?, ?)", "write hand info",
               session, value1, value2);
}

bool StoreDb::GetTradeInfo(const QString& environment, TradeInfoRow& row, bool withData)
{
    // listType and groupId go in as 64-bit values, because an unsigned 4000000000 does not fit
    // SQLite's 32-bit int binding.
    sqlite3_stmt* s = Bound("SELECT crc, compressed, list_id, version, data FROM trade_info"
                            " WHERE environment = ? AND list_type = ? AND group_id = ?",
                            environment, sqlite3_int64{row.listType}, sqlite3_int64{row.groupId});
    if (!s)
        return false;
    StmtGuard g{s};
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW) {
        if (rc != SQLITE_DONE)
            Fail("read trade info");
        return false;
    }
    row.crc = static_cast<uint32_t>(sqlite3_column_int64(s, 0));
    row.compressed = static_cast<uint16_t>(sqlite3_column_int(s, 1));
    row.listId = static_cast<uint16_t>(sqlite3_column_int(s, 2));
    // SQLite integers are signed: a version with the top bit set is stored as a negative number
    // and this cast restores it.
    row.version = static_cast<uint64_t>(sqlite3_column_int64(s, 3));
    int size = 0;
    ReadBlobColumn(s, 4, withData ? &row.data : nullptr, &size);
    row.size = size;
    return true;
}

bool StoreDb::PutTradeInfo(const QString& environment, const TradeInfoRow& row)
{
    return Run("INSERT OR REPLACE INTO trade_info(environment, list_type, group_id, crc, compressed,"
               " list_id, version, data) VALUES(?, ?, ?, ?, ?, ?, ?, ?)",
               "write trade info", environment, sqlite3_int64{row.listType}, sqlite3_int64{row.groupId},
               sqlite3_int64{row.crc}, int{row.compressed}, int{row.listId}, static_cast<sqlite3_int64>(row.version),
               BlobParam{row.data.data(), static_cast<int>(row.data.size())});
}

bool RemoveDatabaseFiles(const QString& path)
{
    // Close the database first, as DelUserDb does. A file that is not there counts as removed, and
    // one failure does not stop the attempts on the rest.
    bool ok = true;
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        QFile f(path + suffix);
        if (f.exists() && !f.remove())
            ok = false;
    }
    return ok;
}

}  // namespace clientstore
