#pragma once
// Desktop integration: the URL-scheme handler and starting with the desktop
// session, the freedesktop way. A scheme handler is a .desktop entry with
// MimeType x-scheme-handler/<scheme> made the user's default in
// mimeapps.list; starting with the session is an entry in the user's XDG
// autostart folder; a shortcut is a .desktop application entry. Everything is
// per user: a machine-wide entry needs rights the program does not take.

#include <QString>

struct DesktopDirs {
    QString applications;     // $XDG_DATA_HOME/applications/
    QString autostart;        // $XDG_CONFIG_HOME/autostart/
    QString commonAutostart;  // first of $XDG_CONFIG_DIRS + /autostart/ (read only)
    QString mimeappsList;     // $XDG_CONFIG_HOME/mimeapps.list
};
DesktopDirs GetDesktopDirs();

// The running executable's full path.
QString CurrentExecutablePath();

// 0 when the path is empty or a write failed, 1 when the entries were written,
// 2 when the scheme's entry already exists (nothing is written then).
int RegisterUrlProtocol(const QString& executablePath);

// Where the autorun entry of this user lives (the folder, with '/').
QString GetRunKeyPath();
// The autorun entry named `name`: written when missing or pointing at another
// executable; TRUE when it now points at this executable.
bool SetAutorunValue(const QString& name);
bool HasAutorunValue(const QString& name);
bool DeleteAutorunValue(const QString& name);

// A .desktop application entry at linkPath that starts target in workingDir,
// escaped as the desktop-entry format says; nothing is written when the
// target, folder or name holds a control character (always true).
bool CreateShortcutFile(const QString& target, const QString& workingDir, const QString& linkPath);
// The program a shortcut starts; false when the file is not a readable entry.
bool ResolveShortcutTarget(const QString& linkPath, QString& target);

// The session-start shortcut in the user's autostart folder (the common one
// is not written); TRUE when it exists afterwards.
bool CreateStartupShortcut(const QString& name);
void DeleteStartupShortcut(const QString& name);
// TRUE when a shortcut in the common autostart folder starts this executable.
bool FindStartupShortcut();
// Starting with the desktop session: the Run value, else the shortcut;
// false when neither could be written.
bool EnableAutorun(const QString& name);
