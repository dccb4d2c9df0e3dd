#pragma once
// Short notices of the session's trade events (deals, pending orders,
// stop-loss / take-profit changes, failed requests) in simplified and
// traditional Chinese, kept in a history and sent to registered windows
// (platform::msg::TradeNotice, wParam the item, valid during the call).
#include "libs/gateway/comm_tools.h"
#include "libs/protocol/trade_records.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <string>
#include <deque>
#include <vector>

class CTradeData;

struct TradeNoticeItem {
    int64_t time = 0;
    uint8_t kind = 0;
    QString title;
    QString text;
    QString titleTraditional;
    QString textTraditional;
    std::string productCode;
};

class TradeNoticeCenter {
public:
    explicit TradeNoticeCenter(CTradeData* tradeData) : tradeData_(tradeData) {}

    void OnDealRecord(const QMR7_DATA_DEAL* deal);
    void AddPendingOrderNotice(const QMR7_DATA_ORDER* order);
    void AddPendingModifiedNotice(const QMR7_DATA_ORDER* order, const QMR7_DATA_ORDER* old);
    void AddOrderCancelledNotice(const QMR7_DATA_ORDER* order, uint8_t state, bool bySystem);
    void AddStopsChangedNotice(const QMR7_CHICANG_INDENT* row, const _st_Data2_Pos* position, bool manual);
    void AddStopsCancelledNotice(const QMR7_CHICANG_INDENT* row, const _st_Data2_Pos* position);
    // `nowSeconds` is the hub's server time.
    void AddRequestFailedNotice(int code, int requestKind, int64_t nowSeconds);

    void AppendNotice(const TradeNoticeItem& item) { history_.push_back(item); }
    void SendNotices() const;
    void RegisterWindow(QObject* window) { windows_.emplace_back(window); }
    const std::deque<TradeNoticeItem>& History() const { return history_; }
    void Clear() { history_.clear(); }

    void FillTraditionalNoticeTexts(const std::string& code, TradeNoticeItem& item) const;

private:
    void Finish(TradeNoticeItem& item);
    QString Name(const std::string& code) const;

    CTradeData* tradeData_;
    // A deque: a long session's notices are never moved as the list grows.
    std::deque<TradeNoticeItem> history_;
    std::vector<QPointer<QObject>> windows_;
};

QString GetDealReasonTitle(uint8_t reason);
// 0 unchanged, 1 set or changed, 2 cleared; at 10^-(digits+1).
int CompareStopValue(double oldValue, double newValue, int digits);
