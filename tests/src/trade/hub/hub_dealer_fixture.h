#pragma once
// A demo dealer on ephemeral loopback ports and a hub with recording stand-ins.
#include "trade/hub/session_hub.h"
#include "trade/hub/trading_module.h"

#include "trade/store/trade_data.h"

#include "data/market_stores.h"
#include "data/price_format.h"


#include "app/log/log_writer.h"
#include "libs/langtext/text_res.h"
#include "platform/app_paths.h"
#include "platform/notice_codes.h"
#include "server/dealer_secrets.h"
#include "server/dealer_server.h"
#include "server/dealing_core.h"
#include "server/password_hash.h"
#include "tests/support/in_process_dealer.h"
#include "tests/support/wait_for.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTemporaryDir>

#include <functional>
#include <string>
#include <tuple>


namespace hubtest {

struct RecordingLoginView : IHubLoginView {
    void SetLoginStep(int c, int s, int code) override { steps.emplace_back(c, s, code); }
    void SetLoginUiState(int state) override { uiStates.push_back(state); }
    QString AccountText() const override { return account; }
    QString PasswordText() const override { return password; }
    void OnTypeStates(int state) override
    {
        typeStates.push_back(state);
        if (onTypeStates)
            onTypeStates(state);
    }
    void SetLoginFields(const QString& a, const QString& p) override
    {
        account = a;
        password = p;
    }
    bool HasStep(int c, int s, int code) const
    {
        return std::find(steps.begin(), steps.end(), std::make_tuple(c, s, code)) != steps.end();
    }
    // "connection/step/code" of each step, for a failure's message.
    std::string StepsText() const
    {
        std::string text;
        for (const auto& [c, s, code] : steps)
            text += std::to_string(c) + '/' + std::to_string(s) + '/' + std::to_string(code) + ' ';
        return text;
    }
    std::vector<std::tuple<int, int, int>> steps;
    std::vector<int> uiStates;
    std::vector<int> typeStates;
    std::function<void(int)> onTypeStates;  // the login dialog's state machine
    QString account, password;
};

struct RecordingGui : IHubGui {
    void CloseTradeWindows() override { ++closes; }
    void CloseTradePane() override { ++paneCloses; }
    void BackToLogin(int textId) override { backToLogin.push_back(textId); }
    void ShowTradeWindow() override { ++tradeWindowShown; }
    int closes = 0, paneCloses = 0, tradeWindowShown = 0;
    std::vector<int> backToLogin;
};

// Loads every language's text table now: a test that points the
// installation at another folder must not leave an empty table cached for
// the tests after it.
inline void LoadAllTextTables()
{
    for (int language : {0, 1, 2})
        CTextRes::GetInstance()->Table(language);
}

// A port nobody listens on.
inline int ClosedPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

class HubAgainstDealer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        QByteArray password;
        ASSERT_NO_FATAL_FAILURE(StartInProcessDealer(dir_.path(), core_, server_, &account_, &password));
        QFile cert(dealer::SecretsIn(dir_.path()).tlsCertPath);
        ASSERT_TRUE(cert.open(QIODevice::ReadOnly));
        view_.account = QString::number(account_);
        view_.password = QString::fromUtf8(password);

        certificate_ = cert.readAll();
        // The login's own time-out stays the product's: a loaded machine
        // may take longer than any short one to check a password.
        HubTimings t;
        t.keepAliveMs = 50;
        t.countdownStepMs = 10;
        MakeHub(t);
    }

    void MakeHub(const HubTimings& t)
    {
        hub_.reset();
        hub_ = std::make_unique<CPelmoraDlg>(&tradeData_, &view_, t);
        hub_->SetTrustedCertificates(certificate_);
        hub_->SetRandomSource([] { return 0; });  // countdown 5
        hub_->SetGui(&gui_);
        hub_->SetGuestLoginFlag([this] { return guest_; });
    }

    void LogIn()
    {
        hub_->SetTradeHosts({DealerHost()});
        hub_->StartLogin(false);
        ASSERT_TRUE(WaitFor([&] { return hub_->autoRelogin(); })) << "login steps: " << view_.StepsText();
    }

    void TearDown() override { hub_.reset(); }

    HubHost DealerHost() const { return {QStringLiteral("127.0.0.1"), server_->ports().trade}; }

    // The dealer's certificate and key, for a stand-in server the hub trusts.
    void DealerTls(QSslConfiguration* tls) const
    {
        QFile keyFile(dealer::SecretsIn(dir_.path()).tlsKeyPath);
        ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly));
        *tls = QSslConfiguration::defaultConfiguration();
        tls->setLocalCertificate(QSslCertificate(certificate_));
        const QByteArray key = keyFile.readAll();
        tls->setPrivateKey(QSslKey(key, QSsl::Ec));
        if (tls->privateKey().isNull())
            tls->setPrivateKey(QSslKey(key, QSsl::Rsa));
        ASSERT_FALSE(tls->privateKey().isNull());
    }

    // The trading module on the process's trade store, its hub trusting this
    // dealer and logging in to it without a random delay.
    TradingModuleSetup ModuleSetup(ITradeModuleUi* ui)
    {
        TradingModuleSetup setup;
        setup.tradeData = GetTradeData();
        setup.ui = ui;
        setup.prepareHub = [this](CPelmoraDlg& hub) {
            hub.SetTrustedCertificates(certificate_);
            hub.SetRandomSource([] { return 0; });
            hub.SetTradeHosts({DealerHost()});
        };
        return setup;
    }

    // The trading module (its setup registered first) logged in to this
    // dealer, and a product the dealer trades now, offered by the dictionary,
    // with the dealer's prices as the quote hook would keep them.
    void LogInModuleWithTradableProduct(QObject* owner, CPelmoraDlg** hub, int32_t* codeId, TradeProduct** product)
    {
        *hub = OpenTradingModule(owner, view_.account, view_.password, 2, true, QStringLiteral("Demo"));
        CPelmoraDlg* h = *hub;
        ASSERT_TRUE(WaitFor([&] {
            const HubDownloadState& d = h->download();
            return h->sessionState(0) == LoggedIn && d.symbolsLoaded && d.positionsLoaded && d.ordersLoaded;
        }, 10000));
        *product = nullptr;
        for (const auto& [source, p] : GetTradeData()->ProductsBySource()) {
            const int32_t id = CodeIdFromString(QString::fromStdString(source));
            int status = 0;
            if (p->symbol && IsQuoteTradable(id, &status)) {
                *codeId = id;
                *product = p;
                break;
            }
        }
        ASSERT_NE(*product, nullptr) << "the dealer trades nothing now";
        GetState()->m_nQuoteState.store(3);  // the login resets the quote link's state
        OfferProduct(*codeId, *product);
    }
    // Logged in with EURUSD as the product, offered by the dictionary at the
    // dealer's prices and announced to the hub as a rebuilt dictionary.
    void LogInModuleWithEurUsd(QObject* owner, CPelmoraDlg** hub, int32_t* codeId, TradeProduct** product)
    {
        ASSERT_NO_FATAL_FAILURE(LogInModuleWithTradableProduct(owner, hub, codeId, product));
        GetState()->m_nTradeLoginState = 3;  // the login state machine's, logged in
        *product = GetTradeData()->GetProductOfSymbol(QStringLiteral("EURUSD"));
        ASSERT_NE(*product, nullptr);
        *codeId = CodeIdFromString(QString::fromStdString((*product)->source));
        OfferProduct(*codeId, *product);
        (*hub)->OnDataUpdate(platform::notice::DictionaryRebuilt, 0);
    }
    // The product offered by the dictionary alone, at the dealer's prices.
    void OfferProduct(int32_t codeId, TradeProduct* product)
    {
        SymbolInfo offered;
        offered.codeId = codeId;
        GetData()->Dict().SetSymbols({offered});
        RefreshModulePrices(product);
    }
    void RefreshModulePrices(TradeProduct* product)
    {
        const dealer::Product* p = core_->products().Find(product->symbol->Name.toStdString());
        ASSERT_NE(p, nullptr);
        const dealer::Quote q = core_->QuoteOf(*p);
        product->bid = q.ask;  // the buy price comes first
        product->ask = q.bid;
    }

    QTemporaryDir dir_;
    QByteArray certificate_;
    std::unique_ptr<dealer::DealerCore> core_;
    std::unique_ptr<dealer::DealerServer> server_;
    uint32_t account_ = 0;
    CTradeData tradeData_;
    RecordingLoginView view_;
    RecordingGui gui_;
    bool guest_ = false;
    std::unique_ptr<CPelmoraDlg> hub_;
};

}  // namespace hubtest
using namespace hubtest;
