#pragma once
// CPageDialog: a top-level dialog whose client area is one web view of the
// shared profile showing an installation page. What the dialogs built on it
// get from the page:
//   - clicks on elements whose id is in the dialog's table (the nearest such
//     element from the click up), user clicks only, as OnElementClick;
//   - every navigation of the page and of its frames, and every link the
//     user clicks, as OnBeforeNavigate (false cancels); a link of the page
//     allowed there is loaded in the main frame, one in a frame in that frame;
//   - OnDocumentComplete after each load of the page;
//   - SetElementHtml / RunScript, held back until the current page's
//     elements stand (or its load ended) so nothing sent early is lost;
//     the elements' contents are given again to each document of the page
//     that finishes loading.
// The close box, Escape and accept end in OnClose, which by default brings
// the owner (else the parent) to the front and hides the dialog. Script
// errors go to the log only; no context menu. UI thread only.

#include "platform/window_message.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <utility>
#include <vector>

class CQVHtmlView;
class QWebEngineLoadingInfo;
class PageDialogView;

class CPageDialog : public platform::MessageWindow<QDialog> {
    Q_OBJECT
public:
    CPageDialog(QWidget* owner, QStringList clickIds, QWidget* parent = nullptr);
    ~CPageDialog() override;

    CQVHtmlView* View() const;
    // A page of the installation or the data folder: a path relative to the
    // installation, an absolute path or a URL. False (and logged) when the
    // view refuses it.
    bool LoadPage(const QString& pathOrUrl);
    QUrl PageUrl() const;
    // The page asked for last has its elements and was given their contents.
    bool PageReady() const { return m_loaded; }

    // The element's inner HTML; nothing when the page has no such element.
    // The HTML reaches the page as a string literal, but innerHTML runs the
    // event-handler attributes it holds: callers pass escaped or trusted
    // HTML (such as the model's escaped text).
    void SetElementHtml(const QString& id, const QString& html);
    void RunScript(const QString& script);

    // The owner, else the parent, to the front; then hide.
    void CloseToOwner();

public slots:
    void accept() override;
    void reject() override;

signals:
    void elementClicked(const QString& id);
    void pageLoaded(bool ok);
    void navigationDecided(const QUrl& url, bool allowed);

protected:
    virtual void OnElementClick(const QString& id);
    // Every navigation of the main frame and its frames (userLink false) and
    // every link the user clicked (userLink true; mainFrame false for a link
    // in a frame).
    virtual bool OnBeforeNavigate(const QUrl& url, bool mainFrame, bool userLink);
    virtual void OnDocumentComplete(bool ok);
    virtual void OnClose();

    void closeEvent(QCloseEvent* event) override;
    // Nothing by default; dialogs with downloads take their answers here.
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;

private:
    friend class PageDialogView;
    friend class PageDialogEvents;

    void ElementClicked(const QString& id);
    bool DecideNavigation(const QUrl& url, bool mainFrame, bool userLink);
    void UserLink(const QString& address);
    void LoadingChanged(const QWebEngineLoadingInfo& info);
    void DocumentReady(const QUrl& url);
    void RunPendingScripts();
    void InstallElementEvents();

    PageDialogView* m_view = nullptr;
    QPointer<QWidget> m_owner;
    QStringList m_clickIds;
    QStringList m_pendingScripts;
    // The last content set for each element, in the order set (id, script).
    std::vector<std::pair<QString, QString>> m_elementScripts;
    QUrl m_allowedLink;
    QUrl m_requestedUrl;  // of the last LoadPage
    bool m_loaded = false;
};
