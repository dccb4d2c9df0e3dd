#pragma once
// CUptrendData: one-minute trend points of each product per trading day for
// the intraday charts. Days arrive as blocks; pushed quotes extend the
// current minute; a copy fills the minutes up to now.

#include "data/kline_item.h"
#include "data/quote_request_counter.h"
#include "platform/observer_base.h"
#include "platform/sync_lock.h"

#include <QString>

struct IndicatorLines;

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// One minute slot, 20 bytes; time is the end of the minute.
struct UptrendItem {
    uint32_t time = 0;
    float price = 0.0f;
    float avgPrice = 0.0f;
    float volume = 0.0f;
    int32_t extra = 0;
};
static_assert(sizeof(UptrendItem) == 20);

// The caller's copy of one day.
struct TrendDay {
    static constexpr int kSlots = 1540;
    std::vector<UptrendItem> points;  // grown to kSlots by the copy
    float prevClose = 0.0f;           // 0: the day holds no points
    float maxPrice = 0.0f;
    float minPrice = 0.0f;
    float maxVolume = 0.0f;
    int filled = 0;
    uint32_t day = 0;
    uint32_t dayWord1 = 0;
    uint32_t dayWord2 = 0;
    uint32_t dayWord3 = 0;
    QString name;
    QString codeText;
    uint8_t marketKey[4] = {0, 0, 0, 0};
};

struct TrendDays {
    static constexpr int kMaxDays = 10;
    TrendDay days[kMaxDays];
    int dayCount = 0;
    float prevClose = 0.0f;
    float maxPrice = 0.0f;
    float minPrice = 0.0f;
    float maxVolume = 0.0f;
};

// Where the trend store's requests go (the market-data callback object).
class ITrendRequests {
public:
    virtual ~ITrendRequests() = default;
    virtual void CancelRequest(uint32_t marketKey, int32_t codeId, uint32_t previousId) = 0;
    virtual void RequestUptrend(uint32_t marketKey, int32_t codeId, uint32_t requestId, uint32_t day,
                                int16_t count) = 0;
    virtual void ClearTrend(int32_t codeId) = 0;
};

class CUptrendData : public CDataBase {
public:
    static constexpr size_t kMaxCodes = 101;

    CUptrendData();
    ~CUptrendData() override;
    void Clear() override;
    void SetRequests(ITrendRequests* requests) { m_requests = requests; }

    // day 0 is the current trading day; num <= 0 copies the day and older
    // ones newest first, num > 0 the day and newer ones; at most 10 days.
    bool GetUptrend(int32_t codeId, uint32_t day, int num, TrendDays& days, RequestIds* ids, uint8_t ask,
                    uint8_t keepDay = 0);
    bool CopyDay(int32_t codeId, uint32_t day, TrendDay& entry);
    // Day block: code, day, previous close, three words, count, then 16-byte
    // points (time, price, average price, volume).
    bool OnRecvUptrend(int32_t codeId, int day, const uint8_t* block, size_t size);
    // The pushed quote as its 104-byte record; a quote in a minute whose end
    // lies outside the sessions has its time moved back a minute in place.
    void UpdateFromQuote(int32_t codeId, uint8_t* quote, size_t size);
    void ClearData(int32_t codeId);
    // Indicator `name` over the copied days as one-price bars, oldest day
    // first. The caller's copy only: the store's lock is not taken (UI thread).
    bool ComputeFormular(const QString& name, const TrendDays& days, IndicatorLines& result);

    size_t CodeCount() const;

private:
    struct DayRecord {
        std::unique_ptr<UptrendItem[]> points;
        float prevClose = 0.0f;
        float maxPrice = 0.0f;
        float minPrice = 0.0f;
        float maxVolume = 0.0f;
        int filled = 0;
        uint32_t day = 0;
        uint32_t dayWord1 = 0;
        uint32_t dayWord2 = 0;
        uint32_t dayWord3 = 0;
    };
    struct Code {
        std::map<uint32_t, DayRecord> days;
        uint32_t lastUse = 0;
    };
    bool CopyDayLocked(int32_t codeId, uint32_t day, TrendDay& entry);

    mutable CMyCriticalSection m_lock;
    std::map<uint32_t, Code> m_codes;
    ITrendRequests* m_requests = nullptr;
    std::vector<KLineItem> m_formulaBars;  // grows only
};
