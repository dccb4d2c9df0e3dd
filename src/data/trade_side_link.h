#pragma once
// The market-data store's way to the trade store, which comes later in the
// building order. The trade store implements ITradeSideLink and registers it
// at start-up. Every query may come from any thread: the implementation
// answers from an immutable snapshot that it republishes on the UI thread
// after each change of its tables, never from the live tables.

#include <QString>

#include <cstdint>

// Trade status of a quote code id as the dictionary and the lists need it.
struct TradeCodeStatus {
    bool allowed = false;  // the product may be traded in this client
    int digits = 0;
    QString tradeName;     // the trade symbol name
};

// The trade product behind a source (quote) code.
struct TradeProductInfo {
    bool symbolPresent = false;  // the product has its symbol record
    int digits = 0;
    double bidSpread = 0.0;
    double askSpread = 0.0;
    uint8_t typeByte = 0;        // symbol type; 2 a contract with a validity window
    QString displayName;
    int currencyKind = 0;        // 1 profit in USD, 2 base USD, 3 cross, 0 no symbol
};

class ITradeSideLink {
public:
    virtual ~ITradeSideLink() = default;

    // False when the trade side does not know the code.
    virtual bool GetCodeTradeStatus(int32_t codeId, TradeCodeStatus& out) const = 0;
    virtual QString MapCodeAlias(const QString& code) const = 0;
    // False when no trade product has that source code.
    virtual bool GetProductOfSource(const QString& sourceCode, TradeProductInfo& out) const = 0;
    // Quote code id of a product code; 0 when unknown.
    virtual int32_t GetQuoteCodeId(const QString& productCode) const = 0;
    virtual QString GetAccountCurrency() const = 0;
    virtual int GetQuoteDisplayDigits(int32_t quoteCodeId) const = 0;
    // Current contract code of a rolling contract; false when the code is none.
    virtual bool MakeContractCode(const QString& code, QString& out) const = 0;
    // The market clock's server time handed to the trade store's clock.
    virtual void OnMarketServerTime(int64_t serverTime) = 0;
};

// Registered by the composition root; nullptr unregisters. The link must
// outlive every market-data thread that may query it.
void RegisterTradeSideLink(ITradeSideLink* link);
ITradeSideLink* GetTradeSideLink();

// The queries with the answers of a client without trade side: no product
// known, a code allowed when the dictionary's company test passes,
// dictionary digits, the code text as trade name.
TradeCodeStatus QueryCodeTradeStatus(int32_t codeId);
QString QueryCodeAlias(const QString& code);
bool QueryProductOfSource(const QString& sourceCode, TradeProductInfo& out);
int32_t QueryQuoteCodeId(const QString& productCode);
QString QueryAccountCurrency();
int QueryQuoteDisplayDigits(int32_t quoteCodeId);
bool QueryContractCode(const QString& code, QString& out);
void PassServerTimeToTradeSide(int64_t serverTime);
