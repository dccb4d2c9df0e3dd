#pragma once
// WebDialogHost: the notice dialog and the message centre of a trading
// session, both made hidden when the host is made and kept until it goes.
// The hub reaches them through the report views. UI thread only.

#include <cstdint>
#include <memory>

class QWidget;
class CWebPageDlg;
class CWebPageDlg1;

class WebDialogHost {
public:
    // owner: the window brought to the front when a dialog closes.
    explicit WebDialogHost(QWidget* owner = nullptr);
    ~WebDialogHost();
    WebDialogHost(const WebDialogHost&) = delete;
    WebDialogHost& operator=(const WebDialogHost&) = delete;

    // Hides the notice dialog, shows the centre and logs it in; the private
    // list follows the login and messageId (0 none) is opened when listed.
    void ShowMessageCenter(int64_t messageId);
    // The caption and page language of both dialogs, shown or hidden.
    void RefreshMessageCenter();
    // Hides the centre and asks the notice dialog for the latest notices.
    void RefreshWebDialogs();
    bool NoticeDialogVisible() const;

    CWebPageDlg* NoticeDialog() const { return m_notice.get(); }
    CWebPageDlg1* MessageCentre() const { return m_centre.get(); }

private:
    std::unique_ptr<CWebPageDlg> m_notice;
    std::unique_ptr<CWebPageDlg1> m_centre;
};
