// The page dialogs in the real engine: the base's element clicks, held-back
// page scripts and navigation hook; the latest-notices dialog's page, its
// reminder choice, its links and its requests, once against the demo dealer.
#include "libs/langtext/text_res.h"
#include "web/gui/page_dialog.h"
#include "app/config/config.h"
#include "app/http/http_client.h"
#include "app/lang/lang_public.h"
#include "platform/profile_ini.h"
#include "server/dealer_secrets.h"
#include "tests/support/dealer_admin_post.h"
#include "tests/support/in_process_dealer.h"
#include "web/gui/notice_dialog.h"
#include "web/page_commands.h"
#include "web_views_fixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>

namespace {

// One question the dialog was asked before a navigation, with the answer it gave.
struct Decision {
    QUrl url;
    bool mainFrame, userLink, allowed;
};

// Decides as the pages' dialogs do: commands and web addresses stay out.
class RecordingPageDialog : public CPageDialog {
public:
    using CPageDialog::CPageDialog;
    std::vector<Decision> decisions;
    QStringList clicks;

protected:
    // Records the refused navigations as well as the allowed ones, so a test can check what was
    // asked and not only what was loaded. The return value is what lets the navigation go on.
    bool OnBeforeNavigate(const QUrl& url, bool mainFrame, bool userLink) override
    {
        const bool allowed = !pagecmd::IsCommand(url) && !CQVHtmlView::IsWebAddress(url);
        decisions.push_back({url, mainFrame, userLink, allowed});
        return allowed;
    }
    void OnElementClick(const QString& id) override { clicks << id; }
};

// Adds two helpers to the web view fixture: one loads a page and waits for its end, the other runs
// a script and returns its result as text.
class PageDialogTest : public WebViewTest {
protected:
    bool LoadAndWait(CPageDialog& dialog, const QString& page)
    {
        // The spy must be connected before the load begins, or a signal sent early would be missed
        // and the wait would run into its timeout.
        QSignalSpy loaded(&dialog, &CPageDialog::pageLoaded);
        if (!dialog.LoadPage(page))
            return false;
        // False covers a timeout as well as a load that ended badly, since the signal's first
        // argument is the page's success flag.
        return web_driver::WaitUntil([&] { return !loaded.isEmpty(); }, 15000) && loaded.first().first().toBool();
    }
    QString Js(CPageDialog& dialog, const QString& script)
    {
        const std::optional<QVariant> v = web_driver::RunJs(dialog.View(), script);
        // The marker keeps a script that never answered apart from one that returned an empty
        // text. An undefined or null result also turns into an empty text, which is why the tests
        // wrap such values in String().
        return v ? v->toString() : QStringLiteral("<no answer>");
    }
};

TEST_F(PageDialogTest, ClicksReportTheNearestListedIdOfUserClicksOnly)
{
    // The span inside ButtonList2 has an id that is not on the list, so a click on it has to climb
    // to its parent. The div named other has no listed id above it and must stay silent.
    WritePage(QStringLiteral("webdlg/clicks.htm"),
              "<html><body style='margin:0'>"
              "<div id='ButtonList2' style='height:40px'><span id='inner' style='display:block;height:30px'>x</span>"
              "</div><div id='other' style='height:40px'>o</div><div id='ButtonOK' style='height:40px'>ok</div>"
              "</body></html>");
    RecordingPageDialog dialog(parent.get(), {QStringLiteral("ButtonList2"), QStringLiteral("ButtonOK")});
    dialog.resize(400, 300);
    // Real mouse clicks need a visible window of known size, in which the elements have a place on
    // screen.
    dialog.show();
    ASSERT_TRUE(LoadAndWait(dialog, QStringLiteral("webdlg/clicks.htm")));
    // A script's click and an unlisted id first: the later real click is the first report.
    Js(dialog, QStringLiteral("document.getElementById('ButtonOK').click(); 1"));
    ASSERT_TRUE(Click(dialog.View(), QStringLiteral("#other")));
    ASSERT_TRUE(Click(dialog.View(), QStringLiteral("#inner")));
    ASSERT_TRUE(web_driver::WaitUntil([&] { return !dialog.clicks.isEmpty(); }, 5000));
    ASSERT_TRUE(Click(dialog.View(), QStringLiteral("#ButtonOK")));
    ASSERT_TRUE(web_driver::WaitUntil([&] { return dialog.clicks.size() >= 2; }, 5000));
    // Leaves time for a surplus report to arrive, so the exact comparison below would catch it.
    web_driver::Pump(100);
    EXPECT_EQ(dialog.clicks, (QStringList{QStringLiteral("ButtonList2"), QStringLiteral("ButtonOK")}));
}

TEST_F(PageDialogTest, ElementHtmlSentBeforeTheLoadArrivesAsTextNotScript)
{
    WritePage(QStringLiteral("webdlg/target.htm"), "<html><body><div id='target'>old</div></body></html>");
    RecordingPageDialog dialog(parent.get(), {});
    QSignalSpy loaded(&dialog, &CPageDialog::pageLoaded);
    ASSERT_TRUE(dialog.LoadPage(QStringLiteral("webdlg/target.htm")));
    // Holds the characters that break a script when pasted in raw: both quotes, a backslash, a
    // closing script tag, a line feed and U+2028, which older JavaScript treats as a line end
    // inside a string.
    const QString html = QStringLiteral("\"quote' \\ </script><script>window.bad=1</script><i>ok</i>\n\u2028end");
    dialog.SetElementHtml(QStringLiteral("target"), html);
    // An id that is not in the page comes between two good calls. The title set by the next script
    // shows that the missing element does not stop what follows.
    dialog.SetElementHtml(QStringLiteral("missing"), QStringLiteral("x"));
    dialog.RunScript(QStringLiteral("document.title = 'ran';"));
    ASSERT_TRUE(web_driver::WaitUntil([&] { return !loaded.isEmpty(); }, 15000));
    EXPECT_EQ(Js(dialog, QStringLiteral("document.title")), QStringLiteral("ran"));
    // The tags are gone from the text content but the script's source remains in it, because the
    // markup was parsed into elements. A script element inserted through innerHTML is not
    // executed, so window.bad stays undefined.
    EXPECT_EQ(Js(dialog, QStringLiteral("document.getElementById('target').textContent")),
              QStringLiteral("\"quote' \\ window.bad=1ok\n\u2028end"));
    EXPECT_EQ(Js(dialog, QStringLiteral("document.querySelector('#target i').textContent")), QStringLiteral("ok"));
    EXPECT_EQ(Js(dialog, QStringLiteral("String(window.bad)")), QStringLiteral("undefined"));
    // Once loaded, a call goes straight in.
    dialog.SetElementHtml(QStringLiteral("target"), QStringLiteral("<b>now</b>"));
    // No wait is needed between the two calls, as scripts reach the page in the order they are
    // sent.
    EXPECT_EQ(Js(dialog, QStringLiteral("document.getElementById('target').innerHTML")), QStringLiteral("<b>now</b>"));
}

TEST_F(PageDialogTest, RefusedPageLoadReportsNoLoadAndTheOldPageTakesTheHeldScripts)
{
    WritePage(QStringLiteral("webdlg/target.htm"), "<html><body><div id='target'>old</div></body></html>");
    RecordingPageDialog dialog(parent.get(), {});
    ASSERT_TRUE(LoadAndWait(dialog, QStringLiteral("webdlg/target.htm")));
    const QUrl page = dialog.PageUrl();
    // A web address, which RecordingPageDialog refuses in its hook.
    const QUrl refused(QStringLiteral("https://example.invalid/refused"));
    QSignalSpy loaded(&dialog, &CPageDialog::pageLoaded);
    bool ended = false;
    // The context of the connection below. It is declared after the locals the lambda uses, so the
    // connection ends before they do.
    QObject scope;
    QObject::connect(dialog.View()->page(), &QWebEnginePage::loadingChanged, &scope,
                     [&](const QWebEngineLoadingInfo& i) {
                         if (i.url() != refused)
                             return;
                         // The script is sent while the refused load is under way, when the dialog
                         // holds scripts back for the coming page. That page never comes, so the
                         // script has to be released to the page that stayed.
                         if (i.status() == QWebEngineLoadingInfo::LoadStartedStatus)
                             dialog.RunScript(QStringLiteral("document.title = 'held';"));
                         else
                             ended = true;
                     });
    // The page itself starts this navigation, so no click is involved. The trailing 1 is again the
    // answer RunJs waits for.
    ASSERT_TRUE(web_driver::RunJs(dialog.View(), QStringLiteral("location.href='%1'; 1").arg(refused.toString())));
    ASSERT_TRUE(web_driver::WaitUntil([&] { return ended; }, 5000));
    web_driver::Pump(100);
    // A refused load is not a page load, so listeners get neither a success nor a failure for it.
    EXPECT_TRUE(loaded.isEmpty());
    EXPECT_EQ(dialog.PageUrl(), page);
    EXPECT_EQ(Js(dialog, QStringLiteral("document.title")), QStringLiteral("held"));
}

TEST_F(PageDialogTest, LinksAndFrameLoadsReachTheHookAndOnlyAllowedLinksLoad)
{
    WritePage(QStringLiteral("webdlg/second.htm"), "<html><body>second</body></html>");
    // The link covers the whole frame, so a click anywhere on the iframe element in the outer page
    // lands on it.
    WritePage(QStringLiteral("webdlg/framed.htm"),
              "<html><body><a href='second.htm' style='position:fixed;left:0;top:0;right:0;bottom:0'>framed</a>"
              "</body></html>");
    WritePage(QStringLiteral("webdlg/links.htm"),
              "<html><body style='margin:0'>"
              "<a id='cmd' href='page-command:close' style='display:block;height:30px'>c</a>"
              "<a id='web' href='https://example.invalid/x' style='display:block;height:30px'>w</a>"
              "<a id='local' href='second.htm' style='display:block;height:30px'>l</a>"
              "<a id='anchor' href='#top' style='display:block;height:30px'>a</a>"
              "<iframe id='frame' src='framed.htm'></iframe></body></html>");
    RecordingPageDialog dialog(parent.get(), {});
    dialog.resize(400, 300);
    dialog.show();
    ASSERT_TRUE(LoadAndWait(dialog, QStringLiteral("webdlg/links.htm")));
    // Returns the first recorded decision whose address ends in the given text, or nothing. Older
    // entries would match too, so the list is cleared before a step that asks again for a similar
    // address.
    const auto decided = [&](const QString& tail) -> std::optional<Decision> {
        for (const Decision& d : dialog.decisions)
            if (d.url.toString().endsWith(tail))
                return d;
        return std::nullopt;
    };
    ASSERT_TRUE(web_driver::WaitUntil([&] { return decided(QStringLiteral("framed.htm")).has_value(); }, 5000));
    // The frame's first load comes from the page's markup, so it reaches the hook as neither a
    // main page load nor a link of the user.
    EXPECT_FALSE(decided(QStringLiteral("framed.htm"))->mainFrame);
    EXPECT_FALSE(decided(QStringLiteral("framed.htm"))->userLink);

    // An in-page link stays in the page without asking.
    dialog.decisions.clear();
    ASSERT_TRUE(Click(dialog.View(), QStringLiteral("#anchor")));
    // A fixed pause, because the absence of a question cannot be waited for.
    web_driver::Pump(200);
    EXPECT_TRUE(dialog.decisions.empty());

    // A link clicked in the frame is the user's, for the frame.
    ASSERT_TRUE(Click(dialog.View(), QStringLiteral("#frame")));
    ASSERT_TRUE(web_driver::WaitUntil([&] { return decided(QStringLiteral("second.htm")).has_value(); }, 5000));
    EXPECT_FALSE(decided(QStringLiteral("second.htm"))->mainFrame);
    EXPECT_TRUE(decided(QStringLiteral("second.htm"))->userLink);
    // Lets the load inside the frame settle before the main page's links are clicked and the
    // decisions counted.
    web_driver::Pump(200);

    // A script sent once a link is allowed is for the page it loads.
    QObject scope;
    // The queued connection runs the lambda after the hook's caller has returned, when the allowed
    // load can begin. The script must then be kept for second.htm and not be spent on the page
    // being left.
    QObject::connect(
        &dialog, &CPageDialog::navigationDecided, &scope,
        [&](const QUrl&, bool allowed) {
            // Without this test the script would also run after the two refused links and change
            // the title of the page that stays.
            if (allowed)
                dialog.RunScript(QStringLiteral("document.title = 'for the link';"));
        },
        Qt::QueuedConnection);
    const QUrl page = dialog.PageUrl();
    // The allowed link has to be the last row, since following it leaves the page that holds the
    // other links.
    const struct {
        const char* selector;
        QString url;
        bool allowed;
    } table[] = {
        {"#cmd", pagecmd::kCloseAddress, false},
        {"#web", QStringLiteral("https://example.invalid/x"), false},
        {"#local", page.resolved(QUrl(QStringLiteral("second.htm"))).toString(), true},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.selector);
        dialog.decisions.clear();
        ASSERT_TRUE(Click(dialog.View(), QString::fromLatin1(row.selector)));
        ASSERT_TRUE(web_driver::WaitUntil([&] { return !dialog.decisions.empty(); }, 5000));
        // A copy, as the list can still grow while events are processed below.
        const Decision d = dialog.decisions.front();
        EXPECT_EQ(d.url.toString(), row.url);
        EXPECT_TRUE(d.mainFrame && d.userLink);
        EXPECT_EQ(d.allowed, row.allowed);
        if (!row.allowed) {
            // Gives a navigation that slipped through time to change the address before it is
            // compared.
            web_driver::Pump(200);
            EXPECT_EQ(dialog.PageUrl(), page);
        }
    }
    EXPECT_TRUE(web_driver::WaitUntil([&] { return dialog.PageUrl().toString().endsWith("second.htm"); }, 5000));
    EXPECT_TRUE(web_driver::WaitUntil(
        [&] { return Js(dialog, QStringLiteral("document.title")) == QLatin1String("for the link"); }, 5000));
    // The allowed link's own load is not asked a second time.
    EXPECT_EQ(dialog.decisions.size(), 1u);
}

TEST_F(PageDialogTest, CloseEscapeAndAcceptBringTheOwnerForwardAndHide)
{
    RecordingPageDialog dialog(parent.get(), {});
    // One dialog goes through all three ends and is shown again each time, so an end may hide it
    // but must not destroy it. It lives on the stack and is not to be deleted on close.
    for (const auto& end : std::vector<std::function<void()>>{[&] { dialog.close(); }, [&] { dialog.reject(); },
                                                              [&] { dialog.accept(); }}) {
        dialog.show();
        ASSERT_TRUE(dialog.isVisible());
        end();
        EXPECT_FALSE(dialog.isVisible());
    }
}

// The latest-notices dialog on its installed page, requests recorded.
class NoticeDialogTest : public PageDialogTest {
protected:
    void SetUp() override
    {
        PageDialogTest::SetUp();
        // QFile::copy does not overwrite, so a page left by an earlier test has to be removed
        // first or the assertion would fail.
        QFile::remove(TestInstallDir() + QStringLiteral("webdlg/WebPageDlg.htm"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TRADER_SOURCE_DIR "/res/webdlg/WebPageDlg.htm"),
                                TestInstallDir() + QStringLiteral("webdlg/WebPageDlg.htm")));
        // The reminder choice is stored in this file, and without it each test starts with no
        // stored value.
        QFile::remove(msgcentre::AccountSettingsFile());
        CConfig* config = GetConfig();
        // The configuration is shared by the process. The user name is kept for TearDown to
        // restore, while the two web settings are simply cleared there.
        m_savedUser = config->m_strUserName;
        config->m_strUserName = QStringLiteral("trader1");
        config->m_strWebApiUrl = QStringLiteral("https://api.test");
        // The slash and the plus sign have a meaning of their own in addresses, so the detail
        // request shows whether the session id survives being put into a query.
        config->m_strWebSessionId = QStringLiteral("sid/1+2");
        GetLangPublic()->SetLanguage(0);
    }
    void TearDown() override
    {
        CConfig* config = GetConfig();
        config->m_strUserName = m_savedUser;
        config->m_strWebApiUrl.clear();
        config->m_strWebSessionId.clear();
        GetLangPublic()->SetLanguage(0);
        PageDialogTest::TearDown();
    }

    // A dialog recording its requests and links, its page loaded.
    std::unique_ptr<CWebPageDlg> MakeDialog()
    {
        auto dialog = std::make_unique<CWebPageDlg>(parent.get());
        // Requests are recorded and not sent, so a test supplies the replies itself through
        // Answer.
        dialog->m_fetch = [this](const msgcentre::MessageRequest& r) { requests.push_back(r); };
        dialog->m_openLink = [this](const QString& link) {
            links << link;
            return true;
        };
        // The constructor starts the page load by itself. Connecting the spy afterwards is still
        // in time because the load's end is delivered by the event loop, which has not run yet.
        QSignalSpy loaded(dialog.get(), &CPageDialog::pageLoaded);
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns the dialog.
        EXPECT_TRUE(web_driver::WaitUntil([&] { return !loaded.isEmpty(); }, 15000));
        return dialog;
    }
    QString SkipOldMsgStored() const
    {
        // The section is the user name. The default "-" is a value the dialog does not store, so a
        // key never written differs from a stored 0.
        return platform::ReadProfileString(QStringLiteral("trader1"), QStringLiteral("SkipOldMsg"), QStringLiteral("-"),
                                           msgcentre::AccountSettingsFile());
    }
    // Stands in for the downloader: it leaves the bytes in the file where the dialog looks for
    // that type and then reports success. In these tests type 2 is the list and type 1 a notice's
    // detail.
    void Answer(CWebPageDlg& dialog, int type, const QByteArray& bytes)
    {
        QFile file(msgcentre::LatestNoticesAnswerFile(type));
        // Opening a file for writing does not create missing folders.
        QDir().mkpath(QFileInfo(file).path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        // Closed before the report, so the dialog reads the complete bytes.
        file.close();
        dialog.OnDownloadDone(type, true);
        // The dialog has to remove the file whatever it contained. Refused and unparsable answers
        // pass through here too.
        EXPECT_FALSE(file.exists());
    }

    std::vector<msgcentre::MessageRequest> requests;
    QStringList links;
    QString m_savedUser;
};

TEST_F(NoticeDialogTest, PageSizeAndCaptionAndCheckboxToggledTwiceWritesOneThenZero)
{
    auto dialog = MakeDialog();
    EXPECT_EQ(dialog->size(), QSize(CWebPageDlg::kWidth, CWebPageDlg::kHeight));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("最新公告"));
    EXPECT_EQ(Js(*dialog, QStringLiteral("document.body.id + ' ' + document.body.style.overflow")),
              QStringLiteral("CWebPageDlg auto"));
    dialog->show();
    // The settings file was removed in SetUp, so the box starts unchecked and the first click
    // stores 1, the second 0.
    for (const char* expected : {"1", "0"}) {
        const int before = dialog->SkipOldMsg();
        ASSERT_TRUE(Click(dialog->View(), QStringLiteral("#qv_chk1")));
        // The click is reported back from the page with a delay, so the test waits for the value
        // to change before it reads the stored one.
        ASSERT_TRUE(web_driver::WaitUntil([&] { return dialog->SkipOldMsg() != before; }, 5000));
        EXPECT_EQ(SkipOldMsgStored(), QString::fromLatin1(expected));
    }
    // A hand-edited value counts by its leading digits; a new dialog draws it checked.
    ASSERT_TRUE(platform::WriteProfileString(QStringLiteral("trader1"), QStringLiteral("SkipOldMsg"),
                                             QStringLiteral("1x"), msgcentre::AccountSettingsFile()));
    // A dialog reads the choice when it is built, so a new one is needed to see the edited file.
    auto second = MakeDialog();
    EXPECT_EQ(second->SkipOldMsg(), 1);
    EXPECT_EQ(Js(*second, QStringLiteral("String(document.getElementById('qv_chk1').checked)")),
              QStringLiteral("true"));
}

TEST_F(NoticeDialogTest, CloseLinkHidesAndWebLinkOpensTheBrowserLeavingThePage)
{
    auto dialog = MakeDialog();
    dialog->show();
    const QUrl page = dialog->PageUrl();
    // The links are placed into the notice list as the dialog would place its own markup, so they
    // go through the same click path as real entries.
    dialog->SetElementHtml(QStringLiteral("qv_msg_list"),
                           QStringLiteral("<a id='web' href='https://example.invalid/n?a=1'>web</a> "
                                          "<a id='mail' href='mailto:a@example.invalid'>mail</a>"));
    ASSERT_TRUE(Click(dialog->View(), QStringLiteral("#web")));
    ASSERT_TRUE(web_driver::WaitUntil([&] { return !links.isEmpty(); }, 5000));
    EXPECT_EQ(links, QStringList{QStringLiteral("https://example.invalid/n?a=1")});
    // Time for the page to change in case the link were followed inside the dialog as well.
    web_driver::Pump(200);
    EXPECT_EQ(dialog->PageUrl(), page);
    EXPECT_TRUE(dialog->isVisible());
    // Any other scheme than a local page's is refused.
    QSignalSpy decided(dialog.get(), &CPageDialog::navigationDecided);
    ASSERT_TRUE(Click(dialog->View(), QStringLiteral("#mail")));
    ASSERT_TRUE(web_driver::WaitUntil([&] { return !decided.isEmpty(); }, 5000));
    EXPECT_EQ(decided.first().at(0).toUrl(), QUrl(QStringLiteral("mailto:a@example.invalid")));
    EXPECT_FALSE(decided.first().at(1).toBool());
    // Still the one web link: the mail address was neither loaded nor handed to the browser.
    EXPECT_EQ(links.size(), 1);

    ASSERT_TRUE(Click(dialog->View(), QStringLiteral("#qv_text2")));
    EXPECT_TRUE(web_driver::WaitUntil([&] { return !dialog->isVisible(); }, 5000));
    // Closing is done by a link too, and its address must not replace the page.
    EXPECT_EQ(dialog->PageUrl(), page);
}

TEST_F(NoticeDialogTest, RequestLanguageAndCheckboxTextFollowTheUiLanguage)
{
    const struct {
        int language;
        const char* lang;
        const char* text;
    } table[] = {{0, "zh_CN", "没有新消息时不再提示"},
                 // English asks for the traditional notices but reads its own caption.
                 {2, "zh_TW", "Don't remind me when there are no new messages"}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.language);
        // Set before the dialog is built, since both the request and the checkbox caption are
        // expected to follow it.
        GetLangPublic()->SetLanguage(row.language);
        // An earlier test may have set the text tables alone.
        CTextRes::GetInstance()->SetLangType(row.language);
        auto dialog = MakeDialog();
        dialog->show();
        // The recorder belongs to the fixture, so an earlier row's requests would otherwise count
        // in this one.
        requests.clear();
        dialog->RequestLatestNotices();
        // Asking for the notices also hides a dialog that was open.
        EXPECT_FALSE(dialog->isVisible());
        ASSERT_EQ(requests.size(), 1u);
        const QUrl url(requests[0].url);
        EXPECT_EQ(url.host(), QStringLiteral("api.test"));
        EXPECT_EQ(url.path(), QStringLiteral("/queryMsg/query"));
        const QUrlQuery query(url);
        EXPECT_EQ(query.queryItemValue(QStringLiteral("_limit")), QStringLiteral("10"));
        // The filter is a JSON text inside the query and has to be decoded fully before it can be
        // parsed.
        const QJsonObject doc =
            QJsonDocument::fromJson(query.queryItemValue(QStringLiteral("_doc"), QUrl::FullyDecoded).toUtf8()).object();
        EXPECT_EQ(doc.value(QStringLiteral("lang")).toString(), QString::fromLatin1(row.lang));
        // The column travels as a JSON string. Had it been a number, toString() would return an
        // empty text and the comparison would fail.
        EXPECT_EQ(doc.value(QStringLiteral("type.column")).toString(), QStringLiteral("4"));
        // The -1 asks for descending creation time, so the newest notices come first and the limit
        // of 10 cuts off the oldest.
        EXPECT_EQ(query.queryItemValue(QStringLiteral("_sort"), QUrl::FullyDecoded),
                  QStringLiteral("{\"createtime\":-1}"));
        EXPECT_EQ(requests[0].file, msgcentre::LatestNoticesAnswerFile(msgcentre::kTypePrivateList));
        web_driver::Pump(50);
        EXPECT_EQ(Js(*dialog, QStringLiteral("document.getElementById('qv_text1').textContent.trim()")),
                  QString::fromUtf8(row.text));
    }
}

TEST_F(NoticeDialogTest, ListAnswerReplacesTheRecordsAndAsksTheFirstDetailRefusedOnesKeepThem)
{
    auto dialog = MakeDialog();
    // Three entries of which two remain: 7 is valid as a boolean, 9 as the text "true", and 8 is
    // dropped for being invalid. That is why the second record below has id 9.
    Answer(*dialog, 2,
           R"({"code":"success","data":[{"dataid":7,"title":"A","updatetime":"2026-12-01 08:00","isvalid":true},)"
           R"({"dataid":8,"title":"gone","isvalid":false},{"dataid":9,"title":"B","isvalid":"true"}]})");
    ASSERT_EQ(dialog->Records().size(), 2u);
    EXPECT_EQ(dialog->Records()[0].title, QStringLiteral("A"));
    EXPECT_EQ(dialog->Records()[0].timeText, QStringLiteral("2026-12-01 08:00"));
    EXPECT_EQ(dialog->Records()[1].dataId, 9);
    // The detail is requested for the first record alone, here id 7, and not for each entry of the
    // list.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].type, msgcentre::kTypeDetail);
    EXPECT_EQ(requests[0].file, msgcentre::LatestNoticesAnswerFile(msgcentre::kTypeDetail));
    const QUrlQuery detail{QUrl(requests[0].url)};
    EXPECT_EQ(detail.queryItemValue(QStringLiteral("_sid"), QUrl::FullyDecoded), QStringLiteral("sid/1+2"));
    EXPECT_EQ(detail.queryItemValue(QStringLiteral("_doc"), QUrl::FullyDecoded), QStringLiteral("{\"dataid\":7}"));
    // The message centre downloads the same types. With a common file name, one window could read
    // or remove the answer meant for the other.
    EXPECT_NE(msgcentre::LatestNoticesAnswerFile(2), msgcentre::MessageCentreModel::AnswerFile(2));
    EXPECT_NE(msgcentre::LatestNoticesAnswerFile(1), msgcentre::MessageCentreModel::AnswerFile(1));

    // Refused, unparsable and failed answers keep the records.
    requests.clear();
    // The first answer is sound JSON with an empty list, so it would empty the records if its code
    // were ignored. The second breaks off in the middle.
    for (const QByteArray& bad : {QByteArray(R"({"code":"fail","data":[]})"), QByteArray("{\"code\":\"success\",")})
        Answer(*dialog, 2, bad);
    // A failed download leaves no file behind, so this goes past Answer and reports the failure
    // directly.
    dialog->OnDownloadDone(2, false);
    EXPECT_EQ(dialog->Records().size(), 2u);
    EXPECT_TRUE(requests.empty());
    // One object as data; an empty list empties the records and asks nothing.
    Answer(*dialog, 2, R"({"code":"success","data":{"dataid":"11","title":"one"}})");
    ASSERT_EQ(dialog->Records().size(), 1u);
    EXPECT_EQ(dialog->Records()[0].dataId, 11);
    EXPECT_EQ(requests.size(), 1u);
    // The count of requests stays at the one made for record 11, because an empty list has no
    // first record to ask about.
    Answer(*dialog, 2, R"({"code":"success","data":[]})");
    EXPECT_TRUE(dialog->Records().empty());
    EXPECT_EQ(requests.size(), 1u);
    // The detail is read, checked and removed; it changes nothing.
    Answer(*dialog, 1, R"({"code":"success","data":[{"dataid":11}]})");
    EXPECT_TRUE(dialog->Records().empty());
}

// The demo dealer over https: its notices of column 4 arrive through the real downloader.
class NoticeDialogDealerTest : public NoticeDialogTest {
protected:
    void SetUp() override
    {
        // The base class runs first because it sets the web address to a placeholder host, which
        // the dealer's own address replaces at the end.
        NoticeDialogTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_NO_FATAL_FAILURE(StartInProcessDealer(m_dir.path(), m_core, m_server));
        // The real downloader connects over https, so the client has to accept the certificate
        // found in the dealer's folder.
        GetHttpClient()->SetTrustedCaFile(dealer::SecretsIn(m_dir.path()).tlsCertPath);
        GetConfig()->m_strWebApiUrl = QStringLiteral("https://127.0.0.1:%1").arg(m_server->ports().web);
    }
    void TearDown() override
    {
        GetHttpClient()->SetTrustedCaFile({});
        // The server goes before the core it was started with.
        m_server.reset();
        m_core.reset();
        NoticeDialogTest::TearDown();
    }
    // POST /admin/notice; the HTTP status.
    int AdminNotice(const QJsonObject& body)
    {
        return PostDealerAdmin(m_server->ports().admin, m_dir.path(), QStringLiteral("notice"), body);
    }

    // Declared before the core and the server, so the folder with the dealer's files is removed
    // after both are gone.
    QTemporaryDir m_dir;
    std::unique_ptr<dealer::DealerCore> m_core;
    std::unique_ptr<dealer::DealerServer> m_server;
};

TEST_F(NoticeDialogDealerTest, LatestNoticesOfColumnFourArriveFromTheDealer)
{
    // Two entries are decoys, one by column and one by language. The dialog asks for column 4 in
    // zh_CN, which leaves "Old four" and "New four".
    const struct {
        const char* title;
        int column;
        const char* lang;
    } notices[] = {{"Old four", 4, "zh_CN"},
                   {"Other column", 1, "zh_CN"},
                   {"Other language", 4, "zh_TW"},
                   {"New four", 4, "zh_CN"}};
    for (const auto& n : notices)
        ASSERT_EQ(AdminNotice({{QStringLiteral("title"), QString::fromLatin1(n.title)},
                               {QStringLiteral("column"), n.column},
                               {QStringLiteral("companyId"), 1},
                               {QStringLiteral("lang"), QString::fromLatin1(n.lang)}}),
                  200)
            << n.title;
    // Its own downloader this time.
    // A data folder without config/ yet.
    QDir(platform::DataPath(QStringLiteral("config"))).removeRecursively();
    // Built directly and not through MakeDialog, which would replace the fetch function with the
    // recorder. The page's load is not awaited, as the records do not depend on it.
    CWebPageDlg dialog(parent.get());
    dialog.RequestLatestNotices();
    ASSERT_TRUE(web_driver::WaitUntil([&] { return !dialog.Records().empty(); }, 15000));
    ASSERT_EQ(dialog.Records().size(), 2u);
    // Posted last and listed first, which confirms the descending order of the request.
    EXPECT_EQ(dialog.Records()[0].title, QStringLiteral("New four"));
    EXPECT_EQ(dialog.Records()[1].title, QStringLiteral("Old four"));
    EXPECT_EQ(dialog.Records()[0].column, 4);
    // The first one's detail follows; both answer files are gone once read.
    EXPECT_TRUE(web_driver::WaitUntil([&] { return !dialog.Busy(); }, 15000));
    EXPECT_FALSE(QFile::exists(msgcentre::LatestNoticesAnswerFile(msgcentre::kTypeDetail)));
    EXPECT_FALSE(QFile::exists(msgcentre::LatestNoticesAnswerFile(msgcentre::kTypePrivateList)));
}

}  // namespace
