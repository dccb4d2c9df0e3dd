// trader-gallery: every window's pictures, one subsystem's gallery per
// --only name. Each subsystem runs in a process of its own, so one gallery's
// skin, language and stores never leak into the next.
#include "chart/draw/tools/draw_probe_gallery.h"
#include "chart/intraday/tools/tick_list_gallery.h"
#include "chart/kline/tools/chart_gallery.h"
#include "dialogs/indicator/tools/indicator_gallery.h"
#include "dialogs/settings/tools/settings_gallery.h"
#include "login/explorer.h"
#include "login/tools/login_gallery.h"
#include "orders/gui/tools/orders_gallery.h"
#include "quote/tools/quote_gallery.h"
#include "shell/tools/shell_gallery.h"
#include "tradepanel/tools/panel_gallery.h"
#include "ui/tools/gallery_skin_language.h"
#include "ui/tools/ui_gallery.h"
#ifdef TRADER_GALLERY_TERMINAL
#include "tests/src/terminal/gallery/terminal_gallery.h"
#endif

#include <QApplication>
#include <QDir>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One row of the gallery table. The name serves both as the word for --only and as the folder
// under DIR. run takes no arguments: the gallery finds its options in the argument list that main
// builds for the application.
struct Subsystem {
    const char* name;
    int (*run)();
    const char* what;
    std::vector<const char*> extraOptions;  // options taking a value, this gallery's own
    void (*beforeApplication)() = nullptr;  // what must come before the application
};

// The web engine starts before the application of a gallery with web pages.
void StartWebEngine()
{
    PrepareWebEngineBeforeApplication();
}

// The table is built on the first call and not changed afterwards, so the pointers that Find and
// Parse hand out stay valid until the program ends. Its order is the order of the usage text and
// of a run without --only. An option that takes a value must be listed with its subsystem, or
// Parse refuses it.
const std::vector<Subsystem>& Subsystems()
{
    static const std::vector<Subsystem> all = {
        {"ui", RunUiGallery, "the controls of the ui library (--show NAME opens one)", {"--show"}},
        {"shell", RunShellGallery, "the main frame, its bars, palette and mini mode", {}},
        {"login", RunLoginGallery, "the login window, binding and speed-test dialogs", {}, StartWebEngine},
        {"orders", RunOrdersGallery, "the order, close and stop windows", {}},
        {"indicator", RunIndicatorGallery, "the indicator and chart dialogs", {}},
        {"quote", RunQuoteGallery,
         "the quote grid, list and tiles (--dealer DIR --account A --password P with --list KEY [--row N] "
         "[--sort COL] or [--buy CODE --lots L] checks them live)",
         {"--dealer", "--account", "--password", "--list", "--row", "--sort", "--buy", "--lots"}},
        {"panel", RunPanelGallery, "the trade panel (--dealer DIR --account A --password P for a dealer's rows)",
         {"--dealer", "--account", "--password"}},
        {"settings", RunSettingsGallery,
         "the settings pages (--show NAME; --dealer DIR [--account A --password P] for a dealer's pages)",
         {"--show", "--dealer", "--account", "--password"}, StartWebEngine},
        {"chart", RunChartGalleries, "the K-line chart, its view, title and indicator strips, order lines", {}},
        {"intraday", RunIntradayGalleries, "the time-sharing and tick charts, tick lists, side panel, quick trade", {}},
        {"draw", RunDrawGallery, "every drawing tool on each chart kind, the astronomical table (skins only)", {}},
#ifdef TRADER_GALLERY_TERMINAL
        // Slow: a dealer, a login and every page at two frame sizes per skin and language.
        {"terminal", RunTerminalGallery, "the whole terminal logged in to an in-process dealer, two frame sizes", {},
         PrepareTerminalGallery},
#endif
    };
    return all;
}

// Goes to standard output when asked for with --help and to standard error after a mistake.
void PrintUsage(FILE* to)
{
    std::fprintf(to,
                 "usage: trader-gallery --out DIR [--only SUBSYSTEM,...] [--skin 0|1] [--lang 0|1|2]\n"
                 "  --out DIR      pictures go to DIR/<subsystem>/...\n"
                 "  --only LIST    the subsystems to draw (all when absent)\n"
                 "  --skin 0|1     dark or light (both when absent; also dark|light)\n"
                 "  --lang 0|1|2   zh_CN, zh_TW or en (all when absent)\n"
                 "subsystems:\n");
    for (const Subsystem& s : Subsystems())
        std::fprintf(to, "  %-10s %s\n", s.name, s.what);
}

// Code 2 marks a wrong command line, apart from the 1 that RunEach returns when a gallery failed.
int Usage()
{
    PrintUsage(stderr);
    return 2;
}

// Matches the exact name, case included. An unknown or empty name gives null, which Parse turns
// into a usage error.
const Subsystem* Find(const std::string& name)
{
    for (const Subsystem& s : Subsystems())
        if (name == s.name)
            return &s;
    return nullptr;
}

// Accepts a name or its index in the list, so "light" and "1" both choose the second skin. The
// index is compared as text, so "01" is refused.
bool IsChoice(const std::string& value, const char* const* names, int count)
{
    for (int i = 0; i < count; ++i)
        if (value == names[i] || value == std::to_string(i))
            return true;
    return false;
}

// forwarded is a flat list in which each option is followed by its value, ready to be put into
// another argument list.
struct Arguments {
    std::string out;
    std::vector<const Subsystem*> only;
    std::vector<std::string> forwarded;  // all but --out and --only
    bool help = false;
};

// False for an unknown option, subsystem, skin or language, or a missing value.
bool Parse(int argc, char** argv, Arguments& args)
{
    // The options of all subsystems are pooled, so --lots is accepted even with --only ui and is
    // passed on to every gallery that runs.
    std::vector<std::string> extra;
    for (const Subsystem& s : Subsystems())
        for (const char* option : s.extraOptions)
            extra.emplace_back(option);
    std::string only;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Help takes no value and does not end the parsing, so a wrong option after it still leads
        // to the usage error.
        if (option == "--help" || option == "-h") {
            args.help = true;
            continue;
        }
        const bool known = option == "--out" || option == "--only" || option == "--skin" || option == "--lang" ||
                           std::find(extra.begin(), extra.end(), option) != extra.end();
        // The bound check comes before the value is read, since argv[argc] is a null pointer from
        // which no string can be made.
        if (!known || i + 1 >= argc)
            return false;
        // The next word is taken as the value whatever it looks like: "--out --help" names a
        // folder "--help".
        const std::string value = argv[++i];
        if (option == "--out") {
            args.out = value;
            continue;
        }
        // Only remembered here and split after the loop; when the option is repeated, the last
        // list counts.
        if (option == "--only") {
            only = value;
            continue;
        }
        if (option == "--skin" && !IsChoice(value, kGallerySkinNames, kGallerySkinCount))
            return false;
        if (option == "--lang" && !IsChoice(value, kGalleryLangNames, kGalleryLangCount))
            return false;
        args.forwarded.push_back(option);
        args.forwarded.push_back(value);
    }
    if (only.empty()) {
        for (const Subsystem& s : Subsystems())
            args.only.push_back(&s);
        return true;
    }
    // Cuts the list at its commas. For "ui,quote", of size 8, the first comma is at 2, giving "ui"
    // and start 3; then none is found, min gives 8, the name is "quote", and start 9 ends the
    // loop. The "<=" lets "ui," yield a last empty name, which is refused.
    size_t start = 0;
    while (start <= only.size()) {
        const size_t comma = std::min(only.find(',', start), only.size());
        const Subsystem* s = Find(only.substr(start, comma - start));
        if (!s)
            return false;
        args.only.push_back(s);
        start = comma + 1;
    }
    return true;
}

// Each subsystem in a child process of this program, its pictures under DIR/<name>.
int RunEach(int argc, char** argv, const Arguments& args)
{
    // The parent draws nothing and needs the core application only for its own file path and the
    // child processes.
    QCoreApplication app(argc, argv);
    int failed = 0;
    for (const Subsystem* s : args.only) {
        // A child gets exactly one name, so it takes the single-gallery path in main and starts no
        // children itself. It gets the base folder unchanged, because main appends the subsystem's
        // name.
        QStringList childArgs = {QStringLiteral("--only"), QString::fromLatin1(s->name), QStringLiteral("--out"),
                                 QString::fromStdString(args.out)};
        for (const std::string& a : args.forwarded)
            childArgs << QString::fromStdString(a);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), childArgs);
        // Waits without a time limit before the next child starts, so the galleries run one after
        // another.
        child.waitForFinished(-1);
        // A crash counts like a nonzero exit code. The remaining galleries still run, and one
        // failure is enough to make the result 1.
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            std::fprintf(stderr, "trader-gallery: %s failed\n", s->name);
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    Arguments args;
    if (!Parse(argc, argv, args))
        return Usage();
    if (args.help) {
        PrintUsage(stdout);
        return 0;
    }
    const auto given = [&](const char* option) {
        return std::find(args.forwarded.begin(), args.forwarded.end(), option) != args.forwarded.end();
    };
    const bool showsOne = given("--show");
    if (args.out.empty() && !showsOne)
        return Usage();
    // A page shown in a window needs the screen; pictures do not.
    if (!showsOne && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform variable is set before this point, so the children inherit it too, and before
    // QApplication is built, which is when Qt chooses the platform.
    if (args.only.size() > 1)
        return RunEach(argc, argv, args);
    // There is exactly one entry here: a successful Parse leaves at least one, and longer lists
    // went to RunEach.
    const Subsystem& subsystem = *args.only.front();
    // The gallery reads its own options; its --out is DIR/<subsystem>.
    std::vector<std::string> own = {argv[0]};
    // With --out pics and the subsystem ui, the gallery is told pics/ui. Without --out, which only
    // --show allows, the option is left out.
    if (!args.out.empty())
        own.insert(own.end(), {"--out", QDir(QString::fromStdString(args.out))
                                             .filePath(QString::fromLatin1(subsystem.name))
                                             .toStdString()});
    own.insert(own.end(), args.forwarded.begin(), args.forwarded.end());
    // These pointers lead into the strings of own, so own must not change from here on. The null
    // at the end follows the convention for argv and is not counted in ownArgc.
    std::vector<char*> ownArgv;
    for (std::string& a : own)
        ownArgv.push_back(a.data());
    ownArgv.push_back(nullptr);
    int ownArgc = int(own.size());
    if (subsystem.beforeApplication)
        subsystem.beforeApplication();
    // QApplication keeps references to the count and the array, so both are declared before it and
    // outlive it.
    QApplication app(ownArgc, ownArgv.data());
    return subsystem.run();
}
