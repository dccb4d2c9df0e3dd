// The intraday gallery's quick-trade pages: the panel of XAUUSD in each
// trade mode and with its contract's expiry row. Mode 0 and mode 1 use the
// first theme with green rises, mode 2 and the expiry row the second theme
// with red rises; mode 1 and the expiry page show a sell price that rose and
// a buy price that fell since the quote before.
#include "app/config/user_usage_habit.h"
#include "chart/intraday/tools/quick_trade_fixture.h"
#include "chart/intraday/tools/tick_list_gallery.h"
#include "data/market_stores.h"
#include "trade/store/trade_data.h"

namespace {

using namespace quick_trade_fixture;

struct Look {
    const char* name;
    int mode;
    int theme;
    int colourMode;
    bool moved;
    bool expiry;
};

void AddQuickTradePage(CVirtualScreen& host, std::vector<std::unique_ptr<CVirtualWnd>>& panes, const Look& look)
{
    CUserUsageHabit* habit = GetUserUsageHabit();
    habit->m_nTheme = look.theme;
    habit->m_nUpDownColorMode = look.colourMode;
    GetTradeData()->Settings().tradeMode = look.mode;
    InstallSymbol(GoldSymbol(look.expiry));
    MarketInfo before;
    GetData()->MarketData().GetOneMarket(kKindOne, before);
    const float last = before.F(quote_record::kLast);
    const int height = look.expiry ? kQuickPanelHeightWithExpiry : kQuickPanelHeight;
    CTradeWndEx* panel = AddPanel(host, paint::Rect(0, 0, kQuickPanelWidth, height), kKindOne, panes, look.expiry);
    panel->UpdateSkin();
    if (look.moved) {
        side_panel_fixture::Quote moved = side_panel_fixture::Lively(last);
        moved.Set(10, last + 0.5f).Set(9, last - 0.6f);
        // A stored quote keeps its buy and sell prices: the store anew.
        GetData()->MarketData().Clear();
        side_panel_fixture::PutQuote(kKindOne, moved);
        panel->UpdateData(kKindOne);
        PutSidePanelQuotes(last);
    }
    // The panel keeps what it loaded; the other pages see no trade symbol.
    RemoveSymbol();
}

}  // namespace

std::vector<IntradayGalleryPage> QuickTradeGalleryPages()
{
    static const Look looks[] = {{"quicktrade-mode0", 0, 0, 0, false, false},
                                 {"quicktrade-mode1", 1, 0, 0, true, false},
                                 {"quicktrade-mode2", 2, 1, 1, false, false},
                                 {"quicktrade-expiry", 1, 1, 1, true, true}};
    std::vector<IntradayGalleryPage> pages;
    for (const Look& look : looks)
        pages.push_back({QString::fromLatin1(look.name), kQuickPanelWidth, look.expiry ? kQuickPanelHeightWithExpiry : kQuickPanelHeight,
                         [&look](CVirtualScreen& host, auto& panes) { AddQuickTradePage(host, panes, look); }});
    return pages;
}
