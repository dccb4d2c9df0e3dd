/*
 * Runs the terminal's life from start-up to shut-down and holds the service registry through which
 * it reaches the other subsystems. InitInstance prepares the configuration, store, log and
 * document, then creates the frame hidden and shows the login dialog. ShowMainFrame brings up the
 * workspace once the quote server is usable, BackToLogin returns to the login, and ExitInstance
 * takes things down and gives the exit code. Start-up steps depend on earlier ones, so their order
 * matters. Services are checked for null before use, and message boxes fall back to a plain Qt box
 * when no skinned one is registered.
 */
#include "app/gui/morante_app.h"

#include "app/catalogues/stock_public.h"
#include "app/color/color_manager.h"
#include "app/config/client_config.h"
#include "app/config/config.h"
#include "app/config_blobs/config_blob_io.h"
#include "app/config_blobs/config_store.h"
#include "app/desktop/desktop_integration.h"
#include "app/gui/app_services.h"
#include "app/gui/keyboard_dispatch.h"
#include "app/gui/shared_draw/grid_public.h"
#include "app/gui/single_instance.h"
#include "app/http/http_client.h"
#include "app/http/kept_sends.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "app/sessions/product_sessions.h"
#include "app/stats/behavior_stats.h"
#include "app/stats/stats_events.h"
#include "app/url_link/web_protocol_command_line.h"
#include "libs/langtext/text_res.h"
#include "platform/app_paths.h"
#include "platform/profile_ini.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QIcon>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPixmap>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QSysInfo>

#include <cmath>
#include <cstdio>

// Filled by the application's constructor. It is the name under which InitInstance looks for a
// running instance and later listens itself, so both uses must see the same value.
QString g_strWndClassName;
// Both indicator lists are empty until InitInstance fills them; ChartIndicatorNames hands out
// copies.
QStringList g_lstFenShiIndicators;
QStringList g_lstTickIndicators;

namespace {

// Not owned: set by the constructor and cleared by the destructor.
CMoranteApp* g_app = nullptr;
// "%1" is the data folder.
constexpr int kDataDirUnusableTextId = 90108;

// The services the terminal's composition registers before the start-up
// runs; every entry is null until then.
AppServices g_services;

QString InstallIni() { return platform::ConfigPathForRead(QStringLiteral("config/rurid.ini")); }

// Needs the store, so it has to run after CreateStore. Without one it returns early and the
// configuration keeps the schemes and fonts it already has.
void LoadDefaultSchemesAndFonts(CConfig& config)
{
    IConfigStore* store = GetConfigStore();
    if (!store)
        return;
    LoadDefaultColorSchemes(*store, config.m_defaultSchemes, SchemeOverridesOfBothSkins(*GetColorManager()),
                            config.m_nSkin, config.m_colors);
    LoadFontsBlob(*store, true, config.m_fonts);
}

// A kernel version "6.5.0-14-generic" gives "os ver:6.5". A part that is missing or not a plain
// number counts as 0.
QString OsVersionText()
{
    // The kernel's major.minor stands in for the workstation version.
    const QStringList parts = QSysInfo::kernelVersion().split(u'.');
    const int major = parts.value(0).toInt();
    const int minor = parts.value(1).toInt();
    return QString::asprintf("os ver:%d.%d", major, minor);
}

}  // namespace

// Each part that the ini file does not give falls back to 1, so an installation without the
// entries reports "1.1.1".
QString InstalledVersionText()
{
    const QString ini = InstallIni();
    return QString::asprintf("%d.%d.%d",
                             platform::ReadProfileInt(QStringLiteral("Version"), QStringLiteral("Major"), 1, ini),
                             platform::ReadProfileInt(QStringLiteral("Version"), QStringLiteral("Minor"), 1, ini),
                             platform::ReadProfileInt(QStringLiteral("Version"), QStringLiteral("ThirdVer"), 1, ini));
}

AppServices& GetAppServices() { return g_services; }

QStringList DefaultChartIndicators()
{
    return {QStringLiteral("VOL"), QStringLiteral("MACD"), QStringLiteral("KD"),  QStringLiteral("KDJ"),
            QStringLiteral("OBV"), QStringLiteral("RSI"),  QStringLiteral("W&R"), QStringLiteral("LW&R"),
            QStringLiteral("PSY"), QStringLiteral("ASI"),  QStringLiteral("ROC"), QStringLiteral("B3612"),
            QStringLiteral("BIAS")};
}

// No value means an unknown mode, which callers can tell apart from a known list that is still
// empty before start-up has filled it.
std::optional<QStringList> ChartIndicatorNames(int mode)
{
    switch (mode) {
    case 1: return g_lstFenShiIndicators;
    case 2: return g_lstTickIndicators;
    default: return std::nullopt;
    }
}

// Builds the shared images now, so that the first icon request does not have to load the files.
CStockDoc::CStockDoc()
{
    FormulaTreeImages();
}

// Built once on the first call and kept for the rest of the process; the returned reference stays
// valid.
const std::vector<QImage>& CStockDoc::FormulaTreeImages()
{
    static const std::vector<QImage> images = [] {
        std::vector<QImage> list;
        // The order of these ids is the image index that FormulaTreeIcon takes: 0 is 148.png, 1 is
        // 150.png, 2 is 149.png and 3 is 156.png.
        for (int id : {148, 150, 149, 156}) {
            QImage image(platform::InstallPath(QStringLiteral("res/img/skin/%1.png").arg(id)));
            // A file that cannot be loaded still takes up its place in the list, so the indexes of
            // the images after it do not shift.
            if (image.isNull())
                image = QImage(16, 16, QImage::Format_ARGB32);
            // The 32-bit format is what allows the loop below to read a scan line as QRgb values.
            // Qt's default scaling does not blend pixels, so pure white stays exactly white for
            // the test.
            image = image.convertToFormat(QImage::Format_ARGB32).scaled(16, 16);
            // White is the transparent colour of these bitmaps.
            for (int y = 0; y < image.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x) {
                    // The mask ignores alpha, so white matches whatever its opacity. Only exact
                    // white becomes transparent; 0xFFFFFE keeps its colour.
                    if ((line[x] & 0xFFFFFF) == 0xFFFFFF)
                        line[x] = 0;
                }
            }
            list.push_back(image);
        }
        return list;
    }();
    return images;
}

// An index outside the list, including a negative one, gives an empty icon. The sign is tested
// before the cast, which would turn -1 into a huge number.
QIcon CStockDoc::FormulaTreeIcon(int image)
{
    const std::vector<QImage>& images = FormulaTreeImages();
    return image >= 0 && static_cast<size_t>(image) < images.size()
               ? QIcon(QPixmap::fromImage(images[static_cast<size_t>(image)]))
               : QIcon();
}

// Crash reports are on unless the installation's ini file sets the value to 0.
CrashReportSettings ReadCrashReportSettings()
{
    CrashReportSettings s;
    s.enabled = platform::ReadProfileInt(QStringLiteral("dumpMinOSVer"), QStringLiteral("usedmp"), 1, InstallIni()) != 0;
    return s;
}

CMoranteApp* GetMoranteApp() { return g_app; }

// The window class name must be settled here because InitInstance needs it for its first step, the
// search for a running instance.
CMoranteApp::CMoranteApp()
{
    g_app = this;
    g_strWndClassName = GetClientConfig()->GetWindowClassName();
    if (g_strWndClassName.isEmpty())
        g_strWndClassName = QString::fromLatin1(CClientConfig::DefaultWindowClassName());
}

CMoranteApp::~CMoranteApp()
{
    // The dispatcher is this object's child, so the filter is taken off before the child is
    // deleted. The application object may already be gone, hence the second test.
    if (m_dispatcher && qApp)
        qApp->removeEventFilter(m_dispatcher);
    // A newer application object may have registered itself in the meantime; its pointer must not
    // be cleared.
    if (g_app == this)
        g_app = nullptr;
}

// "/opt/t/app" gives "app". A path without a slash gives the fixed name.
QString CMoranteApp::ExecutableNameOf(const QString& path)
{
    const int slash = path.lastIndexOf(u'/');
    return slash < 0 ? QStringLiteral("QMR7.exe") : path.mid(slash + 1);
}

// False means the program should not go on: another instance took over, the data folder is
// unusable or the frame could not be created. Only the data folder case sets the exit code here. A
// missing login dialog is logged but does not stop the start.
bool CMoranteApp::InitInstance(const QStringList& arguments)
{
    AppServices& services = GetAppServices();

    // Where we run from.
    const QString exePath = CurrentExecutablePath();
    const QString exeName = ExecutableNameOf(exePath);
    // Keeps the trailing slash: "/opt/t/app" gives "/opt/t/". Without a slash, lastIndexOf gives
    // -1 and the folder is empty.
    m_strAppDir = exePath.left(exePath.lastIndexOf(u'/') + 1);

    // Single instance: hand over to the running one when it answers.
    bool foreignInstanceSocket = false;
    // Two conditions must hold before this process gives way: a second process of the same name
    // and an answer from it. If none answers, this one starts in full.
    if (CountProcessesByName(exeName, false) >= 2 &&
        ActivateRunningInstance(g_strWndClassName, 2000, &foreignInstanceSocket))
        return false;

    // URL scheme.
    const int registered = RegisterUrlProtocol(exePath);
    // Results 1 and 2 both count as success. A failure does not stop the start, and it goes to
    // stderr because the log file has no name yet.
    if (registered != 1 && registered != 2)
        std::fputs("注册webProtocol失败!\r\n", stderr);

    // The language comes before the configuration: the configuration caches
    // texts (default indicator names, product tables) when it is created.
    GetLangPublic()->Init();

    // Without a usable data folder nothing could be logged or saved: say so
    // where the user sees it and end with a failure code.
    if (!platform::EnsureDataLayout()) {
        QString text = LoadLangString(kDataDirUnusableTextId);
        if (text.isEmpty())  // no language texts either
            text = QStringLiteral("The data folder %1 cannot be created or written. The terminal stops.");
        // Fills "%1" in either text, the localised one or the built-in one.
        text = text.arg(QDir::toNativeSeparators(platform::DataDir()));
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        ShowMessageBox(text);
        // ExitInstance returns this value as the result of the program.
        m_nExitCode = 1;
        return false;
    }

    // Configuration and start with the desktop.
    CConfig* config = GetConfig();
    config->ApplyTrustedCaFile();  // statistics and downloads trust the dealer from the start
    if (services.marketData) {
        // Done before the user settings are loaded below, since those use the steps installed
        // here.
        services.marketData->InstallConfigStoreSteps();
        // The links' states start as an account switch leaves them: a link an
        // earlier application object of this process lost as it closed would
        // read as this login's quote server refusing it.
        services.marketData->ClearState();
    }
    const int maxAnswerKb =
        platform::ReadProfileInt(QStringLiteral("system"), QStringLiteral("http_max_answer_kb"), 0, InstallIni());
    // Widened to 64 bits before multiplying: 4194304 KB is 4294967296 bytes, more than an int can
    // hold. Without the ini entry the value passed is 0.
    GetHttpClient()->SetMaxAnswerBytes(int64_t(maxAnswerKb) * 1024);
    // Repeated at each start while the setting is on, so the desktop entry is renewed if it was
    // lost.
    if (CConfig::GetAutorun())
        EnableAutorun(CConfig::GetAutorunName());

    // Speed test.
    if (services.speedTest) {
        services.speedTest->Start();
        // Remembered so that ExitInstance stops only a speed test that was really started.
        m_speedTestStarted = true;
    }

    // Server lists, remembered accounts, session tables, default schemes and fonts.
    config->LoadTradeServers();
    config->LoadUserListInfo();
    LoadProductTables(*config, CTextRes::GetInstance()->GetLangType());
    // The store has to exist before the next call, which reads the default schemes and fonts from
    // it.
    if (services.localStore)
        services.localStore->CreateStore();
    LoadDefaultSchemesAndFonts(*config);

    // Today's log.
    const QDate today = QDate::currentDate();
    // Month and day are written without leading zeros, so a name ends in "3-5.txt" and not
    // "03-05.txt".
    SetLogFileName(QString::asprintf("%d-%d-%d.txt", today.year(), today.month(), today.day()));
    SetLogLevel(1);
    WriteLog(1, "It is starting...");
    InstallQtMessageLog();
    WriteLogText(1, OsVersionText());
    // The flag was set while looking for a running instance, but it can only be reported now that
    // the log is set up.
    if (foreignInstanceSocket)
        WriteLog(1, "instance socket held by another user: started as a full instance");

    // Crash reports stay on this machine.
    if (ReadCrashReportSettings().enabled) {
        WriteLog(1, "use dump");
        if (services.crashReport)
            services.crashReport->Install(platform::DataPath(QStringLiteral("log/")), InstalledVersionText());
    } else {
        WriteLog(1, "NOT use dump");
    }

    // Grid resources, language (loaded above), catalogues.
    CreateGridPublic()->LoadResources();
    // Only the values 0 and 1 follow the language: index 1 gives 1, any other index gives 0. Other
    // settings, such as 2, are left as they are. The language must be initialised by now.
    if (config->m_nNameDisplay == 0 || config->m_nNameDisplay == 1)
        config->m_nNameDisplay = g_nLangIndex == 1 ? 1 : 0;
    GetStockPublic()->Init();

    // K-line cache older than 180 days.
    if (services.marketData) {
        services.marketData->PruneBarCache();
        services.marketData->EnableData();
    }
    WriteLog(1, "6...");
    GetColorManager();
    WriteLog(1, "7...");
    g_lstFenShiIndicators = DefaultChartIndicators();
    g_lstTickIndicators = DefaultChartIndicators();

    // The document.
    m_doc = std::make_unique<CStockDoc>();
    WriteLog(1, "7.5...");

    // Let pending start-up events run before the windows appear.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 500);
    WriteLog(1, "after delay load library...");

    // Command line, then the (hidden) main frame.
    CWebProtocolCommandLineInfo link;
    // Parsed before the frame exists, but applied only after the login dialog has been created.
    link.ParseCommandLine(arguments);
    WriteLog(1, "7.7...");
    if (link.m_bValid) {
        WriteLog(1, "7.8...");
    } else {
        WriteLog(1, "7.9...");
        WriteLog(1, "7.91...");
    }
    // The start ends here without a frame. The start-up mark is not set yet, so ExitInstance sends
    // no quit event for it.
    if (!services.mainFrame || !services.mainFrame->CreateFrame())
        return false;

    services.mainFrame->Hide();
    WriteLog(1, "8...");

    // The running instance is found from here on.
    m_listener = new SingleInstanceListener(this);
    // The listener needs a window to bring forward, so this waits until the frame exists. The
    // target is set only when listening succeeded.
    if (m_listener->Listen(g_strWndClassName))
        m_listener->SetTarget(services.mainFrame->MainWindow());

    m_dispatcher = new KeyboardDispatcher(this);
    // Installed on the application object, so the dispatcher sees the events of all widgets, not
    // just those of the main window.
    if (qApp)
        qApp->installEventFilter(m_dispatcher);

    // The login dialog.
    QWidget* login = services.login ? services.login->GetLoginDlg(services.mainFrame->MainWindow()) : nullptr;
    if (login) {
        WriteLog(1, "initinstance 10...");
        // Comes before Show, so the dialog does not appear with a fade or progress left over.
        services.login->ResetForShow();
        services.login->Show();
        WriteLog(1, "initinstance 11...");
    } else {
        WriteLog(1, "initinstance 10 fail...");
    }

    // The link's login fields (never its token).
    if (link.m_bValid && login)
        services.login->ApplyUrlLogin(link.m_strLanguage, link.m_strAccountType, link.m_strLoginName,
                                      link.m_strPassword);

    WriteLog(1, "initinstance 16...");
    m_bStartupDone = 1;
    CBehaviorStats* stats = GetBehaviorStats();
    // The screen size goes into the context before the start event is reported. It is the
    // available area, without the desktop's panels, and stays unset when there is no screen.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        stats->Context().screenWidth = screen->availableGeometry().width();
        stats->Context().screenHeight = screen->availableGeometry().height();
    }
    stats->ReportEvent(stats::kCategoryMain, stats::kActionStart, "1", "");
    WriteLog(1, "initinstance 16.1..");
    return true;
}

// Also copes with a start that ended early: absent services are skipped, and the quit event and
// the speed-test stop depend on marks set during start-up.
int CMoranteApp::ExitInstance()
{
    AppServices& services = GetAppServices();
    if (m_bStartupDone == 1)
        GetBehaviorStats()->ReportEvent(stats::kCategoryMain, stats::kActionQuit, "", "");

    // The market data is destroyed while the configuration still exists; its state is cleared
    // afterwards.
    if (services.marketData)
        services.marketData->DestroyData();
    DestroyConfig();
    DestroyClientConfig();
    if (services.marketData)
        services.marketData->ClearState();

    if (CLangPublic* lang = PeekLangPublic())
        lang->Clear();
    // Released after DestroyConfig, because the configuration used this store.
    if (services.localStore)
        services.localStore->ReleaseStore();

    if (services.tradeHub)
        services.tradeHub->DeleteDataInterface();
    if (services.keyboardWizard)
        services.keyboardWizard->Destroy();
    if (services.tradeDialogs)
        services.tradeDialogs->FreeTradeDialogResources();
    DestroyGridPublic();

    if (services.speedTest && m_speedTestStarted) {
        services.speedTest->Stop();
        // Cleared so that a second call does not stop the speed test again.
        m_speedTestStarted = false;
    }
    // The quit report is worth a short wait, never a hang.
    DestroyBehaviorStats(1000);
    keptsends::DropAll();
    return m_nExitCode;
}

// Returns 1 when the workspace was brought up, 0 when there is no frame or the quote connection is
// not usable.
int CMoranteApp::ShowMainFrame()
{
    AppServices& services = GetAppServices();
    IMainFrameService* frame = services.mainFrame;
    if (!frame || !frame->MainWindow())
        return 0;
    // Without a market-data service the state counts as 0, which leads back to the login just like
    // a lost connection.
    const int quoteState = services.marketData ? services.marketData->QuoteState() : 0;
    if (quoteState != 1 && quoteState != 3) {
        frame->ShowReLoginDlg(QString());
        return 0;
    }
    // The logged-in marks are set before any window is shown, so code that runs as the workspace
    // appears already finds them.
    GetConfig()->m_bLoggedIn = 1;
    GetConfig()->SetAppLoggedIn(true);
    frame->SetShownMarker(1);
    ITradeHubService* hub = services.tradeHub;
    if (hub && hub->HubExists())
        hub->SendLayoutRefresh();
    // Without a hub there is no mini mode, so the frame is shown maximised. In mini mode the frame
    // is not maximised, and the mini view is switched on only if its window exists.
    const bool mini = hub && hub->IsMiniMode();
    if (!mini)
        frame->ShowMaximized();
    else if (hub->HasMiniModeWindow())
        frame->ShowMiniMode(1);
    m_bMainFrameShown = 1;
    // Has to come before the type test below, because restoring the page can decide which business
    // window is active.
    frame->RestoreLastPage();
    if (frame->ActiveBusinessType() == BusinessWindowType::QuoteList)
        platform::PostWindowMessage(frame->ActiveBusinessWindow(), platform::msg::PageSelected);
    frame->UpdateFrameMenu();
    // HandleKeyEvent offers characters only to a wizard that exists, so typing opens it from this
    // point on.
    if (services.keyboardWizard)
        services.keyboardWizard->Create();
    frame->Activate();
    if (services.marketData)
        services.marketData->AnnounceWorkspaceShown();
    return 1;
}

void CMoranteApp::BackToLogin(const QString& message)
{
    const AppServices& services = GetAppServices();
    // The session marker is reset first, and also when there is no frame to show the dialog.
    if (services.marketData)
        services.marketData->ResetSessionMarker();
    if (IMainFrameService* frame = services.mainFrame)
        frame->ShowReLoginDlg(message);
}

void CMoranteApp::OnAppAbout()
{
    if (IAboutBoxService* about = GetAppServices().aboutBox)
        about->RunAboutBox();
}

void CMoranteApp::OnPrintSetup()
{
    // Without a default printer there is nothing to set up, so the user gets a message in place of
    // the dialog.
    if (QPrinterInfo::defaultPrinter().isNull()) {
        ShowMessageBox(LoadLangString(4753));
        return;
    }
    IMainFrameService* frame = GetAppServices().mainFrame;
    int bottom = 0;
    // The starting speed is the negative square root of twice the distance to 5 pixels from the
    // top. A bottom of 55 gives sqrt(2 * 50) = 10, so -10; a bottom of 5 or less gives 0. The
    // fraction is cut off: 30 gives sqrt(50), about 7.07, so -7.
    if (frame && frame->FloatingToolbarBottom(bottom))
        frame->StartFloatingToolbarSlide(-int(std::sqrt(2.0 * std::max(0, bottom - 5))));
    QPrinter printer;
    QPageSetupDialog dialog(&printer, frame ? frame->MainWindow() : nullptr);
    dialog.exec();
}

namespace {

constexpr int kTerminalTitleTextId = 90105;
constexpr int kOkTextId = 90106;
constexpr int kCancelTextId = 90107;

// The box used when no skinned one is registered. It returns the same numbers as that service, so
// callers need not know which box was shown.
int PlainMessageBox(const QString& text, const QString& caption, uint32_t style, QWidget* owner,
                    const QString& first, const QString& second)
{
    QMessageBox box(owner);
    // Captions and button texts in the interface language.
    box.setWindowTitle(caption.isEmpty() ? LoadLangString(kTerminalTitleTextId) : caption);
    box.setText(text);
    QPushButton* one = box.addButton(first.isEmpty() ? LoadLangString(kOkTextId) : first, QMessageBox::AcceptRole);
    QPushButton* two = nullptr;
    // Either style bit brings the second button; with neither, the text in second is not used.
    if (style & (kMessageBoxTwoButtons | kMessageBoxOkCancel))
        two = box.addButton(second.isEmpty() ? LoadLangString(kCancelTextId) : second, QMessageBox::RejectRole);
    box.setDefaultButton(one);
    // Escape counts as the second button (result 2), or as the only button (result 1) when there
    // is no second.
    box.setEscapeButton(two ? static_cast<QAbstractButton*>(two) : one);
    box.exec();
    if (box.clickedButton() == one)
        return 1;
    if (two && box.clickedButton() == two)
        return 2;
    return 8;
}

// All the public functions below come through here. The service is looked up at each call, so a
// message shown before it is registered, such as one early in the start, still appears.
int RunMessageBox(const QString& text, const QString& caption, uint32_t style, QWidget* owner, const QString& first,
                  const QString& second)
{
    if (IMessageBoxService* service = GetAppServices().messageBox)
        return service->DoModal(text, caption, style, owner, first, second);
    return PlainMessageBox(text, caption, style, owner, first, second);
}

}  // namespace

// Passes no caption or button texts, which makes the plain box use the terminal's title and its
// localised standard texts.
int ShowMessageBox(const QString& text, uint32_t style, QWidget* owner)
{
    return RunMessageBox(text, QString(), style, owner, QString(), QString());
}

int ShowMessageBoxWithCaption(const QString& text, const QString& caption, uint32_t style)
{
    return RunMessageBox(text, caption, style, nullptr, QString(), QString());
}

// Always asks for two buttons. In the plain box an empty button text is replaced by the standard
// OK or Cancel text.
int ShowMessageBoxForWindow(const QString& text, const QString& caption, QWidget* owner, const QString& firstButton,
                            const QString& secondButton)
{
    return RunMessageBox(text, caption, kMessageBoxTwoButtons, owner, firstButton, secondButton);
}

// The text is fixed English and not taken from the language texts. Style 0 gives the plain box a
// single button.
int ShowOleInitFailedMessage()
{
    return RunMessageBox(
        QStringLiteral("OLE initialization failed.  Make sure that the OLE libraries are the correct version."),
        QString(), 0, nullptr, QString(), QString());
}
