#pragma once
// Records the trade store and the session hub pass between their parts:
// the trade product, its quote and trade status, the per-product position
// totals, a request entry, the trade settings block, a push notice and a tab
// of the quote list.
#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct QMR7_DATA_SYMBOL;
struct QMR7_CHICANG_INDENT;

// The quote of one trade product as the hub hands it to the order windows.
struct ProductQuote {
    std::string product;
    double unused24 = 0;
    double last = 0;
    double bid = 0;
    double ask = 0;
    double unused56 = 0;
    double high = 0;
    double low = 0;
    double unused80 = 0;
    int64_t time = 0;
    std::array<uint32_t, 2> unused96{};
};

// One tab of the quote list as the trade side keeps it: its name, the tab
// strip's data value and the list key (255 a favourites block, -1 none).
struct QuoteListTab {
    QString name;
    int data = 0;
    int key = -1;
    bool operator==(const QuoteListTab&) const = default;
};

// Trade status of a product; a new record answers "two digits, not allowed".
struct ProductTradeStatus {
    int digits = 2;
    int allowed = 0;
    int status = 0;        // 404 unknown, otherwise the symbol's trade mode
    QString displayCode;
    QString symbolName;
    QString tradeName;
    int pipsRatio = 1;
    int spare = 0;
    int valid = 1;         // the market dictionary offers the product
};

// One tradable symbol of the account's group, reachable by source and code.
class TradeProduct {
public:
    std::string name;
    std::string source;
    QString code;
    QMR7_DATA_SYMBOL* symbol = nullptr;  // the symbol registry's record
    double bid = 0;
    double ask = 0;
    double last = 0;
    uint32_t quoteCodeId = 0;
    std::vector<QMR7_CHICANG_INDENT*> positionRows;
    double defaultLots = 0;
    double handlerValue = 0;
    bool quoteReceived = false;
    bool quoteRequested = false;
};

// Per-product totals of the open positions: the buy side serves every
// direction but 2 (sell). Each side: lots, lots x open price, net profit.
struct ProductInfo {
    std::string code;
    uint8_t direction = 0;
    std::array<double, 3> buy{};
    std::array<double, 3> sell{};

    std::array<double, 3>& Side(uint8_t dir) { return dir == 2 ? sell : buy; }
};

// Kinds of outstanding trade requests.
enum RequestKind : int {
    kRequestMarketOrder = 1,
    kRequestOneClickOrder = 2,
    kRequestPendingOrder = 3,
    kRequestModifyOrder = 4,
    kRequestClosePosition = 5,
    kRequestStops = 7,
    kRequestCancelOrder = 8,
};

struct RequestEntry {
    uint32_t id = 0;
    int kind = 0;
};

// The user's trade preferences of TradeSetting.ini.
struct TradeSettings {
    int tradeMode = 0;
    int closeMode = 0;
    bool fixedLots = false;
    double fixedLotSize = 0;
    double lastLots = 0;
    double thirdLots = 0;  // a third volume, kept in memory only
};

// A notice pushed by the server, as the notice popup shows it.
struct PushNoticeRecord {
    int64_t dataId = 0;
    int column = 0;
    int subcolumn = 0;
    int language = 0;  // 0 simplified Chinese, 1 traditional Chinese, 2 English
    QString title;
    QString description;
    QString updateTime;
    QString url;  // http or https only; another scheme leaves it empty
    QString spare;
};
