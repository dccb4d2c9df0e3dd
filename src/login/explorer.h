#pragma once
// CExplorer: the HTML page control of the login windows and of later HTML
// views. It shows only the installation's own pages (files under htmlpage/),
// runs no script and opens no context menu; an http or https link clicked in
// a page leaves through OpenLink, anything else is refused. Pages load in a
// private, off-the-record profile that refuses every request outside
// htmlpage/, so no outside bytes reach a page. UI thread only.

#include <QString>
#include <QUrl>
#include <QWidget>

class QWebEngineView;

class CExplorer : public QWidget {
public:
    CExplorer(QWidget* parent, int id);
    ~CExplorer() override;

    // Loads an installed page (an absolute path or file URL); false, with a
    // log line, for anything else, which leaves the page as it was.
    bool Navigate(const QString& url);
    // The last page Navigate accepted; empty before.
    QUrl Url() const { return m_url; }
    int Id() const { return m_nId; }
    // The web view; null while web views are off (tests) or before the first page.
    QWebEngineView* View() const { return m_pView; }

    // The installation's page folder, with trailing '/'.
    static QString PageFolder();
    // The file URL of a page of that folder ("Disclaimer.html").
    static QString PageUrl(const QString& name);
    // True for a file URL naming an existing file inside PageFolder().
    static bool IsInstalledPage(const QUrl& url);
    // True when the clean path lies inside the folder once links are
    // resolved, so a link inside it cannot lead out.
    static bool IsPathInsideFolder(const QString& path, const QString& folder);
    // An address as a URL: an absolute path as a file URL, anything else as written.
    static QUrl AddressToUrl(const QString& address);

    // Tests that do not look at the page keep the web engine's start-up
    // cost out: Navigate then only records the URL.
    static void SetWebViewsEnabled(bool enabled);
    static bool WebViewsEnabled();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void EnsureView();

    int m_nId = 0;
    QUrl m_url;
    QWebEngineView* m_pView = nullptr;
};

// Before the QApplication exists: shared GL contexts for the web engine and,
// for a process running as root (where the browser refuses its sandbox), the
// sandbox turned off; true when it was turned off here. The pages run no
// script and load only installed files, which is what makes that safe.
bool PrepareWebEngineBeforeApplication();
