#pragma once
// The local store: one SQLite database per account under the data directory
// (UserData/<account>/clientstore.db), typed blobs and named layout blobs,
// plus the read-only default store shipped in the installation
// (config/default_store.db) and the trade-list cache per environment.
// Loads follow the two-call protocol of IConfigStore. UI thread by design;
// calls are serialised anyway.

#include "libs/clientstore/config_store_interface.h"
#include "libs/clientstore/store_db.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

// The trade-list cache record exchanged with the trade session (in memory).
struct tagTradeInfoDB {
    uint32_t listType = 0;    // 0 group symbol list, 1 group trading-time list
    uint32_t crc = 0;         // CRC-32 of the uncompressed list bytes
    uint16_t compressed = 0;  // 1 when data is zlib-compressed
    unsigned char* data = nullptr;
    int32_t size = 0;
    uint16_t listId = 0;
    uint64_t version = 0;
    uint32_t groupId = 0;
};

class CClientStore : public IConfigStore {
public:
    // Created on first use. Its users get it through IConfigStore, set by
    // the composition root.
    static CClientStore* GetInstance();
    static void ReleaseInstance();

    // Where the databases live; defaults to the platform's data and
    // installation directories.
    static QString UserDbPath(const QString& account);
    static QString DefaultStorePath();

    // Opens the account's database (closing the one open before). 0 for an
    // account text that cannot name a file or a database that cannot be used;
    // user calls then fail and callers keep their defaults. A file in its
    // place that is no database goes to the refused-file handler first
    // (with its journals); when the handler freed the path, a new database
    // is made there.
    int OpenDb(const QString& account);
    // Takes a refused user file out of the way; true when its path is free
    // afterwards. None by default: the file stays and the open fails.
    using RefusedFileHandler = std::function<bool(const QString& path)>;
    static void SetRefusedFileHandler(RefusedFileHandler handler);
    void CloseDb();
    // Deletes the files of the account opened last (call after CloseDb).
    int DelUserDb();
    bool IsDbOpen() const;
    QString LastError() const;

    int LoadUserConfigParamBlobInfo(int type, unsigned char* data, int& size) override;
    int LoadDefaultConfigParamBlobInfo(int type, unsigned char* data, int& size) override;
    int SavUserConfigParamBlobInfo(int type, const unsigned char* data, int size) override;

    int LoadUserAllLayoutBlobInfo(int type, std::vector<_LayoutInfo>& list) override;
    int LoadDefaultAllLayoutBlobInfo(int type, std::vector<_LayoutInfo>& list) override;
    int SaveUserAllLayoutBlobInfo(int type, const std::vector<_LayoutInfo>* list) override;
    int LoadUserLayoutBlobInfo(int type, const QString& name, unsigned char* data, int& size) override;
    int LoadDefaultLayoutBlobInfo(int type, const QString& name, unsigned char* data, int& size) override;
    int SavUserLayoutBlobInfo(int type, const QString& name, int first, int second, const unsigned char* data,
                              int size) override;
    int DelUserLayoutBlobInfo(int type, const QString& name) override;

    // Trade-list cache, kept per environment (the server file's name).
    int InitTradeInfo(const QString& serverIniPath);
    // data == nullptr: fills crc, compressed, size, listId and version of the
    // blob saved last for (listType, groupId); with a buffer of at least size
    // bytes also copies the data.
    int LoadTradeInfoBlobInfo1(tagTradeInfoDB& record);
    int SaveTradeInfoBlobInfo1(const tagTradeInfoDB& record);

    int SaveUserHandInfo(const QString& session, int value1, int value2);

    ~CClientStore() override;

private:
    CClientStore() = default;
    bool EnsureDefaultStore();
    // The two-call answer: size only without a buffer, else the copy of what
    // fits in `size` bytes, with `size` set to the bytes copied.
    static int Answer(bool found, const clientstore::Bytes& blob, int stored, unsigned char* data, int& size);

    mutable std::recursive_mutex m_mutex;
    clientstore::StoreDb m_user;
    clientstore::StoreDb m_default;
    clientstore::StoreDb m_trade;
    QString m_account;
    QString m_environment;
    bool m_defaultTried = false;
};
