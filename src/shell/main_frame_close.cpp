/*
 * Decides whether closing the workspace hides it, returns to the login or ends the program, and
 * carries out the ending. OnClose weighs m_bExitApp, the mini mode and the tray setting, and hands
 * over to RunExitSequence when nothing holds the close back. The event filter sets m_bExitApp when
 * the application is asked to quit. Other subsystems are reached through GetFrameCloseCalls, whose
 * default methods forward to the application's services and mostly do nothing or answer false when
 * a service is absent.
 */
#include "shell/main_frame_close.h"

#include "app/config/config.h"
#include "app/gui/app_services.h"
#include "app/gui/morante_app.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "data/market_data_interface.h"
#include "data/market_stores.h"
#include "shell/exit_dialog.h"
#include "shell/main_frame.h"
#include "shell/main_view.h"
#include "shell/tray_icon.h"
#include "trade/hub/trading_module.h"

#include <QApplication>
#include <QSystemTrayIcon>

namespace {
constexpr int kTextLatestPageOrdinal = 4135;
// Not owned: an object set here must outlive its use, or be replaced by null, which brings the
// default back.
IFrameCloseCalls* g_frameCloseCalls = nullptr;
std::function<void()> g_loginWindowsTeardown;
}  // namespace

bool IFrameCloseCalls::WorkspaceShown()
{
    const CMoranteApp* app = GetMoranteApp();
    return app && app->m_bMainFrameShown != 0;
}

bool IFrameCloseCalls::HubExists() { return TradingModule().hub != nullptr; }

bool IFrameCloseCalls::MiniModeActive()
{
    ITradeHubService* hub = GetAppServices().tradeHub;
    return hub && hub->IsMiniMode();
}

bool IFrameCloseCalls::HasMiniModeWindow()
{
    ITradeHubService* hub = GetAppServices().tradeHub;
    return hub && hub->HasMiniModeWindow();
}

void IFrameCloseCalls::ShowMiniMode()
{
    if (IMainFrameService* frame = GetAppServices().mainFrame)
        frame->ShowMiniMode(1);
}

void IFrameCloseCalls::HideMiniModeWindow()
{
    if (IMiniModeWindow* mini = GetMiniModeWindow())
        mini->SetShown(false);
}

// The hub is no window of its own here.
QWidget* IFrameCloseCalls::HubWindow() { return nullptr; }

bool IFrameCloseCalls::HubWindowVisible() { return TradingModule().hub && TradeModuleUi().StatusBoxVisible(); }

void IFrameCloseCalls::HideHubWindow()
{
    if (TradingModule().hub)
        TradeModuleUi().HideStatusBox();
}

// Logging out resets the hub's session state.
void IFrameCloseCalls::StopTradeSession() { ::StopTradeSession(); }

void IFrameCloseCalls::InformExit()
{
    if (CDataInterface* data = GetDataInterface())
        data->InformExit();
}

void IFrameCloseCalls::RestoreLoginDialog()
{
    if (ILoginDialogService* login = GetAppServices().login)
        login->RestoreAfterCancelledLogin();
}

bool IFrameCloseCalls::LoginDisclaimerVisible()
{
    ILoginDialogService* login = GetAppServices().login;
    return login && login->DisclaimerVisible();
}

void IFrameCloseCalls::ShowLoginDialog()
{
    ILoginDialogService* login = GetAppServices().login;
    if (QWidget* dialog = login ? login->Window() : nullptr) {
        dialog->showNormal();
        dialog->raise();
    }
}

bool IFrameCloseCalls::TrayMode() { return CConfig::GetTrayMode(); }

bool IFrameCloseCalls::SystemTrayAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

int IFrameCloseCalls::AskExit(QWidget* owner)
{
    CExitMarket dialog(owner);
    return dialog.DoModal();
}

// The ordinal is looked up by a language text, while the page is stored under LatestPageName. The
// log line is written whether or not the save succeeded.
bool IFrameCloseCalls::SaveLatestPage(CMainView* view)
{
    // One upsert: a failed save keeps the page stored before.
    const int ordinal = view->GetLayoutOrdinal(LoadLangString(kTextLatestPageOrdinal));
    int size = 0;
    const bool saved = view->SaveLayout(CMainView::LatestPageName(), ordinal, 0, size) != 0;
    WriteLog(1, "MainFrm: OnClose. BlobInfo");
    return saved;
}

void IFrameCloseCalls::SaveLayoutList(CMainView* view) { view->SaveLayoutList(); }

void IFrameCloseCalls::ClearData()
{
    if (CData* data = GetData())
        data->Clear();
}

void IFrameCloseCalls::DestroyTradingModule()
{
    // The :: picks the free function; without it the method would call itself.
    if (TradingModule().hub)
        ::DestroyTradingModule();
}

void IFrameCloseCalls::SaveUserConfig()
{
    if (CConfig* config = GetConfig())
        config->SaveUserConfig();
}

void IFrameCloseCalls::DestroyLoginWindows()
{
    if (g_loginWindowsTeardown)
        g_loginWindowsTeardown();
}

void IFrameCloseCalls::Quit() { QCoreApplication::quit(); }

// The pointer is read on each call, so a replacement takes effect at once; the default object is
// built on the first call and lives until the process ends.
IFrameCloseCalls* GetFrameCloseCalls()
{
    static IFrameCloseCalls defaults;
    return g_frameCloseCalls ? g_frameCloseCalls : &defaults;
}

void SetFrameCloseCalls(IFrameCloseCalls* calls) { g_frameCloseCalls = calls; }

void SetLoginWindowsTeardown(std::function<void()> teardown) { g_loginWindowsTeardown = std::move(teardown); }

MainFrameClose::MainFrameClose(CMainFrame& frame, CMainFrameTray* tray) : m_frame(frame), m_tray(tray)
{
    if (qApp)
        qApp->installEventFilter(this);
}

MainFrameClose::~MainFrameClose()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

// Only marks the exit and returns false, so the quit event still reaches the application. With
// m_bExitApp set, OnClose passes over the login, tray and question branches and goes straight to
// the exit sequence.
bool MainFrameClose::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == qApp && event->type() == QEvent::Quit)
        m_frame.m_bExitApp = true;
    return false;
}

bool MainFrameClose::OnClose()
{
    // A close arriving after the exit sequence has begun is let through without a second question.
    if (m_exited)
        return true;
    IFrameCloseCalls* calls = GetFrameCloseCalls();
    // During a login: back to the login window, nothing closes.
    if (!calls->WorkspaceShown() && !m_frame.m_bExitApp && calls->HubExists()) {
        calls->HideHubWindow();
        m_frame.hide();
        calls->StopTradeSession();
        calls->InformExit();
        calls->RestoreLoginDialog();
        return false;
    }
    // In mini mode the frame itself may be hidden, so visibility alone would let such a close exit
    // unasked. A hidden frame without mini mode does go straight to the exit sequence.
    const bool mini = calls->MiniModeActive();
    if ((m_frame.isVisible() || mini) && !m_frame.m_bExitApp) {
        if (calls->TrayMode()) {
            // Without a tray to come back from, the workspace stays on the task bar.
            if (calls->SystemTrayAvailable())
                m_frame.hide();
            else
                m_frame.showMinimized();
            calls->HideMiniModeWindow();
            GetState()->m_nMiniModeShown = 0;
            GetState()->m_nMainWindowShown = 0;
            return false;
        }
        // The default HubWindow gives null, so in mini mode the question has no owner window.
        QWidget* owner = mini ? calls->HubWindow() : &m_frame;
        if (calls->AskExit(owner) != 1)
            return false;
    }
    RunExitSequence();
    return true;
}

void MainFrameClose::RunExitSequence()
{
    if (m_exited)
        return;
    // Set before any work, so a close or a second call that comes in during the steps below finds
    // the sequence already taken.
    m_exited = true;
    IFrameCloseCalls* calls = GetFrameCloseCalls();
    if (m_tray)
        m_tray->Remove();
    calls->InformExit();
    GetState()->m_bDataEnabled = 0;
    // The layouts are saved before ClearData empties the stores. A workspace that was never shown
    // is skipped, or its page would replace the latest page stored earlier.
    if (CMainView* view = m_frame.MainView(); view && calls->WorkspaceShown()) {
        calls->SaveLatestPage(view);
        calls->SaveLayoutList(view);
    }
    calls->ClearData();
    if (calls->HubExists())
        calls->DestroyTradingModule();
    // After the module is gone: its last panel state is in the habits by then.
    calls->SaveUserConfig();
    calls->DestroyLoginWindows();
    calls->Quit();
}
