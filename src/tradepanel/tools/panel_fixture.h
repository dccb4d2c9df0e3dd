#pragma once
// The trade panel's pictures and benchmarks: a layout window held in a
// fixed state, and rows written straight into the grids the way the row
// writers lay them out (product, side, lots, prices, times), with account
// figures for the account column.
#include "tradepanel/trade_panel.h"
#include "tradepanel/trade_panel_views.h"

#include "app/color/color_manager.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "trade/store/trade_data.h"
#include "app/lang/lang_public.h"
#include "trade/hub/trading_module.h"
#include "trade/store/tools/trade_account_fixture.h"
#include "trade/store/tools/trade_time_fixture.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace panel_fixture {

// A product for the trade store with its symbol record (kept in `symbols`);
// `entry` gets the dictionary entry the market side serves for it.
inline std::unique_ptr<TradeProduct> NewStoreProduct(const char* code, const char* source, int digits, int pipsRatio,
                                                     double buy, double sale,
                                                     std::vector<std::unique_ptr<QMR7_DATA_SYMBOL>>& symbols,
                                                     SymbolInfo& entry)
{
    const int32_t codeId = CodeIdFromString(QString::fromLatin1(source));
    auto sym = std::make_unique<QMR7_DATA_SYMBOL>();
    sym->Name = QString::fromLatin1(code);
    sym->Source = QString::fromLatin1(source);
    sym->Digits = static_cast<uint8_t>(digits);
    sym->PipsRatio = static_cast<uint8_t>(pipsRatio);
    sym->ContractSize = 100;
    auto p = std::make_unique<TradeProduct>();
    p->name = p->source = source;
    p->code = QString::fromLatin1(code);
    p->symbol = sym.get();
    p->bid = buy;
    p->ask = sale;
    p->quoteCodeId = static_cast<uint32_t>(codeId);
    symbols.push_back(std::move(sym));
    entry = SymbolInfo{};
    entry.codeId = codeId;
    entry.digits = digits;
    entry.unit = static_cast<uint16_t>(pipsRatio);
    entry.companyMask = ~0ULL;
    entry.code = QString::fromLatin1(code);
    return p;
}

// A store product open for trading: enabled, full trade mode, and every
// minute of every day in the trading time of `symbolId`.
inline void MakeTradableAllWeek(CTradeData& td, TradeProduct& product, uint32_t symbolId)
{
    product.symbol->id = symbolId;
    product.symbol->Enable = 1;
    product.symbol->uTradeState = 1;
    OpenTradingAllWeek(td, symbolId);
}

// Answers a fixed pane state; posts go to `window` (none: nowhere).
class FixedLayoutWindow : public ITradePanelLayoutWindow {
public:
    explicit FixedLayoutWindow(int state, QObject* window = nullptr) : state_(state), window_(window) {}
    QObject* Window() override { return window_; }
    int State() override { return state_; }
    void SetState(int state) { state_ = state; }

private:
    int state_;
    QObject* window_;
};

// The panel made, laid out at `size` in the layout's state and shown offscreen.
inline void ShowPanel(CDlgIndent& panel, ITradePanelLayoutWindow* layout, QSize size = QSize(1130, 320))
{
    panel.SetLayoutWindow(layout);
    panel.setAttribute(Qt::WA_DontShowOnScreen);
    panel.OnInitDialog();
    panel.resize(size);
    panel.show();
}

inline QString Price(double v, int digits) { return QString::number(v, 'f', digits); }

// The live panel after a switch of skin or language, as the terminal
// rewrites it: colours and texts again, then the store's positions and
// pending orders written anew as the hub's list fill writes them.
inline void RewriteLivePanel(CDlgIndent& panel, IHubTradeViews& views, const CTradeData& td)
{
    panel.UpdateSkin();
    panel.ReloadTexts();
    panel.ClearAllGrids();
    for (const auto& [id, row] : td.PositionRows())
        views.InsertChiCangList(*row);
    for (const auto& [id, order] : td.Orders())
        views.InsertOrderList(*order);
}

// `count` position rows, newest first as the panel inserts them.
inline void AddPositionRows(CDlgIndent& panel, int count)
{
    CtrlDll::CGridCtrl2* grid = panel.Grid(CDlgIndent::kGridPositions);
    const char* const products[] = {"XAUUSD", "XAGUSD", "EURUSD", "GBPUSD", "USOIL"};
    const int digits[] = {2, 3, 5, 5, 2};
    const double opens[] = {2031.45, 23.118, 1.08512, 1.26433, 78.21};
    for (int i = 0; i < count; ++i) {
        const int p = i % 5;
        const bool buy = i % 3 != 1;
        const double open = opens[p] * (1.0 + 0.001 * (i % 7));
        const double now = open * (buy ? 1.0015 : 0.9985) * (i % 4 == 0 ? 0.997 : 1.0);
        const double profit = (now - open) * (buy ? 1 : -1) * 100.0 * (p == 0 ? 1 : 1000);
        const int row = grid->InsertRow(QString::fromLatin1(products[p]), 1);
        grid->SetItemText(row, 1, LoadTextRes(buy ? 23558 : 23561));
        grid->SetItemText(row, 2, QStringLiteral("%1").arg(0.1 * (1 + i % 5), 0, 'f', 2));
        grid->SetItemText(row, 3, Price(open, digits[p]));
        grid->SetItemText(row, 4, Price(now, digits[p]));
        grid->SetItemText(row, 5, i % 2 ? Price(open * 0.99, digits[p]) : QString());
        grid->SetItemText(row, 6, i % 3 ? Price(open * 1.01, digits[p]) : QString());
        grid->SetItemText(row, 7, QStringLiteral("-0.70"));
        grid->SetItemText(row, 8, QStringLiteral("0.00"));
        grid->SetItemText(row, 9, Price(profit, 2));
        grid->SetItemFgColour(row, 9, GetColorManager()->GetColor(profit >= 0 ? CLR_UP_2 : CLR_DOWN_2));
        grid->SetItemText(row, 10, QStringLiteral("2026-12-16 0%1:%2:05").arg(1 + i % 8).arg(10 + i % 50));
        grid->SetItemText(row, 11, QString::number(880100 + i));
    }
    grid->AutoSizeColumns(0, 20);
}

// Five products with names in the three languages and quotes, in the trade
// store singleton; `positions` positions and `orders` pending orders in it,
// written into the panel by its row writers as the hub hands them over.
class TradeRows {
public:
    TradeRows()
    {
        CTradeData& td = *GetTradeData();
        td.ClearTradeLists();
        saved_ = td.MarketSide();
        TradeMarketSide side;
        side.findSymbolByName = [this](const QString& name, SymbolInfo& out) { return Find(name, nullptr, out); };
        side.getSymbolInfo = [this](int32_t id, SymbolInfo& out) { return Find({}, &id, out); };
        side.getQuote = [](int32_t, QuotePrices&) { return false; };
        side.ruleConfig = [] { return TradeRuleConfig{}; };
        td.SetMarketSideForTesting(side);
        struct P {
            const char *code, *source, *zh, *tw, *en;
            int digits;
            double buy, sale;
        };
        const P products[] = {
            {"XAUUSD", "XAU", "现货黄金", "現貨黃金", "Spot Gold", 2, 2033.12, 2033.52},
            {"XAGUSD", "XAG", "现货白银", "現貨白銀", "Spot Silver", 3, 23.171, 23.199},
            {"EURUSD", "EUR", "欧元美元", "歐元美元", "Euro / Dollar", 5, 1.08674, 1.08688},
            {"GBPUSD", "GBP", "英镑美元", "英鎊美元", "Pound / Dollar", 5, 1.26311, 1.26329},
            {"USOIL", "OIL", "美国原油", "美國原油", "US Crude", 2, 78.37, 78.42},
        };
        for (const P& d : products) {
            SymbolInfo e;
            td.AddProduct(NewStoreProduct(d.code, d.source, d.digits, 10, d.buy, d.sale, symbols_, e));
            e.names[0] = QString::fromUtf8(d.zh);
            e.names[1] = QString::fromUtf8(d.tw);
            e.names[2] = QString::fromUtf8(d.en);
            dict_.push_back(e);
        }
    }
    ~TradeRows()
    {
        GetTradeData()->ClearTradeLists();
        GetTradeData()->SetMarketSideForTesting(saved_);
    }

    // `deals` pairs of an opening and a closing deal of the day come first;
    // the positions summary follows the positions' totals.
    // `writer` null: views made for the writing only.
    void Write(CDlgIndent& panel, int positions, int orders, int deals = 0, TradePanelViews* writer = nullptr)
    {
        CTradeData& td = *GetTradeData();
        std::optional<TradePanelViews> own;
        TradePanelViews& views = writer ? *writer : own.emplace(&panel, &td);
        // The store's per-product totals outlive its lists: start from none.
        for (const SymbolInfo& e : dict_)
            td.ClearOneProductInfo(e.code.toStdString());
        const double opens[] = {2031.45, 23.118, 1.08512, 1.26433, 78.21};
        const double moves[] = {1.80, 0.065, 0.0011, 0.0009, 0.35};
        for (int i = 0; i < positions; ++i) {
            const int p = i % 5;
            const TradeProduct* product = td.GetProductOfSymbol(dict_[static_cast<size_t>(p)].code);
            auto row = std::make_unique<QMR7_CHICANG_INDENT>();
            row->idText = QString::number(880100 + i);
            row->code = dict_[static_cast<size_t>(p)].code.toStdString();
            row->lots = 0.1 * (1 + i % 5);
            row->direction = i % 3 == 1 ? 2 : 1;
            row->openPrice = opens[p] + (i % 4 == 0 ? moves[p] : -moves[p]) * (1 + i % 3);
            const double close = row->direction == 1 ? product->ask : product->bid;
            const double sign = row->direction == 1 ? 1 : -1;
            const double contract[] = {100, 5000, 100000, 100000, 1000};
            row->floatingProfit = (close - row->openPrice) * sign * row->lots * contract[p];
            row->commission = -0.7;
            row->stoploss = i % 2 ? row->openPrice - sign * moves[p] * 3 : 0;
            row->takeprofit = i % 3 ? close + sign * moves[p] * 0.15 : 0;
            row->openTime = 1797300000 + 3671 * i;
            row->product = const_cast<TradeProduct*>(product);
            td.AddPositionRow(std::move(row));
            QMR7_CHICANG_INDENT* stored = td.FindPositionRow(QString::number(880100 + i));
            views.InsertChiCangList(*stored);
            const_cast<TradeProduct*>(product)->positionRows.push_back(stored);
            ProductInfo totals;
            totals.code = stored->code;
            totals.direction = stored->direction;
            totals.buy = {stored->lots, stored->lots * stored->openPrice, stored->floatingProfit + stored->commission};
            td.AddProductInfo(totals);
            td.m_openProfitTotal += totals.buy[2];
        }
        // Twice: the first call leaves the totals row with its label only.
        for (int pass = 0; pass < 2; ++pass)
            for (const SymbolInfo& e : dict_)
                views.UpdateSummaryRows(0, e.code.toStdString());
        const int closings[] = {8, 16, 32, 8, 64, 128};
        for (int i = 0; i < deals; ++i) {
            const int p = i % 5;
            const TradeProduct* product = td.GetProductOfSymbol(dict_[static_cast<size_t>(p)].code);
            QMR7_DATA_DEAL open;
            open.id = 660300 + 2 * static_cast<uint32_t>(i);
            open.posid = 770100 + static_cast<uint32_t>(i);
            open.orderId = i % 3 ? 550400 + static_cast<uint32_t>(i) : 0;
            open.dr = static_cast<uint8_t>(i % 2 ? 2 : 1);
            open.Reason = static_cast<uint8_t>(i % 4 == 3 ? 2 : 1);
            open.Symbol = dict_[static_cast<size_t>(p)].code;
            open.volume = 0.1 * (1 + i % 3);
            open.price = opens[p] - moves[p] * (i % 3);
            open.time = 1797280000 + 1800 * i;
            open.Commission = -0.35;
            td.AddDeal(&open);
            views.InsertDealList(open, false);
            QMR7_DATA_DEAL close = open;
            close.id = open.id + 1;
            close.orderId = 0;
            close.dr = static_cast<uint8_t>(open.dr == 1 ? 2 : 1);
            close.Reason = static_cast<uint8_t>(closings[i % 6]);
            close.price = open.dr == 1 ? product->bid : product->ask;
            close.time = open.time + 900 + 37 * i;
            const double contract[] = {100, 5000, 100000, 100000, 1000};
            close.Profit = (close.price - open.price) * (open.dr == 1 ? 1 : -1) * open.volume * contract[p];
            close.Swap = i % 4 == 0 ? -0.42 : 0;
            td.AddDeal(&close);
            views.InsertDealList(close, true);
        }
        for (int i = 0; i < orders; ++i) {
            const int p = i % 5;
            const TradeProduct* product = td.GetProductOfSymbol(dict_[static_cast<size_t>(p)].code);
            QMR7_DATA_ORDER o;
            o.id = 990200 + static_cast<uint32_t>(i);
            o.symbol = dict_[static_cast<size_t>(p)].code;
            o.dir = i % 2 ? 2 : 1;
            o.type = i % 4 < 2 ? 2 : 4;
            const double below = o.dir == 1 ? -1 : 1;
            const double reference = o.dir == 1 ? product->bid : product->ask;
            o.price = reference + below * (o.type == 2 ? 1 : -1) * moves[p] * (i % 3 == 0 ? 0.8 : 4);
            o.volume = 0.1 * (1 + i % 3);
            o.usedip = i % 2 ? 1 : 0;
            o.losspoint = static_cast<uint16_t>(i % 2 ? 300 : 0);
            o.winpoint = static_cast<uint16_t>(i % 2 ? 500 : 0);
            o.carried137 = static_cast<uint8_t>(i % 2 ? 1 : 2);
            o.orderTime = 1797310000 + 977 * i;
            o.status = 1;
            td.SetOrder(&o);
            views.InsertOrderList(o);
        }
    }

private:
    bool Find(const QString& name, const int32_t* id, SymbolInfo& out) const
    {
        for (const SymbolInfo& e : dict_)
            if ((id && e.codeId == *id) || (!id && e.code == name)) {
                out = e;
                return true;
            }
        return false;
    }

    TradeMarketSide saved_;
    std::vector<SymbolInfo> dict_;
    std::vector<std::unique_ptr<QMR7_DATA_SYMBOL>> symbols_;
};

inline void AddSummaryRows(CDlgIndent& panel)
{
    CtrlDll::CGridCtrl2* grid = panel.Grid(CDlgIndent::kGridSummaryPositions);
    const char* const rows[][5] = {{"XAUUSD", "23558", "0.60", "2033.12", "412.80"},
                                   {"XAUUSD", "23561", "0.20", "2035.40", "-91.20"},
                                   {"EURUSD", "23558", "0.30", "1.08633", "48.90"}};
    for (const auto& r : rows) {
        const int row = grid->InsertRow(QString::fromLatin1(r[0]), -1);
        grid->SetItemText(row, 1, LoadTextRes(QString::fromLatin1(r[1]).toInt()));
        for (int c = 2; c < 5; ++c)
            grid->SetItemText(row, c, QString::fromLatin1(r[c]));
    }
    grid->AutoSizeColumns(0, 20);
}

// The trade store's account as the login leaves it (the label "8001234(USD)"),
// with the trade login and the quote link up.
inline void SetStoreAccount(double balance, double margin, double warning, double profit)
{
    SetTradeAccountFigures(balance, margin, warning, profit);
    SetTradeLoginUp(QStringLiteral("8001234"));
}

inline void ClearStoreAccount()
{
    GetTradeData()->SetCurrentAccount({});
    GetTradeData()->m_openProfitTotal = 0;
    GetState()->m_nTradeLoginState = 0;
    GetState()->m_nQuoteState = 0;
}

inline void SetAccountFigures(CDlgIndent& panel)
{
    const char* const values[] = {"80012345", "100,000.00", "100,370.50", "0.00",
                                  "2,043.12", "98,327.38", "370.50", "4912.60%"};
    for (int i = 0; i < CDlgIndent::kAccountRows; ++i)
        panel.SetAccountValue(i, QString::fromLatin1(values[i]));
    panel.SetAccountValueColours(GetColorManager()->GetColor(CLR_GRID_TEXT), GetColorManager()->GetColor(CLR_UP_2));
}

}  // namespace panel_fixture
