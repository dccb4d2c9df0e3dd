#pragma once
// The market-data store's singletons as the application core uses them: the
// connection state, the product dictionary, the quote and K-line stores, the
// favourites, the tile-list store, the market-data callback object and the
// server clock. The market-data subsystem fills them; here they hold what
// the configuration, catalogues and dialogs read.

#include "platform/observer_base.h"
#include "platform/sync_lock.h"
#include "platform/notice_codes.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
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
    QString code;
    QString name;       // display name in the selected language
    QString names[3];   // simplified Chinese, traditional Chinese, English
    QString pinyin;     // initials, upper case
};

class CDict {
public:
    void SetSymbols(std::vector<SymbolInfo> symbols);
    // Display names become the names of that language (0, 1, 2).
    void SelectNameLanguage(int language);
    // Copies of the products whose name, code or pinyin initials contain
    // text (ignoring case), keyed by code; empty when nothing matches.
    void SearchSymbols(const QString& text, std::map<QString, SymbolInfo>& out) const;
    bool GetSymbolInfo(int32_t codeId, SymbolInfo& out) const;

private:
    mutable CMyCriticalSection m_lock;
    std::vector<SymbolInfo> m_symbols;
};

class CMarketData : public CDataBase {
public:
    void NotifyCleared() { NotifyObservers(platform::notice::DayDataCleared, 0); }
};

struct FormulaRecord {
    QString name;
    QString description;
};

class CKLineData {
public:
    void SetFormulaCatalogue(std::vector<FormulaRecord> formulas);
    // At most 50 formulas whose name contains text, keyed by name.
    void SearchFormulars(const QString& text, std::map<QString, FormulaRecord>& out) const;

private:
    std::vector<FormulaRecord> m_formulas;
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
    // Blob 100 of the user's store, every block except the held one.
    bool SaveToStore();

    void SetCodeFilter(std::function<bool(int32_t)> keep) { m_keep = std::move(keep); }
    CMyCriticalSection& Lock() { return m_lock; }

private:
    mutable CMyCriticalSection m_lock;
    std::vector<ZiXuanBlock> m_blocks;
    std::function<bool(int32_t)> m_keep;
};

class CData : public CDataBase {
public:
    CData();
    ~CData() override;

    CDict& Dict() { return m_dict; }
    CMarketData& MarketData() { return m_market; }
    CKLineData& KLineData() { return m_kline; }
    CZiXuan& ZiXuan() { return m_zixuan; }

    // Market keys: low 24 bits the market, bits 16-23 its kind; 0xFF favourites.
    void SetMarketList(std::vector<int32_t> keys);
    int GetMarketCount() const { return static_cast<int>(m_markets.size()); }
    int32_t GetMarketKey(int index) const;
    const std::vector<int32_t>& Markets() const { return m_markets; }

private:
    CDict m_dict;
    CMarketData m_market;
    CKLineData m_kline;
    CZiXuan m_zixuan;
    std::vector<int32_t> m_markets;
};
CData* GetData();
void DestroyData();

class CDeepReportData : public CDataBase {};
CDeepReportData* GetDeepReportData();

// The market-data callback object; the market-data library drives it.
class CDataInterface {
public:
    virtual ~CDataInterface() = default;
    void OnServerTime(int64_t serverTime);
};

// Records a server time now (the trade session and the frame's timer too).
void SetServerTime(int64_t serverTime);
// Last server time plus the whole seconds since it arrived; 0 before any.
int64_t GetServerTimeNow();

// Products of a favourites block in block order; unknown codes skipped.
// TRUE also for an unknown block (nothing added).
bool GetBlockProducts(const QString& blockName, std::vector<SymbolInfo>& out);

// Loads blob 100 into the favourites after login (0 when the blob is
// missing or the account kind is 3 or 5).
int LoadFavouriteBlocks(CZiXuan& zixuan, int accountKind);
