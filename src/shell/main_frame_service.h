#pragma once
// The application's main-frame service: creates CMainFrame hidden and
// answers the application object, the login dialog and hot keys about it.
#include "app/gui/app_services.h"

#include <QPointer>

#include <memory>

class CMainFrame;
class MainFrameRelogin;
class MainFrameTimers;

class MainFrameService : public IMainFrameService {
public:
    MainFrameService();
    ~MainFrameService() override;
    bool CreateFrame() override;
    QWidget* MainWindow() override;
    CMainFrame* Frame() const;
    void Hide() override;
    void ShowMaximized() override;
    void Activate() override;
    // Resets the session, hides the frame with sizing refused and shows the
    // login window with the message.
    void ShowReLoginDlg(const QString& message) override;
    void SetShownMarker(int shown) override;
    int DefaultModeMarker() override;
    void SetFirstLoginDialogOpen(bool open) override;
    // The exit flag and the frame's close (which quits); without a frame
    // the application quits.
    void RequestExit() override;
    // The advertisement cache and the login-source switch (ad_image_cache.h).
    bool AdvertForLogin(QString& link, QString& text, QString& imagePath) override;
    void LoadTopStripAds() override;
    bool LoginEnable() override;
    // Hot keys treat the grid and its open editors by their own classes.
    bool IsGridControl(QObject* receiver) override;
    bool IsOpenGridEditor(QObject* receiver) override;
    // The workspace page.
    void RestoreLastPage() override;
    // Enters or leaves mini mode on the mini-mode window (mini_mode_window.h).
    void ShowMiniMode(int on) override;
    void LoadLayoutList() override;
    QObject* ActiveBusinessWindow() override;
    int ActiveBusinessType() override;
    bool KeyStaysInActiveView(QObject* receiver) override;
    // The menus and the colour scheme (main_menu.h, main_frame_skin.cpp).
    void UpdateFrameMenu() override;
    void ApplyColorScheme() override;
    void OnNewOrder() override;
    // The active chart view shows its full tick list, unless it already does.
    void SwitchChartToFullTickList() override;
    // The floating tool bar of full-screen mode (print set-up, hot keys).
    bool FloatingToolbarBottom(int& bottom) override;
    void StartFloatingToolbarSlide(int speed) override;
    bool IsFloatingToolWindow(QWidget* window) override;
    // The status bar's time-zone list.
    void SyncTimeZoneCombo(int hours) override;

    // The frame's timers and market-data source (main_frame_timers.h) and its
    // re-login (main_frame_relogin.h); a frameless pair of the service's own
    // until the frame exists.
    MainFrameTimers& Timers();
    MainFrameRelogin& Relogin();
    void ResetData() override;
    void ConnectDataSource(int serverIndex) override;
    void ConnectDataSourceBackup(int serverIndex) override;
    void ResetDataSourceList() override;
    void SetDataSourceRetry(bool retry) override;
    void SetQuoteServerText(const QString& host) override;
    std::vector<DataSourceServer> DataSourceServers() override;
    void PostNetBreak(int textId) override;

private:
    QPointer<CMainFrame> m_frame;
    std::unique_ptr<MainFrameTimers> m_ownTimers;
    std::unique_ptr<MainFrameRelogin> m_ownRelogin;
};
