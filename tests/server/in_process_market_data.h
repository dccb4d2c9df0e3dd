#pragma once
// The terminal's market-data stores bound to the in-process dealer, as a
// guest (market data needs no account): the data folder, the callback
// object logged into both servers with the dictionary and the server time
// in, torn down in order. For the end-to-end tests of the stores and of the
// windows on them.
#include "data/headless_store_session.h"
#include "data/market_data_interface.h"
#include "data/market_stores.h"
#include "data/server_clock.h"
#include "libs/marketdata/login_server_list.h"
#include "platform/app_paths.h"
#include "platform/window_message.h"
#include "tests/server/in_process_dealer.h"

#include <QObject>
#include <QTemporaryDir>

#include <functional>
#include <map>

namespace dealer::test {

// Runs the stores' event loop until done() holds or the time is up.
inline bool WaitFor(const std::function<bool()>& done, int timeoutMs = 20000)
{
    return headless::StoreSession::RunUntil(done, timeoutMs);
}

// Counts the stores' notices about one product; onNotice, when set, runs
// for each as a window would.
class ProductNotices : public platform::MessageWindow<QObject> {
public:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        if (m.message == platform::msg::Notify && m.lParam == code) {
            ++counts[static_cast<int>(m.wParam)];
            if (onNotice)
                onNotice(static_cast<int>(m.wParam));
        }
        return 0;
    }
    int Count(int notice) const
    {
        const auto it = counts.find(notice);
        return it == counts.end() ? 0 : it->second;
    }
    platform::LPARAM code = 0;
    std::map<int, int> counts;
    std::function<void(int)> onNotice;
};

// A guest's data folder beside the dealer; the stores and the callback
// object are torn down with it.
class InProcessGuestData : public InProcessDealer {
protected:
    void SetUp() override
    {
        InProcessDealer::SetUp();
        ASSERT_TRUE(dataDir_.isValid());
        platform::SetDataDirForTesting(dataDir_.path());
        GetState()->m_bGuestLogin = 1;
        GetState()->m_bDataEnabled = 1;
    }
    void TearDown() override
    {
        DeleteDataInterface();
        GetState()->m_bGuestLogin = 0;
        GetState()->m_bDataEnabled = 0;
        GetState()->Clear();
        DestroyData();
        platform::SetDataDirForTesting({});
        InProcessDealer::TearDown();
    }

    QTemporaryDir dataDir_;
};

class InProcessMarketData : public InProcessGuestData {
protected:
    void SetUp() override
    {
        InProcessGuestData::SetUp();
        if (HasFatalFailure())
            return;
        GetDataInterface()->Initialize(marketdata::BuildLoginServerList(
            true, {{1, QStringLiteral("127.0.0.1"), ports_.quote}, {1, QStringLiteral("127.0.0.1"), ports_.history}}));
        ASSERT_TRUE(headless::StoreSession::RunUntil(
            [] {
                return GetData()->Dict().ArrivalCount() > 0 && GetDataInterface()->IsHistoryLoggedIn() &&
                       GetMarketTimeNow() != 0;
            },
            20000));
    }
};

// BTCUSD (it trades every day) with counters of its notices from the quote
// store and from the one other store a test watches (ticks unless told).
class InProcessBtcusdData : public InProcessMarketData {
protected:
    void SetUp() override
    {
        InProcessMarketData::SetUp();
        if (HasFatalFailure())
            return;
        SymbolInfo s;
        ASSERT_TRUE(GetData()->Dict().FindSymbolByName(QStringLiteral("BTCUSD"), s));
        code_ = s.codeId;
        watched_.code = code_;
        quotes_.code = code_;
        WatchedStore().AddObserver(&watched_);
        GetData()->MarketData().AddObserver(&quotes_);
    }
    void TearDown() override
    {
        WatchedStore().RemoveObserver(&watched_);
        GetData()->MarketData().RemoveObserver(&quotes_);
        InProcessMarketData::TearDown();
    }
    virtual CDataBase& WatchedStore() { return GetData()->DetailData(); }

    int32_t code_ = 0;
    ProductNotices watched_;
    ProductNotices quotes_;
};

}  // namespace dealer::test
