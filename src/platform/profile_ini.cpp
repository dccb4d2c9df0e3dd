#include "platform/profile_ini.h"
#include "platform/profile_section_text.h"

#include "platform/app_paths.h"
#include "platform/locale_numbers.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QHash>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <ctime>
#include <sys/stat.h>

namespace platform {

namespace {

struct Entry {
    QString key;
    QString value;  // blanks trimmed, quotes still on
    int line = 0;
};

struct Section {
    QString name;
    int headerLine = 0;
    int lastLine = 0;   // last line before the next header (or the file's end)
    int insertAfter = 0;  // a new key goes after this line: the last key, else the header
    std::vector<Entry> entries;
    QHash<QString, int> keyIndex;  // folded key -> first entry
};

// The lookup form of a section or key name: blanks around it do not count,
// as in the file itself.
QString FoldName(const QString& name);

// A file as lines of raw bytes (so lines we do not touch are written back
// byte for byte) plus an index of its sections and keys.
struct ParsedIni {
    bool bom = false;
    QByteArray eol = "\n";
    std::vector<QByteArray> lines;  // each with its own line end; the last may have none
    std::vector<Section> sections;
    QHash<QString, int> sectionIndex;  // folded name -> first section

    const Section* Find(const QString& section) const
    {
        const auto it = sectionIndex.constFind(FoldName(section));
        return it == sectionIndex.constEnd() ? nullptr : &sections[static_cast<size_t>(*it)];
    }
    const Entry* Find(const QString& section, const QString& key) const
    {
        const Section* s = Find(section);
        if (s == nullptr)
            return nullptr;
        const auto it = s->keyIndex.constFind(FoldName(key));
        return it == s->keyIndex.constEnd() ? nullptr : &s->entries[static_cast<size_t>(*it)];
    }
};

bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r');
}

// Only ASCII blanks: a value may start with an ideographic space.
QString TrimBlanks(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && IsBlank(s.at(b)))
        ++b;
    while (e > b && IsBlank(s.at(e - 1)))
        --e;
    return s.mid(b, e - b);
}

QString FoldName(const QString& name)
{
    return TrimBlanks(name).toCaseFolded();
}

// CR, LF and CRLF all end a line.
qsizetype LineEndLength(const QByteArray& line)
{
    if (line.endsWith("\r\n"))
        return 2;
    return line.endsWith('\n') || line.endsWith('\r') ? 1 : 0;
}

QByteArray LineEndOf(const QByteArray& line)
{
    return line.right(LineEndLength(line));
}

QString Unquote(const QString& v)
{
    if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) && v.back() == v.front())
        return v.mid(1, v.size() - 2);
    return v;
}

std::shared_ptr<ParsedIni> Parse(const QByteArray& bytes)
{
    auto ini = std::make_shared<ParsedIni>();
    qsizetype pos = 0;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        ini->bom = true;
        pos = 3;
    }
    const char* data = bytes.constData();
    const qsizetype size = bytes.size();
    while (pos < size) {
        qsizetype end = pos;
        while (end < size && data[end] != '\n' && data[end] != '\r')
            ++end;
        if (end < size)
            end += data[end] == '\r' && end + 1 < size && data[end + 1] == '\n' ? 2 : 1;
        ini->lines.push_back(bytes.mid(pos, end - pos));
        pos = end;
    }
    if (!ini->lines.empty() && LineEndLength(ini->lines.front()) > 0)
        ini->eol = LineEndOf(ini->lines.front());

    Section* current = nullptr;
    for (int i = 0; i < static_cast<int>(ini->lines.size()); ++i) {
        const QByteArray& line = ini->lines[static_cast<size_t>(i)];
        const QString text = TrimBlanks(QString::fromUtf8(line.constData(), line.size() - LineEndLength(line)));
        if (current != nullptr)
            current->lastLine = i;
        if (text.isEmpty() || text.front() == QLatin1Char(';') || text.front() == QLatin1Char('#'))
            continue;
        if (text.front() == QLatin1Char('[')) {
            const qsizetype close = text.indexOf(QLatin1Char(']'));
            if (close > 0) {
                if (current != nullptr)
                    current->lastLine = i - 1;
                Section s;
                s.name = TrimBlanks(text.mid(1, close - 1));
                s.headerLine = s.lastLine = s.insertAfter = i;
                ini->sections.push_back(std::move(s));
                current = &ini->sections.back();
                const QString folded = current->name.toCaseFolded();
                if (!ini->sectionIndex.contains(folded))
                    ini->sectionIndex.insert(folded, static_cast<int>(ini->sections.size() - 1));
            }
            continue;  // an unclosed '[' line is neither a header nor a key
        }
        const qsizetype eq = text.indexOf(QLatin1Char('='));
        if (current == nullptr || eq < 0)
            continue;  // keys before the first section, or lines without '=', are not read
        Entry e;
        e.key = TrimBlanks(text.left(eq));
        e.value = TrimBlanks(text.mid(eq + 1));
        e.line = i;
        current->insertAfter = i;
        const QString folded = e.key.toCaseFolded();
        if (!current->keyIndex.contains(folded))
            current->keyIndex.insert(folded, static_cast<int>(current->entries.size()));
        current->entries.push_back(std::move(e));
    }
    return ini;
}

QByteArray Serialize(const ParsedIni& ini)
{
    QByteArray out;
    if (ini.bom)
        out += "\xEF\xBB\xBF";
    for (const QByteArray& line : ini.lines) {
        out += line;
        if (LineEndLength(line) == 0)  // the old last line, now followed by more
            out += ini.eol;
    }
    return out;
}

// A new line in the file's own line ending.
QByteArray Line(const ParsedIni& ini, const QString& text)
{
    return text.toUtf8() + ini.eol;
}

QString CacheKey(const QString& file)
{
    if (file.startsWith(QLatin1Char('/')))
        return file;
    return QDir::current().absoluteFilePath(file);
}

struct FileStamp {
    int64_t size = -1;
    int64_t mtimeNs = 0;
    uint64_t inode = 0;
    bool operator==(const FileStamp&) const = default;
};

// False when the path is missing or not a regular file.
bool Stamp(const QString& path, FileStamp* stamp)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    stamp->size = static_cast<int64_t>(st.st_size);
    stamp->mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp->inode = static_cast<uint64_t>(st.st_ino);
    return true;
}

int64_t NowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// File times advance in coarse ticks: a file read within a tick of its last
// change could change again with the same size and time. Such an entry is
// checked again by reading the file until its time is safely in the past.
constexpr int64_t kRacyWindowNs = 50'000'000;

struct CacheEntry {
    FileStamp stamp;
    std::shared_ptr<const ParsedIni> ini;
    bool racy = false;
};

constexpr int kMaxCachedFiles = 256;
// Settings files are a few kilobytes; a larger one is not read at all.
constexpr qint64 kMaxProfileBytes = 16 * 1024 * 1024;

std::mutex g_cacheMutex;
QHash<QString, CacheEntry> g_cache;
std::mutex g_writeMutex;  // one read-modify-write at a time

void StoreInCache(const QString& key, const FileStamp& stamp, int64_t readAtNs, std::shared_ptr<const ParsedIni> ini)
{
    std::lock_guard lock(g_cacheMutex);
    if (g_cache.size() >= kMaxCachedFiles && !g_cache.contains(key))
        g_cache.clear();
    g_cache.insert(key, CacheEntry{stamp, std::move(ini), readAtNs - stamp.mtimeNs < kRacyWindowNs});
}

// A file that exists but cannot be read gives the defaults; say so once per
// file, not at every read.
void ReportUnreadableOnce(const QString& file, const QString& reason)
{
    static std::mutex mutex;
    static QSet<QString> reported;
    std::lock_guard lock(mutex);
    if (reported.contains(file))
        return;
    reported.insert(file);
    qWarning("cannot read profile file %s: %s", qUtf8Printable(file), qUtf8Printable(reason));
}

// The parsed file, or null when it does not exist or cannot be read.
std::shared_ptr<const ParsedIni> Load(const QString& file)
{
    if (file.isEmpty())
        return nullptr;
    const QString key = CacheKey(file);
    FileStamp stamp;
    if (!Stamp(key, &stamp)) {
        std::lock_guard lock(g_cacheMutex);
        g_cache.remove(key);
        return nullptr;
    }
    {
        std::lock_guard lock(g_cacheMutex);
        const auto it = g_cache.constFind(key);
        if (it != g_cache.constEnd() && it->stamp == stamp && !it->racy)
            return it->ini;
    }
    const int64_t readAt = NowNs();
    // Stamp first, read second: if the file changes in between, the stored
    // stamp is older than the content and the next read parses again.
    const std::optional<QByteArray> bytes = ReadRegularFile(key, kMaxProfileBytes);
    if (!bytes) {
        ReportUnreadableOnce(key, QStringLiteral("unreadable, not a regular file or over %1 bytes").arg(kMaxProfileBytes));
        return nullptr;
    }
    std::shared_ptr<const ParsedIni> ini = Parse(*bytes);
    StoreInCache(key, stamp, readAt, ini);
    return ini;
}

bool HasLineBreak(const QString& s)
{
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

// Names and values that would change the file's structure when written as
// they are (a line break in a value would add keys or sections) are refused.
bool WritableSection(const QString& section)
{
    return !HasLineBreak(section) && !section.contains(QLatin1Char(']'));
}

bool WritableKey(const QString& key)
{
    const QString k = TrimBlanks(key);
    return !HasLineBreak(key) && !key.contains(QLatin1Char('=')) &&
           !(k.startsWith(QLatin1Char('[')) || k.startsWith(QLatin1Char(';')) || k.startsWith(QLatin1Char('#')));
}

bool Usable(const ProfileWrite& w)
{
    return !w.key.isNull() && !w.value.isNull() && WritableSection(w.section) && WritableKey(w.key) &&
           !HasLineBreak(w.value);
}

// The line a write of an existing entry leaves: the key as the file spells
// it, the line's own ending.
QByteArray RewrittenLine(const Entry& e, const QByteArray& old, const QString& value)
{
    return (e.key + QLatin1Char('=') + value).toUtf8() + LineEndOf(old);
}

// Every write already in the parse exactly as it would be written.
bool HoldsAll(const ParsedIni& ini, const std::vector<const ProfileWrite*>& writes)
{
    for (const ProfileWrite* w : writes) {
        const Section* s = ini.Find(w->section);
        const auto it = s ? s->keyIndex.constFind(FoldName(w->key)) : QHash<QString, int>::const_iterator();
        if (!s || it == s->keyIndex.constEnd())
            return false;
        const Entry& e = s->entries[static_cast<size_t>(*it)];
        const QByteArray& old = ini.lines[static_cast<size_t>(e.line)];
        if (old != RewrittenLine(e, old, w->value))
            return false;
    }
    return true;
}

enum class Change { None, Changed, Failed };

// The parsed file as it is on disk now, for editing: a copy of the cached
// parse (Load) when the file is unchanged since, so a setting written again
// with its own value costs no read. Null when it exists but cannot be read;
// an empty file's parse when it is missing.
std::shared_ptr<ParsedIni> ParseForEdit(const QString& key, bool* exists)
{
    if (const std::shared_ptr<const ParsedIni> parsed = Load(key)) {
        *exists = true;
        return std::make_shared<ParsedIni>(*parsed);
    }
    *exists = QFileInfo::exists(key);
    return *exists ? nullptr : Parse(QByteArray());
}

// Edits the file as it is on disk (see ParseForEdit) and writes it back
// atomically when something changed.
template <class Edit>
bool Modify(const QString& file, bool createIfMissing, Edit edit)
{
    if (file.isEmpty())
        return false;
    std::lock_guard writeLock(g_writeMutex);
    const QString key = CacheKey(file);
    bool exists = false;
    std::shared_ptr<ParsedIni> ini = ParseForEdit(key, &exists);
    if (!ini)
        return false;  // never replace a file we could not read
    if (!exists && !createIfMissing)
        return true;
    const Change change = edit(*ini);
    if (change == Change::Failed)
        return false;
    if (change == Change::None)
        return true;
    const QByteArray out = Serialize(*ini);
    if (!WriteFileAtomically(key, out))
        return false;
    FileStamp stamp;
    const int64_t writtenAt = NowNs();
    if (Stamp(key, &stamp))
        StoreInCache(key, stamp, writtenAt, Parse(out));
    return true;
}

std::vector<const Section*> SectionsNamed(const ParsedIni& ini, const QString& section)
{
    const QString folded = FoldName(section);
    std::vector<const Section*> found;
    for (const Section& s : ini.sections)
        if (s.name.toCaseFolded() == folded)
            found.push_back(&s);
    return found;
}

void RemoveLines(ParsedIni& ini, std::vector<std::pair<int, int>> ranges)  // inclusive, any order
{
    std::sort(ranges.begin(), ranges.end());
    for (auto it = ranges.rbegin(); it != ranges.rend(); ++it)
        ini.lines.erase(ini.lines.begin() + it->first, ini.lines.begin() + it->second + 1);
}

}  // namespace

QString ReadProfileString(const QString& section, const QString& key, const QString& defaultValue, const QString& file,
                          int maxChars)
{
    QString value = defaultValue;
    if (const auto ini = Load(file)) {
        if (const Entry* e = ini->Find(section, key))
            value = Unquote(e->value);
    }
    if (maxChars > 0 && value.size() > maxChars - 1)
        value.truncate(maxChars - 1);
    return value;
}

int ReadProfileInt(const QString& section, const QString& key, int defaultValue, const QString& file)
{
    const QString value = ReadProfileString(section, key, QString(), file);
    if (value.isEmpty())
        return defaultValue;
    return LeadingInt(value);
}

int ReadProfileCount(const QString& section, const QString& key, int defaultValue, const QString& file)
{
    return std::clamp(ReadProfileInt(section, key, defaultValue, file), 0, kMaxProfileCount);
}

bool WriteProfileString(const QString& section, const QString& key, const QString& value, const QString& file)
{
    if (key.isNull())
        return DeleteProfileSection(section, file);
    if (value.isNull())
        return DeleteProfileKey(section, key, file);
    return WriteProfileStrings({{section, key, value}}, file);
}

bool WriteProfileStrings(const std::vector<ProfileWrite>& writes, const QString& file)
{
    bool allWritable = true;
    std::vector<const ProfileWrite*> usable;
    for (const ProfileWrite& w : writes) {
        if (!Usable(w)) {
            allWritable = false;
            continue;
        }
        usable.push_back(&w);
    }
    if (usable.empty())
        return allWritable;
    // Settings are mostly written again with the values they hold: the
    // cached parse answers that without copying it for an edit.
    if (const auto held = Load(file); held && HoldsAll(*held, usable))
        return allWritable;
    const bool written = Modify(file, true, [&](ParsedIni& ini) {
        bool changed = false;
        // Lines of new keys and sections; they join the file after every
        // write was placed, so the parsed line numbers hold until then.
        std::deque<QByteArray> made;
        std::map<int, std::vector<size_t>> afterLine;                      // existing line -> new keys
        std::vector<std::pair<size_t, std::vector<size_t>>> newSections;  // header -> its keys
        QHash<QString, size_t> newSectionIndex;
        QHash<QString, size_t> madeKeys;  // section and key -> made line
        for (const ProfileWrite* w : usable) {
            const QString sectionName = FoldName(w->section);
            const QString keyName = FoldName(w->key);
            const QString id = sectionName + QLatin1Char('\n') + keyName;
            const QByteArray newLine = Line(ini, TrimBlanks(w->key) + QLatin1Char('=') + w->value);
            if (const auto m = madeKeys.constFind(id); m != madeKeys.constEnd()) {
                QByteArray& line = made[*m];  // keeps the key as first written
                line = line.left(line.indexOf('=') + 1) + w->value.toUtf8() + ini.eol;
                continue;
            }
            if (const Section* s = ini.Find(w->section)) {
                const auto it = s->keyIndex.constFind(keyName);
                if (it != s->keyIndex.constEnd()) {
                    const Entry& e = s->entries[static_cast<size_t>(*it)];
                    QByteArray& old = ini.lines[static_cast<size_t>(e.line)];
                    const QByteArray line = RewrittenLine(e, old, w->value);
                    if (old != line) {
                        old = line;
                        changed = true;
                    }
                    continue;
                }
                made.push_back(newLine);
                madeKeys.insert(id, made.size() - 1);
                afterLine[s->insertAfter].push_back(made.size() - 1);
                changed = true;
                continue;
            }
            auto ns = newSectionIndex.constFind(sectionName);
            if (ns == newSectionIndex.constEnd()) {
                made.push_back(Line(ini, QLatin1Char('[') + TrimBlanks(w->section) + QLatin1Char(']')));
                newSections.push_back({made.size() - 1, {}});
                ns = newSectionIndex.insert(sectionName, newSections.size() - 1);
            }
            made.push_back(newLine);
            madeKeys.insert(id, made.size() - 1);
            newSections[*ns].second.push_back(made.size() - 1);
            changed = true;
        }
        for (auto it = afterLine.rbegin(); it != afterLine.rend(); ++it) {
            std::vector<QByteArray> lines;
            for (size_t i : it->second)
                lines.push_back(made[i]);
            ini.lines.insert(ini.lines.begin() + it->first + 1, lines.begin(), lines.end());
        }
        for (const auto& [header, keys] : newSections) {
            ini.lines.push_back(made[header]);
            for (size_t i : keys)
                ini.lines.push_back(made[i]);
        }
        return changed ? Change::Changed : Change::None;
    });
    return written && allWritable;
}

bool WriteProfileInt(const QString& section, const QString& key, int value, const QString& file)
{
    return WriteProfileString(section, key, QString::number(value), file);
}

bool ProfileHolds(const std::vector<ProfileWrite>& writes, const QString& file)
{
    std::vector<const ProfileWrite*> all;
    for (const ProfileWrite& w : writes) {
        if (!Usable(w))
            return false;
        all.push_back(&w);
    }
    const auto held = Load(file);
    return held && HoldsAll(*held, all);
}

bool DeleteProfileSection(const QString& section, const QString& file)
{
    return Modify(file, false, [&](ParsedIni& ini) {
        std::vector<std::pair<int, int>> ranges;
        for (const Section* s : SectionsNamed(ini, section))
            ranges.emplace_back(s->headerLine, s->lastLine);
        if (ranges.empty())
            return Change::None;
        RemoveLines(ini, std::move(ranges));
        return Change::Changed;
    });
}

bool DeleteProfileKey(const QString& section, const QString& key, const QString& file)
{
    return Modify(file, false, [&](ParsedIni& ini) {
        const QString folded = FoldName(key);
        std::vector<std::pair<int, int>> ranges;
        for (const Section* s : SectionsNamed(ini, section))
            for (const Entry& e : s->entries)
                if (e.key.toCaseFolded() == folded)
                    ranges.emplace_back(e.line, e.line);
        if (ranges.empty())
            return Change::None;
        RemoveLines(ini, std::move(ranges));
        return Change::Changed;
    });
}

QStringList ReadProfileSectionNames(const QString& file)
{
    QStringList names;
    if (const auto ini = Load(file)) {
        for (const Section& s : ini->sections)
            if (ini->sectionIndex.value(s.name.toCaseFolded()) == &s - ini->sections.data())
                names.append(s.name);
    }
    return names;
}

std::vector<std::pair<QString, QString>> ReadProfileSection(const QString& section, const QString& file)
{
    std::vector<std::pair<QString, QString>> pairs;
    if (const auto ini = Load(file)) {
        if (const Section* s = ini->Find(section)) {
            for (const Entry& e : s->entries)
                pairs.emplace_back(e.key, Unquote(e.value));
        }
    }
    return pairs;
}

bool ProfileSectionExists(const QString& section, const QString& file)
{
    const auto ini = Load(file);
    return ini && ini->Find(section) != nullptr;
}

std::optional<QByteArray> ReplaceProfileSectionText(const QByteArray& fileText, const QString& section,
                                                    const std::vector<std::pair<QString, QString>>& entries)
{
    if (section.isEmpty() || !WritableSection(section))
        return std::nullopt;
    for (const auto& [key, value] : entries)
        if (key.isEmpty() || !WritableKey(key) || HasLineBreak(value))
            return std::nullopt;
    const std::shared_ptr<ParsedIni> ini = Parse(fileText);
    std::vector<QByteArray> replacement;
    replacement.push_back(Line(*ini, QLatin1Char('[') + TrimBlanks(section) + QLatin1Char(']')));
    for (const auto& [key, value] : entries)
        replacement.push_back(Line(*ini, TrimBlanks(key) + QLatin1Char('=') + value));
    std::vector<std::pair<int, int>> copies;  // header through the last key
    for (const Section* s : SectionsNamed(*ini, section))
        copies.emplace_back(s->headerLine, s->insertAfter);
    if (copies.empty()) {
        ini->lines.insert(ini->lines.end(), replacement.begin(), replacement.end());
        return Serialize(*ini);
    }
    const int first = copies.front().first;
    RemoveLines(*ini, std::move(copies));
    ini->lines.insert(ini->lines.begin() + first, replacement.begin(), replacement.end());
    return Serialize(*ini);
}

void ClearProfileCache()
{
    std::lock_guard lock(g_cacheMutex);
    g_cache.clear();
}

}  // namespace platform
