/*
 * Writes and reads the .desktop entries that register the URL scheme and start the program with
 * the session. CreateShortcutFile and ResolveShortcutTarget are the writing and reading halves,
 * and their quoting must stay in step, because SetAutorunValue judges success by reading the entry
 * back and comparing its program with the running executable. EnableAutorun tries that first and
 * falls back on CreateStartupShortcut, which works on the same file. The folders are worked out
 * from the environment on each call.
 */
#include "app/desktop/desktop_integration.h"

#include "app/url_link/web_protocol_command_line.h"
#include "platform/app_paths.h"
#include "platform/profile_ini.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString kEntrySection = QStringLiteral("Desktop Entry");

// A variable that is set but empty counts as unset. The result ends with '/', so callers append
// names directly.
QString EnvDir(const char* variable, const QString& fallbackUnderHome)
{
    QString dir = qEnvironmentVariable(variable);
    if (dir.isEmpty())
        dir = QDir::homePath() + u'/' + fallbackUnderHome;
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

bool HasControlCharacter(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

// A string value of an entry: a backslash is written "\\" (control
// characters never get here; they are refused first).
QString EscapeValue(const QString& text)
{
    QString escaped = text;
    return escaped.replace(u'\\', QLatin1String("\\\\"));
}

// The program of an Exec value: quoted, with '"', '`', '$' and '\' escaped
// inside the quotes and '%' doubled so it is never read as a field code;
// then escaped once more as any string value.
QString QuoteExec(const QString& path)
{
    QString quoted;
    for (const QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    // Exec values use % for field codes, so a literal one is written twice.
    quoted.replace(u'%', QLatin1String("%%"));
    // The path /opt/a$b is first quoted as "/opt/a\$b"; the value escaping then doubles the
    // backslash, giving "/opt/a\\$b" in the file. A backslash in the path ends up as four.
    return EscapeValue(u'"' + quoted + u'"');
}

// Undoes the string escapes of a value (\s \n \t \r \\).
QString UnescapeValue(const QString& value)
{
    QString out;
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A lone backslash at the end has nothing to escape and is kept as it is.
        if (c != u'\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar e = value.at(++i);
        out += e == u's' ? QChar(u' ') : e == u'n' ? QChar(u'\n') : e == u't' ? QChar(u'\t') : e == u'r' ? QChar(u'\r') : e;
    }
    return out;
}

// Undoes QuoteExec in reverse order: value escapes, then quotes, then doubled percent signs.
// Anything after the program is dropped, so "/opt/app" %u gives /opt/app.
QString UnquoteExecProgram(const QString& value)
{
    const QString exec = UnescapeValue(value);
    QString program;
    if (exec.startsWith(u'"')) {
        for (int i = 1; i < exec.size(); ++i) {
            const QChar c = exec.at(i);
            // The character after a backslash is taken literally, so an escaped quote does not end
            // the program.
            if (c == u'\\' && i + 1 < exec.size()) {
                program += exec.at(++i);
            } else if (c == u'"') {
                break;
            } else {
                program += c;
            }
        }
    } else {
        // Without quotes, the program ends at the first space.
        program = exec.section(u' ', 0, 0);
    }
    return program.replace(QLatin1String("%%"), QLatin1String("%"));
}

bool WriteEntry(const QString& path, const QString& content)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    return platform::WriteFileAtomically(path, content.toUtf8());
}

QString AutostartEntryPath(const QString& name) { return GetRunKeyPath() + name + QStringLiteral(".desktop"); }

// The name becomes a file name in the autostart folder, so a '/' or a dot name would lead
// elsewhere. Control characters are refused because CreateShortcutFile would write nothing for
// them.
bool ValidEntryName(const QString& name)
{
    return !name.isEmpty() && !name.contains(u'/') && name != QLatin1String(".") && name != QLatin1String("..") &&
           !HasControlCharacter(name);
}

}  // namespace

DesktopDirs GetDesktopDirs()
{
    DesktopDirs dirs;
    const QString dataHome = EnvDir("XDG_DATA_HOME", QStringLiteral(".local/share"));
    const QString configHome = EnvDir("XDG_CONFIG_HOME", QStringLiteral(".config"));
    dirs.applications = dataHome + QStringLiteral("applications/");
    dirs.autostart = configHome + QStringLiteral("autostart/");
    dirs.mimeappsList = configHome + QStringLiteral("mimeapps.list");
    QString configDirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
    if (configDirs.isEmpty())
        configDirs = QStringLiteral("/etc/xdg");
    // The variable is a colon-separated list and only its first folder is used: "/a:/b" gives
    // /a/autostart/.
    QString common = configDirs.section(u':', 0, 0);
    if (!common.endsWith(u'/'))
        common += u'/';
    dirs.commonAutostart = common + QStringLiteral("autostart/");
    return dirs;
}

QString CurrentExecutablePath()
{
    // Qt knows the path only while an application object exists; before that, the /proc link is
    // resolved instead.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

int RegisterUrlProtocol(const QString& executablePath)
{
    // A line break in the path would add lines of its own to the entry.
    if (executablePath.isEmpty() || HasControlCharacter(executablePath))
        return 0;
    const DesktopDirs dirs = GetDesktopDirs();
    const QString scheme = QString::fromLatin1(kUrlSchemeName);
    const QString entryName = QStringLiteral("trader-%1-handler.desktop").arg(scheme);
    const QString entryPath = dirs.applications + entryName;
    // An existing entry is left alone even when it starts another executable.
    if (QFileInfo::exists(entryPath))
        return 2;
    // The three-argument arg() replaces all markers in one pass, so a "%1" inside the path is not
    // expanded. The %u has no digit, so it stays in the text as the field code for the URL.
    const QString content = QStringLiteral(
                                "[Desktop Entry]\n"
                                "Type=Application\n"
                                "Name=%1Protocol\n"
                                "Exec=%2 %u\n"
                                "Icon=%3\n"
                                "NoDisplay=true\n"
                                "Terminal=false\n"
                                "MimeType=x-scheme-handler/%1;\n")
                                .arg(scheme, QuoteExec(executablePath), EscapeValue(executablePath));
    if (!WriteEntry(entryPath, content))
        return 0;
    // The entry and mimeapps.list sit under different XDG roots, so this folder may still be
    // missing.
    if (!QDir().mkpath(QFileInfo(dirs.mimeappsList).absolutePath()))
        return 0;
    // Done last, so the list does not name an entry that could not be written.
    if (!platform::WriteProfileString(QStringLiteral("Default Applications"),
                                      QStringLiteral("x-scheme-handler/") + scheme, entryName,
                                      dirs.mimeappsList))
        return 0;
    return 1;
}

QString GetRunKeyPath() { return GetDesktopDirs().autostart; }

bool SetAutorunValue(const QString& name)
{
    if (!ValidEntryName(name))
        return false;
    const QString path = AutostartEntryPath(name);
    const QString exe = CurrentExecutablePath();
    QString stored;
    // An entry that already starts this executable is not rewritten; a missing one or one for
    // another program is.
    if (ResolveShortcutTarget(path, stored) && stored == exe)
        return true;
    // The shortcut writer always answers true; only the entry on disk tells
    // whether the write worked.
    CreateShortcutFile(exe, QFileInfo(exe).absolutePath(), path);
    return ResolveShortcutTarget(path, stored) && stored == exe;
}

bool HasAutorunValue(const QString& name)
{
    // Any readable application entry counts, whichever program it starts.
    QString target;
    return ValidEntryName(name) && ResolveShortcutTarget(AutostartEntryPath(name), target);
}

bool DeleteAutorunValue(const QString& name)
{
    return ValidEntryName(name) && QFile::remove(AutostartEntryPath(name));
}

bool CreateShortcutFile(const QString& target, const QString& workingDir, const QString& linkPath)
{
    // Only the last suffix is dropped: my.app.desktop gives the name my.app.
    const QString name = QFileInfo(linkPath).completeBaseName();
    // Nothing is written that would break the entry into other lines; the
    // caller reads the entry back to know whether it is there.
    if (HasControlCharacter(target) || HasControlCharacter(workingDir) || HasControlCharacter(name))
        return true;
    const QString content = QStringLiteral(
                                "[Desktop Entry]\n"
                                "Type=Application\n"
                                "Name=%1\n"
                                "Exec=%2\n"
                                "Path=%3\n"
                                "Terminal=false\n")
                                .arg(EscapeValue(name), QuoteExec(target), EscapeValue(workingDir));
    WriteEntry(linkPath, content);
    return true;
}

bool ResolveShortcutTarget(const QString& linkPath, QString& target)
{
    target.clear();
    QFile file(linkPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Read raw: the Exec value keeps its own quoting, which the profile
    // reader would strip.
    bool inEntry = false;
    bool application = false;
    QString exec;
    for (const QByteArray& rawLine : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.startsWith(u'[')) {
            // Other groups, such as desktop actions, can have Exec lines of their own, so only
            // lines under the main group count.
            inEntry = line == u'[' + kEntrySection + u']';
            continue;
        }
        if (!inEntry)
            continue;
        if (line == QLatin1String("Type=Application"))
            application = true;
        else if (line.startsWith(QLatin1String("Exec=")))
            exec = line.mid(5);
    }
    // On this path target stays empty. An application entry without an Exec line still succeeds,
    // also with an empty target, so callers compare the target as well.
    if (!application)
        return false;
    target = UnquoteExecProgram(exec);
    return true;
}

bool CreateStartupShortcut(const QString& name)
{
    if (!ValidEntryName(name))
        return false;
    const QString path = AutostartEntryPath(name);
    // Unlike SetAutorunValue, this is content with an existing file and does not look at the
    // program in it.
    if (QFileInfo::exists(path))
        return true;
    const QString exe = CurrentExecutablePath();
    CreateShortcutFile(exe, QFileInfo(exe).absolutePath(), path);
    return QFileInfo::exists(path);
}

bool EnableAutorun(const QString& name) { return SetAutorunValue(name) || CreateStartupShortcut(name); }

void DeleteStartupShortcut(const QString& name)
{
    if (ValidEntryName(name))
        QFile::remove(AutostartEntryPath(name));
}

bool FindStartupShortcut()
{
    const QString exe = CurrentExecutablePath();
    const QDir common(GetDesktopDirs().commonAutostart);
    // A missing folder lists no files, so the answer is then false.
    for (const QString& file : common.entryList({QStringLiteral("*.desktop")}, QDir::Files)) {
        QString target;
        if (ResolveShortcutTarget(common.filePath(file), target) && target == exe)
            return true;
    }
    return false;
}
