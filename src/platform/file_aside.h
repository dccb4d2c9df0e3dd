#pragma once
// Keeping a user file that its reader refused.

#include <QString>

namespace platform {

// Renames the file to "<path>.<yyyy-mm-dd>" (then "-2", "-3", ... when that
// name is taken), so a later save cannot replace it. A link is renamed
// itself, never what it names. The new path, or empty when the rename failed.
QString SetFileAside(const QString& path);

}  // namespace platform
