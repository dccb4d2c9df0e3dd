#pragma once
// What the application object and the key dispatch call in the subsystems
// built after this one (market-data store, login, main frame and view,
// trading module, keyboard wizard, skinned message box, trade-dialog
// resources) and in the libraries (local store, crash handler, speed test).
// Each owner implements its interface; src/main.cpp registers them at
// start-up. A missing service behaves as "that window does not exist".

#include <QString>

#include <cstdint>
#include <vector>

class QObject;
class QWidget;

// The modeless login dialog.
class ILoginDialogService {
public:
    virtual ~ILoginDialogService() = default;
    // The dialog's window, created on first use with the main window as
    // parent; null when it cannot be created.
    virtual QWidget* GetLoginDlg(QWidget* mainWindow) = 0;
    // Hidden, no fade or progress running.
    virtual void ResetForShow() = 0;
    virtual void Show() = 0;
    // Fills language, account type, login name and password; never logs in.
    virtual void ApplyUrlLogin(const QString& language, const QString& accountType, const QString& loginName,
                               const QString& password) = 0;

    // What the main frame calls during and after a login.
    virtual void KillLoginTimers() {}
    virtual bool IsVisible() { return false; }
    // The re-login: shown with the message as its status text, the demo
    // choice as given.
    virtual void ShowForReLogin(const QString& message, int demo) { (void)message, (void)demo; }
    // The frame was closed during a login: back to the idle dialog.
    virtual void RestoreAfterCancelledLogin() {}
    // A step of the login state machine (0 start, 6 and 13 failures).
    virtual void OnTypeStates(int state) { (void)state; }
    // The frame's market-data server test has results.
    virtual void PostServerTestDone() {}
    // The dialog's window when it exists; never creates it.
    virtual QWidget* Window() { return nullptr; }
    // The post-login disclaimer is on the screen.
    virtual bool DisclaimerVisible() { return false; }
};

// One market-data server of the frame's tested list.
struct DataSourceServer {
    int kind = 1;
    QString host;
    int port = 0;
};

// Types of the business windows of the workspace, as the frame reports them.
namespace BusinessWindowType {
inline constexpr int Empty = 0;
inline constexpr int QuoteList = 1;
inline constexpr int ChartView = 2;
inline constexpr int TickListView = 12;
inline constexpr int ToolsView = 13;
}  // namespace BusinessWindowType

// The main frame, its main view and the active business window. The
// workspace queries default to "no such window" until the shell has them.
class IMainFrameService {
public:
    virtual ~IMainFrameService() = default;
    // Creates the document, the main frame and the main view (hidden).
    // False when they cannot be created.
    virtual bool CreateFrame() = 0;
    virtual QWidget* MainWindow() = 0;  // null before CreateFrame or after it failed
    virtual void Hide() = 0;
    virtual void ShowMaximized() = 0;
    virtual void Activate() = 0;
    virtual void ShowReLoginDlg(const QString& message) = 0;
    virtual void SetShownMarker(int shown) = 0;
    // 1 once the session hub applied the user's default modes after the trade
    // login; the login dialog reads it when it decides on the disclaimer.
    virtual int DefaultModeMarker() { return 0; }
    // Set while the login dialog's first-login settings dialog is modal.
    virtual void SetFirstLoginDialogOpen(bool open) {}
    // Closes the application without asking (the frame's exit flag, then its close).
    virtual void RequestExit() {}
    // The colour scheme of the user's theme on the frame and its views.
    virtual void ApplyColorScheme() {}
    // The main view's list of layouts: the user's type-1 layout names from
    // the store, the latest page's name localised, the menu reloaded.
    virtual void LoadLayoutList() {}
    // The frame's time-zone combo shows these hours.
    virtual void SyncTimeZoneCombo(int hours) { (void)hours; }
    virtual void RestoreLastPage() {}
    virtual void ShowMiniMode(int on) {}
    virtual void UpdateFrameMenu() {}

    // The business window that has the focus and its type (a
    // BusinessWindowType value); null when none.
    virtual QObject* ActiveBusinessWindow() { return nullptr; }
    virtual int ActiveBusinessType() { return BusinessWindowType::Empty; }
    // A floating tool bar or floating mini frame of the workspace.
    virtual bool IsFloatingToolWindow(QWidget* window) { return false; }
    // Keys for a control of the active view that must stay there: the quote
    // list's own grid, the full tick list's filter edits, the quick-trade lots edits.
    virtual bool KeyStaysInActiveView(QObject* receiver) { return false; }
    // The grid control and its in-place editor (open, on a cell).
    virtual bool IsGridControl(QObject* receiver) { return false; }
    virtual bool IsOpenGridEditor(QObject* receiver) { return false; }

    // Hot-key commands that are calls, not posted commands.
    virtual void OnNewOrder() {}
    virtual void SwitchChartToFullTickList() {}

    // Print set-up: starts the floating tool bar's slide (timer 100, 20 ms,
    // the given starting speed) when it has a window; its window bottom.
    virtual bool FloatingToolbarBottom(int& bottom) { return false; }
    virtual void StartFloatingToolbarSlide(int speed) {}

    // The login window's advertisement (position 100 of a real account) of
    // the advertisement cache: its link, text and local picture; false when none.
    virtual bool AdvertForLogin(QString& link, QString& text, QString& imagePath) { return false; }
    // Reloads the advertisements of the title bar's top strip.
    virtual void LoadTopStripAds() {}
    // [source] LoginEnable: the login window shows its advertisement.
    virtual bool LoginEnable() { return false; }

    // The market-data source: session reset, speed tests of the market-data
    // (kind 1) and trade servers (kind 0), the tested list and the net break.
    virtual void ResetData() {}
    virtual void ConnectDataSource(int serverIndex) { (void)serverIndex; }
    virtual void ConnectDataSourceBackup(int serverIndex) { (void)serverIndex; }
    virtual void ResetDataSourceList() {}
    virtual void SetDataSourceRetry(bool retry) { (void)retry; }
    virtual void SetQuoteServerText(const QString& host) { (void)host; }
    virtual std::vector<DataSourceServer> DataSourceServers() { return {}; }
    // Posts the net break with a module text: the re-login with that message.
    virtual void PostNetBreak(int textId) { (void)textId; }
};

// The trading module's session hub and mini mode.
class ITradeHubService {
public:
    virtual ~ITradeHubService() = default;
    virtual bool HubExists() = 0;
    // WM_USER+799, sent: re-reads the panel habits and re-docks the panel.
    virtual void SendLayoutRefresh() = 0;
    virtual bool IsMiniMode() = 0;
    virtual bool HasMiniModeWindow() = 0;
    virtual void DeleteDataInterface() = 0;
};

// The keyboard-wizard pop-up.
class IKeyboardWizardService {
public:
    virtual ~IKeyboardWizardService() = default;
    virtual void Create() = 0;  // the application's wizard from now on
    virtual bool Exists() = 0;
    // Puts the character in and shows the pop-up at the bottom right of the
    // main window's client area.
    virtual void ShowKeyboardWizard(QChar character) = 0;
    virtual void Destroy() = 0;
};

// The server speed-test library.
class ISpeedTestService {
public:
    virtual ~ISpeedTestService() = default;
    virtual void Start() = 0;  // first operation, at start-up
    virtual void Stop() = 0;   // second operation, at exit
};

// The skinned message box. Results: 1 first button or Enter, 2 second
// button or Escape, 8 close box.
class IMessageBoxService {
public:
    virtual ~IMessageBoxService() = default;
    virtual int DoModal(const QString& text, const QString& caption, uint32_t style, QWidget* owner,
                        const QString& firstButton, const QString& secondButton) = 0;
};

// The about box, a skinned dialog of the controls.
class IAboutBoxService {
public:
    virtual ~IAboutBoxService() = default;
    virtual void RunAboutBox() = 0;  // modal
};

// Shared resources of the skinned trade dialogs.
class ITradeDialogResources {
public:
    virtual ~ITradeDialogResources() = default;
    virtual void FreeTradeDialogResources() = 0;
};

// The market-data store: what start-up, the workspace and shut-down ask of it.
class IMarketDataService {
public:
    virtual ~IMarketDataService() = default;
    // Gives the configuration the store-blob steps of its user settings.
    virtual void InstallConfigStoreSteps() = 0;
    // Deletes cached K-line files older than 180 days.
    virtual void PruneBarCache() = 0;
    virtual void EnableData() = 0;
    // The quote server's connection state (1 and 3 mean usable).
    virtual int QuoteState() = 0;
    virtual void ResetSessionMarker() = 0;
    // The workspace is shown: the extended list data and the cleared day's
    // data are announced to the views.
    virtual void AnnounceWorkspaceShown() = 0;
    virtual void DestroyData() = 0;
    virtual void ClearState() = 0;
};

// The per-account local store library.
class ILocalStoreService {
public:
    virtual ~ILocalStoreService() = default;
    // Creates the store and makes it the configuration's store.
    virtual void CreateStore() = 0;
    virtual void ReleaseStore() = 0;
};

// The crash handler library.
class ICrashReportService {
public:
    virtual ~ICrashReportService() = default;
    // Reports of fatal signals go into folder; false when it cannot install.
    virtual bool Install(const QString& folder, const QString& version) = 0;
};

// The registry. Not owned: the registrant keeps each object alive until the
// application object is gone.
struct AppServices {
    ILoginDialogService* login = nullptr;
    IMainFrameService* mainFrame = nullptr;
    ITradeHubService* tradeHub = nullptr;
    IKeyboardWizardService* keyboardWizard = nullptr;
    ISpeedTestService* speedTest = nullptr;
    IMessageBoxService* messageBox = nullptr;
    ITradeDialogResources* tradeDialogs = nullptr;
    IMarketDataService* marketData = nullptr;
    ILocalStoreService* localStore = nullptr;
    ICrashReportService* crashReport = nullptr;
    IAboutBoxService* aboutBox = nullptr;
};

AppServices& GetAppServices();
