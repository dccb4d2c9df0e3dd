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

#include <QByteArray>
#include <QString>

#include <optional>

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

// Removes the files of a data folder (relative, e.g. "config"; empty for the
// data folder itself) whose names
// match pattern: download answers a former run left behind.
void RemoveDataFiles(const QString& folder, const QString& pattern);

// The one rule for account names, which name a folder under UserData/, the
// account's store and a value in User.ini: refused when empty or blank,
// longer than 64 characters, "." or "..", starting with '.', beginning or
// ending with a blank, or holding '/', '\\', ':', '*', '?', '"', '<', '>',
// '|' or a control character (line breaks). `error` gets the reason.
bool IsValidAccountName(const QString& name, QString* error = nullptr);

// Joins with exactly one '/'.
QString JoinPath(const QString& a, const QString& b);

// The environment word of the server lists: "Real"/"real"/"REAL" name one
// folder or file; returns the lower-case form used on disk ("real", "demo").
QString EnvironmentFolderName(const QString& environment);

// Writes bytes to path through a temporary file in the same folder and a
// rename, so the old file stays whole when anything fails. The temporary file
// has the final file's mode from its creation (0600 at most under the data
// directory); ones left by a writer killed mid-save are removed. A path that
// is not a regular file (a pipe, a device, a folder) is refused.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes);
// The same for a secret: the file is owner-only (0600) from its creation on,
// wherever it lives and whatever mode the old file had.
bool WriteOwnerOnlyFileAtomically(const QString& path, const QByteArray& bytes);

// Removes the group and other bits of a regular file; true when it is
// missing, false when it is not a regular file or keeps a wider mode.
bool RestrictFileToOwner(const QString& path);

// Makes a database file owner-only before SQLite opens it: created empty
// when missing, group and other bits removed when it exists, and the same
// for the journal files beside it (SQLite gives the ones it creates the
// database's mode). False when one of them is not a regular file or its mode
// cannot be changed.
bool MakeOwnerOnlyDatabaseFile(const QString& path);

// The whole file, or nothing when it is missing, unreadable, not a regular
// file (a pipe or device is never waited on) or larger than maxBytes.
std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 maxBytes);

}  // namespace platform
