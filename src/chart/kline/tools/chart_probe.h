#pragma once
// trader-window-probe chart: the K-line chart bound to a dealer folder
// (ranges, shot, view) and the chart-state reader (state).

// The usage lines, each ending in a newline.
extern const char kChartProbeUsage[];
// argv[0] is the command's name; makes its own application. The exit code.
int RunChartProbe(int argc, char** argv);
