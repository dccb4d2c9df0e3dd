// The message centre window in the real engine: opened through the web
// dialog host and through the trading module against the demo dealer
// (login, both lists, the first detail, a click that marks an entry read,
// the request an entry's click starts, the dialog's buttons), and on answers
// handed to its model: the no-news pane without private messages, web links
// leaving for the browser and local files refused while the frame keeps its
// own loads, the page's command links, a skin change while hidden, and the
// time notice that only a new display zone acts on.
#include "web/gui/message_centre_window.h"

#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/crypto/crypto_keys.h"
#include "app/http/http_client.h"
#include "app/lang/lang_public.h"
#include "data/market_stores.h"
#include "data/server_clock.h"
#include "platform/profile_ini.h"
#include "server/dealer_secrets.h"
#include "tests/src/shell/idle_hub.h"
#include "tests/support/dealer_admin_post.h"
#include "tests/support/in_process_dealer.h"
#include "trade/hub/trading_module.h"
#include "trade/store/trade_data.h"
#include "web/gui/notice_dialog.h"
#include "web/gui/report_views.h"
#include "web/gui/web_dialog_host.h"
#include "web/page_commands.h"
#include "web/web_login.h"
#include "web_views_fixture.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// The installation's message-centre pages beside the fixture's others.
void InstallCentrePages()
{
    // The callers below append "webdlg/" straight to TestInstallDir(), so that path has to end in
    // a slash.
    QDir(TestInstallDir()).mkpath(QStringLiteral("webdlg"));
    // Each page comes in a dark and a white form because the skin tests switch between
    // WebPageDlg1.htm and WebPageDlg1_white.htm and both must be on disk.
    for (const char* page : {"WebPageDlg1.htm", "WebPageDlg1_white.htm", "right_template.html",
                             "right_template_white.html", "right_noNews.html", "right_noNews_white.html"}) {
        const QString target = TestInstallDir() + QStringLiteral("webdlg/") + QString::fromLatin1(page);
        // QFile::copy does not overwrite, so a page left by an earlier test is removed first;
        // otherwise the copy would fail and a stale page would stay in use.
        QFile::remove(target);
        QFile::copy(QStringLiteral(TRADER_SOURCE_DIR "/res/webdlg/") + QString::fromLatin1(page), target);
    }
}

// Wraps records in the success envelope that the model's lists and details share. An empty array
// gives {"code":"success","data":[]}, a valid answer with nothing listed.
std::string Answer(const QJsonArray& data)
{
    return QJsonDocument(
               QJsonObject{{QStringLiteral("code"), QStringLiteral("success")}, {QStringLiteral("data"), data}})
        .toJson(QJsonDocument::Compact)
        .toStdString();
}

// One record as a list or a detail answer carries it. The id stays a JSON number while the column
// is written as a string, so column 9 becomes "9".
QJsonObject Record(qint64 id, const QString& title, int column, const QString& content = QStringLiteral("body"))
{
    return QJsonObject{{QStringLiteral("dataid"), id},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("content"), content},
                       {QStringLiteral("updatetimestamp"), 1700000000000LL},
                       {QStringLiteral("type"), QJsonObject{{QStringLiteral("column"), QString::number(column)},
                                                            {QStringLiteral("subcolumn"), QStringLiteral("1")}}}};
}

// Base fixture for a centre without a dealer: its services record into the lists below instead of
// opening or sending anything. Tests then hand answers to the model through Feed and watch the
// page. The recording lambdas hold this, so a centre made here must not outlive the test.
class MessageCentreWindowTest : public WebViewTest {
protected:
    void SetUp() override
    {
        WebViewTest::SetUp();
        InstallCentrePages();
        // Language 0 and skin 0 are the fixed starting point. The skin test relies on it when it
        // expects WebPageDlg1.htm, and the language test when it compares captions at the end.
        GetLangPublic()->SetLanguage(0);
        // The config object is shared by the whole process, so the skin is kept here and put back
        // in TearDown, where later tests find it unchanged.
        m_wasSkin = GetConfig()->m_nSkin;
        GetConfig()->m_nSkin = 0;
    }
    void TearDown() override
    {
        GetConfig()->m_nSkin = m_wasSkin;
        WebViewTest::TearDown();
    }

    // A centre whose downloads and openings are recorded, its page loaded.
    std::unique_ptr<CWebPageDlg1> MakeCentre(bool shown = true)
    {
        auto centre = std::make_unique<CWebPageDlg1>();
        CWebPageDlg1::Services s;
        // Stands for the browser: the address is kept in links and true is returned, as for a link
        // that was opened.
        s.openLink = [this](const QString& link) {
            links << link;
            return true;
        };
        s.fetch = [this](const QString& url, const QString&, int type, QObject*) {
            fetched << QStringLiteral("%1 %2").arg(type).arg(url.section(QLatin1Char('?'), 0, 0));
        };
        // The centre asks to be opened anew through this service. Recording the id instead of
        // opening lets a test count the reopenings.
        s.showMessageCenter = [this](int64_t id) { reopened << id; };
        // The services go in before the page is shown or waited for, so that no request of this
        // centre can slip past the recorders.
        centre->SetServices(s);
        if (shown)
            centre->show();
        WaitForPage(*centre);
        return centre;
    }

    // Returns void because ASSERT_TRUE leaves its function with a plain return, which a function
    // with a result does not allow.
    static void WaitForPage(CWebPageDlg1& centre)
    {
        // Both conditions are needed: after a page change the old document may still report
        // "complete", and only the address tells that the new one has taken its place.
        ASSERT_TRUE(web_driver::WaitUntil(
            [&] {
                const auto ready = web_driver::RunJs(centre.View(), QStringLiteral("document.readyState"));
                const auto address = web_driver::RunJs(centre.View(), QStringLiteral("location.href"));
                return ready && ready->toString() == QLatin1String("complete") && address &&
                       QUrl(address->toString()) == centre.PageUrl();
            },
            15000));
    }

    // The answers of a private list, a notice page and a detail, in the model's order.
    static void Feed(CWebPageDlg1& centre, int type, const std::string& answer)
    {
        // Takes the path of a received answer without the network: the model parses it and the
        // window applies what the model returns. Type 1 is a detail, 2 the private list and 3 the
        // notices; type 0, the login answer, is given to the model directly where a test needs it.
        centre.Apply(centre.Model().OnAnswer(type, answer, QDateTime::currentMSecsSinceEpoch()));
    }

    // A script that gives no value in time yields "<timeout>", which equals none of the texts the
    // tests expect, so the comparison fails with a readable message.
    static QString Js(CWebPageDlg1& centre, const QString& script)
    {
        const auto v = web_driver::RunJs(centre.View(), script);
        return v ? v->toString() : QStringLiteral("<timeout>");
    }

    // The frame's src as the page holds it, once the page has it.
    static QString FrameSrc(CWebPageDlg1& centre, const QString& expectedPart)
    {
        // The result of the wait is left unread on purpose: after 5 seconds the last src seen is
        // returned, and the caller's own check reports what the frame held instead.
        QString src;
        web_driver::WaitUntil(
            [&] {
                src = Js(centre, QStringLiteral("document.getElementById('mainiframe').src"));
                return src.contains(expectedPart);
            },
            5000);
        return src;
    }

    // What the recording services have collected: addresses handed to the browser, and requests in
    // the "type address" form.
    QStringList links, fetched;
    // Ids passed to showMessageCenter, in order; 0 means an opening without a particular notice.
    QList<int64_t> reopened;
    int m_wasSkin = 0;
};

TEST_F(MessageCentreWindowTest, EntryWithoutPrivateMessagesShowsTheNoticeAndNoNewsOnlyWithNothingListed)
{
    auto centre = MakeCentre();
    // A detail puts right.html in the frame first, so that the later change to right_noNews.html
    // is a visible one.
    Feed(*centre, 1, Answer({Record(12, QStringLiteral("Notice B"), 1)}));
    EXPECT_TRUE(FrameSrc(*centre, QStringLiteral("right.html")).contains(QStringLiteral("right.html")));
    // Nothing listed: the click on the empty list's entry shows there is no news.
    Feed(*centre, 2, Answer({}));
    ASSERT_TRUE(Click(centre->View(), QStringLiteral("#ButtonList1")));
    EXPECT_TRUE(FrameSrc(*centre, QStringLiteral("right_noNews.html")).contains(QStringLiteral("right_noNews.html")));
    // The notice page follows the private list; no detail is asked for.
    for (const QString& f : fetched)
        EXPECT_FALSE(f.startsWith(QStringLiteral("1 "))) << f.toStdString();

    // Notices without private messages: a click asks for that notice.
    centre->Model().OnAnswer(0, R"({"code":"success","token":"t","sid":"s","expireTime":99999999999000})", 0);
    // With an empty private list the numbering of the entries starts at the notices: ButtonList1
    // is record 11 and ButtonList2 is record 12.
    Feed(*centre, 3, Answer({Record(11, QStringLiteral("Notice A"), 1), Record(12, QStringLiteral("Notice B"), 1)}));
    // The page is changed asynchronously, so the button has to be there before it can be clicked.
    ASSERT_TRUE(web_driver::WaitUntil(
        [&] {
            return Js(*centre, QStringLiteral("document.getElementById('content-i3').innerText"))
                .contains(QStringLiteral("Notice B"));
        },
        5000));
    // Requests made while the lists came in are dropped, leaving those the click causes.
    fetched.clear();
    const QUrl page = centre->PageUrl();
    ASSERT_TRUE(Click(centre->View(), QStringLiteral("#ButtonList2")));
    // The pattern is the type digit and a space at the start of the entry, so requests of other
    // types that the centre makes meanwhile do not count as details.
    const auto details = [&] { return fetched.filter(QRegularExpression(QStringLiteral("^1 "))); };
    ASSERT_TRUE(web_driver::WaitUntil([&] { return !details().isEmpty(); }, 5000));
    // Exactly one detail request is expected. The comparison can be on the whole text because the
    // recorder cut off the query.
    EXPECT_EQ(details(), QStringList{QStringLiteral("1 ") + GetConfig()->GetWebApiUrl() + QStringLiteral("/queryMsg/query")});
    // The entry is a link in the page; its click must start a request without moving the main page
    // to another address.
    EXPECT_EQ(centre->View()->url(), page);
}

TEST_F(MessageCentreWindowTest, SixtyFourKibOfMarkupShowsAsTextAndRunsNoScript)
{
    auto centre = MakeCentre();
    // Any script of the dealer's text that runs tells the page.
    ASSERT_TRUE(web_driver::RunJs(
        centre->View(),
        QStringLiteral("window.__ran=0;window.addEventListener('message',function(){window.__ran++;});true")));
    // Two ways of counting cover both places: postMessage reaches the page from inside the frame,
    // and the direct increment works if the markup is parsed in the page itself. The image matters
    // because a script element set through innerHTML does not run, while a failing image's onerror
    // does.
    const QString piece = QStringLiteral(
        "<img src=x onerror=\"parent.postMessage(1,'*');window.__ran++\">"
        "<script>parent.postMessage(1,'*');window.__ran++</script><b>bold</b>");
    // Whole pieces are appended until the text holds at least 65536 characters, so it ends on a
    // complete element and may run over by less than one piece.
    QString markup;
    while (markup.size() < 64 * 1024)
        markup += piece;
    // Loads the dialog let through are collected, which shows when the frame's detail page was
    // admitted.
    QList<QUrl> allowed;
    QObject::connect(centre.get(), &CPageDialog::navigationDecided, centre.get(),
                     [&allowed](const QUrl& url, bool ok) {
                         if (ok)
                             allowed << url;
                     });
    // Private list, notices, then the detail, all three applied in that order. The notice and the
    // detail share id 41, and the markup serves as title and as content, so list, heading and body
    // are all put to the test.
    Feed(*centre, 2, Answer({}));
    Feed(*centre, 3, Answer({Record(41, markup, 1, markup)}));
    Feed(*centre, 1, Answer({Record(41, markup, 1, markup)}));
    ASSERT_TRUE(web_driver::WaitUntil(
        [&] {
            for (const QUrl& url : allowed)
                if (url.path().endsWith(QLatin1String("right.html")))
                    return true;
            return false;
        },
        10000));
    // innerText contains "<img src=x" if the title was escaped; had it been parsed as an element,
    // no such text would show.
    ASSERT_TRUE(web_driver::WaitUntil(
        [&] {
            return Js(*centre, QStringLiteral("document.getElementById('content-i3').innerText"))
                .contains(QStringLiteral("<img src=x"));
        },
        5000));
    // An image error and a posted message arrive later than the load, so a second is given for a
    // script to betray itself before the counter is read.
    web_driver::Pump(1000);
    // The selector names img[src=x] rather than every image, because an unread entry has an image
    // of its own in the list.
    EXPECT_EQ(Js(*centre, QStringLiteral("String(document.querySelectorAll('#content-i3 img[src=x], #content-i3 "
                                         "script, #content-i3 b').length)")),
              QStringLiteral("0"));
    EXPECT_EQ(Js(*centre, QStringLiteral("String(window.__ran)")), QStringLiteral("0"));
    // The detail page holds the title as text and the markup in the sandboxed frame only.
    QFile detail(centre->FrameAddress().toLocalFile());
    // The file behind the frame is read from disk, so the check sees the written markup and not
    // what the engine made of it.
    ASSERT_TRUE(detail.open(QIODevice::ReadOnly));
    EXPECT_TRUE(detail.readAll().contains("&lt;img src=x onerror="));
    // An empty sandbox attribute sets every restriction: scripts do not run and the document gets
    // an origin of its own, away from the page.
    EXPECT_TRUE(Js(*centre, QStringLiteral("document.getElementById('mainiframe').outerHTML"))
                    .contains(QStringLiteral("sandbox=\"\"")));
}

TEST_F(MessageCentreWindowTest, WebLinkInAMessageOpensTheBrowserAndTheFrameKeepsItsOwnLoads)
{
    auto centre = MakeCentre();
    // Each decision is kept with its outcome, since a refused load matters here as much as an
    // allowed one.
    QList<QPair<QUrl, bool>> decided;
    QObject::connect(centre.get(), &CPageDialog::navigationDecided, centre.get(),
                     [&decided](const QUrl& url, bool allowed) { decided << qMakePair(url, allowed); });
    // A link over the whole frame, so a click at its centre lands on it.
    const QString link = QStringLiteral("https://example.invalid/offer?a=1");
    // The pane swaps in a new frame for each detail: a load seen from the page
    // (capture phase, as a frame's load does not bubble) tells when the frame
    // holding the link is ready for a click, however slow the build.
    Js(*centre, QStringLiteral("document.addEventListener('load',function(e){if(e.target.id==='mainiframe')"
                               "window.__frameLoaded=e.target.src;},true);'';"));
    Feed(
        *centre, 1,
        Answer({Record(
            21, QStringLiteral("Offer"), 9,
            QStringLiteral("<a href=\"%1\" style=\"position:fixed;left:0;top:0;right:0;bottom:0\">x</a>").arg(link))}));
    // The address of this detail is the reference for later: the frame must still have it after
    // the link is clicked.
    const QString detail = FrameSrc(*centre, QStringLiteral("right.html"));
    // First the dialog's decision to admit the frame's own page, then below the load event itself;
    // a click between the two could land on an empty frame.
    ASSERT_TRUE(web_driver::WaitUntil(
        [&] {
            for (const auto& d : decided)
                if (d.first.path().endsWith(QLatin1String("right.html")) && d.second)
                    return true;
            return false;
        },
        5000));
    ASSERT_TRUE(web_driver::WaitUntil([&] { return Js(*centre, QStringLiteral("String(window.__frameLoaded)")) == detail; },
                                      30000));
    const QUrl page = centre->PageUrl();

    ASSERT_TRUE(Click(centre->View(), QStringLiteral("#mainiframe")));
    ASSERT_TRUE(web_driver::WaitUntil([&] { return !links.isEmpty(); }, 15000));
    EXPECT_EQ(links, QStringList{link});
    // The browser has the link by now; the pause gives an unwanted navigation time to appear
    // before the addresses are compared.
    web_driver::Pump(300);
    EXPECT_EQ(FrameSrc(*centre, QStringLiteral("right.html")), detail);
    EXPECT_EQ(centre->View()->url(), page);

    // A local file and a relative link in the dealer's message: refused, neither loaded nor opened.
    const QUrl local = QUrl::fromLocalFile(TestInstallDir() + QStringLiteral("webdlg/right_noNews.html"));
    // Every further message gets its own id: 23 and 24 for the two local links, 25 and 26 for the
    // two addresses.
    int recordId = 23;
    for (const QString& href : {local.toString(), QStringLiteral("right_noNews.html")}) {
        SCOPED_TRACE(href.toStdString());
        Feed(
            *centre, 1,
            Answer({Record(recordId++, QStringLiteral("Local"), 9,
                           QStringLiteral("<a href=\"%1\" style=\"position:fixed;left:0;top:0;right:0;bottom:0\">x</a>")
                               .arg(href))}));
        QString localDetail;
        // FrameSrc alone is not enough here, as the first detail's address contains right.html
        // too; the address must also differ from that one.
        ASSERT_TRUE(web_driver::WaitUntil(
            [&] {
                localDetail = FrameSrc(*centre, QStringLiteral("right.html"));
                return localDetail != detail;
            },
            5000));
        ASSERT_TRUE(web_driver::WaitUntil(
            [&] { return Js(*centre, QStringLiteral("String(window.__frameLoaded)")) == localDetail; }, 30000));
        // Earlier entries include the admitted loads of the detail pages; after clearing, the list
        // holds what follows the click.
        decided.clear();
        ASSERT_TRUE(Click(centre->View(), QStringLiteral("#mainiframe")));
        // The expected result is that nothing happens, which gives no condition to wait for, so a
        // fixed time is pumped.
        web_driver::Pump(500);
        // The check fails if a load of right_noNews.html was allowed. No decision at all passes as
        // well as a refusal.
        for (const auto& d : decided)
            EXPECT_FALSE(d.first.fileName() == QLatin1String("right_noNews.html") && d.second);
        EXPECT_EQ(FrameSrc(*centre, QStringLiteral("right.html")), localDetail);
        // links still holds the one web address from the first part, which shows that the local
        // one was not passed to the browser either.
        EXPECT_EQ(links, QStringList{link});
    }

    // A message whose content is an address is shown in the frame, the
    // address as the engine writes it too (a bare host gains its "/").
    for (const QString& address :
         {QStringLiteral("https://127.0.0.1:9/notice-page"), QStringLiteral("http://127.0.0.1:9")}) {
        SCOPED_TRACE(address.toStdString());
        decided.clear();
        Feed(*centre, 1, Answer({Record(recordId++, QStringLiteral("Page"), 1, address)}));
        const auto isAddress = [&](const QUrl& url) {
            return url == QUrl(address) || url == QUrl(address + QLatin1Char('/'));
        };
        // The dialog's decision is what counts; whether a server answers at that address plays no
        // part.
        ASSERT_TRUE(web_driver::WaitUntil(
            [&] {
                for (const auto& d : decided)
                    if (isAddress(d.first))
                        return true;
                return false;
            },
            5000));
        for (const auto& d : decided) {
            if (isAddress(d.first)) {
                EXPECT_TRUE(d.second);
            }
        }
        // An address that is the message's content belongs in the frame, unlike a link clicked
        // inside a message, so the browser list must not grow.
        EXPECT_EQ(links, QStringList{link});
    }
}

TEST_F(MessageCentreWindowTest, PageCommandLinksAndWebLinksOfThePage)
{
    auto centre = MakeCentre();
    const QUrl page = centre->PageUrl();
    // The order of the rows matters: the close command hides the centre and must stay last,
    // because the rows before it need a visible page to click. The row with "page-command:close"
    // in its query is an ordinary web link, so command text inside another address must not close
    // the window.
    const struct {
        QString href;
        bool opened;   // handed to the browser
        bool visible;  // the centre after the click
    } table[] = {
        {QString(pagecmd::kInternalAddress), false, true},
        {QString(pagecmd::kTypeAddress), false, true},
        {QStringLiteral("https://example.invalid/news"), true, true},
        {QStringLiteral("https://example.invalid/news?next=page-command:close"), true, true},
        {QUrl::fromLocalFile(TestInstallDir() + QStringLiteral("webdlg/right_noNews.html")).toString(), false, true},
        {QString(pagecmd::kCloseAddress), false, false},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.href.toStdString());
        links.clear();
        bool decided = false;
        // Context object of the connection below. It is declared after decided and so destroyed
        // before it, which ends the connection on each pass and keeps the lambda from writing to a
        // flag that is gone.
        QObject scope;
        QObject::connect(centre.get(), &CPageDialog::navigationDecided, &scope, [&](const QUrl& url, bool allowed) {
            // Decisions on other addresses, such as the frame's own loads, are passed over. The
            // row's link must be refused as a navigation in every case, even when it is handed to
            // the browser.
            if (url == QUrl(row.href)) {
                decided = true;
                EXPECT_FALSE(allowed);
            }
        });
        // The list area is replaced by a single link with a known id, which sends each address
        // through a real click instead of a direct call.
        centre->SetElementHtml(QStringLiteral("content-i3"),
                               QStringLiteral("<a id=\"probe\" href=\"%1\">link</a>").arg(row.href));
        ASSERT_TRUE(web_driver::WaitUntil(
            [&] { return Js(*centre, QStringLiteral("!!document.getElementById('probe')")) == QLatin1String("true"); },
            5000));
        ASSERT_TRUE(Click(centre->View(), QStringLiteral("#probe")));
        // Waiting for the decision makes sure the click was handled before the results are read,
        // including in the rows where nothing visible changes.
        ASSERT_TRUE(web_driver::WaitUntil([&] { return decided; }, 5000));
        EXPECT_EQ(!links.isEmpty(), row.opened);
        EXPECT_EQ(centre->isVisible(), row.visible);
        EXPECT_EQ(centre->View()->url(), page);
    }
}

TEST_F(MessageCentreWindowTest, SkinChangeWhileHiddenReplacesThePageWithoutALogin)
{
    auto centre = MakeCentre(false);
    ASSERT_TRUE(centre->PageUrl().path().endsWith(QLatin1String("/webdlg/WebPageDlg1.htm")));
    // The config is set before the notice goes out, since the notice itself carries no skin.
    GetConfig()->m_nSkin = 1;
    GetUserUsageHabit()->NotifyObservers(platform::notice::ThemeChanged, 0);
    ASSERT_TRUE(web_driver::WaitUntil(
        [&] { return centre->PageUrl().path().endsWith(QLatin1String("/webdlg/WebPageDlg1_white.htm")); }, 5000));
    // PageUrl may name the white page before the view has finished loading it, so the document is
    // waited for as well.
    WaitForPage(*centre);
    EXPECT_FALSE(centre->isVisible());
    // A hidden centre changes its page and nothing more: no request is recorded and no reopening
    // asked for.
    EXPECT_TRUE(fetched.isEmpty()) << fetched.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(reopened.isEmpty());
    // Shown, the same notice opens the centre anew.
    centre->show();
    GetUserUsageHabit()->NotifyObservers(platform::notice::ThemeChanged, 0);
    EXPECT_TRUE(web_driver::WaitUntil([&] { return !reopened.isEmpty(); }, 5000));
    // The default of -1 keeps a failed wait above from reading past an empty list and cannot be
    // mistaken for the expected id 0.
    EXPECT_EQ(reopened.value(0, -1), 0);
}

TEST_F(MessageCentreWindowTest, LanguageSwitchOpensAShownCentreOnceAndRecaptionsHiddenDialogs)
{
    // Here the host supplies both dialogs, so the test can see that the centre and the notice
    // dialog are recaptioned together.
    WebDialogHost host;
    CWebPageDlg1* centre = host.MessageCentre();
    CWebPageDlg* notice = host.NoticeDialog();
    CWebPageDlg1::Services s;
    // Requests are recorded and not sent, which leaves the reopenings through the host free of any
    // network.
    s.fetch = [this](const QString& url, const QString&, int type, QObject*) {
        fetched << QStringLiteral("%1 %2").arg(type).arg(url.section(QLatin1Char('?'), 0, 0));
    };
    // Each reopening is one login of the centre through the host.
    s.showMessageCenter = [this, &host](int64_t id) {
        reopened << id;
        host.ShowMessageCenter(id);
    };
    centre->SetServices(s);
    // These are the captions of language 0, set in SetUp; the end of the test expects exactly them
    // after switching to language 2 and back.
    const QString centreCaption = centre->windowTitle(), noticeCaption = notice->windowTitle();

    // Both hidden: the hub's refresh after the switch gives both the new caption and opens nothing.
    ASSERT_TRUE(GetLangPublic()->SetLanguage(2));
    host.RefreshMessageCenter();
    // Time for an opening that was queued to be carried out, so that the empty list really means
    // none was asked for.
    web_driver::Pump(300);
    EXPECT_TRUE(reopened.isEmpty());
    EXPECT_FALSE(centre->isVisible());
    EXPECT_EQ(centre->windowTitle(), QStringLiteral("Message centre"));
    EXPECT_EQ(notice->windowTitle(), QStringLiteral("Latest notices"));

    // Shown: the language notice and the hub's refresh together open it anew once.
    centre->show();
    // The switch back starts from a loaded page, so a page still on its way is not confused with
    // the reopening.
    WaitForPage(*centre);
    ASSERT_TRUE(GetLangPublic()->SetLanguage(0));
    host.RefreshMessageCenter();
    ASSERT_TRUE(web_driver::WaitUntil([&] { return !reopened.isEmpty(); }, 5000));
    // After the first reopening the loop runs on, which gives a second one time to show up; the
    // list compared next must hold a single 0.
    web_driver::Pump(300);
    EXPECT_EQ(reopened, QList<int64_t>{0});
    EXPECT_EQ(centre->windowTitle(), centreCaption);
    EXPECT_EQ(notice->windowTitle(), noticeCaption);
}

TEST_F(MessageCentreWindowTest, TimesRedrawOpensTheCentreAnewOnlyForANewDisplayZone)
{
    auto centre = MakeCentre();
    // As every dropped tick block posts it: the zone is the same.
    GetData()->NotifyObservers(platform::notice::TimesRedraw, 0);
    // Nothing should follow the notice, so a fixed time passes before the list is found empty.
    web_driver::Pump(300);
    EXPECT_TRUE(reopened.isEmpty());
    const int zone = GetDisplayTimeZone();
    // Picks a zone that surely differs from the current one: 8 becomes 9, and any other value
    // becomes 8. No notice is sent by hand here; setting the zone has to be enough.
    SetDisplayTimeZone(zone == 8 ? 9 : 8);
    EXPECT_TRUE(web_driver::WaitUntil([&] { return !reopened.isEmpty(); }, 5000));
    // The display zone is not part of the fixture's state, so the test puts it back itself.
    SetDisplayTimeZone(zone);
}

// The demo dealer over https, its RSA key the installation's, and a logged-in
// account whose password the module's login window keeps.
class MessageCentreDealerTest : public MessageCentreWindowTest {
protected:
    void SetUp() override
    {
        MessageCentreWindowTest::SetUp();
        // A data folder of its own: the read marks of one test's account are not the next one's.
        ASSERT_TRUE(m_dataDir.isValid());
        // The path gets its slash here because QTemporaryDir::path() has none at the end.
        // GoogleTest builds a new fixture object for each test, and with it a new folder.
        platform::SetDataDirForTesting(m_dataDir.path() + QLatin1Char('/'));
        // The module is shared by the process; its login window is moved aside and a fresh one
        // takes the dealer's account until TearDown.
        m_savedLoginWindow = std::move(TradingModule().loginWindow);
        TradingModule().loginWindow = std::make_unique<TradeLoginWindow>();
        ASSERT_TRUE(m_dealerDir.isValid());
        QByteArray password;
        // The dealer has to run before anything else is set, as the account, the password, the
        // certificate, the key and the port all come from it. The macro stops SetUp if an
        // assertion inside the helper fails.
        ASSERT_NO_FATAL_FAILURE(StartInProcessDealer(m_dealerDir.path(), m_core, m_server, &m_account, &password));
        const dealer::DealerSecrets secrets = dealer::SecretsIn(m_dealerDir.path());
        // The dealer serves https with its own certificate, which the client would not accept
        // without being told of it.
        GetHttpClient()->SetTrustedCaFile(secrets.tlsCertPath);
        m_wasDemo = GetConfig()->m_bDemo;
        GetConfig()->m_bDemo = true;
        const QString server = GetConfig()->GetServerIniPath();
        QDir().mkpath(QFileInfo(server).path());
        ASSERT_TRUE(
            platform::WriteProfileString(QStringLiteral("TLS"), QStringLiteral("cafile"), secrets.tlsCertPath, server));
        QFile pem(secrets.rsaPublicPath);
        ASSERT_TRUE(pem.open(QIODevice::ReadOnly));
        m_keys.rsaPublicKeyPem = pem.readAll().toStdString();
        // A pointer to the member is handed over, so m_keys must stay alive until TearDown sets it
        // back to null.
        SetCryptoKeysForTesting(&m_keys);
        // The port is read from the running server, not fixed in the test.
        GetConfig()->m_strWebApiUrl = QStringLiteral("https://127.0.0.1:%1").arg(m_server->ports().web);
        GetTradeData()->SetLoginAccount(QString::number(m_account));
        // The centre's login needs the password as well as the account, and the login window is
        // where it is kept.
        TradingModule().loginWindow->SetLoginFields(QString::number(m_account), QString::fromUtf8(password));
    }
    void TearDown() override
    {
        CConfig* config = GetConfig();
        config->m_strWebApiUrl.clear();
        // The session is stored in the shared config; left there, it would carry over into the
        // next test and its different dealer.
        weblogin::ClearSession(*config);
        GetTradeData()->SetLoginAccount(QString());
        TradingModule().loginWindow = std::move(m_savedLoginWindow);
        // Must happen before the fixture is destroyed, as m_keys goes with it.
        SetCryptoKeysForTesting(nullptr);
        GetHttpClient()->SetTrustedCaFile({});
        platform::WriteProfileString(QStringLiteral("TLS"), QStringLiteral("cafile"), QString(),
                                     GetConfig()->GetServerIniPath());
        config->m_bDemo = m_wasDemo;
        // The server is dropped before the core it was started with, and both before the base
        // fixture cleans up.
        m_server.reset();
        m_core.reset();
        MessageCentreWindowTest::TearDown();
    }

    // POST /admin/<action> under the dealer's admin token; the HTTP status.
    int Admin(const QString& action, const QJsonObject& body)
    {
        return PostDealerAdmin(m_server->ports().admin, m_dealerDir.path(), action, body);
    }

    // Notices of the terminal's company and private messages of the account, by title.
    void PostNoticesAndMessages(const QStringList& notices, const QStringList& messages)
    {
        // The id is taken from the terminal's own config, so the notices are addressed to the
        // company this terminal reports.
        const int company = GetConfig()->GetCompanyId().toInt();
        for (const QString& title : notices)
            ASSERT_EQ(Admin(QStringLiteral("notice"), {{QStringLiteral("title"), title},
                                                       {QStringLiteral("lang"), QStringLiteral("zh_CN")},
                                                       {QStringLiteral("companyId"), company},
                                                       {QStringLiteral("column"), 1},
                                                       {QStringLiteral("subcolumn"), 1}}),
                      200);
        // The text is all a message has: its opening line is what the tests look for as the title.
        // The cast gives QJsonValue an exact match, as it has no constructor for unsigned 32-bit
        // numbers. The assertions return from this helper alone, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        for (const QString& text : messages)
            ASSERT_EQ(Admin(QStringLiteral("message"), {{QStringLiteral("account"), static_cast<qint64>(m_account)},
                                                        {QStringLiteral("text"), text}}),
                      200);
    }

    // Every request answered and the frame off the loading page.
    static bool Settled(CWebPageDlg1& centre)
    {
        // Both parts count: the requests may be done while the frame still holds the "busy" page,
        // and the frame may have changed while another request is running.
        const bool idle = web_driver::WaitUntil(
            [&] { return !centre.Busy() && !centre.FrameAddress().path().contains(QLatin1String("busy")); }, 20000);
        // A busy machine may load the page after the answers came: the list shows once it has.
        const QString entries = QString::number(centre.Model().PrivateRecords().size() +
                                                centre.Model().NoticeRecords().size());
        // The page is compared with the model: with 1 private message and 2 notices it must show 3
        // elements whose id starts with ButtonList.
        const bool shown = web_driver::WaitUntil(
            [&] {
                return Js(centre, QStringLiteral("String(document.querySelectorAll('#content-i3 [id^=ButtonList]')"
                                                 ".length)")) == entries;
            },
            20000);
        web_driver::Pump(300);
        // Returned instead of asserted, so that the caller's ASSERT_TRUE ends the test itself and
        // names the line.
        return idle && shown;
    }

    QTemporaryDir m_dealerDir, m_dataDir;
    // The core is declared before the server, so even without TearDown the members are destroyed
    // in the right order, server first.
    std::unique_ptr<dealer::DealerCore> m_core;
    std::unique_ptr<dealer::DealerServer> m_server;
    uint32_t m_account = 0;
    uint8_t m_wasDemo = 0;
    CryptoKeys m_keys;
    std::unique_ptr<IHubLoginView> m_savedLoginWindow;
};

TEST_F(MessageCentreDealerTest, HostShowsTheDealersListsAndTheFirstDetailAndAClickMarksAnEntryRead)
{
    ASSERT_NO_FATAL_FAILURE(PostNoticesAndMessages({QStringLiteral("Notice one"), QStringLiteral("Notice two")},
                                                   {QStringLiteral("Message one\nits body")}));

    WebDialogHost host;
    CWebPageDlg1* centre = host.MessageCentre();
    // Only openLink is replaced. The empty fetch leaves requests on their normal way, so login,
    // lists and details really come from the dealer.
    centre->SetServices({[this](const QString& link) {
                             links << link;
                             return true;
                         },
                         {},
                         {}});
    // The notice dialog is shown first so that opening the centre has something to hide.
    host.NoticeDialog()->show();
    host.ShowMessageCenter(0);
    EXPECT_FALSE(host.NoticeDialogVisible());
    EXPECT_TRUE(centre->isVisible());
    ASSERT_TRUE(Settled(*centre));

    const QString list = Js(*centre, QStringLiteral("document.getElementById('content-i3').innerText"));
    for (const char* title : {"Message one", "Notice one", "Notice two"})
        EXPECT_TRUE(list.contains(QString::fromLatin1(title))) << title << "\n" << list.toStdString();
    EXPECT_EQ(Js(*centre, QStringLiteral("String(document.querySelectorAll('#content-i3 [id^=ButtonList]').length)")),
              QStringLiteral("3"));
    // A session id in the config shows that the opening went through a login.
    EXPECT_FALSE(GetConfig()->m_strWebSessionId.isEmpty());
    // The private message's detail in the frame.
    QFile first(centre->FrameAddress().toLocalFile());
    ASSERT_TRUE(first.open(QIODevice::ReadOnly)) << centre->FrameAddress().toString().toStdString();
    EXPECT_TRUE(first.readAll().contains("Message one"));
    first.close();
    // An unread entry carries an image in its button; its absence after the click below is how the
    // test sees the read mark.
    EXPECT_EQ(Js(*centre, QStringLiteral("String(!!document.querySelector('#ButtonList2 img'))")),
              QStringLiteral("true"));

    // A user's click on the second entry: read, and its notice in the frame.
    const msgcentre::NoticeRecord* second = centre->Model().Entry(2);
    ASSERT_NE(second, nullptr);
    // Copied now, because the click's answer passes through the model and the pointer should not
    // be relied on afterwards.
    const QString secondTitle = second->title;
    const QUrl before = centre->FrameAddress();
    ASSERT_TRUE(Click(centre->View(), QStringLiteral("#ButtonList2")));
    // Without this wait Settled could succeed at once on the state from before the click.
    ASSERT_TRUE(web_driver::WaitUntil([&] { return centre->FrameAddress() != before; }, 10000));
    ASSERT_TRUE(Settled(*centre));
    EXPECT_EQ(Js(*centre, QStringLiteral("String(!!document.querySelector('#ButtonList2 img'))")),
              QStringLiteral("false"));
    QFile detail(centre->FrameAddress().toLocalFile());
    ASSERT_TRUE(detail.open(QIODevice::ReadOnly));
    EXPECT_TRUE(detail.readAll().contains(secondTitle.toUtf8())) << secondTitle.toStdString();
    detail.close();
    EXPECT_TRUE(links.isEmpty());

    // Opened on a notice (as its pop-up does): that notice's detail, not the message's.
    int64_t noticeOne = 0;
    for (const msgcentre::NoticeRecord& r : centre->Model().NoticeRecords())
        if (r.title == QLatin1String("Notice one"))
            noticeOne = r.dataId;
    ASSERT_NE(noticeOne, 0);
    // A nonzero id selects the detail to show, where 0 gave the first entry, the private message.
    host.ShowMessageCenter(noticeOne);
    ASSERT_TRUE(Settled(*centre));
    QFile opened(centre->FrameAddress().toLocalFile());
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    const QByteArray page = opened.readAll();
    EXPECT_TRUE(page.contains("Notice one")) << page.toStdString();
    EXPECT_FALSE(page.contains("Message one"));
}

// A new account has no private message: the dealer's notices are listed and
// the first one shown. Then the admin's edit, invalidation and deletion of
// stored ones reach the centre the next time it opens.
TEST_F(MessageCentreDealerTest, NewAccountSeesTheNoticesAndTheAdminsChangesOfThem)
{
    ASSERT_NO_FATAL_FAILURE(PostNoticesAndMessages({QStringLiteral("Notice one"), QStringLiteral("Notice two")}, {}));
    WebDialogHost host;
    CWebPageDlg1* centre = host.MessageCentre();
    centre->SetServices({[this](const QString& link) {
                             links << link;
                             return true;
                         },
                         {},
                         {}});
    host.ShowMessageCenter(0);
    ASSERT_TRUE(Settled(*centre));
    const auto listText = [&] { return Js(*centre, QStringLiteral("document.getElementById('content-i3').innerText")); };
    // Reads the file the frame points to. If it cannot be opened the text is empty, and the checks
    // for a title fail.
    const auto frameText = [&] {
        QFile f(centre->FrameAddress().toLocalFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    EXPECT_TRUE(centre->Model().PrivateRecords().empty());
    // Asserted, not just expected, since the lines below index elements 0 and 1.
    ASSERT_EQ(centre->Model().NoticeRecords().size(), 2u);
    for (const char* title : {"Notice one", "Notice two"})
        EXPECT_TRUE(listText().contains(QString::fromLatin1(title))) << title << "\n" << listText().toStdString();
    EXPECT_TRUE(frameText().contains(centre->Model().NoticeRecords()[0].title)) << frameText().toStdString();

    // A click on the second notice shows it.
    const QString secondTitle = centre->Model().NoticeRecords()[1].title;
    const QUrl before = centre->FrameAddress();
    ASSERT_TRUE(Click(centre->View(), QStringLiteral("#ButtonList2")));
    ASSERT_TRUE(web_driver::WaitUntil([&] { return centre->FrameAddress() != before; }, 10000));
    ASSERT_TRUE(Settled(*centre));
    EXPECT_TRUE(frameText().contains(secondTitle)) << frameText().toStdString();

    // Searches both lists as the model holds them at the moment of the call, so a newly posted
    // record is found only after the centre has been opened again. 0 means no such title.
    const auto idOf = [&](const QString& title) {
        for (const auto* list : {&centre->Model().PrivateRecords(), &centre->Model().NoticeRecords()})
            for (const msgcentre::NoticeRecord& r : *list)
                if (r.title == title)
                    return static_cast<qint64>(r.dataId);
        return qint64{0};
    };
    const qint64 one = idOf(QStringLiteral("Notice one")), two = idOf(QStringLiteral("Notice two"));
    ASSERT_TRUE(one != 0 && two != 0);
    EXPECT_EQ(Admin(QStringLiteral("edit-message"),
                    {{QStringLiteral("dataid"), one}, {QStringLiteral("title"), QStringLiteral("Edited")}}),
              200);
    // Withdrawing a notice is done by marking it not valid; the record itself is not deleted.
    EXPECT_EQ(Admin(QStringLiteral("edit-message"), {{QStringLiteral("dataid"), two}, {QStringLiteral("valid"), false}}),
              200);
    ASSERT_NO_FATAL_FAILURE(PostNoticesAndMessages({}, {QStringLiteral("Gone soon")}));
    // This opening brings the new message into the model, which is where its id for the deletion
    // comes from.
    host.ShowMessageCenter(0);
    ASSERT_TRUE(Settled(*centre));
    EXPECT_TRUE(listText().contains(QStringLiteral("Gone soon"))) << listText().toStdString();
    const qint64 message = idOf(QStringLiteral("Gone soon"));
    ASSERT_NE(message, 0);
    EXPECT_EQ(Admin(QStringLiteral("delete-message"), {{QStringLiteral("dataid"), message}}), 200);

    // The changes are not expected in the open window; a new opening fetches the lists again.
    host.ShowMessageCenter(0);
    ASSERT_TRUE(Settled(*centre));
    const QString list = listText();
    EXPECT_TRUE(list.contains(QStringLiteral("Edited"))) << list.toStdString();
    // All three are missing for different reasons: "Notice one" now has another title, "Notice
    // two" is not valid, and "Gone soon" was deleted.
    for (const char* gone : {"Notice one", "Notice two", "Gone soon"})
        EXPECT_FALSE(list.contains(QString::fromLatin1(gone))) << gone << "\n" << list.toStdString();
    // With the private list empty again, the first entry is the one remaining notice, and it is
    // shown by itself.
    EXPECT_TRUE(frameText().contains(QStringLiteral("Edited"))) << frameText().toStdString();
    EXPECT_TRUE(links.isEmpty());
}

TEST_F(MessageCentreDealerTest, ModuleOpensTheCentreAndClicksAtEntriesAndButtons)
{
    ASSERT_NO_FATAL_FAILURE(PostNoticesAndMessages(
        {QStringLiteral("Notice one"), QStringLiteral("Notice two"), QStringLiteral("Notice three")},
        {QStringLiteral("Message one"), QStringLiteral("Message two")}));
    // The module's report views are the web ones, its hub open.
    ReportViews views;
    // The dialogs must exist before WebDialogs() is asked for the centre.
    views.CreateWebDialogs();
    // Registers the views with the trading module and clears the setup at the end of the scope,
    // also when an assertion leaves the test early. It is declared after views, so the module lets
    // go of the pointer before the views are destroyed.
    struct SetupGuard {
        explicit SetupGuard(ReportViews* v)
        {
            TradingModuleSetup setup;
            setup.reportViews = v;
            SetTradingModuleSetup(std::move(setup));
        }
        ~SetupGuard() { SetTradingModuleSetup({}); }
    } guard(&views);
    ScopedIdleHub hub;
    CWebPageDlg1* centre = views.WebDialogs()->MessageCentre();
    centre->SetServices({[this](const QString& link) {
                             links << link;
                             return true;
                         },
                         {},
                         {}});

    // The free function goes through the module, which finds the centre by the views registered
    // above; the earlier tests called the host directly.
    ShowMessageCenter(0);
    EXPECT_TRUE(centre->isVisible());
    ASSERT_TRUE(Settled(*centre));
    const QString list = Js(*centre, QStringLiteral("document.getElementById('content-i3').innerText"));
    for (const char* title : {"Message one", "Message two", "Notice one", "Notice two", "Notice three"})
        EXPECT_TRUE(list.contains(QString::fromLatin1(title))) << title << "\n" << list.toStdString();
    // The numbering used below rests on these sizes: entries 1 and 2 are messages, 3 to 5 are
    // notices.
    ASSERT_EQ(centre->Model().PrivateRecords().size(), 2u);
    ASSERT_EQ(centre->Model().NoticeRecords().size(), 3u);
    QFile first(centre->FrameAddress().toLocalFile());
    ASSERT_TRUE(first.open(QIODevice::ReadOnly)) << centre->FrameAddress().toString().toStdString();
    EXPECT_TRUE(first.readAll().contains(centre->Model().PrivateRecords()[0].title.toUtf8()));

    // From here the requests are recorded, not sent.
    QStringList requests;
    // The request carries its parameters as JSON in the query; the address is decoded so that a
    // part such as "dataid":7 can be searched for as plain text.
    centre->SetServices({{},
                         [&requests](const QString& url, const QString&, int type, QObject*) {
                             requests << QStringLiteral("%1 %2").arg(type).arg(QUrl::fromPercentEncoding(url.toUtf8()));
                         },
                         {}});
    // Entry 4 is the second notice: its detail is asked for.
    const int64_t secondNotice = centre->Model().NoticeRecords()[1].dataId;
    ASSERT_TRUE(Click(centre->View(), QStringLiteral("#ButtonList4")));
    ASSERT_TRUE(web_driver::WaitUntil([&] { return !requests.isEmpty(); }, 5000));
    // One click makes one request. No answer is given to it, so the frame and the list stay as
    // they are for the checks that follow.
    ASSERT_EQ(requests.size(), 1) << requests.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(requests[0].startsWith(QStringLiteral("%1 ").arg(msgcentre::kTypeDetail)));
    EXPECT_TRUE(requests[0].contains(QStringLiteral("/queryMsg/query?")));
    EXPECT_TRUE(requests[0].contains(QStringLiteral("\"dataid\":%1").arg(secondNotice))) << requests[0].toStdString();

    // The dialog's buttons, clicked where they stand.
    ASSERT_TRUE(web_driver::RunJs(
        centre->View(),
        QStringLiteral("document.body.insertAdjacentHTML('beforeend',"
                       "'<div style=\"position:fixed;left:0;top:0;z-index:9\">"
                       "<a id=\"ButtonType2\">type</a> <a id=\"ButtonOK\">ok</a> <a id=\"ButtonCancel\">x</a></div>');"
                       "true")));
    // From this point a recorded request can come from the buttons alone.
    requests.clear();
    const QUrl frame = centre->FrameAddress();
    // The list's markup is kept whole, so even a changed read mark or order would be noticed.
    const QString listHtml = Js(*centre, QStringLiteral("document.getElementById('content-i3').innerHTML"));
    // This button must leave everything alone: no request, the same frame, the same list, and the
    // window still open.
    ASSERT_TRUE(Click(centre->View(), QStringLiteral("#ButtonType2")));
    web_driver::Pump(500);
    EXPECT_TRUE(requests.isEmpty()) << requests.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(centre->FrameAddress(), frame);
    EXPECT_EQ(Js(*centre, QStringLiteral("document.getElementById('content-i3').innerHTML")), listHtml);
    EXPECT_TRUE(centre->isVisible());
    for (const char* button : {"#ButtonOK", "#ButtonCancel"}) {
        SCOPED_TRACE(button);
        // The first button hides the window, so it is shown again before the second is clicked.
        centre->show();
        ASSERT_TRUE(Click(centre->View(), QString::fromLatin1(button)));
        EXPECT_TRUE(web_driver::WaitUntil([&] { return !centre->isVisible(); }, 5000));
    }
    EXPECT_TRUE(links.isEmpty());
}

}  // namespace
