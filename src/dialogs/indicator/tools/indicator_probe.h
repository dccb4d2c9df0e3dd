#pragma once
// trader-window-probe indicator: the function help table (help-ids), the
// formula editor's test (test-compile) and a user's formulas (export,
// import, info), headless.

// The usage lines, each ending in a newline.
extern const char kIndicatorProbeUsage[];
// argv[0] is the command's name. The exit code.
int RunIndicatorProbe(int argc, char** argv);
