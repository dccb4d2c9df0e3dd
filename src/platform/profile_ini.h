#pragma once
// Profile (ini) files with the semantics callers of the Windows profile
// functions rely on: a missing file, section or key gives the default;
// section and key names compare case-insensitively and without the blanks
// around them (given or in the file); integer reads take the leading digits
// (optional sign) and give 0 for a non-numeric value; writes create the file,
// keep every other line and replace the file atomically. CR, LF and CRLF
// all end a line. UTF-8 on disk (a UTF-8 BOM is accepted on read). Parsed
// files are cached by path and invalidated by size and modification time, so
// repeated reads of one key cost no file parse. Thread-safe.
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
// characters, as a caller's buffer of that size would (the default too).
// Leading and trailing blanks (space, tab) of the value are dropped; one pair
// of surrounding double or single quotes is removed. Lines starting with ';'
// or '#' are comments; the first of duplicated sections or keys counts.
QString ReadProfileString(const QString& section, const QString& key, const QString& defaultValue,
                          const QString& file, int maxChars = 0);

// GetPrivateProfileInt: the default for a missing or empty value, else the
// leading integer (0 when there is none; saturates at the int range).
int ReadProfileInt(const QString& section, const QString& key, int defaultValue, const QString& file);

// Counts read from files bound loops over numbered keys ("count", then
// "name1".."name<count>"): a hand-edited count is kept within 0..kMaxProfileCount
// so no loop runs for hours or overflows its index.
inline constexpr int kMaxProfileCount = 4096;
int ReadProfileCount(const QString& section, const QString& key, int defaultValue, const QString& file);

// WritePrivateProfileString: false when the file cannot be written (the old
// file stays whole; the folder is not created). A null key deletes the whole
// section; a null value deletes the key. A new key goes after the last key
// of its section, a new section at the end of the file. Names or values that
// would change the file's structure (a line break anywhere, ']' in a section,
// '=' in a key, a key starting with '[', ';' or '#') are refused with false.
// Deleting a section or key deletes every copy of it.
bool WriteProfileString(const QString& section, const QString& key, const QString& value,
                        const QString& file);
bool WriteProfileInt(const QString& section, const QString& key, int value, const QString& file);
// Many WriteProfileString calls in one read and one atomic rewrite, in order
// (a later write of a key wins). Refused names or values, and null keys or
// values, are skipped and make the result false; the others are written.
struct ProfileWrite {
    QString section;
    QString key;
    QString value;
};
bool WriteProfileStrings(const std::vector<ProfileWrite>& writes, const QString& file);
// True when the file already holds every write as WriteProfileStrings would
// write it, so writing would change nothing; false for a refused write.
bool ProfileHolds(const std::vector<ProfileWrite>& writes, const QString& file);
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
