// The frame's full-screen mode: the frame maximised over the whole screen
// and kept on top, without its title bar and tool bar, with the floating
// tool bar at the top edge; leaving restores the saved geometry and state.
#include "app/config_blobs/config_store.h"
#include "shell/floating_toolbar.h"
#include "shell/full_screen_hint.h"
#include "shell/main_frame.h"
#include "shell/main_view.h"
#include "shell/title_bar.h"

#include <QScreen>
#include <QToolBar>

namespace {
constexpr int kCmdToolBar = 33221, kCmdFullScreen = 33226;
}  // namespace

CFloatingToolbar* CMainFrame::FloatingToolbar() const { return m_view ? m_view->FloatingToolbar() : nullptr; }

void CMainFrame::OnFullScreen()
{
    if (m_bFullScreen)
        LeaveFullScreen();
    else
        EnterFullScreen();
}

void CMainFrame::EnterFullScreen()
{
    if (CFullScreenTishi::ShouldShow(GetConfigStore())) {
        int answer = 0;
        if (m_runHint) {
            answer = m_runHint(this);
        } else {
            CFullScreenTishi hint(this);
            answer = hint.DoModal();
        }
        if (answer != 1)
            return;
    }
    m_bFullScreen = true;
    m_savedGeometry = saveGeometry();
    m_savedState = windowState();
    m_bToolBarWasShown = m_toolBar && !m_toolBar->isHidden();

    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (m_titleBar)
        m_titleBar->hide();
    if (m_toolBar)
        m_toolBar->hide();
    showMaximized();
    FitToMonitor(true);

    if (CFloatingToolbar* bar = FloatingToolbar()) {
        const QRect whole = MonitorRect(true);
        bar->CentreOver(geometry());
        bar->move(bar->x(), whole.top());
        bar->show();
        bar->raise();
        // Up out of view at once, 5 pixels left to reach with the mouse.
        bar->StartSlide(false);
    }
    UpdateFullScreenMenu();
}

void CMainFrame::LeaveFullScreen()
{
    if (!m_bFullScreen)
        return;
    m_bFullScreen = false;
    if (CFloatingToolbar* bar = FloatingToolbar()) {
        bar->StartSlideWithSpeed(0);
        bar->hide();
    }
    // The re-login refuses sizing before it leaves the mode: this change is
    // the program's own.
    const bool sizing = m_bSizingAllowed;
    m_bSizingAllowed = true;
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    if (m_titleBar)
        m_titleBar->show();
    if (m_toolBar)
        m_toolBar->setVisible(m_bToolBarWasShown);
    restoreGeometry(m_savedGeometry);
    if (m_savedState & Qt::WindowMaximized) {
        // Over the work area, then maximised: a move after the maximise
        // would end it on some platforms.
        FitToMonitor(false);
        showMaximized();
    } else {
        showNormal();
    }
    m_lastState = windowState();
    m_bSizingAllowed = sizing;
    UpdateFullScreenMenu();
}

void CMainFrame::ShowFloatingToolBar()
{
    CFloatingToolbar* bar = FloatingToolbar();
    if (!m_bFullScreen || !bar)
        return;
    bar->show();
    bar->raise();
    bar->StartSlide(false);
}

void CMainFrame::CentreFloatingToolbar()
{
    if (CFloatingToolbar* bar = FloatingToolbar(); bar && bar->isVisible())
        bar->CentreOver(geometry());
}

void CMainFrame::UpdateFullScreenMenu()
{
    if (!m_view)
        return;
    if (CPopupMenu* popup = m_view->Menu().ViewMenu()) {
        popup->CheckCommand(kCmdToolBar, !m_bFullScreen && m_toolBar && !m_toolBar->isHidden());
        popup->EnableCommand(kCmdToolBar, !m_bFullScreen);
        popup->CheckCommand(kCmdFullScreen, m_bFullScreen);
    }
    m_view->UpdateFrameMenu();
}
