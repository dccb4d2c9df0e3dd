// trader-window-probe: the terminal's windows driven headless, one
// subcommand per subsystem; each makes the application its windows need.
//   trader-window-probe SUBCOMMAND COMMAND [ARGUMENT...] [--option VALUE]...
// --help (alone or after a subcommand) prints the usage and exits 0; an
// unknown subcommand, command or option prints it and exits 2.
#include "chart/draw/tools/draw_probe.h"
#include "chart/intraday/tools/intraday_probe.h"
#include "chart/kline/tools/chart_probe.h"
#include "dialogs/indicator/tools/indicator_probe.h"
#include "orders/gui/tools/orders_probe.h"
#include "web/gui/tools/web_probe.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstdio>
#include <cstring>

namespace {

struct Subcommand {
    const char* name;
    int (*run)(int, char**);
    const char* usage;
    const char* what;
};

const Subcommand kSubcommands[] = {
    {"chart", RunChartProbe, kChartProbeUsage, "the K-line chart and chart view bound to a dealer; state files"},
    {"intraday", RunIntradayProbe, kIntradayProbeUsage, "the time-sharing chart, tick lists, side panel, quick buy"},
    {"draw", RunDrawProbe, kDrawProbeUsage, "the drawing tools: shapes, hits, drawing files, chart views"},
    {"orders", RunOrdersProbe, kOrdersProbeUsage, "the order, close, stop and one-click windows against a dealer"},
    {"indicator", RunIndicatorProbe, kIndicatorProbeUsage, "the function help table, formula test, export, import"},
    {"web", RunWebProbe, kWebProbeUsage, "a page in a web view; the report windows and version check"},
};

void PrintUsage(FILE* to)
{
    std::fprintf(to,
                 "usage: trader-window-probe SUBCOMMAND COMMAND [ARGUMENT...] [--option VALUE]...\n"
                 "       trader-window-probe [SUBCOMMAND] --help\n"
                 "Offscreen unless QT_QPA_PLATFORM names a platform.\n"
                 "subcommands:\n");
    for (const Subcommand& s : kSubcommands)
        std::fprintf(to, "  %-10s %s\n", s.name, s.what);
}

bool IsHelp(const char* arg)
{
    return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        PrintUsage(stderr);
        return 2;
    }
    if (IsHelp(argv[1])) {
        PrintUsage(stdout);
        return 0;
    }
    for (const Subcommand& s : kSubcommands) {
        if (std::strcmp(argv[1], s.name) != 0)
            continue;
        for (int i = 2; i < argc; ++i) {
            if (IsHelp(argv[i])) {
                std::printf("usage: %s", s.usage);
                return 0;
            }
        }
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
        // The subcommand's own arguments, its name in place of the program's.
        return s.run(argc - 1, argv + 1);
    }
    std::fprintf(stderr, "trader-window-probe: unknown subcommand %s\n", argv[1]);
    PrintUsage(stderr);
    return 2;
}
