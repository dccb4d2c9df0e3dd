#pragma once
// The market-data libraries as the terminal sees them. GetKDataInterface
// (history: bars, ticks, intraday trend) and GetKDataInterface_Market
// (quotes) each return an IKDataInterface that talks to the dealer on its own
// thread and calls the IKDataCallBack back on that thread. Requests may come
// from any thread, also from inside a callback: they are queued, never
// blocking. After Exit returns no callback comes. A callback's record is the
// wire record's bytes (libs/protocol/market_records.h) and lives only during
// the call.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

#include "libs/protocol/market_records.h"

namespace marketdata {

// The bytes of one record as the library hands them over.
struct RecordView {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};

class IKDataCallBack {
public:
    virtual int OnNotifyMarket(RecordView quote) = 0;           // 0: one pushed quote (104 bytes)
    virtual int OnMarket(RecordView page, int notify) = 0;       // 1: a market page
    virtual int OnKLine(RecordView bars) = 0;                    // 2: bar block
    virtual int OnPriPriceFeed(RecordView result) = 0;           // 3: int
    virtual int OnTick(RecordView ticks) = 0;                    // 4: tick block
    virtual int OnFinance(RecordView finance) = 0;               // 5: finance block
    virtual int OnDict(RecordView dict) = 0;                     // 6: u32 count, 408-byte records
    virtual int OnUptrend(RecordView day) = 0;                   // 7: day block
    virtual int OnServerTime(RecordView time) = 0;               // 8: u32 seconds
    virtual int OnServerState(RecordView state) = 0;             // 9: state, type, kind
    virtual int OnBourseInfo(RecordView bourses) = 0;            // 10
    virtual int OnBuySell(RecordView report) = 0;                // 11: 88 bytes
    virtual int OnSnapShotMarket(RecordView quote) = 0;          // 12: 104 bytes
    virtual int OnLoginState(RecordView state) = 0;              // 13: kind, result, user type
    virtual int OnSpreadInfo(RecordView spreads) = 0;            // 14: 1852 bytes
    virtual int OnNotifyMarketState(RecordView notice) = 0;      // 15: type, state
    virtual int OnNotifySnapshot(RecordView count) = 0;          // 16: int
    virtual int OnPastDictNotify(RecordView dict) = 0;           // 17: as 6
    virtual int OnNominalPrice(RecordView price) = 0;            // 18
    virtual int OnFairPrice(RecordView price) = 0;               // 19
    virtual int OnJiesuanPrice(RecordView price) = 0;            // 20
    virtual int OnDataSrcState(RecordView connected) = 0;        // 21: int
    virtual int OnNetFlow(RecordView flow) = 0;                  // 22: total, current bytes
    virtual int OnPackageNum(RecordView count) = 0;              // 23: int
    virtual int OnSessionInfo(RecordView session) = 0;           // 24: one 40-byte record
    virtual ~IKDataCallBack() = default;
};

// ClearData: drop the library's own copy (data type 0 bars of a kind, 1 trend).
struct ClearDataRequest {
    int32_t dataType = 0;
    uint32_t kind = 0;
    uint32_t codeId = 0;
};

class IKDataInterface {
public:
    // Results: 0 queued, -1 refused (not initialised, after Exit, a request
    // of the other library, a record over its limits).
    virtual int Init(IKDataCallBack* callback, const QByteArray& loginServerList) = 0;  // slot 0
    virtual int ReqMarket(const protocol::market::MarketRequest& r) = 0;                // 1, quotes
    virtual int ReqZiXuan(const protocol::market::ZiXuanRequest& r) = 0;                // 2, quotes
    virtual int ReqUptrend(const protocol::market::UptrendRequest& r) = 0;              // 3, history
    virtual int ReqKLine(const protocol::market::KLineRequest& r) = 0;                  // 4, history
    virtual int ReqTick(const protocol::market::TickRequest& r) = 0;                    // 5, history
    virtual int ReqCancel(const protocol::market::CancelRequest& r) = 0;                // 6, quotes
    virtual int Login(const QString& userName) = 0;                                     // 10, at most 80 units
    virtual int Exit() = 0;                                                             // 11
    virtual int ClearData(const ClearDataRequest& r) = 0;                               // 12, history
    virtual int SetPushCodes(const protocol::market::PushSetRequest& r) = 0;            // 13, quotes, at most 128
    virtual ~IKDataInterface() = default;
};

// History library; its bar cache lives under <install dir>/KData.
std::unique_ptr<IKDataInterface> GetKDataInterface();
// Quote library.
std::unique_ptr<IKDataInterface> GetKDataInterface_Market();
// Either one with the cache folder named (tests, tools).
std::unique_ptr<IKDataInterface> MakeKDataInterface(protocol::market::ServerRole role, const QString& cacheRoot);

}  // namespace marketdata
