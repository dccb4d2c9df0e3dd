#pragma once
// One profile section rewritten inside a file's text, for callers that must
// read one file and write another in a single atomic write (a shipped file's
// data copy): the rest of the text is kept byte for byte, with the parsing
// rules of profile_ini.h.
#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace platform {

// The text with every copy of `section` (header and keys) replaced by one
// section holding `entries` in order: at the place of the first copy, or at
// the end when there is none. Comment and blank lines after a copy's last
// key stay. New lines use the file's line ending. nullopt when a name or a
// value would change the file's structure (the rules of WriteProfileString).
std::optional<QByteArray> ReplaceProfileSectionText(const QByteArray& fileText, const QString& section,
                                                    const std::vector<std::pair<QString, QString>>& entries);

}  // namespace platform
