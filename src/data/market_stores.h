#pragma once
// The market-data store's singletons: the connection state, the market-data
// singleton CData with its eight stores, and the market-data callback
// object. Stores hand out copies; each guards itself with its own lock.
// Lock order, only downward: CZiXuan, CFenLei, CMarketData, then
// CDetailData/CKLineData/CUptrendData, then CDict, then CData's own lock.

#include "data/buy_sell_data.h"
#include "data/classification_store.h"
#include "data/contract_names.h"
#include "data/day_sessions.h"
#include "data/deep_report_data.h"
#include "data/kline_store.h"
#include "data/tick_store.h"
#include "data/trend_store.h"
#include "data/quote_request_counter.h"
#include "data/quote_store.h"
#include "data/server_clock.h"
#include "libs/marketdata/kdata_interface.h"
#include "data/subscribe_manager.h"
#include "platform/notice_codes.h"
#include "platform/observer_base.h"
#include "platform/sync_lock.h"

#include <QString>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

// Connection and login state of the market-data servers and the trade
// session. Written on the libraries' threads, read on the UI thread without
// a lock: every field is a single atomic value.
class CState : public CDataBase {
public:
    // Server states: 1 accepts a login, 3 logged in, 4 lost, 2 another
    // failure, 5 set by the frame before a reconnect.
    std::atomic<uint8_t> m_bDataEnabled{0};  // while 0 the gated market-data callbacks return at once
    std::atomic<int> m_nQuoteState{0};       // type-1 quote server; the workspace is shown only at 1 or 3
    std::atomic<int> m_nOtherQuoteState{0};  // quote servers of any other type
    std::atomic<int> m_nHistoryState{0};
    std::atomic<int> m_nSessionMarker{0};    // reset when the client returns to the login window
    std::atomic<int> m_nStockData{0};        // type-1 server reached state 3: next kind-1/4 login clears ticks
    std::atomic<int> m_nDerivData{0};        // the same for type 2 and kind 2
    std::atomic<uint8_t> m_bDataSourceConnected{0};
    std::atomic<int> m_nTradeLoginState{0};
    std::atomic<int> m_nTradeReconnect{0};   // 1 while the trade module logs in again after a lost link
    std::atomic<int> m_nMainWindowShown{0};
    std::atomic<int> m_nMiniModeShown{0};
    std::atomic<uint8_t> m_bSkipReconnect{0};
    std::atomic<uint8_t> m_bGuestLogin{0};   // set by the login dialog: the quote login takes a random name

    // Sets the three server states to 2 and the trade login state to 0.
    void Clear() override;
    // Report {state, type, kind} of callback 9; may log in from the callback's thread.
    void OnServerState(int32_t state, int32_t type, int32_t kind);
    // Report {kind, result, user type} of callback 13.
    void OnLoginState(int32_t kind, int32_t result, int32_t userType);
    void SetTradeLoginState(int state);  // notice 21
    void SetDataSourceConnected(bool connected);  // notice 33 when lost
};
CState* GetState();

// One product of the dictionary, copied by value.
struct SymbolInfo {
    int32_t codeId = 0;
    uint8_t market[3] = {0, 0, 0};  // market key, low byte first; market[2] is the category
    uint8_t keyPad = 0;             // always 0
    int32_t digits = 0;
    uint16_t unit = 0;
    uint8_t spareFlag = 0;
    uint8_t flagA = 0;
    uint8_t flagB = 0;
    QString code;
    QString name;       // display name in the selected language
    QString names[3];   // simplified Chinese, traditional Chinese, English
    uint64_t companyMask = 0;
    QString pinyin;     // initials, upper case

    uint32_t MarketKey() const { return market[0] | market[1] << 8 | static_cast<uint32_t>(market[2]) << 16; }
    void SetMarketKey(uint32_t key)
    {
        market[0] = static_cast<uint8_t>(key);
        market[1] = static_cast<uint8_t>(key >> 8);
        market[2] = static_cast<uint8_t>(key >> 16);
        keyPad = 0;
    }
    // Offered in this client: the company mask meets the configured company mode.
    bool PassesCompanyTest(int64_t companyMode) const { return (companyMask & static_cast<uint64_t>(companyMode)) != 0; }
};

class CDict : public CDataBase {
public:
    void SetSymbols(std::vector<SymbolInfo> symbols);
    // Display names become the names of that language (0, 1, 2).
    void SelectNameLanguage(int language);
    // Copies of the products the search finds (code, initials, name), keyed
    // by the integer value of their code text (0 when it does not start with
    // digits), equal keys in code-id order. False for empty text.
    bool SearchSymbols(const QString& text, std::multimap<int, SymbolInfo>& out) const;
    bool GetSymbolInfo(int32_t codeId, SymbolInfo& out) const;
    bool HasCode(int32_t codeId) const;
    size_t Count() const;
    void Clear() override;

    // The dictionary from the quote library (data/product_dictionary.h):
    // blocks of a uint32 count and 408-byte records, on the library's thread.
    void OnRecvDict(const uint8_t* block, size_t size);
    void OnRecvPastDict(const uint8_t* block, size_t size);
    void SaveOneSymbol(int32_t codeId, const uint8_t* record);
    void SavePastSymbol(int32_t codeId, const uint8_t* record);
    // Spread block of 1852 bytes; items accumulate.
    void AddSpreadInfo(const uint8_t* block, size_t size);
    // First product in code-id order whose code, as it stands or without
    // its "/" and ".", equals text and whose company test passes.
    bool FindSymbolByName(const QString& text, SymbolInfo& out) const;
    int32_t GetFirstQueryCode() const;
    int32_t GetSecondQueryCode() const;
    // From position index on, the first allowed code other than current
    // (current when none); index always advances by one.
    int32_t PickTradableCode(int& index, int32_t current) const;
    // Dictionaries since the last clearing; non-zero means loaded.
    int ArrivalCount() const { return m_nArrivals.load(std::memory_order_relaxed); }
    std::vector<SymbolInfo> SymbolsInCodeOrder() const;
    // Changes with every change to the products or their names, so an
    // answer kept by a caller can tell when it may have gone stale; 0 only
    // for a dictionary that never held a product.
    uint64_t Generation() const { return m_generation.load(std::memory_order_acquire); }
    bool GetPastSymbolInfo(int32_t codeId, SymbolInfo& out) const;
    bool FindOption(const QString& root, int year, int month, int strike, std::pair<int32_t, int32_t>& out) const;
    std::vector<uint16_t> SpreadIds() const;
    size_t SpreadItemCount(int list) const;

private:
    bool IsAllowed(const SymbolInfo& s) const;
    // Copies the entry under the lock; false (out untouched) when absent.
    bool CopyEntry(const std::map<int32_t, SymbolInfo>& map, int32_t codeId, SymbolInfo& out) const;
    // Under m_lock, after the products changed: a number no dictionary had.
    void Touch();

    mutable CMyCriticalSection m_lock;
    std::map<int32_t, SymbolInfo> m_symbols;
    std::map<int32_t, std::vector<int>> m_nameClasses;  // initial classes of each simplified name, for the search
    std::map<int32_t, SymbolInfo> m_past;  // products that left the dictionary
    COptionChain m_chain;
    std::vector<uint16_t> m_spreadIds;     // in the order first seen; kept by Clear
    struct SpreadItem {
        double value = 0;
        uint32_t word = 0;
    };
    std::array<std::vector<SpreadItem>, 4> m_spreadItems;
    std::atomic<int> m_nArrivals{0};
    std::atomic<uint64_t> m_generation{0};
};

// The latest quote of every product the quote library reported
// (data/quote_store.cpp), and the pages for the lists (data/quote_pages.cpp).
// Library threads save; the UI thread reads and runs PostChangedMarkets from
// its 500 ms timer. The price setters take the changed lock inside the store
// lock, nothing takes them the other way round.
class CMarketData : public CDataBase {
public:
    CMarketData();
    ~CMarketData() override;
    void NotifyCleared() { NotifyObservers(platform::notice::DayDataCleared, 0); }
    // Drops every stored quote and the page map; changed flags and the
    // snapshot slot stay.
    void Clear() override;

    bool GetOneMarket(int32_t codeId, MarketInfo& out, RequestIds* request = nullptr, bool requestMissing = false);
    // Kind 2 a pushed quote, any other kind an entry of a market page.
    bool SaveOneMarket(int32_t codeId, const uint8_t* record, size_t size, int kind);
    // A pushed quote's merge stage alone: SaveOneMarket of kind 2 without
    // the tick, trend and bar stores (the benchmarks measure the two apart).
    bool MergePushedQuote(int32_t codeId, const uint8_t* record, size_t size);
    bool AddOneMarket(int32_t codeId, const uint8_t* record);
    // {u32 key, u16 sequence, u16 order, u16 start, u16 count, records}.
    void OnRecvMarketPage(const uint8_t* page, size_t size, bool notify);
    // {u16 count, 6 bytes, count records of 48 bytes}.
    void OnRecvFinance(const uint8_t* block, size_t size);
    bool AddFinanceRecord(int32_t codeId, const uint8_t* record);
    bool OnSnapShotMarket(int32_t codeId, const uint8_t* record, size_t size);
    bool GetSnapshotSlot(int32_t& codeId, StoredQuote& out) const;
    // Price records: code id at 0, values from offset 4.
    void SetNominalPrice(int32_t codeId, const uint8_t* record, size_t size);
    void SetFairPrice(int32_t codeId, const uint8_t* record, size_t size);
    void SetSettlementPrice(int32_t codeId, const uint8_t* record, size_t size);
    void MarkChanged(int32_t codeId);
    // Changes a stored quote from a record under the lock and marks it for
    // the next notice; an unknown product or a short record changes nothing.
    void UpdateStoredQuote(int32_t codeId, const uint8_t* record, size_t size, size_t need,
                           void (*change)(uint8_t* stored, const uint8_t* record));
    // Notice 1 then 11 per changed product, in code-id order.
    void PostChangedMarkets();
    size_t QuoteCount() const;

    int GetZiXuanMarkets(const QString& blockName, uint32_t listKey, int sortColumn, int order, int start,
                         MarketInfoPage& page, RequestIds* request, bool requestMissing);
    // The list positions start .. start + count - 1 (counted from the end
    // for order 2), at most 500; items keep their place, invalid while the
    // store has no quote for them. A start past the list gives an empty page.
    int GetFenLeiMarkets(uint32_t listKey, int sortColumn, int order, int start, int count, MarketInfoPage& page,
                         RequestIds* request, bool requestMissing);
    static void RequestMarket(uint32_t listKey, int column, int order, int start, int count, RequestIds* request);
    // After the first dictionary: the quotes of the two default products and
    // the first page of every classification (the answers fill the store).
    void RequestFirstQuotes(int32_t first, int32_t second);
    // The whole quotes of these products, in as few requests as the server
    // takes (one per 2,000 products): one request per product floods it.
    // Unknown codes are skipped.
    void RequestWholeQuotes(const std::vector<int32_t>& codeIds);

private:
    bool SaveRecord(int32_t codeId, const uint8_t* record, size_t size, int kind, bool toTickAndBarStores);
    bool MergeQuote(int32_t codeId, uint8_t* q, int kind, uint8_t category, uint8_t status, bool spreadKnown,
                    float& oldLast);

    mutable CMyCriticalSection m_lock;
    std::unordered_map<int32_t, StoredQuote> m_quotes;
    // market key -> sequence (sort column) -> list position -> code id
    std::map<uint32_t, std::map<int, std::map<int, int32_t>>> m_pages;
    std::vector<MarketInfo> m_pageBuffer;  // favourites pages, UI thread only
    // Bumped whenever the page map changes.
    uint64_t m_pagesVersion = 0;
    // What the last classification page of a list wrote into its code set:
    // while the page map and the column stay the same, the next page only
    // undoes these instead of mapping the whole list again.
    struct MappedCodeSet {
        int column = -1;
        uint64_t pagesVersion = 0;
        std::vector<std::pair<int32_t, int>> shown;  // code, its position in the page map
    };
    std::map<uint32_t, MappedCodeSet> m_mappedCodeSets;  // by list key
    StoredQuote m_snapshot{};
    int32_t m_snapshotCode = 0;
    CMyCriticalSection m_changedLock;
    std::map<int32_t, bool> m_changed;
    std::vector<std::pair<int, platform::LPARAM>> m_posting;  // PostChangedMarkets' notices
};

struct ZiXuanBlock {
    QString name;
    std::vector<int32_t> codes;
};

// The favourites (data/favourites_blocks.cpp): the fixed blocks "自选板块"
// and "持有品种" and up to four more. Results: 0 done, -1 the block holds 50
// codes, -2 no such block, -3 the name exists, -4 six blocks exist, -5 a fixed
// block, -6 not for "持有品种". Readers on other threads hold Lock() around
// FindBlock.
class CZiXuan : public CDataBase {
public:
    static constexpr int kMaxUserCodes = 50;
    static constexpr int kMaxBlocks = 6;
    static constexpr int kMaxNameUnits = 25;  // what blob 100 keeps of a name
    static QString HeldBlockName();     // "持有品种": products held, never stored
    static QString DefaultBlockName();  // "自选板块"

    bool Init() override;
    // Saves once and frees the blocks; a second call does nothing.
    void Clear() override;

    int AddBlock(const QString& name);
    int DeleteBlock(const QString& name);
    int RenameBlock(const QString& oldName, const QString& newName);
    // Codes of account kind 2 or 4 are filtered by market.
    int SetBlockCodes(const QString& name, const std::vector<int32_t>& codes);
    int AddCode(const QString& name, int32_t code);
    int RemoveCode(const QString& name, int32_t code);
    int ClearBlock(const QString& name);
    int MoveCode(const QString& name, int32_t code, int index);
    // The localised name of the favourites block finds it too.
    const ZiXuanBlock* FindBlock(const QString& name) const;
    bool HasBlock(const QString& name) const;
    bool HasCode(const QString& name, int32_t code) const;
    int GetCount(const QString& name) const;
    int32_t GetCodeAt(const QString& name, int position) const;  // 0 when out of range
    int GetBlockCodes(const QString& name, std::vector<int32_t>& out) const;
    int32_t GetNextCode(const QString& name, int32_t code) const;
    int32_t GetPrevCode(const QString& name, int32_t code) const;
    int GetTradableCount(const QString& name) const;
    std::vector<QString> GetBlockNames() const;
    // Drops the codes the dictionary does not know; no notice.
    void RemoveUnknownCodes();
    void RemoveAll();
    // Blob 100 of the user's store, every block except the held one.
    bool SaveToStore();

    CMyCriticalSection& Lock() { return m_lock; }

private:
    ZiXuanBlock* FindBlockLocked(const QString& name);
    int32_t StepCode(const QString& name, int32_t code, int step) const;

    mutable CMyCriticalSection m_lock;
    std::vector<ZiXuanBlock> m_blocks;
    bool m_saved = false;
};

// Code id to the product's position in the server's market page.
using MarketCodeSet = std::map<int32_t, int>;

// Per-product session record of the quote library: code id at 0, the opening
// minute of the trading day (uint16) at 20; kept whole.
struct SessionOpenRecord {
    static constexpr size_t kSize = 40;
    std::array<uint8_t, kSize> bytes{};
    int32_t CodeId() const;
    uint16_t OpenMinute() const;
};


// The market-data singleton: owns the stores, the counters the libraries
// report, the exchange records, the per-market code sets and the session
// opening times. Windows that want the traffic, package-count and time
// notices register with it.
class CData : public CDataBase {
public:
    static constexpr size_t kExchangeRecordSize = 20;
    using ExchangeRecord = std::array<uint8_t, kExchangeRecordSize>;

    CData();
    ~CData() override;

    // Sets the missing-value marker, initialises the bar store and the
    // favourites and makes sure the market code sets exist.
    bool Init() override;
    // Empties every store and the exchange records; keeps the code sets and
    // the session opening times.
    void Clear() override;

    CDict& Dict() { return m_dict; }
    CMarketData& MarketData() { return m_market; }
    CUptrendData& UptrendData() { return m_uptrend; }
    CKLineData& KLineData() { return m_kline; }
    CDetailData& DetailData() { return m_detail; }
    CBuySellData& BuySellData() { return m_buySell; }
    CZiXuan& ZiXuan() { return m_zixuan; }
    CFenLei& FenLei() { return m_fenLei; }

    // The market list: the keys of the code sets in the order Init creates
    // them (low 24 bits the market, bits 16-23 its kind; 0xFF favourites).
    int GetMarketCount() const;
    int32_t GetMarketKey(int index) const;
    std::vector<int32_t> Markets() const;
    // The lists the quote list shows as tabs, their keys in tab order;
    // rewritten whenever the tabs are rebuilt, as many as there are tabs.
    void SetShownLists(std::vector<int32_t> keys);
    std::vector<int32_t> ShownLists() const;

    // The code set of a market key, or one shared set that is always empty.
    // The caller holds Lock() while it reads or fills the set.
    MarketCodeSet& FindMarketCodeSet(uint32_t marketKey);
    CMyCriticalSection& Lock() { return m_lock; }

    // Exchange block: uint16 count, two bytes, count entries of 24 bytes
    // (20 bytes record, uint32 id). Entries past size are not read.
    void SaveBourseInfo(const uint8_t* block, size_t size);
    bool GetBourseInfo(uint32_t exchangeId, ExchangeRecord& out) const;
    void SaveSessionInfo(const uint8_t* record, size_t size);
    bool GetSessionOpenTime(int32_t codeId, int& hour, int& minute) const;

    // Notice 29 to the quote store's observers, then the tick store drops that kind.
    void ClearDetailByKind(uint8_t kind);
    // Notice 30 (lParam -1) to the quote store's observers.
    void NotifyReloadAll();

    // Counters of the market-data libraries.
    void SetNetFlow(int total, int current);  // notice 19
    void SetPackageCount(int count);          // notice 20
    void SetSnapshotCount(int count) { m_nSnapshotCount.store(count, std::memory_order_relaxed); }
    int GetNetFlowTotal() const { return m_nNetFlowTotal.load(std::memory_order_relaxed); }
    int GetNetFlowCurrent() const { return m_nNetFlowCurrent.load(std::memory_order_relaxed); }
    int GetPackageCount() const { return m_nPackageCount.load(std::memory_order_relaxed); }
    int GetSnapshotCount() const { return m_nSnapshotCount.load(std::memory_order_relaxed); }

    // Trading sessions of a product's day (data/day_sessions.h).
    bool GetDaySessionTimeAt(int32_t codeId, DaySessions& out, int64_t time);
    bool GetDaySessionTime(int64_t time, int32_t codeId, DaySessions& out);
    int GetDayMinuteCount(int32_t codeId, int64_t time);
    int64_t GetDayCloseTime(int32_t codeId, int64_t date, int64_t time);
    // Forget the cached day sessions (session records, dictionary or
    // configuration changed).
    void DropSessionCache();

private:
    struct CachedSessions {
        uint64_t generation = 0;
        int64_t validFrom = 0;  // the rule inputs are the same for every time in [validFrom, validTo)
        int64_t validTo = 0;
        DaySessions sessions;
    };
    bool ComputeDaySessionTimeAt(int32_t codeId, DaySessions& out, int64_t time, int64_t& validFrom,
                                 int64_t& validTo);

    std::atomic<int> m_nSnapshotCount{0};
    std::atomic<int> m_nNetFlowTotal{0};
    std::atomic<int> m_nNetFlowCurrent{0};
    std::atomic<int> m_nPackageCount{0};
    CDict m_dict;
    CMarketData m_market;
    CUptrendData m_uptrend;
    CKLineData m_kline;
    CDetailData m_detail;
    CBuySellData m_buySell;
    CZiXuan m_zixuan;
    CFenLei m_fenLei;
    std::map<uint32_t, ExchangeRecord> m_exchanges;
    mutable CMyCriticalSection m_lock;  // a leaf: never held while another store's lock is taken
    std::map<uint32_t, MarketCodeSet> m_codeSets;
    std::vector<int32_t> m_marketOrder;
    std::vector<int32_t> m_shownLists;
    std::map<int32_t, SessionOpenRecord> m_sessions;

    std::mutex m_sessionCacheMutex;
    static constexpr size_t kSessionCacheLimit = 8192;
    std::unordered_map<uint64_t, CachedSessions> m_sessionCache;  // by code id and UTC day
    std::atomic<uint64_t> m_sessionGeneration{0};
};
CData* GetData();
void DestroyData();

// The market-data callback object; the market-data library drives it.
// Both libraries call it on their own threads; requests go out through the
// two interfaces (data/market_data_interface.h: binding, factories,
// GetDataInterface).
class CDataInterface : public marketdata::IKDataCallBack {
public:
    CDataInterface();
    ~CDataInterface() override;
    // Slot 8: sets the market clock and hands the time to the trade side.
    int OnServerTime(uint32_t serverTime);

    // Quote subscriptions (data/subscribe_manager.cpp), UI thread only. A
    // window changes its products, then sends the push set once.
    void SubscribeCode(int32_t codeId);

    // Callbacks 0-24. Gated ones give 1 while CState's data gate is closed;
    // a null record gives 0.
    int OnNotifyMarket(marketdata::RecordView quote) override;
    int OnMarket(marketdata::RecordView page, int notify) override;
    int OnKLine(marketdata::RecordView bars) override;
    int OnPriPriceFeed(marketdata::RecordView result) override;
    int OnTick(marketdata::RecordView ticks) override;
    int OnFinance(marketdata::RecordView finance) override;
    int OnDict(marketdata::RecordView dict) override;
    int OnUptrend(marketdata::RecordView day) override;
    int OnServerTime(marketdata::RecordView time) override;
    int OnServerState(marketdata::RecordView state) override;
    int OnBourseInfo(marketdata::RecordView bourses) override;
    int OnBuySell(marketdata::RecordView report) override;
    int OnSnapShotMarket(marketdata::RecordView quote) override;
    int OnLoginState(marketdata::RecordView state) override;
    int OnSpreadInfo(marketdata::RecordView spreads) override;
    int OnNotifyMarketState(marketdata::RecordView notice) override;
    int OnNotifySnapshot(marketdata::RecordView count) override;
    int OnPastDictNotify(marketdata::RecordView dict) override;
    int OnNominalPrice(marketdata::RecordView price) override;
    int OnFairPrice(marketdata::RecordView price) override;
    int OnJiesuanPrice(marketdata::RecordView price) override;
    int OnDataSrcState(marketdata::RecordView connected) override;
    int OnNetFlow(marketdata::RecordView flow) override;
    int OnPackageNum(marketdata::RecordView count) override;
    int OnSessionInfo(marketdata::RecordView session) override;

    // Binds both libraries with the server-list block: the first time
    // directly, later through a restart on a worker thread.
    void Initialize(const QByteArray& serverList);
    // Exits both libraries, waits a second and binds them again.
    void RestartKDataSource(const QByteArray& serverList);

    // Requests: the library's result, 0 when its interface is not bound.
    int Login(const QString& userName, int serverKind);  // kind 0 quote, else history
    // Returns when neither library calls back any more.
    int InformExit();
    int RequestZiXuan(const protocol::market::ZiXuanRequest& r);
    int RequestUptrend(const protocol::market::UptrendRequest& r);
    int RequestKLine(const protocol::market::KLineRequest& r);
    int RequestTick(const protocol::market::TickRequest& r);
    int ClearHistoryData(const marketdata::ClearDataRequest& r);
    int RequestCancel(const protocol::market::CancelRequest& r);  // always 0
    int RequestCancel(uint32_t requestId, uint32_t marketKey, uint32_t codeId);  // id 0 sends nothing
    bool IsHistoryLoggedIn() const { return m_historyLoggedIn.load() != 0; }
    bool IsQuoteLoggedIn() const { return m_quoteLoggedIn.load() != 0; }

    void UnsubscribeCode(int32_t codeId, bool withDependents);
    int SwitchSubscribedCode(int32_t oldCodeId, int32_t newCodeId, bool withDependents);
    int SendPushCodes(bool onlyIfChanged);
    CSubscribeManager& Subscriptions() { return m_subscriptions; }

private:
    CSubscribeManager m_subscriptions;
    using Interface = std::shared_ptr<marketdata::IKDataInterface>;
    Interface History() const;
    Interface Quote() const;
    void Bind(const QByteArray& serverList);
    void JoinRestart();

    mutable std::mutex m_interfaceMutex;  // guards the two pointers only
    Interface m_history;
    Interface m_quote;
    std::atomic<uint8_t> m_historyLoggedIn{0};
    std::atomic<uint8_t> m_quoteLoggedIn{0};
    bool m_bound = false;  // UI thread
    std::mutex m_restartMutex;
    std::thread m_restart;
};

// Products of a favourites block in block order; unknown codes skipped.
// TRUE also for an unknown block (nothing added).
bool GetBlockProducts(const QString& blockName, std::vector<SymbolInfo>& out);

// Loads blob 100 into the favourites after login (0 when the blob is
// missing or the account kind is 3 or 5); a block of a name that exists is
// emptied first.
int LoadFavouriteBlocks(CZiXuan& zixuan, int accountKind);
