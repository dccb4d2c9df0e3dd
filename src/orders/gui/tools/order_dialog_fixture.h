#pragma once
// The order window's fixture, shared by the orders gallery, the tests and the
// benchmark: spot gold (digits 2, pips ratio 10, stop levels 30 to 3000
// ticks, lots 0.01 to 50 by 0.01, three quick lots) in a trade store that
// answers only from what is added here, and a window that has loaded it
// with a first quote.
#include "orders/gui/order_dialog.h"
#include "libs/langtext/text_res.h"
#include "libs/langtext/text_table.h"
#include "platform/app_paths.h"
#include "ui/controls/skin_dialog.h"

#include "data/price_format.h"
#include "trade/store/interface_symbol.h"
#include "trade/store/trade_data.h"

#include "data/market_stores.h"
#include "data/server_clock.h"

#include <map>
#include <memory>
#include <vector>

namespace order_dialog_fixture {

constexpr uint32_t kSymbolId = 7;
constexpr double kBid = 2034.50, kAsk = 2034.20;

// The texts and dialog pictures of an installation tree, read afresh.
inline void UseInstallationTexts(const QString& installTree)
{
    platform::SetInstallDirForTesting(installTree);
    SetLangRootDirForTesting(installTree + QStringLiteral("/res/lang"));
    CTextRes::DestroyInstance();
    LoadTradeDialogResources();
}

inline QMR7_DATA_SYMBOL GoldSymbol()
{
    QMR7_DATA_SYMBOL s;
    s.id = kSymbolId;
    s.Name = QStringLiteral("XAUUSD");
    s.Source = CodeIdToString(CodeIdFromString(QStringLiteral("XAUUSD")));
    s.DipName = QStringLiteral("XAUUSD");
    s.Enable = 1;
    s.Digits = 2;
    s.PipsRatio = 10;
    s.StopLevel = 30;
    s.MaxStopL = 3000;
    s.ContractSize = 100;
    s.minVolume = 0.01;
    s.maxVolume = 50;
    s.volumeStep = 0.01;
    s.uRange_ = 30;
    s.carried288 = {10, 20, 0};
    s.strBaseCurrency_ = QStringLiteral("XAU");
    s.strProfitCurrency_ = QStringLiteral("USD");
    s.lotChoices = {{0.1}, {0.5}, {1.0}};
    return s;
}

// A store that knows only the gold symbol.
inline void InstallStore()
{
    DestroyTradeData();
    GetInterfaceSymbol()->Clear();
    CTradeData* store = GetTradeData();
    TradeMarketSide side;
    side.getSymbolInfo = [](int32_t, SymbolInfo&) { return false; };
    side.findSymbolByName = [](const QString&, SymbolInfo&) { return false; };
    side.getQuote = [](int32_t, QuotePrices&) { return false; };
    side.ruleConfig = [] { return TradeRuleConfig{}; };
    store->SetMarketSideForTesting(side);
    QMR7_GROUP_INFO group;
    group.Currency = QStringLiteral("USD");
    store->SetCurrentGroup(group);
    GetInterfaceSymbol()->Add(GoldSymbol());
    store->AddProductFromSymbol(GetInterfaceSymbol()->Find(kSymbolId));
}

inline ProductQuote Quote(double bid, double ask)
{
    ProductQuote q;
    q.product = "XAUUSD";
    q.bid = bid;
    q.ask = ask;
    q.last = bid;
    return q;
}

// The window with gold loaded and quoted once (and a second quote when
// `moved` is 1 or -1, so the prices carry their arrow), buying.
inline void LoadGold(CDlgOdd& dlg, int moved = 0)
{
    dlg.OnMarketData(Quote(kBid, kAsk));
    dlg.LoadProduct(*GetInterfaceSymbol()->Find(kSymbolId));
    dlg.Edit(OrderEdit::Lots)->setText(QStringLiteral("0.10"));
    dlg.OnWindowMessage({CDlgOdd::kMsgBuy, 0, 0, nullptr});
    if (moved)
        dlg.OnMarketData(Quote(kBid + moved * 0.4, kAsk + moved * 0.4));
}

// A one-click buy of 0.01 lots of gold at the fixture's price, as the hub
// prepares it, and the position row of its fill.
inline QMR7_DATA_ORDER GoldOneClickOrder(double lots = 0.01, uint8_t dir = 1)
{
    QMR7_DATA_ORDER o;
    o.accountid = 43;
    o.dir = dir;
    o.type = 1;
    o.status = 1;
    o.symbol = QStringLiteral("XAUUSD");
    o.volume = lots;
    o.price = kBid;
    o.range = 30;
    o.carried137 = 1;
    return o;
}

inline QMR7_CHICANG_INDENT GoldFillRow()
{
    QMR7_CHICANG_INDENT row;
    row.idText = QStringLiteral("31337");
    row.code = "XAUUSD";
    row.direction = 1;
    row.lots = 0.01;
    row.openPrice = kBid;
    return row;
}

// A buy position of one lot of gold, 3.5 below the fixture's sell price,
// with the product's prices set (its profit reads them).
inline QMR7_CHICANG_INDENT GoldBuyPosition()
{
    QMR7_CHICANG_INDENT row;
    row.idText = QStringLiteral("3001");
    row.code = "XAUUSD";
    row.lots = 1.0;
    row.openPrice = kAsk - 3.5;
    row.direction = 1;
    row.product = GetTradeData()->GetProductByCode("XAUUSD");
    if (row.product) {
        row.product->bid = kBid;
        row.product->ask = kAsk;
    }
    return row;
}

// Positions of gold for the close window's batch page, added to the store
// as the hub adds them: three buys (a gain, a loss and even at the
// fixture's sell price) and one sell.
struct GoldBatchPosition {
    const char* id;
    uint8_t direction;
    double lots;
    double openPrice;
};
inline const std::vector<GoldBatchPosition>& GoldBatchPositions()
{
    static const std::vector<GoldBatchPosition> rows = {
        {"4001", 1, 1.00, kAsk - 3.5}, {"4002", 1, 0.50, kAsk + 2.0}, {"4003", 1, 2.00, kAsk}, {"4004", 2, 0.30, kBid + 1.0}};
    return rows;
}
inline QMR7_CHICANG_INDENT GoldPositionRow(const GoldBatchPosition& p)
{
    QMR7_CHICANG_INDENT row;
    row.idText = QString::fromLatin1(p.id);
    row.code = "XAUUSD";
    row.direction = p.direction;
    row.lots = p.lots;
    row.openPrice = p.openPrice;
    row.product = GetTradeData()->GetProductByCode("XAUUSD");
    return row;
}
inline void AddGoldBatchPositions()
{
    CTradeData* store = GetTradeData();
    if (TradeProduct* product = store->GetProductByCode("XAUUSD")) {
        product->bid = kBid;
        product->ask = kAsk;
    }
    for (const GoldBatchPosition& p : GoldBatchPositions())
        store->AddPositionRow(std::make_unique<QMR7_CHICANG_INDENT>(GoldPositionRow(p)));
}

// ---- a store of many tradable products for the product list

struct ListedStore {
    std::map<int32_t, SymbolInfo> infos;
    std::vector<std::unique_ptr<QMR7_TRADETIME_INFO>> times;
};
inline ListedStore& Listed()
{
    static ListedStore store;
    return store;
}

// An empty store whose market side answers the dictionary entries added
// below, at a server time inside every product's trading time.
inline void InstallListedStore()
{
    DestroyTradeData();
    GetInterfaceSymbol()->Clear();
    Listed().infos.clear();
    Listed().times.clear();
    TradeMarketSide side;
    side.getSymbolInfo = [](int32_t codeId, SymbolInfo& out) {
        const auto it = Listed().infos.find(codeId);
        if (it == Listed().infos.end())
            return false;
        out = it->second;
        return true;
    };
    side.findSymbolByName = [](const QString&, SymbolInfo&) { return false; };
    side.getQuote = [](int32_t, QuotePrices&) { return false; };
    side.ruleConfig = [] { return TradeRuleConfig{}; };
    GetTradeData()->SetMarketSideForTesting(side);
    SetTradeServerTime(1700000000);  // a Tuesday
}

// A symbol of the account's group: quoted by the dictionary and in its
// trading time all week (the dictionary is published by PublishDictionary).
inline void AddListedProduct(uint32_t id, const QString& name, uint8_t type = 1, uint8_t enable = 1,
                             uint32_t marketKey = 0x010101, uint8_t digits = 5)
{
    QMR7_DATA_SYMBOL s;
    s.id = id;
    s.Name = s.DipName = name;
    const int32_t codeId = CodeIdFromString(name);
    s.Source = CodeIdToString(codeId);
    s.Enable = enable;
    s.type = type;
    s.Digits = digits;
    s.PipsRatio = 10;
    s.StopLevel = 30;
    s.MaxStopL = 3000;
    s.minVolume = 0.01;
    s.maxVolume = 50;
    s.volumeStep = 0.01;
    s.uRange_ = 30;
    GetInterfaceSymbol()->Add(s);
    GetTradeData()->AddProductFromSymbol(GetInterfaceSymbol()->Find(id));
    for (uint8_t day = 0; day < 7; ++day) {
        auto t = std::make_unique<QMR7_TRADETIME_INFO>();
        t->ID = id * 10 + day;
        t->SymbolID = id;
        t->weekday = day;
        t->endMinute = 1439;
        t->Enable = 1;
        GetTradeData()->SetTradeTime(t.get());
        Listed().times.push_back(std::move(t));
    }
    SymbolInfo info;
    info.codeId = codeId;
    info.code = name;
    info.SetMarketKey(marketKey);
    info.companyMask = ~0ull;
    for (QString& n : info.names)
        n = name;
    Listed().infos[codeId] = info;
}

inline void PublishDictionary()
{
    std::vector<SymbolInfo> all;
    for (const auto& [code, info] : Listed().infos)
        all.push_back(info);
    GetData()->Dict().SetSymbols(all);
}

// `count` products named by four characters, every fifth of symbol type 2.
inline void AddListedProducts(int count)
{
    for (int i = 0; i < count; ++i)
        AddListedProduct(uint32_t(100 + i), QStringLiteral("Q%1").arg(i, 3, 36, QLatin1Char('0')).toUpper(),
                         i % 5 == 4 ? 2 : 1);
    PublishDictionary();
}

}  // namespace order_dialog_fixture
