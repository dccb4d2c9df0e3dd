#pragma once
// Stand-ins of the notice dialog and the notice popups until they are built:
// every call is written to the log and kept, so the trading module runs and
// tests can look at it.
#include "trade/hub/pushed_notices.h"

#include <QString>

#include <memory>
#include <vector>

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
    void CloseNoticePopup(int64_t dataId) override;
    void CloseAllNoticePopups() override { popups.clear(); }

    // Open popups, oldest first.
    std::vector<std::unique_ptr<NoticePopupStandIn>> popups;
    bool noticeDialogVisible = false;
};
