/*
 * Shows quotes out of the terminal's quote store, either as they change (watch) or as one sorted
 * page of a classification (page). Both run inside an open StoreSession and follow the same
 * pattern: a request with a fresh id goes out, then StoreSession::RunUntil waits while the store
 * is read again without one. Watch learns of changes through a NoticeLog, fed by a timer that
 * makes the store post them; Page simply polls until enough rows are valid. Both format a product
 * through QuoteLine.
 */
#include "tools/trader-probe/probe_quotes.h"

#include <QDateTime>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "data/market_data_interface.h"
#include "data/quote_store.h"
#include "platform/notice_codes.h"
#include "tools/trader-probe/probe_store_session.h"

namespace probe {

namespace {

// A COLUMN equal to this makes Page add a closing line that names the sort direction.
constexpr int kSpreadColumn = 21;

QString Price(float v, int digits)
{
    // Empty and non-finite values print as a dash. Decimals are held to 0 to 8, so digits of 12
    // prints 8.
    if (quote_record::IsEmptyValue(v) || !std::isfinite(v))
        return QStringLiteral("-");
    return QString::number(static_cast<double>(v), 'f', std::clamp(digits, 0, 8));
}

QString QuoteLine(const MarketInfo& m, int digits)
{
    using namespace quote_record;
    // The record's buy price is what a buyer pays (the ask); its sell price
    // what a seller gets (the bid).
    const float bid = m.F(kSell), ask = m.F(kBuy);
    // Bid 1.1000 and ask 1.1003 at 4 digits give 0.0003; with one side empty the difference would
    // mean nothing, hence the dash.
    const bool both = !IsEmptyValue(bid) && !IsEmptyValue(ask);
    return QStringLiteral("code=%1 last=%2 bid=%3 ask=%4 spread=%5 change=%6")
        .arg(m.code, Price(m.F(kLast), digits), Price(bid, digits), Price(ask, digits),
             both ? Price(ask - bid, digits) : QStringLiteral("-"), Price(m.F(kChange), digits));
}

int Watch(const QStringList& codes, int count)
{
    std::set<int32_t> ids;
    std::map<int32_t, int> digits;
    // All codes are looked up before the observer is added, so an unknown one can return without
    // taking it off again. A code given twice is kept once in the set.
    for (const QString& text : codes) {
        SymbolInfo s;
        if (!FindProduct(text, s))
            return Fail(QStringLiteral("no product %1 in the dictionary").arg(text));
        ids.insert(s.codeId);
        digits[s.codeId] = s.digits;
    }
    CMarketData& store = GetData()->MarketData();
    NoticeLog log;
    store.AddObserver(&log);
    for (const int32_t id : ids) {
        GetDataInterface()->SubscribeCode(id);
        RequestIds request{0, 0, QuoteRequestCounter::Next()};
        MarketInfo scratch;
        store.GetOneMarket(id, scratch, &request, true);  // the whole quote once
    }
    GetDataInterface()->SendPushCodes(false);

    // The main frame's flush: changed quotes reach the windows twice a second.
    QTimer flush;
    QObject::connect(&flush, &QTimer::timeout, [&store] { store.PostChangedMarkets(); });
    flush.start(500);
    int printed = 0;
    StoreSession::RunUntil(
        [&] {
            for (const NoticeLog::Notice& n : log.Take()) {
                if (count > 0 && printed >= count)
                    break;  // one flush may report several products
                const auto id = static_cast<int32_t>(n.lParam);
                if (n.code != platform::notice::QuoteChanged || !ids.count(id))
                    continue;
                MarketInfo m;
                // No request ids go in here, unlike the first read above: the changed quote is
                // already in the store.
                if (!store.GetOneMarket(id, m))
                    continue;
                PrintLine(QDateTime::currentDateTimeUtc().toString(QStringLiteral("HH:mm:ss.zzz ")) +
                          QuoteLine(m, digits[id]));
                ++printed;
            }
            // With count 0 this is never true, so the wait gets the largest int as its limit.
            return count > 0 && printed >= count;
        },
        count > 0 ? 120000 : INT32_MAX);
    store.RemoveObserver(&log);
    return count > 0 && printed < count ? Fail(QStringLiteral("only %1 changes").arg(printed)) : 0;
}

int Page(const QStringList& args, int start, int count)
{
    int64_t key = 0, column = 0, order = 0;
    if (!ParseNumber(args[1], key) || key <= 0 || key > 0xFFFFFF || !ParseNumber(args[2], column) || column < 0 ||
        column > 0xFFFF || !ParseNumber(args[3], order) || order < 0 || order > 0xFFFF)
        return Fail(QStringLiteral("usage: page KEY COLUMN ORDER [--start N] [--count N] "
                                   "(KEY as 0x80301, ORDER 1 ascending)"));
    const auto listKey = static_cast<uint32_t>(key);
    const int total = GetData()->FenLei().GetCount(listKey);
    if (total <= 0)
        return Fail(QStringLiteral("classification 0x%1 holds no product").arg(listKey, 0, 16));
    if (start >= total)
        return Fail(QStringLiteral("--start %1 lies past the %2 products of the list").arg(start).arg(total));
    // A page never asks for more than the list still has: 50 products, start 40 and count 20 give
    // at most 10 rows. Otherwise filled below could not reach its goal.
    const int rows = std::min({count > 0 ? count : total, total - start, MarketInfoPage::kCapacity});
    CMarketData& store = GetData()->MarketData();
    auto page = std::make_unique<MarketInfoPage>();
    RequestIds request{0, 0, QuoteRequestCounter::Next()};
    const auto read = [&](RequestIds* ids) {
        store.GetFenLeiMarkets(listKey, static_cast<int>(column), static_cast<int>(order), start, rows, *page, ids,
                               ids != nullptr);
    };
    // The one read that carries a request; filled polls with null, so waiting does not send the
    // request over and over.
    read(&request);
    const auto filled = [&] {
        read(nullptr);
        int valid = 0;
        for (int i = 0; i < page->count; ++i)
            valid += page->items[static_cast<size_t>(i)].valid;
        return valid >= rows;
    };
    // A dealer sorting a long list by a price for the first time works out
    // every product's day first: give it time, generously, as a checked
    // (sanitized) dealer on a busy machine takes several times as long. The
    // wait ends as soon as the page fills.
    if (!StoreSession::RunUntil(filled, 300000))
        return Fail(QStringLiteral("the page did not fill"));
    for (int i = 0; i < page->count; ++i) {
        const MarketInfo& m = page->items[static_cast<size_t>(i)];
        if (!m.valid)
            continue;
        SymbolInfo s;
        GetData()->Dict().GetSymbolInfo(m.codeId, s);
        PrintLine(QStringLiteral("%1 %2").arg(m.listPosition).arg(QuoteLine(m, s.digits)));
    }
    if (column == kSpreadColumn)
        PrintLine(QStringLiteral("sorted by spread, %1").arg(order == 1 ? "ascending" : "descending"));
    return 0;
}

}  // namespace

bool IsQuoteStoreCommand(const QString& command)
{
    return command == QLatin1String("watch") || command == QLatin1String("page");
}

int RunQuoteStoreCommand(const QString& dealerDir, const QStringList& args, int count, int start)
{
    const bool watch = args.value(0) == QLatin1String("watch");
    if (watch ? args.size() < 2 : args.size() != 4)
        return Fail(watch ? QStringLiteral("usage: watch CODE... [--count N]")
                          : QStringLiteral("usage: page KEY COLUMN ORDER [--start N] [--count N]"));
    StoreSession session;
    QString error;
    if (!session.Open(dealerDir, error))
        return Fail(error);
    // session stays in scope until Watch or Page returns, so it is open for as long as they wait.
    // Watch gets the codes without the command word; Page counts from args[1].
    return watch ? Watch(args.mid(1), count) : Page(args, start, count);
}

}  // namespace probe
