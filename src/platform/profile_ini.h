#pragma once
// Profile (ini) files with the semantics callers of the Windows profile
// functions rely on: a missing file, section or key gives the default;
// section and key names compare case-insensitively; integer reads take the
// leading digits (optional sign) and give 0 for a non-numeric value; writes
// create the file, keep every other line and replace the file atomically.
// UTF-8 on disk (a UTF-8 BOM is accepted on read). Parsed files are cached
// by path and invalidated by size and modification time, so repeated reads
// of one key cost no file parse. Thread-safe.
//
// Not QSettings: it escapes keys, treats '%', commas and [General] specially
// and rewrites the whole file in its own form.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>
#include <vector>

namespace platform {

// GetPrivateProfileString. maxChars > 0 cuts the value to maxChars-1
// characters, as a caller's buffer of that size would. Leading and trailing
// blanks of the value are dropped; one pair of surrounding double quotes is
// removed.
QString ReadProfileString(const QString& section, const QString& key, const QString& defaultValue,
                          const QString& file, int maxChars = 0);

// GetPrivateProfileInt.
int ReadProfileInt(const QString& section, const QString& key, int defaultValue, const QString& file);

// WritePrivateProfileString: false when the file cannot be written (the old
// file stays whole). A null key deletes the whole section; a null value
// deletes the key.
bool WriteProfileString(const QString& section, const QString& key, const QString& value,
                        const QString& file);
bool WriteProfileInt(const QString& section, const QString& key, int value, const QString& file);
bool DeleteProfileSection(const QString& section, const QString& file);
bool DeleteProfileKey(const QString& section, const QString& key, const QString& file);

// GetPrivateProfileSectionNames: the sections in file order.
QStringList ReadProfileSectionNames(const QString& file);
// GetPrivateProfileSection: the key/value pairs of a section in file order.
std::vector<std::pair<QString, QString>> ReadProfileSection(const QString& section, const QString& file);
bool ProfileSectionExists(const QString& section, const QString& file);

// Drops cached parses (tests that edit files behind the cache's back).
void ClearProfileCache();

}  // namespace platform
