/*
 * Builds the login dialog, the disclaimer window and the connection popup when they are first
 * asked for, and hands out raw pointers that stay owned by one heap-allocated holder.
 * GetLoginWindows makes that holder on demand; DestroyLoginWindows empties and deletes it and sets
 * a flag, after which GetLoginWindows returns null, so callers have to check the result.
 */
#include "login/login_windows.h"

#include "app/gui/app_services.h"
#include "login/login_dialog.h"
#include "login/login_disclaimer.h"
#include "login/net_tip_popup.h"

#include <QWindow>

namespace {
CLoginWindows* g_holder = nullptr;
bool g_destroyed = false;
}  // namespace

CLoginWindows::CLoginWindows() = default;

CLoginWindows::~CLoginWindows() { DestroyAll(); }

CDlgLogin* CLoginWindows::GetLoginDlg()
{
    if (m_pLoginDlg)
        return m_pLoginDlg.get();
    m_pLoginDlg = std::make_unique<CDlgLogin>();
    m_pLoginDlg->OnInitDialog();
    IMainFrameService* frame = GetAppServices().mainFrame;
    // Runs in the creating call alone: a dialog made before the main window exists keeps no
    // transient parent, as later calls return at the top.
    if (QWidget* main = frame ? frame->MainWindow() : nullptr) {
        // A top-level window of its own that stays above the main window.
        m_pLoginDlg->winId();
        // winId() forces the native window into being; before that windowHandle() can be null.
        main->winId();
        if (QWindow* own = m_pLoginDlg->windowHandle())
            own->setTransientParent(main->windowHandle());
    }
    return m_pLoginDlg.get();
}

CDlgLoginSM* CLoginWindows::GetLoginSMDlg()
{
    if (!m_pLoginSMDlg) {
        m_pLoginSMDlg = std::make_unique<CDlgLoginSM>();
        m_pLoginSMDlg->OnInitDialog();
    }
    return m_pLoginSMDlg.get();
}

CDlgNetTip* CLoginWindows::GetNetTipWnd()
{
    if (m_pNetTip)
        return m_pNetTip.get();
    IMainFrameService* frame = GetAppServices().mainFrame;
    QWidget* main = frame ? frame->MainWindow() : nullptr;
    if (!main)
        return nullptr;
    // The popup becomes a member after CreatePopup succeeds, so a failed attempt leaves null and
    // the next call tries again.
    auto tip = std::make_unique<CDlgNetTip>();
    if (!tip->CreatePopup(main))
        return nullptr;
    m_pNetTip = std::move(tip);
    return m_pNetTip.get();
}

void CLoginWindows::DestroyAll()
{
    if (m_pLoginSMDlg) {
        m_pLoginSMDlg->hide();
        m_pLoginSMDlg.reset();
    }
    if (m_pLoginDlg) {
        m_pLoginDlg->hide();
        m_pLoginDlg.reset();
    }
    if (m_pNetTip) {
        m_pNetTip->hide();
        m_pNetTip.reset();
    }
}

CLoginWindows* GetLoginWindows()
{
    if (!g_holder && !g_destroyed)
        g_holder = new CLoginWindows();
    return g_holder;
}

void DestroyLoginWindows()
{
    if (g_holder) {
        // g_holder is still set here, so code that runs while the windows go can still reach the
        // holder.
        g_holder->DestroyAll();
        delete g_holder;
        g_holder = nullptr;
    }
    g_destroyed = true;
}

bool LoginWindowsDestroyed() { return g_destroyed; }

void ResetLoginWindowsForTesting()
{
    // The destructor runs DestroyAll, so the windows go with the holder.
    delete g_holder;
    g_holder = nullptr;
    g_destroyed = false;
    ResetStartLogForTesting();
}
