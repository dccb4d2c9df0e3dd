#include "web/web_views_standin.h"

#include "app/log/log_writer.h"

void ReportViewsStandIn::StartWebLogin(int view, int page)
{
    if (view >= 0 && view <= 2)
        m_created[view] = true;
    calls.push_back(QStringLiteral("login %1 %2").arg(view).arg(page));
    WriteLogText(1,
                 QStringLiteral("Report view %1: web login for page %2 (web views not built yet)").arg(view).arg(page));
}

void ReportViewsStandIn::MarkView(int view)
{
    calls.push_back(QStringLiteral("mark %1").arg(view));
}

void ReportViewsStandIn::ShowReport(int view, int report)
{
    if (view >= 0 && view <= 2)
        m_created[view] = true;
    calls.push_back(QStringLiteral("report %1 %2").arg(view).arg(report));
    WriteLogText(1, QStringLiteral("Report view %1: report %2 (web views not built yet)").arg(view).arg(report));
}

void ReportViewsStandIn::RefreshWebDialogs()
{
    calls.push_back(QStringLiteral("refresh"));
}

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

void NoticePopupHostStandIn::CloseNoticePopup(int dataId)
{
    std::erase_if(popups, [dataId](const auto& p) { return p->shown.dataId == dataId; });
}
