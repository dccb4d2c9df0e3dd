#pragma once
// Short notices of the session's trade events (deals, pending orders,
// stop-loss / take-profit changes, failed requests), kept in a history and
// sent to registered windows (platform::msg::TradeNotice, wParam the item,
// valid during the call). A notice keeps what it says (text ids, numbers, the
// product) and writes its title and text in a language when they are first
// read in it: a language switch shows the history in the new one, and a
// flood of updates pays for no language nobody reads.
#include "libs/gateway/comm_tools.h"
#include "libs/protocol/trade_records.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class CTradeData;
class TradeNoticeWriting;
struct TradeNoticeSource;

struct TradeNoticeItem {
    int64_t time = 0;
    uint8_t kind = 0;
    // Texts given as they stand (notices made by hand). A notice of the
    // centre leaves them empty: read every notice through TitleIn/TextIn.
    QString title;
    QString text;
    QString titleTraditional;
    QString textTraditional;
    QString titleEnglish;
    QString textEnglish;
    std::string productCode;
    // What a notice of the centre is written from; its copies share it and
    // the texts it wrote (on the hub's thread only).
    std::shared_ptr<const TradeNoticeWriting> writing;

    // The texts of a language index (0 simplified, 1 traditional Chinese,
    // 2 English); a language the item lacks shows the simplified ones.
    const QString& TitleIn(int lang) const;
    const QString& TextIn(int lang) const;
};

class TradeNoticeCenter {
public:
    explicit TradeNoticeCenter(CTradeData* tradeData);
    // Notices read later name their product by its code.
    ~TradeNoticeCenter();
    TradeNoticeCenter(const TradeNoticeCenter&) = delete;
    TradeNoticeCenter& operator=(const TradeNoticeCenter&) = delete;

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
    // A notice of the product `code` written later by `write(words, title)`.
    template <typename Write>
    void Add(int64_t time, uint8_t kind, std::string code, Write write);

    CTradeData* tradeData_;
    // The store the notices take product names from, while it lives.
    std::shared_ptr<TradeNoticeSource> source_;
    // A deque: a long session's notices are never moved as the list grows.
    std::deque<TradeNoticeItem> history_;
    std::vector<QPointer<QObject>> windows_;
};

// The title of a deal's reason in a language index (the current one by
// default); "" for a reason without one.
QString GetDealReasonTitle(uint8_t reason, int lang = -1);
// 0 unchanged, 1 set or changed, 2 cleared; at 10^-(digits+1).
int CompareStopValue(double oldValue, double newValue, int digits);
