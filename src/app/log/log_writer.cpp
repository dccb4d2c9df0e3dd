/*
 * Appends lines to one log file, which is opened and closed again for each line. WriteLog and
 * WriteLogText test the level first, then AppendLine adds the prefix, cuts the line and writes it
 * under the shared lock. Nothing is written until SetLogFileName has set a path and SetLogLevel a
 * level above 0. InstallQtMessageLog leads Qt's own messages into the same log and still passes
 * them to the handler that was there before.
 */
#include "app/log/log_writer.h"

#include "platform/app_paths.h"
#include "platform/clock.h"
#include "platform/sync_lock.h"

#include <QByteArray>
#include <QFile>
#include <QtGlobal>

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {

constexpr int kFormatLineLimit = 3072;  // characters, terminator included
constexpr int kTextLineLimit = 4096;

std::atomic<int> g_logLevel{0};

// The one lock of the log, shared by every thread; it also guards the path.
CMyCriticalSection& LogLock()
{
    static CMyCriticalSection lock;
    return lock;
}

// The level is read without the lock; the global level 0 writes nothing.
bool LevelWritten(int level)
{
    const int global = g_logLevel.load(std::memory_order_relaxed);
    // Higher numbers are more detailed: with the global level 3, lines of level 1 to 3 are written
    // and level 4 is dropped.
    return global > 0 && level <= global;
}

QString g_logPath;
QByteArray g_logPathBytes;  // g_logPath in the file system's encoding

// Builds the line, cuts it to the limit and writes it; returns its length.
int AppendLine(int level, const QString& message, int lineLimit)
{
    // Held from the path check to fclose, so lines of different threads do not mix and the path
    // cannot change midway.
    CMySingleLock guard(&LogLock());
    if (g_logPathBytes.isEmpty())
        return 0;
    std::FILE* file = std::fopen(g_logPathBytes.constData(), "ab");
    if (!file)
        return 0;  // missing log folder or no access: the line is dropped

    const platform::LocalTime t = platform::LocalTimeNow();
    QString line = QString::asprintf("[%d] [0x%x:0x%x] [%d-%02d-%02d %02d:%02d:%02d %03d] ", level,
                                     platform::CurrentProcessId(), platform::CurrentThreadId(), t.year,
                                     t.month, t.day, t.hour, t.minute, t.second, t.millisecond);
    line += message;
    // The limit counts the line feed and the terminator.
    const int maxText = lineLimit - 2;
    if (line.size() > maxText) {
        int cut = maxText;
        if (line.at(cut - 1).isHighSurrogate())
            --cut;  // never split a surrogate pair
        line.truncate(cut);
    }
    line += QLatin1Char('\n');
    const int qv = line.indexOf(QLatin1String("QV"));
    if (qv >= 0)
        line.replace(qv, 2, QLatin1String("YQ"));

    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), file);
    std::fclose(file);
    return static_cast<int>(line.size());
}

}  // namespace

bool SetLogFileName(const QString& fileName)
{
    // A refused name leaves the current path in use.
    if (fileName.isEmpty() || !fileName.contains(QLatin1Char('.')))
        return false;
    const QString path = platform::DataPath(QStringLiteral("log/")) + fileName;
    CMySingleLock guard(&LogLock());
    g_logPath = path;
    g_logPathBytes = QFile::encodeName(path);
    return true;
}

QString GetLogFilePath()
{
    CMySingleLock guard(&LogLock());
    return g_logPath;
}

void SetLogLevel(int level)
{
    g_logLevel.store(level, std::memory_order_relaxed);
}

int GetLogLevel()
{
    return g_logLevel.load(std::memory_order_relaxed);
}

int WriteLog(int level, const char* format, ...)
{
    // Tested before formatting, so a line that is not wanted costs almost nothing.
    if (!LevelWritten(level) || !format)
        return 0;
    va_list args;
    va_start(args, format);
    const QString message = QString::vasprintf(format, args);
    va_end(args);
    return AppendLine(level, message, kFormatLineLimit);
}

void WriteLogText(int level, const QString& text)
{
    if (!LevelWritten(level))
        return;
    AppendLine(level, text, kTextLineLimit);
}

std::string MaskPhone(std::string_view phone)
{
    // Three leading and two trailing characters stay visible, which would reveal a number of five
    // or fewer entirely, so that becomes all stars. "12345678901" gives "123******01".
    if (phone.size() <= 5)
        return std::string(phone.size(), '*');
    return std::string(phone.substr(0, 3)) + std::string(phone.size() - 5, '*') + std::string(phone.substr(phone.size() - 2));
}

namespace {
QtMessageHandler g_previousQtHandler = nullptr;

void QtMessageToLog(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Warnings, critical and fatal messages keep level 1; info and debug messages need a global
    // level of 4 or 5.
    int level = 1;
    if (type == QtInfoMsg)
        level = 4;
    else if (type == QtDebugMsg)
        level = 5;
    // Qt names the category "default" when the code chose none; only other names are put before
    // the message.
    const QString category = context.category && qstrcmp(context.category, "default") != 0
                                 ? QString::fromUtf8(context.category) + QStringLiteral(": ")
                                 : QString();
    WriteLogText(level, category + message);
    if (g_previousQtHandler)
        g_previousQtHandler(type, context, message);
}
}  // namespace

void InstallQtMessageLog()
{
    QtMessageHandler previous = qInstallMessageHandler(QtMessageToLog);
    // On a second call the previous handler is QtMessageToLog itself; storing it would make the
    // handler call itself without end.
    if (previous != QtMessageToLog)
        g_previousQtHandler = previous;
}
