#pragma once
// The one way the program opens a link for the user: http and https links go
// to the desktop's browser, and files inside the installation (the help
// document, for example) to the desktop's viewer. Anything else (other
// schemes, files elsewhere, programs) is refused with a log line and never
// run: links come from configuration and servers.

#include <QString>

#include <functional>

// True when the link was handed to the desktop.
bool OpenLink(const QString& link);

// What OpenLink would hand over: the URL text, or "" when refused.
QString ResolveOpenableLink(const QString& link);

// Tests record instead of starting the desktop's opener; an empty function
// restores it.
void SetLinkLauncherForTesting(std::function<bool(const QString&)> launcher);
