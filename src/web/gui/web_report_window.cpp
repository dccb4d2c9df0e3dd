/*
 * Shows one web page in a modal dialog of fixed size. The view is made at the first show and not
 * in the constructor, so m_strUrl must be set before then; later shows keep the same view and load
 * nothing new.
 */
#include "web/gui/web_report_window.h"

#include "app/lang/lang_public.h"
#include "login/explorer.h"
#include "web/gui/web_profile.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

constexpr int kTextReportTitle = 96101;
// Template 128: 713 x 245 dialog units at the default dialog font.
constexpr int kWidth = 1070, kHeight = 400;

}  // namespace

CDlgWkeReport::CDlgWkeReport(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setFixedSize(kWidth, kHeight);
    // The page keeps the keys it gets; Escape must end the window from it too.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QDialog::reject);
}

void CDlgWkeReport::showEvent(QShowEvent* event)
{
    if (!m_view)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CDlgWkeReport::OnInitDialog()
{
    setWindowTitle(LoadLangString(kTextReportTitle));
    m_view = new QWebEngineView(this);
    auto* page = new QWebEnginePage(WebViewsProfile(), m_view);
    // Connected before the load starts, so that an error on the very first request is answered
    // too.
    WatchCertificateErrors(page);
    m_view->setPage(page);
    // Set once is enough, because the dialog's size is fixed.
    m_view->setGeometry(rect());
    m_view->show();
    // An empty address leaves the view blank.
    if (!m_strUrl.isEmpty())
        m_view->load(CExplorer::AddressToUrl(m_strUrl));
}
