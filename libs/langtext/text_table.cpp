/*
 * Builds id-to-text tables from language files and finds the folders they lie in. LoadSpace reads
 * the base files first and then lets the overrides change them; FillMissingFrom is meant to
 * follow, when the table's own texts are complete. The root folder setting and the record of
 * logged gaps are shared by the whole process, each behind its own mutex.
 */
#include "libs/langtext/text_table.h"

#include "platform/app_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <set>
#include <utility>

namespace {
QMutex g_rootMutex;
QString g_rootOverride;
QMutex g_missingMutex;
std::set<std::pair<QString, int>> g_missingLogged;
}  // namespace

QString TextTable::Unescape(const QString& text)
{
    if (!text.contains(QLatin1Char('\\')))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Reading pairs from the left makes an escaped backslash use up both characters, so \\n
        // gives a backslash and the letter n, not a line break. An unknown escape or a backslash
        // at the end stays as it is.
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar n = text[i + 1];
            if (n == QLatin1Char('n')) { out += QLatin1Char('\n'); ++i; continue; }
            if (n == QLatin1Char('r')) { out += QLatin1Char('\r'); ++i; continue; }
            if (n == QLatin1Char('t')) { out += QLatin1Char('\t'); ++i; continue; }
            if (n == QLatin1Char('\\')) { out += QLatin1Char('\\'); ++i; continue; }
        }
        out += c;
    }
    return out;
}

void TextTable::AddText(const QString& content, const QString& origin)
{
    const QStringList lines = content.split(QLatin1Char('\n'));
    int lineNo = 0;
    for (QString line : lines) {
        ++lineNo;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        bool ok = false;
        // The tab must follow at least one character. "12<TAB>Open" gives id 12 and the text
        // "Open"; further tabs belong to the text, which is not trimmed.
        const int id = tab > 0 ? line.left(tab).trimmed().toInt(&ok) : 0;
        if (!ok) {
            if (!line.trimmed().isEmpty())
                ++m_badLines;
            continue;
        }
        // The first text wins, so the order in which files are added decides between duplicates.
        if (m_texts.count(id)) {
            m_duplicates << QStringLiteral("%1 (%2:%3)").arg(id).arg(origin).arg(lineNo);
            continue;
        }
        m_texts.emplace(id, Unescape(line.mid(tab + 1)));
    }
}

bool TextTable::AddFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    AddText(QString::fromUtf8(f.readAll()), QFileInfo(path).fileName());  // fromUtf8 drops a BOM
    return true;
}

int TextTable::AddFolder(const QString& dir, const QString& prefix)
{
    const QStringList files = QDir(dir).entryList({prefix + QStringLiteral("-*.txt")}, QDir::Files, QDir::Name);
    int n = 0;
    for (const QString& name : files)
        n += AddFile(QDir(dir).filePath(name)) ? 1 : 0;
    return n;
}

void TextTable::ApplyOverrides(const QString& dir)
{
    TextTable overrides;
    overrides.AddFolder(dir, QStringLiteral("overrides"));
    // An override for an id the table lacks is ignored. Among the override files themselves the
    // first one in name order wins.
    for (const auto& [id, text] : overrides.All()) {
        auto it = m_texts.find(id);
        if (it != m_texts.end())
            it->second = text;
    }
}

int TextTable::LoadSpace(const QString& dir, const QString& space)
{
    const int n = AddFolder(dir, space);
    // Without a base file there is nothing to correct. The result counts base files only.
    if (n > 0)
        ApplyOverrides(dir);
    return n;
}

void TextTable::FillMissingFrom(const TextTable& simplified, const QString& lang)
{
    QList<int> missing;
    // emplace leaves an existing text alone and reports true only for an id it added.
    for (const auto& [id, text] : simplified.All())
        if (m_texts.emplace(id, text).second)
            missing << id;
    if (missing.isEmpty())
        return;
    // The hash map has no useful order; sorting makes the log run by rising id.
    std::sort(missing.begin(), missing.end());
    QMutexLocker lock(&g_missingMutex);
    for (int id : missing)
        if (g_missingLogged.emplace(lang, id).second)
            qWarning("text %d missing in %s: the simplified Chinese text is shown", id, qUtf8Printable(lang));
}

QString TextTable::Text(int id) const
{
    const auto it = m_texts.find(id);
    return it == m_texts.end() ? QString() : it->second;
}

QString LangFolderName(int index)
{
    switch (index) {
    case 0: return QStringLiteral("zh_CN");
    case 1: return QStringLiteral("zh_TW");
    case 2: return QStringLiteral("en");
    default: return QString();
    }
}

QString LangRootDir()
{
    QMutexLocker lock(&g_rootMutex);
    if (!g_rootOverride.isEmpty())
        return g_rootOverride;
    return platform::InstallPath(QStringLiteral("res/lang"));
}

void SetLangRootDirForTesting(const QString& dir)
{
    QMutexLocker lock(&g_rootMutex);
    g_rootOverride = dir;
}
