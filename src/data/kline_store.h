#pragma once
// CKLineData: the bars of every product and period the charts asked for.
// Base periods come from the history library; composite periods are folded
// from their base period when read; the newest base bars follow the pushed
// quotes. Bars of a period are kept in one vector sorted by time, so a
// chart's window is a contiguous copy.

#include "data/kline_formulas.h"
#include "data/kline_item.h"
#include "data/kline_periods.h"
#include "data/quote_request_counter.h"
#include "libs/marketdata/kdata_interface.h"
#include "platform/observer_base.h"
#include "platform/sync_lock.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

struct MarketInfo;

// A chart's buffer that GetOneKLine fills; it grows only.
struct KLineBuffer {
    std::unique_ptr<KLineItem[]> bars;
    int capacity = 0;
    uint32_t firstTime = 0;   // time of bars[windowStart]
    int count = 0;            // bars in the window
    int copied = 0;
    int windowStart = 0;
    int oldestIndex = 0;
    uint8_t reachesNewest = 0;
    float maxPrice = 0.0f;
    float minPrice = 1000000.0f;
    float maxVolume = 0.0f;
    float maxAmount = 0.0f;
    QString name;
    QString codeText;
    uint8_t marketKey[4] = {0, 0, 0, 0};  // kind, market, exchange, 0
};

// Payload of notice 34: a window asked for bars that are being fetched.
struct BarsFetchingRecord {
    int32_t codeId = 0;
    uint32_t pos = 0;
    int32_t direction = 0;  // +1 forward, -1 backward
};

// Where the bar store's requests go: the market-data callback object, which
// drops them while the library is not bound.
class IKLineRequests {
public:
    virtual ~IKLineRequests() = default;
    virtual void RequestKLine(const protocol::market::KLineRequest& request) = 0;
    virtual void CancelRequest(const protocol::market::CancelRequest& request) = 0;
    virtual void ClearData(const marketdata::ClearDataRequest& request) = 0;
};

// Byte offsets of a pushed quote record the bar store reads.
namespace quote_offsets {
constexpr size_t kLastPrice = 16;
constexpr size_t kCurrentVolume = 20;
constexpr size_t kTime = 52;
constexpr size_t kAmountKind1 = 72;
constexpr size_t kAmountKind3 = 76;
constexpr size_t kAmountKind2 = 84;
constexpr size_t kMarketCategory = 94;
constexpr size_t kRecordSize = 104;
}  // namespace quote_offsets

class CKLineData : public CDataBase {
public:
    static constexpr size_t kMaxCodes = 101;
    static constexpr int kWindowHistory = 1000;  // bars kept before a window

    CKLineData();
    ~CKLineData() override;

    // Loads the formulas only while the list is empty: a later Init (one per
    // dictionary) would throw away the session's unsaved edits.
    bool Init() override;
    // Saves the formulas and empties the list, then frees every bar.
    void Clear() override;

    void SetRequests(IKLineRequests* requests) { m_requests = requests; }

    bool GetOneKLine(int32_t codeId, uint32_t kind, uint32_t pos, int num, KLineBuffer& buffer, RequestIds* ids,
                     uint8_t ask, uint32_t n = 0, int noRefresh = 0, uint8_t align = 0);
    // Bar block of the history library: code, kind, order, count, then 28-byte records.
    bool OnRecvKLine(int32_t codeId, int kind, const uint8_t* block, size_t size);
    // A pushed quote as its 104-byte record, folded into the newest bars.
    bool UpdateCurrentBarFromRecord(int32_t codeId, const uint8_t* quote, size_t size);
    void ClearData(int32_t codeId, uint32_t kind, uint32_t n);
    int GetBarCountBetween(int32_t codeId, uint32_t kind, uint32_t t1, uint32_t t2, uint32_t n);
    uint32_t GetBarTimeByOffset(int32_t codeId, uint32_t kind, uint32_t t, int offset, uint32_t n);
    bool GetMarkTimes(int32_t codeId, std::vector<uint32_t>& times) const;

    // The formula list, kept by the registered formula engine (see
    // kline_formulas.h). A record added replaces one of the same name.
    void AddFormular(std::unique_ptr<CFormularContent> formula);
    void AddFormularCopy(std::unique_ptr<CFormularContent> formula);
    CFormularContent* FindFormular(const QString& name) const;
    // True when a formula other than `formula` (by name) is called `name`.
    bool IsFormularNameUsed(const QString& name, const CFormularContent* formula) const;
    bool DeleteFormular(const CFormularContent* formula);
    // The first formula shown in the bar chart's strip and not hidden.
    CFormularContent* GetFirstUsableFormular() const;
    // Appends formulas whose name holds `text` (case-sensitive), in list
    // order, until `results` holds 50.
    bool SearchFormulars(const QString& text, std::vector<FormulaNameText>& results) const;
    // Visits the list in order (the formula dialogs).
    void ForEachFormular(const std::function<void(CFormularContent&)>& fn) const;
    // Visits the untouched copies kept from loading (the strip settings' restore).
    void ForEachFormularCopy(const std::function<void(const CFormularContent&)>& fn) const;
    // Computes formula `name` over bars [start, count) of `bars` for period
    // `kind` into the caller's lines; no line starts before `firstValid`.
    bool ComputeFormular(const QString& name, const KLineItem* bars, uint32_t kind, int firstValid, int count,
                         int start, IndicatorLines& result) const;
    // The tick and trend stores rewrite their bar arrays before computing.
    void NoteFormulaBarsChanged() const;

    // Tests and benchmarks.
    size_t CodeCount() const;
    std::vector<KLineItem> StoredBars(int32_t codeId, uint32_t kind, uint32_t n = 0) const;
    uint32_t LastUseOf(int32_t codeId) const;

private:
    struct Period {
        std::vector<KLineItem> bars;  // sorted by time, one bar per time
        uint32_t newestReceived = 0;
        uint32_t firstComposite = 0;
        uint32_t settledComposite = 0;
    };
    struct Code {
        std::map<uint32_t, Period> periods;
        uint32_t lastUse = 0;
    };

    Code& AddCode(int32_t codeId);
    void ResetComposites(Code& code);
    void RemovePeriod(int32_t codeId, uint32_t key);
    Period* FindPeriod(int32_t codeId, uint32_t key);
    const Period* FindPeriod(int32_t codeId, uint32_t key) const;

    void BuildComposite(Code& code, uint32_t kind, uint32_t n);
    void FoldQuote(KLineItem& bar, float price, float volume, float amount) const;
    void StartBarFromQuote(Period& period, uint32_t time, float price, float volume, float amount) const;
    void UpdateLiveBar(int32_t codeId, Code& code, uint32_t kind, uint32_t time, float price, float volume,
                       float amount, bool& dayUnknown);

    void RequestMissingBars(int32_t codeId, uint32_t marketKey, uint32_t kind, uint32_t pos, int num, uint32_t n,
                            const RequestIds* ids, uint32_t newestReceived);

    mutable CMyCriticalSection m_lock;
    std::map<uint32_t, Code> m_codes;  // by unsigned code id
    std::map<int32_t, std::set<uint32_t>> m_marks;
    IKLineRequests* m_requests = nullptr;
};
