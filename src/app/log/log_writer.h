#pragma once
// The client's one log: a text file per start day in the data directory's
// log/ folder, appended line by line by any thread.
//
// Line: "[level] [0xpid:0xtid] [yyyy-mm-dd hh:mm:ss mmm] message\n", UTF-8,
// "\n" line ends. The first "QV" of the whole line becomes "YQ". A line is
// written when its level is at most the global level (0 writes nothing).
// The file is opened, appended and closed for every line under one lock, so
// other programs can read it at any time and lines never interleave. The
// writer never creates the log/ folder: without it nothing is logged.

#include <QString>

#include <string>
#include <string_view>

// Names the log file: DataPath("log/") + name. False (path unchanged) when the
// name is empty or holds no ".".
bool SetLogFileName(const QString& fileName);
// Full path of the log file; empty until SetLogFileName succeeded.
QString GetLogFilePath();

void SetLogLevel(int level);
int GetLogLevel();

// printf rules in the C locale (QString::vasprintf: %s takes UTF-8 bytes,
// %ls UTF-16). The formatted message is written as text, so a "%" in an
// argument stays literal. Lines longer than 3071 characters are cut.
// Returns the number of characters written, 0 when nothing was written.
int WriteLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The same for ready text (never used as a format); lines are cut at 4095
// characters.
void WriteLogText(int level, const QString& text);

// A phone number as the log may hold it: its first three and last two
// characters, the rest starred (five or fewer: all starred).
std::string MaskPhone(std::string_view phone);

// Routes Qt's own messages (qWarning and the logging categories the stores
// use) into this log as well: warnings and errors at level 1, info at 4,
// debug at 5. They still reach the previous handler (standard error).
void InstallQtMessageLog();
