/*
 * Owns the main frame and forwards requests to it, its view, its bars and the active business
 * window. The frame is held weakly and may be missing, so most calls quietly do nothing or give a
 * neutral answer without it. Session and re-login calls must work even then: they go through
 * Timers() and Relogin(), which pick the frame's objects when it has them and a frameless pair
 * otherwise.
 */
#include "shell/main_frame_service.h"

#include "app/config/config.h"
#include "shell/ad_image_cache.h"
#include "shell/business_views.h"
#include "shell/main_frame.h"
#include "shell/main_frame_relogin.h"
#include "shell/main_frame_timers.h"
#include "shell/main_view.h"
#include "shell/mini_mode_window.h"
#include "shell/status_bar.h"
#include "shell/title_bar.h"
#include "shell/top_strip.h"
#include "ui/grid/combo_edit.h"
#include "ui/grid/grid_ctrl.h"
#include "ui/grid/in_place_edit.h"
#include "ui/grid/in_place_list.h"

#include <QCoreApplication>

MainFrameService::MainFrameService() = default;

// The weak pointer is null if the frame was already destroyed, and deleting null does nothing. The
// service's own pair goes afterwards, the re-login before the timers it refers to, because members
// are destroyed in reverse order of declaration.
MainFrameService::~MainFrameService() { delete m_frame.data(); }

// Look the object up for each call instead of keeping the reference: once the frame exists the
// answer changes from the service's own object to the frame's. The own pair is built together, on
// first need.
MainFrameTimers& MainFrameService::Timers()
{
    if (m_frame && m_frame->Timers())
        return *m_frame->Timers();
    if (!m_ownTimers) {
        m_ownTimers = std::make_unique<MainFrameTimers>();
        m_ownRelogin = std::make_unique<MainFrameRelogin>(*m_ownTimers, nullptr);
        // Goes through Relogin() and not m_ownRelogin, so a break reported by these timers after
        // the frame was made still reaches the frame's re-login.
        m_ownTimers->SetNetBreakHandler([this](int textId) { Relogin().OnNetBreakProcess(textId); });
    }
    return *m_ownTimers;
}

MainFrameRelogin& MainFrameService::Relogin()
{
    if (m_frame && m_frame->Relogin())
        return *m_frame->Relogin();
    // Called for its side effect: falling back to the own timers also creates m_ownRelogin.
    Timers();
    return *m_ownRelogin;
}

void MainFrameService::ResetData() { Timers().ResetData(); }
void MainFrameService::ConnectDataSource(int serverIndex) { Timers().ConnectDataSource(serverIndex); }
void MainFrameService::ConnectDataSourceBackup(int serverIndex) { Timers().ConnectDataSourceBackup(serverIndex); }
void MainFrameService::ResetDataSourceList() { Timers().ResetDataSourceList(); }
void MainFrameService::SetDataSourceRetry(bool retry) { Timers().SetRetry(retry); }
void MainFrameService::SetQuoteServerText(const QString& host) { Timers().SetQuoteServerText(host); }
std::vector<DataSourceServer> MainFrameService::DataSourceServers() { return Timers().Servers(); }
void MainFrameService::PostNetBreak(int textId) { Timers().PostNetBreak(textId); }

// Calling it again with a live frame succeeds without making another. m_frame is set only after
// OnCreate succeeds, so during OnCreate the service still answers as if there were no frame.
bool MainFrameService::CreateFrame()
{
    if (m_frame)
        return true;
    auto* frame = new CMainFrame;
    if (!frame->OnCreate()) {
        delete frame;
        return false;
    }
    m_frame = frame;
    return true;
}

QWidget* MainFrameService::MainWindow() { return m_frame; }

CMainFrame* MainFrameService::Frame() const { return m_frame; }

void MainFrameService::Hide()
{
    if (m_frame)
        m_frame->hide();
}

void MainFrameService::ShowMaximized()
{
    if (!m_frame)
        return;
    // A re-login leaves sizing refused, so it is allowed again before the frame is maximised.
    m_frame->SetSizingAllowed(true);
    m_frame->showMaximized();
}

void MainFrameService::Activate()
{
    if (m_frame) {
        m_frame->raise();
        m_frame->activateWindow();
    }
}

void MainFrameService::ShowReLoginDlg(const QString& message) { Relogin().ShowReLoginDlg(message); }

void MainFrameService::SetShownMarker(int shown)
{
    if (m_frame)
        m_frame->m_nShown = shown;
    // The daily clearing runs again whenever the workspace is shown.
    if (shown == 1 && m_frame && m_frame->Timers())
        m_frame->Timers()->StartDayClear();
}

int MainFrameService::DefaultModeMarker() { return m_frame ? m_frame->m_nDefaultMode : 0; }

void MainFrameService::SetFirstLoginDialogOpen(bool open)
{
    if (m_frame)
        m_frame->m_bFirstLoginDlgOpen = open;
}

void MainFrameService::RequestExit()
{
    if (m_frame) {
        // Set before close(), so the flag is already up while the frame handles the closing.
        m_frame->m_bExitApp = true;
        m_frame->close();
        return;
    }
    QCoreApplication::quit();
}

bool MainFrameService::AdvertForLogin(QString& link, QString& text, QString& imagePath)
{
    // GetAd takes the text before the link, the reverse of this method's order; both are strings,
    // so a swap would still compile.
    GetAdImageCache()->GetAd(CAdImageCache::kLoginPosition, GetConfig()->m_bDemo ? 1 : 0, text, link, imagePath);
    return !imagePath.isEmpty();
}

void MainFrameService::LoadTopStripAds()
{
    if (m_frame && m_frame->TitleBar() && m_frame->TitleBar()->TopStrip())
        m_frame->TitleBar()->TopStrip()->LoadAds();
}

bool MainFrameService::LoginEnable() { return ReadLoginEnable(); }

bool MainFrameService::IsGridControl(QObject* receiver) { return dynamic_cast<CGridCtrl*>(receiver) != nullptr; }

bool MainFrameService::IsOpenGridEditor(QObject* receiver)
{
    return dynamic_cast<CInPlaceEdit*>(receiver) || dynamic_cast<CComboEdit*>(receiver) ||
           dynamic_cast<CInPlaceList*>(receiver);
}

void MainFrameService::RestoreLastPage()
{
    if (m_frame && m_frame->MainView())
        m_frame->MainView()->RestoreLastPage();
}

// The leading :: picks the free function; without it the method would call itself without end.
void MainFrameService::ShowMiniMode(int on) { ::ShowMiniMode(on != 0); }

void MainFrameService::UpdateFrameMenu()
{
    if (m_frame && m_frame->MainView())
        m_frame->MainView()->UpdateFrameMenu();
}

void MainFrameService::ApplyColorScheme()
{
    if (m_frame)
        m_frame->ApplyColorScheme();
}

void MainFrameService::OnNewOrder()
{
    if (m_frame && m_frame->MainView())
        m_frame->MainView()->OnNewOrder();
}

// Without a tool bar it returns false and leaves bottom untouched.
bool MainFrameService::FloatingToolbarBottom(int& bottom)
{
    CFloatingToolbar* bar = m_frame ? m_frame->FloatingToolbar() : nullptr;
    if (!bar)
        return false;
    bottom = bar->BottomOnScreen();
    return true;
}

void MainFrameService::StartFloatingToolbarSlide(int speed)
{
    if (CFloatingToolbar* bar = m_frame ? m_frame->FloatingToolbar() : nullptr)
        bar->StartSlideWithSpeed(speed);
}

// The null test on window matters: with no tool bar, a null window would otherwise compare equal
// to it.
bool MainFrameService::IsFloatingToolWindow(QWidget* window)
{
    return window && m_frame && window == m_frame->FloatingToolbar();
}

void MainFrameService::SyncTimeZoneCombo(int hours)
{
    if (CQVStatusBar* bar = GetStatusBar())
        bar->SyncTimeZoneCombo(hours);
}

void MainFrameService::LoadLayoutList()
{
    if (m_frame && m_frame->MainView())
        m_frame->MainView()->LoadLayoutList();
}

QObject* MainFrameService::ActiveBusinessWindow() { return ActiveBusinessWnd(); }

// No active window counts as the Empty type.
int MainFrameService::ActiveBusinessType()
{
    IBusinessWnd* active = ActiveBusinessWnd();
    return active ? active->GetType() : BusinessWindowType::Empty;
}

void MainFrameService::SwitchChartToFullTickList()
{
    constexpr int kFullTickListMode = 4;
    // The cast gives null both for no active window and for one that is not a chart, and then
    // nothing is switched.
    if (auto* chart = dynamic_cast<IChartViewWnd*>(ActiveBusinessWnd()); chart && chart->Mode() != kFullTickListMode)
        chart->SwitchMode(kFullTickListMode);
}

bool MainFrameService::KeyStaysInActiveView(QObject* receiver)
{
    IBusinessWnd* active = ActiveBusinessWnd();
    return active && active->KeepsKey(receiver);
}
