#pragma once
// The web probe's output lines and its click: both modes print through Print,
// report a failure through Fail and click through ClickAndWait.
#include <QString>

class CQVHtmlView;

namespace web_probe {

// One line on standard output, flushed at once.
void Print(const QString& line);

// "trader-window-probe web: why" on standard error; 1, the exit status of a failed run.
int Fail(const QString& why);

// Clicks the first element matching selector and waits for what the click
// does: a load, a routed link or a bridge call (and a load either starts).
// False, with a line saying so, when no element matches.
bool ClickAndWait(CQVHtmlView* view, const QString& selector);

}  // namespace web_probe
