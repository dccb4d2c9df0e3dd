/*
 * Shows web and local pages in a Qt WebEngine view whose link clicks are decided in C++ instead of
 * by the page. A click goes from the injected script over the web channel to RouteLink, which
 * makes the address absolute and passes it to the virtual OnLink of the view's kind. Loads pass
 * two gates: Navigate checks the address before it starts one, and the page's
 * acceptNavigationRequest checks navigations as the engine asks for them, both through
 * IsAllowedPage. Views built with the external flag also answer window.external calls, which reach
 * them over the same channel.
 */
#include "web/gui/html_view.h"

#include "app/config/client_config.h"
#include "app/desktop/link_opener.h"
#include "app/gui/app_services.h"
#include "app/gui/morante_app.h"
#include "app/log/log_writer.h"
#include "login/explorer.h"
#include "platform/app_paths.h"
#include "platform/window_message.h"
#include "web/gui/web_profile.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QWebChannel>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineHistory>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace {

constexpr int kTextMainTitle = 3;

// The click sink runs in the application world, out of the page scripts'
// reach, with the only channel transport. Clicks are caught in the capture
// phase, before the page's own handlers: the nearest anchor's default is
// cancelled whatever its address, and a non-empty href of a click the user
// made goes to the view; a click a script made goes nowhere.
constexpr char kClickSinkScript[] = R"JS(
(function () {
  if (window.__qvClickSink) return;
  window.__qvClickSink = true;
  var ready = false, queue = [], objects = {};
  function later(f) { if (ready) f(); else queue.push(f); }
  function connect(tries) {
    if (typeof qt === 'undefined' || !qt.webChannelTransport) {
      if (tries < 200) setTimeout(function () { connect(tries + 1); }, 5);
      return;
    }
    new QWebChannel(qt.webChannelTransport, function (channel) {
      objects = channel.objects;
      ready = true;
      var q = queue; queue = [];
      q.forEach(function (f) { f(); });
    });
  }
  connect(0);
  // Other scripts of this world (a page dialog's element events) share the channel.
  window.__qvLater = function (f) { later(function () { f(objects); }); };
  document.addEventListener('click', function (e) {
    var n = e.target;
    while (n && !(n.nodeType === 1 && n.tagName && n.tagName.toLowerCase() === 'a')) n = n.parentNode;
    if (!n) return;
    e.preventDefault();
    var href = n.getAttribute('href');
    if (href && e.isTrusted) later(function () { objects.qvLinkSink.Link(String(href)); });
  }, true);
  if (%1) {
    document.addEventListener('qvGetMoreNews', function () {
      later(function () { objects.qvExternal.GetMoreNews(); });
    });
    document.addEventListener('qvClickItem', function (e) {
      var v = Number(e.detail);
      later(function () { objects.qvExternal.ClickItem(isFinite(v) ? v : 0); });
    });
  }
})();
)JS";

// window.external of the page's own world: exists at once and hands its
// calls to the click sink's world as document events.
constexpr char kExternalScript[] = R"JS(
(function () {
  var dispatch = EventTarget.prototype.dispatchEvent, Custom = CustomEvent, doc = document;
  function send(type, detail) { dispatch.call(doc, new Custom(type, { detail: detail })); }
  var external = {
    GetMoreNews: function () { send('qvGetMoreNews', 0); },
    ClickItem: function (n) {
      var v = Number(n);
      send('qvClickItem', isFinite(v) ? v : 0);
    }
  };
  Object.defineProperty(window, 'external', { value: external, configurable: false, writable: false });
})();
)JS";

// Reads Qt's channel client from the resources once, on the first call, and keeps it for later
// views. If the resource cannot be opened, the cached text stays empty for the rest of the run.
QString ChannelLibrary()
{
    static const QString text = [] {
        QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    return text;
}

}  // namespace

// The channel objects the injected script talks to. Their slots are all a
// page can call.
class HtmlViewLinkSink : public QObject {
    Q_OBJECT
public:
    // The view is the parent and therefore the owner, so nobody deletes the sink by hand.
    explicit HtmlViewLinkSink(CQVHtmlView* view) : QObject(view), m_view(view) {}
public slots:
    void Link(const QString& href) { m_view->RouteLink(href); }

private:
    CQVHtmlView* m_view;
};

// Registered on the channel just for views built with the external flag. It forwards to private
// methods of the view, which is why the view names it a friend.
class HtmlViewExternal : public QObject {
    Q_OBJECT
public:
    explicit HtmlViewExternal(CQVHtmlView* view) : QObject(view), m_view(view) {}
public slots:
    void GetMoreNews() { m_view->GetMoreNews(); }
    void ClickItem(const QVariant& item) { m_view->ClickItem(item); }

private:
    CQVHtmlView* m_view;
};

CQVHtmlPage::CQVHtmlPage(CQVHtmlView* view) : QWebEnginePage(WebViewsProfile(), view), m_view(view)
{
    WatchCertificateErrors(this);
}

// Returning false cancels the navigation. The view's OnNavigationRequest is asked first and can
// refuse anything; its true merely lets the checks below go on.
bool CQVHtmlPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    if (!m_view->OnNavigationRequest(url, type, isMainFrame))
        return false;
    // A frame may load an address that is not a local file, about:blank for instance, without the
    // page check. Local files in frames and everything in the main frame still have to pass
    // IsAllowedPage.
    if (!isMainFrame && !url.isLocalFile())
        return true;
    if (CQVHtmlView::IsAllowedPage(url))
        return true;
    WriteLog(2, "[web]: view refused to load %s (navigation %d).", qPrintable(url.toDisplayString()),
             static_cast<int>(type));
    return false;
}

void CQVHtmlPage::javaScriptAlert(const QUrl&, const QString& text)
{
    ShowMessageBoxWithCaption(text, m_view->m_strTitle, 0);
}

// Blocks the script until the box is answered. Only a result of 1 counts as consent; anything else
// reaches the script as a cancelled confirm.
bool CQVHtmlPage::javaScriptConfirm(const QUrl&, const QString& text)
{
    return ShowMessageBoxWithCaption(text, m_view->m_strTitle, kMessageBoxOkCancel) == 1;
}

// Shows no dialog; false makes the script's prompt() return null, as if the user had cancelled.
bool CQVHtmlPage::javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*)
{
    return false;
}

void CQVHtmlPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                           const QString& source)
{
    // Warnings and plain console output are dropped, so chatty pages do not fill the log.
    if (level == ErrorMessageLevel)
        WriteLog(3, "[web]: script error %s:%d: %s", qPrintable(source), line, qPrintable(message));
}

CQVHtmlView::CQVHtmlView(QWidget* parent) : CQVHtmlView(parent, false) {}

// The order matters: the page must exist before the channel is attached to it, and m_external must
// be set before InstallClickSink, which reads it to decide what to inject.
CQVHtmlView::CQVHtmlView(QWidget* parent, bool external)
    : QWebEngineView(parent), m_strTitle(GetClientConfig()->GetText(kTextMainTitle))
{
    m_page = new CQVHtmlPage(this);
    setPage(m_page);
    m_channel = new QWebChannel(this);
    m_channel->registerObject(QStringLiteral("qvLinkSink"), new HtmlViewLinkSink(this));
    if (external) {
        m_external = new HtmlViewExternal(this);
        m_channel->registerObject(QStringLiteral("qvExternal"), m_external);
    }
    // The channel transport appears only in the world named here. It must be the world the click
    // sink is injected into, or the sink would never connect.
    m_page->setWebChannel(m_channel, QWebEngineScript::ApplicationWorld);
    InstallClickSink();
    // Finishes what NavigateNoCache began. The load's success flag is ignored, so a failed load
    // clears the history too, and the mark is reset first so that it serves one load.
    connect(m_page, &QWebEnginePage::loadFinished, this, [this] {
        if (m_clearHistoryOnLoad) {
            m_clearHistoryOnLoad = false;
            m_page->history()->clear();
        }
    });
}

CQVHtmlView::~CQVHtmlView()
{
    // The page goes before the view's channel objects it calls.
    setPage(nullptr);
    delete m_page;
}

// Registers the scripts with the page, which then runs them in each new document before the
// document's own scripts. They run in the main frame only, so clicks inside subframes are not
// caught here and show up as navigation requests instead.
void CQVHtmlView::InstallClickSink()
{
    QWebEngineScriptCollection& scripts = m_page->scripts();
    const auto add = [&scripts](const QString& name, quint32 world, const QString& source) {
        QWebEngineScript script;
        script.setName(name);
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setWorldId(world);
        script.setRunsOnSubFrames(false);
        script.setSourceCode(source);
        scripts.insert(script);
    };
    // The library comes first because the sink's code needs QWebChannel defined in the same world.
    // arg() applies to the sink's text alone and turns its if (%1) into if (true) or if (false),
    // which switches the bridge listeners on or off.
    add(QStringLiteral("qvClickSink"), QWebEngineScript::ApplicationWorld,
        ChannelLibrary() +
            QString::fromLatin1(kClickSinkScript).arg(m_external ? QStringLiteral("true") : QStringLiteral("false")));
    // Has to run in the page's own world, since a global set in another world is invisible to page
    // scripts.
    if (m_external)
        add(QStringLiteral("qvExternal"), QWebEngineScript::MainWorld, QString::fromLatin1(kExternalScript));
}

// Swaps the view in for a placeholder control. On success the placeholder is deleted, so the
// caller must drop its pointer; on false nothing has changed.
bool CQVHtmlView::CreateFromControl(QWidget* placeholder)
{
    QWidget* dialog = placeholder ? placeholder->parentWidget() : nullptr;
    if (!dialog)
        return false;
    // Copied now because the placeholder is gone before the view is shown.
    const QRect place = placeholder->geometry();
    setParent(dialog);
    setObjectName(placeholder->objectName());
    setGeometry(place);
    // Needs both widgets alive and under the same parent, so it stands between setParent and the
    // delete. The view thereby inherits the placeholder's place in the stacking order instead of
    // landing on top.
    stackUnder(placeholder);
    delete placeholder;
    // setParent hides a widget, so the view must be shown again explicitly.
    show();
    OnInitialUpdate();
    return true;
}

// True means only that the load was started; how it ends is reported later by loadFinished.
bool CQVHtmlView::Navigate(const QString& address)
{
    const QUrl url = CExplorer::AddressToUrl(address);
    if (!IsAllowedPage(url)) {
        WriteLog(2, "[web]: view refused %s.", qPrintable(url.toDisplayString()));
        return false;
    }
    load(url);
    return true;
}

bool CQVHtmlView::NavigateNoCache(const QString& address)
{
    if (!Navigate(address))
        return false;
    // Set only after the address was accepted. Otherwise a refused call would leave the mark
    // behind and a later plain Navigate would lose its history.
    m_clearHistoryOnLoad = true;
    return true;
}

void CQVHtmlView::Stop()
{
    stop();
}

bool CQVHtmlView::IsWebAddress(const QString& address)
{
    return IsWebAddress(QUrl(address));
}

bool CQVHtmlView::IsWebAddress(const QUrl& url)
{
    // QUrl keeps the scheme in lower case.
    const QString scheme = url.scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool CQVHtmlView::IsAllowedPage(const QUrl& url)
{
    if (IsWebAddress(url))
        return !url.host().isEmpty();
    // A file URL that names a host points to a network share, so it is refused even if its path
    // looks right.
    if (!url.isLocalFile() || !url.host().isEmpty())
        return false;
    // Folds ".." before the folder test: htmlpage/../data/x.htm becomes data/x.htm and no longer
    // counts as inside htmlpage.
    const QString path = QDir::cleanPath(url.toLocalFile());
    return CExplorer::IsPathInsideFolder(path, platform::InstallPath(QStringLiteral("htmlpage"))) ||
           CExplorer::IsPathInsideFolder(path, platform::InstallPath(QStringLiteral("webdlg"))) ||
           CExplorer::IsPathInsideFolder(path, platform::DataPath(QStringLiteral("webdlg")));
}

QString CQVHtmlView::CalendarPageUrl()
{
    return CExplorer::PageUrl(QStringLiteral("cjrl.html"));
}

void CQVHtmlView::RouteLink(const QString& href)
{
    if (href.isEmpty())
        return;
    // A relative address counts as the page's own, as the document reads it.
    const QUrl parsed(href);
    // On a page at /a/b.htm the link c.htm becomes /a/c.htm with the page's scheme and host. An
    // in-page link such as #top is also relative to QUrl, so it is excepted by its first
    // character; it stays as written and later fails the web test for lack of a scheme.
    const QString address = parsed.isValid() && parsed.isRelative() && !href.startsWith(QLatin1Char('#'))
                                ? url().resolved(parsed).toString()
                                : href;
    emit linkRouted(address);
    OnLink(address);
}

void CQVHtmlView::OnLink(const QString& address)
{
    if (m_bOpenLinkInBrowser && address.size() > 7 && IsWebAddress(address))
        OpenLink(address);
}

bool CQVHtmlView::OnNavigationRequest(const QUrl&, QWebEnginePage::NavigationType, bool)
{
    return true;
}

// The signal goes out in any case; the calendar page is loaded only while the main frame service
// and its window exist.
void CQVHtmlView::GetMoreNews()
{
    emit bridgeCalled(QStringLiteral("GetMoreNews()"));
    IMainFrameService* frame = GetAppServices().mainFrame;
    if (frame && frame->MainWindow())
        Navigate(CalendarPageUrl());
}

// Does nothing but emit the signal. A value that does not convert to a number is reported as 0.
void CQVHtmlView::ClickItem(const QVariant& item)
{
    emit bridgeCalled(QStringLiteral("ClickItem(%1)").arg(item.toLongLong()));
}

void CQVHtmlView::contextMenuEvent(QContextMenuEvent* event)
{
    // The request can be null; that counts as no selection and not editable, so mode 2 then shows
    // no menu.
    QWebEngineContextMenuRequest* request = lastContextMenuRequest();
    const bool selected = request && !request->selectedText().isEmpty();
    const bool editable = request && request->isContentEditable();
    switch (m_nContextMenuMode) {
    case 0: break;
    case 2:
        if (selected || editable)
            ShowStandardMenu(event->globalPos());
        break;
    case 3:
        if (selected)
            ShowStandardMenu(event->globalPos());
        else
            OnShowCustomContextMenu(event->pos(), request);
        break;
    // Covers mode 1 and any value without a case of its own.
    default: ShowStandardMenu(event->globalPos()); break;
    }
    // Accepted in every mode, because Qt would pass an ignored context menu event on to the parent
    // widget, which might open its own menu.
    event->accept();
}

bool CQVHtmlView::OnShowCustomContextMenu(const QPoint&, QWebEngineContextMenuRequest*)
{
    return false;
}

void CQVHtmlView::ShowStandardMenu(const QPoint& pos)
{
    QMenu* menu = createStandardContextMenu();
    // popup() returns at once, so the menu cannot be deleted here and has to free itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(pos);
}

CCjrlView::CCjrlView(QWidget* parent) : CQVHtmlView(parent, true)
{
    m_nContextMenuMode = 0;
}

// Sets the mode again, so a value an owner stored between construction and CreateFromControl does
// not survive.
void CCjrlView::OnInitialUpdate()
{
    m_nContextMenuMode = 0;
}

// Ignores m_bOpenLinkInBrowser. Without a parent the link is dropped; otherwise the address
// travels in the payload, whose ownership goes with the message, and both parameters stay 0.
void CCjrlView::OnLink(const QString& address)
{
    if (IsWebAddress(address) && parentWidget())
        platform::PostWindowMessage(parentWidget(), platform::msg::HtmlViewLink, 0, 0,
                                    std::make_unique<platform::ValuePayload<QString>>(address));
}

CReportHtmlView::CReportHtmlView(QWidget* parent) : CQVHtmlView(parent, true)
{
    m_nContextMenuMode = 0;
}

// The first page is loaded here and not in the constructor, so a view that was merely constructed
// stays blank until CreateFromControl or its owner calls this.
void CReportHtmlView::OnInitialUpdate()
{
    m_nContextMenuMode = 0;
    Navigate(CalendarPageUrl());
}

void CReportHtmlView::OnLink(const QString& address)
{
    // The click sink has already cancelled the click's default action, so the view must start the
    // load itself.
    if (IsWebAddress(address))
        NavigateNoCache(address);
}

#include "html_view.moc"
