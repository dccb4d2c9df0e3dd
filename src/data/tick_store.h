#pragma once
// CDetailData: the ticks (single trades) of the products the tick charts and
// lists show, per product in server index order. Server ticks arrive in
// blocks; pushed quotes append ticks of their own above the newest index,
// which the next block ending there replaces.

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

// One tick, 20 bytes.
struct DetailItem {
    uint32_t time = 0;
    float price = 0.0f;
    float volume = 0.0f;
    uint32_t word = 0;      // kept as the server sends it
    int32_t fromQuote = 0;  // in a DetailBuffer: the tick's index
};
static_assert(sizeof(DetailItem) == 20);

// A window's buffer that GetOneDetail fills; it grows only.
struct DetailBuffer {
    std::unique_ptr<DetailItem[]> items;
    int capacity = 0;
    int windowStart = 0;
    int oldestIndex = 0;
    int count = 0;
    int copied = 0;
    uint32_t newestIndex = 0;
    QString name;
    QString codeText;
    uint8_t marketKey[4] = {0, 0, 0, 0};
};

// Where the tick store's requests go (the market-data callback object).
class ITickRequests {
public:
    virtual ~ITickRequests() = default;
    // REQ Tick; previousId, when not 0, is cancelled first.
    virtual void RequestTick(uint32_t marketKey, int32_t codeId, int32_t position, int32_t count,
                             uint32_t previousId, uint32_t newId, uint32_t lastIndex, uint32_t firstIndex) = 0;
};

class CDetailData : public CDataBase {
public:
    static constexpr size_t kMaxCodes = 101;
    static constexpr int kForwardHistory = 50;  // slots kept below a forward window

    CDetailData();
    ~CDetailData() override;
    void Clear() override;
    void SetRequests(ITickRequests* requests) { m_requests = requests; }

    // index -1 is the newest; num <= 0 reads backward. low/high bound the
    // tick volume; a bound within 1e-8 of 0 is none.
    bool GetOneDetail(int32_t codeId, int32_t index, int num, DetailBuffer& buffer, RequestIds* ids, uint8_t ask,
                      float low = 0.0f, float high = 0.0f);
    // Tick block: code, count, a word, then 20-byte records (time, price,
    // volume, word, index).
    bool OnRecvTick(int32_t codeId, const uint8_t* block, size_t size);
    // The block's newest tick is newer by index but older by time than the
    // stored newest server tick: the server's numbering restarted.
    bool IsOutdated(int32_t codeId, const uint8_t* block, size_t size) const;
    // A block as the history library delivers it: an outdated product is
    // cleared first (notice 40 through CData).
    bool ReceiveTickBlock(int32_t codeId, const uint8_t* block, size_t size);
    // The pushed quote as its 104-byte record.
    void AddQuoteTick(int32_t codeId, const uint8_t* quote, size_t size);
    // The same with the trade side's digits already known (-1 for none).
    void AddQuoteTick(int32_t codeId, const uint8_t* quote, size_t size, int tradeDigits);
    void RemoveCode(int32_t codeId);
    // Drops the ticks of every product whose market category byte is kind.
    void ClearKind(uint8_t kind);
    // Indicator `name` over the buffer's copied ticks as one-price bars
    // (the bar at each item's slot); firstValid and count as the bar
    // store's ComputeFormular takes them.
    bool ComputeFormular(const QString& name, const DetailBuffer& ticks, int firstValid, int count,
                         IndicatorLines& result);

    // Tests and benchmarks.
    size_t CodeCount() const;
    std::vector<std::pair<uint32_t, DetailItem>> StoredTicks(int32_t codeId) const;

private:
    struct Tick {
        uint32_t index;
        DetailItem item;
    };
    struct Code {
        std::vector<Tick> ticks;  // by index
        uint32_t firstServer = 0;
        uint32_t newestServer = 0;
        uint32_t newestIndex = 0;
        uint32_t lastUse = 0;
    };
    void Request(uint32_t marketKey, int32_t codeId, int32_t position, int32_t count, const RequestIds* ids,
                 uint32_t last, uint32_t first);

    mutable CMyCriticalSection m_lock;
    std::map<uint32_t, Code> m_codes;
    ITickRequests* m_requests = nullptr;
    uint8_t m_backfillSent = 0;
    uint32_t m_backfillIndex = 0;
    std::vector<KLineItem> m_formulaBars;  // grows only
};
