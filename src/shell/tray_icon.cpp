/*
 * Keeps the notification-area icon and turns clicks on it into actions on the frame. InitTray
 * makes the icon; a plain click goes to RestoreFromTray, a context click builds or reuses the menu
 * and pops it up at the cursor. A menu choice is queued and reaches OnTrayCommand once the menu's
 * own signal has returned. Which window comes back depends on the workspace, mini-mode and tray
 * states that IFrameCloseCalls reports.
 */
#include "shell/tray_icon.h"

#include "app/config/client_config.h"
#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "app/gui/keyboard_dispatch.h"
#include "libs/langtext/text_res.h"
#include "platform/app_paths.h"
#include "platform/window_message.h"
#include "shell/main_frame.h"
#include "shell/main_frame_close.h"
#include "shell/png_menu.h"
#include "shell/shell_command_calls.h"

#include <QCursor>
#include <QSystemTrayIcon>

namespace {
constexpr int kTrayTipText = 3;
constexpr int kTrayTextMainWindow = 90520, kTrayTextClientCentre = 90521, kTrayTextExit = 90522;
constexpr int kTrayTextDeposit = 7072;  // the text library's
}  // namespace

CMainFrameTray::CMainFrameTray(CMainFrame& frame) : m_frame(frame) {}

// Defined here, where CPngMenu is complete: the unique_ptr cannot delete a type the header only
// forward-declares.
CMainFrameTray::~CMainFrameTray() = default;

void CMainFrameTray::InitTray()
{
    // A second call keeps the icon and its connection, so one click does not run the handler
    // twice.
    if (!m_icon) {
        m_icon = new QSystemTrayIcon(m_frame.windowIcon(), this);
        connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger)
                RestoreFromTray();
            else if (reason == QSystemTrayIcon::Context)
                ShowMenuAtCursor();
        });
    }
    OnLanguageChanged();
    if (GetFrameCloseCalls()->SystemTrayAvailable())
        m_icon->show();
    WriteLog(1, "cmainframe inittray ...");
    WriteLog(1, "cmainframe inittraydata ...");
}

void CMainFrameTray::OnLanguageChanged()
{
    if (m_icon)
        m_icon->setToolTip(GetClientConfig()->GetText(kTrayTipText));
}

bool CMainFrameTray::IconShown() const { return m_icon && m_icon->isVisible(); }

void CMainFrameTray::Remove()
{
    if (m_icon)
        m_icon->hide();
}

void CMainFrameTray::DestroyMenu() { m_menu.reset(); }

// The menu is cached with the account kind and language it was built for, and a change of either
// discards it. The result stays owned by this object and is valid only until the next DestroyMenu
// or rebuild.
CPngMenu* CMainFrameTray::BuildTrayMenu()
{
    const bool demo = GetConfig()->m_bDemo != 0;
    const int language = GetLangPublic()->GetLanguage();
    if (m_menu && (m_menuDemo != demo || m_menuLanguage != language))
        DestroyMenu();
    if (m_menu)
        return m_menu.get();
    m_menu = std::make_unique<CPngMenu>();
    m_menu->setObjectName(QStringLiteral("trayMenu"));
    m_menuDemo = demo;
    m_menuLanguage = language;
    struct Row {
        int command;
        QString text;
        const char* icon;
        bool realOnly;
    };
    const Row rows[] = {
        {kCmdMainWindow, LoadLangString(kTrayTextMainWindow), "Img/main_icon.png", false},
        {kCmdClientCentre, LoadLangString(kTrayTextClientCentre), "Img/contact_icon.png", true},
        {kCmdDeposit, CTextRes::GetInstance()->LoadStringW(kTrayTextDeposit), "Img/deposit_icon.png", true},
        {kCmdExit, LoadLangString(kTrayTextExit), "Img/exit_icon.png", false},
    };
    for (const Row& row : rows) {
        if (row.realOnly && demo)
            continue;
        // Counting the items already added leaves no gaps for skipped rows: exit lands at position
        // 3 on a real account and at 1 on a demo one.
        const int position = m_menu->ItemCount();
        if (!m_menu->AppendItem(position, CPngMenu::MF_BYPOSITION, row.command, row.text))
            continue;
        m_menu->Item(position)->icon = QImage(platform::InstallPath(QString::fromLatin1(row.icon)));
    }
    connect(m_menu.get(), &QMenu::triggered, this, [this](QAction* action) {
        // The id is read now, as the action may be gone with its menu by the time the queued call
        // runs.
        const int id = CPngMenu::CommandOf(action);
        // The menu may go with the command: handle it after the menu closed.
        QMetaObject::invokeMethod(this, [this, id] { OnTrayCommand(id); }, Qt::QueuedConnection);
    });
    return m_menu.get();
}

void CMainFrameTray::ShowMenuAtCursor()
{
    CPngMenu* menu = BuildTrayMenu();
    m_frame.activateWindow();
    // popup returns at once, so the menu has to live on in m_menu.
    menu->popup(QCursor::pos());
}

void CMainFrameTray::RestoreFromTray()
{
    IFrameCloseCalls* calls = GetFrameCloseCalls();
    if (m_frame.m_bFirstLoginDlgOpen)
        return;
    if (!calls->WorkspaceShown()) {
        if (!calls->LoginDisclaimerVisible())
            calls->ShowLoginDialog();
        return;
    }
    if (m_frame.isMinimized()) {
        if (calls->MiniModeActive() && calls->HasMiniModeWindow()) {
            calls->ShowMiniMode();
            return;
        }
        // Only the minimised bit is cleared, so a frame that was maximised before comes back
        // maximised.
        m_frame.setWindowState(m_frame.windowState() & ~Qt::WindowMinimized);
        m_frame.show();
        m_frame.raise();
        m_frame.activateWindow();
        return;
    }
    if (m_frame.isVisible())
        return;
    if (calls->MiniModeActive() && calls->HubWindowVisible())
        return;
    // A hidden frame, or the mini-mode window in its place, returns only in tray mode and only if
    // a mini-mode window exists.
    if (!calls->TrayMode() || !calls->HasMiniModeWindow())
        return;
    if (calls->MiniModeActive())
        calls->ShowMiniMode();
    else
        m_frame.show();
}

void CMainFrameTray::OnTrayCommand(int id)
{
    IShellCommandCalls* shell = GetShellCommandCalls();
    switch (id) {
    case kCmdMainWindow: RestoreFromTray(); break;
    case kCmdClientCentre:
        if (shell->HubExists())
            shell->OpenAccountMenuLink(QStringLiteral("客户中心"));
        break;
    case kCmdDeposit:
        if (shell->HubExists())
            shell->OpenAccountMenuLink(QStringLiteral("存款"));
        break;
    case kCmdExit:
        DestroyMenu();
        // Set before the close message is posted, so it is already in place when the frame handles
        // WM_CLOSE.
        m_frame.m_bExitApp = true;
        platform::PostWindowMessage(&m_frame, appmsg::WM_CLOSE);
        break;
    default: break;
    }
}
