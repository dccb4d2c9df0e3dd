#pragma once
// trader-window-probe draw: the renderer on a settable pane (shot, hit),
// the drawing files (convert, roundtrip), the astronomical table's texts
// (astro) and the drawing tools on a chart view bound to a dealer (place,
// list, text, edit, delete, delete-all).

// The usage lines, each ending in a newline.
extern const char kDrawProbeUsage[];
// argv[0] is the command's name; makes its own application. The exit code.
int RunDrawProbe(int argc, char** argv);
