#pragma once
// CTradeData: the one store of everything the trade server sends. The
// gateway library pushes decoded commands into its queue from its own
// thread; everything else runs on the UI thread. Market-data threads never
// read these tables: they read the snapshot of trade_side_link_impl.h.
#include "libs/gateway/ack_commands.h"
#include "libs/gateway/comm_tools.h"
#include "libs/gateway/trade_data_base.h"
#include "libs/protocol/login_records.h"
#include "libs/protocol/trade_records.h"
#include "platform/sync_lock.h"
#include "trade/store/trade_side_records.h"

#include <QObject>
#include <QPointer>
#include <QSemaphore>
#include <QString>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CQmr7AckCmd;
struct SymbolInfo;

// What the rules read of the client configuration.
struct TradeRuleConfig {
    int64_t companyMode = 1;  // [CONFIGVALUE] company-mode, sign-extended
    QString goldCode;         // code-xauusd
    QString silverCode;       // code-xagusd
    int defaultDigits = 5;    // symbolparam-ndigits
    bool demo = false;
    int language = 0;         // 0 simplified, 1 traditional, 2 English
};

// Prices of one product in the quote store.
struct QuotePrices {
    double bid = 0;
    double ask = 0;
    double last = 0;
};

// The market side as the trade store reads it; the defaults read the
// market-data singleton's dictionary and the client configuration. Tests
// put fixtures here. The dictionary and quote lookups may be called from any
// thread (the trade-side link does); set once before the session opens.
struct TradeMarketSide {
    std::function<bool(int32_t codeId, SymbolInfo& out)> getSymbolInfo;
    std::function<bool(const QString& code, SymbolInfo& out)> findSymbolByName;
    std::function<bool(int32_t codeId, QuotePrices& out)> getQuote;
    std::function<TradeRuleConfig()> ruleConfig;
};

// UTF-16 code-unit order (QString's own), compared inline.
struct CodeTextLess {
    bool operator()(const QString& a, const QString& b) const
    {
        return std::u16string_view(reinterpret_cast<const char16_t*>(a.utf16()), static_cast<size_t>(a.size())) <
               std::u16string_view(reinterpret_cast<const char16_t*>(b.utf16()), static_cast<size_t>(b.size()));
    }
};

// A code's hash and equality over its UTF-16 text, so a look-up may pass a
// view.
struct CodeTextHash {
    using is_transparent = void;
    size_t operator()(QStringView code) const
    {
        return std::hash<std::u16string_view>{}(std::u16string_view(code.utf16(), static_cast<size_t>(code.size())));
    }
};
struct CodeTextEqual {
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const { return a == b; }
};

class CTradeData final : public CTradeDataBase {
public:
    CTradeData();
    ~CTradeData() override;

    // ---- gateway slots ----
    void PushCommand(CQmr7AckCmd* command) override;
    CQmr7AckCmd* PopCommand() override;
    std::unique_ptr<CQmr7AckCmd> PopCommandOwned();
    void SetSessionText1(const QString& text) override { m_sessionTexts[0] = text; }
    void SetSessionText3(const QString& text) override { SetPassword(text); }
    void SetSessionText4(const QString& text) override { m_sessionTexts[3] = text; }
    void SetSessionText5(const QString& text) override { m_sessionTexts[4] = text; }
    void Notify(uint32_t) override {}
    void SetSessionValue(int value) override { m_sessionValue = value; }
    void SetServerTime(int64_t time) override;
    void Reset() override { ResetSession(); }
    void ClearAll() override;
    void SetSessionText6(const QString& text) override { m_sessionTexts[5] = text; }
    void SetSessionFlag1(bool value) override { m_sessionFlag1 = value; }
    void SetSessionFlag2(bool value) override { m_sessionFlag2 = value; }

    // Session text 3, the login password: never logged or written out.
    void SetPassword(const QString& text) { m_sessionTexts[2] = text; }
    QString GetPassword() const { return m_sessionTexts[2]; }
    int64_t GetSlotServerTime() const { return m_slotServerTime.load(std::memory_order_relaxed); }
    size_t QueuedCommandCount() const;

    bool ResetSession();
    void ClearTradeLists();

    // ---- listeners ----
    void AddObserver(QObject* window);
    void NotifyObservers(int code, intptr_t lParam = 0);

    // ---- session members ----
    QString GetLoginAccount() const { return m_loginName; }
    void SetLoginAccount(const QString& name) { m_loginName = name; }
    QString GetAccountSessionId() const { return m_accountSessionId; }
    void SetAccountSessionId(const QString& id) { m_accountSessionId = id; }
    void SetDictionaryReceived(bool on) { m_dictionaryReceived = on; }
    bool IsDictionaryReceived() const { return m_dictionaryReceived; }
    void SetCompanyId(int id) { m_companyId = id; }
    int GetCompanyId() const { return m_companyId; }
    void SetListTime(int64_t time) { m_listTime = time; }
    int64_t GetListTime() const { return m_listTime; }
    void SetTradeServerClock(int64_t time);  // the server-time command
    int64_t GetLatestServerTime() const { return m_latestServerTime; }
    int64_t GetFirstServerTime() const { return m_firstServerTime; }
    double m_openProfitTotal = 0;
    double m_openMarginTotal = 0;

    // ---- request registry ----
    static uint32_t NextRequestId();
    void AddRequest(const RequestEntry& entry);
    int* FindRequest(uint32_t id);
    void RemoveRequest(uint32_t id);

    // ---- products, aliases, display names ----
    bool AddProductFromSymbol(const QMR7_DATA_SYMBOL* symbol);
    void AddProduct(std::unique_ptr<TradeProduct> product);
    bool RemoveProduct(uint32_t symbolId);
    void ClearProducts();
    TradeProduct* GetProductByCode(const std::string& code) const;
    TradeProduct* FindProductByCode(const QString& code) const { return FindProductByCodeText(code); }
    // GetProductByCode(MapCodeAlias(symbol.toStdString())) of a record's
    // symbol, without the conversions where they change nothing.
    TradeProduct* GetProductOfSymbol(const QString& symbol) const;
    TradeProduct* FindProductByCodeText(QStringView code) const;
    TradeProduct* FindProductBySource(const std::string& source) const;
    TradeProduct* FindProductBySourceText(const QString& source) const;
    TradeProduct* GetFirstActiveProduct() const;
    int IsProductActive(const std::string& code) const;
    const std::map<std::string, TradeProduct*>& ProductsBySource() const { return m_productsBySource; }
    const std::map<QString, std::unique_ptr<TradeProduct>, CodeTextLess>& ProductsByCode() const
    {
        return m_productsByCode;
    }
    void SetProductQuoteCodeId(TradeProduct* product, uint32_t codeId);

    void AddCodeAlias(const std::string& code, const std::string& alias);
    std::string MapCodeAlias(const std::string& code) const;
    std::string UnmapCodeAlias(const std::string& code) const;
    const std::map<std::string, std::string>& AliasTable() const { return m_aliases; }

    QString GetProductDisplayName(const TradeProduct* product, int language, bool* found) const;
    QString GetProductShowNameByLang(int language, const std::string& code) const;
    QString GetProductShowName(const std::string& code) const;
    QString GetProductShowNameOf(const QString& code) const;
    QString GetProductNames(const std::string& code, QString* simplified, QString* traditional) const;

    // ---- group ----
    void SetCurrentGroup(const QMR7_GROUP_INFO& group);
    const QMR7_GROUP_INFO& GetCurrentGroup() const { return m_group; }

    // ---- trade status and rules ----
    bool GetTradeStatus(int32_t codeId, ProductTradeStatus* status) const;
    bool IsOpenAllowed(const std::string& code, int* status) const;
    bool IsCloseAllowed(const std::string& code) const;
    void GetProductModes(const std::string& code, int* enable, int* tradeMode) const;
    int CountTradableProducts() const;

    // ---- positions, rows, orders, deals, accounts ----
    void AddPosition(const _st_Data2_Pos* position);
    bool UpdatePosition(uint32_t id, const _st_Data2_Pos* position);
    bool RemovePosition(uint32_t id);
    bool GetPosition(const QString& idText, _st_Data2_Pos* out) const;
    const _st_Data2_Pos* FindPosition(uint32_t id) const;
    bool CopyPositions(std::map<uint32_t, const _st_Data2_Pos*>* out) const;
    size_t PositionCount() const { return m_positions.size(); }

    void AddPositionRow(std::unique_ptr<QMR7_CHICANG_INDENT> row);
    void UpdatePositionRow(const QMR7_CHICANG_INDENT* row);
    // The same into the stored row of row's id, found already.
    static void CopyPositionRow(QMR7_CHICANG_INDENT* stored, const QMR7_CHICANG_INDENT& row);
    QMR7_CHICANG_INDENT* FindPositionRow(const QString& idText) const;
    void RemovePositionRow(const QString& idText);
    void RefreshLoginTradeLists();
    size_t PositionRowCount() const { return m_positionRows.size(); }
    const std::map<QString, std::unique_ptr<QMR7_CHICANG_INDENT>, CodeTextLess>& PositionRows() const { return m_positionRows; }

    void SetOrder(const QMR7_DATA_ORDER* order);
    void RemoveOrder(uint32_t id);
    QMR7_DATA_ORDER* FindOrder(uint32_t id) const;
    size_t OrderCount() const { return m_orders.size(); }
    const std::map<uint32_t, std::unique_ptr<QMR7_DATA_ORDER>>& Orders() const { return m_orders; }

    bool AddDeal(const QMR7_DATA_DEAL* deal);
    const std::vector<QMR7_DATA_DEAL*>& Deals() const { return m_dealList; }
    // Today's deal of that id, or none.
    const QMR7_DATA_DEAL* FindDeal(uint32_t id) const;

    void SetCurrentAccount(const QMR7_ACCOUNT_INFO& account) { m_account = account; }
    const QMR7_ACCOUNT_INFO& GetCurrentAccount() const { return m_account; }
    bool UpdateCurrentAccount(const QMR7_ACCOUNT_INFO* account);
    void SetAccountList(std::vector<QMR7_ACCOUNT_INFO> list) { m_accounts = std::move(list); }
    const std::vector<QMR7_ACCOUNT_INFO>& GetAccountList() const { return m_accounts; }
    void SetAccount(const QMR7_ACCOUNT_INFO* account);
    uint32_t FindAccountInList(uint32_t accountId) const;
    void UpdateAccountFromItem(const CItemAccout* item);
    void UpdateLoginRecord(const CItemUser* item);
    const TradeLoginRecord& GetLoginRecord() const { return m_loginRecord; }
    void SetLoginRecord(const TradeLoginRecord& record) { m_loginRecord = record; }
    uint32_t GetAccountGroupId() const { return m_account.GroupID; }

    void AddProductInfo(const ProductInfo& delta);
    void DeleteProductInfo(const ProductInfo& delta);
    void ClearOneProductInfo(const std::string& code);
    ProductInfo* FindProductInfoByName(const std::string& code) const;
    double SumProductInfoAmounts() const;

    void SetBlockTable(const std::map<QString, QString>& table);
    std::map<QString, QString> GetBlockTable() const { return m_blockTable; }

    // ---- trading times, holidays, margin levels ----
    void SetTradeTime(const QMR7_TRADETIME_INFO* record);
    void DeleteTradeTime(uint32_t id);
    const std::vector<QMR7_TRADETIME_INFO*>& TradeTimes() const { return m_tradeTimeList; }
    void SetHoliday(const QMR7_HOLIDAY_INFO* record);
    void ClearHolidays();
    const std::vector<QMR7_HOLIDAY_INFO*>& Holidays() const { return m_holidayList; }

    void MarginLevelGetList(bool finished, std::vector<QMR7_SYMBOL_MARGIN_LEVEL>& tiers);
    void MarginLevelBatchUpdate(uint32_t symbolId, uint32_t offset, std::vector<QMR7_SYMBOL_MARGIN_LEVEL>& tiers);
    void AddMarginLevelRecord(const QMR7_SYMBOL_MARGIN_LEVEL& tier);
    bool UpdateMarginLevel(uint32_t id, const QMR7_SYMBOL_MARGIN_LEVEL& tier);
    void DeleteMarginLevel(uint32_t id);
    void RemoveMarginLevelsOfSymbol(uint32_t symbolId);
    void ClearMarginLevels();
    void GetMarginLevels(uint32_t symbolId, std::vector<QMR7_SYMBOL_MARGIN_LEVEL>* out) const;

    double EstimateOrderMargin(double volume, int32_t codeId, bool buy) const;
    double CalcTieredMargin(double volume, uint32_t symbolId) const;
    double SumPositionLots(int32_t codeId, bool buy) const;
    double SumPositionRateLots(int32_t codeId, bool buy) const;

    // ---- scaling ----
    int GetProductDigits(const std::string& code) const;
    // While the hub handles a run of position and order updates, a product's
    // digits are worked out once: for a product the store lacks they come
    // from several tables. Anything else the hub handles forgets them.
    void BeginDigitsBatch();
    void ForgetBatchDigits() { m_batchDigits.clear(); }
    void EndDigitsBatch();
    double GetPointSize(const std::string& code) const;
    double GetPipValue(const std::string& code) const;
    int GetContractSize(const std::string& code) const;
    void GetVolumeLimits(int32_t codeId, double* min, double* max, std::vector<SymbolLotChoice>* choices) const;

    // ---- trade settings files ----
    bool LoadTradeSetting();
    void SaveTradeSetting() const;
    TradeSettings& Settings() { return m_settings; }

    // ---- the quote list's tabs ----
    // A copy of the quote list's tab map, by tab position; UI thread only.
    void SetListTabs(std::map<int, QuoteListTab> tabs) { m_listTabs = std::move(tabs); }
    std::map<int, QuoteListTab> GetQuoteListTabs() const { return m_listTabs; }

    // ---- market side ----
    const TradeMarketSide& MarketSide() const { return m_marketSide; }
    void SetMarketSideForTesting(TradeMarketSide side);
    bool LookupSymbolInfo(int32_t codeId, SymbolInfo& out) const;
    bool LookupSymbolByName(const QString& code, SymbolInfo& out) const;
    bool LookupQuote(int32_t codeId, QuotePrices& out) const;
    TradeRuleConfig RuleConfig() const;

    // Called after every change the trade-side link answers from.
    void SetChangeHook(std::function<void()> hook) { m_changeHook = std::move(hook); }
    void Changed() const;

private:

    // Command queue: the semaphore counts queued commands.
    CMyCriticalSection m_listenerLock;
    mutable CMyCriticalSection m_queueLock;
    QSemaphore m_queueCount;
    std::deque<std::unique_ptr<CQmr7AckCmd>> m_queue;

    std::array<QString, 6> m_sessionTexts;
    int m_sessionValue = 0;
    std::atomic<int64_t> m_slotServerTime{0};
    std::atomic<uint32_t> m_slotServerTick{0};
    bool m_sessionFlag1 = false;
    bool m_sessionFlag2 = false;
    QString m_accountSessionId;
    std::vector<QPointer<QObject>> m_listeners;

    std::map<std::string, std::unique_ptr<ProductInfo>> m_productTotals;
    // The pip value last logged per product: the dialogs ask on every quote.
    mutable std::map<std::string, double> m_loggedPipValues;
    QMR7_ACCOUNT_INFO m_account;
    TradeLoginRecord m_loginRecord;
    QMR7_GROUP_INFO m_group;
    std::vector<QMR7_ACCOUNT_INFO> m_accounts;
    std::map<uint32_t, std::unique_ptr<_st_Data2_Pos>> m_positions;
    std::map<QString, std::unique_ptr<QMR7_CHICANG_INDENT>, CodeTextLess> m_positionRows;  // QString's order, inline
    std::map<std::string, TradeProduct*> m_productsBySource;
    std::map<QString, std::unique_ptr<TradeProduct>, CodeTextLess> m_productsByCode;
    std::unordered_map<QString, TradeProduct*, CodeTextHash, CodeTextEqual> m_productCodeIndex;  // lookups; the map keeps the order
    std::vector<std::unique_ptr<TradeProduct>> m_sourceOnlyProducts;  // code key was taken
    std::map<std::string, std::string> m_aliases;
    std::map<std::string, std::string> m_reverseAliases;
    std::map<uint32_t, std::unique_ptr<QMR7_DATA_DEAL>> m_deals;
    std::vector<QMR7_DATA_DEAL*> m_dealList;
    std::map<uint32_t, std::unique_ptr<QMR7_DATA_ORDER>> m_orders;
    std::map<uint32_t, int> m_requests;
    int64_t m_latestServerTime = 0;
    int64_t m_firstServerTime = 0;
    std::map<uint32_t, std::unique_ptr<QMR7_HOLIDAY_INFO>> m_holidays;
    std::vector<QMR7_HOLIDAY_INFO*> m_holidayList;
    std::vector<QMR7_TRADETIME_INFO*> m_tradeTimeList;
    std::map<uint32_t, std::unique_ptr<QMR7_TRADETIME_INFO>> m_tradeTimes;
    TradeSettings m_settings;
    QString m_loginName;
    bool m_dictionaryReceived = false;
    int m_companyId = 1;
    std::map<QString, QString> m_blockTable;
    std::map<uint32_t, QMR7_SYMBOL_MARGIN_LEVEL> m_marginLevels;
    mutable CMyCriticalSection m_marginLock;
    int64_t m_listTime = 0;

    TradeMarketSide m_marketSide;
    std::function<void()> m_changeHook;
    bool m_digitsBatch = false;
    mutable std::unordered_map<std::string, int> m_batchDigits;
    std::map<int, QuoteListTab> m_listTabs;
};

CTradeData* GetTradeData();
// Deletes the singleton (exit, tests).
void DestroyTradeData();

// Account-group kind (0 to 3) and the group-known flag.
int GetAccountGroupKind();
bool IsGroupKnown();
void SetGroupKnown(bool known);
// The kind from the singleton's current group; true when it is not 0.
bool MakeGroupType();
// The kind from a group name (the hub's store may be another than the singleton).
bool MakeGroupType(const QString& groupName);

// Deferred deletion: freed at the first purge at least 5 s later.
void DeferDeleteHolder(std::shared_ptr<void> object);
template <class T>
void DeferDelete(std::unique_ptr<T> object)
{
    if (object)
        DeferDeleteHolder(std::shared_ptr<void>(std::move(object)));
}
void PurgeDeferred();
size_t DeferredCount();
// Tests: the monotonic clock in milliseconds (nullptr restores the real one).
void SetDeferClockForTesting(int64_t (*clockMs)());

// Code mapping and names.
bool GetTradeSymbolName(int32_t codeId, std::string* name);
bool LookupQuoteCodeId(const std::string& code, int32_t* codeId);
bool GetSymbolQuote(const std::string& code, QuotePrices* out);
void SplitCodeLettersDigits(const std::string& code, std::string* letters, std::string* digits);
bool MakeContractCode(const QString& code, QString* out);
// The same against a given year of the trade clock.
bool MakeContractCodeForYear(const QString& code, int clockYear, QString* out);
// The code a product list shows for a product: with its trade store product
// (the caller's look-up, null when none), the current contract code, else
// the trade symbol after the last "/"; the product's own code otherwise.
QString ProductTradeCodeLabel(const SymbolInfo& info, const TradeProduct* product);
// The trade store's product of a quote code, or null.
const TradeProduct* FindTradeProductOfQuoteCode(int32_t codeId);
QString CodeToCString(const std::string& code);
bool IsQuoteDictionaryLoaded();

// Rules.
bool ApplyProductRules(ProductTradeStatus* status, const SymbolInfo* entry, const std::string& tradeName);
bool IsQuoteTradable(int32_t codeId, int* status);
bool IsQuoteOnlySymbol(int32_t codeId);
int ClassifySymbolState(const QMR7_DATA_SYMBOL* symbol);

// Scaling.
int GetQuoteDigits(int32_t codeId);
// The price decimals of the product's trade status; 3 when it has none.
int GetTradeStatusDigits(int32_t codeId);
int GetQuoteDisplayDigits(int32_t codeId);
double GetProductScale(const std::string& code);
QString FormatPriceValue(int digits, bool roundUp, double value);
void ConvertProductAmount(double* amount, bool buy, double buyPrice, double sellPrice, const std::string& code);

// Trade settings files.
QString TradeUserFilePath(const QString& fileName);
void SaveOrderHands(const QString& code, double lots);
// Digits and pips by OrderInfo.ini section: kept in memory per user file;
// saves reach the file at the next flush, in one rewrite.
void SaveSymbolDigitPips(const QMR7_DATA_SYMBOL* symbol);
void FlushSymbolDigitPips();
void FlushAndForgetSymbolDigitPips();  // at a reset
bool LoadSymbolDigitPips(const QString& section, int* digit, int* pips);

// Trade calendar.
bool IsHolidayNow(const QString& productCode);
bool IsInTradeTime(uint32_t symbolId);
// The symbols inside one of their trading sessions now, in one pass.
std::unordered_set<uint32_t> SymbolsInTradeTime();
int GetSymbolTradeState(const std::string& productCode);
