#pragma once
// The market-data store's singletons: the connection state, the market-data
// singleton CData with its eight stores, and the market-data callback
// object. Stores hand out copies; each guards itself with its own lock.
// Lock order, only downward: CZiXuan, CFenLei, CMarketData, then
// CDetailData/CKLineData/CUptrendData, then CDict, then CData's own lock.

#include "data/buy_sell_data.h"
#include "data/classification_store.h"
#include "data/day_sessions.h"
#include "data/deep_report_data.h"
#include "data/kline_store.h"
#include "data/tick_store.h"
#include "data/trend_store.h"
#include "data/quote_request_counter.h"
#include "data/server_clock.h"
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
#include <unordered_map>
#include <vector>

class CState : public CDataBase {
public:
    uint8_t m_bDataEnabled = 0;  // while 0 every market-data callback returns at once
    int m_nQuoteState = 0;       // the workspace is shown only at 1 or 3
    int m_nHistoryState = 0;
    int m_nSessionMarker = 0;    // reset when the client returns to the login window
    void Clear() override;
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

private:
    mutable CMyCriticalSection m_lock;
    std::map<int32_t, SymbolInfo> m_symbols;
};

// The quote snapshot of one product; its fields come with the quote store.
struct MarketInfo;

class CMarketData : public CDataBase {
public:
    void NotifyCleared() { NotifyObservers(platform::notice::DayDataCleared, 0); }
    void Clear() override {}

    // Filled by the quote store.
    bool GetOneMarket(int32_t codeId, MarketInfo& out, RequestIds* request = nullptr, bool requestMissing = false);
    int GetFenLeiMarkets(uint32_t listKey, int sortColumn, int order, int count, MarketInfo* page,
                         RequestIds* request, bool requestMissing);
    bool SaveOneMarket(int32_t codeId, const uint8_t* record, size_t size, int kind);
};

struct ZiXuanBlock {
    QString name;
    std::vector<int32_t> codes;
};

// The favourites. Readers on other threads hold Lock() around FindBlock.
class CZiXuan : public CDataBase {
public:
    static constexpr int kMaxUserCodes = 50;
    static QString HeldBlockName();     // "持有品种": products held, never stored
    static QString DefaultBlockName();  // "自选板块"

    int AddBlock(const QString& name);  // 0; -3 name exists; -4 more than 5 blocks
    // User blocks keep at most 50 codes; the code filter (account kind) drops
    // codes when set.
    void SetBlockCodes(const QString& name, const std::vector<int32_t>& codes);
    const ZiXuanBlock* FindBlock(const QString& name) const;
    int32_t GetCodeAt(const QString& name, int position) const;  // 0 when out of range
    bool HasBlock(const QString& name) const;
    std::vector<QString> GetBlockNames() const;
    void RemoveAll();
    void Clear() override { RemoveAll(); }
    // Blob 100 of the user's store, every block except the held one.
    bool SaveToStore();

    void SetCodeFilter(std::function<bool(int32_t)> keep) { m_keep = std::move(keep); }
    CMyCriticalSection& Lock() { return m_lock; }

private:
    mutable CMyCriticalSection m_lock;
    std::vector<ZiXuanBlock> m_blocks;
    std::function<bool(int32_t)> m_keep;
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
    std::map<int32_t, SessionOpenRecord> m_sessions;

    std::mutex m_sessionCacheMutex;
    static constexpr size_t kSessionCacheLimit = 8192;
    std::unordered_map<uint64_t, CachedSessions> m_sessionCache;  // by code id and UTC day
    std::atomic<uint64_t> m_sessionGeneration{0};
};
CData* GetData();
void DestroyData();

// The market-data callback object; the market-data library drives it.
class CDataInterface {
public:
    virtual ~CDataInterface() = default;
    // Slot 8: sets the market clock and hands the time to the trade side.
    int OnServerTime(uint32_t serverTime);
    // Filled with the subscription registry.
    void SubscribeCode(int32_t codeId);
};

// Products of a favourites block in block order; unknown codes skipped.
// TRUE also for an unknown block (nothing added).
bool GetBlockProducts(const QString& blockName, std::vector<SymbolInfo>& out);

// Loads blob 100 into the favourites after login (0 when the blob is
// missing or the account kind is 3 or 5).
int LoadFavouriteBlocks(CZiXuan& zixuan, int accountKind);
