#pragma once
// trader-window-probe intraday: the intraday panes bound to a dealer folder
// (fenshi, ticklist, sidepanel, tickview, tickchart, tick, quick-buy).

// The usage lines, each ending in a newline.
extern const char kIntradayProbeUsage[];
// argv[0] is the command's name; makes its own application. The exit code.
int RunIntradayProbe(int argc, char** argv);
