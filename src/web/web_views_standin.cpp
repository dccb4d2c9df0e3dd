/*
 * Keeps what a pushed notice would have displayed in plain fields; a popup stays in the host's
 * list until it is closed by its notice id or together with all others.
 */
#include "web/web_views_standin.h"

#include "app/log/log_writer.h"

void NoticePopupStandIn::ShowNotice(const QString& categoryTitle, const PushNoticeRecord& record)
{
    category = categoryTitle;
    shown = record;
    WriteLogText(1, QStringLiteral("Notice %1: %2").arg(record.dataId).arg(record.title));
}

INoticePopup* NoticePopupHostStandIn::FindOldestNoticePopup()
{
    return popups.empty() ? nullptr : popups.front().get();
}

INoticePopup* NoticePopupHostStandIn::CreateNoticePopup()
{
    popups.push_back(std::make_unique<NoticePopupStandIn>());
    return popups.back().get();
}

void NoticePopupHostStandIn::CloseNoticePopup(int64_t dataId)
{
    // Removes every popup showing this id; pointers handed out for them dangle afterwards.
    std::erase_if(popups, [dataId](const auto& p) { return p->shown.dataId == dataId; });
}
