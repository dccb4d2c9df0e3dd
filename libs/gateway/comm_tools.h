#pragma once
// The open-position display row and the two record helpers of the library.
#include "libs/protocol/trade_records.h"

#include <QString>

#include <array>
#include <cstdint>
#include <string>

class TradeProduct;

// Display row of an open position, made by CCommTools::CopyStruct and
// completed by the terminal (margin, profit, conversion).
struct QMR7_CHICANG_INDENT {
    QString idText;               // position id in decimal: the row's key
    std::string code;             // product code (UTF-8)
    double lots = 0;
    double margin = 0;
    double swap = 0;
    std::array<uint32_t, 2> carried52{};
    double openPrice = 0;
    double commission = 0;        // a further charge, part of the net profit
    uint8_t direction = 0;
    double floatingProfit = 0;
    double netProfit = 0;         // floating profit + swap + commission
    double fromPosition93 = 0;
    uint32_t fromPosition101 = 0;
    std::array<double, 2> fromPosition105{};
    uint8_t fromPosition121 = 0;
    double stoploss = 0;
    double takeprofit = 0;
    uint32_t quoteCodeId = 0;     // quote converting the profit into the account currency
    std::array<double, 3> carried142{};
    double usdRate = 0;           // USD into the account currency, recorded for the position
    int64_t openTime = 0;         // the position's open time (server seconds)
    TradeProduct* product = nullptr;

    bool operator==(const QMR7_CHICANG_INDENT&) const = default;
};

class CCommTools {
public:
    // Every field 0, every text empty.
    static void ZeroStruct(QMR7_DATA_ORDER& order) { order = QMR7_DATA_ORDER{}; }
    static void CopyStruct(QMR7_CHICANG_INDENT& row, const _st_Data2_Pos& position);
};
