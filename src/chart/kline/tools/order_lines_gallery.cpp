// The chart gallery: the order lines over the gallery's chart.
#include "chart/kline/tools/order_lines_gallery.h"

#include "app/config/config.h"
#include "chart/kline/kline_wnd.h"
#include "chart/kline/order_lines.h"
#include "data/price_format.h"
#include "libs/gateway/comm_tools.h"
#include "shell/chart_line_flags.h"
#include "trade/store/trade_data.h"
#include "ui/virtual/virtual_screen.h"

#include <memory>

namespace {

// The store's product keeps a raw pointer to symbol, so the symbol has to outlive the store;
// static storage in Trades() gives it that lifetime.
struct GalleryTrades {
    QMR7_DATA_SYMBOL symbol;
    std::unique_ptr<CKLineOrderLines> lines;
};

GalleryTrades& Trades()
{
    static GalleryTrades trades;
    return trades;
}

// Files one position three ways: as the raw record, as a share of the product's totals and as a
// row linked to its product. The row is moved into the store last, because the totals still read
// its code.
void AddPosition(CTradeData* store, TradeProduct* product, uint32_t id, uint8_t dir, double lots, double price,
                 double stopLoss, double takeProfit, int64_t time)
{
    _st_Data2_Pos p;
    p.posid = id;
    p.dr = dir;
    p.volume = lots;
    p.symbol = product->code;
    p.price = price;
    p.time = time;
    p.stoploss = stopLoss;
    p.takeprofit = takeProfit;
    store->AddPosition(&p);
    auto row = std::make_unique<QMR7_CHICANG_INDENT>();
    CCommTools::CopyStruct(*row, p);
    row->product = product;
    ProductInfo totals;
    totals.code = row->code;
    totals.direction = dir;
    // Lots, then lots times price: 0.10 at 1802.30 gives 180.23. Sells fill the same triple, and
    // totals.direction tells the sides apart.
    totals.buy = {lots, lots * price, 0};
    store->AddProductInfo(totals);
    store->AddPositionRow(std::move(row));
}

// The gallery chart's product (code id 1, prices about 1740 to 1890) with
// two buys, a sell and a pending buy limit.
void FillStore(int32_t codeId)
{
    // Each page starts from a destroyed store, otherwise its positions would add to those of the
    // page before. The store pointer is fetched only afterwards.
    DestroyTradeData();
    CTradeData* store = GetTradeData();
    GalleryTrades& t = Trades();
    t.symbol.id = 1;
    t.symbol.Name = QStringLiteral("XAUUSD");
    t.symbol.Digits = 2;
    auto product = std::make_unique<TradeProduct>();
    product->code = t.symbol.Name;
    product->name = "XAUUSD";
    product->source = CodeIdToString(codeId).toStdString();
    product->symbol = &t.symbol;
    // Taken before the move, which leaves the unique_ptr empty; the positions below still need the
    // product.
    TradeProduct* p = product.get();
    store->AddProduct(std::move(product));
    // The id lies above 2147483647, so it fits 32 bits only as an unsigned number. The drag page
    // looks this position up by the same id.
    AddPosition(store, p, 2147483650u, 1, 0.10, 1802.30, 1765.50, 0, 100);
    AddPosition(store, p, 1201, 1, 0.30, 1838.80, 0, 1875.00, 200);
    AddPosition(store, p, 1202, 2, 0.50, 1855.40, 0, 0, 300);
    QMR7_DATA_ORDER order;
    order.id = 3301;
    order.dir = 1;
    order.volume = 0.50;
    order.symbol = t.symbol.Name;
    order.price = 1782.00;
    order.takeprofit = 1820.00;
    order.orderTime = 400;
    store->SetOrder(&order);
}

// Rebuild comes last, when the line flags, the trades and the owner are in place. The chart gets
// only a raw pointer; Trades() keeps the ownership.
void LinkLines(CKLineWnd& chart)
{
    ChartLineFlags& flags = GetChartLineFlags();
    flags.DealLine = flags.DealAverageLine = flags.ConsignLine = 1;
    GalleryTrades& t = Trades();
    FillStore(chart.m_nCodeId);
    t.lines = std::make_unique<CKLineOrderLines>();
    t.lines->SetOwner(&chart);
    chart.m_pOrderLines = t.lines.get();
    t.lines->Rebuild(chart.m_nCodeId);
}

}  // namespace

std::vector<OrderLineGalleryPage> OrderLineGalleryPages()
{
    std::vector<OrderLineGalleryPage> pages;
    pages.push_back({QStringLiteral("order-lines"), [](CKLineWnd& c) { LinkLines(c); }, {}});
    pages.push_back({QStringLiteral("order-lines-axis-right-286"),
                     [](CKLineWnd& c) {
                         GetConfig()->SetDisplayOption(290, 1);
                         GetConfig()->SetDisplayOption(286, 1);
                         LinkLines(c);
                     },
                     {}});
    pages.push_back({QStringLiteral("order-lines-drag"), [](CKLineWnd& c) { LinkLines(c); },
                     [](CKLineWnd& c) {
                         // The first position's stop-loss picked and dragged 60 pixels up.
                         CKLineOrderLines& lines = *Trades().lines;
                         // Without a stop-loss line the page is left as it stands, undragged.
                         const OrderLineInfo* stop = lines.FindLine(2147483650u, kOrderLinePositionStopLoss);
                         if (!stop)
                             return;
                         const int x = lines.LabelX(*stop) + 120;
                         const int y = lines.PriceY(stop->price);
                         // The move puts the mouse on the line before the press, and the second
                         // move does the dragging. No button-up follows, so the drag is still
                         // under way when the setup ends. Window y grows downwards, hence minus 60
                         // for up.
                         lines.OnMouseMove(x, y);
                         lines.OnLButtonDown(x, y);
                         lines.OnMouseMove(x + 10, y - 60);
                         (void)c;
                     }});
    return pages;
}

void ReleaseOrderLineGallery()
{
    GalleryTrades& t = Trades();
    // The lines go before the store whose trades they were built from.
    t.lines.reset();
    DestroyTradeData();
    ChartLineFlags& flags = GetChartLineFlags();
    flags.DealLine = flags.DealAverageLine = flags.ConsignLine = 0;
}
