#pragma once
// Where the program's files live.
//
// The installation directory holds what ships (config/, res/, DATA/, ...):
// the executable's folder, or $TRADER_INSTALL_DIR. It is read-only once
// installed. The data directory holds what the program writes, with the same
// relative layout (log/, UserData/, config/ copies it rewrites, KData/):
// $TRADER_DATA_DIR, or the desktop's per-user application data folder. Every
// directory path returned ends with '/'. Paths use '/'.
//
// One lookup rule for configuration files: a file the program never writes is
// read from the installation; a file it rewrites is read from the data
// directory once written there, else from the installation
// (ConfigPathForRead), and always written to the data directory
// (ConfigPathForWrite, which creates the parent folders).

#include <QString>

namespace platform {

QString InstallDir();  // with trailing '/'
QString DataDir();     // with trailing '/'

// Overrides for tests (empty restores the environment/default rule).
void SetInstallDirForTesting(const QString& dir);
void SetDataDirForTesting(const QString& dir);

// Creates the data directory's layout (log/, UserData/, config/, KData/) with
// owner-only permissions, as an installer would. Idempotent.
bool EnsureDataLayout();

// relative: a path under the installation, e.g. "config/demo/rurid.ini".
QString InstallPath(const QString& relative);
QString DataPath(const QString& relative);
QString ConfigPathForRead(const QString& relative);
QString ConfigPathForWrite(const QString& relative);

// Creates a folder (and parents) with owner-only permissions.
bool MakeOwnerOnlyDir(const QString& path);

// Joins with exactly one '/'.
QString JoinPath(const QString& a, const QString& b);

// The environment word of the server lists: "Real"/"real"/"REAL" name one
// folder or file; returns the lower-case form used on disk ("real", "demo").
QString EnvironmentFolderName(const QString& environment);

// Writes bytes to path through a temporary file in the same folder and a
// rename, so the old file stays whole when anything fails.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes);

}  // namespace platform
