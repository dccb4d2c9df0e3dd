#pragma once
// The order lines' tests: the show flags, a product of a given code id, and
// the store records of trade_line_records.h.
#include "chart/kline/order_lines.h"
#include "data/price_format.h"
#include "shell/chart_line_flags.h"
#include "tests/support/trade_line_records.h"

#include <memory>

namespace order_lines_test {

using namespace trade_line_records;

// Every line kind shown, as the shell's [ChartParas] flags would say.
inline void ShowAllLineKinds()
{
    ChartLineFlags& flags = GetChartLineFlags();
    flags.DealLine = flags.DealAverageLine = flags.ConsignLine = 1;
}

inline void ResetLineKinds()
{
    ChartLineFlags& flags = GetChartLineFlags();
    flags.DealLine = flags.DealAverageLine = flags.ConsignLine = 0;
}

// A product whose quote code id is `codeId`, with a symbol record of `digits`.
struct ProductFixture {
    QMR7_DATA_SYMBOL symbol;
    TradeProduct* product = nullptr;

    QString code() const { return product ? product->code : QString(); }
    void Add(CTradeData* store, int32_t codeId, const QString& code, int digits)
    {
        symbol.id = uint32_t(codeId);
        symbol.Name = code;
        symbol.Digits = uint8_t(digits);
        auto p = std::make_unique<TradeProduct>();
        p->name = code.toStdString();
        p->code = code;
        p->source = CodeIdToString(codeId).toStdString();
        p->symbol = &symbol;
        product = p.get();
        store->AddProduct(std::move(p));
    }
};

}  // namespace order_lines_test
