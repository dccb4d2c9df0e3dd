#pragma once
// The terminal's side of an in-process dealer for end-to-end tests: the
// market data bound to its quote and history servers, the trading module
// logged in to its trade server and the trade side's link registered, as
// the terminal sets them up. Call Open through ASSERT_NO_FATAL_FAILURE.
#include "data/market_data_interface.h"
#include "data/market_stores.h"
#include "libs/marketdata/login_server_list.h"
#include "server/dealer_secrets.h"
#include "server/dealer_server.h"
#include "tests/support/wait_for.h"
#include "trade/hub/session_hub.h"
#include "trade/hub/trading_module.h"
#include "trade/store/trade_data.h"
#include "trade/store/trade_side_link_impl.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QObject>

#include <memory>

class DealerTradingSession {
public:
    ~DealerTradingSession() { Close(); }

    // `setup` brings the test's module hooks (ui, one-click window); the
    // trade store, certificate and hosts are filled in here.
    void Open(const dealer::DealerServer& server, const QString& dealerDir, uint32_t account,
              const QByteArray& password, TradingModuleSetup setup)
    {
        QFile cert(dealer::SecretsIn(dealerDir).tlsCertPath);
        ASSERT_TRUE(cert.open(QIODevice::ReadOnly));
        certificate_ = cert.readAll();
        open_ = true;

        GetState()->m_bGuestLogin = 1;
        GetState()->m_bDataEnabled = 1;
        const auto& ports = server.ports();
        GetDataInterface()->Initialize(marketdata::BuildLoginServerList(
            true, {{1, QStringLiteral("127.0.0.1"), ports.quote}, {1, QStringLiteral("127.0.0.1"), ports.history}}));
        ASSERT_TRUE(WaitFor([] { return GetData()->Dict().ArrivalCount() > 0; }, 20000));

        // The quote store applies pushed buy and sell prices with the trade
        // side's spreads, read through this link.
        link_ = std::make_unique<TradeSideLink>(GetTradeData());
        RegisterTradeSideLink(link_.get());
        const quint16 tradePort = ports.trade;
        setup.tradeData = GetTradeData();
        setup.prepareHub = [this, tradePort](CPelmoraDlg& hub) {
            hub.SetTrustedCertificates(certificate_);
            hub.SetRandomSource([] { return 0; });
            hub.SetTradeHosts({{QStringLiteral("127.0.0.1"), tradePort}});
        };
        SetTradingModuleSetup(std::move(setup));
        GetState()->m_nQuoteState.store(1);
        hub_ = OpenTradingModule(&owner_, QString::number(account), QString::fromUtf8(password), 2, true,
                                 QStringLiteral("Demo"));
        ASSERT_NE(hub_, nullptr);
        // A wide product list logs in in seconds, a checked build on a busy
        // machine takes several times as long: the wait ends at the login.
        ASSERT_TRUE(WaitFor([&] {
            const HubDownloadState& d = hub_->download();
            return hub_->sessionState(0) == LoggedIn && d.symbolsLoaded && d.positionsLoaded && d.ordersLoaded;
        }, 120000));
        GetState()->m_nQuoteState.store(3);  // the login resets the quote link's state
    }

    // The module, the link, the market data and the stores, in that order.
    void Close()
    {
        if (!open_)
            return;
        open_ = false;
        DestroyTradingModule();
        SetTradingModuleSetup({});
        RegisterTradeSideLink(nullptr);
        link_.reset();
        hub_ = nullptr;
        DeleteDataInterface();
        GetState()->m_bGuestLogin = 0;
        GetState()->m_bDataEnabled = 0;
        GetState()->Clear();
        DestroyData();
    }

    CPelmoraDlg* Hub() const { return hub_; }

private:
    bool open_ = false;
    QByteArray certificate_;
    std::unique_ptr<TradeSideLink> link_;
    QObject owner_;
    CPelmoraDlg* hub_ = nullptr;
};
