// The command queue, listeners, session values, deferred deletion and the
// clears of the trade store.
#include "trade_store_fixture.h"

#include "libs/gateway/ack_commands.h"
#include "platform/notice_codes.h"
#include "platform/window_message.h"

#include <QCoreApplication>
#include <QObject>

#include <atomic>
#include <limits>
#include <thread>
#include <vector>

namespace {
// A command carrying its sender and sequence number in the keep-alive id.
class TaggedCmd : public CKeepAliveAckCmd {
public:
    // The base class always gets 0; the sender and sequence number travel in the two members
    // below, so a reader has to cast the popped command back to TaggedCmd to see them.
    TaggedCmd(int thread, int seq) : CKeepAliveAckCmd(0), thread(thread), seq(seq) {}
    int thread;
    int seq;
};

// Keeps the code and parameter of each Notify message in order of arrival. Other messages get the
// same 0 result but leave no trace, so a test can compare exact counts.
class NoticeSink : public platform::MessageWindow<QObject> {
public:
    std::vector<std::pair<int, intptr_t>> notices;
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        if (m.message == platform::msg::Notify)
            notices.emplace_back(static_cast<int>(m.wParam), m.lParam);
        return 0;
    }
};

// Milliseconds, as FakeClock reports them. The value is a plain global that outlives a test, so a
// test sets its own start value before it relies on it.
int64_t g_fakeMs = 0;
int64_t FakeClock() { return g_fakeMs; }

// The destructor adds one to a counter owned by the test, which must therefore outlive the object.
// The count tells freed (1) from still held (0) without touching the object itself.
struct Tracked {
    explicit Tracked(int* counter) : counter(counter) {}
    ~Tracked() { ++*counter; }
    int* counter;
};
}  // namespace

using TradeQueueTest = TradeStoreTest;

TEST_F(TradeQueueTest, FourPushersDeliverEveryCommandOnceInOrderPerThread)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 5000;
    NoticeSink sink;
    store->AddObserver(&sink);
    // The pushers spin on this flag until all four exist, so their pushes overlap. Without it the
    // first thread could finish its 5000 commands before the last one starts.
    std::atomic<bool> go{false};
    std::vector<std::thread> pushers;
    for (int t = 0; t < kThreads; ++t) {
        pushers.emplace_back([&, t] {
            while (!go)
                std::this_thread::yield();
            for (int i = 0; i < kPerThread; ++i)
                store->PushCommand(new TaggedCmd(t, i));
        });
    }
    go = true;
    // next[t] is the sequence number expected from thread t. Commands of different threads may
    // interleave freely; only the order within one thread is checked, so a lost, doubled or
    // swapped command breaks the match.
    std::vector<int> next(kThreads, 0);
    int received = 0;
    // Ends only after 4 * 5000 = 20000 commands have been popped. An empty queue just leads to
    // another round, so a command missing at the very end shows as a test that never finishes.
    while (received < kThreads * kPerThread) {
        // Notices while the pushers run must not deadlock.
        store->NotifyObservers(platform::notice::TradeAccountUpdated);
        while (auto cmd = store->PopCommandOwned()) {
            auto* tagged = static_cast<TaggedCmd*>(cmd.get());
            ASSERT_EQ(tagged->seq, next[tagged->thread]);
            ++next[tagged->thread];
            ++received;
        }
    }
    for (auto& p : pushers)
        p.join();
    // With the pushers joined no push can still be under way, so an empty queue and a zero count
    // are final here.
    EXPECT_EQ(store->PopCommand(), nullptr);
    EXPECT_EQ(store->QueuedCommandCount(), 0u);
}

TEST_F(TradeQueueTest, PopOfEmptyQueueReturnsAtOnceAndTwoPushesLeaveOne)
{
    EXPECT_EQ(store->PopCommand(), nullptr);
    store->PushCommand(new CKeepAliveAckCmd(0));
    store->PushCommand(new CKeepAliveAckCmd(0));
    // A null command must not be queued: two real pushes less the one pop below leave a count of
    // 1, where a stored null would make it 2.
    store->PushCommand(nullptr);
    EXPECT_NE(store->PopCommandOwned(), nullptr);
    EXPECT_EQ(store->QueuedCommandCount(), 1u);
}

TEST_F(TradeQueueTest, NoticesReachListenersInOrderAndSkipDestroyedWindows)
{
    store->NotifyObservers(platform::notice::TradeSymbolAdded, 7);  // nobody listens: dropped
    NoticeSink first;
    auto second = std::make_unique<NoticeSink>();
    store->AddObserver(&first);
    store->AddObserver(second.get());
    store->NotifyObservers(platform::notice::TradeSymbolAdded, 7);
    // The window goes without being taken off the store's list and before the event loop has run,
    // so the next notice meets a listener that no longer exists.
    second.reset();
    store->NotifyObservers(platform::notice::TradeSymbolDeleted, 0);
    QCoreApplication::processEvents();
    // Two, not three: the notice sent before anyone listened is not delivered late. The numbers
    // 153 and 154 below pin the values of the two notice codes, which listeners receive as plain
    // integers.
    ASSERT_EQ(first.notices.size(), 2u);
    EXPECT_EQ(first.notices[0], std::make_pair(153, intptr_t{7}));
    EXPECT_EQ(first.notices[1].first, 154);
}

TEST_F(TradeQueueTest, ServerTimeSlotAndSessionReset)
{
    store->SetServerTime(100);
    // A zero time is ignored rather than stored, so the slot still holds 100.
    store->SetServerTime(0);
    EXPECT_EQ(store->GetSlotServerTime(), 100);

    store->SetTradeServerClock(500);
    store->SetTradeServerClock(600);
    EXPECT_EQ(store->GetFirstServerTime(), 500);
    EXPECT_EQ(store->GetLatestServerTime(), 600);
    store->SetCompanyId(9);
    store->SetDictionaryReceived(true);
    store->m_openProfitTotal = 5;
    EXPECT_TRUE(store->ResetSession());
    EXPECT_EQ(store->GetFirstServerTime(), 0);
    EXPECT_EQ(store->GetCompanyId(), 1);
    EXPECT_FALSE(store->IsDictionaryReceived());
    EXPECT_EQ(store->m_openProfitTotal, 0);
    // The reset has to bring back the unset state, not only the value 0: the next clock value,
    // 700, becomes the first time again, and 800 moves the latest time alone.
    store->SetTradeServerClock(700);
    store->SetTradeServerClock(800);
    EXPECT_EQ(store->GetFirstServerTime(), 700);
    EXPECT_EQ(store->GetLatestServerTime(), 800);
}

TEST_F(TradeQueueTest, DeferredObjectsLiveFiveSecondsOnTheMonotonicClock)
{
    // Objects earlier tests deferred on the real clock go first: the list
    // is purged in order and would hold this test's object behind them.
    SetDeferClockForTesting(&FakeClock);
    // Half the maximum lies far beyond real clock readings, so whatever is waiting counts as
    // expired, and it leaves room to add the five seconds without overflow.
    g_fakeMs = std::numeric_limits<int64_t>::max() / 2;
    PurgeDeferred();
    ASSERT_EQ(DeferredCount(), 0u);
    // Setting the clock back is possible only because the list was just found empty; an entry
    // stamped with the huge value would block the ones behind it.
    g_fakeMs = 1'000'000;
    const size_t before = DeferredCount();
    int freed = 0;
    DeferDelete(std::make_unique<Tracked>(&freed));
    DeferDelete(std::unique_ptr<Tracked>());  // null is ignored
    EXPECT_EQ(DeferredCount(), before + 1);
    // At an age of 4900 ms the object survives the purge that ClearTradeLists runs. Another 100 ms
    // make it exactly 5000, and it is freed: the limit itself already counts as expired.
    g_fakeMs += 4900;
    store->ClearTradeLists();
    EXPECT_EQ(freed, 0);
    g_fakeMs += 100;
    store->ClearTradeLists();
    EXPECT_EQ(freed, 1);
    SetDeferClockForTesting(nullptr);
}

TEST_F(TradeQueueTest, ClearAllKeepsTradingTimesAndAccountsAndWipesThePassword)
{
    SetGroup(QStringLiteral("FX01"));
    AddSymbol(1, QStringLiteral("EURUSD"), 5);
    OpenAllWeek(1);
    QMR7_ACCOUNT_INFO account;
    account.AccID = 42;
    store->SetCurrentAccount(account);
    store->SetAccountList({account});
    _st_Data2_Pos pos;
    pos.posid = 1;
    store->AddPosition(&pos);
    auto row = std::make_unique<QMR7_CHICANG_INDENT>();
    row->idText = QStringLiteral("1");
    store->AddPositionRow(std::move(row));
    QMR7_DATA_ORDER order;
    order.id = 3;
    store->SetOrder(&order);
    QMR7_DATA_DEAL deal;
    deal.id = 4;
    store->AddDeal(&deal);
    QMR7_HOLIDAY_INFO holiday;
    holiday.ID = 5;
    store->SetHoliday(&holiday);
    store->AddRequest({300, kRequestMarketOrder});
    store->AddCodeAlias("GOLD", "XAUUSD");
    QMR7_SYMBOL_MARGIN_LEVEL tier;
    tier.uID = 6;
    store->AddMarginLevelRecord(tier);
    ProductInfo delta{"EURUSD", 1, {1, 1, 1}, {}};
    store->AddProductInfo(delta);
    store->SetListTime(99);
    store->SetPassword(QStringLiteral("secret"));

    // The store now holds an entry of each kind, and the two clears run one after the other, so
    // the checks between them show what this smaller one takes and what is left for ClearAll.
    store->ClearTradeLists();
    EXPECT_FALSE(IsGroupKnown());
    EXPECT_EQ(store->PositionCount(), 1u);  // positions go with ClearAll only
    EXPECT_EQ(store->FindProductInfoByName("EURUSD"), nullptr);  // sums over the rows: they go with them
    EXPECT_EQ(store->PositionRowCount(), 0u);
    EXPECT_EQ(store->FindProductByCode(QStringLiteral("EURUSD")), nullptr);
    EXPECT_EQ(store->OrderCount(), 0u);
    EXPECT_TRUE(store->Deals().empty());
    EXPECT_TRUE(store->Holidays().empty());
    EXPECT_EQ(store->FindRequest(300), nullptr);
    // An alias without an entry maps to itself, so getting "GOLD" back means that the mapping is
    // gone.
    EXPECT_EQ(store->MapCodeAlias("GOLD"), "GOLD");
    std::vector<QMR7_SYMBOL_MARGIN_LEVEL> tiers;
    store->GetMarginLevels(0, &tiers);
    EXPECT_TRUE(tiers.empty());
    EXPECT_EQ(store->GetListTime(), 0);

    // Added again because the first clear already took it; otherwise the null check after ClearAll
    // would hold whatever ClearAll does.
    store->AddProductInfo(delta);
    store->ClearAll();
    EXPECT_EQ(store->PositionCount(), 0u);
    EXPECT_EQ(store->FindProductInfoByName("EURUSD"), nullptr);
    EXPECT_TRUE(store->GetPassword().isEmpty());
    // The seven rows come from OpenAllWeek, one for each weekday. They stay, as does the group's
    // name, although IsGroupKnown turned false at the first clear.
    EXPECT_EQ(store->TradeTimes().size(), 7u);
    EXPECT_EQ(store->GetCurrentAccount().AccID, 42u);
    EXPECT_EQ(store->GetAccountList().size(), 1u);
    EXPECT_EQ(store->GetCurrentGroup().Name, QStringLiteral("FX01"));
}

TEST_F(TradeQueueTest, RequestRegistryKeepsFirstKindAndIdsStartAt257)
{
    // The counter is process-wide; its first value is 257.
    const uint32_t first = CTradeData::NextRequestId();
    EXPECT_GE(first, 257u);
    EXPECT_EQ(CTradeData::NextRequestId(), first + 1);
    store->AddRequest({first, kRequestCancelOrder});
    // The second registration under the same id is ignored, so the request stays a cancel order.
    // Removing an unknown id, as further down, has no effect.
    store->AddRequest({first, kRequestMarketOrder});
    ASSERT_NE(store->FindRequest(first), nullptr);
    EXPECT_EQ(*store->FindRequest(first), kRequestCancelOrder);
    store->RemoveRequest(first);
    store->RemoveRequest(12345);
    EXPECT_EQ(store->FindRequest(first), nullptr);
}
