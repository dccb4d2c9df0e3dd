#pragma once
// Stand-ins of the report views, the message centre, the notice dialog and
// the notice popups until the web views are built: every call is written to
// the log and kept, so the trading module runs and tests can look at it.
#include "trade/hub/account_web_pages.h"
#include "trade/hub/pushed_notices.h"

#include <QString>

#include <memory>
#include <vector>

class ReportViewsStandIn : public IAccountReportViews {
public:
    void StartWebLogin(int view, int page) override;
    void MarkView(int view) override;
    void ShowReport(int view, int report) override;
    bool ViewExists(int view) const override { return view >= 0 && view <= 2 && m_created[view]; }
    void RefreshWebDialogs() override;

    std::vector<QString> calls;  // "login <view> <page>", "mark <view>", "report <view> <kind>", "refresh"

private:
    bool m_created[3] = {false, false, false};
};

class NoticePopupStandIn : public INoticePopup {
public:
    void ShowNotice(const QString& categoryTitle, const PushNoticeRecord& record) override;
    void BringToTopAndActivate() override { ++raised; }

    QString category;
    PushNoticeRecord shown;
    int raised = 0;
};

class NoticePopupHostStandIn : public INoticePopupHost {
public:
    bool NoticeDialogVisible() const override { return noticeDialogVisible; }
    INoticePopup* FindOldestNoticePopup() override;
    INoticePopup* CreateNoticePopup() override;
    void CloseNoticePopup(int dataId) override;

    // Open popups, oldest first.
    std::vector<std::unique_ptr<NoticePopupStandIn>> popups;
    bool noticeDialogVisible = false;
};
