// Budgets: the terminal's start, from the process launch to the login
// window ("initinstance 11..." in its log), at most 500 ms; a repaint of the
// main frame at 1920 x 1080 with the default workspace page at most 8 ms;
// laying that page out at most 0.2 ms; a product passed to four linked
// chart panes at most 20 us.
#include "app/config/user_usage_habit.h"
#include "app/lang/lang_public.h"
#include "data/data_settings.h"
#include "data/market_stores.h"
#include "platform/app_paths.h"
#include "platform/profile_ini.h"
#include "shell/main_frame.h"
#include "shell/main_view.h"
#include "shell/placeholder_views.h"
#include "shell/tools_view.h"

#include "qt_widgets_benchmark_main.h"
#include "shell_bench_workspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QString kTree = QStringLiteral(TRADER_INSTALL_TREE);

// An installation of its own: links to the built folders and a copied
// config/ naming a unique window class, so no running terminal is activated.
bool MakeInstallation(const QString& dir)
{
    // Everything at the top level is linked except config, which is copied because its ini file is
    // changed below; writing through a link would change the built tree itself.
    for (const QFileInfo& entry : QDir(kTree).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QString target = QDir(dir).filePath(entry.fileName());
        if (entry.fileName() == QLatin1String("config"))
            continue;
        // Linking fails if the name is already there, so dir has to be a fresh folder.
        if (!QFile::link(entry.absoluteFilePath(), target))
            return false;
    }
    QDir().mkpath(QDir(dir).filePath(QStringLiteral("config")));
    QDirIterator it(QDir(kTree).filePath(QStringLiteral("config")), QDir::Files | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // Taken relative to the tree and not to its config folder, so the config/ prefix stays:
        // config/a/b.ini lands at the same place under dir.
        const QString relative = QDir(kTree).relativeFilePath(source);
        const QString copy = QDir(dir).filePath(relative);
        // QFile::copy does not create missing folders.
        QDir().mkpath(QFileInfo(copy).path());
        if (!QFile::copy(source, copy))
            return false;
    }
    // The process id keeps the class name apart from that of another benchmark process running at
    // the same time. A failed write makes the whole installation count as failed.
    return platform::WriteProfileString(QStringLiteral("TEXT"), QStringLiteral("wndclass-name"),
                                        QStringLiteral("bench-shell-%1").arg(QCoreApplication::applicationPid()),
                                        QDir(dir).filePath(QStringLiteral("config/ziver.ini")));
}

// Reads every text file in the log folder afresh on each call. A folder that does not exist yet
// lists no files, so early calls just return false; a file that cannot be opened is passed over.
bool LogHas(const QString& dataDir, const QByteArray& line)
{
    const QString logDir = QDir(dataDir).filePath(QStringLiteral("log"));
    for (const QString& name : QDir(logDir).entryList({QStringLiteral("*.txt")}, QDir::Files)) {
        QFile f(QDir(logDir).filePath(name));
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(line))
            return true;
    }
    return false;
}

void BM_StartToLoginWindow(benchmark::State& state)
{
    QTemporaryDir install;
    if (!install.isValid() || !MakeInstallation(install.path())) {
        state.SkipWithError("cannot make the installation");
        return;
    }
    for (auto _ : state) {
        // A new data folder for each start: a log left by the round before would already hold the
        // awaited line and end the wait at once.
        QTemporaryDir data;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("TRADER_INSTALL_DIR"), install.path());
        env.insert(QStringLiteral("TRADER_DATA_DIR"), data.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), data.filePath(QStringLiteral("xdg-data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), data.filePath(QStringLiteral("xdg-config")));
        QProcess trader;
        trader.setProcessEnvironment(env);
        // The program is run from the built tree, while TRADER_INSTALL_DIR points it to the copied
        // installation.
        trader.setProgram(kTree + QStringLiteral("/trader"));
        QElapsedTimer timer;
        timer.start();
        trader.start();
        bool shown = false;
        // The wait is capped at 20 seconds, so a start that never logs the line ends as an error
        // and not as a hang.
        while (!shown && timer.elapsed() < 20000 && trader.state() != QProcess::NotRunning) {
            // The pause and the log reading are part of the measured time, so a result can be late
            // by half a millisecond or a little more, small against the 500 ms budget.
            QThread::usleep(500);
            shown = LogHas(data.path(), "initinstance 11...");
        }
        // Read before the kill, so ending the process is not counted.
        const double seconds = timer.nsecsElapsed() / 1e9;
        trader.kill();
        // Gives the process up to five seconds to go before its data folder is deleted at the end
        // of the round.
        trader.waitForFinished(5000);
        if (!shown) {
            state.SkipWithError("the login window was not shown");
            return;
        }
        // Manual time is given in seconds: 0.35 is reported as 350 ms.
        state.SetIterationTime(seconds);
    }
    state.counters["budget_ms"] = 500;
}
// Manual timing leaves the making of folders and the kill out of the result. The count is fixed at
// five because each round launches a whole process.
BENCHMARK(BM_StartToLoginWindow)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Empty until ShellBenchWorkspace() first runs; shared by the benchmarks after that, so each must
// put back what it changes.
std::unique_ptr<CMainFrame> g_frame;

}  // namespace

CMainFrame& ShellBenchWorkspace()
{
    if (!g_frame) {
        // Everything down to the chart mode is set before the frame is constructed, so that the
        // frame and its default page are built over these settings, views and products.
        platform::SetInstallDirForTesting(kTree + QLatin1Char('/'));
        GetLangPublic()->SetLanguage(0);
        RegisterPlaceholderViews();
        RegisterToolsView();
        std::vector<SymbolInfo> symbols;
        // The same two ids that BM_SetProductToAll switches between.
        for (int32_t id : {101, 102}) {
            SymbolInfo s;
            s.codeId = id;
            s.code = QStringLiteral("P%1").arg(id);
            s.name = s.code;
            s.companyMask = 1;
            s.SetMarketKey(0x010203);
            symbols.push_back(s);
        }
        // Changes two fields in a copy of the current settings and hands the whole record back, so
        // the other fields keep their values.
        DataSettings settings = GetDataSettings();
        settings.firstQueryId = 101;
        settings.companyMode = 1;
        SetDataSettingsForTesting(settings);
        GetData()->Dict().SetSymbols(std::move(symbols));
        GetUserUsageHabit()->m_nChartMode = 2;
        g_frame = std::make_unique<CMainFrame>();
        g_frame->OnCreate();
        g_frame->setAttribute(Qt::WA_DontShowOnScreen);
        g_frame->resize(1920, 1080);
        g_frame->show();
        // Delivers the pending show and resize events before the default page is built.
        QCoreApplication::processEvents();
        g_frame->MainView()->InitDefaultPage();
        QCoreApplication::processEvents();
        // Registered only when the frame is made, so once. Without it the frame would live until
        // static destruction, after main has returned, when widgets can no longer be destroyed
        // properly.
        AtBenchmarkEnd([] { g_frame.reset(); });
    }
    return *g_frame;
}

namespace {

CMainFrame& Workspace()
{
    return ShellBenchWorkspace();
}

void BM_PageRecalcLayout(benchmark::State& state)
{
    CPageLayout& layout = Workspace().MainView()->Layout();
    // The band changes every time, so every pane really moves.
    int band = 0;
    for (auto _ : state) {
        layout.m_nBottomBand = band;
        layout.RecalcLayout();
        band ^= 1;
    }
    // The page is shared, so the band goes back to 0 and the panes are laid out once more for the
    // benchmarks that follow.
    layout.m_nBottomBand = 0;
    layout.RecalcLayout();
    state.counters["budget_ms"] = 0.2;
}
BENCHMARK(BM_PageRecalcLayout)->Unit(benchmark::kMillisecond);

void BM_SetProductToAll(benchmark::State& state)
{
    CPageLayout& layout = Workspace().MainView()->Layout();
    // The budget is for four panes; with another number the time would not be comparable.
    if (layout.LinkedCount() != 4) {
        state.SkipWithError("the default page has not four linked chart panes");
        return;
    }
    int32_t code = 101;
    for (auto _ : state) {
        // The record is moved away by the call, so each round needs a new one, and making it is
        // part of the measured time.
        PageParamPtr record = ChartPageParam::Make(0);
        ChartPageParam::SetProduct(*record, code, 0x010203);
        benchmark::DoNotOptimize(layout.SetProductToAll(std::move(record), nullptr));
        // Switching between 101 and 102 means no round passes the same product as the one before.
        code = code == 101 ? 102 : 101;
    }
    state.counters["budget_us"] = 20;
}
BENCHMARK(BM_SetProductToAll)->Unit(benchmark::kMicrosecond);

void BM_WorkspaceRepaint(benchmark::State& state)
{
    // Called for its effect: it makes sure g_frame is set before it is used below.
    Workspace();
    QImage target(g_frame->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // The painter lives for one round only, so it has finished with the image before the next
        // one begins on it.
        QPainter p(&target);
        g_frame->render(&p);
    }
    state.counters["budget_ms"] = 8;
}
BENCHMARK(BM_WorkspaceRepaint)->Unit(benchmark::kMillisecond);

}  // namespace
