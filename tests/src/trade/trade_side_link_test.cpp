// The market-data store's view of the trade store: a snapshot republished
// on the UI thread, read from other threads.
#include "trade_store_fixture.h"

#include "trade/store/trade_side_link_impl.h"

#include "data/market_data_interface.h"
#include "libs/protocol/market_records.h"

#include <QCoreApplication>

#include <atomic>
#include <thread>

// The link is built on the store that the base fixture provides, so it comes up after the store
// and is destroyed before it.
class TradeSideLinkTest : public TradeStoreTest {
protected:
    void SetUp() override
    {
        TradeStoreTest::SetUp();
        link = std::make_unique<TradeSideLink>(store);
    }
    void TearDown() override
    {
        link.reset();
        TradeStoreTest::TearDown();
    }
    std::unique_ptr<TradeSideLink> link;
};

TEST_F(TradeSideLinkTest, AnswersFromTheSnapshotOnceRepublished)
{
    TradeProductInfo info;
    EXPECT_FALSE(link->GetProductOfSource(QStringLiteral("XAUU"), info));
    // Before a group is known the account currency reads as USD. The group set below has EUR,
    // which appears only after the republish.
    EXPECT_EQ(link->GetAccountCurrency(), QStringLiteral("USD"));

    AddEntry(QStringLiteral("XAUUSD"), 3);
    SetGroup(QStringLiteral("FX01"), QStringLiteral("EUR"));
    TradeProduct* p = AddSymbol(1, QStringLiteral("XAUUSD"), 2, 1, 100, QStringLiteral("XAU"));
    p->symbol->spread = 3;
    store->AddCodeAlias("GOLD", "XAUUSD");
    // Until the UI thread republishes, the old answers stand.
    EXPECT_FALSE(link->GetProductOfSource(QStringLiteral("XAUU"), info));
    // Runs the event loop, where the pending republish happens. The changes above become visible
    // together in the new snapshot.
    QCoreApplication::processEvents();

    ASSERT_TRUE(link->GetProductOfSource(QStringLiteral("XAUU"), info));
    EXPECT_TRUE(info.symbolPresent);
    // The symbol's 2 digits win over the 3 of the market entry.
    EXPECT_EQ(info.digits, 2);
    EXPECT_EQ(info.bidSpread, 3);
    EXPECT_EQ(info.currencyKind, 1);
    EXPECT_EQ(info.displayName, QStringLiteral("XAUUSD-zh"));
    EXPECT_EQ(link->GetAccountCurrency(), QStringLiteral("EUR"));
    EXPECT_EQ(link->MapCodeAlias(QStringLiteral("GOLD")), QStringLiteral("XAUUSD"));
    EXPECT_EQ(link->MapCodeAlias(QStringLiteral("X")), QStringLiteral("X"));

    TradeCodeStatus status;
    ASSERT_TRUE(link->GetCodeTradeStatus(CodeIdFromString(QStringLiteral("XAUUSD")), status));
    EXPECT_TRUE(status.allowed);
    EXPECT_EQ(status.digits, 2);
    EXPECT_EQ(status.tradeName, QStringLiteral("XAUUSD"));
    // An unknown code is reported as false, whereas an unknown alias, as above, simply maps to
    // itself.
    EXPECT_FALSE(link->GetCodeTradeStatus(CodeIdFromString(QStringLiteral("NONE")), status));

    QString contract;
    EXPECT_TRUE(link->MakeContractCode(QStringLiteral("HK50"), contract));

    store->ClearTradeLists();
    QCoreApplication::processEvents();
    EXPECT_FALSE(link->GetProductOfSource(QStringLiteral("XAUU"), info));
}

TEST_F(TradeSideLinkTest, MarketThreadReadsWhileTheUiThreadChangesTables)
{
    AddEntry(QStringLiteral("EURUSD"), 5);
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    // The answers are ignored, since they depend on which snapshot is current. What counts is that
    // reading goes on while the snapshots and the tables behind them change.
    std::thread reader([&] {
        TradeProductInfo info;
        TradeCodeStatus status;
        while (!stop) {
            link->GetProductOfSource(QStringLiteral("EURU"), info);
            link->GetCodeTradeStatus(CodeIdFromString(QStringLiteral("EURUSD")), status);
            link->GetQuoteDisplayDigits(CodeIdFromString(QStringLiteral("EURUSD")));
            link->OnMarketServerTime(kWednesdayNoon);
            ++reads;
        }
    });
    // Each round publishes twice, once with the product and once with the product and the market
    // entries gone, so the reader meets both states and the changes between them.
    for (int i = 0; i < 200; ++i) {
        AddSymbol(1, QStringLiteral("EURUSD"), 5);
        link->Publish();
        store->ClearTradeLists();
        GetInterfaceSymbol()->Clear();
        link->Publish();
    }
    // The loop above may finish before the reader gets any time. Waiting for ten rounds makes sure
    // that it has read and has also passed on the server time checked at the end.
    while (reads < 10)
        std::this_thread::yield();
    stop = true;
    reader.join();
    EXPECT_EQ(store->GetSlotServerTime(), kWednesdayNoon);
}

// With a CNY account the dictionary subscribes USDCNY (or the fixed code
// "121" when it has none). The dictionary arrives on the quote library's
// thread; the subscription registry is the UI thread's, so the subscription
// waits for the UI thread's event loop.
TEST_F(TradeSideLinkTest, CnyAccountSubscribesItsRateOnTheUiThread)
{
    // The link stays owned by the fixture, so it has to be unregistered before TearDown destroys
    // it.
    RegisterTradeSideLink(link.get());
    SetGroup(QStringLiteral("PM01"), QStringLiteral("CNY"));
    QCoreApplication::processEvents();
    ASSERT_EQ(link->GetAccountCurrency(), QStringLiteral("CNY"));

    // The first four characters are enough: "USDC" gives the same id as the full code USDCNY.
    const int32_t usdCny = CodeIdFromString(QStringLiteral("USDC"));
    const int32_t fixed = 0x313231;
    struct Case {
        const char* code;
        int32_t subscribed;
    } cases[] = {{"USDCNY", usdCny}, {"EURUSD", fixed}};
    for (const Case& c : cases) {
        protocol::market::DictRecord r;
        r.codeId = static_cast<uint32_t>(CodeIdFromString(QString::fromLatin1(c.code)));
        r.code = QString::fromLatin1(c.code);
        r.marketKey = 0x080301;
        r.englishName = r.code;
        r.companyMask = 1;
        const QByteArray block = protocol::market::EncodeDict({r});
        std::thread quoteThread([&block] {
            GetData()->Dict().OnRecvDict(reinterpret_cast<const uint8_t*>(block.constData()),
                                         static_cast<size_t>(block.size()));
        });
        // Joining right away means that the dictionary is complete while this thread's event loop
        // has not run yet. The count of 0 below therefore proves that the subscription waits and
        // was not made on the quote thread.
        quoteThread.join();
        CSubscribeManager& subscriptions = GetDataInterface()->Subscriptions();
        EXPECT_EQ(subscriptions.RefCount(c.subscribed), 0) << c.code;
        QCoreApplication::processEvents();
        EXPECT_EQ(subscriptions.RefCount(c.subscribed), 1) << c.code;
        // The second case needs a dictionary without USDCNY; with the first record still there the
        // fixed code would not be chosen.
        GetData()->Dict().Clear();
    }
    // The registration goes first, so that the market-data objects are torn down without a link to
    // call.
    RegisterTradeSideLink(nullptr);
    DeleteDataInterface();
    DestroyData();
}
