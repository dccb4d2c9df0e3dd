#pragma once
// Short notices of the session's trade events (deals, pending orders,
// stop-loss / take-profit changes, failed requests), written at once in the
// three languages so a language switch shows the history in the new one,
// kept in a history and sent to registered windows (platform::msg::TradeNotice,
// wParam the item, valid during the call).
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
    QString titleEnglish;
    QString textEnglish;
    std::string productCode;

    // The texts of a language index (0 simplified, 1 traditional Chinese,
    // 2 English); a language the item lacks shows the simplified ones.
    const QString& TitleIn(int lang) const;
    const QString& TextIn(int lang) const;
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

private:
    void Finish(TradeNoticeItem& item);

    CTradeData* tradeData_;
    // A deque: a long session's notices are never moved as the list grows.
    std::deque<TradeNoticeItem> history_;
    std::vector<QPointer<QObject>> windows_;
};

// The title of a deal's reason in a language index (the current one by
// default); "" for a reason without one.
QString GetDealReasonTitle(uint8_t reason, int lang = -1);
// 0 unchanged, 1 set or changed, 2 cleared; at 10^-(digits+1).
int CompareStopValue(double oldValue, double newValue, int digits);
