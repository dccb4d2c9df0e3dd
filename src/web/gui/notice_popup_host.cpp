/*
 * Owns the popups and connects their clicks to the message centre and the click statistics. All
 * popups point to the one m_actions, so a change through Actions() also reaches those already
 * open. Pointers returned to the hub stay valid only until a close call removes their popup.
 */
#include "web/gui/notice_popup_host.h"

#include "app/stats/behavior_stats.h"
#include "app/stats/stats_events.h"
#include "platform/clock.h"
#include "trade/hub/trading_module.h"
#include "web/gui/report_views.h"

#include <string>

NoticePopupHost::NoticePopupHost(ReportViews* views) : m_views(views), m_now(platform::TickCount)
{
    m_actions.webDialogsExist = [this] { return m_views && m_views->WebDialogs(); };
    m_actions.showMessageCenter = [](int64_t id) { ::ShowMessageCenter(id); };
    m_actions.reportClick = [](int64_t id, const QString& link) {
        GetBehaviorStats()->ReportEvent(stats::kCategoryMain, stats::kActionClickPush, std::to_string(id),
                                        link.toStdString());
    };
}

NoticePopupHost::~NoticePopupHost() = default;

bool NoticePopupHost::NoticeDialogVisible() const
{
    const WebDialogHost* dialogs = m_views ? m_views->WebDialogs() : nullptr;
    return dialogs && dialogs->NoticeDialogVisible();
}

INoticePopup* NoticePopupHost::FindOldestNoticePopup()
{
    // Ages, not ticks, are compared: the 32-bit count wraps after 49 days.
    const uint32_t now = m_now();
    CNewPopDlg* oldest = nullptr;
    uint32_t oldestAge = 0;
    for (const auto& popup : m_popups) {
        // With now at 704, a popup shown at tick 4294967000 has age 1000 and one shown at 500 has
        // age 204, so the first is older despite its larger tick.
        const uint32_t age = platform::TickElapsed(popup->ShownTick(), now);
        if (!oldest || age > oldestAge) {
            oldest = popup.get();
            oldestAge = age;
        }
    }
    return oldest;
}

INoticePopup* NoticePopupHost::CreateNoticePopup()
{
    // The size is read before the popup is added, so the first gets 0 and takes the corner.
    m_popups.push_back(std::make_unique<CNewPopDlg>(static_cast<int>(m_popups.size()), &m_actions));
    return m_popups.back().get();
}

void NoticePopupHost::CloseNoticePopup(int64_t dataId)
{
    // Destroying a popup does not run its own closeEvent, so no id is posted back.
    std::erase_if(m_popups, [dataId](const auto& popup) { return popup->NoticeId() == dataId; });
}

void NoticePopupHost::CloseAllNoticePopups()
{
    m_popups.clear();
}
