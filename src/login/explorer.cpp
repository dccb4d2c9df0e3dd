/*
 * Shows local HTML pages in a web view and keeps everything else out. IsInstalledPage is the one
 * rule behind three gates: Navigate asks it before loading, ExplorerPage on every navigation, and
 * the profile's request filter on every request a page makes. The view is made by the first
 * accepted Navigate, so a control without a page costs no web engine. All pages share one profile
 * that lives as long as the application object, which must therefore exist before the first view.
 */
#include "login/explorer.h"

#include "app/desktop/link_opener.h"
#include "app/log/log_writer.h"
#include "platform/app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QResizeEvent>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// Consulted when a view is about to be created; a view that already exists goes on loading pages
// after this is turned off.
bool g_explorerWebViews = true;

// Every request of a page: only installed pages and their files go through.
class ExplorerRequestFilter : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        if (!CExplorer::IsInstalledPage(info.requestUrl()))
            info.block(true);
    }
};

QWebEngineProfile* ExplorerProfile()
{
    // Built once, on first use; the filter is parented to the profile and goes with it.
    static QWebEngineProfile* profile = [] {
        auto* p = new QWebEngineProfile(QCoreApplication::instance());  // off the record: nothing stored
        p->setUrlRequestInterceptor(new ExplorerRequestFilter(p));
        p->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        p->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        return p;
    }();
    return profile;
}

class ExplorerPage : public QWebEnginePage {
public:
    explicit ExplorerPage(QObject* parent) : QWebEnginePage(ExplorerProfile(), parent)
    {
        QWebEngineSettings* s = settings();
        s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        if (CExplorer::IsInstalledPage(url))
            return true;
        const QString scheme = url.scheme().toLower();
        // Only a link the user clicked in the main frame may leave; redirects and sub-frames end
        // in the log line below. The page itself stays where it was either way.
        if (type == NavigationTypeLinkClicked && isMainFrame && (scheme == "http" || scheme == "https")) {
            OpenLink(url.toString());
            return false;
        }
        WriteLog(2, "[web]: refused to load %s.", qPrintable(url.toDisplayString()));
        return false;
    }
};

}  // namespace

CExplorer::CExplorer(QWidget* parent, int id) : QWidget(parent), m_nId(id) {}

CExplorer::~CExplorer() = default;

void CExplorer::SetWebViewsEnabled(bool enabled) { g_explorerWebViews = enabled; }
bool CExplorer::WebViewsEnabled() { return g_explorerWebViews; }

QString CExplorer::PageFolder() { return platform::InstallPath(QStringLiteral("htmlpage/")); }

QString CExplorer::PageUrl(const QString& name) { return QUrl::fromLocalFile(PageFolder() + name).toString(); }

bool CExplorer::IsInstalledPage(const QUrl& url)
{
    // A file URL with a host names a network share, not a file of this installation.
    if (!url.isLocalFile() || !url.host().isEmpty())
        return false;
    return IsPathInsideFolder(QDir::cleanPath(url.toLocalFile()), PageFolder());
}

bool CExplorer::IsPathInsideFolder(const QString& path, const QString& folder)
{
    const QFileInfo folderInfo(folder);
    // canonicalFilePath is empty for a missing path, so such a path is compared by its cleaned
    // text instead.
    const QString root = folderInfo.exists() ? folderInfo.canonicalFilePath() : QDir::cleanPath(folder);
    const QFileInfo info(path);
    const QString real = info.exists() ? info.canonicalFilePath() : QDir::cleanPath(path);
    // The added slash keeps a sibling out: "/app/htmlpage2/a.html" does not start with
    // "/app/htmlpage/". The folder itself does not count as inside.
    return real.startsWith(root + QLatin1Char('/'));
}

QUrl CExplorer::AddressToUrl(const QString& address)
{
    return address.startsWith(QLatin1Char('/')) ? QUrl::fromLocalFile(address) : QUrl(address);
}

bool CExplorer::Navigate(const QString& url)
{
    const QUrl target = AddressToUrl(url);
    if (!IsInstalledPage(target)) {
        WriteLog(2, "[web]: page control %d refused %s.", m_nId, qPrintable(url));
        return false;
    }
    // Recorded before the view is asked for, so Url() is right with web views off. A true result
    // means accepted, not loaded.
    m_url = target;
    EnsureView();
    if (m_pView)
        m_pView->setUrl(target);
    return true;
}

void CExplorer::EnsureView()
{
    if (m_pView || !g_explorerWebViews)
        return;
    m_pView = new QWebEngineView(this);
    // The page carries the restricted profile and settings, so it must be in place before Navigate
    // sets the first URL.
    m_pView->setPage(new ExplorerPage(m_pView));
    m_pView->setContextMenuPolicy(Qt::NoContextMenu);
    m_pView->setGeometry(rect());
    m_pView->show();
}

void CExplorer::resizeEvent(QResizeEvent* event)
{
    if (m_pView)
        m_pView->setGeometry(QRect(QPoint(0, 0), event->size()));
    QWidget::resizeEvent(event);
}

bool PrepareWebEngineBeforeApplication()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
#ifdef Q_OS_UNIX
    // A value already in the environment is respected, and the result is then false although the
    // sandbox may be off.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        return true;
    }
#endif
    return false;
}
