// Outside bytes into the quote store: the first byte picks a market page, a
// finance block, a pushed quote, a snapshot or a price record; the rest is
// the record. Every product of the small dictionary is then read back.
#include "data/market_stores.h"
#include "data/quote_store.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

void EnsureDictionary()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    std::vector<SymbolInfo> symbols;
    const uint32_t keys[] = {0x010101, 0x020101, 0x030101, 0x080301};
    for (int id = 1; id <= 8; ++id) {
        SymbolInfo s;
        s.codeId = id;
        s.SetMarketKey(keys[id % 4]);
        s.code = QString::number(id);
        symbols.push_back(s);
        GetData()->FenLei().SaveOneStock(keys[id % 4], s.code, id);
    }
    GetData()->Init();
    GetData()->Dict().SetSymbols(symbols);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    EnsureDictionary();
    CMarketData& store = GetData()->MarketData();
    const uint8_t* body = data + 2;
    const size_t n = size - 2;
    const int32_t code = data[1] % 10;  // 0 and 9 are unknown
    switch (data[0] % 6) {
    case 0: store.OnRecvMarketPage(body, n, data[1] & 1); break;
    case 1: store.OnRecvFinance(body, n); break;
    case 2: store.SaveOneMarket(code, body, n, 2); break;
    case 3: store.SaveOneMarket(code, body, n, 1); break;
    case 4: store.OnSnapShotMarket(code, body, n); break;
    default:
        store.SetNominalPrice(code, body, n);
        store.SetFairPrice(code, body, n);
        store.SetSettlementPrice(code, body, n);
        break;
    }
    MarketInfo m;
    for (int32_t id = 0; id <= 9; ++id)
        store.GetOneMarket(id, m);
    auto page = std::make_unique<MarketInfoPage>();
    for (uint32_t key : {0x010101u, 0x080301u})
        for (int column : {0, 13, 21})
            store.GetFenLeiMarkets(key, column, 1 + (data[1] & 1), data[1] >> 1, 20, *page, nullptr, false);
    store.PostChangedMarkets();
    return 0;
}
