#pragma once
// The web probe's output lines and its click: both modes print through Print,
// report a failure through Fail and click through ClickAndWait.
#include <QPoint>
#include <QString>

#include <optional>

class CQVHtmlView;
class QWebEngineView;

namespace web_probe {

// One line on standard output, flushed at once.
void Print(const QString& line);

// "trader-window-probe web: why" on standard error; 1, the exit status of a failed run.
int Fail(const QString& why);

// The centre of the first element matching selector once two reads a
// moment apart agree: the scroll that brings it into view and a late layout
// reach the renderer's hit test first, so a click on a busy machine lands
// where the page said. nullopt when no element matches.
std::optional<QPoint> SettledCentre(QWebEngineView* view, const QString& selector);

// Clicks the first element matching selector and waits for what the click
// does: a load, a routed link or a bridge call (and a load either starts).
// False, with a line saying so, when no element matches.
bool ClickAndWait(CQVHtmlView* view, const QString& selector);

}  // namespace web_probe
