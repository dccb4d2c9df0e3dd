// The positions grid's rows: one per open position, newest on top, written
// from the trade store's record of the id in column 11 whenever the hub adds,
// changes or closes a position, and on every quote of its product or of the
// product that converts its profit.
#include "tradepanel/trade_panel_views.h"

#include "tradepanel/panel_row_cells.h"
#include "tradepanel/trade_panel.h"

#include "app/color/trade_panel_roles.h"
#include "app/config/config.h"
#include "app/config_blobs/config_steps.h"
#include "app/config/user_usage_habit.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "data/market_stores.h"
#include "data/server_clock.h"
#include "libs/controls/trade_window.h"
#include "shell/change_color.h"
#include "trade/hub/trade_result_texts.h"
#include "trade/store/trade_data.h"
#include "trade/store/trade_side_records.h"

#include <cmath>

namespace {

using namespace panel_cells;


bool IsBuy(const QMR7_CHICANG_INDENT& r) { return r.direction == 1; }

// A buy position closes at the sale price, a sell position at the buy price.
double CloseOf(const QMR7_CHICANG_INDENT& r, double buy, double sale) { return IsBuy(r) ? sale : buy; }

// The exponent is negated: 3 digits give 0.001, the smallest step a price can show. The stop
// columns use it as the floor a level must exceed to count as set.
double PowTen(int digits) { return std::pow(10.0, -digits); }

// Writes only a changed text, so the column fit measures only what changed.

QString NameAfterSlash(const std::string& code)
{
    // Without a slash lastIndexOf gives -1, so the cut starts at 0 and the whole code is kept;
    // "A/B" gives "B".
    const QString c = QString::fromStdString(code);
    return c.mid(c.lastIndexOf(QLatin1Char('/')) + 1);
}

// The caller has already turned the difference so that a positive one favours the position. A
// difference that is zero at the product's digits is neutral, and the user's colour mode picks the
// up and down colours.
COLORREF TrendColour(double difference, int digits)
{
    const int mode = GetUserUsageHabit()->m_nUpDownColorMode;
    if (IsPriceEqual(digits, difference, 0))
        return TradePanelColour(CLR_TRADE_PANEL_NEUTRAL);
    return difference > 0 ? GetColorManager()->GetUpColor(mode) : GetColorManager()->GetDownColor(mode);
}

// The quote dictionary's snapshot of a product: buy and sale; false when it has none.
bool SnapshotPrices(const CTradeData& td, const QString& name, double* buy, double* sale, bool insert,
                    const QString& idText)
{
    // Two steps: the name gives the quote code, the code gives the prices. When either fails,
    // `buy` and `sale` keep what the caller put there, so the result must be checked before they
    // are used. `insert` only selects the log wording.
    SymbolInfo entry;
    if (!td.LookupSymbolByName(name, entry)) {
        if (insert)
            WriteLog(2, "Indent: insert chicang list symbol(%s) GetOneStockInfo ERROR.", qPrintable(name));
        else
            WriteLog(2, "indent3: GetOneStockInfo error.code=%s", qPrintable(name));
        return false;
    }
    QuotePrices q;
    if (!td.LookupQuote(entry.codeId, q)) {
        if (insert)
            WriteLog(2, "Indent: insert chicang list dictinfo_id(%d) symbol(%s) GetOneMarket ERROR.", entry.codeId,
                     qPrintable(name));
        else
            WriteLog(2, "indent2: GetOneMarket error.id=%d", entry.codeId);
        return false;
    }
    (void)idText;
    *buy = q.bid;
    *sale = q.ask;
    return true;
}

}  // namespace

TradePanelViews::RowRules TradePanelViews::RulesOf(const std::string& code) const
{
    RowRules rules;
    ProductTradeStatus status;
    const CTradeData& td = Store();
    // Rules are looked up under the alias-mapped code. When none apply, the defaults of RowRules
    // are returned. A status that is not valid has its digits replaced by those found through the
    // quote code, if there are any, while its pips ratio stays.
    const std::string mapped = td.MapCodeAlias(code);
    if (ApplyProductRules(&status, nullptr, mapped)) {
        rules.digits = status.digits;
        rules.pipsRatio = status.pipsRatio;
        if (status.valid == 0) {
            const TradeProduct* p = td.GetProductByCode(mapped);
            ProductTradeStatus byQuote;
            if (p && td.GetTradeStatus(static_cast<int32_t>(p->quoteCodeId), &byQuote))
                rules.digits = byQuote.digits;
        }
    }
    return rules;
}

int TradePanelViews::PositionDigits(const std::string& code) const { return RulesOf(code).digits; }

void TradePanelViews::InsertChiCangList(const QMR7_CHICANG_INDENT& given)
{
    CtrlDll::CGridCtrl2* grid = PositionsGrid();
    if (!grid)
        return;
    CTradeData& td = Store();
    // The store's record wins over the one passed in, which serves only when the store does not
    // hold the id yet.
    const QMR7_CHICANG_INDENT* stored = td.FindPositionRow(given.idText);
    const QMR7_CHICANG_INDENT& rec = stored ? *stored : given;
    // Without a product there are no prices and no quote code to watch, so the position gets no
    // row.
    const TradeProduct* product = td.GetProductOfSymbol(QString::fromStdString(rec.code));
    if (!product)
        return;
    // The index must match the grid before it is asked whether the id is already listed.
    SyncPositionIndex();
    // The zeros passed below are requests, not values: row 0 has the row looked up by id, digits 0
    // has the rules worked out from the code.
    if (positions_.Contains(rec.idText)) {
        // A repeated add rewrites the row it has instead of listing it twice.
        UpdateChiCangList(rec, 0, 0, false);
        return;
    }
    const RowRules rules = RulesOf(rec.code);
    const int digits = rules.digits;

    // Row 1 is the top under the header. The index is told only after the grid has accepted the
    // row, since both must hold the same rows in the same order.
    const int row = grid->InsertRow(QString(), 1);
    if (row < 0)
        return;
    // The product key lets a quote of the product find this row, and the record's quote code lets
    // the converting quote find it. A quote code of 0 is not grouped.
    positions_.InsertTop(rec.idText, ProductKey(QString::fromStdString(rec.code)), rec.quoteCodeId);
    grid->SetItemText(row, kPositionIdColumn, rec.idText);
    bool numeric = false;
    // The item data is the id as a number, or 0 for an id that is not numeric; the cell text
    // remains the key that the store lookups use.
    const qlonglong id = rec.idText.toLongLong(&numeric);
    grid->SetItemData(row, kPositionIdColumn, numeric ? static_cast<platform::LPARAM>(id) : 0);
    StyleRow(grid, row, true);

    QString name = td.GetProductShowNameByLang(ProductNameLanguage(), rec.code);
    if (name.isEmpty())
        name = NameAfterSlash(rec.code);
    grid->SetItemText(row, 0, name);
    grid->SetItemText(row, 1, LoadTextRes(IsBuy(rec) ? kTextBuy : kTextSell));
    grid->SetItemText(row, 2, QString::number(rec.lots, 'f', 2));
    grid->SetItemText(row, 3, CPelmoraWnd::FormatPrice(rec.openPrice, digits));

    // The product's own prices come first. If either is missing, both are replaced from the quote
    // dictionary.
    double buy = product->bid, sale = product->ask;
    bool known = true;
    // IsZero also holds for NaN and infinity and for anything within 0.001 of zero, so a price of
    // 0.0005 goes to the snapshot as well.
    if (IsZero(buy) || IsZero(sale)) {
        WriteLog(1, "InsertChiCangList: 0buy=%.5f,sale=%.5f.", buy, sale);
        const std::string mapped = td.MapCodeAlias(rec.code);
        // Only a log entry: the snapshot is tried whether or not the code had an alias.
        if (mapped == rec.code)
            WriteLog(2, "Indent: insert chicang list NOT find symbol source(%s)", rec.code.c_str());
        known = SnapshotPrices(td, QString::fromStdString(mapped), &buy, &sale, true, rec.idText);
        if (!known)
            WriteLog(2, "InsertChiCangList: id(%s) can NOT find pingcang price.\n", qPrintable(rec.idText));
    }
    // Both sides must be usable before the close price is written; otherwise the cell of the new
    // row stays blank until a later update.
    if (known && !IsZero(buy) && !IsZero(sale)) {
        const QString text = CPelmoraWnd::FormatPrice(CloseOf(rec, buy, sale), digits);
        grid->SetItemText(row, 4, text);
        WriteLog(4, "Indent : insert chicnag str=%s", qPrintable(text));
    }
    if (known) {
        // A close price that is no number or nearly zero is passed on as 0, so that no NaN reaches
        // the colour comparison.
        const double close = IsZero(CloseOf(rec, buy, sale)) ? 0 : CloseOf(rec, buy, sale);
        ColourCloseCell(row, rec, close, digits);
    }
    WriteLog(4, "InsertChicangList: get close price str=%s", qPrintable(grid->GetItemText(row, 4)));

    grid->SetItemText(row, 8, MoneyText(rec.swap));
    grid->SetItemText(row, 9, MoneyText(rec.floatingProfit));
    grid->SetItemFgColour(row, 9, GetChangeColor(rec.floatingProfit));
    // A new row starts with blank stop cells, so a level that is not set needs no write here.
    // WriteStops, which works on existing rows, has to clear them.
    if (!IsZero(rec.stoploss))
        grid->SetItemText(row, 5, CPelmoraWnd::FormatPrice(rec.stoploss, digits));
    if (!IsZero(rec.takeprofit))
        grid->SetItemText(row, 6, CPelmoraWnd::FormatPrice(rec.takeprofit, digits));
    MarkStopLevelsNearPrice(row, rec);
    grid->SetItemText(row, 7, MoneyText(rec.commission));
    grid->SetItemText(row, 10, FormatDisplayTime(rec.openTime));

    FitColumns(grid);
    grid->update();
    if (panel_)
        panel_->UpdateTabCaptions();
    // The row must be in the index by now. If the watch list is stale, WatchRow leaves it alone,
    // and the call after it rebuilds the list from the index with this row in it.
    WatchRow(true, rec.idText, static_cast<int32_t>(product->quoteCodeId));
    UpdateWatchedProducts(0);
}

void TradePanelViews::ColourCloseCell(int row, const QMR7_CHICANG_INDENT& rec, double close, int digits)
{
    // Turned by direction so that a gain is positive: a sell opened at 1.2000 with a close of
    // 1.1950 gives 0.0050 and the up colour, a buy with the same prices gives -0.0050 and the down
    // colour.
    const double difference = IsBuy(rec) ? close - rec.openPrice : rec.openPrice - close;
    PositionsGrid()->SetItemFgColour(row, 4, TrendColour(difference, digits));
}

void TradePanelViews::MarkStopLevelsNearPrice(int row, const QMR7_CHICANG_INDENT& rec)
{
    // Colours only. Digits and pips ratio come from the product's symbol here, while WriteStops
    // takes them from the row rules.
    CtrlDll::CGridCtrl2* grid = PositionsGrid();
    const TradeProduct* product = Store().GetProductOfSymbol(QString::fromStdString(rec.code));
    if (!grid || !product || !product->symbol)
        return;
    const COLORREF stops = TradePanelColour(CLR_TRADE_PANEL_STOPS_TEXT);
    // Both cells get the normal colour first, so the tests below only have to mark the levels that
    // are near.
    grid->SetItemFgColour(row, 5, stops);
    grid->SetItemFgColour(row, 6, stops);
    const int digits = product->symbol->Digits;
    const int ratio = static_cast<int>(product->symbol->GetPipsRatio());
    // Without decimals no level is marked as near.
    if (digits == 0)
        return;
    // Nearness is measured from the price at which this position would close, not from its open
    // price.
    const double reference = CloseOf(rec, product->bid, product->ask);
    const double floor = PowTen(digits);
    if (rec.stoploss > floor && IsNearPrice(reference, rec.stoploss, digits, ratio))
        grid->SetItemFgColour(row, 5, kNearPriceColour);
    if (rec.takeprofit > floor && IsNearPrice(reference, rec.takeprofit, digits, ratio))
        grid->SetItemFgColour(row, 6, kNearPriceColour);
}

void TradePanelViews::WriteStops(int row, const QMR7_CHICANG_INDENT& rec, const TradeProduct* product,
                                 const RowRules& rules)
{
    CtrlDll::CGridCtrl2* grid = PositionsGrid();
    const COLORREF stops = TradePanelColour(CLR_TRADE_PANEL_STOPS_TEXT);
    // With 2 digits the floor is 0.01, so a level of 0.005 counts as not set and its cell is
    // cleared.
    const double floor = PowTen(rules.digits);
    // The near test needs a product with a symbol and a non-zero pips ratio. The reference of 0
    // used for a missing product is therefore never compared.
    const bool check = product && product->symbol && rules.pipsRatio != 0;
    const double reference = product ? CloseOf(rec, product->bid, product->ask) : 0;
    const double levels[2] = {rec.stoploss, rec.takeprofit};
    // Index 0 is the stop loss in column 5, index 1 the take profit in column 6. The colour starts
    // as normal in each pass, so a level that is no longer near loses its mark.
    for (int i = 0; i < 2; ++i) {
        const int col = 5 + i;
        COLORREF colour = stops;
        if (std::isfinite(levels[i]) && levels[i] > floor) {
            SetText(grid, row, col, CPelmoraWnd::FormatPrice(levels[i], rules.digits));
            if (check && IsNearPrice(reference, levels[i], rules.digits, rules.pipsRatio))
                colour = kNearPriceColour;
        } else {
            SetText(grid, row, col, QString());
        }
        grid->SetItemFgColour(row, col, colour);
    }
}

bool TradePanelViews::RemoveChiCangList(const QString& idText)
{
    CtrlDll::CGridCtrl2* grid = PositionsGrid();
    if (!grid)
        return false;
    // Anything below 1 is refused, which covers an id without a row and protects the header.
    const int row = PositionRow(idText);
    const bool removed = row >= 1 && grid->DeleteRow(row);
    // The index entry and the quote reference go only when the grid has really deleted the row;
    // dropping them earlier would leave a visible row that lookups cannot find.
    if (removed) {
        positions_.Remove(idText);
        grid->update();
        WriteLog(3, "RemoveChiCangList: indent_id=%s", qPrintable(idText));
        UnwatchRow(true, idText);
    }
    if (panel_)
        panel_->UpdateTabCaptions();
    // Runs even when nothing was deleted, so captions and pushed codes are brought up to date
    // either way.
    UpdateWatchedProducts(0);
    // One row left means only the header.
    if (grid->GetRowCount() <= 1)
        LeaveSummaryIfNoPositions();
    return removed;
}

void TradePanelViews::UpdateChiCangList(const QMR7_CHICANG_INDENT& record, int row, int digits, bool refreshPrice)
{
    // Digits of 0 ask for the product's own rules. Any other value overrides the digits alone, and
    // the pips ratio is still looked up.
    RowRules rules;
    if (digits == 0)
        rules = RulesOf(record.code);
    else
        rules.digits = digits, rules.pipsRatio = RulesOf(record.code).pipsRatio;
    UpdatePositionRow(record, row, rules, refreshPrice);
}

void TradePanelViews::UpdatePositionRow(const QMR7_CHICANG_INDENT& record, int row, const RowRules& rules,
                                        bool refreshPrice)
{
    CtrlDll::CGridCtrl2* grid = PositionsGrid();
    if (!grid)
        return;
    // Row 0 is the header and so is free to mean "find it by id". An id that is not listed ends
    // the call below.
    if (row == 0)
        row = PositionRow(record.idText);
    if (row < 1)
        return;
    CTradeData& td = Store();
    // As on insert, the store's record replaces the caller's, so an outdated copy cannot overwrite
    // the row.
    const QMR7_CHICANG_INDENT* stored = td.FindPositionRow(record.idText);
    const QMR7_CHICANG_INDENT& rec = stored ? *stored : record;
    const int digits = rules.digits;
    const TradeProduct* product = td.GetProductOfSymbol(QString::fromStdString(rec.code));

    // Without this flag the text of column 4 is left as it is; only its colour and the other cells
    // are renewed.
    if (refreshPrice) {
        // A missing product starts with both prices at 0 and so goes straight to the snapshot.
        double buy = product ? product->bid : 0, sale = product ? product->ask : 0;
        bool known = true;
        if (IsZero(buy) || IsZero(sale)) {
            WriteLog(1, "UpdateChiCangList: 0buy=%.5f,sale=%.5f.", buy, sale);
            QString name = QString::fromStdString(td.MapCodeAlias(rec.code));
            if (name.isEmpty())
                name = NameAfterSlash(rec.code);
            known = SnapshotPrices(td, name, &buy, &sale, false, rec.idText);
            if (!known)
                WriteLog(2, "indent4: ERROR bOK.");
        }
        if (known) {
            // This test works at the product's digits, unlike IsZero above. If either side fails
            // it, the cell keeps its last close price instead of showing zero.
            if (IsPriceEqual(digits, buy, 0) || IsPriceEqual(digits, sale, 0) || !std::isfinite(buy) ||
                !std::isfinite(sale)) {
                WriteLog(2, "update chicang: more than one price is ZEOR. buy_price=%.5f, sale_price=%.5f, scale=%d",
                         buy, sale, digits);
            } else {
                const QString text = CPelmoraWnd::FormatPrice(CloseOf(rec, buy, sale), digits);
                SetText(grid, row, 4, text);
                WriteLog(2, "update chicang:buy_price=%.5f, sale_price=%.5f, close_pirce=%s", buy, sale,
                         qPrintable(text));
            }
        }
    }

    // The colour is worked out from the product's prices even when the text came from the
    // snapshot. `close` stays 0 unless both sides are present.
    double close = 0;
    if (product && !IsPriceEqual(digits, product->bid, 0) && !IsPriceEqual(digits, product->ask, 0))
        close = CloseOf(rec, product->bid, product->ask);
    // With at most one decimal the colour follows the sign of the floating profit instead of the
    // price difference.
    if (digits <= 1)
        grid->SetItemFgColour(row, 4, GetChangeColor(rec.floatingProfit));
    else
        ColourCloseCell(row, rec, close, digits);

    SetText(grid, row, 2, QString::number(rec.lots, 'f', 2));
    SetText(grid, row, 8, MoneyText(rec.swap));
    SetText(grid, row, 9, MoneyText(rec.floatingProfit));
    grid->SetItemFgColour(row, 9, GetChangeColor(rec.floatingProfit));
    SetText(grid, row, 7, MoneyText(rec.commission));
    WriteStops(row, rec, product, rules);

    FitColumns(grid);
    grid->RedrawRow(row);
}

void TradePanelViews::UpdateMarketChiCangList(const ProductQuote& quote, const QMR7_CHICANG_INDENT& record, int row)
{
    // Finds the rules for a single row. OnMarketData calls UpdateMarketPositionRow directly, to
    // look them up once for all rows of a product.
    UpdateMarketPositionRow(quote, record, row, RulesOf(record.code));
}

void TradePanelViews::UpdateMarketPositionRow(const ProductQuote& quote, const QMR7_CHICANG_INDENT& rec, int row,
                                              const RowRules& rules)
{
    // The grid is not checked here: the caller must have one, and `row` must be a listed row.
    CtrlDll::CGridCtrl2* grid = PositionsGrid();
    const double current = CloseOf(rec, quote.bid, quote.ask);
    // The open price is read back from its cell, so the difference is taken from the price as
    // displayed.
    const double open = grid->GetItemText(row, 3).toDouble();
    const double difference = IsBuy(rec) ? current - open : open - current;
    const int digits = rules.digits;
    // A quote without a usable close price leaves column 4 untouched here and has
    // UpdatePositionRow look for one instead.
    const bool missing = !std::isfinite(current) || IsPriceEqual(digits, current, 0);
    if (!missing) {
        grid->SetItemFgColour(row, 4, TrendColour(difference, digits));
        const QString text = CPelmoraWnd::FormatPrice(current, digits);
        SetText(grid, row, 4, text);
        if (GetLogLevel() >= 4)
            WriteLog(4, "update MarketChicangList:curprice=%.5f, close_pirce=%s", current, qPrintable(text));
        grid->RedrawCell(row, 4);
    }
    SetText(grid, row, 3, CPelmoraWnd::FormatPrice(rec.openPrice, digits));
    grid->RedrawCell(row, 3);
    // With a good quote `missing` is false and the text just written to column 4 stays; its colour
    // is set once more in there.
    UpdatePositionRow(rec, row, rules, missing);
}

void TradePanelViews::UpdateChiCangProfitText(const QMR7_CHICANG_INDENT& rec, int row)
{
    // For rows whose product did not move but whose converting quote did: the profit in column 9
    // is rewritten and the prices are left alone.
    CtrlDll::CGridCtrl2* grid = PositionsGrid();
    if (!grid || row < 1)
        return;
    SetText(grid, row, 9, MoneyText(rec.floatingProfit));
    grid->RedrawCell(row, 9);
}

void TradePanelViews::OnMarketData(const ProductQuote* quote, int32_t codeId, const std::string& code)
{
    CtrlDll::CGridCtrl2* grid = PositionsGrid();
    if (!quote || !grid)
        return;
    // RowOf is only right while the index matches the grid, so the sync comes before any lookup.
    SyncPositionIndex();
    CTradeData& td = Store();
    // Drawing is off for the whole batch and must come back on below, so do not return in between.
    grid->SetRedraw(false, false);
    // A reference into the index, used by both loops; nothing in them may add or remove positions.
    const std::unordered_set<QString>& own = positions_.KeysOfProduct(code);
    // The rows of one product share its rules: found once per quote.
    RowRules rules;
    bool haveRules = false;
    for (const QString& key : own) {
        const QMR7_CHICANG_INDENT* rec = td.FindPositionRow(key);
        if (!rec)
            continue;  // closed: its removal is on its way
        if (!haveRules) {
            rules = RulesOf(rec->code);
            haveRules = true;
        }
        UpdateMarketPositionRow(*quote, *rec, positions_.RowOf(key), rules);
    }
    // Only positive ids are looked up: 0 is never grouped, and a negative one would turn into a
    // large unsigned number.
    if (codeId > 0) {
        for (const QString& key : positions_.KeysOfConversion(static_cast<uint32_t>(codeId))) {
            // A row of the quoted product has just been rewritten in full, profit included.
            if (own.count(key))
                continue;
            if (const QMR7_CHICANG_INDENT* rec = td.FindPositionRow(key))
                UpdateChiCangProfitText(*rec, positions_.RowOf(key));
        }
    }
    FitColumns(grid);
    grid->SetRedraw(true, true);
    // The same quote then goes on to the pending orders, whether or not any position row matched
    // it.
    UpdateMarketOrderList(code);
}
