#pragma once
// The trading module logged in to a served demo dealer on loopback, as the
// terminal runs it, for the benchmarks of the order windows and the trade
// panel; and the event pump they wait with.
#include "app/common/login_user.h"
#include "app/log/log_writer.h"
#include "bench/served_dealer.h"
#include "data/price_format.h"
#include "server/dealer_secrets.h"
#include "trade/hub/product_trade_rule.h"
#include "trade/hub/session_hub.h"
#include "trade/hub/trading_module.h"
#include "trade/store/trade_data.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QObject>

#include <functional>
#include <string>

namespace bench {

// Lets the windows and the hub run in 1-ms slices until `done` or the
// deadline; the answer of `done` at the end.
bool PumpEventsUntil(const std::function<bool()>& done, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return done();
}

// The trading module logged in to a served dealer, with a product it trades now.
struct DealerModule {
    bench::ServedDealer dealer;
    QObject owner;
    ITradeModuleUi* ui = nullptr;  // the module's windows, when a benchmark needs them
    CPelmoraDlg* hub = nullptr;
    TradeProduct* product = nullptr;
    const dealer::Product* priced = nullptr;
    std::string error;
    // Called with the hub before it logs in (views that must hear the login).
    std::function<void(CPelmoraDlg&)> beforeLogin;

    bool Open()
    {
        SetLogLevel(1);
        if (!dealer.Start(1e7)) {
            error = dealer.error.toStdString();
            return false;
        }
        QFile cert(dealer::SecretsIn(dealer.dir.path()).tlsCertPath);
        cert.open(QIODevice::ReadOnly);
        const QByteArray pem = cert.readAll();
        const uint16_t port = dealer.server->ports().trade;
        TradingModuleSetup setup;
        setup.tradeData = GetTradeData();
        setup.ui = ui;
        setup.prepareHub = [pem, port, before = beforeLogin](CPelmoraDlg& h) {
            h.SetTrustedCertificates(pem);
            h.SetRandomSource([] { return 0; });
            h.SetTradeHosts({{QStringLiteral("127.0.0.1"), port}});
            if (before)
                before(h);
        };
        SetTradingModuleSetup(std::move(setup));
        hub = OpenTradingModule(&owner, QString::number(dealer.account), QString::fromUtf8(dealer.password), 2, true,
                                QStringLiteral("Demo"));
        QDeadlineTimer deadline(20000);
        while (!(hub->sessionState(0) == LoggedIn && hub->download().symbolsLoaded && hub->download().ordersLoaded) &&
               !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        for (const auto& [source, p] : GetTradeData()->ProductsBySource()) {
            int status = 0;
            if (p->symbol && IsQuoteTradable(CodeIdFromString(QString::fromStdString(source)), &status)) {
                product = p;
                break;
            }
        }
        if (!product) {
            error = "not logged in, or the dealer trades nothing now";
            return false;
        }
        priced = dealer.core->products().Find(product->symbol->Name.toStdString());
        GetLoginUser()->tradeDelay = 0;
        return true;
    }
    // The dealer's current prices as the hub hands them on.
    ProductQuote Quote() const
    {
        const dealer::Quote q = dealer.core->QuoteOf(*priced);
        ProductQuote out;
        out.product = product->symbol->Name.toStdString();
        out.bid = out.last = q.ask;  // the buy price comes first
        out.ask = q.bid;
        return out;
    }
    ~DealerModule()
    {
        DestroyTradingModule();
        SetTradingModuleSetup({});
    }
};

}  // namespace bench
