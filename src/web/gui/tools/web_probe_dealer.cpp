#include "web/gui/tools/web_probe_dealer.h"
#include "web/gui/tools/web_probe.h"

#include "app/config/client_config.h"
#include "app/config/config.h"
#include "app/crypto/crypto_keys.h"
#include "app/desktop/link_opener.h"
#include "app/lang/lang_public.h"
#include "platform/profile_ini.h"
#include "quote/tiles/tools/tool_trade_session.h"
#include "trade/hub/account_web_pages.h"
#include "trade/store/trade_data.h"
#include "web/gui/html_view.h"
#include "web/gui/notice_popup_host.h"
#include "web/gui/report_views.h"
#include "web/gui/tools/web_page_driver.h"
#include "web/gui/tools/web_probe_click.h"
#include "web/gui/tools/web_probe_messages.h"
#include "web/gui/tools/web_probe_popup.h"
#include "web/gui/tools/web_probe_version.h"
#include "web/gui/web_report_window.h"
#include "web/web_login.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <QWebEngineView>

#include <cstdio>
#include <memory>

namespace web_dealer_probe {

using web_probe::Fail;
using web_probe::Print;

// The hub's report windows reach the dealer of this folder: its web port,
// certificate and RSA key. Loopback page links of the server file follow
// the dealer's web port.
bool PointAtDealer(const QString& dealerDir, QString& error)
{
    const int web = DealerWebPort(dealerDir, error);
    if (web == 0)
        return false;
    QFile pem(QDir(dealerDir).filePath(QStringLiteral("secrets/rsa_public.pem")));
    const QString cert = QDir(dealerDir).absoluteFilePath(QStringLiteral("secrets/tls_cert.pem"));
    if (!pem.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("no RSA key in %1").arg(dealerDir);
        return false;
    }
    static CryptoKeys keys = GetCryptoKeys();
    keys.rsaPublicKeyPem = pem.readAll().toStdString();
    SetCryptoKeysForTesting(&keys);

    CConfig* config = GetConfig();
    const QString base = QStringLiteral("https://127.0.0.1:%1").arg(web);
    config->m_strWebApiUrl = base;
    config->m_strReportPagesUrl = base + QStringLiteral("/reports");
    const QString ini = InstallIniForWrite(config->ServerIniName());
    platform::WriteProfileString(QStringLiteral("TLS"), QStringLiteral("cafile"), cert, ini);
    for (const char* section : {"URL", "URL2", "URL3"})
        for (const char* key : {"NewsSsjp", "NewsCjrl", "NewsComment", "NewsVideo"}) {
            QUrl link(platform::ReadProfileString(QString::fromLatin1(section), QString::fromLatin1(key), QString(),
                                                  ini, 2048));
            if (link.isValid() &&
                (link.host() == QLatin1String("127.0.0.1") || link.host() == QLatin1String("localhost"))) {
                link.setPort(web);
                platform::WriteProfileString(QString::fromLatin1(section), QString::fromLatin1(key), link.toString(),
                                             ini);
            }
        }
    config->ApplyTrustedCaFile();
    return true;
}

// Waits for the view to settle on a page that is not the busy page, then
// prints where it is and its title.
bool PrintSettledPage(QWebEngineView* view, const QString& away)
{
    const bool settled = web_driver::WaitUntil(
        [&] {
            return !view->url().isEmpty() && view->url().fileName() != away && !view->page()->isLoading() &&
                   view->url().scheme() != QLatin1String("file");
        },
        20000);
    if (!settled) {
        Print(QStringLiteral("timeout: the page did not finish loading (at %1)").arg(view->url().toString()));
        return false;
    }
    Print(QStringLiteral("load: %1").arg(weblogin::MaskTicket(view->url().toString())));
    Print(QStringLiteral("title: %1").arg(view->title()));
    return true;
}

}  // namespace web_dealer_probe

int RunWebDealerProbe(const QStringList& args)
{
    using namespace web_dealer_probe;
    QString dealer, account, password, command, argument, click, shot;
    int language = 0;
    int skin = -1;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--dealer") && hasValue)
            dealer = args[++i];
        else if (a == QLatin1String("--account") && hasValue)
            account = args[++i];
        else if (a == QLatin1String("--password") && hasValue)
            password = args[++i];
        else if (a == QLatin1String("--click") && hasValue)
            click = args[++i];
        else if (a == QLatin1String("--shot") && hasValue)
            shot = args[++i];
        else if (a == QLatin1String("--lang") && hasValue)
            language = args[++i].toInt();
        else if (a == QLatin1String("--skin") && hasValue)
            skin = args[++i].toInt();
        else if (command.isEmpty())
            command = a;
        else if (argument.isEmpty())
            argument = a;
        else
        {
            std::fprintf(stderr, "trader-window-probe web: unexpected argument %s\nusage: %s", qPrintable(a),
                         kWebProbeUsage);
            return 2;
        }
    }
    if (command == QLatin1String("version"))
        return RunWebVersionProbe(dealer, args);
    bool numberOk = true;
    const int number = argument.toInt(&numberOk);
    const bool known = command == QLatin1String("trade-record") || command == QLatin1String("messages") ||
                       command == QLatin1String("message-centre") || command == QLatin1String("popup") ||
                       ((command == QLatin1String("report") || command == QLatin1String("account")) && numberOk);
    if (dealer.isEmpty() || account.isEmpty() || password.isEmpty() || !known) {
        std::fprintf(stderr, "usage: %s", kWebProbeUsage);
        return 2;
    }

    QString error;
    NoticePopupHost popups(nullptr);
    ToolTradeSession session;
    session.SetNoticeHost(&popups);
    if (!session.Open(dealer, account, password, error))
        return Fail(error);
    // The demo dealer's environment and the terminal's language, as the login dialog leaves them.
    GetConfig()->SetEnvironment(true);
    if (!PointAtDealer(dealer, error))
        return Fail(error);
    GetLangPublic()->SetLanguage(language);
    GetClientConfig()->SetLinkLanguageFromUi(language);
    if (skin >= 0)
        GetConfig()->m_nSkin = skin == 1 ? 1 : 0;
    if (command == QLatin1String("popup")) {
        const int status = RunPopupProbe(dealer, account, password, language, popups, shot);
        SetCryptoKeysForTesting(nullptr);
        return status;
    }
    if (command == QLatin1String("messages") || command == QLatin1String("message-centre")) {
        const int status = command == QLatin1String("messages") ? RunMessagesProbe(account, password, language)
                                                                : RunMessageCentreProbe(account, password, click, shot);
        SetCryptoKeysForTesting(nullptr);
        return status;
    }

    // The report windows' hand-overs, shown here instead of modally or in the browser.
    std::unique_ptr<CDlgWkeReport> record;
    QString opened;
    SetLinkLauncherForTesting([&opened](const QString& link) {
        opened = link;
        Print(QStringLiteral("open: %1").arg(weblogin::MaskTicket(link)));
        return true;
    });
    ReportViews views;
    CDlgReportHtml::Services services;
    services.runTradeRecord = [&record](const QString& url) {
        Print(QStringLiteral("address: %1").arg(weblogin::MaskTicket(url)));
        record = std::make_unique<CDlgWkeReport>();
        record->m_strUrl = url;
        record->show();
    };
    // The tool's module has no configuration: its account pages read this one's, as the terminal's do.
    AccountWebSources sources;
    sources.token = [] { return GetConfig()->m_strWebData; };
    sources.reportBase = [] { return GetConfig()->GetReportUrl(); };
    sources.language = [language] { return LanguageCodeForIndex(language); };
    sources.webLink = [](const QString& key) { return GetClientConfig()->ReadWebUrl(key); };
    sources.accountSessionId = [] { return GetTradeData()->GetAccountSessionId(); };
    sources.open = [](const QString& url) { return ::OpenLink(url); };
    sources.reportEvent = [](const QString&, const QString&, const QString&, const QString&) {};
    AccountWebPages pages(std::move(sources), &views, QDir::tempPath());
    services.openAccountPage = [&pages](int code) { pages.OpenAccountWebPage(code); };
    views.SetServices(services);

    int status = 0;
    if (command == QLatin1String("report")) {
        const int view = number == 0 ? 0 : number == 4 ? 1 : 2;
        CDlgReportHtml* window = views.Window(view);
        QObject::connect(window->View(), &CQVHtmlView::bridgeCalled, window,
                         [](const QString& call) { Print(QStringLiteral("bridge: %1").arg(call)); });
        views.ShowReport(view, number);
        Print(QStringLiteral("window: %1 %2 %3x%4")
                  .arg(window->windowTitle(), window->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"))
                  .arg(window->width())
                  .arg(window->height()));
        if (window->isVisible() && !window->LastAddress().isEmpty()) {
            if (!PrintSettledPage(window->View(), QStringLiteral("busy.html")))
                status = 1;
            else if (!click.isEmpty() && !web_probe::ClickAndWait(window->View(), click))
                status = 1;
        }
        if (!shot.isEmpty() && window->isVisible()) {
            web_driver::Pump(300);
            Print(window->grab().save(shot) ? QStringLiteral("shot: %1").arg(shot) : QStringLiteral("shot: failed"));
        }
    } else {
        if (command == QLatin1String("trade-record"))
            views.ShowReport(0, 0);
        else
            views.StartWebLogin(0, number);
        if (!web_driver::WaitUntil([&] { return record || !opened.isEmpty(); }, 20000)) {
            Print(QStringLiteral("timeout: the web login gave no page"));
            status = 1;
        } else {
            if (!record) {
                record = std::make_unique<CDlgWkeReport>();
                record->m_strUrl = opened;
                record->show();
            }
            if (!PrintSettledPage(record->View(), QString()))
                status = 1;
        }
    }
    record.reset();
    SetLinkLauncherForTesting({});
    SetCryptoKeysForTesting(nullptr);
    return status;
}
