// The product table loader on any bytes: it refuses or loads, and what it
// loads answers session and price questions without crashing.
#include <cstddef>
#include <cstdint>

#include "server/price_engine.h"
#include "server/product_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray json(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    dealer::ProductTable table;
    QString error;
    constexpr int64_t kNow = 1797386400;
    if (!dealer::ProductTable::Load(json, kNow, &table, &error)) return 0;
    dealer::PriceEngine prices(table);
    for (const dealer::Product& p : table.products()) {
        table.IsOpen(p, kNow);
        table.LastTradingMoment(p, kNow);
        prices.QuoteAt(p, kNow);
    }
    return 0;
}
