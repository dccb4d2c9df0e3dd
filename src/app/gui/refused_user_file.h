#pragma once
// A user file that its reader refused (not a regular file, larger than its
// cap, unreadable, or bytes that hold nothing of its kind) is renamed aside
// with the date, so the next save cannot replace what it may still hold.
// The user is told once per run; every file is logged. UI thread only.

#include <QString>

class CXmlDocument;

// True when the path is free for a save afterwards (the file was moved aside
// or is gone); false when it stays in place, and then is held: saves to it
// are refused for the rest of the run (IsUserFileHeld).
bool KeepRefusedUserFile(const QString& path);
bool IsUserFileHeld(const QString& path);

// An XML user file read whole; a file there that the reader refuses is kept
// aside. False when nothing was read.
bool ReadUserXmlFile(CXmlDocument& doc, const QString& path);
// For a reader that found none of its elements in what it read: text beyond
// blanks and the XML declaration is not a file of no elements, and is kept
// aside.
void KeepUserXmlFileWithoutElements(const CXmlDocument& doc, const QString& path);

// For tests: forget the held files and that the user was told.
void ResetRefusedUserFilesForTesting();
