// The stores fed by the in-process dealer through the callback object on the
// libraries' own threads: bars, composites, ticks, trend, pages and pushes.
// BTCUSD trades every day, so the checks hold at any hour.
#include "data/kline_periods.h"
#include "data/kline_store.h"
#include "data/market_data_interface.h"
#include "data/quote_store.h"
#include "data/server_clock.h"
#include "data/tick_store.h"
#include "data/trend_store.h"
#include "libs/marketdata/login_server_list.h"
#include "platform/app_paths.h"
#include "platform/notice_codes.h"
#include "platform/window_message.h"
#include "tests/server/in_process_market_data.h"
#include "tests/support/wait_for.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>

namespace {

using NoticeWindow = dealer::test::ProductNotices;

// Runs the test thread's event loop (the windows' notices) until done.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    EventWaiter waiter;
    // Notices reach the windows through this thread's event loop, so a plain sleep here would keep
    // them from being counted.
    while (!done() && timer.elapsed() < timeoutMs)
        waiter.Once();
    // Asks once more, so a condition met just as the time runs out still counts.
    return done();
}

// The history server answers in blocks: wait for the first, then for quiet.
bool WaitForAnswer(NoticeWindow& window, int notice, int before)
{
    // The caller passes the count taken before its request, so notices from earlier requests are
    // not mistaken for the answer.
    if (!WaitFor([&] { return window.Count(notice) > before; }))
        return false;
    int seen = window.Count(notice);
    QElapsedTimer quiet;
    quiet.start();
    EventWaiter waiter;
    // Each new notice restarts the 500 ms, so the wait ends only after a full half second without
    // one.
    while (quiet.elapsed() < 500) {
        waiter.Once();
        if (window.Count(notice) != seen) {
            seen = window.Count(notice);
            quiet.restart();
        }
    }
    return true;
}

std::vector<KLineItem> Window(const KLineBuffer& b)
{
    // The buffer can hold more than was asked for; the valid bars are the count entries starting
    // at windowStart.
    return std::vector<KLineItem>(b.bars.get() + b.windowStart, b.bars.get() + b.windowStart + b.count);
}

bool SameBar(const KLineItem& a, const KLineItem& b)
{
    return a.time == b.time && a.open == b.open && a.high == b.high && a.low == b.low && a.close == b.close &&
           a.volume == b.volume;
}

// Watches one product in four stores, each with its own window. The same notice code can come from
// more than one store, and separate windows keep those counts apart.
class MarketStoresFromDealer : public dealer::test::InProcessMarketData {
protected:
    void SetUp() override
    {
        InProcessMarketData::SetUp();
        SymbolInfo s;
        ASSERT_TRUE(GetData()->Dict().FindSymbolByName(QStringLiteral("BTCUSD"), s));
        code_ = s.codeId;
        // The code is set before the windows are registered, so they know their product when the
        // first notice comes.
        for (NoticeWindow* w : {&quotes_, &bars_, &ticks_, &trend_})
            w->code = code_;
        GetData()->MarketData().AddObserver(&quotes_);
        GetData()->KLineData().AddObserver(&bars_);
        GetData()->DetailData().AddObserver(&ticks_);
        GetData()->UptrendData().AddObserver(&trend_);
    }
    void TearDown() override
    {
        // The windows are members of this fixture, so they leave the stores before it is destroyed
        // and before the base class shuts down.
        GetData()->MarketData().RemoveObserver(&quotes_);
        GetData()->KLineData().RemoveObserver(&bars_);
        GetData()->DetailData().RemoveObserver(&ticks_);
        GetData()->UptrendData().RemoveObserver(&trend_);
        InProcessMarketData::TearDown();
    }
    bool ReadBars(uint32_t kind, int num, KLineBuffer& buffer, bool ask)
    {
        // With ask set, the call takes a fresh request id and also asks the server; otherwise the
        // id is 0 and only stored bars are read. Callers ask, wait for the notice and then read
        // again.
        RequestIds ids{0, 0, ask ? QuoteRequestCounter::Next() : 0};
        return GetData()->KLineData().GetOneKLine(code_, kind, 0, num, buffer, &ids, ask ? 1 : 0, 0, ask ? 0 : 1);
    }

    int32_t code_ = 0;
    NoticeWindow quotes_, bars_, ticks_, trend_;
};

TEST_F(MarketStoresFromDealer, BarsCompositesTicksAndTrendArriveAndPushesMoveThem)
{
    CKLineData& klines = GetData()->KLineData();
    KLineBuffer buffer;
    // The result is ignored, because the bars may not have arrived yet; the read after the wait is
    // the one that counts.
    ReadBars(kline::kMinute5, -60, buffer, true);
    ASSERT_TRUE(WaitForAnswer(bars_, platform::notice::BarsReceived, 0));
    ASSERT_TRUE(ReadBars(kline::kMinute5, -60, buffer, false));
    ASSERT_EQ(buffer.count, 60);
    const std::vector<KLineItem> first = Window(buffer);
    for (size_t i = 1; i < first.size(); ++i)
        ASSERT_EQ(first[i].time - first[i - 1].time, 300u) << i;  // trades every day: no gaps

    // The same range again: the settled bars come back unchanged.
    const int answers = bars_.Count(platform::notice::BarsReceived);
    ReadBars(kline::kMinute5, -60, buffer, true);
    ASSERT_TRUE(WaitForAnswer(bars_, platform::notice::BarsReceived, answers));
    ASSERT_TRUE(ReadBars(kline::kMinute5, -60, buffer, false));
    const std::vector<KLineItem> second = Window(buffer);
    // A new bar may have begun between the two reads and shifted the window, so the bars are
    // matched by time and not by position.
    const auto again = std::find_if(second.begin(), second.end(),
                                    [&](const KLineItem& b) { return b.time == first.front().time; });
    ASSERT_NE(again, second.end());
    // The last bar of the first read is left out, because it may still have been changing.
    for (size_t i = 0; i + 1 < first.size() && again + static_cast<long>(i) != second.end(); ++i)
        EXPECT_TRUE(SameBar(first[i], again[static_cast<long>(i)])) << "bar " << first[i].time;

    // 15-minute bars equal a naive aggregation of the stored 5-minute bars.
    ASSERT_TRUE(ReadBars(kline::kMinute15, -15, buffer, false));
    const std::vector<KLineItem> composite = Window(buffer);
    const std::vector<KLineItem> base = klines.StoredBars(code_, kline::kMinute5);
    std::map<uint32_t, KLineItem> naive;
    for (const KLineItem& b : base) {
        // Bars carry their closing time, so the group's end is found by rounding up to a multiple
        // of 900. Times 300, 600 and 900 all give 900, and 1200 gives 1800.
        const uint32_t end = (b.time + 899) / 900 * 900;
        // The first bar of a group supplies the open; later bars only widen high and low, replace
        // the close and add volume. This needs the stored bars in time order.
        auto [it, fresh] = naive.try_emplace(end, b);
        KLineItem& n = it->second;
        n.time = end;
        if (!fresh) {
            n.high = std::max(n.high, b.high);
            n.low = std::min(n.low, b.low);
            n.close = b.close;
            n.volume += b.volume;
        }
    }
    naive.erase(naive.begin());  // the oldest group may start mid-way
    ASSERT_GE(composite.size(), 10u);
    int compared = 0;
    for (const KLineItem& c : composite) {
        const auto it = naive.find(c.time);
        // The newest composite may still be growing, and a composite without stored 5-minute bars
        // has nothing to compare with, so both are skipped. The count after the loop makes sure
        // enough bars were really compared.
        if (it == naive.end() || c.time == composite.back().time)
            continue;
        EXPECT_TRUE(SameBar(c, it->second)) << "15-minute bar " << c.time;
        ++compared;
    }
    EXPECT_GE(compared, 10);

    // Ticks and today's trend.
    DetailBuffer ticks;
    RequestIds tickIds{0, 0, QuoteRequestCounter::Next()};
    GetData()->DetailData().GetOneDetail(code_, -1, -50, ticks, &tickIds, 1);
    ASSERT_TRUE(WaitFor([&] { return ticks_.Count(platform::notice::TicksReceived) > 0; }));
    RequestIds noAsk;
    // Asks nothing of the server and reads what the first request stored.
    ASSERT_TRUE(GetData()->DetailData().GetOneDetail(code_, -1, -50, ticks, &noAsk, 0));
    EXPECT_GT(ticks.count, 0);
    auto days = std::make_unique<TrendDays>();
    RequestIds trendIds{0, 0, QuoteRequestCounter::Next()};
    GetData()->UptrendData().GetUptrend(code_, 0, 2, *days, &trendIds, 1);  // from yesterday on
    ASSERT_TRUE(WaitForAnswer(trend_, platform::notice::TrendReceived, 0));
    // Reads back with a day count of -1, which must give the current trading day alone, although
    // the request covered more.
    ASSERT_TRUE(GetData()->UptrendData().GetUptrend(code_, 0, -1, *days, &noAsk, 0));
    ASSERT_EQ(days->dayCount, 1);
    EXPECT_EQ(days->days[0].day, static_cast<uint32_t>(GetTradingDate(GetMarketTimeNow())));
    EXPECT_GT(days->days[0].filled, 0);

    // Pushed quotes move the quote store (1 then 11 per flush), the live bar,
    // the trend and the ticks.
    GetDataInterface()->SubscribeCode(code_);
    GetDataInterface()->SendPushCodes(false);
    QTimer flush;
    // The timer fires only while WaitFor runs the event loop, and each tick sends out the quotes
    // that changed since the last one.
    QObject::connect(&flush, &QTimer::timeout, [] { GetData()->MarketData().PostChangedMarkets(); });
    flush.start(500);
    EXPECT_TRUE(WaitFor([&] {
        return quotes_.Count(platform::notice::QuoteChanged) > 0 && quotes_.Count(platform::notice::TickAppended) > 0 &&
               bars_.Count(platform::notice::LatestBarUpdated) > 0 && trend_.Count(platform::notice::TrendUpdated) > 0 &&
               ticks_.Count(platform::notice::TickAppended) > 0;
    }, 30000)) << "quote " << quotes_.Count(platform::notice::QuoteChanged) << " bar "
               << bars_.Count(platform::notice::LatestBarUpdated) << " trend "
               << trend_.Count(platform::notice::TrendUpdated) << " tick "
               << ticks_.Count(platform::notice::TickAppended);
    // Each flush sends both notices to the quote window, so their counts must match.
    EXPECT_EQ(quotes_.Count(platform::notice::QuoteChanged), quotes_.Count(platform::notice::TickAppended));
    // The live bar closes at the last price (read between two pushes).
    EXPECT_TRUE(WaitFor([&] {
        // A push can land between reading the quote and reading the bar and make them differ for a
        // moment, so the pair is read again until both agree.
        MarketInfo quote;
        return GetData()->MarketData().GetOneMarket(code_, quote) && ReadBars(kline::kMinute5, -1, buffer, false) &&
               Window(buffer).back().close == quote.F(quote_record::kLast);
    }));
}

TEST_F(MarketStoresFromDealer, FirstDictionaryFillsTheStoreAndAPageRequestFillsAPage)
{
    constexpr uint32_t kForex = 0x080301;
    const int total = GetData()->FenLei().GetCount(kForex);
    ASSERT_GT(total, 5);
    std::vector<int32_t> listed;
    ASSERT_TRUE(GetData()->FenLei().GetCodeList(kForex, listed));
    // The first quotes after the dictionary, asked by nobody else here.
    MarketInfo scratch;
    // The last listed product stands in for the far end of the list, so quotes for the first few
    // alone would not pass.
    EXPECT_TRUE(WaitFor([&] {
        return GetData()->MarketData().GetOneMarket(code_, scratch) &&
               GetData()->MarketData().GetOneMarket(listed.back(), scratch);
    }));

    auto page = std::make_unique<MarketInfoPage>();
    RequestIds ids{0, 0, QuoteRequestCounter::Next()};
    // This call asks the server for the whole list as one page; the loop below only reads the
    // store again with no request ids.
    GetData()->MarketData().GetFenLeiMarkets(kForex, 0, 1, 0, total, *page, &ids, true);
    std::set<int32_t> codes;
    ASSERT_TRUE(WaitFor([&] {
        GetData()->MarketData().GetFenLeiMarkets(kForex, 0, 1, 0, total, *page, nullptr, false);
        // Starts each pass afresh, so codes from an earlier read cannot fill up the total. The set
        // also keeps a product listed twice from counting twice.
        codes.clear();
        for (int i = 0; i < page->count; ++i)
            if (page->items[static_cast<size_t>(i)].valid)
                codes.insert(page->items[static_cast<size_t>(i)].codeId);
        return static_cast<int>(codes.size()) == total;
    }));
    EXPECT_EQ(codes, std::set<int32_t>(listed.begin(), listed.end()));
}

}  // namespace
