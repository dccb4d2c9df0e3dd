#pragma once
// web-probe's version mode: the login window's version check against a
// dealer folder, in a data folder of its own whose real environment names
// the dealer's web API; prints what the window is handed.
//   web-probe --dealer DIR version
#include <QStringList>

// True when the command line asks for this mode.
bool IsWebVersionProbe(const QStringList& args);
int RunWebVersionProbe(const QStringList& args);
