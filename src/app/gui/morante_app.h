#pragma once
// CMoranteApp: the application object. Runs the start-up sequence (single
// instance, URL scheme, configuration, log, crash handler, language,
// catalogues, the hidden main frame and the login dialog) and the shut-down
// sequence, shows the workspace after a login, returns to the login window
// when the session is lost, and owns the key dispatch, the message boxes,
// the about box and print set-up. UI thread only.

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class KeyboardDispatcher;
class QIcon;
class SingleInstanceListener;
class QWidget;

// The main frame's window-class name (finds a running instance).
extern QString g_strWndClassName;
// Indicators offered on the time-sharing and the tick chart.
extern QStringList g_lstFenShiIndicators;
extern QStringList g_lstTickIndicators;

// The 13 names both indicator lists receive, in order.
QStringList DefaultChartIndicators();
// The system formulas a chart of the mode offers: the time-sharing (1) and
// the tick (2) chart's list; nullopt (every formula) for the other modes.
std::optional<QStringList> ChartIndicatorNames(int mode);

// The formula trees' 16 x 16 images (bitmaps 148, 150, 149, 156, white as
// the transparent colour), filled by the document.
class CStockDoc {
public:
    CStockDoc();
    // Image n as an icon; an empty icon for an n out of range.
    static QIcon FormulaTreeIcon(int image);

private:
    static const std::vector<QImage>& FormulaTreeImages();
};

// Crash-report switch and options, read from config/rurid.ini.
struct CrashReportSettings {
    bool enabled = true;  // [dumpMinOSVer] usedmp, default 1
};
CrashReportSettings ReadCrashReportSettings();
// The installation's version "major.minor.third" ([Version] of config/rurid.ini).
QString InstalledVersionText();

class CMoranteApp : public QObject {
    Q_OBJECT
public:
    CMoranteApp();
    ~CMoranteApp() override;

    // The start-up sequence; false ends the program (ExitInstance follows).
    bool InitInstance(const QStringList& arguments);
    // The shut-down sequence; returns the exit code (0).
    int ExitInstance();

    int ShowMainFrame();
    void BackToLogin(const QString& message);

    void OnAppAbout();
    void OnPrintSetup();

    int m_bMainFrameShown = 0;
    int m_bLoggedIn = 0;
    int m_bGuestLogin = 0;
    QString m_strAppDir;  // with a trailing '/'
    int m_bStartupDone = 0;
    // What ExitInstance returns: 0, or 1 after a start-up that could not run.
    int m_nExitCode = 0;

    // The executable name used by the single-instance test.
    static QString ExecutableNameOf(const QString& path);

    KeyboardDispatcher* Dispatcher() const { return m_dispatcher; }
    SingleInstanceListener* InstanceListener() const { return m_listener; }

private:
    KeyboardDispatcher* m_dispatcher = nullptr;
    SingleInstanceListener* m_listener = nullptr;
    std::unique_ptr<CStockDoc> m_doc;
    bool m_speedTestStarted = false;
};

// The application object; null outside its lifetime.
CMoranteApp* GetMoranteApp();

// Modal message boxes over the skinned message box (a plain one while that
// is not registered). Results: 1 first button or Enter, 2 second button or
// Escape, 8 close box.
constexpr uint32_t kMessageBoxTwoButtons = 4;
// The question icon, with either of the two-button styles.
constexpr uint32_t kMessageBoxIconQuestion = 0x20;
// OK and Cancel (with or without an icon bit): also two buttons.
constexpr uint32_t kMessageBoxOkCancel = 1;
int ShowMessageBox(const QString& text, uint32_t style = 0, QWidget* owner = nullptr);
int ShowMessageBoxWithCaption(const QString& text, const QString& caption, uint32_t style = 0);
int ShowMessageBoxForWindow(const QString& text, const QString& caption, QWidget* owner, const QString& firstButton,
                            const QString& secondButton);
int ShowOleInitFailedMessage();
