// The terminal gallery (trader-gallery --only terminal): the whole terminal,
// composed as the program composes it and logged in to the demo dealer
// in-process, photographed as a user sees it:
// DIR/<skin>/<language>/<size>/<page>.png for both skins, the three
// languages and two frame sizes (the smallest the frame allows and
// 2560 x 1440), the login window in DIR/<skin>/<language>/. The terminal is
// composed once per process, so each skin and language runs in a child
// process of its own.
#include "tests/src/terminal/gallery/terminal_gallery.h"
#include "tests/src/terminal/terminal_driver.h"
#include "tests/src/terminal/terminal_installation.h"
#include "tests/support/in_process_dealer.h"
#include "tests/support/scripted_message_box.h"

#include "app/config/user_accounts.h"
#include "chart/kline/chart_view.h"
#include "dialogs/settings/default_setting_page.h"
#include "ui/controls/png_button.h"
#include "login/explorer.h"
#include "orders/gui/order_dialog.h"
#include "orders/gui/tools/order_dialog_driver.h"
#include "platform/profile_ini.h"
#include "terminal/terminal_composition.h"
#include "tradepanel/trade_panel.h"
#include "ui/tools/gallery_skin_language.h"

#include <QFileInfo>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>

#include <cstdio>
#include <cstdlib>
#include <typeinfo>

namespace {

using namespace terminaltest;

constexpr int kCommandDockTradePanel = 51054, kCommandSystemSettings = 32933, kCommandMessageCentre = 51060;

struct Shot {
    QString folder;
    int failures = 0;

    void Save(QWidget* window, const QString& page)
    {
        if (!window || !window->isVisible()) {
            std::fprintf(stderr, "no %s to photograph\n", qPrintable(page));
            ++failures;
            return;
        }
        PumpFor(300);
        const QString path = QDir(folder).filePath(page + QStringLiteral(".png"));
        if (!window->grab().save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ++failures;
        }
    }

    static void PumpFor(int ms)
    {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
};

// The action of a command anywhere in the frame's menus (the popups fill
// their items as they open).
QAction* FindMenuAction(const QList<QAction*>& actions, int id)
{
    for (QAction* a : actions) {
        if (QMenu* sub = a->menu()) {
            emit sub->aboutToShow();
            if (QAction* found = FindMenuAction(sub->actions(), id))
                return found;
        } else if (a->data().toInt() == id && a->isEnabled()) {
            return a;
        }
    }
    return nullptr;
}

bool GiveMenuCommand(int id)
{
    QMenuBar* bar = Frame() ? Frame()->MenuBar() : nullptr;
    QAction* action = bar ? FindMenuAction(bar->actions(), id) : nullptr;
    if (!action)
        return false;
    action->trigger();
    PumpEvents();
    return true;
}

// The first shown top-level window whose class name holds `className`.
QWidget* ShownWindowOfClass(const char* className)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && QByteArray(typeid(*w).name()).contains(className))
            return w;
    return nullptr;
}

// Photographs the window once it shows (also inside its modal loop), after
// `settleMs` for what it loads, then closes it and any second one a
// command's echo opens within the next seconds.
// The flag it returns is set once it is done.
std::shared_ptr<bool> PhotographWhenShown(Shot& shot, const char* className, const QString& page, int settleMs)
{
    auto done = std::make_shared<bool>(false);
    auto* timer = new QTimer(qApp);
    auto deadline = std::make_shared<QDeadlineTimer>(10000);
    auto taken = std::make_shared<bool>(false);
    QObject::connect(timer, &QTimer::timeout, timer, [=, &shot] {
        QWidget* window = ShownWindowOfClass(className);
        if (window && !*taken) {
            *taken = true;
            Shot::PumpFor(settleMs);
            shot.Save(window, page);
            *deadline = QDeadlineTimer(3000);
        }
        if (window) {
            window->close();
            return;
        }
        if (!deadline->hasExpired())
            return;
        timer->stop();
        timer->deleteLater();
        *done = true;
        if (!*taken) {
            std::fprintf(stderr, "no %s to photograph\n", qPrintable(page));
            ++shot.failures;
        }
    });
    timer->start(20);
    return done;
}

template <class T>
T* WaitForWindow(int ms = 10000)
{
    T* found = nullptr;
    WaitFor([&] { return (found = ShownAnywhere<T>()) != nullptr; }, ms);
    return found;
}

// One skin and one language: the dealer, the installation, the login, then
// every page at both sizes.
int RunOne(const QString& out, int skin, int language)
{
    QTemporaryDir dealerDir, installDir, dataDir;
    qputenv("XDG_CONFIG_HOME", (dataDir.path() + "/xdg-config").toUtf8());
    qputenv("XDG_DATA_HOME", (dataDir.path() + "/xdg-data").toUtf8());
    dealer::DealerCore::Options o;
    o.dataDir = dealerDir.path();
    o.productsPath = WriteAlwaysOpenProducts(dealerDir.path());
    o.scryptCost = dealer::kTestScryptCost;
    dealer::DealerCore core(o);
    QString error;
    uint32_t account = 0;
    QByteArray password;
    if (!core.Open(&error) || !core.CreateAccount("13800000000", 100000, &account, &password, &error)) {
        std::fprintf(stderr, "dealer: %s\n", qPrintable(error));
        return 1;
    }
    // Two open positions for the trade panel.
    const auto& products = core.products().products();
    for (size_t i = 0; i < products.size() && i < 2; ++i) {
        dealer::OrderRequest r;
        r.accountId = account;
        r.requestId = uint32_t(i + 1);
        r.symbol = products[i].code;
        r.volume = 0.1 * double(i + 1);
        r.dir = i == 0 ? dealer::kBuy : dealer::kSell;
        r.price = i == 0 ? core.QuoteOf(products[i]).ask : core.QuoteOf(products[i]).bid;
        core.SubmitOrder(r);
    }
    dealer::DealerServer server(core);
    if (!server.Start(dealerDir.path(), dealer::DealerPorts::Ephemeral(), &error)) {
        std::fprintf(stderr, "dealer: %s\n", qPrintable(error));
        return 1;
    }
    const QString install = installDir.path() + "/", data = dataDir.path() + "/";
    if (!MakeTerminalInstallation(install, dealerDir.path(), server.ports(), &error)) {
        std::fprintf(stderr, "installation: %s\n", qPrintable(error));
        return 1;
    }
    // The language the login window starts in, as a returning user left it.
    QDir().mkpath(data + "UserData");
    platform::WriteProfileString("INFO", "nLang", QString::number(language), data + "UserData/User.ini");

    // Message boxes answered with their first button, so none holds the run.
    ScriptedMessageBox boxes;
    TerminalOptions options;
    options.installDir = install;
    options.dataDir = data;
    options.messageBox = &boxes;
    TerminalComposition terminal(options);
    if (!terminal.Start({QStringLiteral("trader")}) || !WaitFor([] { return LoginDialog() && LoginDialog()->isVisible(); }, 10000)) {
        std::fprintf(stderr, "the login window did not show\n");
        return 1;
    }
    Shot shot;
    const QString base = GallerySkinLanguageDir(out, skin, language);
    shot.folder = base;
    QDir().mkpath(base);
    shot.Save(LoginDialog(), QStringLiteral("login"));

    TypeLogin(QString::number(account), QString::fromUtf8(password));
    // The first-login page: the skin chosen there.
    AnswerWhenShown<CDlgDefaultSettingFirst>([skin](CDlgDefaultSettingFirst* page) {
        if (CPngCheckBox* box = page->Box(CDlgDefaultSetting::kFirstBoxId + (skin == 1 ? 0 : 1)))
            QTest::mouseClick(box, Qt::LeftButton);
        QTest::mouseClick(page->ConfirmButton(), Qt::LeftButton);
    });
    QTest::mouseClick(LoginDialog()->LoginButton(), Qt::LeftButton);
    if (!WaitFor([] { return ShownDisclaimer() || WorkspaceShown(); }, 30000)) {
        std::fprintf(stderr, "no workspace after the login\n");
        return 1;
    }
    if (CDlgLoginSM* page = ShownDisclaimer())
        AgreeToDisclaimer(page);
    if (!WaitFor([] { return WorkspaceShown() && QuoteListFilled(); }, 30000)) {
        std::fprintf(stderr, "no quotes in the workspace\n");
        return 1;
    }
    if (!ShownAnywhere<CDlgIndent>())
        GiveMenuCommand(kCommandDockTradePanel);

    for (const QSize size : {QSize(CMainFrame::kMinWidth, CMainFrame::kMinHeight), QSize(2560, 1440)}) {
        shot.folder = QDir(base).filePath(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
        QDir().mkpath(shot.folder);
        Frame()->showNormal();
        Frame()->resize(size);
        Shot::PumpFor(1500);
        if (CKLineView* chart = VisibleChild<CKLineView>()) {
            const std::pair<int, const char*> modes[] = {
                {1, "chart-time-sharing"}, {2, "chart-tick"}, {0, "chart-kline"}};
            for (const auto& [mode, page] : modes) {
                chart->SwitchMode(mode);
                Shot::PumpFor(3000);
                shot.Save(chart, QString::fromLatin1(page));
            }
        } else {
            std::fprintf(stderr, "no chart on the page\n");
            ++shot.failures;
        }
        shot.Save(ShownAnywhere<CDlgIndent>(), QStringLiteral("trade-panel"));
        // The workspace once the chart's history came in.
        shot.Save(Frame(), QStringLiteral("workspace"));

        // The order dialog on the quote list's first row.
        if (CGridCtrl* grid = QuoteGrid()) {
            Frame()->activateWindow();
            QApplication::setActiveWindow(Frame());
            order_dialog_driver::ClickCell(grid, 1, 0);
            if (QWidget* focus = QApplication::focusWidget())
                QTest::keyClick(focus, Qt::Key_F4);
            CDlgOdd* order = WaitForWindow<CDlgOdd>(5000);
            shot.Save(order, QStringLiteral("order-dialog"));
            if (order)
                order->hide();
        }
        // Modal or not, each is photographed once it shows and then closed.
        const std::pair<int, std::pair<const char*, const char*>> dialogs[] = {
            {kCommandSystemSettings, {"CDlgSysSetting", "settings"}},
            {kCommandMessageCentre, {"CWebPageDlg", "message-centre"}},
        };
        for (const auto& [command, what] : dialogs) {
            const auto done = PhotographWhenShown(shot, what.first, QString::fromLatin1(what.second),
                                                  command == kCommandMessageCentre ? 2500 : 0);
            if (!GiveMenuCommand(command))
                std::fprintf(stderr, "no command %d\n", command);
            WaitFor([&] { return *done; }, 30000);
        }
    }
    if (!boxes.texts.isEmpty())
        std::fprintf(stderr, "boxes: %s\n", qPrintable(boxes.texts.join(QStringLiteral(" | "))));
    CloseFrame();
    terminal.Finish();
    return shot.failures == 0 ? 0 : 2;
}

}  // namespace

void PrepareTerminalGallery()
{
    setenv("QT_NO_GLIB", "1", 0);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 0);
    PrepareWebEngineBeforeApplication();
}

int RunTerminalGallery()
{
    const QString out = GalleryOutDir("trader-gallery --only terminal --out DIR [--skin 0|1] [--lang 0|1|2]");
    if (out.isEmpty())
        return 2;
    // The in-process dealer computes history on the global pool; the
    // painter's image work must still find threads there.
    QThreadPool::globalInstance()->setMaxThreadCount(64);
    const std::vector<int> skins = GallerySkins(), languages = GalleryLanguages();
    if (skins.size() == 1 && languages.size() == 1)
        return RunOne(out, skins.front(), languages.front());
    // Every skin and language asked for, each in a process of its own; the
    // child puts its pictures under --out/terminal again, so it is given
    // the folder this one was given.
    const QString parent = QFileInfo(out).path();
    int result = 0;
    for (const int skin : skins) {
        for (const int language : languages) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--only"), QStringLiteral("terminal"), QStringLiteral("--out"), parent,
                         QStringLiteral("--skin"), QString::number(skin), QStringLiteral("--lang"),
                         QString::number(language)});
            if (!child.waitForFinished(300000) || child.exitCode() != 0) {
                std::fprintf(stderr, "terminal gallery, skin %d, language %d: failed\n", skin, language);
                result = 1;
            }
        }
    }
    return result;
}
