/*
 * Each helper turns a small spec, whose defaults let a test set only the fields it cares about,
 * into the store's own records. A position goes in as three linked entries: the raw position, a
 * total for its code and direction, and a display row copied from the position. An order is a
 * single record and needs only a symbol text.
 */
#pragma once
// Positions with their display rows and per-product totals, and pending
// orders, put into a trade store the way the hub puts them there: for the
// order lines' tests and benchmarks.
#include "libs/gateway/comm_tools.h"
#include "trade/store/trade_data.h"

#include <memory>

namespace trade_line_records {

struct PositionSpec {
    uint32_t id = 0;
    uint8_t direction = 1;
    double lots = 0.1;
    double price = 0;
    double stopLoss = 0;
    double takeProfit = 0;
    int64_t time = 1000;
};

inline void AddPosition(CTradeData* store, TradeProduct* product, const PositionSpec& s, const QString& idText = {})
{
    _st_Data2_Pos position;
    position.posid = s.id;
    position.dr = s.direction;
    position.volume = s.lots;
    // A null product is allowed: the position gets the symbol "NONE" and its row a null product.
    position.symbol = product ? product->code : QStringLiteral("NONE");
    position.price = s.price;
    position.time = s.time;
    position.stoploss = s.stopLoss;
    position.takeprofit = s.takeProfit;
    store->AddPosition(&position);
    auto row = std::make_unique<QMR7_CHICANG_INDENT>();
    CCommTools::CopyStruct(*row, position);
    // Set after the copy, so the caller's text is what the row ends up with.
    if (!idText.isEmpty())
        row->idText = idText;
    row->product = product;
    ProductInfo totals;
    totals.code = row->code;
    totals.direction = s.direction;
    // 0.1 lots at 1.5 give a volume of 0.1 and a lots-times-price sum of 0.15.
    totals.buy = {s.lots, s.lots * s.price, 0};
    store->AddProductInfo(totals);
    // Comes last because the move empties row, which the totals read above.
    store->AddPositionRow(std::move(row));
}

struct OrderSpec {
    uint32_t id = 0;
    uint8_t direction = 1;
    double lots = 0.1;
    double price = 0;
    double stopLoss = 0;
    double takeProfit = 0;
    int64_t time = 1000;
};

inline void AddOrder(CTradeData* store, const QString& symbol, const OrderSpec& s)
{
    QMR7_DATA_ORDER order;
    order.id = s.id;
    order.dir = s.direction;
    order.volume = s.lots;
    order.symbol = symbol;
    order.price = s.price;
    order.stoploss = s.stopLoss;
    order.takeprofit = s.takeProfit;
    order.orderTime = s.time;
    store->SetOrder(&order);
}

}  // namespace trade_line_records
