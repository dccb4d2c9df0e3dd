/*
 * Copies the dealer's records field by field into the structures of the wire protocol, and turns a
 * terminal's order message back into a dealer request. The functions keep no state: each builds a
 * new value from its arguments. The account, position, order and deal forms carry over figures
 * already worked out by the caller. The product functions also derive a few values, such as record
 * ids and the interest type.
 */
#include "server/wire_records.h"

namespace dealer {
namespace {

// fromStdString reads UTF-8, and the toStdString calls in OrderRequestFromWire write UTF-8, so
// symbols and comments keep their characters in both directions.
QString Text(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

QMR7_DATA_ORDER ToWire(const DealerOrder& o)
{
    QMR7_DATA_ORDER w;
    w.id = o.id;
    w.carried16 = o.id;  // the order's second number: the same
    w.Comment = Text(o.comment);
    w.accountid = o.accountId;
    w.pos = o.positionId;
    w.dir = o.dir;
    w.type = o.type;
    w.status = o.status;
    w.symbol = Text(o.symbol);
    w.volume = o.volume;
    w.price = o.price;
    w.stoploss = o.stopLoss;
    w.takeprofit = o.takeProfit;
    w.orderTime = o.time;
    w.cancelTime = o.cancelTime;
    w.range = o.range;
    w.requestId = o.requestId;
    return w;
}

_st_Data2_Pos ToWire(const DealerPosition& p)
{
    _st_Data2_Pos w;
    w.posid = p.id;
    w.dr = p.dir;
    w.Status = p.status;
    w.volume = p.volume;
    w.symbol = Text(p.symbol);
    w.price = p.openPrice;
    w.time = p.openTime;
    w.close_time = p.closeTime;
    w.stoploss = p.stopLoss;
    w.takeprofit = p.takeProfit;
    w.swap = p.swap;
    w.Comment = Text(p.comment);
    w.stopsChangeTime = p.stopsTime;
    return w;
}

QMR7_DATA_DEAL ToWire(const DealerDeal& d)
{
    QMR7_DATA_DEAL w;
    w.id = d.id;
    w.posid = d.positionId;
    w.orderId = d.orderId;
    w.dr = d.dir;
    w.Status = d.status;
    w.Reason = d.reason;
    w.Symbol = Text(d.symbol);
    w.volume = d.volume;
    w.price = d.price;
    w.time = d.time;
    w.Profit = d.profit;
    w.Swap = d.swap;
    w.Commission = d.commission;
    // ASrc and ADst carry the account's balance before and after this deal.
    w.ASrc = d.balanceBefore;
    w.ADst = d.balanceAfter;
    w.Comment = Text(d.comment);
    return w;
}

// Takes identity, balance and credit from the nested account, but equity, margin, free margin and
// level from the state around it. Nothing is calculated here, so those figures must be current
// before the call.
QMR7_ACCOUNT_INFO ToWire(const DealerAccountState& s)
{
    QMR7_ACCOUNT_INFO w;
    w.AccID = s.account.id;
    w.UserID = s.account.userId;
    w.GroupID = s.account.groupId;
    w.Enable = s.account.enabled ? 1 : 0;
    w.closeOnly = s.account.closeOnly ? 1 : 0;
    w.Balance = s.account.balance;
    w.Credit = s.account.credit;
    w.Equity = s.equity;
    w.Margin = s.margin;
    w.freeMargin = s.freeMargin;
    w.marginLevel = s.marginLevel;
    w.SetWarningAmount(s.warningAmount);
    w.SetStopOutAmount(s.stopOutAmount);
    // Status repeats Enable: both follow account.enabled, and a change to one source must be made
    // to the other.
    w.Status = s.account.enabled ? 1 : 0;
    w.lastDealId = s.account.lastDealId;
    w.name = Text(s.account.name);
    return w;
}

// The same account state in the login form. Unlike the ToWire overload it fills in neither the
// name nor the warning and stop-out amounts.
CItemAccout ToLoginItem(const DealerAccountState& s)
{
    CItemAccout a;
    a.id = s.account.id;
    a.userId = s.account.userId;
    a.groupId = s.account.groupId;
    a.enable = s.account.enabled ? 1 : 0;
    a.closeOnly = s.account.closeOnly;
    a.balance = s.account.balance;
    a.credit = s.account.credit;
    a.equity = s.equity;
    a.margin = s.margin;
    a.freeMargin = s.freeMargin;
    a.marginLevel = s.marginLevel;
    a.status = s.account.enabled ? 1 : 0;
    a.lastDealId = s.account.lastDealId;
    return a;
}

QMR7_GROUP_INFO GroupToWire(const GroupInfo& g)
{
    QMR7_GROUP_INFO w;
    w.id = g.id;
    w.Name = Text(g.name);
    w.Currency = Text(g.currency);
    w.marginMode = g.marginMode;
    w.Company = Text(g.company);
    return w;
}

// Describes a product as one group sees it: the group gives Groupid and CompanyId, the product
// everything else, so a product sent to two groups needs two calls.
QMR7_DATA_SYMBOL SymbolToWire(const Product& p, const GroupInfo& g)
{
    QMR7_DATA_SYMBOL w;
    w.id = p.id;
    w.Groupid = g.id;
    // Name and Source both take the market name; the product's code goes out separately, in
    // DipName.
    w.Name = Text(p.market);
    w.Source = Text(p.market);
    w.Enable = 1;
    w.Digits = p.digits;
    w.ContractSize = p.contractSize;
    // The quotes carry the spread already; a terminal adds the symbol's spread
    // values on top of the market feed's prices, so they stay 0 here.
    w.spread = 0;
    w.spread2 = 0;
    w.CompanyId = g.companyId;
    w.marginInitial = p.marginInit;
    w.marginMaintenance = p.marginMaint;
    w.marginStopOut = p.marginStopOut;
    // The three values are positional: initial, maintenance, stop-out. The special set repeats the
    // ordinary margins, while the holiday set has its own.
    w.specialMargin = {p.marginInit, p.marginMaint, p.marginStopOut};
    w.holidayMargin = {p.holidayInit, p.holidayMaint, p.holidayStopOut};
    w.minVolume = p.minVolume;
    w.volumeStep = p.volumeStep;
    w.maxVolume = p.maxVolume;
    for (double lots : p.lots) w.lotChoices.push_back({lots});
    w.MlVolume = p.minVolume;
    w.StopLevel = p.stopLevel;
    w.MaxStopL = p.maxStop;
    w.PipsRatio = p.pipsRatio;
    w.buyInterest = p.swapBuy;
    w.sellInterest = p.swapSell;
    // One non-zero side is enough: swapBuy -2.5 with swapSell 0 gives 1, and both at 0 give 0.
    w.interestType = (p.swapBuy != 0 || p.swapSell != 0) ? 1 : 0;
    w.tripleInterestDay = p.tripleSwapWeekday;
    w.strBaseCurrency_ = Text(p.baseCurrency);
    w.strProfitCurrency_ = Text(p.profitCurrency);
    w.uTradeState = p.tradeState;
    w.starttime = p.startTime;
    w.endtime = p.endTime;
    w.uRange_ = p.range;
    w.type = p.symbolType;
    w.DipName = Text(p.code);
    return w;
}

std::vector<QMR7_TRADETIME_INFO> SessionsToWire(const Product& p)
{
    std::vector<QMR7_TRADETIME_INFO> out;
    uint32_t n = 0;
    for (const TradingSession& s : p.sessions) {
        QMR7_TRADETIME_INFO w;
        // Ids count from 1 within the product: product 12 gets 1201, 1202 and so on. They stay
        // distinct between products up to 100 sessions each, as the hundredth is 1300 and product
        // 13 starts at 1301.
        w.ID = p.id * 100 + ++n;
        w.SymbolID = p.id;
        w.weekday = s.weekday;
        w.startMinute = s.startMinute;
        w.endMinute = s.endMinute;
        w.Enable = 1;
        out.push_back(w);
    }
    return out;
}

std::vector<QMR7_SYMBOL_MARGIN_LEVEL> MarginLevelsToWire(const Product& p)
{
    std::vector<QMR7_SYMBOL_MARGIN_LEVEL> out;
    uint32_t n = 0;
    for (const MarginTier& t : p.tiers) {
        QMR7_SYMBOL_MARGIN_LEVEL w;
        // Numbered like the sessions, so product 12's first tier is 1201 too; the record type has
        // to tell the two apart.
        w.uID = p.id * 100 + ++n;
        w.symbolid = p.id;
        w.RangeMin = t.rangeMin;
        w.rangeMax = t.rangeMax;
        w.MarginInit = t.marginInit;
        w.MarginMaint = t.marginMaint;
        w.status = 1;
        out.push_back(w);
    }
    return out;
}

QMR7_HOLIDAY_INFO HolidayToWire(const Holiday& h)
{
    QMR7_HOLIDAY_INFO w;
    w.ID = h.id;
    w.FromTime = h.from;
    w.ToTime = h.to;
    w.Enable = 1;
    w.name = Text(h.name);
    return w;
}

OrderRequest OrderRequestFromWire(const QMR7_DATA_ORDER& o, uint32_t accountId, uint32_t requestId)
{
    OrderRequest r;
    r.accountId = accountId;
    // A non-zero id from the caller wins. With 0 the message's own id is used, so 0 and a message
    // id of 7 give 7.
    r.requestId = requestId ? requestId : o.requestId;
    r.type = o.type;
    r.dir = o.dir;
    r.symbol = o.symbol.toStdString();
    r.volume = o.volume;
    r.price = o.price;
    r.stopLoss = o.stoploss;
    r.takeProfit = o.takeprofit;
    // Prices and points are both copied whatever the flag says; any non-zero usedip sets it.
    r.stopsInPoints = o.usedip != 0;
    r.lossPoints = o.losspoint;
    r.winPoints = o.winpoint;
    r.range = o.range;
    r.positionId = o.pos;
    r.comment = o.Comment.toStdString();
    return r;
}

}  // namespace dealer
