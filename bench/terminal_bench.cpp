// The whole terminal, composed as the program composes it, against the demo
// dealer on loopback: from the login click to the shown workspace whose
// quote list holds the dealer's prices (budget 2 s). A first login, not
// measured, passes the first-login page and the disclaimer; each round then
// composes the terminal anew on the same data folder, types the account and
// clicks, and leaves through the frame's close afterwards.
#include "served_dealer.h"
#include "tests/src/terminal/terminal_driver.h"
#include "tests/src/terminal/terminal_installation.h"

#include "login/explorer.h"
#include "terminal/terminal_composition.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace {

using namespace terminaltest;

struct TerminalSession {
    bench::ServedDealer dealer;
    QTemporaryDir install, data;
    std::unique_ptr<TerminalComposition> terminal;
    QString error;

    bool Prepare()
    {
        qputenv("XDG_CONFIG_HOME", (data.path() + "/xdg-config").toUtf8());
        qputenv("XDG_DATA_HOME", (data.path() + "/xdg-data").toUtf8());
        if (!dealer.Start(10000)) {
            error = dealer.error;
            return false;
        }
        return MakeTerminalInstallation(install.path() + "/", dealer.dir.path(), dealer.server->ports(), &error);
    }
    bool Compose()
    {
        TerminalOptions options;
        options.installDir = install.path() + "/";
        options.dataDir = data.path() + "/";
        terminal = std::make_unique<TerminalComposition>(options);
        return terminal->Start({QStringLiteral("trader")}) &&
               WaitFor([] { return LoginDialog() && LoginDialog()->isVisible(); }, 10000) &&
               TypeLogin(QString::number(dealer.account), QString::fromUtf8(dealer.password));
    }
    void Click() { QTest::mouseClick(LoginDialog()->LoginButton(), Qt::LeftButton); }
    static bool LiveWorkspace() { return WorkspaceShown() && QuoteListFilled(); }
    bool Leave()
    {
        const bool closed = CloseFrame();
        terminal.reset();
        return closed;
    }
};

void BM_TerminalLoginClickToLiveWorkspace(benchmark::State& state)
{
    TerminalSession s;
    if (!s.Prepare() || !s.Compose()) {
        state.SkipWithError(("cannot start: " + s.error).toStdString().c_str());
        return;
    }
    // The first login of this data folder, with its pages.
    ConfirmFirstLoginPageWhenShown();
    s.Click();
    if (!WaitFor([] { return ShownDisclaimer() || WorkspaceShown(); }, 30000)) {
        state.SkipWithError("no first login within 30 s");
        return;
    }
    if (CDlgLoginSM* page = ShownDisclaimer())
        AgreeToDisclaimer(page);
    if (!WaitFor(&TerminalSession::LiveWorkspace, 30000) || !s.Leave()) {
        state.SkipWithError("the first login did not reach the workspace or leave it");
        return;
    }
    for (auto _ : state) {
        if (!s.Compose()) {
            state.SkipWithError("cannot compose again");
            break;
        }
        QElapsedTimer clock;
        clock.start();
        s.Click();
        if (!WaitFor(&TerminalSession::LiveWorkspace, 30000)) {
            state.SkipWithError("no workspace with quotes within 30 s");
            break;
        }
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        if (!s.Leave()) {
            state.SkipWithError("the frame's close did not run the exit sequence");
            break;
        }
    }
    state.counters["budget_ms"] = 2000;
}
BENCHMARK(BM_TerminalLoginClickToLiveWorkspace)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

// The environment the program's own main gives the event loop and the page
// views before the application object exists.
int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QT_NO_GLIB", "1", 0);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 0);
    PrepareWebEngineBeforeApplication();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
