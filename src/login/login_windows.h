#pragma once
// CLoginWindows: the process-wide holder of the login-side windows that
// outlive one login. Each is created on first request and kept until the
// main frame tears the holder down; after that nothing recreates them.
// UI thread only.

#include <memory>

class CDlgLogin;
class CDlgLoginSM;
class CDlgNetTip;

class CLoginWindows {
public:
    CLoginWindows();
    ~CLoginWindows();
    CLoginWindows(const CLoginWindows&) = delete;
    CLoginWindows& operator=(const CLoginWindows&) = delete;

    // The login dialog, created hidden on first request: a top-level window
    // whose transient parent is the application's main window.
    CDlgLogin* GetLoginDlg();
    // The dialog when it exists; never creates it.
    CDlgLogin* PeekLoginDlg() const { return m_pLoginDlg.get(); }
    // The post-login disclaimer window, created hidden on first request: a
    // top-level window of its own, with its own task-bar entry.
    CDlgLoginSM* GetLoginSMDlg();
    // The disclaimer window when it exists; never creates it.
    CDlgLoginSM* PeekLoginSMDlg() const { return m_pLoginSMDlg.get(); }
    // The connection-state popup, created hidden over the main window on
    // first request; null (and nothing created) while there is no main window.
    CDlgNetTip* GetNetTipWnd();
    CDlgNetTip* PeekNetTipWnd() const { return m_pNetTip.get(); }
    // Destroys every window that exists (disclaimer, login dialog, popup)
    // and empties its pointer.
    void DestroyAll();

private:
    std::unique_ptr<CDlgLoginSM> m_pLoginSMDlg;
    std::unique_ptr<CDlgLogin> m_pLoginDlg;
    std::unique_ptr<CDlgNetTip> m_pNetTip;
};

// The holder; created on first call unless it was torn down, then null.
CLoginWindows* GetLoginWindows();
// The main frame's close: destroys the windows, deletes the holder and
// sets the destroyed flag.
void DestroyLoginWindows();
bool LoginWindowsDestroyed();
// Tests: back to the start (no holder, flag cleared, and the next login
// dialog sends the start log as at a process start).
void ResetLoginWindowsForTesting();
