#pragma once
// NoticePopupHost: the open notice popups of the trading session and the
// notice dialog's visibility, for the hub's pushed notices. The hub reuses
// the popup that showed its notice first, so one is open at a time in
// practice. Every call runs on the UI thread.

#include "trade/hub/pushed_notices.h"
#include "web/gui/notice_popup.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ReportViews;

class NoticePopupHost : public INoticePopupHost {
public:
    // views: the hub's report views, whose web dialogs exist once the
    // session made them; null means none.
    explicit NoticePopupHost(ReportViews* views);
    ~NoticePopupHost() override;

    bool NoticeDialogVisible() const override;
    INoticePopup* FindOldestNoticePopup() override;
    INoticePopup* CreateNoticePopup() override;
    void CloseNoticePopup(int64_t dataId) override;
    void CloseAllNoticePopups() override;

    const std::vector<std::unique_ptr<CNewPopDlg>>& Popups() const { return m_popups; }
    // Tests record the clicks' effects and set the clock.
    NoticePopupActions& Actions() { return m_actions; }
    void SetClockForTesting(std::function<uint32_t()> now) { m_now = std::move(now); }

private:
    ReportViews* m_views;
    NoticePopupActions m_actions;
    std::function<uint32_t()> m_now;
    std::vector<std::unique_ptr<CNewPopDlg>> m_popups;  // in creation order
};
