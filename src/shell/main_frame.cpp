/*
 * Builds the main window and ties its parts together. OnCreate makes the bars, the view and the
 * helper objects in order of dependence and installs the application event filter near the end.
 * Window commands travel as events: RequestSysCommand sends one, the filter may eat it, and
 * otherwise event hands it to OnSysCommand. Outside messages enter through OnWindowMessage, which
 * passes them to the re-login helper, the command router or the window itself. Qt may deliver
 * resize, move, show or close events before OnCreate has finished, so the handlers test each part
 * before using it.
 */
#include "shell/main_frame.h"

#include "app/color/color_manager.h"
#include "app/config/client_config.h"
#include "app/gui/app_services.h"
#include "app/gui/keyboard_dispatch.h"
#include "app/catalogues/stock_public.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "data/market_stores.h"
#include "platform/colorref_qcolor.h"
#include "shell/bitmap_file.h"
#include "shell/draw_tool_palette.h"
#include "shell/frame_commands.h"
#include "shell/frame_event_filter.h"
#include "shell/main_frame_close.h"
#include "shell/main_frame_relogin.h"
#include "shell/main_frame_timers.h"
#include "shell/main_view.h"
#include "shell/pane_drag_tracker.h"
#include "shell/pane_manager.h"
#include "shell/skin_manager.h"
#include "shell/status_bar.h"
#include "shell/title_bar.h"
#include "shell/tool_bar.h"
#include "shell/tray_icon.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHideEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

namespace {

constexpr int kTextMainTitle = 3;
constexpr int kTextSaveFailed = 90465;
constexpr int kTitleMaxLength = 120;

// The one palette of the process, while it lives.
QPointer<CDrawToolPalette>& ProcessPalette()
{
    // The QPointer clears itself when the palette is destroyed, so a later frame can create a new
    // one.
    static QPointer<CDrawToolPalette> palette;
    return palette;
}

// The numbers mark how far creation has come: if the log's last step is 9, the frame got as far as
// the tool bar. Some steps have no work between them.
void Progress(int step) { WriteLogText(1, QStringLiteral("cmainframe oncreate %1...").arg(step)); }

QString ChooseBitmapPath(QWidget* parent)
{
    // An empty string stands for a cancelled dialog, and EndCapture then saves nothing. A name
    // typed without a suffix, such as shot, becomes shot.bmp.
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("bmp"));
    dialog.setNameFilter(QStringLiteral("BMP Files (*.bmp)"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

}  // namespace

QEvent::Type SysCommandEvent::EventType()
{
    // Registered once, on first use. The sender, the filter and the frame must all compare against
    // the same number, and each registration would hand out another.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// The path chooser is a replaceable member, so EndCapture can be run without a real file dialog.
CMainFrame::CMainFrame() : m_choosePath(&ChooseBitmapPath)
{
    setObjectName(QStringLiteral("mainFrame"));
    if (CLangPublic* lang = PeekLangPublic())
        m_nLanguage = lang->GetLanguage();
    WriteLog(1, "cmainframe construct...");
    // The icon is the configured file's; a missing one leaves the default.
    const QIcon loaded(MainIconPath());
    // An icon made from a path does not report a missing file, so its sizes are asked for instead.
    if (!loaded.availableSizes().isEmpty())
        setWindowIcon(loaded);
    WriteLog(1, "cmainframe construct end...");
}

CMainFrame::~CMainFrame()
{
    // The filter must leave the application before it is destroyed, or later events would go to a
    // dead object. qApp may already be null when the frame outlives the application.
    if (m_filter && qApp)
        qApp->removeEventFilter(m_filter.get());
    // Deleted here, while the members still exist, because the palette's callback reads m_view.
    delete m_palette.data();
}

QMenuBar* CMainFrame::MenuBar() const { return m_menuBar; }

CDrawToolPalette* CMainFrame::Palette() const { return m_palette; }

// Must succeed before the frame is used: false means that a bar could not be made and that the
// view, the timers and the filter do not exist. A failed palette is the exception; it is logged
// and creation goes on without it. Fail(step) sends the step down its failure path.
bool CMainFrame::OnCreate()
{
    Progress(1);
    Progress(2);
    setWindowFlag(Qt::FramelessWindowHint, true);
    setMinimumSize(kMinWidth, kMinHeight);

    Progress(3);
    WriteLog(1, "qvstatusbar::init ");
    if (Fail(Step::StatusBar)) {
        WriteLog(1, "qvstatusbar::init create fail");
        WriteLog(1, "cmainframe oncreate create statusbar fail...");
        return false;
    }
    // Kept in a local until Init succeeds, so m_statusBar never points to a deleted bar. The tool
    // bar below is handled the same way.
    auto* statusBar = new CQVStatusBar(this);
    if (!statusBar->Init()) {
        WriteLog(1, "cmainframe oncreate create statusbar fail...");
        delete statusBar;
        return false;
    }
    m_statusBar = statusBar;
    setStatusBar(m_statusBar);

    Progress(4);
    m_titleBar = Fail(Step::TitleBar) ? nullptr : new CTitlBar(this);
    if (!m_titleBar || !m_titleBar->Create()) {
        WriteLog(1, "cmainframe oncreate create toolbar fail...");
        return false;
    }
    setMenuWidget(m_titleBar);

    Progress(5);
    Progress(6);
    if (!Fail(Step::CommandBars)) {
        m_menuBar = new QMenuBar;
        m_menuBar->setObjectName(QStringLiteral("menuBar"));
    }
    Progress(7);
    if (m_menuBar)
        m_titleBar->SetMenuBar(m_menuBar);
    Progress(8);
    // The menu bar is tested only here, after step 8 is logged, so this failure appears behind
    // that number.
    if (!m_menuBar) {
        WriteLog(1, "cmainframe oncreate create commandbars fail...");
        return false;
    }

    Progress(9);
    if (Fail(Step::ToolBar)) {
        WriteLog(1, "cmainframe oncreate toolbar fail...");
        return false;
    }
    auto* toolBar = new CQVToolBar(this);
    if (!toolBar->Create()) {
        WriteLog(1, "cmainframe oncreate toolbar fail...");
        delete toolBar;
        return false;
    }
    m_toolBar = toolBar;
    addToolBar(Qt::TopToolBarArea, m_toolBar);

    // The view comes first in this group: the pane manager is created on it, and its command table
    // is filled before the frame's. The status bar it reports to already exists.
    m_view = new CMainView(this);
    setCentralWidget(m_view);
    m_view->SetStatusTarget(m_statusBar);
    m_view->RegisterCommands(m_router.ViewTable());
    CPaneManager::Create(m_view);
    m_commands = std::make_unique<FrameCommands>(*this);
    m_commands->Register(m_router.FrameTable());
    AttachMainMenu();

    Progress(10);
    Progress(11);
    Progress(12);
    CreateToolDrawLine();
    Progress(13);
    m_titleBar->Layout();
    Progress(14);
    // The timers get their target and language handler before Start runs further down, so nothing
    // they report is lost. The re-login helper holds a reference to them and therefore comes after
    // them.
    m_frameTimers = std::make_unique<MainFrameTimers>(m_speedTestForTest);
    m_frameTimers->SetNetBreakTarget(this);
    m_frameTimers->SetLanguageHandler([this] { OnLanguageChanged(); });
    m_relogin = std::make_unique<MainFrameRelogin>(*m_frameTimers, this);
    Progress(15);
    m_paneTracker = std::make_unique<CPaneDragTracker>();
    // The pane manager passed here was created together with the view above.
    m_paneTracker->Create(this, GetPaneManager());
    Progress(16);
    // Registers with the stores, starts 206 and 208; the speed test reports to it.
    m_frameTimers->Start();
    Progress(17);
    Progress(18);
    ApplyWindowTitle();
    Progress(19);
    Progress(20);
    PlaceNetTip();
    Progress(21);

    ApplySkinColours();
    GetSkinManager()->SetTarget(this);
    // Installed once the view and tracker that it calls through the frame are in place.
    m_filter = std::make_unique<FrameEventFilter>(this);
    qApp->installEventFilter(m_filter.get());
    // The baseline against which changeEvent compares later window states.
    m_lastState = windowState();
    m_tray = std::make_unique<CMainFrameTray>(*this);
    m_tray->InitTray();
    // The close helper is given the tray object, so the tray has to be made first.
    m_close = std::make_unique<MainFrameClose>(*this, m_tray.get());
    WriteLog(1, "cmainframe oncreate end...");
    return true;
}

void CMainFrame::CreateToolDrawLine()
{
    // A palette that is still alive elsewhere is left alone; this frame's m_palette then stays
    // null, which its users test for.
    if (ProcessPalette())
        return;
    if (Fail(Step::Palette)) {
        WriteLog(1, "cmainframe createtooldrawline fail...");
        return;
    }
    m_palette = new CDrawToolPalette(this, this, [this] {
        if (m_view)
            m_view->m_bPaletteShown = false;
    });
    m_palette->hide();
    ProcessPalette() = m_palette;
    WriteLog(1, "cmainframe createtooldrawline end...");
}

void CMainFrame::ApplySkinColours()
{
    const CColorManager* colours = GetColorManager();
    const QColor back = platform::ToQColor(colours->GetColor(CLR_TOOLBAR_BACK));
    const QColor text = platform::ToQColor(colours->GetColor(CLR_TOOLBAR_TEXT));
    for (QWidget* w : {static_cast<QWidget*>(m_toolBar), static_cast<QWidget*>(m_statusBar),
                       static_cast<QWidget*>(m_palette.data())}) {
        // The palette may be missing, since creation goes on without it.
        if (!w)
            continue;
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, back);
        pal.setColor(QPalette::WindowText, text);
        pal.setColor(QPalette::ButtonText, text);
        w->setPalette(pal);
        // Without this a plain child widget would not paint the Window colour set above.
        w->setAutoFillBackground(true);
    }
    if (m_titleBar)
        m_titleBar->ApplySkin();
    if (m_view)
        m_view->UpdateSkinAll(m_view->PageRoot());
}

void CMainFrame::ApplyWindowTitle()
{
    QString title = GetClientConfig()->GetText(kTextMainTitle);
    // A title of 121 characters or more is cut to 119 plus the ellipsis, so the result has exactly
    // 120.
    if (title.size() > kTitleMaxLength)
        title = title.left(kTitleMaxLength - 1) + QChar(0x2026);
    setWindowTitle(title);
}

// whole selects the full screen; otherwise the part left free by task bars and docks. The
// rectangle is empty when there is no screen, and FitToMonitor then leaves the window as it is.
QRect CMainFrame::MonitorRect(bool whole) const
{
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return {};
    return whole ? s->geometry() : s->availableGeometry();
}

void CMainFrame::FitToMonitor(bool whole)
{
    const QRect r = MonitorRect(whole);
    if (!r.isEmpty())
        setGeometry(r);
}

QRect CMainFrame::NetTipRect() const
{
    const QRect w = frameGeometry();
    // A window no larger than the tip gets an empty rectangle, and PlaceNetTip then leaves the tip
    // where it is.
    if (w.width() <= 180 || w.height() < 109)
        return {};
    const int right = w.left() + w.width();
    const int bottom = w.top() + w.height();
    // QRect's second corner is inclusive, hence the -1. With the window at 0,0 and 1000 by 800 the
    // tip runs from 505,657 to 684,764, which is 180 by 108.
    return QRect(QPoint(right - 495, bottom - 143), QPoint(right - 315 - 1, bottom - 35 - 1));
}

void CMainFrame::PlaceNetTip()
{
    QWidget* tip = m_netTipSource ? m_netTipSource() : nullptr;
    const QRect r = NetTipRect();
    if (tip && !r.isEmpty())
        tip->setGeometry(r);
}

// Tells whether a command makes sense now: sizing must be allowed and the window not already in
// the wanted state. Close is always possible, unknown commands never are.
bool CMainFrame::SysCommandAllowed(int command) const
{
    switch (command) {
    case sc::Minimize: return m_bSizingAllowed && !isMinimized();
    case sc::Maximize: return m_bSizingAllowed && !isMaximized();
    case sc::Restore: return m_bSizingAllowed && (isMinimized() || isMaximized());
    case sc::Close: return true;
    default: return false;
    }
}

// The event is sent, not posted, so it may live on the stack and the command is finished or eaten
// on return. Calling OnSysCommand directly would bypass the filter and its sizing check.
void CMainFrame::RequestSysCommand(int command)
{
    SysCommandEvent event(command);
    QCoreApplication::sendEvent(this, &event);
}

void CMainFrame::OnSysCommand(int command)
{
    switch (command) {
    case sc::Minimize: showMinimized(); break;
    case sc::Maximize: showMaximized(); break;
    case sc::Restore: showNormal(); break;
    case sc::Close: close(); break;
    default: break;
    }
}

void CMainFrame::EndCapture(bool save)
{
    if (!m_view)
        return;
    // Called even when nothing is to be saved, because it is also what ends the capture in the
    // view.
    std::optional<QImage> picture = m_view->FinishCapture();
    if (!save || !picture)
        return;
    const QString path = m_choosePath ? m_choosePath(this) : QString();
    if (path.isEmpty())
        return;
    if (SaveBitmapFile2(*picture, path)) {
        // Only a successful save clears the last error; a cancelled dialog leaves it as it was.
        m_lastSaveError.clear();
        return;
    }
    m_lastSaveError = LoadLangString(kTextSaveFailed).replace(QStringLiteral("%1"), path);
    WriteLogText(1, QStringLiteral("cmainframe save capture fail<%1>").arg(path));
    if (IMessageBoxService* box = GetAppServices().messageBox)
        box->DoModal(m_lastSaveError, windowTitle(), 0, this, QString(), QString());
}

bool CMainFrame::event(QEvent* e)
{
    if (e->type() == SysCommandEvent::EventType()) {
        OnSysCommand(static_cast<SysCommandEvent*>(e)->Command());
        return true;
    }
    return MessageWindow<QMainWindow>::event(e);
}

void CMainFrame::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::WindowStateChange && !m_undoingState) {
        const Qt::WindowStates now = windowState();
        // Example: the frame is normal, sizing is refused and the window manager maximises it. now
        // differs from m_lastState, so the normal state is set again and m_lastState stays
        // unchanged.
        if (!m_bSizingAllowed && now != m_lastState) {
            // The re-login dialog is up: the window manager's change is undone.
            m_undoingState = true;
            // This sends another state change event straight away; m_undoingState keeps that one
            // from being handled here again.
            setWindowState(m_lastState);
            m_undoingState = false;
        } else {
            // Only the step into the maximised state fits the window, to the whole screen in
            // full-screen mode and to the free area otherwise. With a 40-pixel task bar on a 1920
            // by 1080 screen that is 1080 or 1040 high.
            if ((now & Qt::WindowMaximized) && !(m_lastState & Qt::WindowMaximized))
                FitToMonitor(m_bFullScreen);
            m_lastState = now;
        }
    }
    MessageWindow<QMainWindow>::changeEvent(e);
}

void CMainFrame::showEvent(QShowEvent* e)
{
    MessageWindow<QMainWindow>::showEvent(e);
    GetState()->m_nMainWindowShown = 1;
    if (m_view)
        m_view->UpdateFrameMenu();
}

void CMainFrame::hideEvent(QHideEvent* e)
{
    MessageWindow<QMainWindow>::hideEvent(e);
    // A minimise hides the window from the system's side; only a hide by the
    // program takes the workspace away.
    if (e->spontaneous())
        return;
    // Not reached for a minimise, so the flag stays 1 while the window is only minimised.
    GetState()->m_nMainWindowShown = 0;
    if (m_view)
        m_view->HideDrawingToolPopups();
}

void CMainFrame::resizeEvent(QResizeEvent* e)
{
    MessageWindow<QMainWindow>::resizeEvent(e);
    CentreFloatingToolbar();
    PlaceNetTip();
    if (m_paneTracker)
        m_paneTracker->Reposition();
}

void CMainFrame::moveEvent(QMoveEvent* e)
{
    MessageWindow<QMainWindow>::moveEvent(e);
    CentreFloatingToolbar();
    // The tip is placed from the frame's screen position, so a plain move has to place it again
    // just as a resize does.
    PlaceNetTip();
    if (m_paneTracker)
        m_paneTracker->Reposition();
}

void CMainFrame::closeEvent(QCloseEvent* e)
{
    // A refusal ignores the event and the window stays open. Before OnCreate has made the helper,
    // closing goes straight through.
    if (m_close && !m_close->OnClose()) {
        e->ignore();
        return;
    }
    MessageWindow<QMainWindow>::closeEvent(e);
}

bool CMainFrame::TrackMouseMessage(QObject* watched, QEvent* event)
{
    return m_paneTracker && m_paneTracker->TrackMouseMessage(watched, event, TradePanelDragHandle());
}

void CMainFrame::ClosePanesForReLogin()
{
    // Sent as a window message to the pane manager; without a manager there is nothing to close.
    if (CPaneManager* manager = GetPaneManager())
        platform::SendWindowMessage(manager, platform::msg::TradePanelLayout, CPaneManager::kCodeClose, 0);
}

platform::LRESULT CMainFrame::OnWindowMessage(const platform::WindowMessage& m)
{
    switch (m.message) {
    case platform::msg::Activate:
        // Counted even when the re-login helper is not there yet.
        ++m_activations;
        if (m_relogin)
            m_relogin->OnActivateInstance(int(m.wParam));
        return 0;
    case kNetBreak:
        if (m_relogin)
            m_relogin->OnNetBreakProcess(int(m.wParam));
        return 0;
    case kPopupControl:
        // Without the helper the answer is 1, not the 0 that other messages get.
        return m_relogin ? m_relogin->OnPopupControl(int(m.wParam)) : 1;
    case appmsg::WM_CLOSE:
        close();
        return 0;
    case appmsg::WM_COMMAND:
        // Only the low 16 bits carry the command id: 0x00010123 routes 0x0123.
        m_router.Route(int(m.wParam & 0xFFFF));
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits are masked off, so 0xF032 becomes 0xF030. The request takes the event
        // path, so the filter can still refuse it.
        RequestSysCommand(int(m.wParam & 0xFFF0));
        return 0;
    case kQueryAnswerZero:
        return 0;
    default:
        return 0;
    }
}

// Run by the frame timers through the handler set in OnCreate. Each part that holds translated
// text is refreshed if it exists.
void CMainFrame::OnLanguageChanged()
{
    ApplyWindowTitle();
    if (m_palette)
        m_palette->Retranslate();
    if (m_tray)
        m_tray->OnLanguageChanged();
    if (m_view)
        m_view->UpdateFrameMenu();
    // The tool bar's captions and the keyboard wizard's caption follow with
    // their own windows.
    if (CStockPublic* stock = GetStockPublic())
        stock->LoadColumnCatalogues();
}
