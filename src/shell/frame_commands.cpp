/*
 * Fills a command table that maps ids to small handlers, some with a second callback that reports
 * whether the menu item is checked or enabled. The handlers keep little state of their own: they
 * pass the work to the dialogs, the shell calls, the main view or the frame, which holds the
 * full-screen flag, the style command and the bars. Where a command changes something a menu
 * shows, its handler also updates that menu. Several ids often share one handler, so the same
 * action can be reached from different menus and bars.
 */
#include "shell/frame_commands.h"

#include "app/config/client_config.h"
#include "app/config/config.h"
#include "app/config/user_accounts.h"
#include "app/config/user_usage_habit.h"
#include "app/gui/keyboard_dispatch.h"
#include "app/gui/morante_app.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "app/stats/stats_events.h"
#include "platform/app_paths.h"
#include "platform/command_ids.h"
#include "platform/profile_ini.h"
#include "shell/business_views.h"
#include "shell/business_wnd.h"
#include "shell/command_router.h"
#include "shell/main_frame.h"
#include "shell/main_view.h"
#include "shell/shell_command_calls.h"
#include "shell/shell_dialogs.h"
#include "shell/skin_manager.h"
#include "shell/tool_bar.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStatusBar>
#include <QToolBar>

namespace {

// Fetched anew for each command and not captured in the table, so a handler uses whichever object
// is set when it runs.
IShellCommandCalls* Calls() { return GetShellCommandCalls(); }

bool IsGuestLogin()
{
    // Without an application object the login counts as not a guest.
    const CMoranteApp* app = GetMoranteApp();
    return app && app->m_bGuestLogin != 0;
}

}  // namespace

// The lambdas keep this object and the frame by pointer, so both must outlive any use of the
// table.
void FrameCommands::Register(CommandTable& table)
{
    QWidget* owner = &m_frame;
    table.AddRange(32860, 32862, [this](int id) { OnLanguage(id); });
    table.Add(32932, [owner](int) { GetShellDialogs()->RunDisclaimerPage(owner); });
    table.Add(platform::cmd::SystemSettings, [owner](int) { GetShellDialogs()->RunSystemSettings(owner); });
    for (int id : {33773, 51062})
        table.Add(id, [](int) { GetShellDialogs()->RunSystemSettings(nullptr); });
    table.Add(32936, [this](int) { OnHotKeys(); });
    table.Add(32965, [this](int) { OnHelpDocument(); });
    table.Add(32967, [owner](int) { GetShellDialogs()->RunProductTable(owner, -1); });
    for (int id : {32968, 33690, 51052})
        table.Add(id, [](int) {});
    table.Add(CQVToolBar::kOverflowId, [this](int) {
        if (CQVToolBar* bar = GetToolBar())
            bar->ShowOverflowMenu(&m_frame);
    });
    table.Add(32978, [](int) {
        // Showing the quote list is the active pane's work, so the command is posted on to it;
        // with no active pane nothing happens.
        if (IBusinessWnd* active = ActiveBusinessWnd())
            platform::PostWindowMessage(active, appmsg::WM_COMMAND, platform::WPARAM(platform::cmd::QuoteList));
    });
    table.AddRange(33211, 33220, [this](int id) { OnColorSchemeCommand(id); });
    // A bar's item is checked while the bar shows; full-screen mode keeps
    // the tool bar hidden.
    table.Add(33221, [this](int id) { OnToggleBar(id); }, [this](int, CommandState& state) {
        state.checked = m_frame.ToolBarPlaceholder() && !m_frame.ToolBarPlaceholder()->isHidden();
        state.enabled = !m_frame.m_bFullScreen;
    });
    table.Add(platform::cmd::FullScreen, [this](int) { m_frame.OnFullScreen(); },
              [this](int, CommandState& state) { state.checked = m_frame.m_bFullScreen; });
    table.Add(kCmdUploadLogs, [this](int) { m_frame.UploadLogs(); });
    table.Add(33222, [this](int id) { OnToggleBar(id); }, [this](int, CommandState& state) {
        state.checked = m_frame.StatusBarPlaceholder() && !m_frame.StatusBarPlaceholder()->isHidden();
    });
    for (int id : {33265, 33266, 33333, 51061})
        table.Add(id, [this](int id) { OnFormulaManager(id); });
    table.Add(33424, [this](int) { OnWebLink(kLinkNewsComment); });
    table.Add(33428, [this](int) { OnWebLink(kLinkOnlineService); });
    table.Add(33753, [this](int) { OnWebLink(kLinkOnlineService); });
    table.Add(33765, [this](int) { OnWebLink(kLinkQQService); });
    table.Add(33752, [this](int) { OnWebLink(kLinkCommonQuestion); });
    table.Add(33778, [this](int) { OnWebLink(kLinkLiveRoom); });
    table.Add(51058, [this](int) { OnWebLink(kLinkLiveRoom); });
    table.Add(33429, [](int) { Calls()->ShowInfoPage(4); });
    // OnStyle stores the chosen id in the frame, and this state callback compares against it, so
    // at most one style is checked.
    table.AddRange(CSkinManager::kStyleFirst, CSkinManager::kStyleLast, [this](int id) { OnStyle(id); },
                   [this](int id, CommandState& state) { state.checked = m_frame.m_nStyleCommand == id; });
    table.Add(platform::cmd::Calculator, [this](int) { OnCalculator(); });
    for (int id : {33712, 51056})
        table.Add(id, [this](int) { OpenAccountPage(QStringLiteral("存款")); });
    table.Add(33738, [owner](int) { GetShellDialogs()->RunServerSpeedTest(owner); });
    table.Add(33774, [this](int) { OnRefreshData(); });
    for (int id : {33780, 51063})
        table.Add(id, [this](int) { OpenAccountPage(QStringLiteral("客户中心")); });
    table.Add(platform::cmd::NewOrder, [this](int) {
        if (CMainView* view = m_frame.MainView())
            view->OnNewOrder();
    });
    table.Add(51053, [this](int) { OnAccountHome(); });
    table.Add(51054, [](int) { Calls()->DockTradePanel(); });
    table.Add(51055, [this](int) { OnTradeReport(); });
    table.Add(kCmdSwapReport, [](int) { Calls()->ShowSwapReport(); });
    table.Add(51060, [](int) {
        // Asked at each press and not at registration, so a change of the setting takes effect at
        // once.
        if (Calls()->MessageCenterEnabled())
            GetShellDialogs()->ShowMessageCenter();
    });
    table.Add(51064, [this](int) { OnRegister(); });
    table.Add(51066, [this](int) { OpenAccountPage(QStringLiteral("推荐好友")); });
    table.Add(57665, [this](int) { OnExit(); });

    // Split commands need no quote list; the close command a pane below the page's root.
    table.Add(32935, {}, [](int, CommandState& state) {
        IBusinessWnd* active = ActiveBusinessWnd();
        state.enabled = !active || active->GetType() == BusinessWindowType::QuoteList;
    });
}

void FrameCommands::OnLanguage(int id)
{
    // The ids run in the order of the language numbers: 32860 is language 0 and 32862 is language
    // 2.
    const int language = id - 32860;
    CLangPublic* lang = GetLangPublic();
    if (language == lang->GetLanguage())
        return;
    // The next start reads it back.
    if (lang->SetLanguage(language))
        platform::WriteProfileInt(QStringLiteral("INFO"), QStringLiteral("nLang"), lang->GetLanguage(), UserIniPath());
}

void FrameCommands::OnHotKeys()
{
    GetShellDialogs()->RunHotKeys(&m_frame);
    // Done after the dialog returns, so the menu texts show the keys as the user left them.
    if (CMainView* view = m_frame.MainView()) {
        view->Menu().UpdateMenuHotKeys(*view->Menu().Menu());
        view->UpdateFrameMenu();
    }
}

void FrameCommands::OnHelpDocument()
{
    const QString name = GetClientConfig()->GetConfigString(10);
    Calls()->OpenLink(platform::InstallPath(name));
}

void FrameCommands::OnColorSchemeCommand(int id)
{
    // Only the two schemes exist; the rest of the range has no meaning.
    // The user's theme, which the next login applies again.
    if (id == 33211 || id == 33212) {
        // 33211 stores theme 0 and 33212 theme 1. It is stored before ApplyColorScheme, which is
        // given no argument.
        GetUserUsageHabit()->m_nTheme = id - 33211;
        m_frame.ApplyColorScheme();
        return;
    }
    WriteLogText(1, QStringLiteral("colour scheme command %1 ignored").arg(id));
}

void FrameCommands::OnToggleBar(int id)
{
    // The menu item is disabled in full-screen mode, but the command can also come without the
    // menu, so it is checked here again.
    if (id == 33221 && m_frame.m_bFullScreen)
        return;
    QWidget* bar = id == 33221 ? static_cast<QWidget*>(m_frame.ToolBarPlaceholder())
                               : static_cast<QWidget*>(m_frame.StatusBarPlaceholder());
    if (!bar)
        return;
    // isHidden tells the bar's own setting. isVisible would also be false while the frame itself
    // is not shown, and the toggle would then go the wrong way.
    const bool visible = !bar->isHidden();
    if (CMainView* view = m_frame.MainView()) {
        // The tool bar's item is at position 1 of the view menu and the status bar's at 2. The bar
        // has not been switched yet, so the new check mark is the opposite of visible.
        if (CPopupMenu* popup = view->Menu().ViewMenu())
            popup->CheckAt(id == 33221 ? 1 : 2, !visible);
        view->UpdateFrameMenu();
    }
    bar->setVisible(!visible);
}

void FrameCommands::OnFormulaManager(int id)
{
    // Stays empty for the other ids, which open the manager without a title of their own.
    QString title;
    if (id == 33265)
        title = LoadLangString(IShellDialogs::kTextAddFavouriteIndicators);
    else if (id == 33266)
        title = LoadLangString(IShellDialogs::kTextRemoveFavouriteIndicators);
    GetShellDialogs()->RunFormulaManager(&m_frame, title);
    // The formulas may have changed: a K-line chart rebuilds its menus.
    IBusinessWnd* active = ActiveBusinessWnd();
    CMainView* view = m_frame.MainView();
    if (!view || !active || active->GetType() != BusinessWindowType::ChartView)
        return;
    // The remembered chart mode is cleared before the same pane is activated again, so the
    // activation does not find the old mode there.
    view->Menu().ShiftMenuPositions();
    view->m_nLastChartMode = -1;
    IBusinessWnd::Activate(active);
}

// Opens the link as configured. Unlike OnWebLink it neither tests for an empty live-room link nor
// reports an event.
void FrameCommands::OpenWebLink(int n) { Calls()->OpenLink(GetClientConfig()->GetWebUrl(n)); }

void FrameCommands::OnWebLink(int n)
{
    const QString link = GetClientConfig()->GetWebUrl(n);
    // Only the live room is dropped when it has no link; the others go to OpenLink even when
    // empty.
    if (n == kLinkLiveRoom && link.isEmpty())
        return;
    Calls()->OpenLink(link);
    if (n == kLinkOnlineService)
        Calls()->ReportEvent(QStringLiteral("Advisory"), QStringLiteral("Begin"),
                             QString::fromLatin1(stats::kValueLiveChat), QString());
    else if (n == kLinkQQService)
        Calls()->ReportEvent(QStringLiteral("Advisory"), QStringLiteral("Begin"),
                             QString::fromLatin1(stats::kValueQQ), QString());
}

// The caption is a fixed string and not a language text: it is all that names the page to
// OpenAccountMenuLink, so it must not be translated.
void FrameCommands::OpenAccountPage(const QString& caption) { Calls()->OpenAccountMenuLink(caption); }

void FrameCommands::OnStyle(int id)
{
    if (CMainView* view = m_frame.MainView()) {
        if (CPopupMenu* popup = view->Menu().ViewMenu()) {
            // The old mark has to go before m_nStyleCommand is overwritten below, or its id would
            // be lost; 0 means no style was chosen yet. Choosing the current style again clears
            // and sets the same mark.
            if (m_frame.m_nStyleCommand != 0)
                popup->CheckCommand(m_frame.m_nStyleCommand, false);
            popup->CheckCommand(id, true);
        }
    }
    m_frame.m_nStyleCommand = id;
    if (CMainView* view = m_frame.MainView())
        view->UpdateFrameMenu();
    // The style is loaded before the refresh, so that the frame redraws with the new skin.
    GetSkinManager()->LoadStyle(id);
    m_frame.RefreshSkin();
}

bool FrameCommands::OnCalculator()
{
    const CClientConfig* config = GetClientConfig();
    // Language 0 reads the key "calculator", any other language "calculatorw".
    const bool simplified = GetLangPublic()->GetLanguage() == 0;
    const QString name = config->ReadString(QStringLiteral("CONFIGVALUE"),
                                            simplified ? QStringLiteral("calculator") : QStringLiteral("calculatorw"))
                             .trimmed();
    if (name.isEmpty()) {
        WriteLogText(1, QStringLiteral("calculator: none configured"));
        return false;
    }
    // Only a program of the installation folder itself, started without a shell.
    const QFileInfo program(QDir(platform::InstallPath(QString())), name);
    // A bare file name is required. QFileInfo ignores the folder when the name is absolute, and
    // "sub/calc.exe" or "../calc.exe" would lead out of the folder itself, so any slash or
    // backslash is refused.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || !program.isFile()) {
        WriteLogText(1, QStringLiteral("calculator: no program %1 in the installation").arg(name));
        return false;
    }
    // The path is passed as the program with an empty argument list, so spaces in it do not split
    // it. The process keeps running after this program ends.
    const bool started = QProcess::startDetached(program.absoluteFilePath(), {});
    if (!started)
        WriteLogText(1, QStringLiteral("calculator: %1 did not start").arg(program.absoluteFilePath()));
    return started;
}

void FrameCommands::OnRefreshData()
{
    CMainView* view = m_frame.MainView();
    if (!view)
        return;
    for (const QPointer<IBusinessWnd>& pane : view->Layout().RegisteredPanes())
        if (pane)
            pane->CanRefresh();
}

void FrameCommands::OnAccountHome()
{
    // A demo account has no account pages to go to here and gets the registration link instead.
    if (GetConfig()->m_bDemo)
        OpenWebLink(kLinkRegReal);
    else
        OpenAccountPage(QStringLiteral("首页"));
}

void FrameCommands::OnTradeReport()
{
    // Both are refused: a demo account, and a guest login whatever the demo setting says.
    if (GetConfig()->m_bDemo || IsGuestLogin())
        return;
    GetShellDialogs()->ShowTradeReport(0);
}

void FrameCommands::OnRegister()
{
    // A guest is sent to the registration link; any other login registers through the shell calls.
    if (IsGuestLogin())
        OpenWebLink(kLinkRegReal);
    else
        Calls()->RegisterRealAccount();
}

void FrameCommands::OnExit()
{
    // Set before close(), which delivers the close event before it returns, so the frame's handler
    // already sees the flag.
    m_frame.m_bExitApp = true;
    m_frame.close();
}
