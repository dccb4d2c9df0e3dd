#pragma once
// The check every reader and writer of OrderInfo.ini applies to a product
// code before it names a section of the user's file.

#include <QString>

// Not empty, no brackets or line breaks: a name that cannot add sections or
// keys to the file. A refusal is logged.
bool UsableSection(const QString& section);
