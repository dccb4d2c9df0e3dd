#pragma once
// Texts by numeric id, read from UTF-8 files of lines "id<TAB>text".
// Escapes \n, \r, \t and \\ in the text; lines starting with '#' and blank lines
// are skipped. Several files merge into one table; an id given twice keeps
// its first text and is reported by Duplicates().

#include <QString>
#include <QStringList>

#include <unordered_map>

class TextTable {
public:
    // Adds the lines of one file; false when it cannot be read. Bad lines
    // (no id, no tab) are skipped and counted in BadLines().
    bool AddFile(const QString& path);
    void AddText(const QString& content, const QString& origin = QString());
    // Every file "<prefix>-*.txt" of dir, in name order; the number of files read.
    int AddFolder(const QString& dir, const QString& prefix);
    // Files "overrides-*.txt" of dir replace the texts of ids this table
    // already has (a generated table's hand-made corrections).
    void ApplyOverrides(const QString& dir);
    // Reads one language folder of a space: "<space>-*.txt" then the overrides.
    int LoadSpace(const QString& dir, const QString& space);
    // Gives every id of `simplified` this table lacks the simplified text, so
    // a caption is never empty; each such id is logged once per process and
    // language (`lang` names it in the log).
    void FillMissingFrom(const TextTable& simplified, const QString& lang);

    QString Text(int id) const;  // "" when missing
    bool Has(int id) const { return m_texts.count(id) != 0; }
    int Size() const { return static_cast<int>(m_texts.size()); }
    const QStringList& Duplicates() const { return m_duplicates; }
    int BadLines() const { return m_badLines; }
    const std::unordered_map<int, QString>& All() const { return m_texts; }

    static QString Unescape(const QString& text);

private:
    std::unordered_map<int, QString> m_texts;
    QStringList m_duplicates;
    int m_badLines = 0;
};

// The text folders: "<root>/<lang>/" with lang "zh_CN", "zh_TW", "en" for the
// language index 0, 1, 2. The root is res/lang under the installation unless
// set (tests).
QString LangFolderName(int index);  // "" for an unknown index
QString LangRootDir();
void SetLangRootDirForTesting(const QString& dir);
