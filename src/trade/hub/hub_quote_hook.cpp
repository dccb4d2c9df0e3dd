// The hub's quote hook: quotes of the market-data stores become the trade
// products' prices, the positions' profits and margins, and the quotes the
// order windows and the trade panel show.
#include "trade/hub/session_hub.h"
#include "trade/store/trade_data.h"

#include "app/log/log_writer.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "platform/notice_codes.h"

#include <vector>

namespace {

// Treats anything closer to zero than 0.001 as no price: 0.0005 does not count, while 0.001 and
// -0.5 do.
bool HasPrice(double v) { return !(v > -0.001 && v < 0.001); }

bool GetSnapshot(int32_t codeId, MarketInfo& out)
{
    return GetData()->MarketData().GetOneMarket(codeId, out);
}

// Besides copying the prices, this sets quoteReceived, which makes FirstQuotes pass over the
// product from then on.
void SetPrices(TradeProduct& p, const MarketInfo& m)
{
    p.bid = m.F(quote_record::kBuy);
    p.ask = m.F(quote_record::kSell);
    p.last = m.F(quote_record::kLast);
    p.quoteReceived = true;
}

// The product name stays empty while the product has no symbol attached.
ProductQuote MakeProductQuote(const TradeProduct& p, const MarketInfo& m)
{
    ProductQuote q;
    if (p.symbol)
        q.product = p.symbol->Name.toStdString();
    q.last = m.F(quote_record::kLast);
    q.bid = m.F(quote_record::kBuy);
    q.ask = m.F(quote_record::kSell);
    q.high = m.F(quote_record::kHigh);
    q.low = m.F(quote_record::kLow);
    q.time = m.U32(quote_record::kTime);
    return q;
}

// Products in the code map's order; the objects are shared, the list is a
// copy so the windows' callbacks may change the store during a walk.
std::vector<TradeProduct*> ProductsInCodeOrder(const CTradeData& td)
{
    // The pointers are borrowed from the store's map and are good only while the store keeps those
    // products.
    std::vector<TradeProduct*> out;
    out.reserve(td.ProductsByCode().size());
    for (const auto& [code, p] : td.ProductsByCode())
        out.push_back(p.get());
    return out;
}

}  // namespace

void CPelmoraDlg::ObserveMarketStores()
{
    CData* data = GetData();
    data->AddObserver(this);
    data->Dict().AddObserver(this);
    data->MarketData().AddObserver(this);
    GetState()->AddObserver(this);
}

void CPelmoraDlg::OnDataUpdate(int code, int64_t lParam)
{
    namespace n = platform::notice;
    // Only the low byte selects the notice; higher bits of the code are ignored.
    switch (code & 0xFF) {
    case n::QuoteChanged:
        // Here lParam carries the code id of the changed quote, with 0 standing for all products.
        UpdateProductQuotes(static_cast<int32_t>(lParam));
        return;
    case n::QuotePageStored:
        FirstQuotes();
        return;
    case n::ServerStateChanged:
    case n::TradeLoginChanged:
        views_->UpdateAccountInfo();
        views_->RepaintPanel();
        return;
    case n::DictionaryRebuilt:
        WriteLog(1, "recv DMP_DICT.");
        // Prices and position rows are brought up to date before the flag is set and the windows
        // hear of the dictionary.
        FirstReqTick();
        tradeData_->SetDictionaryReceived(true);
        views_->NotifyMiniModeDictionary();
        views_->RefreshProductNames();
        return;
    case n::TimesRedraw:
        views_->RedrawTimes();
        return;
    default:
        return;
    }
}

// Passes one quote on to the positions and then the windows. Callers run SetPrices on p first, and
// the positions are recalculated before the summary rows are refreshed.
void CPelmoraDlg::SendProductQuote(TradeProduct& p, const MarketInfo& m, int32_t codeId)
{
    RecalcPositionsOnQuote(&p, p.quoteCodeId);
    const ProductQuote q = MakeProductQuote(p, m);
    views_->OrderDialogMarketData(q);
    views_->CloseDialogMarketData(q);
    views_->PanelMarketData(q, codeId, p.source);
    views_->UpdateSummaryRows(0, p.source);
    views_->StopsDialogMarketData(q);
}

// Handles one code or, for 0, every product. A single code is matched through the product's
// source; without a match the list stays empty and only the account views are refreshed.
void CPelmoraDlg::UpdateProductQuotes(int32_t codeId)
{
    std::vector<TradeProduct*> products;
    if (codeId != 0) {
        if (TradeProduct* p = tradeData_->FindProductBySource(CodeIdToString(codeId).toStdString()))
            products.push_back(p);
    } else {
        products = ProductsInCodeOrder(*tradeData_);
    }
    bool anyQuote = false;
    for (TradeProduct* p : products) {
        // In a full walk each product is looked up under the code id stored with it earlier.
        const int32_t id = codeId != 0 ? codeId : static_cast<int32_t>(p->quoteCodeId);
        MarketInfo m;
        if (!GetSnapshot(id, m))
            continue;
        anyQuote = true;
        SetPrices(*p, m);
        // Stored before SendProductQuote, which hands p.quoteCodeId to the position recalculation;
        // later full walks look the product up by it too.
        if (codeId != 0)
            tradeData_->SetProductQuoteCodeId(p, static_cast<uint32_t>(codeId));
        SendProductQuote(*p, m, id);
    }
    // An unoffered product still refreshes the account; an offered one
    // without a quote changes nothing.
    if (codeId != 0 && !products.empty() && !anyQuote)
        return;
    // These account-wide views are refreshed once after the loop, not once per product.
    views_->UpdateAccountDialog();
    views_->UpdateAccountInfo();
    views_->RepaintPanel();
}

// Runs on each stored quote page and serves the products still without a quote: those found in the
// snapshots are priced and shown, the others are collected for a request.
void CPelmoraDlg::FirstQuotes()
{
    std::vector<int32_t> missing;  // asked for in one request after the walk
    for (TradeProduct* p : ProductsInCodeOrder(*tradeData_)) {
        if (p->quoteReceived)
            continue;
        const int32_t codeId = CodeIdFromString(QString::fromStdString(p->source));
        SymbolInfo entry;
        // A product whose source is not in the dictionary is skipped without being marked as
        // requested, so a later page can still try it.
        if (!GetData()->Dict().GetSymbolInfo(codeId, entry))
            continue;
        MarketInfo m;
        if (GetSnapshot(codeId, m)) {
            SetPrices(*p, m);
            SendProductQuote(*p, m, codeId);
            continue;
        }
        // The flag limits a product to one request from here. If its quote is missing on two pages
        // in a row, the first page requests it and the second only logs.
        if (!p->quoteRequested) {
            p->quoteRequested = true;
            missing.push_back(codeId);
        }
        WriteLog(2, "OnDataUpdate: get one market error codeid=%d", static_cast<int>(p->quoteCodeId));
    }
    GetData()->MarketData().RequestWholeQuotes(missing);
}

// Works in a fixed order: fill missing prices, rebuild the loaded row lists, recalculate and show
// each product, then sum the totals and attach rows to products. The first pass looks quotes up by
// the product's code, the later one by its source.
void CPelmoraDlg::FirstReqTick()
{
    const std::vector<TradeProduct*> products = ProductsInCodeOrder(*tradeData_);
    for (TradeProduct* p : products) {
        // Both sides must be present to skip the lookup; a product with a bid but no ask is looked
        // up again.
        if (HasPrice(p->bid) && HasPrice(p->ask))
            continue;
        int32_t codeId = 0;
        MarketInfo m;
        if (!LookupQuoteCodeId(p->code.toStdString(), &codeId) || !GetSnapshot(codeId, m))
            continue;
        WriteLog(1, "FirstReqTick: 1buy=%.5f,sale=%.5f,cur=%.5f", m.F(quote_record::kBuy), m.F(quote_record::kSell),
                 m.F(quote_record::kLast));
        tradeData_->SetProductQuoteCodeId(p, static_cast<uint32_t>(m.codeId));
        SetPrices(*p, m);
    }

    // Each list is refilled only if its download has finished, and only now that the pass above
    // has supplied prices.
    if (download_.positionsLoaded)
        FillPositionRows();
    if (download_.ordersLoaded)
        FillOrderRows();
    if (download_.dealsLoaded)
        FillDealRows();

    for (TradeProduct* p : products) {
        // This comes before the quote lookup, so products without a snapshot still get their
        // positions and summary rows updated.
        RecalcProductPositions(p, nullptr, true, false);
        views_->UpdateSummaryRows(0, p->source);
        int32_t codeId = 0;
        MarketInfo m;
        if (!LookupQuoteCodeId(p->source, &codeId) || !GetSnapshot(codeId, m))
            continue;
        WriteLog(1, "FirstReqTick: 2buy=%.5f,sale=%.5f,cur=%.5f", m.F(quote_record::kBuy), m.F(quote_record::kSell),
                 m.F(quote_record::kLast));
        SetPrices(*p, m);
        tradeData_->SetProductQuoteCodeId(p, static_cast<uint32_t>(m.codeId));
        const ProductQuote q = MakeProductQuote(*p, m);
        views_->OrderDialogMarketData(q);
        views_->CloseDialogMarketData(q);
        views_->PanelMarketData(q, m.codeId, p->source);
        views_->UpdateAccountInfo();
        views_->RepaintPanel();
        views_->UpdateAccountDialog();
        views_->StopsDialogMarketData(q);
    }

    // Margins and totals from scratch, with the one margin rule the
    // position handlers use, so the totals do not jump here.
    double profit = 0;
    double margin = 0;
    std::vector<QMR7_CHICANG_INDENT*> rows;
    for (const auto& [id, row] : tradeData_->PositionRows())
        rows.push_back(row.get());
    for (QMR7_CHICANG_INDENT* row : rows) {
        profit += row->netProfit;
        // A row without a product symbol counts towards the profit but not the margin. With
        // profits 10 and -4 and margins 50 and 20, where the second row has no symbol, the totals
        // are 6 and 50.
        if (!row->product || !row->product->symbol)
            continue;
        row->margin = CalcPositionMargin(*row);
        margin += row->margin;
    }
    tradeData_->m_openProfitTotal = profit;
    tradeData_->m_openMarginTotal = margin;

    LinkPositionRowsToProducts();
}

// Attaches position rows to their products in both directions, the row's product pointer and the
// product's row list. It can be repeated without creating duplicates.
void CPelmoraDlg::LinkPositionRowsToProducts()
{
    std::vector<QMR7_CHICANG_INDENT*> rows;
    for (const auto& [id, row] : tradeData_->PositionRows())
        rows.push_back(row.get());
    for (QMR7_CHICANG_INDENT* row : rows) {
        // The row's code goes through the alias mapping first, since the product may be listed
        // under another code; rows with no product are left as they are.
        TradeProduct* p = tradeData_->GetProductByCode(tradeData_->MapCodeAlias(row->code));
        if (!p)
            continue;
        // A row belongs to one product; one already attached elsewhere stays there.
        if (row->product && row->product != p)
            continue;
        row->product = p;
        // The row may already be in the list from an earlier run, and a second entry would make it
        // appear twice to code walking positionRows.
        if (std::find(p->positionRows.begin(), p->positionRows.end(), row) == p->positionRows.end())
            p->positionRows.push_back(row);
        views_->UpdateSummaryRows(0, p->name);
    }
}
