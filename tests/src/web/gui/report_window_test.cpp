// The report window: what each report kind shows under the configuration's
// switches, and the two-step web login against the demo dealer, to the trade
// record and to an account page.
#include "web/gui/report_window.h"

#include "app/config/client_config.h"
#include "app/config/config.h"
#include "app/crypto/crypto_keys.h"
#include "app/http/http_client.h"
#include "app/lang/lang_public.h"
#include "login/real_demo_logic.h"
#include "platform/profile_ini.h"
#include "server/dealer_secrets.h"
#include "tests/support/in_process_dealer.h"
#include "trade/hub/account_web_pages.h"
#include "trade/hub/trading_module.h"
#include "trade/store/trade_data.h"
#include "web/gui/report_views.h"
#include "web/gui/web_report_window.h"
#include "web/web_login.h"
#include "web_views_fixture.h"

#include <QFileInfo>
#include <QTest>
#include <QUrlQuery>

namespace {

QString ClientIni()
{
    return CClientConfig::ClientIniPath();
}

// The configuration's switches and the environment's four page links.
void Configure(int calendarShellOpen, int video)
{
    // The old file is removed first, so a key that is not written below is truly absent and
    // nothing from an earlier row or test shows through.
    QDir().mkpath(QFileInfo(ClientIni()).path());
    QFile::remove(ClientIni());
    // A negative value leaves the key out, so a row with -1 tests the default for a missing key,
    // not a stored -1.
    if (calendarShellOpen >= 0)
        platform::WriteProfileString(QStringLiteral("CONFIGVALUE"), QStringLiteral("calendar-shellopen"),
                                     QString::number(calendarShellOpen), ClientIni());
    platform::WriteProfileString(QStringLiteral("FUNCCTL"), QStringLiteral("cjvideo-enable"), QString::number(video),
                                 ClientIni());
    const QString server = GetConfig()->GetServerIniPath();
    QDir().mkpath(QFileInfo(server).path());
    for (const char* key : {"NewsSsjp", "NewsCjrl", "NewsComment", "NewsVideo"})
        platform::WriteProfileString(QStringLiteral("URL"), QString::fromLatin1(key),
                                     QStringLiteral("https://127.0.0.1:9/%1").arg(QString::fromLatin1(key)), server);
}

// Base fixture for both groups of tests. Windows from MakeWindow report into links and fetched, so
// their callbacks point at this object and a window must not outlive it.
class ReportWindowTest : public WebViewTest {
protected:
    void SetUp() override
    {
        WebViewTest::SetUp();
        // The titles expected below are the Chinese ones, so the process-wide language is set back
        // to 0 before each test, whatever the last one left.
        GetLangPublic()->SetLanguage(0);
        GetClientConfig()->SetLinkLanguageFromUi(0);
    }
    void TearDown() override
    {
        // Removing the switches keeps this test's calendar and video settings out of the next one,
        // which may not call Configure.
        QFile::remove(ClientIni());
        WebViewTest::TearDown();
    }

    // A window whose downloads and openings are recorded.
    std::unique_ptr<CDlgReportHtml> MakeWindow()
    {
        auto window = std::make_unique<CDlgReportHtml>();
        CDlgReportHtml::Services s;
        s.openLink = [this](const QString& link) {
            links << link;
            return true;
        };
        s.fetch = [this](const QString& url, const QString&, int code, QObject*) {
            fetched << QStringLiteral("%1 %2").arg(code).arg(url.section(QLatin1Char('?'), 0, 0));
        };
        window->SetServices(s);
        return window;
    }

    QStringList links, fetched;
};

// Runs one fresh window per row and compares visibility, title, size, page and outside link. For
// the calendar, a missing switch acts like 0 and opens the link outside, 1 loads the page in the
// window, and 2 shows the window without loading any page.
TEST_F(ReportWindowTest, EachKindShowsItsPageUnderTheSwitches)
{
    const struct {
        int kind, shellOpen, video;
        bool shown;
        const char* title;  // "" : unchanged from 33348
        // An empty entry is an invalid QSize and is not compared, because the size is checked just
        // for rows that expect a visible window.
        QSize size;
        const char* address;  // last page sent to the view
        const char* linkOpened;
    } table[] = {
        {4, -1, 1, false, "", {}, "", "https://127.0.0.1:9/NewsCjrl"},
        {4, 0, 1, false, "", {}, "", "https://127.0.0.1:9/NewsCjrl"},
        {4, 1, 1, true, "财经日历", {770, 628}, "https://127.0.0.1:9/NewsCjrl", ""},
        {4, 2, 1, true, "", {770, 628}, "", ""},
        {3, 1, 0, false, "实时快讯", {}, "", ""},
        {3, 1, 1, true, "实时快讯", {1210, 628}, "https://127.0.0.1:9/NewsSsjp", ""},
        {5, 1, 0, true, "市场评论", {1210, 628}, "https://127.0.0.1:9/NewsComment", ""},
        {6, 1, 0, false, "视频直播", {}, "", ""},
        {6, 1, 1, true, "视频直播", {1210, 628}, "https://127.0.0.1:9/NewsVideo", ""},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(testing::Message() << "kind " << row.kind << " shellopen " << row.shellOpen << " video "
                                        << row.video);
        Configure(row.shellOpen, row.video);
        // The list belongs to the fixture and outlives the row's window, so without this a link
        // opened by one row would fail the next.
        links.clear();
        // A new window starts with its initial title and no last address, which the rows with an
        // empty title or address rely on.
        auto window = MakeWindow();
        window->ShowReport(row.kind);
        EXPECT_EQ(window->m_nReportKind, row.kind);
        EXPECT_EQ(window->isVisible(), row.shown);
        // The table holds titles as UTF-8 bytes, so they need fromUtf8; the addresses are plain
        // ASCII and can go through fromLatin1.
        EXPECT_EQ(window->windowTitle(), *row.title ? QString::fromUtf8(row.title) : QStringLiteral("报表"));
        if (row.shown) {
            EXPECT_EQ(window->size(), row.size);
        }
        EXPECT_EQ(window->LastAddress(), QString::fromLatin1(row.address));
        EXPECT_EQ(links, *row.linkOpened ? QStringList{QString::fromLatin1(row.linkOpened)} : QStringList{});
        // The list is not cleared between rows, so this also holds for every row before: none of
        // these kinds starts a download.
        EXPECT_TRUE(fetched.isEmpty());
    }
}

TEST_F(ReportWindowTest, EscapeHidesUnlessTheKindIsTheTradeRecordAndCloseParksOnTheBusyPage)
{
    Configure(1, 1);
    auto window = MakeWindow();
    window->ShowReport(4);
    ASSERT_TRUE(window->isVisible());
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    // Showing the calendar again loads it anew.
    window->ShowReport(4);
    EXPECT_TRUE(window->isVisible());

    // The kind is set directly because ShowReport(0) would start a web login. With kind 0 the same
    // key press must leave the window open.
    window->m_nReportKind = 0;
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
    window->close();
    EXPECT_FALSE(window->isVisible());
    // Navigation finishes in the event loop after close() has returned, so the address is polled
    // for up to five seconds instead of being read at once.
    ASSERT_TRUE(
        web_driver::WaitUntil([&] { return window->View()->url().fileName() == QStringLiteral("busy.html"); }, 5000));
}

// Window 0 stays hidden while window 2 shows kind 5, so after the switch to language 2 the reload
// may change the title of window 2 alone.
TEST_F(ReportWindowTest, LanguageReloadRedoesOnlyTheShownWindows)
{
    Configure(1, 1);
    ReportViews views;
    views.MarkView(0);  // hidden, left in kind 0: a reload would log in again
    views.ShowReport(2, 5);
    GetLangPublic()->SetLanguage(2);
    views.ReloadReports();
    EXPECT_EQ(views.Window(0)->windowTitle(), QStringLiteral("报表"));
    EXPECT_EQ(views.Window(2)->windowTitle(), QStringLiteral("Market commentary"));
    // The language is global to the process. The checks above are EXPECTs, so this reset is
    // reached even when one of them fails.
    GetLangPublic()->SetLanguage(0);
}

// The ticket answer opens the trade record only under an https report base.
TEST_F(ReportWindowTest, TicketGoesOnlyToAnHttpsReportBase)
{
    CConfig* config = GetConfig();
    for (const auto& [base, opened] :
         {std::pair{"https://127.0.0.1:9/reports", true}, std::pair{"http://127.0.0.1:9/reports", false}}) {
        SCOPED_TRACE(base);
        // Both passes use the same host and path and differ just in the scheme, so the scheme
        // alone decides the outcome.
        config->m_strReportPagesUrl = QString::fromLatin1(base);
        auto window = MakeWindow();
        QStringList records;
        CDlgReportHtml::Services s;
        s.runTradeRecord = [&records](const QString& url) { records << url; };
        window->SetServices(s);
        // Sets the kind without ShowReport, so no real login runs and the answer written by hand
        // below is what the window works on.
        window->m_nReportKind = 0;
        QDir().mkpath(QFileInfo(window->AnswerFile(2)).path());
        QFile answer(window->AnswerFile(2));
        ASSERT_TRUE(answer.open(QIODevice::WriteOnly));
        answer.write(R"({"code":"success","data":"TK-1"})");
        // Closing flushes the answer to disk. It has to come before the message, which makes the
        // window read that file.
        answer.close();
        platform::SendWindowMessage(window.get(), platform::msg::DownloadDone, 1, 1);
        // Runs the event loop briefly, so that work the message queued is done before the results
        // are checked.
        web_driver::Pump(50);
        // The ticket is stored in both passes; the scheme of the report base affects only whether
        // the trade record opens.
        EXPECT_EQ(config->m_strWebData, QStringLiteral("TK-1"));
        EXPECT_EQ(records.size(), opened ? 1 : 0);
        EXPECT_EQ(window->m_bReportOpened, opened);
    }
    // The configuration is shared by the whole process, so the base and the ticket are emptied for
    // the tests that follow.
    config->m_strReportPagesUrl.clear();
    config->m_strWebData.clear();
}

// The demo dealer over https, its RSA key the installation's, and a logged-in account
// whose password the module's login window keeps.
class ReportWebLoginTest : public ReportWindowTest {
protected:
    void SetUp() override
    {
        ReportWindowTest::SetUp();
        // The module is global, so its own login window is parked here and put back in TearDown,
        // while the tests type passwords into a fresh one.
        m_savedLoginWindow = std::move(TradingModule().loginWindow);
        TradingModule().loginWindow = std::make_unique<TradeLoginWindow>();
        ASSERT_TRUE(m_dealerDir.isValid());
        QByteArray password;
        // A fatal failure inside a helper returns from the helper alone. The wrapper makes it end
        // SetUp too, instead of going on without a dealer.
        ASSERT_NO_FATAL_FAILURE(StartInProcessDealer(m_dealerDir.path(), m_core, m_server, &m_account, &password));
        const dealer::DealerSecrets secrets = dealer::SecretsIn(m_dealerDir.path());
        // The demo dealer's certificate comes from its own directory, so the client must be given
        // it as a CA file before any https request can succeed.
        GetHttpClient()->SetTrustedCaFile(secrets.tlsCertPath);
        m_wasDemo = GetConfig()->m_bDemo;
        GetConfig()->m_bDemo = true;  // the environment names the server file written below
        const QString server = GetConfig()->GetServerIniPath();
        QDir().mkpath(QFileInfo(server).path());
        ASSERT_TRUE(
            platform::WriteProfileString(QStringLiteral("TLS"), QStringLiteral("cafile"), secrets.tlsCertPath, server));
        // Reads the setting back through the configuration, which shows that the file written
        // above is the one the configuration uses.
        ASSERT_EQ(GetConfig()->GetTrustedCaFile(), secrets.tlsCertPath);
        QFile pem(secrets.rsaPublicPath);
        ASSERT_TRUE(pem.open(QIODevice::ReadOnly));
        m_keys.rsaPublicKeyPem = pem.readAll().toStdString();
        // The keys are passed by pointer, so they live in a fixture member and TearDown withdraws
        // the pointer before the member is destroyed.
        SetCryptoKeysForTesting(&m_keys);
        // The port is asked of the running server, so the base can be built only after the dealer
        // has started.
        m_base = QStringLiteral("https://127.0.0.1:%1").arg(m_server->ports().web);
        CConfig* config = GetConfig();
        config->m_strWebApiUrl = m_base;
        config->m_strReportPagesUrl = m_base + QStringLiteral("/reports");
        // The account here and the one in the login fields must be the same, because the login
        // uses the account together with the password kept in that window.
        GetTradeData()->SetLoginAccount(QString::number(m_account));
        SetLoginPassword(QString::fromUtf8(password));
    }
    void TearDown() override
    {
        CConfig* config = GetConfig();
        config->m_strWebApiUrl.clear();
        config->m_strReportPagesUrl.clear();
        // Drops the session a successful login stored, so a later test that expects an empty token
        // does not find this one.
        weblogin::ClearSession(*config);
        GetTradeData()->SetLoginAccount(QString());
        TradingModule().loginWindow = std::move(m_savedLoginWindow);
        SetCryptoKeysForTesting(nullptr);
        GetHttpClient()->SetTrustedCaFile({});
        // This must run before m_bDemo is restored: the server file's path depends on that flag,
        // and the entry to blank is in the file SetUp wrote.
        platform::WriteProfileString(QStringLiteral("TLS"), QStringLiteral("cafile"), QString(),
                                     GetConfig()->GetServerIniPath());
        config->m_bDemo = m_wasDemo;
        m_server.reset();
        m_core.reset();
        ReportWindowTest::TearDown();
    }

    // The window with the real downloader; the trade record shown modeless.
    std::unique_ptr<CDlgReportHtml> MakeLiveWindow()
    {
        auto window = std::make_unique<CDlgReportHtml>();
        CDlgReportHtml::Services s;
        s.runTradeRecord = [this](const QString& url) {
            // The record window is kept in the fixture because the callback returns right after
            // show(). The test then goes on to inspect it while its page loads.
            m_record = std::make_unique<CDlgWkeReport>();
            m_record->m_strUrl = url;
            m_record->show();
        };
        s.openAccountPage = [this](int code) { pageCodes << code; };
        window->SetServices(s);
        return window;
    }

    void SetLoginPassword(const QString& password)
    {
        TradingModule().loginWindow->SetLoginFields(QString::number(m_account), password);
    }

    // Each login step has its own answer file, and the second one carries the ticket, so neither
    // may remain on disk once the login is over, whether it succeeded or was refused.
    bool NoAnswerFileLeft(const CDlgReportHtml& window) const
    {
        return !QFile::exists(window.AnswerFile(1)) && !QFile::exists(window.AnswerFile(2));
    }

    QTemporaryDir m_dealerDir;
    // The core is declared before the server, so on destruction the server goes first, the same
    // order TearDown uses.
    std::unique_ptr<dealer::DealerCore> m_core;
    std::unique_ptr<dealer::DealerServer> m_server;
    uint32_t m_account = 0;
    uint8_t m_wasDemo = 0;
    CryptoKeys m_keys;
    QString m_base;
    std::unique_ptr<CDlgWkeReport> m_record;
    QList<int> pageCodes;
    std::unique_ptr<IHubLoginView> m_savedLoginWindow;
};

TEST_F(ReportWebLoginTest, TradeReportLogsInTwiceAndShowsTheAccountsTradeRecord)
{
    auto window = MakeLiveWindow();
    // Taken before the login starts. The session time is compared with "not earlier than", since a
    // quick login can finish within the same second.
    const int64_t before = QDateTime::currentSecsSinceEpoch();
    window->ShowReport(0);
    // The report window stays hidden for kind 0; the login runs behind it and the result appears
    // in the separate record window.
    EXPECT_FALSE(window->isVisible());
    ASSERT_TRUE(web_driver::WaitUntil([&] { return m_record && m_record->View(); }, 20000));
    const CConfig* config = GetConfig();
    EXPECT_FALSE(config->m_strWebToken.isEmpty());
    EXPECT_FALSE(config->m_strWebSessionId.isEmpty());
    EXPECT_GE(config->m_nWebSessionTime, before);
    EXPECT_FALSE(config->m_strWebData.isEmpty());
    EXPECT_EQ(CRealDemoLogic::Instance().CustomerNumber(true), m_account);
    EXPECT_TRUE(window->m_bReportOpened);
    // Once the record has opened the kind is -1, so the window no longer counts as showing the
    // trade record.
    EXPECT_EQ(window->m_nReportKind, -1);
    EXPECT_TRUE(NoAnswerFileLeft(*window));
    EXPECT_TRUE(m_record->m_strUrl.startsWith(m_base + QStringLiteral("/reports/rgsLogin.rgs?token=")));

    // The dealer redeems the ticket and sends the view on to the records.
    QWebEngineView* view = m_record->View();
    // Compares the end of the path alone, so a query added by the redirect does not matter.
    ASSERT_TRUE(
        web_driver::WaitUntil([&] { return view->url().path().endsWith(QStringLiteral("tradeRecord.do")); }, 20000))
        << view->url().toString().toStdString();
    // The header and the opening deposit, once the page is in.
    EXPECT_TRUE(web_driver::WaitUntil(
        [&] {
            // The address can change before the document is filled, and the script may give no
            // result yet, so the row count is polled until it reaches two.
            const auto rows = web_driver::RunJs(view, QStringLiteral("document.querySelectorAll('table tr').length"));
            return rows && rows->toInt() >= 2;
        },
        10000));
    EXPECT_TRUE(pageCodes.isEmpty());
}

TEST_F(ReportWebLoginTest, AccountPageCodeEndsInThatPageThroughTheTicket)
{
    auto window = MakeLiveWindow();
    window->m_nReportKind = 4;  // whatever the window shows
    // Started with 300, the login must end in openAccountPage(301) rather than in the trade
    // record, even though the window's kind is 4.
    window->StartWebLogin(300);
    ASSERT_TRUE(web_driver::WaitUntil([&] { return !pageCodes.isEmpty(); }, 20000));
    EXPECT_EQ(pageCodes, QList<int>{301});
    EXPECT_EQ(m_record, nullptr);
    EXPECT_TRUE(NoAnswerFileLeft(*window));

    // The account pages' address redeems the ticket and lands on the password page.
    AccountWebSources sources;
    // The ticket is read from the configuration when asked for, so the pages use the one the login
    // has just stored.
    sources.token = [] { return GetConfig()->m_strWebData; };
    sources.reportBase = [] { return GetConfig()->GetReportUrl(); };
    sources.language = [] { return 2; };
    sources.webLink = [](const QString&) { return QString(); };
    sources.accountSessionId = [] { return QString(); };
    QString opened;
    // Catches the address instead of handing it to a browser, so the test can load it in its own
    // view below.
    sources.open = [&opened](const QString& url) {
        opened = url;
        return true;
    };
    sources.reportEvent = [](const QString&, const QString&, const QString&, const QString&) {};
    AccountWebPages pages(sources, nullptr, m_dealerDir.path());
    pages.OpenAccountWebPage(301);
    ASSERT_FALSE(opened.isEmpty());
    auto* view = MakeView<CQVHtmlView>();
    view->Navigate(opened);
    EXPECT_TRUE(
        web_driver::WaitUntil([&] { return view->url().path().endsWith(QStringLiteral("updatePassWord.do")); }, 20000))
        << view->url().toString().toStdString();
}

TEST_F(ReportWebLoginTest, RefusedLoginStoresNothingAndLeavesNoFile)
{
    SetLoginPassword(QStringLiteral("wrong"));
    // A leftover value is planted so that the empty check below proves the refused login cleared
    // it, not merely that nothing was ever stored.
    GetConfig()->m_strWebData = QStringLiteral("old");
    auto window = MakeLiveWindow();
    window->ShowReport(0);
    ASSERT_TRUE(web_driver::WaitUntil([&] { return !window->Busy(); }, 20000));
    // Gives late events a chance to run, so a record window opened by mistake after the login
    // ended would still be noticed.
    web_driver::Pump(50);
    EXPECT_TRUE(GetConfig()->m_strWebToken.isEmpty());
    EXPECT_TRUE(GetConfig()->m_strWebData.isEmpty());
    EXPECT_EQ(m_record, nullptr);
    EXPECT_TRUE(NoAnswerFileLeft(*window));

    // An http base never carries the credentials.
    SetLoginPassword(QStringLiteral("x"));
    // Same dealer and port with just the scheme changed, so a refusal can come from the scheme and
    // not from an unreachable server.
    GetConfig()->m_strWebApiUrl = QStringLiteral("http://127.0.0.1:%1").arg(m_server->ports().web);
    window->StartWebLogin(0);
    // Checked straight after the call without running the event loop: no request may even have
    // been started.
    EXPECT_FALSE(window->Busy());
}

// The dealer's news and calendar pages in the window, the calendar's "more"
// link through the bridge.
TEST_F(ReportWebLoginTest, NewsAndCalendarPagesOfTheDealerShowWithTheirBridge)
{
    const QString server = GetConfig()->GetServerIniPath();
    for (const auto& [key, page] : {std::pair{"NewsSsjp", "newsssjp"}, std::pair{"NewsCjrl", "newscjrl"}})
        ASSERT_TRUE(platform::WriteProfileString(QStringLiteral("URL"), QString::fromLatin1(key),
                                                 m_base + QStringLiteral("/zh_CN/") + QString::fromLatin1(page),
                                                 server));
    QDir().mkpath(QFileInfo(ClientIni()).path());
    // With 1 the calendar loads in the window instead of opening outside. The video switch, which
    // the news page also depends on, is not written here, so the test relies on its default
    // letting the page show.
    platform::WriteProfileString(QStringLiteral("CONFIGVALUE"), QStringLiteral("calendar-shellopen"),
                                 QStringLiteral("1"), ClientIni());
    // Shown, then settled on the address with a document that has content.
    const auto shownAndLoaded = [](CDlgReportHtml& window, int kind, const QString& address) {
        window.ShowReport(kind);
        EXPECT_TRUE(window.isVisible());
        CReportHtmlView* view = window.View();
        return web_driver::WaitUntil(
            [&] {
                // The view can report the new address while still loading, so both conditions are
                // needed before the document is examined.
                if (view->url() != QUrl(address) || view->page()->isLoading())
                    return false;
                // Counting tables, list items and rows tells a page with content from an empty one
                // that has the right address.
                const auto items =
                    web_driver::RunJs(view, QStringLiteral("document.querySelectorAll('table,li,tr').length"));
                return items && items->toInt() > 0;
            },
            20000);
    };
    auto news = MakeLiveWindow();
    const QString newsPage = m_base + QStringLiteral("/zh_CN/newsssjp");
    ASSERT_TRUE(shownAndLoaded(*news, 3, newsPage)) << "the dealer served no news page";
    EXPECT_EQ(news->windowTitle(), QStringLiteral("实时快讯"));

    auto calendar = MakeLiveWindow();
    ASSERT_TRUE(shownAndLoaded(*calendar, 4, m_base + QStringLiteral("/zh_CN/newscjrl")));
    EXPECT_EQ(calendar->windowTitle(), QStringLiteral("财经日历"));
    EXPECT_EQ(calendar->size(), QSize(770, 628));
    QStringList calls;
    // Connected before the click, so the call the link makes cannot be missed.
    QObject::connect(calendar->View(), &CQVHtmlView::bridgeCalled, calendar.get(),
                     [&calls](const QString& call) { calls << call; });
    ASSERT_TRUE(Click(calendar->View(), QStringLiteral("#more")));
    // The call arrives from the page asynchronously. Looking for it anywhere in the list allows
    // other bridge calls to come before or after it.
    EXPECT_TRUE(web_driver::WaitUntil([&] { return calls.contains(QStringLiteral("GetMoreNews()")); }, 5000))
        << calls.join(QLatin1Char(',')).toStdString();
}

}  // namespace
