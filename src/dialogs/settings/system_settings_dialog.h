#pragma once
// The system settings dialog: the default-setting page as its first tab,
// and a general tab with starting together with the desktop session and
// hiding to the notification area on close. OK applies both tabs; Cancel
// nothing. Enter and Escape never close it. UI thread only.

#include "platform/window_message.h"

#include <QDialog>
#include <QFont>

class CDlgDefaultSetting;
class CMySkinCheckBox;
class CPngButtonEx;
class CTabCtlBarEx;

class CDlgSysSetting : public platform::MessageWindow<QDialog> {
public:
    static constexpr int kOkId = 1, kCancelId = 2, kTabBarId = 1033, kAutorunId = 8030, kTrayId = 8031;
    static constexpr uint32_t kOkMessage = platform::WM_USER + 531;
    static constexpr uint32_t kCancelMessage = platform::WM_USER + 532;
    static constexpr uint32_t kTabMessage = platform::WM_USER + 540;
    static constexpr uint32_t kAutorunMessage = platform::WM_USER + 550;
    static constexpr uint32_t kTrayMessage = platform::WM_USER + 551;
    static constexpr int kWidth = 410, kHeight = 350;

    explicit CDlgSysSetting(QWidget* parent = nullptr);
    ~CDlgSysSetting() override;

    CDlgDefaultSetting* Page() const { return m_page; }
    CTabCtlBarEx* TabBar() const { return m_tabs; }
    CMySkinCheckBox* AutorunBox() const { return m_autorun; }
    CMySkinCheckBox* TrayBox() const { return m_tray; }
    CPngButtonEx* OkButton() const { return m_ok; }
    CPngButtonEx* CancelButton() const { return m_cancel; }

    void OnApply();

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void LoadOptions();
    void OnTabChange(int tab);
    // Writes or removes the desktop-session entry; false when "on" could not be written.
    bool ApplyAutorun(bool on);

    QFont m_font13;
    CTabCtlBarEx* m_tabs = nullptr;
    CDlgDefaultSetting* m_page = nullptr;
    CMySkinCheckBox* m_autorun = nullptr;
    CMySkinCheckBox* m_tray = nullptr;
    CPngButtonEx* m_ok = nullptr;
    CPngButtonEx* m_cancel = nullptr;
    bool m_bCentred = false;
};
