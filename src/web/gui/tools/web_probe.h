#pragma once
// trader-window-probe web: one page in a dialog's web view (page), the hub's
// report windows against a dealer and the login window's version check
// (--dealer, web_probe_dealer.h).

// The usage lines, each ending in a newline.
extern const char kWebProbeUsage[];
// argv[0] is the command's name; makes its own application. The exit code.
int RunWebProbe(int argc, char** argv);
