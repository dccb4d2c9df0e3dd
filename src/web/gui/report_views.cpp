/*
 * Routes calls by view number to windows held in a fixed array of slots; Window fills a slot when
 * it is first asked for. A number outside 0 to 2 gives null, which StartWebLogin, MarkView and
 * ShowReport turn into no action. ViewExists and ReloadReports look at the slots directly, so
 * neither creates a window. The message-centre and refresh calls do nothing until CreateWebDialogs
 * has run.
 */
#include "web/gui/report_views.h"

ReportViews::ReportViews() = default;
ReportViews::~ReportViews() = default;

CDlgReportHtml* ReportViews::Window(int view)
{
    if (view < 0 || view >= static_cast<int>(m_windows.size()))
        return nullptr;
    if (!m_windows[view]) {
        m_windows[view] = std::make_unique<CDlgReportHtml>();
        // The services are handed over once, when the window is made, so SetServices has to run
        // before a view's first use to reach its window.
        m_windows[view]->SetServices(m_services);
    }
    return m_windows[view].get();
}

void ReportViews::StartWebLogin(int view, int page)
{
    if (CDlgReportHtml* window = Window(view))
        window->StartWebLogin(page);
}

void ReportViews::MarkView(int view)
{
    // The ticket's answer opens the trade record only for kind 0.
    if (CDlgReportHtml* window = Window(view))
        window->m_nReportKind = 0;
}

void ReportViews::ShowReport(int view, int report)
{
    if (CDlgReportHtml* window = Window(view))
        window->ShowReport(report);
}

bool ReportViews::ViewExists(int view) const
{
    return view >= 0 && view < static_cast<int>(m_windows.size()) && m_windows[view];
}

void ReportViews::ReloadReports()
{
    // Hidden ones wait for their next ShowReport: one left in kind 0 would log in again.
    for (const auto& window : m_windows)
        if (window && window->isVisible())
            window->ReloadReport();
}

void ReportViews::CreateWebDialogs(QWidget* owner)
{
    if (!m_webDialogs)
        m_webDialogs = std::make_unique<WebDialogHost>(owner);
}

void ReportViews::ShowMessageCenter(int64_t messageId)
{
    if (m_webDialogs)
        m_webDialogs->ShowMessageCenter(messageId);
}

void ReportViews::RefreshMessageCenter()
{
    if (m_webDialogs)
        m_webDialogs->RefreshMessageCenter();
}

void ReportViews::RefreshWebDialogs()
{
    if (m_webDialogs)
        m_webDialogs->RefreshWebDialogs();
}
