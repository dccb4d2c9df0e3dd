#pragma once
// Closing the main frame: during a login it returns to the login window,
// with [system] tray set it hides the workspace, otherwise it asks
// (CExitMarket); leaving runs the exit sequence once: tray icon removed,
// market data released, the last page saved, stores emptied, trading module
// destroyed, the user's settings saved, login windows destroyed, then the
// application quits. What it asks of
// other subsystems goes through IFrameCloseCalls, which the tray shares.
// UI thread only.
#include <QObject>
#include <QString>

#include <functional>

class CMainFrame;
class CMainFrameTray;
class CMainView;
class QWidget;

class IFrameCloseCalls {
public:
    virtual ~IFrameCloseCalls() = default;
    // The workspace was shown in this process.
    virtual bool WorkspaceShown();
    virtual bool HubExists();
    virtual bool MiniModeActive();
    virtual bool HasMiniModeWindow();
    virtual void ShowMiniMode();
    virtual void HideMiniModeWindow();
    // The hub's window: the owner of the question in mini mode; null when none.
    virtual QWidget* HubWindow();
    virtual bool HubWindowVisible();
    virtual void HideHubWindow();
    virtual void StopTradeSession();
    virtual void InformExit();
    // The login window back, idle, after a login was cancelled.
    virtual void RestoreLoginDialog();
    virtual bool LoginDisclaimerVisible();
    virtual void ShowLoginDialog();
    virtual bool TrayMode();
    virtual bool SystemTrayAvailable();
    // CExitMarket modal; 1 for OK.
    virtual int AskExit(QWidget* owner);
    // Saves the page as "最新页面"; false when nothing was stored.
    virtual bool SaveLatestPage(CMainView* view);
    // The named layouts' list with the one chosen for the next login, while
    // the store is still open.
    virtual void SaveLayoutList(CMainView* view);
    virtual void ClearData();
    virtual void DestroyTradingModule();
    // The user's settings: the settings blobs and the user's ini file.
    virtual void SaveUserConfig();
    virtual void DestroyLoginWindows();
    virtual void Quit();
};
// The calls in use (the default until one is set); never null.
IFrameCloseCalls* GetFrameCloseCalls();
// How the default calls tear down the login side's window holder (set by
// the composition root; none: nothing to tear down).
void SetLoginWindowsTeardown(std::function<void()> teardown);
void SetFrameCloseCalls(IFrameCloseCalls* calls);

class MainFrameClose : public QObject {
public:
    // Watches the application's quit: a quit asked elsewhere leaves as the
    // Exit command does, without the question or the tray.
    MainFrameClose(CMainFrame& frame, CMainFrameTray* tray);
    ~MainFrameClose() override;

    // The frame's close: true when the frame may go (the exit sequence ran).
    bool OnClose();
    void RunExitSequence();
    bool Exited() const { return m_exited; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CMainFrame& m_frame;
    CMainFrameTray* m_tray;
    bool m_exited = false;
};
