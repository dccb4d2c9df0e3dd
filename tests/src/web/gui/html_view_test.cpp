// The dialogs' web views in the real engine: link routing per view kind,
// the page bridge, page message boxes, context menus and the pages a view
// may load.
#include "app/gui/morante_app.h"
#include "app/lang/lang_public.h"
#include "dialogs/settings/hot_key_dialog.h"
#include "web/gui/settings_page_views.h"
#include "web_views_fixture.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QUrl>
#include <QWebEngineHistory>

namespace {

// Drives real web views with clicks and scripts, and compares what happened in the page with what
// the view routed, opened, posted, loaded or refused. The tests share the fixture's parent, opened
// and box recorders and write their pages into the test install directory, because local pages
// load only from certain folders there. Web events arrive asynchronously, so a test waits for a
// signal, a load count or a later event before it asserts that something did or did not happen.
// CheckLinkCase does this for a single link, and the routing test runs it over a table for three
// view kinds.
constexpr char kGif[] = "data:image/gif;base64,R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==";

// Writes the page on the first call and hands out the same path afterwards. The listener on the
// document notes whether a click's default action had been prevented by the time the click bubbled
// up to it, so window.prevented lists the clicks in order since the page was last loaded.
QString LinksPage()
{
    static const QString path = WritePage(
        QStringLiteral("htmlpage/links.html"),
        QByteArray("<!DOCTYPE html><html><head><meta charset='utf-8'><title>links</title>"
                   "<style>a,div{display:block;height:22px;margin:2px}</style></head><body>"
                   "<a id='img' href='https://127.0.0.1:1/img'><img id='imgin' width='20' height='20' src='") +
            kGif +
            "'></a>"
            "<a id='span' href='https://127.0.0.1:1/span'><span id='spanin'>span</span></a>"
            "<a id='frag' href='#part'>fragment</a>"
            "<a id='js' href='javascript:void(0)'>script</a>"
            "<a id='https' href='https://127.0.0.1:1/x'>https</a>"
            "<a id='mail' href='mailto:a@b'>mail</a>"
            "<a id='file' href='file:///etc/hostname'>file</a>"
            "<a id='short' href='http:/x'>short</a>"
            "<a id='httpx' href='httpx://y'>httpx</a>"
            "<a id='upper' href='HTTP://127.0.0.1:1/up'>upper</a>"
            "<a id='nohref'>no href</a>"
            "<div id='outside'>outside</div>"
            "<a id='sentinel' href='sentinel:done'>sentinel</a>"
            "<div id='part'>part</div>"
            "<script>window.prevented=[];"
            "document.addEventListener('click',function(e){window.prevented.push(e.defaultPrevented);});</script>"
            "</body></html>");
    return path;
}

// A user's click on a link is expected to reach linkRouted in each kind; the kinds differ in what
// follows for a web address. Qv opens it in the browser when m_bOpenLinkInBrowser is set, Cjrl
// posts it to the parent, and Report loads it in the view itself.
enum class Kind { Qv, Cjrl, Report };

// One row of the routing table, filled by position; scripted comes last with a default so that
// only the script-clicked row has to give it. A row with web and postedOnly both false must open,
// post and load nothing in any kind.
struct LinkCase {
    const char* selector;
    const char* routed;  // "" when nothing reaches the view
    bool web;            // opened, posted and loaded by the three kinds
    bool postedOnly;     // a web address too short for the browser and without a host to load
    bool scripted = false;  // clicked by the page's script (a.click()), not the user
};

// Clicks one element of the links page in a fresh view of kind and checks
// what reached the view and what the view did with it.
void CheckLinkCase(RecordingParent* parent, QStringList* opened, Kind kind, const LinkCase& c, CQVHtmlView* view)
{
    SCOPED_TRACE(std::string(c.selector) + (c.scripted ? " scripted" : "") + " kind " +
                 std::to_string(static_cast<int>(kind)));
    // Both recorders outlive the case, so an address left from the previous link would be counted
    // for this one.
    parent->posted.clear();
    opened->clear();
    QStringList routed, started;
    // Declared after the two lists, so it is destroyed before them and its connections end first.
    // The view lives on into the next case and would otherwise call lambdas whose captured lists
    // are gone.
    QObject scope;  // the recorders go with this case
    QObject::connect(view, &CQVHtmlView::linkRouted, &scope, [&routed](const QString& a) { routed << a; });
    QObject::connect(view->page(), &QWebEnginePage::loadingChanged, &scope, [&started](const QWebEngineLoadingInfo& i) {
        if (i.status() == QWebEngineLoadingInfo::LoadStartedStatus)
            started << i.url().toString();
    });
    const QString expected = QString::fromUtf8(c.routed);
    const bool loads = kind == Kind::Report && c.web;
    // The script's trailing 1 gives RunJs a plain value to bring back, since click() itself
    // returns undefined.
    if (c.scripted)
        ASSERT_TRUE(web_driver::RunJs(
            view, QStringLiteral("document.querySelector('%1').click(); 1").arg(QString::fromLatin1(c.selector))));
    else
        ASSERT_TRUE(WebViewTest::Click(view, QString::fromLatin1(c.selector)));
    // A report view leaves the links page here, so neither the sentinel link nor window.prevented
    // can be relied on afterwards. The start of the load is the event to wait for, and the case
    // ends in this branch.
    if (loads) {
        ASSERT_TRUE(web_driver::WaitUntil([&] { return !started.isEmpty(); }, 5000));
        EXPECT_EQ(QUrl(started.front()), QUrl(expected));
        EXPECT_EQ(routed, QStringList{expected});
        return;
    }
    // Whatever the click sent has arrived once the sentinel's link has.
    ASSERT_TRUE(WebViewTest::Click(view, QStringLiteral("#sentinel")));
    ASSERT_TRUE(web_driver::WaitUntil([&] { return routed.contains(QStringLiteral("sentinel:done")); }, 5000));
    routed.removeAll(QStringLiteral("sentinel:done"));
    // An empty expectation means no routed entry at all, not one entry holding an empty string.
    EXPECT_EQ(routed, expected.isEmpty() ? QStringList() : QStringList{expected});
    // Entry 0 is the click under test; the sentinel's own click comes after it.
    const std::optional<QVariant> prevented = web_driver::RunJs(view, QStringLiteral("window.prevented[0]"));
    ASSERT_TRUE(prevented);
    // The default is prevented for any click on an anchor, even #nohref and the scripted click,
    // which route nothing. Only the div outside the links keeps its default action.
    EXPECT_EQ(prevented->toBool(), QString::fromLatin1(c.selector) != QLatin1String("#outside"));
    EXPECT_TRUE(started.isEmpty()) << started.join(' ').toStdString();
    EXPECT_EQ(opened->size(), kind == Kind::Qv && c.web ? 1 : 0) << opened->join(' ').toStdString();
    // For #short, web is false and postedOnly is true, so only the calendar view acts on http:/x:
    // it posts the address, while the browser count stays 0 and no load starts.
    const bool posts = kind == Kind::Cjrl && (c.web || c.postedOnly);
    EXPECT_EQ(parent->posted, posts ? QStringList{expected} : QStringList());
}

// Runs the 13 rows in each of the three kinds, 39 cases in all, with one view per kind and the
// page loaded anew for each row, which also empties window.prevented.
TEST_F(WebViewTest, ClickedLinksAreRoutedByTheViewsKind)
{
    const LinkCase cases[] = {
        {"#imgin", "https://127.0.0.1:1/img", true, false},
        {"#spanin", "https://127.0.0.1:1/span", true, false},
        {"#https", "https://127.0.0.1:1/x", true, false},
        {"#upper", "HTTP://127.0.0.1:1/up", true, false},
        {"#frag", "#part", false, false},
        {"#js", "javascript:void(0)", false, false},
        {"#mail", "mailto:a@b", false, false},
        {"#file", "file:///etc/hostname", false, false},
        {"#short", "http:/x", false, true},
        {"#httpx", "httpx://y", false, false},
        {"#nohref", "", false, false},
        {"#outside", "", false, false},
        {"#https", "", false, false, true},
    };
    for (Kind kind : {Kind::Qv, Kind::Cjrl, Kind::Report}) {
        // The cast gives the inner conditional the common base type, to which the report view's
        // pointer then converts.
        CQVHtmlView* view = kind == Kind::Qv     ? MakeView<CQVHtmlView>()
                            : kind == Kind::Cjrl ? static_cast<CQVHtmlView*>(MakeView<CCjrlView>())
                                                 : MakeView<CReportHtmlView>();
        // Set for each kind, so the table also shows that the calendar view posts web links and
        // leaves the browser alone even with the flag on.
        view->m_bOpenLinkInBrowser = true;
        for (const LinkCase& c : cases) {
            // A fresh page each time: the report view leaves it for a web link.
            ASSERT_TRUE(Load(view, LinksPage()));
            CheckLinkCase(parent.get(), &opened, kind, c, view);
            // A failed ASSERT inside CheckLinkCase returns only from that function, so the loop
            // has to stop the test itself.
            ASSERT_FALSE(HasFatalFailure());
        }
        delete view;
    }
}

TEST_F(WebViewTest, BrowserOpensOnlyWhenTheOwnerAskedAndTheAddressIsLongerThanTheScheme)
{
    auto* view = MakeView<CQVHtmlView>();
    QStringList routed;
    QObject::connect(view, &CQVHtmlView::linkRouted, view, [&routed](const QString& a) { routed << a; });
    ASSERT_TRUE(Load(view, LinksPage()));
    ASSERT_TRUE(Click(view, QStringLiteral("#https")));
    ASSERT_TRUE(web_driver::WaitUntil([&] { return !routed.isEmpty(); }, 5000));
    EXPECT_TRUE(opened.isEmpty()) << "m_bOpenLinkInBrowser is off by default";
    // The length rule: "http://x" (8) opens, "http:/x" (7) does not.
    view->m_bOpenLinkInBrowser = true;
    // Only the attribute changes and the page stays loaded, so the same element can be clicked
    // with an address one character longer.
    ASSERT_TRUE(
        web_driver::RunJs(view, QStringLiteral("document.getElementById('short').setAttribute('href','http://x')")));
    ASSERT_TRUE(Click(view, QStringLiteral("#short")));
    // The list still holds the #https click from the first half, so this click makes it two. Only
    // this one may have reached the browser.
    ASSERT_TRUE(web_driver::WaitUntil([&] { return routed.size() == 2; }, 5000));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(QUrl(opened.front()).host(), QStringLiteral("x"));
}

TEST_F(WebViewTest, ReportViewLoadsWebLinksWithoutHistory)
{
    auto* view = MakeView<CReportHtmlView>();
    ASSERT_TRUE(Load(view, LinksPage()));
    ASSERT_TRUE(Load(view, CQVHtmlView::CalendarPageUrl()));
    EXPECT_EQ(view->history()->count(), 2);
    // Created after the two loads above, so that the finish it waits for belongs to
    // NavigateNoCache.
    web_driver::LoadCounter loads(view);
    ASSERT_TRUE(view->NavigateNoCache(LinksPage()));
    ASSERT_TRUE(loads.WaitFor(1));
    // Two pages had been visited; after the call only the new one may remain, so there is nothing
    // to go back to.
    EXPECT_EQ(view->history()->count(), 1);
    EXPECT_FALSE(view->history()->canGoBack());
}

TEST_F(WebViewTest, BridgeOffersClickItemAndGetMoreNews)
{
    // The report view stands in for its placeholder and opens on the calendar.
    auto* placeholder = new QWidget(parent.get());
    placeholder->setObjectName(QStringLiteral("4057"));
    placeholder->setGeometry(10, 10, 700, 400);
    parent->show();
    auto* view = new CReportHtmlView();
    // Connected before CreateFromControl, because that call itself starts the calendar's load and
    // the first finish must be counted.
    web_driver::LoadCounter loads(view);
    ASSERT_TRUE(view->CreateFromControl(placeholder));
    ASSERT_TRUE(loads.WaitFor(1));
    EXPECT_TRUE(view->url().toString().endsWith(QLatin1String("/htmlpage/cjrl.html")));
    EXPECT_EQ(view->m_nContextMenuMode, 0);
    QStringList calls;
    QObject::connect(view, &CQVHtmlView::bridgeCalled, view, [&calls](const QString& c) { calls << c; });

    // Any argument, or none: accepted, nothing happens, no script error.
    const std::optional<QVariant> result =
        web_driver::RunJs(view, QStringLiteral("try { window.external.ClickItem(5); window.external.ClickItem('x', 2);"
                                               " window.external.ClickItem(); 'ok' } catch (e) { 'error ' + e }"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->toString(), QStringLiteral("ok"));
    // The script returns before the calls have crossed from the page to the view, so their arrival
    // is waited for separately.
    ASSERT_TRUE(web_driver::WaitUntil([&] { return calls.size() == 3; }, 5000));
    // Only the first argument counts, and one that is no number or is absent arrives as 0: ('x',
    // 2) and () both give ClickItem(0).
    EXPECT_EQ(calls, (QStringList{"ClickItem(5)", "ClickItem(0)", "ClickItem(0)"}));
    // Still the opening load alone: ClickItem navigates nowhere.
    EXPECT_EQ(loads.finished, 1);

    // The "more" link, clicked: the calendar page again.
    ASSERT_TRUE(Click(view, QStringLiteral("#more")));
    // The click reloads the page already shown, so the address cannot tell the two loads apart and
    // the count has to.
    ASSERT_TRUE(loads.WaitFor(2));
    EXPECT_EQ(calls.back(), QStringLiteral("GetMoreNews()"));
    EXPECT_TRUE(view->url().toString().endsWith(QLatin1String("/htmlpage/cjrl.html")));

    // Without the main window the call does nothing: a load it started would
    // show before the one asked for next.
    frame.window = nullptr;
    calls.clear();
    QStringList started;
    {
        // Limits the recording to this block; the list is declared outside it because it is
        // checked after the connection has ended.
        QObject scope;
        QObject::connect(view->page(), &QWebEnginePage::loadingChanged, &scope,
                         [&started](const QWebEngineLoadingInfo& i) {
                             if (i.status() == QWebEngineLoadingInfo::LoadStartedStatus)
                                 started << i.url().toString();
                         });
        ASSERT_TRUE(web_driver::RunJs(view, QStringLiteral("window.external.GetMoreNews(); 1")));
        ASSERT_TRUE(web_driver::WaitUntil([&] { return !calls.isEmpty(); }, 5000));
        EXPECT_EQ(loads.finished, 2);
        EXPECT_FALSE(view->page()->isLoading());
        ASSERT_TRUE(Load(view, LinksPage()));
    }
    // Exactly one start is expected, that of the links page. A calendar address ahead of it would
    // mean the call had navigated.
    EXPECT_EQ(started, QStringList{QUrl::fromLocalFile(LinksPage()).toString()});

    // The calendar view has the same bridge; the plain view has none.
    auto* cjrl = MakeView<CCjrlView>();
    ASSERT_TRUE(Load(cjrl, CQVHtmlView::CalendarPageUrl()));
    // The two typeof results are joined, so both methods being present reads functionfunction.
    const std::optional<QVariant> kind = web_driver::RunJs(
        cjrl, QStringLiteral("typeof window.external.ClickItem + typeof window.external.GetMoreNews"));
    ASSERT_TRUE(kind);
    EXPECT_EQ(kind->toString(), QStringLiteral("functionfunction"));
    // The channel itself is out of the page's reach.
    const std::optional<QVariant> channel =
        web_driver::RunJs(cjrl, QStringLiteral("typeof qt + ' ' + typeof QWebChannel"));
    ASSERT_TRUE(channel);
    EXPECT_EQ(channel->toString(), QStringLiteral("undefined undefined"));
    auto* plain = MakeView<CQVHtmlView>();
    ASSERT_TRUE(Load(plain, CQVHtmlView::CalendarPageUrl()));
    // The guard makes the expression undefined both when window.external is absent and when it
    // exists without the method, and neither case throws.
    const std::optional<QVariant> none =
        web_driver::RunJs(plain, QStringLiteral("typeof (window.external && window.external.GetMoreNews)"));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->toString(), QStringLiteral("undefined"));
}

TEST_F(WebViewTest, PageMessageBoxesUseTheViewsTitle)
{
    auto* view = MakeView<CQVHtmlView>();
    view->m_strTitle = QStringLiteral("Trade report");
    ASSERT_TRUE(Load(view, LinksPage()));
    // The markup must reach the box as the plain characters the page passed.
    ASSERT_TRUE(web_driver::RunJs(view, QStringLiteral("alert('<b>margin</b> call'); 1")));
    ASSERT_EQ(box.texts, QStringList{"<b>margin</b> call"});
    EXPECT_EQ(box.captions, QStringList{"Trade report"});
    // Used up in order: the first confirm gets 1 and gives true, the second gets 2 and gives
    // false.
    box.answers = {1, 2};
    std::optional<QVariant> yes = web_driver::RunJs(view, QStringLiteral("confirm('sure?')"));
    std::optional<QVariant> no = web_driver::RunJs(view, QStringLiteral("confirm('sure?')"));
    ASSERT_TRUE(yes && no);
    EXPECT_TRUE(yes->toBool());
    EXPECT_FALSE(no->toBool());
    // One alert and two confirms make three boxes, and the prompt below must not add a fourth.
    EXPECT_EQ(box.captions.size(), 3);
    EXPECT_EQ(box.captions.back(), QStringLiteral("Trade report"));
    EXPECT_EQ(box.styles.back(), kMessageBoxOkCancel);
    // Prompts answer no, without a box.
    std::optional<QVariant> prompt = web_driver::RunJs(view, QStringLiteral("String(prompt('name?', 'x'))"));
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->toString(), QStringLiteral("null"));
    EXPECT_EQ(box.texts.size(), 3);
}

// Counts context menu events and calls of the custom menu hook. Both counters only grow, so the
// test compares them with values taken before each click.
class MenuProbeView : public CQVHtmlView {
public:
    using CQVHtmlView::CQVHtmlView;
    int requests = 0;
    int custom = 0;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        // The base runs first, so once requests has grown the menu is already up or the hook
        // already called, and the waiting test can check both at once.
        CQVHtmlView::contextMenuEvent(event);
        ++requests;
    }
    // Returning false does not bring up the standard menu instead: the custom rows of the table
    // expect one hook call and no menu.
    bool OnShowCustomContextMenu(const QPoint&, QWebEngineContextMenuRequest*) override
    {
        ++custom;
        return false;
    }
};

// Closes the visible menus and returns how many there were, so that one call both checks a case
// and leaves no menu open for the next. The loop runs over a list returned by value, which closing
// a menu does not alter.
int CloseShownMenus()
{
    int shown = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->isVisible()) {
            ++shown;
            menu->close();
        }
    return shown;
}

TEST_F(WebViewTest, ContextMenuFollowsTheMode)
{
    const QString page = WritePage(QStringLiteral("htmlpage/menu.html"),
                                   QByteArray("<!DOCTYPE html><html><head><meta charset='utf-8'><title>menu</title>"
                                              "</head><body><input id='box' value='text'>"
                                              "<p id='para'>some words to select</p>"
                                              "<img id='pic' width='60' height='40' src='") +
                                       kGif + "'><a id='lnk' href='https://127.0.0.1:1/'>a link</a></body></html>");
    struct Case {
        int mode;
        const char* target;  // "#para" is right-clicked with its text selected
        bool standard;
        bool custom;
    };
    // Mode 0 shows nothing and mode 1 the standard menu everywhere. Mode 2 keeps the standard menu
    // for the text field and for selected text only. Mode 3 keeps it for selected text and calls
    // the hook for the rest, the text field included.
    const Case cases[] = {
        {0, "#box", false, false}, {0, "#para", false, false}, {0, "#pic", false, false}, {0, "#lnk", false, false},
        {1, "#box", true, false},  {1, "#para", true, false},  {1, "#pic", true, false},  {1, "#lnk", true, false},
        {2, "#box", true, false},  {2, "#para", true, false},  {2, "#pic", false, false}, {2, "#lnk", false, false},
        {3, "#box", false, true},  {3, "#para", true, false},  {3, "#pic", false, true},  {3, "#lnk", false, true},
    };
    auto* view = MakeView<MenuProbeView>();
    ASSERT_TRUE(Load(view, page));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.target) + " mode " + std::to_string(c.mode));
        view->m_nContextMenuMode = c.mode;
        const bool select = QLatin1String(c.target) == QLatin1String("#para");
        // The page is loaded once for all cases, so a selection left from #para has to be cleared
        // before the other targets are clicked.
        ASSERT_TRUE(web_driver::RunJs(
            view, select ? QStringLiteral("var r=document.createRange();"
                                          "r.selectNodeContents(document.getElementById('para'));"
                                          "getSelection().removeAllRanges();getSelection().addRange(r);1")
                         : QStringLiteral("getSelection().removeAllRanges();1")));
        const int requests = view->requests, custom = view->custom;
        ASSERT_TRUE(Click(view, QString::fromLatin1(c.target), Qt::RightButton));
        ASSERT_TRUE(web_driver::WaitUntil([&] { return view->requests > requests; }, 5000));
        EXPECT_EQ(CloseShownMenus(), c.standard ? 1 : 0);
        EXPECT_EQ(view->custom - custom, c.custom ? 1 : 0);
    }
}

TEST_F(WebViewTest, OnlyWebAddressesAndInstalledPagesLoad)
{
    const QString install = TestInstallDir();
    WritePage(QStringLiteral("webdlg/list.html"), "<p>list</p>");
    WritePage(QStringLiteral("data/webdlg_x.html"), "<p>x</p>");
    QDir(install).mkpath(QStringLiteral("data/webdlg"));
    WritePage(QStringLiteral("data/webdlg/right.html"), "<p>right</p>");
    WritePage(QStringLiteral("outside.html"), "<p>outside</p>");
    struct Case {
        QString url;
        bool allowed;
    };
    const Case cases[] = {
        {QStringLiteral("https://127.0.0.1:1/report"), true},
        {QStringLiteral("HTTP://example.invalid/"), true},
        {QUrl::fromLocalFile(install + "htmlpage/cjrl.html").toString(), true},
        {QUrl::fromLocalFile(install + "webdlg/list.html").toString(), true},
        {QUrl::fromLocalFile(install + "data/webdlg/right.html").toString(), true},
        {QUrl::fromLocalFile(install + "outside.html").toString(), false},
        {QUrl::fromLocalFile(install + "data/webdlg_x.html").toString(), false},
        {QStringLiteral("file://") + install + "htmlpage/../outside.html", false},
        {QStringLiteral("file:///etc/passwd"), false},
        {QStringLiteral("file://host/share/htmlpage/cjrl.html"), false},
        {QStringLiteral("http:/x"), false},
        {QStringLiteral("ftp://127.0.0.1/"), false},
        {QStringLiteral("data:text/html,<p>x</p>"), false},
        {QStringLiteral("javascript:alert(1)"), false},
        {QStringLiteral("qrc:/qtwebchannel/qwebchannel.js"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CQVHtmlView::IsAllowedPage(QUrl(c.url)), c.allowed) << c.url.toStdString();

    // A refused address leaves the page as it was; a page's own navigation
    // to a refused address is refused too.
    auto* view = MakeView<CQVHtmlView>();
    ASSERT_TRUE(Load(view, LinksPage()));
    EXPECT_FALSE(view->Navigate(install + QStringLiteral("outside.html")));
    const QUrl outside = QUrl::fromLocalFile(install + "outside.html");
    bool ended = false;  // the page's navigation came to its end, whichever
    QObject scope;
    // Any status but the start counts as the end, so the wait finishes whether the load was
    // refused or went through, and the address check below decides.
    QObject::connect(view->page(), &QWebEnginePage::loadingChanged, &scope, [&](const QWebEngineLoadingInfo& i) {
        ended = ended || (i.url() == outside && i.status() != QWebEngineLoadingInfo::LoadStartedStatus);
    });
    ASSERT_TRUE(web_driver::RunJs(view, QStringLiteral("location.href='%1'; 1").arg(outside.toString())));
    // Checked straight after the script, the address would still be the links page even if the
    // navigation were about to succeed.
    ASSERT_TRUE(web_driver::WaitUntil([&] { return ended; }, 5000));
    EXPECT_TRUE(view->url().toString().endsWith(QLatin1String("/htmlpage/links.html")))
        << view->url().toString().toStdString();
}

TEST_F(WebViewTest, ViewsTakeThePlaceholdersPlaceAndServeTheSettingsPages)
{
    CQVHtmlView view;
    // There is no place to take without a placeholder, or with one that has no parent, so both
    // calls report false.
    EXPECT_FALSE(view.CreateFromControl(nullptr));
    QWidget orphan;
    EXPECT_FALSE(view.CreateFromControl(&orphan));

    auto* placeholder = new QWidget(parent.get());
    placeholder->setObjectName(QStringLiteral("2034"));
    placeholder->setGeometry(15, 35, 400, 300);
    // Turns null when the placeholder is destroyed, which shows that the view replaces the widget
    // and does not just cover it.
    QPointer<QWidget> gone(placeholder);
    auto* cjrl = new CCjrlView();
    // Set to another value first, so that the 0 found afterwards must come from CreateFromControl.
    cjrl->m_nContextMenuMode = 1;
    ASSERT_TRUE(cjrl->CreateFromControl(placeholder));
    EXPECT_EQ(cjrl->parentWidget(), parent.get());
    EXPECT_EQ(cjrl->geometry(), QRect(15, 35, 400, 300));
    EXPECT_EQ(cjrl->objectName(), QStringLiteral("2034"));
    EXPECT_EQ(cjrl->m_nContextMenuMode, 0);
    EXPECT_TRUE(gone.isNull());

    std::unique_ptr<ISettingsPageView> help = CreateWebSettingsPageView(SettingsPageKind::HotKeyHelp, parent.get());
    auto* helpView = qobject_cast<CCjrlView*>(help->Widget());
    ASSERT_NE(helpView, nullptr);
    EXPECT_EQ(helpView->parentWidget(), parent.get());
    // The page rule holds through the settings interface as well.
    EXPECT_FALSE(help->Navigate(QStringLiteral("file:///etc/passwd")));
    std::unique_ptr<ISettingsPageView> live = CreateWebSettingsPageView(SettingsPageKind::LiveRoom, parent.get());
    auto* liveView = qobject_cast<CQVHtmlView*>(live->Widget());
    ASSERT_NE(liveView, nullptr);
    // The cast to the base succeeds for a calendar view too, so this check is what pins the live
    // room to another class.
    EXPECT_EQ(qobject_cast<CCjrlView*>(live->Widget()), nullptr);
    EXPECT_TRUE(liveView->m_bOpenLinkInBrowser);
    EXPECT_EQ(liveView->m_nContextMenuMode, 1);
}

// The terminal's registration: the hot-key dialog's help tab is a calendar
// view showing the installed help page.
TEST_F(WebViewTest, HotKeyHelpTabIsACalendarView)
{
    // QFile::copy does not overwrite and returns false when the target exists, so a copy already
    // in place is accepted by the second half.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TRADER_SOURCE_DIR "/res/htmlpage/hotkeyhelppage.html"),
                            TestInstallDir() + QStringLiteral("htmlpage/hotkeyhelppage.html")) ||
                QFile::exists(TestInstallDir() + QStringLiteral("htmlpage/hotkeyhelppage.html")));
    GetLangPublic()->SetLanguage(0);
    // Registered before the dialog is built, as its help tab gets its view through this factory.
    // The inner block destroys the dialog before the factory is emptied again.
    SetSettingsPageViewFactory(CreateWebSettingsPageView);
    {
        CDlgHotKey dialog;
        dialog.show();
        QTest::mouseClick(&dialog, Qt::LeftButton, {}, dialog.TabRect(CDlgHotKey::kHelpTab).center());
        ASSERT_NE(dialog.HelpView(), nullptr);
        auto* help = qobject_cast<CCjrlView*>(dialog.HelpView()->Widget());
        ASSERT_NE(help, nullptr);
        EXPECT_TRUE(help->isVisible());
        EXPECT_EQ(help->m_nContextMenuMode, 0);
        // A view that has not begun to load also reports that it is not loading, so a title is
        // required as well.
        ASSERT_TRUE(
            web_driver::WaitUntil([&] { return !help->page()->isLoading() && !help->title().isEmpty(); }, 15000));
        EXPECT_TRUE(help->url().toString().endsWith(QLatin1String("/htmlpage/hotkeyhelppage.html")));
    }
    SetSettingsPageViewFactory({});
}

}  // namespace
