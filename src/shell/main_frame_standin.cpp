/*
 * A bare window showing one centred note, and the service that creates and drives it. The window
 * runs two timers of its own, for posting changed markets and for the daily clearing, and answers
 * activation and close messages. An activation raises a visible window if it can, and otherwise
 * goes through the registered main-frame service to bring up the login dialog.
 */
#include "shell/main_frame_standin.h"

#include "app/gui/keyboard_dispatch.h"
#include "app/gui/morante_app.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "ui/grid/combo_edit.h"
#include "data/market_stores.h"
#include "data/server_clock.h"
#include "ui/grid/grid_ctrl.h"
#include "ui/grid/in_place_edit.h"
#include "ui/grid/in_place_list.h"

#include <QLabel>

MainFrameStandIn::MainFrameStandIn()
{
    setObjectName(QStringLiteral("mainFrameStandIn"));
    m_note = new QLabel(LoadLangString(90103), this);
    m_note->setAlignment(Qt::AlignCenter);
    setCentralWidget(m_note);
    setWindowTitle(LoadLangString(90105));
    resize(800, 600);
    // Once a minute for the clearing, twice a second for the quotes.
    m_timers.Set(kTimerDayClear, 60 * 1000);
    m_timers.Set(kTimerPostQuotes, 500);
}

void MainFrameStandIn::OnTimer(int id)
{
    if (id == kTimerPostQuotes) {
        GetData()->MarketData().PostChangedMarkets();
    } else if (id == kTimerDayClear) {
        const uint32_t now = GetMarketTimeNow();
        // Seconds of the day turned into minutes: 04:05:30 is 14730 seconds, and 14730 / 60 = 245
        // = 4 * 60 + 5. The match lasts one minute, the same as the timer's period, so a steady
        // timer hits it about once a day. A time of 0 is skipped.
        if (now != 0 && now % 86400 / 60 == 4 * 60 + 5)
            GetData()->ClearDetailByKind(4);
    }
}

platform::LRESULT MainFrameStandIn::OnWindowMessage(const platform::WindowMessage& m)
{
    if (m.message == platform::msg::Activate && m.wParam == platform::msg::ActivateRaise)
        OnActivate();
    else if (m.message == appmsg::WM_CLOSE)
        close();
    return 0;
}

// After a login this window is raised, restored first if minimised. Before it, the first visible
// one of this window and the login dialog is raised, and with neither visible the re-login is
// asked for.
void MainFrameStandIn::OnActivate()
{
    ++m_activations;
    WriteLogText(1, QStringLiteral("recv active [%1]...m_bExitApp=0").arg(g_strWndClassName));
    CMoranteApp* app = GetMoranteApp();
    if (app && app->m_bLoggedIn) {
        if (isMinimized())
            showNormal();
        raise();
        activateWindow();
        WriteLog(1, "recv active end...");
        return;
    }
    ILoginDialogService* login = GetAppServices().login;
    QWidget* loginWindow = login ? login->GetLoginDlg(this) : nullptr;
    // The cast gives both list entries one type, which the braced list needs; the login entry may
    // be null.
    for (QWidget* w : {static_cast<QWidget*>(this), loginWindow}) {
        if (w && w->isVisible()) {
            w->raise();
            w->activateWindow();
            return;
        }
    }
    WriteLog(1, "MainFrm OnActiveShow.");
    GetAppServices().mainFrame->ShowReLoginDlg(QString());
}

MainFrameServiceStandIn::~MainFrameServiceStandIn() { delete m_frame.data(); }

// Has no creation step that can fail, so it returns true; a window destroyed meanwhile is made
// anew, as the weak pointer is null by then.
bool MainFrameServiceStandIn::CreateFrame()
{
    if (!m_frame)
        m_frame = new MainFrameStandIn;
    return true;
}

void MainFrameServiceStandIn::Hide()
{
    if (m_frame)
        m_frame->hide();
}

void MainFrameServiceStandIn::ShowMaximized()
{
    if (m_frame)
        m_frame->showMaximized();
}

void MainFrameServiceStandIn::Activate()
{
    if (m_frame) {
        m_frame->raise();
        m_frame->activateWindow();
    }
}

// The message is dropped and no session data is reset here: the window is hidden and the login
// dialog shown.
void MainFrameServiceStandIn::ShowReLoginDlg(const QString&)
{
    Hide();
    if (ILoginDialogService* login = GetAppServices().login) {
        login->GetLoginDlg(m_frame);
        login->Show();
    }
}

// Only records the marker; the clearing timer has been running since the window's constructor and
// needs no restart.
void MainFrameServiceStandIn::SetShownMarker(int shown)
{
    if (m_frame)
        m_frame->m_nShown = shown;
}

bool MainFrameServiceStandIn::IsGridControl(QObject* receiver) { return dynamic_cast<CGridCtrl*>(receiver) != nullptr; }

bool MainFrameServiceStandIn::IsOpenGridEditor(QObject* receiver)
{
    return dynamic_cast<CInPlaceEdit*>(receiver) || dynamic_cast<CComboEdit*>(receiver) ||
           dynamic_cast<CInPlaceList*>(receiver);
}
