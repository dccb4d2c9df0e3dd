#pragma once
// The desktop's secret store behind a small interface: remembered passwords
// go here and never into a file of ours. The product uses the keychain
// implementation; tests install an in-memory one.

#include <QString>

#include <map>
#include <memory>
#include <optional>

class ISecretStore {
public:
    virtual ~ISecretStore() = default;
    virtual bool IsAvailable() const = 0;
    virtual bool Store(const QString& key, const QString& secret) = 0;
    virtual std::optional<QString> Load(const QString& key) const = 0;
    virtual bool Remove(const QString& key) = 0;  // true also when absent
};

class InMemorySecretStore : public ISecretStore {
public:
    explicit InMemorySecretStore(bool available = true) : m_available(available) {}
    bool IsAvailable() const override { return m_available; }
    bool Store(const QString& key, const QString& secret) override;
    std::optional<QString> Load(const QString& key) const override;
    bool Remove(const QString& key) override;
    const std::map<QString, QString>& Items() const { return m_items; }

private:
    bool m_available;
    std::map<QString, QString> m_items;
};

// The desktop keychain (Secret Service, KWallet, ...), synchronous calls.
// service names the entries of this program.
std::unique_ptr<ISecretStore> CreateKeychainSecretStore(const QString& service);

// The process's store; the keychain one is created on first use unless a
// test installed another. SetSecretStore takes ownership (null: back to default).
ISecretStore* GetSecretStore();
void SetSecretStore(std::unique_ptr<ISecretStore> store);
