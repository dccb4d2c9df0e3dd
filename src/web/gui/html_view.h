#pragma once
// The web-page views of the dialogs. Every view loads through the shared
// web profile; a script injected into each document, in a world of its own
// the page's scripts cannot reach, takes link clicks away from the page and
// hands the address of those the user made to the view, whose OnLink decides
// by the view's kind:
//   CQVHtmlView      opens web links in the desktop's browser when the owner
//                    set m_bOpenLinkInBrowser, else drops them;
//   CCjrlView        posts web links to its parent (msg::HtmlViewLink);
//   CReportHtmlView  loads web links in itself, without history.
// A link is web by its parsed scheme only (http or https). CCjrlView and
// CReportHtmlView also offer window.external (GetMoreNews, ClickItem) to
// their pages; the bridge can do no more than a link click could.
// Page alerts and confirms show the skinned message box captioned with
// m_strTitle. UI thread only.

#include "platform/window_message.h"

#include <QPoint>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cstdint>

namespace platform::msg {
// Web view -> its parent: a clicked link, the address as a ValuePayload<QString>.
constexpr uint32_t HtmlViewLink = WM_USER + 8856;
}  // namespace platform::msg

class CQVHtmlView;
class QWebChannel;
class QWebEngineContextMenuRequest;

class CQVHtmlPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit CQVHtmlPage(CQVHtmlView* view);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    void javaScriptAlert(const QUrl& origin, const QString& text) override;
    bool javaScriptConfirm(const QUrl& origin, const QString& text) override;
    bool javaScriptPrompt(const QUrl& origin, const QString& text, const QString& value, QString* result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override;

private:
    CQVHtmlView* m_view;
};

class CQVHtmlView : public QWebEngineView {
    Q_OBJECT
public:
    explicit CQVHtmlView(QWidget* parent = nullptr);
    ~CQVHtmlView() override;

    // Takes the placeholder's place: its parent, geometry and object name
    // (the template id); the placeholder goes. Then the initial update.
    // False without a placeholder or its parent.
    bool CreateFromControl(QWidget* placeholder);
    // What the view does once it stands in its dialog (the report view goes
    // to the calendar page).
    virtual void OnInitialUpdate() {}

    // False when the address is refused (see IsAllowedPage).
    bool Navigate(const QString& address);
    // The same, leaving nothing in the history.
    bool NavigateNoCache(const QString& address);
    void Stop();

    // Context menu: 0 none, 1 the standard menu, 2 the standard menu only on
    // an editable element or selected text, 3 the standard menu on selected
    // text and OnShowCustomContextMenu otherwise.
    int m_nContextMenuMode = 1;
    // Caption of the page's message boxes; the client's main title until the
    // owner sets one.
    QString m_strTitle;
    bool m_bOpenLinkInBrowser = false;

    // http or https by the parsed scheme.
    static bool IsWebAddress(const QString& address);
    static bool IsWebAddress(const QUrl& url);
    // What a view may load: http and https, the installation's htmlpage/ and
    // webdlg/ pages and the data folder's generated webdlg/ pages.
    static bool IsAllowedPage(const QUrl& url);
    // The installation's calendar page.
    static QString CalendarPageUrl();

signals:
    // Every address the click sink handed over, before OnLink.
    void linkRouted(const QString& address);
    // Every bridge call, as "GetMoreNews()" or "ClickItem(5)".
    void bridgeCalled(const QString& call);

protected:
    // external: window.external offered to the pages.
    CQVHtmlView(QWidget* parent, bool external);
    virtual void OnLink(const QString& address);
    // Asked first for every navigation of the page and of its frames, with
    // the engine's kind of it (a link clicked in a frame is LinkClicked);
    // false refuses it, true leaves it to the view's own rules.
    virtual bool OnNavigationRequest(const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame);
    // Mode 3's menu for anything but selected text; true when one was shown.
    virtual bool OnShowCustomContextMenu(const QPoint& pos, QWebEngineContextMenuRequest* request);
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    friend class CQVHtmlPage;
    friend class HtmlViewLinkSink;
    friend class HtmlViewExternal;

    void RouteLink(const QString& href);
    void GetMoreNews();
    void ClickItem(const QVariant& item);
    void InstallClickSink();
    void ShowStandardMenu(const QPoint& pos);

    CQVHtmlPage* m_page = nullptr;
    QWebChannel* m_channel = nullptr;
    QObject* m_external = nullptr;
    bool m_clearHistoryOnLoad = false;
};

// The hot-key dialog's help view: no context menu, web links to the parent.
class CCjrlView : public CQVHtmlView {
    Q_OBJECT
public:
    explicit CCjrlView(QWidget* parent = nullptr);
    void OnInitialUpdate() override;

protected:
    void OnLink(const QString& address) override;
};

// The report window's view: no context menu, web links loaded in itself;
// starts on the calendar page.
class CReportHtmlView : public CQVHtmlView {
    Q_OBJECT
public:
    explicit CReportHtmlView(QWidget* parent = nullptr);
    void OnInitialUpdate() override;

protected:
    void OnLink(const QString& address) override;
};
