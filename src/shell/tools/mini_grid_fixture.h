#pragma once
// Stores filled for the mini-mode grid and its product chooser: products in
// the dictionary, the trade side (as allowed symbols), a classification and
// the favourites, and quotes in the quote store. Used by the shell gallery,
// the shell tests and the shell benchmark. UI thread only.
#include "data/market_stores.h"
#include "data/price_format.h"
#include "libs/protocol/trade_records.h"
#include "trade/store/interface_symbol.h"
#include "trade/store/trade_data.h"
#include "trade/store/trade_side_link_impl.h"
#include "trade/store/tools/trade_time_fixture.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace mini_grid_fixture {

constexpr uint32_t kForexKey = 0x080301;
constexpr uint32_t kQuoteTime = 1700000000;  // 2023-11-14 22:13:20 UTC

struct Product {
    QString code;           // quote code text, at most four characters
    QString name;           // simplified name
    QString english;
    int digits = 4;
    uint32_t key = kForexKey;
    bool tradable = true;   // the trade side holds it
    uint64_t companyMask = ~0ull;
    QString traditional{};  // the simplified name when empty
    int32_t Id() const { return CodeIdFromString(code); }
};

// A product whose code, names and English name are PREFIX and three digits.
inline Product Numbered(const char* prefix, int i, uint32_t key = kForexKey)
{
    const QString code = QString::fromLatin1(prefix) + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
    return Product{code, code, code, 4, key};
}

struct Quote {
    float sell = 0, buy = 0, prevClose = 0, high = 0, low = 0;
    uint32_t time = kQuoteTime;
    bool leading = true;  // the status flag
};

// The trade side's answers to the quote store, as the terminal registers them.
inline std::unique_ptr<TradeSideLink>& Link()
{
    static std::unique_ptr<TradeSideLink> link;
    return link;
}

inline void ReleaseStores()
{
    // The link holds the store it hooks into: it goes first.
    RegisterTradeSideLink(nullptr);
    Link().reset();
    DestroyTradeData();
    GetInterfaceSymbol()->Clear();
    DestroyData();
}

// The link registered over the stores as they are (a gallery keeps its own).
inline void EnsureLink()
{
    if (Link())
        return;
    Link() = std::make_unique<TradeSideLink>(GetTradeData());
    RegisterTradeSideLink(Link().get());
}

// The stores emptied (dictionary, quotes, favourites, trade side).
inline void ResetStores()
{
    ReleaseStores();
    GetData()->Init();
    Link() = std::make_unique<TradeSideLink>(GetTradeData());
    RegisterTradeSideLink(Link().get());
}

// Dictionary, trade side and classification of the products.
inline void AddProducts(const std::vector<Product>& products)
{
    std::vector<SymbolInfo> symbols = GetData()->Dict().SymbolsInCodeOrder();
    uint32_t symbolId = static_cast<uint32_t>(GetInterfaceSymbol()->Records().size()) + 1;
    for (const Product& p : products) {
        SymbolInfo s;
        s.codeId = p.Id();
        s.SetMarketKey(p.key);
        s.code = p.code;
        s.name = p.name;
        s.names[0] = p.name;
        s.names[1] = p.traditional.isEmpty() ? p.name : p.traditional;
        s.names[2] = p.english;
        s.digits = p.digits;
        s.unit = 10;
        s.companyMask = p.companyMask;
        symbols.push_back(s);
        GetData()->FenLei().SaveOneStock(p.key, p.code, p.Id());
        if (!p.tradable)
            continue;
        QMR7_DATA_SYMBOL record;
        record.id = symbolId++;
        record.Name = p.code;
        record.Source = p.code;
        record.DipName = p.english;
        record.Enable = 1;
        record.uTradeState = 1;
        record.Digits = static_cast<uint8_t>(p.digits);
        record.PipsRatio = 10;
        record.buyInterest = -1.25;
        record.sellInterest = 0.5;
        GetInterfaceSymbol()->Add(record);
        CTradeData* trade = GetTradeData();
        trade->AddProductFromSymbol(GetInterfaceSymbol()->Find(record.id));
        if (TradeProduct* product = trade->FindProductBySourceText(p.code))
            trade->SetProductQuoteCodeId(product, static_cast<uint32_t>(p.Id()));
    }
    GetData()->Dict().SetSymbols(std::move(symbols));
    if (Link())
        Link()->Publish();
}

// The products, then every stored product open for trading all week, so the
// trade rules never refuse one for the clock.
inline void AddProductsTradingAllWeek(const std::vector<Product>& products)
{
    AddProducts(products);
    for (const auto& [id, record] : GetInterfaceSymbol()->Records())
        OpenTradingAllWeek(*GetTradeData(), id);
}

// Stores a quote as a market page entry would (no tick or bar stores).
inline void PutQuote(const Product& p, const Quote& q)
{
    using namespace quote_record;
    std::array<uint8_t, kSize> r{};
    PutF(r.data(), kPrevClose, q.prevClose);
    PutF(r.data(), kOpen, q.prevClose);
    PutF(r.data(), kHigh, q.high);
    PutF(r.data(), kLow, q.low);
    PutF(r.data(), kLast, q.sell);
    PutF(r.data(), kSell, q.sell);
    PutF(r.data(), kBuy, q.buy);
    PutU32(r.data(), kTime, q.time);
    PutU32(r.data(), kLeading, q.leading ? 1 : 0);
    PutU32(r.data(), kMarketKey, p.key);
    PutU32(r.data(), kCodeId, static_cast<uint32_t>(p.Id()));
    GetData()->MarketData().SaveOneMarket(p.Id(), r.data(), r.size(), 1);
}

inline void SetFavourites(const std::vector<Product>& products)
{
    std::vector<int32_t> codes;
    for (const Product& p : products)
        codes.push_back(p.Id());
    GetData()->ZiXuan().SetBlockCodes(CZiXuan::DefaultBlockName(), codes);
}

}  // namespace mini_grid_fixture
