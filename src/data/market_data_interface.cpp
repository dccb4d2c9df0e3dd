/*
 * Links the market-data libraries with the stores. Bind creates a history and a quote library and
 * passes them this object as their callback; records then arrive in the On methods, the way into
 * the stores and the state. Requests go the other way: a store calls StoreRequests, which finds
 * the CDataInterface singleton, which passes the request to the library bound at that moment or
 * returns 0 if there is none. The library pointers are used from several threads and guarded by
 * m_interfaceMutex; a restart empties them before the libraries exit.
 */
#include "data/market_data_interface.h"

#include "data/quote_request_port.h"

#include "app/log/log_writer.h"
#include "platform/app_paths.h"
#include "platform/thread_signal_stack.h"

#include <QDir>

#include <chrono>
#include <cstring>
#include <ctime>

namespace market_data_link {

namespace {

// Held while a factory runs, so a factory that called SetInterfaceFactories would deadlock.
std::mutex g_factoryMutex;
InterfaceFactory g_historyFactory;
InterfaceFactory g_quoteFactory;

std::unique_ptr<marketdata::IKDataInterface> MakeHistory()
{
    std::lock_guard lock(g_factoryMutex);
    return g_historyFactory ? g_historyFactory() : marketdata::GetKDataInterface();
}

std::unique_ptr<marketdata::IKDataInterface> MakeQuote()
{
    std::lock_guard lock(g_factoryMutex);
    return g_quoteFactory ? g_quoteFactory() : marketdata::GetKDataInterface_Market();
}

}  // namespace

// Takes effect at the next Bind, so call it before Initialize. An empty factory stands for the
// library's own entry point.
void SetInterfaceFactories(InterfaceFactory history, InterfaceFactory quote)
{
    std::lock_guard lock(g_factoryMutex);
    g_historyFactory = std::move(history);
    g_quoteFactory = std::move(quote);
}

}  // namespace market_data_link

namespace {

CDataInterface* g_dataInterface = nullptr;
std::mutex g_dataInterfaceMutex;

// Copies the bytes, as a field need not be aligned for T, and gives zero when the field would pass
// the end: 4 bytes at offset 96 need a record of 100. Where a missing field must not pass for a
// real zero, check the size first with Short.
template <typename T>
T Read(const marketdata::RecordView& v, size_t offset)
{
    T value{};
    if (offset + sizeof(T) <= v.size)
        std::memcpy(&value, v.data + offset, sizeof(T));  // records are little-endian, as is every target
    return value;
}

// Asked before log calls that read many fields: at log level 3, bars are logged and quotes, at
// level 4, are not.
bool Logs(int level) { return GetLogLevel() >= level; }

// While this holds, the callbacks for quotes, market pages, bars, ticks, trends, snapshots and
// price-feed results return 1 and leave the record unread. The others ignore the gate, so
// dictionaries, states and bourse data are taken in before it opens.
bool GateClosed() { return GetState()->m_bDataEnabled.load(std::memory_order_relaxed) == 0; }

// A record shorter than its fixed part is dropped with a log line.
bool Short(const marketdata::RecordView& v, size_t need, const char* what)
{
    if (v.size >= need)
        return false;
    WriteLog(1, "%s record of %u bytes dropped", what, v.size);
    return true;
}

// Callers check the 104 bytes first. CUR AMOUNT is read at 72 whatever the market, the offset
// kline_store.h names kAmountKind1; the other two kinds have 84 and 76 there. The quote form adds
// the time in UTC, so 3600 prints as 01:00:00, 1970/1/1; the snapshot form adds Buy and Sell
// instead.
void LogQuote(const char* head, const marketdata::RecordView& v, bool snapshot)
{
    const time_t t = static_cast<time_t>(Read<uint32_t>(v, 52));
    tm utc{};
    gmtime_r(&t, &utc);
    const double price = Read<float>(v, 16), open = Read<float>(v, 4), close = Read<float>(v, 0),
                 volume = Read<float>(v, 24), currentVolume = Read<float>(v, 20), amount = Read<float>(v, 28),
                 currentAmount = Read<float>(v, 72);
    if (snapshot) {
        WriteLog(4,
                 "%s, ID:%d, PRICE:%0.5f, OPEN:%0.6f, CLOSE:%0.6f, VOL:%0.2f, CUR VOL:%0.2f, AMOUNT:%0.2f, "
                 "CUR AMOUNT: %0.2f, Buy:%0.2f, Sell:%0.2f, TIME:%d",
                 head, Read<int32_t>(v, 96), price, open, close, volume, currentVolume, amount, currentAmount,
                 static_cast<double>(Read<float>(v, 36)), static_cast<double>(Read<float>(v, 40)),
                 Read<int32_t>(v, 52));
    } else {
        WriteLog(4,
                 "%s, ID:%d, PRICE:%0.5f, OPEN:%0.6f, CLOSE:%0.6f, VOL:%0.2f, CUR VOL:%0.2f, AMOUNT:%0.2f, "
                 "CUR AMOUNT: %0.2f, TIME:%d, %02u:%02u:%02u, %d/%d/%d",
                 head, Read<int32_t>(v, 96), price, open, close, volume, currentVolume, amount, currentAmount,
                 Read<int32_t>(v, 52), static_cast<unsigned>(utc.tm_hour), static_cast<unsigned>(utc.tm_min),
                 static_cast<unsigned>(utc.tm_sec), utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday);
    }
}

void LogPrice(const char* what, const marketdata::RecordView& v)
{
    if (Logs(4))
        WriteLog(4, "Recv %s Price Notify, CodeId:%d, Price:%.3f.", what, Read<int32_t>(v, 0),
                 static_cast<double>(Read<float>(v, 4)));
}

}  // namespace

// The lock makes two threads asking at once get the same object, but does not cover its use:
// callers must be done with the pointer before DeleteDataInterface. A call after that makes a new,
// unbound object.
CDataInterface* GetDataInterface()
{
    std::lock_guard lock(g_dataInterfaceMutex);
    if (!g_dataInterface)
        g_dataInterface = new CDataInterface;
    return g_dataInterface;
}

// InformExit runs without the mutex: a callback asking for the singleton would otherwise block on
// it, and for good if the library's Exit waits for that callback. Call this from one thread only,
// as the pointer is read and cleared under two separate locks.
void DeleteDataInterface()
{
    CDataInterface* old = nullptr;
    {
        std::lock_guard lock(g_dataInterfaceMutex);
        old = g_dataInterface;
    }
    if (!old)
        return;
    // A callback still running may reach the singleton: it must find this
    // one, not make a new one, until both libraries have stopped.
    old->InformExit();
    {
        std::lock_guard lock(g_dataInterfaceMutex);
        g_dataInterface = nullptr;
    }
    delete old;
}

CDataInterface::CDataInterface() = default;

// Destroying a std::thread that is still joinable ends the program, so the restart must be joined
// here at the latest. After DeleteDataInterface this is the second InformExit, and a library still
// bound gets Exit again.
CDataInterface::~CDataInterface() { InformExit(); }

// ---- callbacks -------------------------------------------------------------

int CDataInterface::OnNotifyMarket(marketdata::RecordView quote)
{
    if (GateClosed())
        return 1;
    // The null test comes first because Short looks at the size alone. The code id at offset 96
    // lies within the 104 bytes.
    if (!quote.data || Short(quote, 104, "quote"))
        return 0;
    if (Logs(4))
        LogQuote("Recv Notify Market", quote, false);
    GetData()->MarketData().SaveOneMarket(Read<int32_t>(quote, 96), quote.data, quote.size, 2);
    return 0;
}

int CDataInterface::OnMarket(marketdata::RecordView page, int notify)
{
    if (GateClosed())
        return 1;
    // The 12 bytes are the page head, whose last field is the two-byte count at offset 10. What
    // follows is left to the store, which gets the size.
    if (!page.data || Short(page, 12, "market page"))
        return 0;
    if (Logs(4))
        WriteLog(4, "Recv Market, Bourse:%d, Seq:%d, Pos:%d, Num:%d", Read<int32_t>(page, 0), Read<uint16_t>(page, 4),
                 Read<uint16_t>(page, 8), Read<uint16_t>(page, 10));
    GetData()->MarketData().OnRecvMarketPage(page.data, page.size, notify != 0);
    return 0;
}

int CDataInterface::OnKLine(marketdata::RecordView bars)
{
    if (GateClosed())
        return 1;
    // The head is four 4-byte fields with 28-byte bars behind it, so a block of two bars has 16 +
    // 2 * 28 = 72 bytes. Only the head is checked here; OnRecvKLine gets the whole block.
    if (!bars.data || Short(bars, 16, "bar"))
        return 0;
    if (Logs(3))
        WriteLog(3, "Recv KLine, Code ID:%d, KLine Type:%d, Num:%d", Read<int32_t>(bars, 0), Read<int32_t>(bars, 4),
                 Read<int32_t>(bars, 12));
    GetData()->KLineData().OnRecvKLine(Read<int32_t>(bars, 0), Read<int32_t>(bars, 4), bars.data, bars.size);
    return 0;
}

int CDataInterface::OnPriPriceFeed(marketdata::RecordView result)
{
    if (GateClosed())
        return 1;
    if (!result.data || Short(result, 4, "price feed"))
        return 0;
    // The result is only logged; no store or state changes.
    WriteLog(1, "Recv PriPriceFeed, ResultCode:%d", Read<int32_t>(result, 0));
    return 0;
}

int CDataInterface::OnTick(marketdata::RecordView ticks)
{
    if (GateClosed())
        return 1;
    if (!ticks.data || Short(ticks, 12, "tick"))
        return 0;
    if (Logs(3))
        WriteLog(3, "Recv Tick, Code ID:%d, Num:%d", Read<int32_t>(ticks, 0), Read<int32_t>(ticks, 4));
    // An outdated product is cleared first (notice 40).
    GetData()->DetailData().ReceiveTickBlock(Read<int32_t>(ticks, 0), ticks.data, ticks.size);
    return 0;
}

int CDataInterface::OnFinance(marketdata::RecordView finance)
{
    // No minimum size is asked here: a record under two bytes logs a count of 0, and the store is
    // still called with the true size.
    if (!finance.data)
        return 0;
    if (Logs(4))
        WriteLog(4, "Recv Finance, Num:%d", Read<uint16_t>(finance, 0));
    GetData()->MarketData().OnRecvFinance(finance.data, finance.size);
    return 0;
}

int CDataInterface::OnDict(marketdata::RecordView dict)
{
    if (!dict.data)
        return 0;
    WriteLog(1, "Recv Dict, Num:%d", Read<int32_t>(dict, 0));
    // Anchored to the data directory, never the working directory.
    const QString folder = platform::DataPath(QStringLiteral("dict"));
    // A failure to create the folder is only logged; the dictionary still goes on to OnRecvDict.
    if (!QDir(folder).exists() && !platform::MakeOwnerOnlyDir(folder))
        WriteLog(1, "create dict dir : fail. code=%d", errno);
    GetData()->Dict().OnRecvDict(dict.data, dict.size);
    return 0;
}

int CDataInterface::OnUptrend(marketdata::RecordView day)
{
    if (GateClosed())
        return 1;
    if (!day.data || Short(day, 28, "trend"))
        return 0;
    if (Logs(3))
        WriteLog(3, "Recv Uptrend, Code ID:%d, Day:%d, Num:%d, Close:%0.4f", Read<int32_t>(day, 0),
                 Read<int32_t>(day, 4), Read<int32_t>(day, 24), static_cast<double>(Read<float>(day, 8)));
    GetData()->UptrendData().OnRecvUptrend(Read<int32_t>(day, 0), Read<int32_t>(day, 4), day.data, day.size);
    return 0;
}

int CDataInterface::OnServerTime(marketdata::RecordView time)
{
    if (!time.data || Short(time, 4, "server time"))
        return 0;
    return OnServerTime(Read<uint32_t>(time, 0));
}

int CDataInterface::OnServerState(marketdata::RecordView state)
{
    if (!state.data || Short(state, 12, "server state"))
        return 0;
    WriteLog(3, "Recv Sever State: %d!", Read<int32_t>(state, 0));
    GetState()->OnServerState(Read<int32_t>(state, 0), Read<int32_t>(state, 4), Read<int32_t>(state, 8));
    return 0;
}

int CDataInterface::OnBourseInfo(marketdata::RecordView bourses)
{
    if (!bourses.data)
        return 0;
    if (Logs(4))
        WriteLog(4, "Recv Bourse Info, Num:%d", Read<uint16_t>(bourses, 0));
    GetData()->SaveBourseInfo(bourses.data, bourses.size);
    return 0;
}

int CDataInterface::OnBuySell(marketdata::RecordView report)
{
    if (!report.data || Short(report, 8, "buy/sell"))
        return 0;
    if (Logs(5))
        WriteLog(5, "Recv BuySell, Code ID:%d, flag:%d!", Read<int32_t>(report, 0), Read<int32_t>(report, 4));
    GetData()->BuySellData().SaveBuySell(Read<uint32_t>(report, 0), report.data, report.size);
    return 0;
}

int CDataInterface::OnSnapShotMarket(marketdata::RecordView quote)
{
    if (GateClosed())
        return 1;
    if (!quote.data || Short(quote, 104, "snapshot"))
        return 0;
    if (Logs(4))
        LogQuote("Recv SnapShot Market", quote, true);
    GetData()->MarketData().OnSnapShotMarket(Read<int32_t>(quote, 96), quote.data, quote.size);
    return 0;
}

int CDataInterface::OnLoginState(marketdata::RecordView state)
{
    if (!state.data || Short(state, 12, "login state"))
        return 0;
    WriteLog(3, "Recv Login State, Sever Kind:%d State:%d, User Type:%d!", Read<int32_t>(state, 0),
             Read<int32_t>(state, 4), Read<int32_t>(state, 8));
    GetState()->OnLoginState(Read<int32_t>(state, 0), Read<int32_t>(state, 4), Read<int32_t>(state, 8));
    return 0;
}

int CDataInterface::OnSpreadInfo(marketdata::RecordView spreads)
{
    if (!spreads.data)
        return 0;
    if (Logs(4))
        WriteLog(4, "Recv Spread Info, Num:%d", Read<uint16_t>(spreads, 8));
    GetData()->Dict().AddSpreadInfo(spreads.data, spreads.size);
    return 0;
}

int CDataInterface::OnNotifyMarketState(marketdata::RecordView notice)
{
    if (!notice.data || Short(notice, 2, "market state"))
        return 0;
    const uint8_t type = notice.data[0];
    const uint8_t state = notice.data[1];
    if (Logs(4))
        WriteLog(4, "Recv Notify Market State, Type:%d, State:%d.", type, state);
    // Type 1 with state 5 clears kind 1, and state 2 clears whichever type came. So (1, 5) and (1,
    // 2) clear kind 1, (3, 2) clears kind 3, and (3, 5) clears nothing.
    if (type == 1 && state == 5)
        GetData()->ClearDetailByKind(1);
    else if (state == 2)
        GetData()->ClearDetailByKind(type);
    return 0;
}

int CDataInterface::OnNotifySnapshot(marketdata::RecordView count)
{
    if (!count.data || Short(count, 4, "snapshot count"))
        return 0;
    if (Logs(4))
        WriteLog(4, "Recv Notify snapshot num:%d.", Read<int32_t>(count, 0));
    GetData()->SetSnapshotCount(Read<int32_t>(count, 0));
    return 0;
}

int CDataInterface::OnPastDictNotify(marketdata::RecordView dict)
{
    if (!dict.data)
        return 0;
    if (Logs(4))
        WriteLog(4, "Recv Past Dict Notify, Num:%d.", Read<int32_t>(dict, 0));
    GetData()->Dict().OnRecvPastDict(dict.data, dict.size);
    return 0;
}

int CDataInterface::OnNominalPrice(marketdata::RecordView price)
{
    // Nominal, fair and settlement prices share one layout, code id at 0 and a float at 4, hence
    // the 8 bytes. The setter gets the whole record, not the price read for the log.
    if (!price.data || Short(price, 8, "price"))
        return 0;
    LogPrice("Nominal", price);
    GetData()->MarketData().SetNominalPrice(Read<int32_t>(price, 0), price.data, price.size);
    return 0;
}

int CDataInterface::OnFairPrice(marketdata::RecordView price)
{
    if (!price.data || Short(price, 8, "price"))
        return 0;
    LogPrice("Fair", price);
    GetData()->MarketData().SetFairPrice(Read<int32_t>(price, 0), price.data, price.size);
    return 0;
}

int CDataInterface::OnJiesuanPrice(marketdata::RecordView price)
{
    if (!price.data || Short(price, 8, "price"))
        return 0;
    LogPrice("Jiesuan", price);
    GetData()->MarketData().SetSettlementPrice(Read<int32_t>(price, 0), price.data, price.size);
    return 0;
}

int CDataInterface::OnDataSrcState(marketdata::RecordView connected)
{
    if (!connected.data || Short(connected, 4, "data source"))
        return 0;
    const int32_t value = Read<int32_t>(connected, 0);
    WriteLog(1, "Recv data src state, is connected:%d.", value);
    GetState()->SetDataSourceConnected(value != 0);
    return 0;
}

int CDataInterface::OnNetFlow(marketdata::RecordView flow)
{
    if (!flow.data || Short(flow, 8, "net flow"))
        return 0;
    const int32_t total = Read<int32_t>(flow, 0), current = Read<int32_t>(flow, 4);
    if (Logs(4))
        WriteLog(4, "Recv net flow, total:%d, current:%d.", total, current);
    GetData()->SetNetFlow(total, current);
    return 0;
}

int CDataInterface::OnPackageNum(marketdata::RecordView count)
{
    if (!count.data || Short(count, 4, "package count"))
        return 0;
    if (Logs(4))
        WriteLog(4, "Recv package num:%d.", Read<int32_t>(count, 0));
    GetData()->SetPackageCount(Read<int32_t>(count, 0));
    return 0;
}

int CDataInterface::OnSessionInfo(marketdata::RecordView session)
{
    if (!session.data)
        return 0;
    GetData()->SaveSessionInfo(session.data, session.size);
    return 0;
}

// ---- binding ---------------------------------------------------------------

CDataInterface::Interface CDataInterface::History() const
{
    // The copy of the shared pointer keeps the library object alive for the caller even if a
    // restart empties the member meanwhile. The mutex is free again before the library is called,
    // so a callback may ask for an interface during that call.
    std::lock_guard lock(m_interfaceMutex);
    return m_history;
}

CDataInterface::Interface CDataInterface::Quote() const
{
    std::lock_guard lock(m_interfaceMutex);
    return m_quote;
}

// Starts the two libraries as a pair: if either is missing, neither gets Init. No lock is held
// during Init, as a callback may come back for History or Quote.
void CDataInterface::Bind(const QByteArray& serverList)
{
    Interface history(market_data_link::MakeHistory());
    Interface quote;
    if (history)
        quote = Interface(market_data_link::MakeQuote());
    {
        // Both members are set before either Init, so a request made from an early callback
        // already finds its library.
        std::lock_guard lock(m_interfaceMutex);
        m_history = history;
        m_quote = quote;
    }
    if (history && quote) {
        // The port gets a bare pointer that m_quote keeps alive, so it must be detached before
        // that object is let go, as the restart does.
        quote_requests::Bind(quote.get());
        quote->Init(this, serverList);
        history->Init(this, serverList);
    }
}

// The first call binds on the caller's thread. Later ones leave the work to m_restart, because a
// restart pauses for a second. m_bound is set whatever Bind achieved, so after a first call that
// got no library the next one tries again through a restart.
void CDataInterface::Initialize(const QByteArray& serverList)
{
    WriteLog(1, "CDataInterface::Initialize start.");
    if (!m_bound) {
        m_bound = true;
        Bind(serverList);
    } else {
        std::lock_guard lock(m_restartMutex);
        // Assigning to a joinable std::thread ends the program, so an earlier restart is waited
        // for. This also keeps two restarts from overlapping, at the price of blocking the caller.
        if (m_restart.joinable())
            m_restart.join();
        // The server list is captured by value, as the caller's array may be gone before the
        // thread reads it.
        m_restart = std::thread([this, serverList] {
            platform::EnsureThreadSignalStack();
            RestartKDataSource(serverList);
        });
    }
    WriteLog(1, "CDataInterface::Initialize end.");
}

// Runs on the m_restart thread, so it must not go through InformExit: that joins the restart, and
// a thread cannot join itself. The login marks return to 0, as the new libraries have had no
// login.
void CDataInterface::RestartKDataSource(const QByteArray& serverList)
{
    m_historyLoggedIn = 0;
    m_quoteLoggedIn = 0;
    Interface history, quote;
    {
        // Cleared before Exit: nothing reaches an exited library.
        std::lock_guard lock(m_interfaceMutex);
        history.swap(m_history);
        quote.swap(m_quote);
    }
    // The port has its own pointer, which emptying m_quote does not touch, so it is detached
    // separately.
    quote_requests::Bind(nullptr);
    if (history) {
        WriteLog(3, "Inform Exit!");
        history->Exit();
    }
    if (quote)
        quote->Exit();
    // During this second requests find no library and return 0; this class does not keep them for
    // later. The locals hold the old objects until the new pair is bound.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    Bind(serverList);
}

// Holding m_restartMutex through the join keeps Initialize from replacing m_restart meanwhile. The
// wait can last for the pause and the new Bind.
void CDataInterface::JoinRestart()
{
    std::lock_guard lock(m_restartMutex);
    if (m_restart.joinable())
        m_restart.join();
}

// ---- requests --------------------------------------------------------------

int CDataInterface::Login(const QString& userName, int serverKind)
{
    const QByteArray name = userName.toUtf8();
    // Kind 0 is the quote library, any other value the history library. If that one is not bound,
    // the method returns 0 and leaves its mark alone.
    if (serverKind != 0) {
        Interface history = History();
        if (!history)
            return 0;
        WriteLog(4, "Login, User Name:%s.", name.constData());
        // Set before the call, so it says that a login was sent, not that it was accepted.
        m_historyLoggedIn = 1;
        return history->Login(userName);
    }
    Interface quote = Quote();
    if (!quote)
        return 0;
    WriteLog(4, "Login market, User Name:%s.", name.constData());
    m_quoteLoggedIn = 1;
    return quote->Login(userName);
}

int CDataInterface::InformExit()
{
    JoinRestart();  // a restart under way would bind the libraries again
    m_historyLoggedIn = 0;
    m_quoteLoggedIn = 0;
    if (Interface history = History()) {
        WriteLog(3, "Inform Exit!");
        history->Exit();
    }
    Interface quote = Quote();
    quote_requests::Bind(nullptr);  // nothing reaches an exited library
    // Only the quote library's result is returned; the history library's is dropped.
    return quote ? quote->Exit() : 0;
}

int CDataInterface::RequestZiXuan(const protocol::market::ZiXuanRequest& r)
{
    // This request goes to the quote library, while bars, ticks and trends are asked of the
    // history library.
    Interface quote = Quote();
    if (!quote)
        return 0;
    if (Logs(4)) {
        WriteLog(4, "REQ ZiXuan, ID:%d, Num:%d", static_cast<int>(r.requestId), static_cast<int>(r.pairs.size()));
        for (const auto& pair : r.pairs)
            WriteLog(4, "REQ ZiXuan, CodeID:%d, TypeID:%d", static_cast<int>(pair.codeId),
                     static_cast<int>(pair.typeId));
    }
    return quote->ReqZiXuan(r);
}

int CDataInterface::RequestUptrend(const protocol::market::UptrendRequest& r)
{
    Interface history = History();
    if (!history)
        return 0;
    WriteLog(3, "REQ Uptrend, ID:%d, Code ID:%d, Start Day:%d, Num:%d", static_cast<int>(r.requestId),
             static_cast<int>(r.codeId), static_cast<int>(r.startDay), r.count);
    return history->ReqUptrend(r);
}

int CDataInterface::RequestKLine(const protocol::market::KLineRequest& r)
{
    Interface history = History();
    if (!history)
        return 0;
    if (Logs(3)) {
        WriteLog(3, "REQ KLine, ID:%d, Code ID:%d, KLine Type:%d, Start Time:%d, Num:%d", static_cast<int>(r.requestId),
                 static_cast<int>(r.codeId), static_cast<int>(r.kind), static_cast<int>(r.startTime), r.count);
        // A start time of 0 gets no date line. The date is in local time, unlike LogQuote's UTC,
        // so one value can show different hours in the two.
        if (r.startTime != 0) {
            const time_t t = static_cast<time_t>(r.startTime);
            tm local{};
            localtime_r(&t, &local);
            WriteLog(3, "KLine Start Time:%d-%d-%d %d:%d:%d.", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                     local.tm_hour, local.tm_min, local.tm_sec);
        }
    }
    return history->ReqKLine(r);
}

int CDataInterface::RequestTick(const protocol::market::TickRequest& r)
{
    Interface history = History();
    if (!history)
        return 0;
    WriteLog(3, "REQ Tick, ID:%d, Code ID:%d, Pos:%d, Num:%d, last index:%d, first index:%d",
             static_cast<int>(r.requestId), static_cast<int>(r.codeId), r.position, r.count,
             static_cast<int>(r.lastIndex), static_cast<int>(r.firstIndex));
    return history->ReqTick(r);
}

int CDataInterface::ClearHistoryData(const marketdata::ClearDataRequest& r)
{
    Interface history = History();
    if (!history)
        return 0;
    WriteLog(3, "ClearData, ");
    return history->ClearData(r);
}

namespace {

// The bar, tick and trend stores send their requests through the callback
// object; it drops them while a library is not bound.
class StoreRequests final : public IKLineRequests, public ITickRequests, public ITrendRequests {
public:
    // The singleton is looked up on each call, as it may be deleted while this object lives. The
    // result is dropped, so a store is not told whether a library was bound.
    void RequestKLine(const protocol::market::KLineRequest& r) override { GetDataInterface()->RequestKLine(r); }
    void CancelRequest(const protocol::market::CancelRequest& r) override { GetDataInterface()->RequestCancel(r); }
    void ClearData(const marketdata::ClearDataRequest& r) override { GetDataInterface()->ClearHistoryData(r); }
    void RequestTick(uint32_t marketKey, int32_t codeId, int32_t position, int32_t count, uint32_t previousId,
                     uint32_t newId, uint32_t lastIndex, uint32_t firstIndex) override
    {
        CDataInterface* link = GetDataInterface();
        // The request being replaced is cancelled before the new one goes out; RequestCancel skips
        // a previousId of 0.
        link->RequestCancel(previousId, marketKey, static_cast<uint32_t>(codeId));
        protocol::market::TickRequest r;
        r.requestId = newId;
        r.marketKey = marketKey;
        // The cast keeps the bits: a code id of -5 travels as 4294967291 and reads as -5 again
        // when taken as signed.
        r.codeId = static_cast<uint32_t>(codeId);
        r.position = position;
        r.count = count;
        r.lastIndex = lastIndex;
        r.firstIndex = firstIndex;
        link->RequestTick(r);
    }
    void CancelRequest(uint32_t marketKey, int32_t codeId, uint32_t previousId) override
    {
        // RequestCancel takes the request id first, this method takes it last. All three are
        // 32-bit integers, so swapped arguments would still compile.
        GetDataInterface()->RequestCancel(previousId, marketKey, static_cast<uint32_t>(codeId));
    }
    void RequestUptrend(uint32_t marketKey, int32_t codeId, uint32_t requestId, uint32_t day, int16_t count) override
    {
        protocol::market::UptrendRequest r;
        r.requestId = requestId;
        r.marketKey = marketKey;
        r.codeId = static_cast<uint32_t>(codeId);
        r.startDay = day;
        r.count = count;
        GetDataInterface()->RequestUptrend(r);
    }
    void ClearTrend(int32_t codeId) override
    {
        GetDataInterface()->ClearHistoryData({1, 0, static_cast<uint32_t>(codeId)});
    }
};

}  // namespace

// The bar store keeps the bare pointer, so the object is static and lives until the program ends.
// It has no data, and a second call sets the same address again. Run this before the stores are
// asked for data: the bar store's m_requests is null until then.
void ConnectStoreRequests(CData& data)
{
    static StoreRequests requests;
    data.KLineData().SetRequests(&requests);
    data.DetailData().SetRequests(&requests);
    data.UptrendData().SetRequests(&requests);
}

// Cancels go through the quote library, also for bars, ticks and trends asked of the history
// library. The result is 0 whether or not a cancel was sent.
int CDataInterface::RequestCancel(const protocol::market::CancelRequest& r)
{
    if (Interface quote = Quote()) {
        WriteLog(3, "REQ Cancel, ID:%d, CodeID:%d.", static_cast<int>(r.requestId), static_cast<int>(r.codeId));
        quote->ReqCancel(r);
    }
    return 0;
}

int CDataInterface::RequestCancel(uint32_t requestId, uint32_t marketKey, uint32_t codeId)
{
    // An id of 0 stands for no earlier request, so nothing is sent or logged.
    if (requestId == 0)
        return 0;
    protocol::market::CancelRequest r;
    r.requestId = requestId;
    r.marketKey = marketKey;
    r.codeId = codeId;
    return RequestCancel(r);
}
