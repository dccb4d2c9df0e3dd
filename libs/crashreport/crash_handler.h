#pragma once
// A local crash handler. On a fatal signal it writes one report file
// (signal, version, backtrace) into the given folder and lets the signal end
// the process as before. Nothing is sent anywhere.

#include <QString>

namespace crashreport {

// Installs the handler for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT.
// Reports go to <folder>/crash-<seconds since 1970>-<pid>.txt. False when the
// folder path is too long or a handler cannot be set. The handler runs on an
// alternate stack of the installing thread, so a stack overflow there is
// reported too.
bool Install(const QString& folder, const QString& version);
void Uninstall();
bool IsInstalled();

}  // namespace crashreport
