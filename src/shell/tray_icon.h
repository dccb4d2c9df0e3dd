#pragma once
// CMainFrameTray: the frame's notification-area icon and its owner-drawn
// menu. A left click brings the workspace (or the login window) back, a
// right click opens the menu: main window, client centre and deposit on a
// real account, exit. Without a system tray the icon is never shown; the
// menu and its handlers work all the same. UI thread only.
#include <QObject>
#include <QPointer>

#include <memory>

class CMainFrame;
class CPngMenu;
class QSystemTrayIcon;

class CMainFrameTray : public QObject {
    Q_OBJECT
public:
    static constexpr int kCmdMainWindow = 8525;
    static constexpr int kCmdClientCentre = 8526;
    static constexpr int kCmdDeposit = 8527;
    static constexpr int kCmdExit = 8528;

    explicit CMainFrameTray(CMainFrame& frame);
    ~CMainFrameTray() override;

    // The icon with the frame's icon and [TEXT] main-title, shown when the
    // desktop has a tray.
    void InitTray();
    bool IconShown() const;
    // Takes the icon away (the exit sequence).
    void Remove();

    // After a language switch: the tip in the new language (the menu
    // follows when next built).
    void OnLanguageChanged();

    // The menu for the current account kind and language, rebuilt when
    // either changed since it was built.
    CPngMenu* BuildTrayMenu();
    CPngMenu* Menu() const { return m_menu.get(); }
    void DestroyMenu();
    void RestoreFromTray();
    void OnTrayCommand(int id);
    // A right click: the menu at the cursor.
    void ShowMenuAtCursor();

private:
    CMainFrame& m_frame;
    QSystemTrayIcon* m_icon = nullptr;
    std::unique_ptr<CPngMenu> m_menu;
    bool m_menuDemo = false;
    int m_menuLanguage = -1;
};
