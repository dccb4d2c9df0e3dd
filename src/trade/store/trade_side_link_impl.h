#pragma once
// The trade store's answers to the market-data store. Market-data threads
// read an immutable snapshot that the UI thread republishes after every
// change of the products, symbols, aliases, group, trade status inputs or
// the account; they never touch CTradeData's tables.
#include "data/trade_side_link.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

class CTradeData;

struct TradeLinkSnapshot {
    struct Product {
        TradeProductInfo info;
        uint8_t tradeState = 0;
    };
    bool groupKnown = false;
    int groupKind = 0;
    int64_t companyMode = 1;
    bool demo = false;
    QString accountCurrency = QStringLiteral("USD");
    std::map<QString, Product> productsBySource;
    // The entries whose source is a quote code id's text, by that id: the
    // lists ask per code id for thousands of products at a time.
    std::unordered_map<int32_t, const Product*> productsByCodeId;
    std::map<std::string, std::string> aliases;

    TradeLinkSnapshot() = default;
    TradeLinkSnapshot(const TradeLinkSnapshot&) = delete;  // the index points into productsBySource
    TradeLinkSnapshot& operator=(const TradeLinkSnapshot&) = delete;
    const Product* FindByCodeId(int32_t codeId) const
    {
        const auto it = productsByCodeId.find(codeId);
        return it == productsByCodeId.end() ? nullptr : it->second;
    }
};

class TradeSideLink final : public ITradeSideLink {
public:
    // Hooks itself to the store's change notices; answers "nothing known" until the first.
    explicit TradeSideLink(CTradeData* store);
    ~TradeSideLink() override;

    bool GetCodeTradeStatus(int32_t codeId, TradeCodeStatus& out) const override;
    QString MapCodeAlias(const QString& code) const override;
    bool GetProductOfSource(const QString& sourceCode, TradeProductInfo& out) const override;
    int32_t GetQuoteCodeId(const QString& productCode) const override;
    QString GetAccountCurrency() const override;
    int GetQuoteDisplayDigits(int32_t quoteCodeId) const override;
    bool MakeContractCode(const QString& code, QString& out) const override;
    void OnMarketServerTime(int64_t serverTime) override;

    // UI thread: rebuilds the snapshot now.
    void Publish();
    // UI thread: a change happened; publishes once the event loop runs
    // (at once without an event loop object).
    void MarkChanged();
    std::shared_ptr<const TradeLinkSnapshot> Snapshot() const;

private:
    CTradeData* m_store;
    mutable std::mutex m_mutex;
    std::shared_ptr<const TradeLinkSnapshot> m_snapshot;
    std::atomic<bool> m_publishPending{false};
    std::shared_ptr<bool> m_alive;
};
