/*
 * Keeps secrets under string keys, either in a map in memory or in the desktop keychain. The
 * keychain class turns each asynchronous job into a blocking call by running a local event loop
 * until the job reports its end, and it asks once whether a keychain answers before doing real
 * work. One store serves the process: it is made on the first request and handed out as a plain
 * pointer that the global keeps owning.
 */
#include "app/secrets/secret_store.h"

#include <QEventLoop>
#include <QMutex>
#include <QMutexLocker>

#include <qt6keychain/keychain.h>

bool InMemorySecretStore::Store(const QString& key, const QString& secret)
{
    if (!m_available)
        return false;
    m_items[key] = secret;
    return true;
}

std::optional<QString> InMemorySecretStore::Load(const QString& key) const
{
    const auto it = m_items.find(key);
    if (!m_available || it == m_items.end())
        return std::nullopt;
    return it->second;
}

bool InMemorySecretStore::Remove(const QString& key)
{
    if (!m_available)
        return false;
    m_items.erase(key);
    return true;
}

namespace {

// Runs a keychain job to its end. Never falls back to storing the secret in
// the clear (insecure fallback stays off).
template <class Job>
QKeychain::Error RunJob(Job& job)
{
    // The job lives on the caller's stack and its error and text are read after it has finished,
    // so it must not delete itself.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    // User input is held back while waiting, but timers and other events still run, so other code
    // can be entered from here.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return job.error();
}

class KeychainSecretStore : public ISecretStore {
public:
    explicit KeychainSecretStore(QString service) : m_service(std::move(service)) {}

    bool IsAvailable() const override
    {
        if (m_available < 0) {
            QKeychain::ReadPasswordJob job(m_service);
            job.setKey(QStringLiteral("__probe__"));
            const QKeychain::Error e = RunJob(job);
            // A key that was not found still proves that the keychain answered; the result is kept
            // for the object's life, with -1 meaning not asked yet.
            m_available = (e == QKeychain::NoError || e == QKeychain::EntryNotFound) ? 1 : 0;
        }
        return m_available == 1;
    }

    bool Store(const QString& key, const QString& secret) override
    {
        if (!IsAvailable())
            return false;
        QKeychain::WritePasswordJob job(m_service);
        job.setKey(key);
        job.setTextData(secret);
        return RunJob(job) == QKeychain::NoError;
    }

    std::optional<QString> Load(const QString& key) const override
    {
        if (!IsAvailable())
            return std::nullopt;
        QKeychain::ReadPasswordJob job(m_service);
        job.setKey(key);
        if (RunJob(job) != QKeychain::NoError)
            return std::nullopt;
        return job.textData();
    }

    bool Remove(const QString& key) override
    {
        if (!IsAvailable())
            return false;
        QKeychain::DeletePasswordJob job(m_service);
        job.setKey(key);
        const QKeychain::Error e = RunJob(job);
        return e == QKeychain::NoError || e == QKeychain::EntryNotFound;
    }

private:
    QString m_service;
    mutable int m_available = -1;
};

QMutex g_storeMutex;
std::unique_ptr<ISecretStore> g_store;

}  // namespace

std::unique_ptr<ISecretStore> CreateKeychainSecretStore(const QString& service)
{
    return std::make_unique<KeychainSecretStore>(service);
}

ISecretStore* GetSecretStore()
{
    QMutexLocker lock(&g_storeMutex);
    if (!g_store)
        g_store = CreateKeychainSecretStore(QStringLiteral("trader-terminal"));
    return g_store.get();
}

void SetSecretStore(std::unique_ptr<ISecretStore> store)
{
    // Replacing the store destroys the old one, so pointers handed out earlier by GetSecretStore
    // end here.
    QMutexLocker lock(&g_storeMutex);
    g_store = std::move(store);
}
