#pragma once
// The hub's three report windows: 0 the trade record and the account pages,
// 1 the calendar, 2 the news and video pages. Each is made hidden at its
// first use and kept. UI thread only.

#include "trade/hub/account_web_pages.h"
#include "web/gui/report_window.h"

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
    void RefreshWebDialogs() override {}
    void ReloadReports() override;

    // The window of a view, made on first use; null for another number.
    CDlgReportHtml* Window(int view);
    // Each window made from now on gets these services.
    void SetServices(CDlgReportHtml::Services services) { m_services = std::move(services); }

private:
    std::array<std::unique_ptr<CDlgReportHtml>, 3> m_windows;
    CDlgReportHtml::Services m_services;
};
