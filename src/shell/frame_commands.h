#pragma once
// The frame's own commands: language, dialogs of the settings, help and
// formula subsystems, web links and account pages, bars, styles and colour
// schemes, data refresh, trade-panel docking, the trade report, the message
// centre, registration, the calculator and exit. Registered in the frame's
// command table, which the route asks before the main view's.
// UI thread only.

class CMainFrame;
class CommandTable;
class QString;

class FrameCommands {
public:
    // Web links by number (ziver.ini / the server file's links).
    static constexpr int kLinkRegReal = 1, kLinkNewsComment = 8, kLinkCommonQuestion = 10, kLinkLiveRoom = 11,
                         kLinkOnlineService = 12, kLinkQQService = 13;
    static constexpr int kCmdUploadLogs = 40026;
    // The account menu's swap report.
    static constexpr int kCmdSwapReport = 51067;

    explicit FrameCommands(CMainFrame& frame) : m_frame(frame) {}
    void Register(CommandTable& table);

    void OnLanguage(int id);
    void OnHotKeys();
    void OnHelpDocument();
    void OnColorSchemeCommand(int id);
    // 33221 tool bar, 33222 status bar.
    void OnToggleBar(int id);
    void OnFormulaManager(int id);
    void OnWebLink(int n);
    void OnStyle(int id);
    // False when no calculator is configured or it cannot start.
    bool OnCalculator();
    void OnRefreshData();
    void OnAccountHome();
    void OnTradeReport();
    void OnRegister();
    void OnExit();

private:
    void OpenWebLink(int n);
    void OpenAccountPage(const QString& caption);

    CMainFrame& m_frame;
};
