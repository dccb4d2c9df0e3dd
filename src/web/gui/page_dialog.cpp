#include "web/gui/page_dialog.h"

#include "login/explorer.h"
#include "platform/app_paths.h"
#include "web/gui/html_view.h"

#include <QCloseEvent>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <algorithm>
#include <utility>

namespace {

// Runs beside the view's click sink, in its world and on its channel. The
// nearest element from the click target up whose id is in the table is the
// one reported; clicks a script made are not.
constexpr char kElementEventsScript[] = R"JS(
(function () {
  if (window.__qvElementEvents) return;
  window.__qvElementEvents = true;
  var table = Object.create(null);
  %1.forEach(function (id) { table[id] = true; });
  document.addEventListener('click', function (e) {
    if (!e.isTrusted) return;
    for (var n = e.target; n; n = n.parentNode) {
      if (n.nodeType === 1 && n.id && table[n.id] === true) {
        var id = String(n.id);
        if (window.__qvLater) window.__qvLater(function (o) { if (o.qvPageDialog) o.qvPageDialog.Click(id); });
        return;
      }
    }
  }, true);
})();
)JS";

// Tells the dialog once the document's elements stand, before its frames
// and pictures have loaded.
constexpr char kDocumentReadyScript[] = R"JS(
(function () {
  var href = String(location.href);
  if (window.__qvLater) window.__qvLater(function (o) { if (o.qvPageDialog) o.qvPageDialog.Ready(href); });
})();
)JS";

// A JavaScript string literal of any text: JSON's quoting, which leaves
// nothing of the text outside the quotes.
QString JsStringLiteral(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString ElementHtmlScript(const QString& id, const QString& html)
{
    return QStringLiteral("(function(){var e=document.getElementById(%1);if(e)e.innerHTML=%2;})();")
        .arg(JsStringLiteral(id), JsStringLiteral(html));
}

}  // namespace

// The dialog's view: user links and navigations go to the dialog first.
class PageDialogView : public CQVHtmlView {
public:
    PageDialogView(CPageDialog* dialog) : CQVHtmlView(dialog), m_dialog(dialog) { m_nContextMenuMode = 0; }

protected:
    void OnLink(const QString& address) override { m_dialog->UserLink(address); }
    // A link clicked in a frame is the user's; the main frame's links come
    // from the click sink (OnLink).
    bool OnNavigationRequest(const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame) override
    {
        return m_dialog->DecideNavigation(url, isMainFrame,
                                          !isMainFrame && type == QWebEnginePage::NavigationTypeLinkClicked);
    }

private:
    CPageDialog* m_dialog;
};

// The channel object of the element events: one slot, ids checked again here.
class PageDialogEvents : public QObject {
    Q_OBJECT
public:
    explicit PageDialogEvents(CPageDialog* dialog) : QObject(dialog), m_dialog(dialog) {}
public slots:
    void Click(const QString& id) { m_dialog->ElementClicked(id); }
    void Ready(const QString& href) { m_dialog->DocumentReady(QUrl(href)); }

private:
    CPageDialog* m_dialog;
};

CPageDialog::CPageDialog(QWidget* owner, QStringList clickIds, QWidget* parent)
    : platform::MessageWindow<QDialog>(parent), m_owner(owner), m_clickIds(std::move(clickIds))
{
    m_view = new PageDialogView(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
    InstallElementEvents();
    QWebEnginePage* page = m_view->page();
    connect(page, &QWebEnginePage::loadingChanged, this, &CPageDialog::LoadingChanged);
}

CPageDialog::~CPageDialog()
{
    // The view and its page go before the rest of the dialog, so none of
    // their signals or navigations reaches a dialog half destroyed.
    disconnect(m_view->page(), nullptr, this, nullptr);
    delete std::exchange(m_view, nullptr);
}

void CPageDialog::InstallElementEvents()
{
    QWebEnginePage* page = m_view->page();
    // Registered before the first page, so every page's channel knows it.
    if (QWebChannel* channel = page->webChannel())
        channel->registerObject(QStringLiteral("qvPageDialog"), new PageDialogEvents(this));
    QJsonArray ids;
    for (const QString& id : m_clickIds)
        ids.append(id);
    QWebEngineScript script;
    script.setName(QStringLiteral("qvElementEvents"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(QString::fromLatin1(kElementEventsScript)
                             .arg(QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact))));
    page->scripts().insert(script);
    QWebEngineScript ready;
    ready.setName(QStringLiteral("qvDocumentReady"));
    ready.setInjectionPoint(QWebEngineScript::DocumentReady);
    ready.setWorldId(QWebEngineScript::ApplicationWorld);
    ready.setRunsOnSubFrames(false);
    ready.setSourceCode(QString::fromLatin1(kDocumentReadyScript));
    page->scripts().insert(ready);
}

CQVHtmlView* CPageDialog::View() const
{
    return m_view;
}

bool CPageDialog::LoadPage(const QString& pathOrUrl)
{
    QString address = pathOrUrl;
    if (QUrl(pathOrUrl).scheme().isEmpty() && QDir::isRelativePath(pathOrUrl))
        address = platform::InstallPath(pathOrUrl);
    if (!m_view->Navigate(address))
        return false;
    // Scripts sent from now on are for the new page; the elements'
    // contents go to it as well.
    m_requestedUrl = CExplorer::AddressToUrl(address);
    m_loaded = false;
    return true;
}

QUrl CPageDialog::PageUrl() const
{
    return m_view->url();
}

void CPageDialog::SetElementHtml(const QString& id, const QString& html)
{
    const QString script = ElementHtmlScript(id, html);
    // Kept as the element's content for every document of the page that
    // finishes loading: one that replaces a document already given it (a
    // load ended by a newer one) still shows it.
    auto it = std::find_if(m_elementScripts.begin(), m_elementScripts.end(),
                           [&id](const std::pair<QString, QString>& e) { return e.first == id; });
    if (it != m_elementScripts.end())
        m_elementScripts.erase(it);
    m_elementScripts.emplace_back(id, script);
    if (m_loaded)
        m_view->page()->runJavaScript(script);
}

void CPageDialog::RunScript(const QString& script)
{
    if (!m_loaded) {
        m_pendingScripts.append(script);
        return;
    }
    m_view->page()->runJavaScript(script);
}

void CPageDialog::LoadingChanged(const QWebEngineLoadingInfo& info)
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus: m_loaded = false; return;
    // A refused or stopped load: the page before it stays and takes the
    // scripts, but nothing was loaded.
    case QWebEngineLoadingInfo::LoadStoppedStatus: RunPendingScripts(); return;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
    case QWebEngineLoadingInfo::LoadFailedStatus: break;
    }
    const bool ok = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus;
    RunPendingScripts();
    OnDocumentComplete(ok);
    emit pageLoaded(ok);
}

void CPageDialog::DocumentReady(const QUrl& url)
{
    // The page asked for last has its elements: what waits for them need
    // not wait for its frames too (they may load long, or never). A
    // document of an earlier page reports another address and is ignored.
    if (m_loaded || url.adjusted(QUrl::RemoveFragment) != m_requestedUrl.adjusted(QUrl::RemoveFragment))
        return;
    RunPendingScripts();
}

void CPageDialog::RunPendingScripts()
{
    // A load replaced by a newer one may end after that one was asked for,
    // so this can be a document about to go: the contents are given again
    // to each document that finishes, the held scripts once.
    m_loaded = true;
    for (const auto& element : m_elementScripts)
        m_view->page()->runJavaScript(element.second);
    const QStringList pending = std::exchange(m_pendingScripts, {});
    for (const QString& script : pending)
        m_view->page()->runJavaScript(script);
}

void CPageDialog::ElementClicked(const QString& id)
{
    if (!m_clickIds.contains(id))
        return;
    emit elementClicked(id);
    OnElementClick(id);
}

bool CPageDialog::DecideNavigation(const QUrl& url, bool mainFrame, bool userLink)
{
    // The load of a link already allowed as the user's is not asked again;
    // any other main-frame load ends that allowance.
    if (!userLink && mainFrame && !m_allowedLink.isEmpty() && url == std::exchange(m_allowedLink, QUrl()))
        return true;
    const bool allowed = OnBeforeNavigate(url, mainFrame, userLink);
    emit navigationDecided(url, allowed);
    return allowed;
}

void CPageDialog::UserLink(const QString& address)
{
    const QUrl url(address);
    // The view resolved every relative link but an in-page one ("#..."),
    // which stays in the page.
    if (url.isRelative())
        return;
    if (!DecideNavigation(url, true, true))
        return;
    m_allowedLink = url;
    if (!LoadPage(address))
        m_allowedLink = QUrl();
}

void CPageDialog::OnElementClick(const QString&) {}

bool CPageDialog::OnBeforeNavigate(const QUrl&, bool, bool)
{
    return true;
}

void CPageDialog::OnDocumentComplete(bool) {}

void CPageDialog::OnClose()
{
    CloseToOwner();
}

void CPageDialog::CloseToOwner()
{
    QWidget* front = m_owner ? m_owner.data() : parentWidget();
    if (front) {
        front->raise();
        front->activateWindow();
    }
    hide();
}

void CPageDialog::accept()
{
    OnClose();
}

void CPageDialog::reject()
{
    OnClose();
}

platform::LRESULT CPageDialog::OnWindowMessage(const platform::WindowMessage&)
{
    return 0;
}

void CPageDialog::closeEvent(QCloseEvent* event)
{
    event->ignore();
    OnClose();
}

#include "page_dialog.moc"
