#pragma once
// Cleaner of the local K-line cache: deletes the Real and Demo cache files
// ("K_*" under <directory>/Real and <directory>/Demo) that hold a bar 180
// days old or older, logging each step.

#include "data/kdata_cache_reader.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class CKDataFile {
public:
    // A bar this many seconds old or older makes its file old.
    static constexpr int64_t kMaxAgeSeconds = 15552000;  // 180 days

    CKDataFile();

    void SetDirectory(const QString& directory);
    // Appends the names of the regular files "K_*" of the Real (or Demo) folder.
    void FindFiles(bool real, QStringList& names) const;
    // True when the file holds a bar kMaxAgeSeconds old or older. A short
    // file is read as far as it goes.
    bool KDataDecode(bool real, const QString& name);
    void DeleteOldKData();
    // Frees the decoded sections and empties the directory.
    void Clear();

    const KDataCacheFile& LastDecoded() const { return m_file; }
    // Tests: the reader (default: the registered one) and "now" in UTC seconds.
    void SetReader(const IKDataCacheReader* reader) { m_reader = reader; }
    void SetClock(std::function<int64_t()> now) { m_now = std::move(now); }

private:
    QString FolderPath(bool real) const;

    QString m_directory;
    KDataCacheFile m_file;
    const IKDataCacheReader* m_reader = nullptr;
    std::function<int64_t()> m_now;
};
