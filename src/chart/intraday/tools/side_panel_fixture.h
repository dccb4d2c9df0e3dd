#pragma once
// Fixture quotes for the side panels, shared by the intraday gallery,
// the tests and the benchmarks: one product of each kind the market panel
// knows in the dictionary (kinds 1 and 4 are the tick-list fixture's), and
// whole quote records with their finance figures in the quote store.
#include "app/config/config.h"
#include "chart/intraday/depth_panel_wnd.h"
#include "chart/intraday/fen_bi_wnd.h"
#include "chart/intraday/market_panel_wnd.h"
#include "chart/intraday/side_panel_wnd.h"
#include "chart/intraday/tools/tick_list_fixture.h"
#include "data/market_stores.h"
#include "data/quote_store.h"
#include "ui/virtual/virtual_screen.h"

#include <QString>

#include <cstdint>
#include <cstring>
#include <memory>
#include <tuple>
#include <vector>

namespace side_panel_fixture {

using tick_list_fixture::kKindFour;
using tick_list_fixture::kKindOne;
constexpr int32_t kKindTwo = 1003;
constexpr int32_t kKindThree = 1004;
constexpr int32_t kKindEight = 1005;
constexpr int32_t kKindSix = 1006;  // a kind without market fields

// The products at three decimals, as the panels show them; name gives a
// product a longer display name.
inline void InstallProducts(const QString& longName = {})
{
    std::vector<SymbolInfo> symbols;
    for (auto [code, kind, name] :
         {std::tuple{kKindOne, 1, "XAUUSD"}, std::tuple{kKindFour, 4, "USDX"}, std::tuple{kKindTwo, 2, "HSI2406"},
          std::tuple{kKindThree, 3, "CL2407"}, std::tuple{kKindEight, 8, "US30"}, std::tuple{kKindSix, 6, "SPOT6"}}) {
        symbols.push_back(tick_list_fixture::Symbol(code, kind, QString::fromLatin1(name)));
        if (code == kKindOne && !longName.isEmpty())
            symbols.back() = tick_list_fixture::Symbol(code, kind, longName);
        symbols.back().digits = 3;
    }
    GetData()->Dict().SetSymbols(symbols);
}

// The numbers of a quote record by float index (0 reference ... 20), its
// time, and the finance figures: index 28 and the 64-bit figure at 30.
struct Quote {
    float numbers[21] = {};
    uint32_t time = tick_list_fixture::kStart + 3600 + 17;
    float figure28 = 0.0f;
    double capital = 0.0;

    Quote& Set(int index, float v)
    {
        numbers[index] = v;
        return *this;
    }
};

// A lively quote around base: reference, open, high, low, last, volumes,
// amount, buy and sell, and the kind figures.
inline Quote Lively(float base = 2034.50f)
{
    Quote q;
    q.Set(0, base - 12.25f).Set(1, base - 10.0f).Set(2, base + 3.5f).Set(3, base - 14.75f).Set(4, base);
    q.Set(5, 12).Set(6, 1250000).Set(7, 2.54e9f).Set(9, base - 0.2f).Set(10, base + 0.2f);
    q.Set(17, 12.345f).Set(18, 38000).Set(19, 1500);
    q.figure28 = 1.25f;
    q.capital = 5.0e7;
    return q;
}

// Saved as a market page entry, then the finance figures beside it.
inline bool PutQuote(int32_t code, const Quote& quote)
{
    std::vector<uint8_t> r(quote_record::kSize, 0);
    for (int i = 0; i < 21; ++i)
        quote_record::PutF(r.data(), size_t(i) * 4, quote.numbers[i]);
    quote_record::PutU32(r.data(), quote_record::kTime, quote.time);
    quote_record::PutU32(r.data(), quote_record::kCodeId, uint32_t(code));
    if (!GetData()->MarketData().SaveOneMarket(code, r.data(), r.size(), 1))
        return false;
    std::vector<uint8_t> block(8 + quote_record::kFinanceSize, 0);
    block[0] = 1;
    uint8_t* f = block.data() + 8;
    quote_record::PutF(f, 16, quote.figure28);
    std::memcpy(f + 24, &quote.capital, sizeof quote.capital);
    quote_record::PutU32(f, 44, uint32_t(code));
    GetData()->MarketData().OnRecvFinance(block.data(), block.size());
    return true;
}

// The compare colours as the default colour schemes of the skin give them
// (the configuration's own table leaves them 0).
inline void UseSchemeCompareColours()
{
    CConfig* config = GetConfig();
    config->m_colors[35] = 0x38BC6C;
    config->m_colors[36] = config->IsWhiteSkin() ? 0x333333 : 0xCCCCCC;
    config->m_colors[37] = 0x5543FF;
}

// The side panel with its three panels, as a host that shows a product
// sets it up: added at rect, activated, given the product and laid out
// again. The panes go into `panes`, which must outlive the host.
struct SidePanel {
    CPriceWnd* depth = nullptr;
    CMarketWnd* market = nullptr;
    CFenBiWnd* list = nullptr;
    CTradeWnd* side = nullptr;
};

inline SidePanel AddSidePanel(CVirtualScreen& host, const paint::Rect& rect, int32_t code,
                              std::vector<std::unique_ptr<CVirtualWnd>>& panes)
{
    auto depth = std::make_unique<CPriceWnd>();
    auto market = std::make_unique<CMarketWnd>();
    auto list = std::make_unique<CFenBiWnd>();
    auto side = std::make_unique<CTradeWnd>();
    SidePanel p{depth.get(), market.get(), list.get(), side.get()};
    p.side->m_pPriceWnd = p.depth;
    p.side->m_pMarketWnd = p.market;
    p.side->m_pFenBiWnd = p.list;
    panes.push_back(std::move(depth));
    panes.push_back(std::move(market));
    panes.push_back(std::move(list));
    panes.push_back(std::move(side));
    host.AddVirtualWnd(p.side, nullptr, true, rect);
    p.depth->Refresh();
    p.market->Refresh();
    p.list->SetActive(true);
    p.depth->SetProduct(code);
    p.market->SetProduct(code);
    p.list->SetProduct(code);
    p.side->RecalcLayout();
    return p;
}

}  // namespace side_panel_fixture
