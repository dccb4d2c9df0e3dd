// The report window against the demo dealer on loopback: the two-step web
// login from its start to the stored ticket, budget 150 ms; the news page
// from ShowReport(3) to the dealer's page loaded, budget 1 s. The message
// centre from ShowMessageCenter(0) to both lists drawn (two private messages,
// three notices), budget 1 s.
#include "app/config/config.h"
#include "app/crypto/crypto_keys.h"
#include "app/http/http_client.h"
#include "app/lang/lang_public.h"
#include "bench/served_dealer.h"
#include "platform/app_paths.h"
#include "platform/profile_ini.h"
#include "tests/support/dealer_admin_post.h"
#include "trade/hub/trading_module.h"
#include "trade/store/trade_data.h"
#include "web/gui/html_view.h"
#include "web/gui/message_centre_window.h"
#include "web/gui/report_window.h"
#include "web/gui/tools/web_page_driver.h"
#include "web/gui/web_dialog_host.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QWebEngineLoadingInfo>

#include <memory>

namespace {

// The dealer, the terminal's configuration pointed at it, one window.
struct ReportBench {
    bench::ServedDealer dealer;
    QTemporaryDir data;
    // SetCryptoKeysForTesting is handed the address of this member, so it must live as long as the
    // keys are in use.
    CryptoKeys keys;
    // Set only near the end of Start, after each step that can fail; a null window is how Bench
    // recognises a failed start.
    std::unique_ptr<CDlgReportHtml> window;
    QString error;

    // Brings up the dealer first, because the ports, certificate, key file and account used below
    // all come from it. Then it redirects the directories, points the configuration at the dealer,
    // fills in the login and makes the window last. On failure it leaves the reason in error and
    // window null.
    bool Start()
    {
        if (!dealer.Start(10000)) {
            error = dealer.error;
            return false;
        }
        // Both directories are passed with a trailing slash. They are redirected before the ini
        // path is asked for below.
        platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
        platform::SetDataDirForTesting(data.path() + QLatin1Char('/'));
        QFile pem(dealer.dir.filePath(QStringLiteral("secrets/rsa_public.pem")));
        if (!pem.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("no RSA key");
            return false;
        }
        keys.rsaPublicKeyPem = pem.readAll().toStdString();
        SetCryptoKeysForTesting(&keys);
        GetHttpClient()->SetTrustedCaFile(dealer.certificate());
        const int web = dealer.server->ports().web;
        const QString base = QStringLiteral("https://127.0.0.1:%1").arg(web);
        CConfig* config = GetConfig();
        config->m_strWebApiUrl = base;
        config->m_strReportPagesUrl = base + QStringLiteral("/reports");
        config->m_bDemo = true;
        const QString ini = platform::ConfigPathForWrite(config->ServerIniName());
        // The data directory is a fresh temporary one, so the ini file's folder may not exist yet.
        QDir().mkpath(QFileInfo(ini).path());
        platform::WriteProfileString(QStringLiteral("TLS"), QStringLiteral("cafile"), dealer.certificate(), ini);
        platform::WriteProfileString(QStringLiteral("URL"), QStringLiteral("NewsSsjp"),
                                     base + QStringLiteral("/zh_CN/newsssjp"), ini);
        GetTradeData()->SetLoginAccount(QString::number(dealer.account));
        // The password as the module's login window keeps it after the login.
        TradingModule().loginWindow = std::make_unique<TradeLoginWindow>();
        // The same account number goes to the trade store above and to the login window; the two
        // must agree.
        TradingModule().loginWindow->SetLoginFields(QString::number(dealer.account),
                                                    QString::fromUtf8(dealer.password));
        window = std::make_unique<CDlgReportHtml>();
        CDlgReportHtml::Services s;
        s.runTradeRecord = [](const QString&) {};
        window->SetServices(s);
        return true;
    }
};

// Made at the first benchmark and left to the end of the process, which
// ends the dealer and the window with it.
ReportBench* Bench(benchmark::State& state)
{
    // The static is initialised once, so Start runs a single time for all benchmarks. Its result
    // is not needed: after a failure window stays null, and each benchmark that asks is skipped
    // with the same stored error instead of trying again.
    static ReportBench* bench = [] {
        auto* b = new ReportBench;
        b->Start();
        return b;
    }();
    if (!bench->window) {
        state.SkipWithError(qPrintable(bench->error));
        return nullptr;
    }
    return bench;
}

void BM_WebLoginExchange(benchmark::State& state)
{
    ReportBench* b = Bench(state);
    if (!b)
        return;
    CConfig* config = GetConfig();
    // Only the stretch from StartWebLogin to a non-empty m_strWebData is timed. The wait ends as
    // soon as that text is there, so it measures an exchange only if the text is empty once the
    // login has started.
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        b->window->StartWebLogin(0);
        if (!web_driver::WaitUntil([&] { return !config->m_strWebData.isEmpty(); }, 10000)) {
            state.SkipWithError("no ticket stored");
            break;
        }
        // Manual time is given in seconds: 42,000,000 ns become 0.042 and are reported as 42 ms.
        // The clock is read before the wait below, which therefore does not count.
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        // The ticket's download ends before the next exchange starts.
        web_driver::WaitUntil([&] { return !b->window->Busy(); }, 1000);
    }
    state.counters["budget_ms"] = 150;
}
BENCHMARK(BM_WebLoginExchange)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_NewsPageShown(benchmark::State& state)
{
    ReportBench* b = Bench(state);
    if (!b)
        return;
    CReportHtmlView* view = b->window->View();
    for (auto _ : state) {
        b->window->hide();
        // No load status is negative, so -1 means that no final status has arrived yet.
        int status = -1;
        // The connection's context object. It is declared after status and so destroyed before it,
        // which disconnects the lambda at the end of each iteration, before the local it writes to
        // is gone.
        QObject scope;
        QElapsedTimer clock;
        QObject::connect(view->page(), &QWebEnginePage::loadingChanged, &scope, [&](const QWebEngineLoadingInfo& info) {
            // Loads of other addresses and the start of this one are ignored. A stopped or failed
            // load also sets status, so the wait below ends at once instead of running to its 20 s
            // limit.
            if (info.url().path().endsWith(QLatin1String("newsssjp")) &&
                info.status() != QWebEngineLoadingInfo::LoadStartedStatus)
                status = info.status();
        });
        clock.start();
        b->window->ShowReport(3);
        // Both a timeout and a load that ended without success skip the benchmark, so neither is
        // recorded as a time.
        if (!web_driver::WaitUntil([&] { return status >= 0; }, 20000) ||
            status != QWebEngineLoadingInfo::LoadSucceededStatus) {
            state.SkipWithError("the news page did not load");
            break;
        }
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
    }
    state.counters["budget_ms"] = 1000;
}
BENCHMARK(BM_NewsPageShown)->UseManualTime()->Unit(benchmark::kMillisecond);

// POST /admin/<action> to the dealer under its admin token; true on 200.
bool PostAdmin(ReportBench& b, const QString& action, const QJsonObject& body)
{
    return PostDealerAdmin(b.dealer.server->ports().admin, b.dealer.dir.path(), action, body) == 200;
}

// Two private messages and three notices, posted once: the benchmark's
// function runs more than once.
bool PostMessagesOnce(ReportBench& b)
{
    // Turned true only after all five posts were answered with 200.
    static bool posted = false;
    if (posted)
        return true;
    const int company = GetConfig()->GetCompanyId().toInt();
    // Notices in the language the centre asks for.
    const QString lang = GetLangPublic()->GetLanguage() == 0 ? QStringLiteral("zh_CN") : QStringLiteral("zh_TW");
    // The three notices here and the two messages below make the five entries BM_OpenMessageCentre
    // waits for; change the number of either and its "5" must change too.
    for (const char* title : {"Notice one", "Notice two", "Notice three"})
        if (!PostAdmin(b, QStringLiteral("notice"),
                       {{QStringLiteral("title"), QString::fromLatin1(title)},
                        {QStringLiteral("lang"), lang},
                        {QStringLiteral("companyId"), company},
                        {QStringLiteral("column"), 1},
                        {QStringLiteral("subcolumn"), 1}}))
            return false;
    // The messages are addressed to the account that ReportBench::Start put into the trade store.
    for (const char* text : {"Message one", "Message two"})
        if (!PostAdmin(b, QStringLiteral("message"),
                       {{QStringLiteral("account"), static_cast<qint64>(b.dealer.account)},
                        {QStringLiteral("text"), QString::fromLatin1(text)}}))
            return false;
    posted = true;
    return true;
}

void BM_OpenMessageCentre(benchmark::State& state)
{
    ReportBench* b = Bench(state);
    if (!b)
        return;
    if (!PostMessagesOnce(*b)) {
        state.SkipWithError("the messages were not posted");
        return;
    }
    WebDialogHost host;
    CWebPageDlg1* centre = host.MessageCentre();
    CWebPageDlg1::Services s;
    // Reports each link as opened without opening anything.
    s.openLink = [](const QString&) { return true; };
    centre->SetServices(s);
    // Gives an empty string when the script returns no value. That equals none of the texts waited
    // for below, so the polling simply goes on until its deadline.
    auto js = [&](const QString& script) {
        const auto v = web_driver::RunJs(centre->View(), script);
        return v ? v->toString() : QString();
    };
    // The page loaded (and so the engine started) before any timing.
    if (!web_driver::WaitUntil([&] { return js(QStringLiteral("document.readyState")) == QLatin1String("complete"); },
                               20000)) {
        state.SkipWithError("the centre's page did not load");
        return;
    }
    // Counts the elements under content-i3 whose id begins with ButtonList. The script turns the
    // count into text because js hands back strings to compare.
    const QString entries = QStringLiteral("String(document.querySelectorAll('#content-i3 [id^=ButtonList]').length)");
    for (auto _ : state) {
        centre->hide();
        // The list is emptied, and the count must read 0 with the centre idle before the clock
        // starts. Otherwise the five entries of the previous iteration would satisfy the timed
        // wait immediately.
        centre->SetElementHtml(QStringLiteral("content-i3"), QString());
        if (!web_driver::WaitUntil([&] { return js(entries) == QLatin1String("0") && !centre->Busy(); }, 10000)) {
            state.SkipWithError("the list was not cleared");
            break;
        }
        QElapsedTimer clock;
        clock.start();
        host.ShowMessageCenter(0);
        // Two messages and three notices give 5. The polling runs scripts in the page, so their
        // round trips are part of the measured time.
        if (!web_driver::WaitUntil([&] { return js(entries) == QLatin1String("5"); }, 20000)) {
            // The skip message carries the count reached and the visible text of the list, which
            // tells an empty list from a partly drawn one.
            state.SkipWithError(qPrintable(QStringLiteral("the lists were not drawn: ") + js(entries) +
                                           QLatin1Char(' ') +
                                           js(QStringLiteral("document.getElementById('content-i3').innerText"))));
            break;
        }
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
    }
    centre->hide();
    // The host is a local and ends with this function, so a request still running gets up to 5 s
    // to finish first. The result is ignored, as the measurements are already taken.
    web_driver::WaitUntil([&] { return !centre->Busy(); }, 5000);
    state.counters["budget_ms"] = 1000;
}
BENCHMARK(BM_OpenMessageCentre)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
