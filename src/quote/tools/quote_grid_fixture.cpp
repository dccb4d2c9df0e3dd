/*
 * Fills the dictionary, the trade store and the quote store with made-up products, and holds a
 * quote grid in a view that never appears on screen. ResetStores comes first; then products go
 * into the dictionary and the trade store, and their quotes are filed as list pages, since filing
 * also publishes what the trade side holds. BuildGalleryStores and BuildLongForexList run these
 * steps for a ready set of products. The stores are process-wide singletons, so a new set starts
 * with another reset.
 */
#include "quote/tools/quote_grid_fixture.h"

#include "app/catalogues/stock_public.h"
#include "data/price_format.h"
#include "data/server_clock.h"
#include "libs/protocol/trade_records.h"
#include "trade/store/interface_symbol.h"
#include "trade/store/trade_data.h"
#include "trade/store/trade_side_link_impl.h"
#include "ui/grid/grid_ctrl.h"
#include "trade/store/tools/trade_time_fixture.h"

#include <QCoreApplication>

namespace quote_fixture {

namespace {

// The trade store's answers to the quote store, as the terminal registers them.
std::unique_ptr<TradeSideLink> g_link;

void Put(Record& r, size_t off, float v) { quote_record::PutF(r.data(), off, v); }

// Reads the code back out of the record, so filing and pushing need only the record and not its
// Product.
int32_t CodeOf(const Record& r) { return static_cast<int32_t>(quote_record::GetU32(r.data(), quote_record::kCodeId)); }

}  // namespace

Product MakeProduct(const QString& code, uint32_t key, int digits, const QString& simplified,
                    const QString& traditional, const QString& english)
{
    Product p;
    p.codeId = CodeIdFromString(code);
    p.key = key;
    // The text is made from the id again, so code and codeId agree whatever spelling was passed
    // in.
    p.code = CodeIdToString(p.codeId);
    p.names[0] = simplified;
    p.names[1] = traditional;
    p.names[2] = english;
    p.digits = digits;
    return p;
}

SymbolInfo Symbol(const Product& p, int language)
{
    SymbolInfo s;
    s.codeId = p.codeId;
    s.SetMarketKey(p.key);
    s.code = p.code;
    s.names[0] = p.names[0];
    s.names[1] = p.names[1];
    s.names[2] = p.names[2];
    // An index outside the three names is pulled to the nearest one: -1 gives the simplified name,
    // 5 the English one.
    s.name = p.names[std::clamp(language, 0, 2)];
    s.digits = p.digits;
    s.unit = 10;
    s.companyMask = ~0ull;
    return s;
}

Record Quote(const Product& p, float prevClose, float last, uint32_t time)
{
    using namespace quote_record;
    Record r{};
    Put(r, kPrevClose, prevClose);
    // Sets all six prices to last first; the lines below then replace high, low and buy, so they
    // must stay after this loop.
    for (size_t off : {kOpen, kHigh, kLow, kLast, kBuy, kSell})
        Put(r, off, last);
    Put(r, kHigh, last * 1.01f);
    Put(r, kLow, prevClose * 0.99f);
    // Puts buy 0.02% above last while sell stays at last, so the two sides differ: a last of
    // 2035.5 gives a buy of about 2035.91.
    Put(r, kBuy, last + 0.0002f * last);
    Put(r, kCurrentVolume, 1200.0f);
    Put(r, kVolume, 56000.0f);
    Put(r, kAmount, 56000.0f * last);
    Put(r, kChange, last - prevClose);
    PutU32(r.data(), kTime, time);
    // A fraction, not a percentage: from 10.20 to 10.35 it is about 0.0147. The test avoids
    // dividing by a zero previous close.
    Put(r, kCategory64, prevClose > 0 ? (last - prevClose) / prevClose : 0.0f);
    Put(r, kCategory68, prevClose > 0 ? (last - prevClose) / prevClose : 0.0f);
    Put(r, kCategory76, prevClose > 0 ? (last - prevClose) / prevClose : 0.0f);
    Put(r, kCategory80, prevClose > 0 ? (last - prevClose) / prevClose : 0.0f);
    PutU32(r.data(), kMarketKey, p.key);
    PutU32(r.data(), kCodeId, static_cast<uint32_t>(p.codeId));
    return r;
}

// The position counts four-byte fields, so position 9 is byte 36.
void SetValue(Record& r, int position, float value) { Put(r, static_cast<size_t>(position) * 4, value); }

void ResetStores()
{
    // The trade side goes down before the quote data, and the new link is made last, over the new
    // trade store.
    ReleaseTradeStore();
    GetInterfaceSymbol()->Clear();
    DestroyData();
    GetData()->Init();
    SetTradeServerTime(kFixtureTime);
    g_link = std::make_unique<TradeSideLink>(GetTradeData());
    RegisterTradeSideLink(g_link.get());
}

void ReleaseTradeStore()
{
    // The link holds the store it hooks into: it goes first.
    RegisterTradeSideLink(nullptr);
    // Already unregistered above, so the registered pointer never outlives the link.
    g_link.reset();
    DestroyTradeData();
}

void ReleaseStores()
{
    // The same teardown as in ResetStores with nothing rebuilt. No link remains afterwards, so
    // FilePage would publish nothing.
    ReleaseTradeStore();
    GetInterfaceSymbol()->Clear();
    DestroyData();
}

void SetDictionary(const std::vector<Product>& products, int language)
{
    std::vector<SymbolInfo> symbols;
    for (const Product& p : products)
        symbols.push_back(Symbol(p, language));
    // The whole list is handed over in one call, so callers gather all their products first.
    GetData()->Dict().SetSymbols(std::move(symbols));
}

void AddTradeProduct(const Product& p, uint32_t symbolId, double defaultLots, uint32_t pipsRatio,
                     uint8_t contractType, int64_t endTime)
{
    CTradeData* store = GetTradeData();
    QMR7_DATA_SYMBOL s;
    s.id = symbolId;
    s.Name = p.names[2];
    // The lookup by source text below finds the product through this value, so it has to be the
    // product's code.
    s.Source = p.code;
    s.DipName = p.names[2];
    s.Enable = 1;
    s.uTradeState = 1;
    s.Digits = static_cast<uint8_t>(p.digits);
    s.PipsRatio = pipsRatio;
    s.ContractSize = 100;
    s.minVolume = 0.01;
    s.maxVolume = 50;
    s.volumeStep = 0.01;
    s.buyInterest = -1.25;
    s.sellInterest = 0.5;
    s.type = contractType;
    s.endtime = endTime;
    GetInterfaceSymbol()->Add(s);
    // The trade product is built from the stored symbol, so the symbol must be added first. The id
    // has to be unique; the builders here count up from 1.
    store->AddProductFromSymbol(GetInterfaceSymbol()->Find(symbolId));
    if (TradeProduct* product = store->FindProductBySourceText(p.code)) {
        product->defaultLots = defaultLots;
        // Ties the trade product to its quotes by code id. If the lookup fails, this and the
        // default lots are skipped, but trading is still opened for the symbol.
        store->SetProductQuoteCodeId(product, static_cast<uint32_t>(p.codeId));
    }
    OpenTradingAllWeek(*store, symbolId);
}

void FilePage(uint32_t key, const std::vector<Record>& records, int sequence)
{
    // The quote store reads the trade side's spreads from what was added.
    if (g_link)
        g_link->Publish();
    // Enters each product in the list under its key before the page with the quotes arrives.
    for (const Record& r : records)
        GetData()->FenLei().SaveOneStock(key, CodeIdToString(CodeOf(r)), CodeOf(r));
    // {u32 key, u16 sequence, u16 order, u16 start, u16 count, records}
    std::vector<uint8_t> page(12);
    quote_record::PutU32(page.data(), 0, key);
    // Sequence and count are written low byte first: 300 records give 0x2C, 0x01, and more than
    // 65535 would not fit. Bytes 6 to 9 stay zero, which makes order and start 0.
    page[4] = static_cast<uint8_t>(sequence);
    page[5] = static_cast<uint8_t>(sequence >> 8);
    page[10] = static_cast<uint8_t>(records.size());
    page[11] = static_cast<uint8_t>(records.size() >> 8);
    for (const Record& r : records)
        page.insert(page.end(), r.begin(), r.end());
    GetData()->MarketData().OnRecvMarketPage(page.data(), page.size(), false);
}

void PushQuote(const Record& r) { GetData()->MarketData().SaveOneMarket(CodeOf(r), r.data(), r.size(), 2); }

QString GalleryBlockName() { return CZiXuan::DefaultBlockName(); }

GalleryLists BuildGalleryStores(int language)
{
    GalleryLists lists;
    lists.forex = {
        MakeProduct(QStringLiteral("XAU"), kForexKey, 2, QStringLiteral("现货黄金"), QStringLiteral("現貨黃金"),
                    QStringLiteral("XAUUSD")),
        MakeProduct(QStringLiteral("XAG"), kForexKey, 3, QStringLiteral("现货白银"), QStringLiteral("現貨白銀"),
                    QStringLiteral("XAGUSD")),
        MakeProduct(QStringLiteral("EUR"), kForexKey, 5, QStringLiteral("欧元美元"), QStringLiteral("歐元美元"),
                    QStringLiteral("EURUSD")),
        MakeProduct(QStringLiteral("GBP"), kForexKey, 5, QStringLiteral("英镑美元"), QStringLiteral("英鎊美元"),
                    QStringLiteral("GBPUSD")),
        MakeProduct(QStringLiteral("JPY"), kForexKey, 3, QStringLiteral("美元日元"), QStringLiteral("美元日圓"),
                    QStringLiteral("USDJPY")),
        MakeProduct(QStringLiteral("OIL"), kForexKey, 2, QStringLiteral("美国原油"), QStringLiteral("美國原油"),
                    QStringLiteral("USOIL")),
    };
    lists.mixed = {
        MakeProduct(QStringLiteral("600"), kKind1Key, 2, QStringLiteral("浦发银行"), QStringLiteral("浦發銀行"),
                    QStringLiteral("SPDB")),
        MakeProduct(QStringLiteral("IF1"), kKind2Key, 1, QStringLiteral("沪深期指"), QStringLiteral("滬深期指"),
                    QStringLiteral("IF2312")),
        MakeProduct(QStringLiteral("OPC"), kKind3Key, 3, QStringLiteral("金期权"), QStringLiteral("金期權"),
                    QStringLiteral("AU-C")),
        lists.forex[0],
    };
    // Gold is in both lists and stands last in the mixed one, so leaving out that last entry
    // registers it once: nine products, with ids 1 to 9.
    std::vector<Product> all = lists.forex;
    all.insert(all.end(), lists.mixed.begin(), lists.mixed.end() - 1);
    SetDictionary(all, language);
    uint32_t id = 1;
    for (const Product& p : all) {
        // Lots grow with the id in the currency list, 0.1 for the first product up to 0.6 for the
        // sixth, so each row shows a different value.
        AddTradeProduct(p, id, p.key == kForexKey ? 0.1 * id : 1.0);
        ++id;
    }

    const float prices[] = {2035.5f, 23.417f, 1.08912f, 1.26341f, 149.615f, 77.25f};
    std::vector<Record> forex;
    // Even rows get a previous close 0.4% below last and odd rows one 0.4% above, so rises and
    // falls alternate: gold at 2035.5 closes at about 2027.36. The sixth product gets time 0,
    // which makes it the one without a quote.
    for (size_t i = 0; i < lists.forex.size(); ++i)
        forex.push_back(Quote(lists.forex[i], prices[i] * (i % 2 ? 1.004f : 0.996f), prices[i],
                              i == 5 ? 0u : kFixtureTime));
    // Filed under sort columns 0 and 8, so the list is there both for the default sequence and for
    // the name sort a new grid starts with.
    FilePage(kForexKey, forex);
    FilePage(kForexKey, forex, 8);

    std::vector<Record> kinds;
    kinds.push_back(Quote(lists.mixed[0], 10.20f, 10.35f));
    Record future = Quote(lists.mixed[1], 3650.0f, 3612.4f);
    SetValue(future, 9, 1000000000.0f);  // a market-price ask
    kinds.push_back(future);
    Record option = Quote(lists.mixed[2], 0.125f, 0.131f);
    kinds.push_back(option);
    // Each of these products has a list key of its own, so each goes out as a page with one
    // record.
    FilePage(kKind1Key, {kinds[0]});
    FilePage(kKind2Key, {kinds[1]});
    FilePage(kKind3Key, {kinds[2]});
    // The block holds codes only, in the order of the mixed list. Gold's quote was already filed
    // with the currency list.
    std::vector<int32_t> codes;
    for (const Product& p : lists.mixed)
        codes.push_back(p.codeId);
    GetData()->ZiXuan().SetBlockCodes(GalleryBlockName(), codes);
    return lists;
}

void MoveGalleryPrices(const GalleryLists& lists)
{
    // Last goes from 2035.5 to 2037.8 here and from 1.08912 to 1.08871 below. The grid must have
    // been filled with the older prices first, or there is no move to show.
    PushQuote(Quote(lists.forex[0], 2027.4f, 2037.8f));  // raised
    PushQuote(Quote(lists.forex[2], 1.09348f, 1.08871f));  // lowered
}

std::vector<Product> BuildLongForexList(int count)
{
    std::vector<Product> products;
    std::vector<Record> records;
    for (int i = 0; i < count; ++i) {
        // Three characters make a code id.
        const QString code = QString::number(i, 36).toUpper().rightJustified(3, QLatin1Char('0'));
        const QString name = QStringLiteral("G") + code;
        Product p = MakeProduct(code, kForexKey, 5, name, name, name);
        products.push_back(p);
        // The gap to the previous close grows with the row: row 0 is unchanged, row 100 goes from
        // 1.10 to 1.11.
        records.push_back(Quote(p, 1.0f + i * 0.001f, 1.0f + i * 0.0011f));
    }
    SetDictionary(products);
    uint32_t id = 1;
    for (const Product& p : products)
        AddTradeProduct(p, id++);
    // Comes after the trade products, because FilePage publishes the trade side before it files
    // the quotes.
    FilePage(kForexKey, records);
    FilePage(kForexKey, records, 8);
    return products;
}

platform::LRESULT RecordingView::OnWindowMessage(const platform::WindowMessage& m)
{
    // Keeps the message and wParam only; lParam is dropped, and the sender always gets 0.
    messages.emplace_back(m.message, m.wParam);
    return 0;
}

GridView::GridView(QSize size) : m_view(std::make_unique<RecordingView>())
{
    // Lets show() run the normal layout and makes grab() possible without a window on the screen.
    m_view->setAttribute(Qt::WA_DontShowOnScreen);
    m_view->resize(size);
    m_manager.CreateGrid(m_view.get());
    m_manager.LoadStyle();
}

// Members are destroyed in reverse order, so the manager goes while the view it was given still
// exists.
GridView::~GridView() = default;

void GridView::SetUp(const ColumnList& columns, int count)
{
    m_manager.ResetGridTitle(columns);
    m_manager.CreateRows(count);
    m_manager.Grid()->setGeometry(QRect(QPoint(0, 0), m_view->size()));
    m_view->show();
    // Handles the events that showing the view has queued, so the grid is settled before the first
    // Refill or grab.
    QCoreApplication::processEvents();
}

int GridView::Refill(const PageTabInfo& tab, bool active)
{
    return m_manager.UpdateMarketDataEx(&tab, nullptr, active);
}

}  // namespace quote_fixture
