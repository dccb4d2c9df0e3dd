/*
 * Exercises CDataInterface from both sides, with two fake libraries standing in for the quote and
 * history connections. Outgoing requests end up as text lines in a shared CallLog, so a test can
 * check which library was called, with what and in which order. Incoming data is built as raw
 * bytes, handed to the callbacks through a RecordView, and checked through the global state and
 * data objects or through notices collected by a NoticeWindow. Those notices are read after the
 * event loop has been pumped. The fixture installs the fake factories and resets the globals
 * around each test, because GetState() and GetData() are shared between tests.
 */
#include "data/market_data_interface.h"

#include "app/log/log_writer.h"
#include "libs/protocol/market_records.h"
#include "platform/app_paths.h"
#include "platform/notice_codes.h"
#include "platform/window_message.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using marketdata::RecordView;

// One received notice: the code from wParam and its value from lParam. The defaulted comparison
// lets a test compare whole vectors, values included, where Codes() compares the codes alone.
struct Notice {
    int code;
    platform::LPARAM lParam;
    bool operator==(const Notice&) const = default;
};

// Observer that records Notify messages in arrival order and ignores other messages. A test must
// remove it from the subject it observes before it goes out of scope, since the subjects outlive
// the test body.
class NoticeWindow : public platform::MessageWindow<QObject> {
public:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        if (m.message == platform::msg::Notify)
            notices.push_back({static_cast<int>(m.wParam), m.lParam});
        return 0;
    }
    std::vector<int> Codes() const
    {
        std::vector<int> codes;
        for (const Notice& n : notices)
            codes.push_back(n.code);
        return codes;
    }
    std::vector<Notice> notices;
};

// Every call of the fake libraries, "quote.Login trader" and the like.
class CallLog {
public:
    // Locked because a restart calls the fakes from a worker thread while the test thread polls
    // Take().
    void Add(std::string call)
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(call));
    }
    std::vector<std::string> Take()
    {
        std::lock_guard lock(m_mutex);
        // Hands over the calls so far and leaves the log empty, so each check sees just what
        // happened since the previous Take().
        return std::exchange(m_calls, {});
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

class FakeLibrary : public marketdata::IKDataInterface {
public:
    FakeLibrary(CallLog& log, std::string name, std::function<void()> onExit = {})
        : m_log(log), m_name(std::move(name)), m_onExit(std::move(onExit))
    {
    }
    int Init(marketdata::IKDataCallBack* cb, const QByteArray& list) override
    {
        // Logs the size of the list, not its content, which is why the tests use lists of
        // different lengths to tell one initialisation from the next. A missing callback would
        // show up as a trailing " null" and break the expected text.
        Add("Init " + std::to_string(list.size()) + (cb ? "" : " null"));
        return 0;
    }
    int ReqMarket(const protocol::market::MarketRequest&) override { return Add("ReqMarket"); }
    int ReqZiXuan(const protocol::market::ZiXuanRequest& r) override
    {
        return Add("ReqZiXuan " + std::to_string(r.pairs.size()));
    }
    int ReqUptrend(const protocol::market::UptrendRequest& r) override
    {
        return Add("ReqUptrend " + std::to_string(r.codeId));
    }
    int ReqKLine(const protocol::market::KLineRequest& r) override { return Add("ReqKLine " + std::to_string(r.codeId)); }
    int ReqTick(const protocol::market::TickRequest&) override { return Add("ReqTick"); }
    int ReqCancel(const protocol::market::CancelRequest& r) override
    {
        return Add("ReqCancel " + std::to_string(r.requestId));
    }
    int Login(const QString& name) override { return Add("Login " + name.toStdString()); }
    int Exit() override
    {
        Add("Exit");
        // Runs after "Exit" is logged and before Exit() returns, so the hook acts while the
        // library is still in the middle of stopping.
        if (m_onExit)
            m_onExit();
        return 0;
    }
    int ClearData(const marketdata::ClearDataRequest&) override { return Add("ClearData"); }
    int SetPushCodes(const protocol::market::PushSetRequest&) override { return Add("SetPushCodes"); }

private:
    int Add(const std::string& call)
    {
        m_log.Add(m_name + "." + call);
        return 7;  // a result the caller must hand on
    }
    // Refers to the fixture's log, so a fake must be destroyed before the fixture is.
    CallLog& m_log;
    std::string m_name;
    std::function<void()> m_onExit;
};

// Packs the values as consecutive four-byte integers in the machine's own byte order. For example,
// {3, 2, 0} becomes a 12-byte record.
QByteArray IntRecord(std::initializer_list<int32_t> values)
{
    QByteArray b;
    for (int32_t v : values)
        b.append(reinterpret_cast<const char*>(&v), 4);
    return b;
}

// The view borrows the array's bytes and doesn't keep them alive, so callers hold the array in a
// named variable for as long as the view is used.
RecordView View(const QByteArray& b)
{
    return {reinterpret_cast<const uint8_t*>(b.constData()), static_cast<uint32_t>(b.size())};
}

class MarketDataInterfaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dataDir.isValid());
        // Set before anything else runs, so files written under the data directory land in the
        // temporary one.
        platform::SetDataDirForTesting(dataDir.path());
        InstallFakes(true);
        // With this flag at 0 the gated callbacks return 1 and do no work, so the tests start with
        // it on.
        GetState()->m_bDataEnabled = 1;
        GetState()->m_bGuestLogin = 0;
        GetState()->Clear();
    }
    void TearDown() override
    {
        // Goes first, while the log and the exit hook that its fake libraries call still exist.
        DeleteDataInterface();
        // The installed factories capture this fixture, so they must not stay behind for the next
        // test.
        market_data_link::SetInterfaceFactories({}, {});
        GetState()->m_bDataEnabled = 0;
        GetState()->m_bGuestLogin = 0;
        GetState()->Clear();
        DestroyData();
        platform::SetDataDirForTesting({});
    }
    // The factories run later, when an interface binds its libraries. With withQuote false the
    // quote factory yields null while the history factory still delivers a library.
    void InstallFakes(bool withQuote)
    {
        market_data_link::SetInterfaceFactories(
            [this] { return std::make_unique<FakeLibrary>(log, "history", [this] { OnExit(); }); },
            [this, withQuote]() -> std::unique_ptr<marketdata::IKDataInterface> {
                if (!withQuote)
                    return nullptr;
                return std::make_unique<FakeLibrary>(log, "quote", [this] { OnExit(); });
            });
    }
    // Looks up the hook at the moment of the exit, so a test can set or clear it after the
    // libraries have been created.
    void OnExit()
    {
        if (onExit)
            onExit();
    }
    // Lets queued window messages be delivered. Call it after a callback and before checking
    // notices, also when none are expected, or a late one would go unseen.
    static void Pump()
    {
        QCoreApplication::processEvents();
    }

    QTemporaryDir dataDir;
    CallLog log;
    std::function<void()> onExit;
    using Calls = std::vector<std::string>;
};

TEST_F(MarketDataInterfaceTest, GateNullRecordsAndShortRecords)
{
    CDataInterface callbacks;
    const QByteArray big(2000, '\0');
    using Callback = int (CDataInterface::*)(RecordView);
    // Callbacks that share one signature are checked through member pointers. OnMarket takes a
    // second argument and is therefore checked on its own.
    const Callback gated[] = {&CDataInterface::OnNotifyMarket, &CDataInterface::OnKLine,
                              &CDataInterface::OnPriPriceFeed, &CDataInterface::OnTick,
                              &CDataInterface::OnUptrend,      &CDataInterface::OnSnapShotMarket};
    const Callback open[] = {
        &CDataInterface::OnFinance,      &CDataInterface::OnDict,          &CDataInterface::OnServerTime,
        &CDataInterface::OnServerState,  &CDataInterface::OnBourseInfo,    &CDataInterface::OnBuySell,
        &CDataInterface::OnLoginState,   &CDataInterface::OnSpreadInfo,    &CDataInterface::OnNotifyMarketState,
        &CDataInterface::OnNotifySnapshot, &CDataInterface::OnPastDictNotify, &CDataInterface::OnNominalPrice,
        &CDataInterface::OnFairPrice,    &CDataInterface::OnJiesuanPrice,  &CDataInterface::OnDataSrcState,
        &CDataInterface::OnNetFlow,      &CDataInterface::OnPackageNum,    &CDataInterface::OnSessionInfo};

    GetState()->m_bDataEnabled = 0;
    for (Callback c : gated) {
        EXPECT_EQ((callbacks.*c)(View(big)), 1);
        // The gate is tested before the record: a null record gives 1 here, but 0 once data is
        // enabled.
        EXPECT_EQ((callbacks.*c)({}), 1);
    }
    EXPECT_EQ(callbacks.OnMarket(View(big), 1), 1);
    const QByteArray snapshot = IntRecord({42});
    EXPECT_EQ(callbacks.OnNotifySnapshot(View(snapshot)), 0);  // not gated
    EXPECT_EQ(GetData()->GetSnapshotCount(), 42);

    GetState()->m_bDataEnabled = 1;
    for (Callback c : gated)
        EXPECT_EQ((callbacks.*c)({}), 0);
    for (Callback c : open)
        EXPECT_EQ((callbacks.*c)({}), 0);
    EXPECT_EQ(callbacks.OnMarket({}, 1), 0);
    // Records shorter than their fixed part are dropped, never read past.
    const QByteArray one(1, '\x01');
    for (Callback c : gated)
        EXPECT_EQ((callbacks.*c)(View(one)), 0);
    for (Callback c : open)
        EXPECT_EQ((callbacks.*c)(View(one)), 0);
    // The one-byte record also went to OnNotifySnapshot above. The count must still be 42, which
    // shows that a short record leaves the stored value alone.
    EXPECT_EQ(GetData()->GetSnapshotCount(), 42);
}

TEST_F(MarketDataInterfaceTest, MarketStateNoticeClearsTicksByItsTable)
{
    CDataInterface callbacks;
    // Both bytes matter: state 5 clears for type 1 but not for type 2, and type 1 clears for
    // states 5 and 2 but not for 1.
    struct Case {
        uint8_t type, state;
        bool clears;
    } cases[] = {{1, 5, true}, {1, 2, true}, {3, 2, true}, {2, 5, false}, {1, 1, false}, {0, 0, false}};
    for (const Case& c : cases) {
        NoticeWindow window;
        GetData()->MarketData().AddObserver(&window);
        const QByteArray record{reinterpret_cast<const char*>(&c.type), 1};
        // Builds a four-byte record: type, state, then two zero bytes. The first case gives 01 05
        // 00 00.
        QByteArray notice = record + QByteArray(1, static_cast<char>(c.state)) + QByteArray(2, '\0');
        EXPECT_EQ(callbacks.OnNotifyMarketState(View(notice)), 0);
        Pump();
        EXPECT_EQ(window.Codes(), c.clears ? std::vector<int>{platform::notice::DayDataCleared} : std::vector<int>{})
            << int(c.type) << "/" << int(c.state);
        // The window ends with this pass of the loop, so it has to be unregistered here.
        GetData()->MarketData().RemoveObserver(&window);
    }
}

TEST_F(MarketDataInterfaceTest, RequestsGoToTheirLibraryAndNothingIsSentUnbound)
{
    CDataInterface link;
    EXPECT_EQ(link.Login(QStringLiteral("u"), 0), 0);  // not bound yet
    EXPECT_EQ(link.RequestKLine({}), 0);
    EXPECT_TRUE(log.Take().empty());

    link.Initialize(QByteArray(12, '\0'));
    // Quote is initialised before history, and both receive the same list.
    EXPECT_EQ(log.Take(), (Calls{"quote.Init 12", "history.Init 12"}));
    EXPECT_EQ(link.Login(QStringLiteral("alice"), 0), 7);
    // The fake never reports back, so the flag is set by sending the login, not by an answer from
    // the server. The second argument of Login picks the library: 0 for quote, 1 for history.
    EXPECT_TRUE(link.IsQuoteLoggedIn());
    EXPECT_FALSE(link.IsHistoryLoggedIn());
    EXPECT_EQ(link.Login(QStringLiteral("bob"), 1), 7);
    EXPECT_TRUE(link.IsHistoryLoggedIn());
    protocol::market::ZiXuanRequest favourites;
    favourites.pairs = {{1, 2}, {3, 4}};
    EXPECT_EQ(link.RequestZiXuan(favourites), 7);
    protocol::market::KLineRequest bars;
    bars.codeId = 11;
    bars.startTime = 1500000000;
    EXPECT_EQ(link.RequestKLine(bars), 7);
    protocol::market::UptrendRequest trend;
    trend.codeId = 12;
    EXPECT_EQ(link.RequestUptrend(trend), 7);
    EXPECT_EQ(link.RequestCancel(5, 0x040101, 13), 0);  // the result is always 0
    EXPECT_EQ(link.RequestCancel(0, 0x040101, 13), 0);  // id 0: nothing sent
    EXPECT_EQ(log.Take(), (Calls{"quote.Login alice", "history.Login bob", "quote.ReqZiXuan 2", "history.ReqKLine 11",
                                 "history.ReqUptrend 12", "quote.ReqCancel 5"}));
    link.InformExit();
    EXPECT_FALSE(link.IsQuoteLoggedIn());
    EXPECT_FALSE(link.IsHistoryLoggedIn());
    // Exit runs in the reverse order of initialisation: history first, then quote.
    EXPECT_EQ(log.Take(), (Calls{"history.Exit", "quote.Exit"}));
}

TEST_F(MarketDataInterfaceTest, WithoutAQuoteLibraryNeitherIsInitialisedAndQuoteRequestsSendNothing)
{
    InstallFakes(false);
    CDataInterface link;
    link.Initialize(QByteArray(12, '\0'));
    EXPECT_EQ(link.Login(QStringLiteral("alice"), 0), 0);
    EXPECT_EQ(link.RequestCancel(5, 1, 2), 0);
    protocol::market::KLineRequest bars;
    link.RequestKLine(bars);  // the history library exists but was never initialised
    // The login and the cancel belong to the quote library and leave no trace. No Init line
    // appears either, while the bar request still reaches history with its default codeId of 0.
    EXPECT_EQ(log.Take(), (Calls{"history.ReqKLine 0"}));
}

TEST_F(MarketDataInterfaceTest, RestartExitsTheOldLibrariesBeforeBindingNewOnes)
{
    CDataInterface link;
    link.Initialize(QByteArray(12, '\0'));
    link.Login(QStringLiteral("alice"), 0);
    log.Take();
    // A request made while a library exits must not reach it.
    onExit = [&] { link.RequestCancel(9, 1, 2); };
    link.Initialize(QByteArray(16, '\0'));  // later logins restart on a worker thread
    QElapsedTimer timer;
    timer.start();
    std::vector<std::string> calls;
    // The restart runs on another thread, so its four calls may arrive over several polls. The
    // five-second limit turns a hang into a failed comparison.
    while (calls.size() < 4 && timer.elapsed() < 5000) {
        for (std::string& c : log.Take())
            calls.push_back(std::move(c));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Cleared before the next restart, so that the exits below run without the extra cancel. The
    // hook also refers to link, which is gone by the time TearDown runs.
    onExit = nullptr;
    EXPECT_EQ(calls, (Calls{"history.Exit", "quote.Exit", "quote.Init 16", "history.Init 16"}));
    // The login as alice belonged to the old library, so the restart must drop the flag.
    EXPECT_FALSE(link.IsQuoteLoggedIn());

    // Exit during a restart waits for it: the libraries it binds are stopped too.
    link.Initialize(QByteArray(20, '\0'));
    // Called straight after Initialize with no polling. Six calls in the log show that the restart
    // finished first and that its new libraries were then stopped.
    link.InformExit();
    EXPECT_EQ(log.Take(), (Calls{"history.Exit", "quote.Exit", "quote.Init 20", "history.Init 20", "history.Exit",
                                 "quote.Exit"}));
}

TEST_F(MarketDataInterfaceTest, ServerStateReports)
{
    GetDataInterface()->Initialize(QByteArray(12, '\0'));
    log.Take();
    GetState()->m_bGuestLogin = 1;  // no configured user name in a test
    NoticeWindow window;
    GetState()->AddObserver(&window);
    using platform::notice::ServerStateChanged;
    using platform::notice::ServerStateReported;
    // Each case sets the two states, sends one report and lists the expected notices.
    // ServerStateChanged needs a real change: state 4 reported over 4 gives ServerStateReported
    // alone. A report of state 1 triggers a login even when the state was already 1.
    struct Case {
        const char* what;
        int quoteBefore;
        int historyBefore;
        std::vector<int32_t> report;  // state, type, kind
        std::vector<int> notices;
        const char* login;  // the library that logs in, or ""
    } cases[] = {
        {"quote accepts a login", 4, 2, {1, 1, 0}, {ServerStateChanged, ServerStateReported}, "quote"},
        {"repeated state 1 logs in again", 1, 2, {1, 1, 0}, {ServerStateReported}, "quote"},
        {"history accepts a login", 2, 4, {1, 1, 1}, {ServerStateChanged, ServerStateReported}, "history"},
        {"quote lost", 3, 2, {4, 1, 0}, {ServerStateChanged, ServerStateReported}, ""},
        {"quote lost twice over", 4, 2, {4, 1, 0}, {ServerStateReported}, ""},
        {"kind-1 server lost", 3, 3, {4, 1, 1}, {}, ""},
        {"other quote lost while type 1 was lost", 4, 2, {4, 2, 0}, {}, ""},
        {"logged in", 1, 2, {3, 1, 0}, {ServerStateChanged, ServerStateReported}, ""},
    };
    for (const Case& c : cases) {
        // Sets the state that type 1 reports act on and the history state. The state for type 2 is
        // not reset between cases.
        GetState()->m_nQuoteState = c.quoteBefore;
        GetState()->m_nHistoryState = c.historyBefore;
        window.notices.clear();
        const QByteArray record = IntRecord({c.report[0], c.report[1], c.report[2]});
        EXPECT_EQ(GetDataInterface()->OnServerState(View(record)), 0);
        Pump();
        EXPECT_EQ(window.Codes(), c.notices) << c.what;
        const Calls calls = log.Take();
        if (*c.login) {
            ASSERT_EQ(calls.size(), 1u) << c.what;
            const std::string prefix = std::string(c.login) + ".Login ";
            ASSERT_EQ(calls[0].rfind(prefix, 0), 0u) << c.what << ": " << calls[0];
            // A guest logs in under a number from 1 to 499 as the user name; stoi throws if the
            // name doesn't start with a number.
            const int guest = std::stoi(calls[0].substr(prefix.size()));
            EXPECT_GE(guest, 1);
            EXPECT_LE(guest, 499);
        } else {
            EXPECT_TRUE(calls.empty()) << c.what;
        }
    }
    EXPECT_EQ(GetState()->m_nQuoteState, 3);
    // Left by the {4, 2, 0} case: a type 2 report changes this state and not m_nQuoteState.
    EXPECT_EQ(GetState()->m_nOtherQuoteState, 4);
    GetState()->RemoveObserver(&window);
}

TEST_F(MarketDataInterfaceTest, LoginReportsClearTicksOnceAndRefusalsPostTheirResult)
{
    NoticeWindow state, quotes;
    GetState()->AddObserver(&state);
    GetData()->MarketData().AddObserver(&quotes);
    CDataInterface callbacks;
    auto report = [&](std::initializer_list<int32_t> r) {
        const QByteArray b = IntRecord(r);
        callbacks.OnLoginState(View(b));
        Pump();
    };
    report({2, -5, 0});
    // The refusal's result code travels in lParam, so the whole notice is compared and not just
    // its code.
    EXPECT_EQ(state.notices, (std::vector<Notice>{{platform::notice::ServerRefusedLogin, -5}}));
    EXPECT_TRUE(quotes.notices.empty());

    const QByteArray derivLoggedIn = IntRecord({3, 2, 0});
    callbacks.OnServerState(View(derivLoggedIn));
    report({2, 0, 0});
    // One successful login report after the type 2 server reached state 3 posts the notice twice;
    // repeating the report adds nothing.
    EXPECT_EQ(quotes.Codes(), (std::vector<int>{platform::notice::DayDataCleared, platform::notice::DayDataCleared}));
    report({2, 0, 0});  // once only
    EXPECT_EQ(quotes.notices.size(), 2u);

    const QByteArray stockLoggedIn = IntRecord({3, 1, 0});
    callbacks.OnServerState(View(stockLoggedIn));
    report({4, 1, 0});
    // The type 1 login has its own one-time clearing, which adds a single notice to the two
    // before.
    EXPECT_EQ(quotes.notices.size(), 3u);

    state.notices.clear();
    GetState()->SetTradeLoginState(1);
    const QByteArray lost = IntRecord({0});
    const QByteArray up = IntRecord({1});
    callbacks.OnDataSrcState(View(up));
    EXPECT_EQ(GetState()->m_bDataSourceConnected, 1);
    callbacks.OnDataSrcState(View(lost));
    Pump();
    EXPECT_EQ(GetState()->m_bDataSourceConnected, 0);
    EXPECT_EQ(state.Codes(), (std::vector<int>{platform::notice::TradeLoginChanged, platform::notice::MarketSourceLost}));
    // Losing the data source posts a notice but leaves the trade login as it was; Clear() is what
    // resets it to 0 and returns both server states to 2.
    EXPECT_EQ(GetState()->m_nTradeLoginState, 1);
    GetState()->Clear();
    EXPECT_EQ(GetState()->m_nTradeLoginState, 0);
    EXPECT_EQ(GetState()->m_nQuoteState, 2);
    EXPECT_EQ(GetState()->m_nHistoryState, 2);
    GetState()->RemoveObserver(&state);
    GetData()->MarketData().RemoveObserver(&quotes);
}

TEST_F(MarketDataInterfaceTest, CallbacksFromSeveralThreadsWhileTheUiThreadReads)
{
    CDataInterface callbacks;
    std::vector<protocol::market::DictRecord> records;
    for (uint32_t i = 1; i <= 200; ++i) {
        protocol::market::DictRecord d;
        d.codeId = i;
        d.code = QString::number(i);
        d.marketKey = 0x040101;
        d.simplifiedName = QStringLiteral("黄金%1").arg(i);
        d.englishName = QStringLiteral("Gold %1").arg(i);
        d.companyMask = 1;
        records.push_back(d);
    }
    // Encoded once, before the threads start, and then only read, so the same bytes can be
    // delivered 20 times without copying.
    const QByteArray dict = protocol::market::EncodeDict(records);
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        for (int i = 0; i < 20; ++i)
            callbacks.OnDict(View(dict));
        ++finished;
    });
    threads.emplace_back([&] {
        for (int i = 0; i < 500; ++i) {
            // Alternates between 4 and 3, beginning with 4, so the login report that follows keeps
            // meeting a changed state while other threads write.
            const QByteArray s = IntRecord({i % 2 ? 3 : 4, 2, 0});
            callbacks.OnServerState(View(s));
            const QByteArray l = IntRecord({2, 0, 0});
            callbacks.OnLoginState(View(l));
        }
        ++finished;
    });
    threads.emplace_back([&] {
        const QByteArray report(88, '\x01');
        const QByteArray bourse = QByteArray::fromHex("0100000000000000000000000000000000000000000000000000000007000000");
        const QByteArray session(40, '\x02');
        for (int i = 0; i < 500; ++i) {
            callbacks.OnBuySell(View(report));
            callbacks.OnBourseInfo(View(bourse));
            callbacks.OnSessionInfo(View(session));
        }
        ++finished;
    });
    threads.emplace_back([&] {
        for (int i = 0; i < 500; ++i) {
            const QByteArray flow = IntRecord({i, i});
            callbacks.OnNetFlow(View(flow));
            callbacks.OnPackageNum(View(flow));
        }
        ++finished;
    });
    // The UI thread reads while the callback threads run, until all are done.
    std::multimap<int, SymbolInfo> found;
    // All four threads have been added by now, so the size is fixed. Searching and pumping here
    // overlaps the reads with the writes of the callback threads.
    while (finished.load() < static_cast<int>(threads.size())) {
        found.clear();
        GetData()->Dict().SearchSymbols(QStringLiteral("hj"), found);
        Pump();
    }
    for (auto& t : threads)
        t.join();
    // The same 200 codes arrive 20 times, so repeated entries must replace the earlier ones
    // instead of adding to them.
    EXPECT_EQ(GetData()->Dict().Count(), 200u);
    // A dictionary that arrives while the quote state reads 3 starts the count
    // again, and the state thread flips it: every arrival counted, or fewer.
    EXPECT_GE(GetData()->Dict().ArrivalCount(), 1);
    EXPECT_LE(GetData()->Dict().ArrivalCount(), 20);
    // The last record wins: the total is 499, not the sum of 0 to 499, which would be 124750.
    EXPECT_EQ(GetData()->GetNetFlowTotal(), 499);
    found.clear();
    // "hj" is the pinyin initials of 黄金. Neither the codes nor the English names contain it, so
    // matches come from the Chinese name, and all 200 symbols qualify.
    GetData()->Dict().SearchSymbols(QStringLiteral("hj"), found);
    EXPECT_EQ(found.size(), 50u);  // the search's cap
}

}  // namespace
