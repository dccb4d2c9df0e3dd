#pragma once
// The hub's three report windows: 0 the trade record and the account pages,
// 1 the calendar, 2 the news and video pages. Each is made hidden at its
// first use and kept. The web dialogs (notice dialog and message centre)
// are made once the session asks for them. UI thread only.

#include "trade/hub/account_web_pages.h"
#include "web/gui/report_window.h"
#include "web/gui/web_dialog_host.h"

#include <array>
#include <memory>

class ReportViews : public IAccountReportViews {
public:
    ReportViews();
    ~ReportViews() override;

    void StartWebLogin(int view, int page) override;
    void MarkView(int view) override;
    void ShowReport(int view, int report) override;
    bool ViewExists(int view) const override;
    void RefreshWebDialogs() override;
    void ReloadReports() override;
    void ShowMessageCenter(int64_t messageId) override;
    void RefreshMessageCenter() override;

    // The notice dialog and the message centre, hidden; once.
    void CreateWebDialogs(QWidget* owner = nullptr);
    WebDialogHost* WebDialogs() const { return m_webDialogs.get(); }

    // The window of a view, made on first use; null for another number.
    CDlgReportHtml* Window(int view);
    // Each window made from now on gets these services.
    void SetServices(CDlgReportHtml::Services services) { m_services = std::move(services); }

private:
    std::array<std::unique_ptr<CDlgReportHtml>, 3> m_windows;
    CDlgReportHtml::Services m_services;
    std::unique_ptr<WebDialogHost> m_webDialogs;
};
