#pragma once
// The main frame's re-login: a lost market-data link, a forced log-out or an
// activation with nothing on the screen resets the session, hides the
// workspace and its pop-ups and brings the login dialog back with a message;
// the same routines tidy pop-ups for the session hub and bring the running
// terminal up when a second one starts. UI thread only.
#include <QPointer>
#include <QString>

class CMainFrame;
class MainFrameTimers;
class QWidget;

class MainFrameRelogin {
public:
    // The result a pop-up ended by the re-login returns.
    static constexpr int kEndedByReLogin = 1013;
    // wParam of the second instance's activation.
    static constexpr int kActivateRaise = 100;

    // frame may be null (no workspace yet): the session and the login dialog are still handled.
    MainFrameRelogin(MainFrameTimers& timers, CMainFrame* frame);

    // The session reset, the workspace hidden with sizing refused, its
    // pop-ups closed and the login dialog shown with the message.
    void ShowReLoginDlg(const QString& message);
    // WM_USER+445: the module text's message, the trading module sent back
    // to its first login step, then the re-login.
    void OnNetBreakProcess(int textId);
    // WM_USER+444.
    void OnActivateInstance(int code);
    // WM_USER+446: 0 ends the foreign dialogs, 1 in full-screen mode shows
    // the floating tool bar. Always 1.
    int OnPopupControl(int code);
    // Foreign dialogs (message boxes, file dialogs) ended; the program's own left alone.
    void HideOwnPopups();
    // Every other window of the program: dialogs ended, the rest hidden.
    void HidePopupsForReLogin();

private:
    void WalkPopups(bool forReLogin);
    static void RestoreAndRaise(QWidget* window);

    MainFrameTimers& m_timers;
    QPointer<CMainFrame> m_frame;
};
