#pragma once
// trader-window-probe orders: the order, close, stop and one-click windows
// driven by key and mouse against a running dealer.

// The usage lines, each ending in a newline.
extern const char kOrdersProbeUsage[];
// argv[0] is the command's name; makes its own application. The exit code.
int RunOrdersProbe(int argc, char** argv);
