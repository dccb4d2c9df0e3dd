#pragma once
// CMainFrame: the workspace's single top-level window, frameless, with its
// own title bar (logo, menu bar, top strip) as menu widget, the tool bar
// (CQVToolBar) and status bar (CQVStatusBar), the floating drawing-tool
// palette and the main view as central widget. Created hidden before the
// login window and shown maximised when the login completes.
#include "platform/window_message.h"
#include "shell/command_router.h"

#include <QByteArray>
#include <QEvent>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class CDrawToolPalette;
class CFloatingToolbar;
class CMainFrameTray;
class MainFrameClose;
class FrameCommands;
class CMainView;
class CTitlBar;
class ITestServerPerformance;
class MainFrameRelogin;
class MainFrameTimers;
class FrameEventFilter;
class CPaneDragTracker;
class QMenuBar;
class QStatusBar;
class QToolBar;

// System commands (the wParam of WM_SYSCOMMAND).
namespace sc {
constexpr int Minimize = 0xF020;
constexpr int Maximize = 0xF030;
constexpr int Close = 0xF060;
constexpr int Restore = 0xF120;
}  // namespace sc

// A system command on its way to the frame, sent through the application's
// event filters so the frame's filter can refuse it.
class SysCommandEvent : public QEvent {
public:
    explicit SysCommandEvent(int command) : QEvent(EventType()), m_command(command) {}
    static QEvent::Type EventType();
    int Command() const { return m_command; }

private:
    int m_command;
};

class CMainFrame : public platform::MessageWindow<QMainWindow> {
    Q_OBJECT
public:
    static constexpr int kMinWidth = 1024;
    static constexpr int kMinHeight = 580;
    static constexpr uint32_t WM_SYSCOMMAND = 0x0112;
    static constexpr uint32_t kQueryAnswerZero = platform::WM_USER + 9901;
    static constexpr uint32_t kNetBreak = platform::WM_USER + 445;
    static constexpr uint32_t kPopupControl = platform::WM_USER + 446;

    // Creation steps that tests may make fail.
    enum class Step { None = 0, StatusBar = 3, TitleBar = 4, CommandBars = 8, ToolBar = 9, Palette = 12 };

    CMainFrame();
    ~CMainFrame() override;

    // The creation sequence; false (with the step's log text) when a step
    // fails. A failing palette only logs.
    bool OnCreate();
    void FailStepForTest(Step step) { m_failStep = step; }
    // The speed test the frame's timers drive (tests; before OnCreate).
    void SetSpeedTestForTest(ITestServerPerformance* library) { m_speedTestForTest = library; }

    // Timers, notices and the market-data source (main_frame_timers.h), and
    // the re-login and activation (main_frame_relogin.h); both from OnCreate on.
    MainFrameTimers* Timers() const { return m_frameTimers.get(); }
    MainFrameRelogin* Relogin() const { return m_relogin.get(); }
    // Full-screen mode (main_frame_full_screen.cpp). Command 33226: on
    // after the hint (unless the user turned it off), or off again.
    void OnFullScreen();
    void LeaveFullScreen();
    // In full-screen mode: the floating tool bar shown and sliding out.
    void ShowFloatingToolBar();
    CFloatingToolbar* FloatingToolbar() const;
    // The hint before the mode: 1 goes on. Tests answer it without a dialog.
    using FullScreenHintRunner = std::function<int(QWidget* parent)>;
    void SetFullScreenHintRunner(FullScreenHintRunner runner) { m_runHint = std::move(runner); }
    // Command 40026: the recent logs sent on a worker; the outcome is told
    // in a message box (main_frame_log_upload.cpp). One upload at a time.
    void UploadLogs();
    bool UploadRunning() const { return m_bUploading; }
    void ClosePrintPreview() { m_bPrintPreview = false; }
    // Closes the trade panel (code 3 to the pane manager) when it exists.
    void ClosePanesForReLogin();

    CMainView* MainView() const { return m_view; }
    CTitlBar* TitleBar() const { return m_titleBar; }
    QMenuBar* MenuBar() const;
    QStatusBar* StatusBarPlaceholder() const { return m_statusBar; }
    QToolBar* ToolBarPlaceholder() const { return m_toolBar; }
    CDrawToolPalette* Palette() const;
    CommandRouter& Commands() { return m_router; }
    FrameEventFilter* EventFilter() const { return m_filter.get(); }

    // Moves the frame over its screen's whole rectangle or work area.
    void FitToMonitor(bool whole);
    QRect MonitorRect(bool whole) const;
    // The connection-state popup's place over the frame; empty when the
    // frame is too small for it.
    QRect NetTipRect() const;
    void PlaceNetTip();
    // Where the login window holder hands the connection-state popup.
    void SetNetTipSource(std::function<QWidget*()> source) { m_netTipSource = std::move(source); }

    // Minimise, maximise and restore are refused while the re-login dialog is up.
    void SetSizingAllowed(bool allowed) { m_bSizingAllowed = allowed; }
    bool SizingAllowed() const { return m_bSizingAllowed; }
    bool SysCommandAllowed(int command) const;
    // Sends the command through the application's filters to the frame.
    void RequestSysCommand(int command);

    // Capture end: the marked part saved as BMP when save is set (a path
    // from the chooser); the picture is released on every path.
    void EndCapture(bool save);
    using SavePathChooser = std::function<QString(QWidget* parent)>;
    void SetSavePathChooser(SavePathChooser chooser) { m_choosePath = std::move(chooser); }
    QString LastSaveError() const { return m_lastSaveError; }

    // The pane-drag tracker's look at an event (nothing until it exists);
    // the event is never eaten.
    bool TrackMouseMessage(QObject* watched, QEvent* event);
    CPaneDragTracker* PaneTracker() const { return m_paneTracker.get(); }

    // The skin's colours on the bars and the palette.
    void ApplySkinColours();
    // The window title: [TEXT] main-title, elided when very long.
    void ApplyWindowTitle();

    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;

    // Colour schemes, skins and the analysis menu (main_frame_skin.cpp).
    // scheme 0 dark, 1 light: chart colours, skin, colour table, notice 16,
    // the menus and every pane repainted.
    void SetColorScheme(int scheme);
    // The user's theme as the colour scheme.
    void ApplyColorScheme();
    // One, two or four chart panes by the user's habit, unless shown already.
    void ApplyDefaultPageLayout();
    void ShowAnalysisMenu(bool show);
    // Layout and repaint after a skin or style change.
    void RefreshSkin();
    FrameCommands* FrameCommandHandlers() const { return m_commands.get(); }
    // The notification-area icon and the close path (main_frame_close.h).
    CMainFrameTray* Tray() const { return m_tray.get(); }
    MainFrameClose* ClosePath() const { return m_close.get(); }

    int m_nShown = 0;
    int m_activations = 0;
    int m_nDefaultMode = 0;           // set by the session hub once the default modes are applied
    bool m_bFirstLoginDlgOpen = false;
    bool m_bExitApp = false;
    bool m_bFullScreen = false;
    bool m_bPrintPreview = false;
    int m_nStyleCommand = 0;
    int m_nColorScheme = 0;
    int m_nLanguage = 0;

protected:
    bool event(QEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    bool Fail(Step step) const { return m_failStep == step; }
    void EnterFullScreen();
    void UpdateFullScreenMenu();
    void CentreFloatingToolbar();
    void CreateToolDrawLine();
    void OnSysCommand(int command);
    void OnLanguageChanged();
    // The main view's menu shows in the title bar's menu bar.
    void AttachMainMenu();

    CTitlBar* m_titleBar = nullptr;
    QPointer<QMenuBar> m_menuBar;
    QStatusBar* m_statusBar = nullptr;
    QToolBar* m_toolBar = nullptr;
    CMainView* m_view = nullptr;
    QPointer<CDrawToolPalette> m_palette;
    CommandRouter m_router;
    std::unique_ptr<FrameEventFilter> m_filter;
    bool m_bSizingAllowed = true;
    Qt::WindowStates m_lastState = Qt::WindowNoState;
    bool m_undoingState = false;
    Step m_failStep = Step::None;
    SavePathChooser m_choosePath;
    QString m_lastSaveError;
    std::function<QWidget*()> m_netTipSource;
    ITestServerPerformance* m_speedTestForTest = nullptr;
    std::unique_ptr<MainFrameTimers> m_frameTimers;
    std::unique_ptr<MainFrameRelogin> m_relogin;
    // Goes before the frame's children: the floating window remembers its size.
    std::unique_ptr<CPaneDragTracker> m_paneTracker;
    std::unique_ptr<FrameCommands> m_commands;
    std::unique_ptr<CMainFrameTray> m_tray;
    std::unique_ptr<MainFrameClose> m_close;
    // What full-screen mode restores.
    QByteArray m_savedGeometry;
    Qt::WindowStates m_savedState = Qt::WindowNoState;
    bool m_bToolBarWasShown = true;
    FullScreenHintRunner m_runHint;
    bool m_bUploading = false;
};
