#include "web/gui/web_dialog_host.h"

#include "web/gui/message_centre_window.h"
#include "web/gui/notice_dialog.h"

WebDialogHost::WebDialogHost(QWidget* owner)
    : m_notice(std::make_unique<CWebPageDlg>(owner)), m_centre(std::make_unique<CWebPageDlg1>(owner))
{
    m_notice->hide();
    m_centre->hide();
    CWebPageDlg1::Services services;
    // The centre opens itself anew after a language, skin or time-zone change.
    services.showMessageCenter = [this](int64_t id) { ShowMessageCenter(id); };
    m_centre->SetServices(std::move(services));
}

WebDialogHost::~WebDialogHost() = default;

void WebDialogHost::ShowMessageCenter(int64_t messageId)
{
    m_notice->hide();
    m_centre->show();
    m_centre->raise();
    m_centre->activateWindow();
    m_centre->LoadReadIds();
    m_centre->LoginWeb(messageId, true);
}

void WebDialogHost::RefreshMessageCenter()
{
    // Hidden ones too, so each shows its caption when shown again; neither reopens.
    m_notice->RefreshLanguage();
    m_centre->RefreshLanguage();
}

void WebDialogHost::RefreshWebDialogs()
{
    m_centre->hide();
    m_notice->RequestLatestNotices();
}

bool WebDialogHost::NoticeDialogVisible() const
{
    return m_notice->isVisible();
}
