/*
 * Logs a command-line tool in to a dealer on this machine through the trading module, and posts
 * admin requests to that dealer. Ports, certificate and admin token are read from the dealer's
 * folder. Open registers the setup and the side link, starts the module and waits for the login
 * and the first lists. Close undoes this in reverse dependency order and also runs from the
 * destructor, so a caller need not clean up after a failed Open.
 */
#include "quote/tiles/tools/tool_trade_session.h"

#include "app/http/http_client.h"
#include "data/headless_store_session.h"
#include "data/market_stores.h"
#include "data/trade_side_link.h"
#include "trade/hub/session_hub.h"
#include "trade/store/trade_data.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <string>

void ToolTradeSession::StderrModuleUi::ShowMessageBox(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

void ToolTradeSession::StderrModuleUi::ShowWarningBox(const QString& text, const QString& caption)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
}

int DealerPort(const QString& dealerDir, const QString& key, QString& error)
{
    QFile portsFile(QDir(dealerDir).filePath(QStringLiteral("ports.json")));
    if (!portsFile.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("no ports.json in %1: is the dealer running?").arg(dealerDir);
        return 0;
    }
    // A file that is not valid JSON, a missing key or a value that is not a number all end as 0
    // here and are reported as a missing port.
    const int port = QJsonDocument::fromJson(portsFile.readAll()).object().value(key).toInt();
    if (port <= 0 || port > 65535) {
        error = QStringLiteral("ports.json names no %1 port").arg(key);
        return 0;
    }
    return port;
}

int DealerWebPort(const QString& dealerDir, QString& error)
{
    return DealerPort(dealerDir, QStringLiteral("web"), error);
}

bool PostDealerAdminAction(const QString& dealerDir, const QString& action, const QJsonObject& body, QString& error)
{
    const int admin = DealerPort(dealerDir, QStringLiteral("admin"), error);
    if (admin == 0)
        return false;
    QFile tokenFile(QDir(dealerDir).filePath(QStringLiteral("secrets/admin_token")));
    if (!tokenFile.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("no admin token in %1").arg(dealerDir);
        return false;
    }
    std::string answer;
    int length = 0;
    // The token is trimmed because a line break at the end of its file would otherwise land inside
    // the header.
    const int code = GetHttpClient()->HttpRequest(
        "Authorization: Bearer " + tokenFile.readAll().trimmed().toStdString(),
        QStringLiteral("https://127.0.0.1:%1/admin/%2").arg(admin).arg(action).toStdString(),
        QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), answer, length, true, false, true);
    // Zero is success; another code goes into the error text together with the dealer's answer.
    if (code != 0) {
        error = QStringLiteral("the dealer refused /admin/%1 (%2): %3")
                    .arg(action)
                    .arg(code)
                    .arg(QString::fromStdString(answer));
        return false;
    }
    return true;
}

ToolTradeSession::~ToolTradeSession() { Close(); }

bool ToolTradeSession::Open(const QString& dealerDir, const QString& account, const QString& password,
                            QString& error)
{
    const int port = DealerPort(dealerDir, QStringLiteral("trade"), error);
    if (port == 0)
        return false;
    // The cast loses nothing, as DealerPort lets through no number above 65535.
    m_tradePort = static_cast<quint16>(port);
    QFile cert(QDir(dealerDir).filePath(QStringLiteral("secrets/tls_cert.pem")));
    if (!cert.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("no dealer certificate in %1").arg(dealerDir);
        return false;
    }
    m_certificate = cert.readAll();

    TradingModuleSetup setup;
    setup.tradeData = GetTradeData();
    setup.ui = &m_ui;
    setup.noticeHost = m_noticeHost;
    // The function reads the certificate and port from this object when the hub is prepared, so
    // they are set beforehand, and the session must stay in place while the setup is registered.
    setup.prepareHub = [this](CPelmoraDlg& hub) {
        hub.SetTrustedCertificates(m_certificate);
        hub.SetTradeHosts({{QStringLiteral("127.0.0.1"), m_tradePort}});
    };
    SetTradingModuleSetup(std::move(setup));
    m_link = std::make_unique<TradeSideLink>(GetTradeData());
    RegisterTradeSideLink(m_link.get());
    // Set before the module opens, so that Close also undoes the registrations when the module or
    // the login fails.
    m_open = true;
    GetState()->m_nQuoteState.store(1);
    m_hub = OpenTradingModule(&m_owner, account, password, 2, true, QStringLiteral("Demo"));
    if (!m_hub) {
        error = QStringLiteral("the trading module did not open");
        return false;
    }
    // Being logged in is not enough: a caller that compares positions before and after an order
    // needs the first lists complete.
    const bool loggedIn = headless::StoreSession::RunUntil([this] {
        const HubDownloadState& d = m_hub->download();
        return m_hub->sessionState(0) == LoggedIn && d.symbolsLoaded && d.positionsLoaded && d.ordersLoaded;
    }, 30000);
    if (!loggedIn) {
        error = QStringLiteral("no trade login as %1").arg(account);
        return false;
    }
    GetState()->m_nQuoteState.store(3);  // the login resets the quote link's state
    return true;
}

void ToolTradeSession::Close()
{
    if (!m_open)
        return;
    // Cleared first, which makes a second Close, such as the destructor's after an explicit one,
    // do nothing.
    m_open = false;
    // The module goes before the setup and the link it works with, and the link is unregistered
    // before it is freed.
    DestroyTradingModule();
    SetTradingModuleSetup({});
    m_hub = nullptr;
    RegisterTradeSideLink(nullptr);
    m_link.reset();
}
