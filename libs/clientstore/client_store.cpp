/*
 * Serves settings, layout and trade-list blobs from three SQLite files: the account's own store,
 * the shipped defaults and a cache shared by the trading environments. Calls on the object take
 * one recursive mutex, pass the request to the matching StoreDb and mostly turn its bool into 1 or
 * 0. User calls work only after OpenDb has succeeded and trade-list calls only after
 * InitTradeInfo, while the default store opens itself on the first default load. The config and
 * layout loads end in Answer, which handles the two-call protocol.
 */
#include "libs/clientstore/client_store.h"

#include "platform/app_paths.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <cstring>

Q_DECLARE_LOGGING_CATEGORY(lcStore)

namespace {
// Guards the pointer only; m_mutex inside the object serialises the calls on it. A pointer got
// earlier dangles after ReleaseInstance.
std::mutex g_instanceMutex;
CClientStore* g_instance = nullptr;

CClientStore::RefusedFileHandler& RefusedHandler()
{
    // Built on first use and kept outside the instance, so a handler can be set before the store
    // exists and outlives ReleaseInstance.
    static CClientStore::RefusedFileHandler handler;
    return handler;
}
}  // namespace

void CClientStore::SetRefusedFileHandler(RefusedFileHandler handler) { RefusedHandler() = std::move(handler); }

CClientStore* CClientStore::GetInstance()
{
    std::lock_guard lock(g_instanceMutex);
    if (!g_instance)
        g_instance = new CClientStore;
    return g_instance;
}

void CClientStore::ReleaseInstance()
{
    std::lock_guard lock(g_instanceMutex);
    delete g_instance;
    g_instance = nullptr;
}

CClientStore::~CClientStore() = default;

QString CClientStore::UserDbPath(const QString& account)
{
    return platform::DataPath(QStringLiteral("UserData/") + account + QStringLiteral("/clientstore.db"));
}

QString CClientStore::DefaultStorePath() { return platform::InstallPath(QStringLiteral("config/default_store.db")); }

int CClientStore::OpenDb(const QString& account)
{
    std::lock_guard lock(m_mutex);
    // Closed before the new account text is checked, so after a failed open no write can land in
    // the previous account's database.
    m_user.Close();
    m_account.clear();
    if (!platform::IsValidAccountName(account)) {
        qCWarning(lcStore) << "local store: account text cannot name a store file, not opened";
        return 0;
    }
    // Set before the open is tried, so DelUserDb can also remove the files of a database that
    // would not open.
    m_account = account;
    const QString path = UserDbPath(account);
    if (!platform::MakeOwnerOnlyDir(QFileInfo(path).absolutePath()))
        qCWarning(lcStore).noquote() << "local store: cannot create the folder of" << path;
    if (m_user.Open(path, false))
        return 1;
    // Only a refused file gets a second attempt. A locked database leaves FileRefused false, so
    // the call returns 0 and the file stays where it is.
    const RefusedFileHandler& keepAside = RefusedHandler();
    if (!m_user.FileRefused() || !keepAside || !keepAside(path))
        return 0;
    // Journals of the refused file must not be replayed into the new one.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        // exists() follows links and is false for a dangling one, hence the separate isSymLink
        // test. One journal that cannot be moved stops the retry.
        const QString journal = path + QLatin1String(suffix);
        if ((QFileInfo::exists(journal) || QFileInfo(journal).isSymLink()) && !keepAside(journal))
            return 0;
    }
    return m_user.Open(path, false) ? 1 : 0;
}

void CClientStore::CloseDb()
{
    std::lock_guard lock(m_mutex);
    // m_account is kept on purpose: DelUserDb needs it afterwards to find the files.
    m_user.Close();
}

int CClientStore::DelUserDb()
{
    std::lock_guard lock(m_mutex);
    if (m_account.isEmpty())
        return 0;
    m_user.Close();
    return clientstore::RemoveDatabaseFiles(UserDbPath(m_account)) ? 1 : 0;
}

bool CClientStore::IsDbOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_user.IsOpen();
}

QString CClientStore::LastError() const
{
    std::lock_guard lock(m_mutex);
    return m_user.LastError();
}

bool CClientStore::EnsureDefaultStore()
{
    if (!m_defaultTried) {
        // Set before the open, so a missing default store is tried and logged once per instance,
        // not on each default load.
        m_defaultTried = true;
        if (!m_default.Open(DefaultStorePath(), true))
            qCWarning(lcStore) << "local store: no default store, built-in defaults apply";
    }
    return m_default.IsOpen();
}

int CClientStore::Answer(bool found, const clientstore::Bytes& blob, int stored, unsigned char* data, int& size)
{
    // Not found leaves size as the caller passed it.
    if (!found)
        return 0;
    if (!data) {
        size = stored;
        return 1;
    }
    // A buffer smaller than the blob gets what fits: the full-screen flag is
    // read in one call with a buffer one byte short of the saved 128 bytes.
    const int copied = std::clamp(size, 0, static_cast<int>(blob.size()));
    // With a 128-byte blob, size 200 copies 128 bytes and sets size to 128. A negative size clamps
    // to 0, copies nothing and still answers 1. The test also keeps an empty vector's pointer,
    // which may be null, away from memcpy.
    if (copied > 0)
        std::memcpy(data, blob.data(), static_cast<size_t>(copied));
    size = copied;
    return 1;
}

int CClientStore::LoadUserConfigParamBlobInfo(int type, unsigned char* data, int& size)
{
    std::lock_guard lock(m_mutex);
    clientstore::Bytes blob;
    int stored = 0;
    // Without a buffer the blob is not copied out of the database; stored alone carries the length
    // to Answer.
    const bool found = m_user.GetBlob(type, data ? &blob : nullptr, &stored);
    return Answer(found, blob, stored, data, size);
}

int CClientStore::LoadDefaultConfigParamBlobInfo(int type, unsigned char* data, int& size)
{
    std::lock_guard lock(m_mutex);
    clientstore::Bytes blob;
    int stored = 0;
    const bool found = EnsureDefaultStore() && m_default.GetBlob(type, data ? &blob : nullptr, &stored);
    return Answer(found, blob, stored, data, size);
}

int CClientStore::SavUserConfigParamBlobInfo(int type, const unsigned char* data, int size)
{
    std::lock_guard lock(m_mutex);
    return m_user.PutBlob(type, data, size) ? 1 : 0;
}

int CClientStore::LoadUserAllLayoutBlobInfo(int type, std::vector<_LayoutInfo>& list)
{
    std::lock_guard lock(m_mutex);
    // Rows are appended to the caller's list, which is not cleared first. No layouts of this type
    // is still a success.
    return m_user.ListLayouts(type, list) ? 1 : 0;
}

int CClientStore::LoadDefaultAllLayoutBlobInfo(int type, std::vector<_LayoutInfo>& list)
{
    std::lock_guard lock(m_mutex);
    return EnsureDefaultStore() && m_default.ListLayouts(type, list) ? 1 : 0;
}

int CClientStore::SaveUserAllLayoutBlobInfo(int type, const std::vector<_LayoutInfo>* list)
{
    std::lock_guard lock(m_mutex);
    // A null list fails, while an empty one succeeds without changing a row.
    return list && m_user.UpdateLayoutInfos(type, *list) ? 1 : 0;
}

int CClientStore::LoadUserLayoutBlobInfo(int type, const QString& name, unsigned char* data, int& size)
{
    std::lock_guard lock(m_mutex);
    clientstore::Bytes blob;
    int stored = 0;
    const bool found = m_user.GetLayout(type, name, data ? &blob : nullptr, &stored);
    return Answer(found, blob, stored, data, size);
}

int CClientStore::LoadDefaultLayoutBlobInfo(int type, const QString& name, unsigned char* data, int& size)
{
    std::lock_guard lock(m_mutex);
    clientstore::Bytes blob;
    int stored = 0;
    const bool found = EnsureDefaultStore() && m_default.GetLayout(type, name, data ? &blob : nullptr, &stored);
    return Answer(found, blob, stored, data, size);
}

int CClientStore::SavUserLayoutBlobInfo(int type, const QString& name, int first, int second,
                                        const unsigned char* data, int size)
{
    std::lock_guard lock(m_mutex);
    return m_user.PutLayout(type, name, first, second, data, size) ? 1 : 0;
}

int CClientStore::DelUserLayoutBlobInfo(int type, const QString& name)
{
    std::lock_guard lock(m_mutex);
    return m_user.DeleteLayout(type, name) ? 1 : 0;
}

int CClientStore::InitTradeInfo(const QString& serverIniPath)
{
    std::lock_guard lock(m_mutex);
    // The server file's name ("ruriddemo.ini", "ruridreal.ini") names the
    // environment; only its base name is kept, never used as a path.
    QString env = QFileInfo(QString(serverIniPath).replace(QLatin1Char('\\'), QLatin1Char('/'))).completeBaseName();
    if (!platform::IsValidAccountName(env))
        env = QStringLiteral("default");
    // Lower case makes spellings of one server file share their rows: "D:\cfg\Demo.ini" and
    // "demo.ini" both give "demo".
    m_environment = env.toLower();
    // One file holds the rows of all environments, so switching needs only the new key set above,
    // not a reopen.
    if (m_trade.IsOpen())
        return 1;
    const QString path = platform::DataPath(QStringLiteral("UserData/tradeinfo.db"));
    platform::MakeOwnerOnlyDir(QFileInfo(path).absolutePath());
    return m_trade.Open(path, false) ? 1 : 0;
}

int CClientStore::LoadTradeInfoBlobInfo1(tagTradeInfoDB& record)
{
    std::lock_guard lock(m_mutex);
    clientstore::TradeInfoRow row;
    row.listType = record.listType;
    row.groupId = record.groupId;
    if (m_environment.isEmpty() || !m_trade.GetTradeInfo(m_environment, row, record.data != nullptr))
        return 0;
    const int needed = row.size;
    if (record.data) {
        // Unlike Answer, a short buffer fails: 500 bytes stored and room for 400 returns 0, with
        // the record unchanged.
        if (record.size < needed)
            return 0;
        if (needed > 0)
            std::memcpy(record.data, row.data.data(), row.data.size());
    }
    record.crc = row.crc;
    record.compressed = row.compressed;
    record.listId = row.listId;
    record.version = row.version;
    record.size = needed;
    return 1;
}

int CClientStore::SaveTradeInfoBlobInfo1(const tagTradeInfoDB& record)
{
    std::lock_guard lock(m_mutex);
    // Rejects a negative size and a null pointer with a length, either of which would give assign
    // below an invalid range. Null with size 0 passes and stores an empty list.
    if (m_environment.isEmpty() || record.size < 0 || (record.size > 0 && !record.data))
        return 0;
    clientstore::TradeInfoRow row;
    row.listType = record.listType;
    row.groupId = record.groupId;
    row.crc = record.crc;
    row.compressed = record.compressed;
    row.listId = record.listId;
    row.version = record.version;
    // row.size stays 0 here, as PutTradeInfo takes the length from the vector.
    row.data.assign(record.data, record.data + record.size);
    return m_trade.PutTradeInfo(m_environment, row) ? 1 : 0;
}

int CClientStore::SaveUserHandInfo(const QString& session, int value1, int value2)
{
    std::lock_guard lock(m_mutex);
    return m_user.PutHandInfo(session, value1, value2) ? 1 : 0;
}
