// CState: the connection and login reports of the market-data servers.
#include "app/config/config.h"
#include "app/log/log_writer.h"
#include "data/market_data_interface.h"
#include "data/market_stores.h"

#include <random>

namespace {

constexpr int kStateAcceptsLogin = 1;
constexpr int kStateLoggedIn = 3;
constexpr int kStateLost = 4;
constexpr qsizetype kMaxUserNameUnits = 80;

// A guest logs in under a random number from 1 to 499; a local engine
// leaves the process-wide generator alone.
QString GuestName()
{
    // One engine per thread, seeded on the thread's first guest login, so no lock is needed.
    static thread_local std::mt19937 engine{std::random_device{}()};
    std::uniform_int_distribution<int> pick(1, 499);
    return QString::number(pick(engine));
}

}  // namespace

// A non-zero kind selects the history server; otherwise type 1 is the quote server and other types
// share the third field.
void CState::OnServerState(int32_t state, int32_t type, int32_t kind)
{
    // Read before the exchange, because field may be this same variable.
    const int previousQuote = m_nQuoteState;
    std::atomic<int>& field = kind != 0 ? m_nHistoryState : (type == 1 ? m_nQuoteState : m_nOtherQuoteState);
    const int old = field.exchange(state);
    WriteLog(4, "Change net state, old state:%d, new state:%d, server type:%d. kind:%d", old, state, type, kind);
    // The new state is already stored when the early return is taken. That return also skips the
    // ServerStateReported notice at the end.
    if (state != old) {
        // A lost history server, or a quote server lost twice, is not news.
        if (state == kStateLost && (previousQuote == kStateLost || kind == 1))
            return;
        NotifyObservers(platform::notice::ServerStateChanged, 0);
    }
    // Runs on each such report, even when the state has not changed.
    if (state == kStateAcceptsLogin) {
        const QString name = m_bGuestLogin ? GuestName() : GetConfig()->GetUserName().left(kMaxUserNameUnits);
        GetDataInterface()->Login(name, kind);
    }
    // Marks the data of this server type as due for clearing; OnLoginState does the clearing once
    // a login is accepted.
    if (state == kStateLoggedIn) {
        if (type == 1)
            m_nStockData = 1;
        else if (type == 2)
            m_nDerivData = 1;
    }
    NotifyObservers(platform::notice::ServerStateReported, 0);
}

void CState::OnLoginState(int32_t kind, int32_t result, int32_t /*userType*/)
{
    // A refusal leaves the marks standing, so the old details stay until a later login succeeds.
    if (result < 0) {
        NotifyObservers(platform::notice::ServerRefusedLogin, result);
        return;
    }
    if (kind == 1 || kind == 4) {
        // The exchange takes the mark and resets it in one step, so repeated login reports clear
        // the details once per logged-in state.
        if (m_nStockData.exchange(0) != 0) {
            WriteLog(4, "Clear stock data.");
            GetData()->ClearDetailByKind(4);
        }
    } else if (kind == 2) {
        if (m_nDerivData.exchange(0) != 0) {
            WriteLog(4, "Clear deriv data.");
            GetData()->ClearDetailByKind(2);
            GetData()->ClearDetailByKind(3);
        }
    }
}

void CState::SetTradeLoginState(int state)
{
    m_nTradeLoginState = state;
    NotifyObservers(platform::notice::TradeLoginChanged, 0);
}

void CState::SetDataSourceConnected(bool connected)
{
    m_bDataSourceConnected = connected ? 1 : 0;
    // Only a loss sends a notice; a new connection is just recorded.
    if (!connected)
        NotifyObservers(platform::notice::MarketSourceLost, 0);
}
