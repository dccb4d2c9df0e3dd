#pragma once
// One SQLite database file of the local store: typed blobs, named layout
// blobs with two integers, and the trade-list cache. Every write is one
// transaction, so it lands whole or not at all.

#include "libs/clientstore/config_store_interface.h"

#include <QString>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace clientstore {

using Bytes = std::vector<unsigned char>;

struct TradeInfoRow {
    uint32_t listType = 0;
    uint32_t groupId = 0;
    uint32_t crc = 0;
    uint16_t compressed = 0;
    uint16_t listId = 0;
    uint64_t version = 0;
    int32_t size = 0;  // of data, also when only the size was read
    Bytes data;
};

class StoreDb {
public:
    StoreDb() = default;
    ~StoreDb();
    StoreDb(const StoreDb&) = delete;
    StoreDb& operator=(const StoreDb&) = delete;

    // Opens (read-write: creating it and its tables) or read-only. created
    // tells whether the file got its tables just now. False with a message
    // for a file that is not a database, a locked or unreadable one.
    bool Open(const QString& path, bool readOnly, bool* created = nullptr);
    void Close();
    bool IsOpen() const { return m_db != nullptr; }
    // After a failed Open: the file in the path's place is no database this
    // store can use (not a regular file, not a database, or corrupt), so it
    // must go before a new one can be made there. A locked or unreadable
    // database is not refused.
    bool FileRefused() const { return m_fileRefused; }
    const QString& LastError() const { return m_error; }
    const QString& Path() const { return m_path; }

    bool GetBlob(int type, Bytes* data, int* size);
    bool PutBlob(int type, const unsigned char* data, int size);
    bool DeleteBlob(int type);

    bool ListLayouts(int type, std::vector<_LayoutInfo>& out);
    bool GetLayout(int type, const QString& name, Bytes* data, int* size);
    bool PutLayout(int type, const QString& name, int first, int second, const unsigned char* data, int size);
    bool UpdateLayoutInfos(int type, const std::vector<_LayoutInfo>& list);
    bool DeleteLayout(int type, const QString& name);

    // Leaves WAL mode so the file can be shipped and opened read-only.
    bool FinishAsShipped();

    bool PutHandInfo(const QString& session, int value1, int value2);

    bool GetTradeInfo(const QString& environment, TradeInfoRow& row, bool withData);
    bool PutTradeInfo(const QString& environment, const TradeInfoRow& row);

private:
    sqlite3_stmt* Prepare(const char* sql);
    bool Exec(const char* sql);
    bool Fail(const char* what);
    bool StepBlobRow(sqlite3_stmt* s, Bytes* data, int* size, const char* what);
    // The cached statement with params bound in order (the caller resets it),
    // or nullptr when it cannot be prepared.
    template <typename... Params>
    sqlite3_stmt* Bound(const char* sql, const Params&... params);
    // Runs a cached statement that returns no rows.
    template <typename... Params>
    bool Run(const char* sql, const char* what, const Params&... params);

    sqlite3* m_db = nullptr;
    bool m_fileRefused = false;
    QString m_path;
    QString m_error;
    std::map<std::string, sqlite3_stmt*> m_statements;
};

// Removes a database file with its WAL and shared-memory files.
bool RemoveDatabaseFiles(const QString& path);

}  // namespace clientstore
