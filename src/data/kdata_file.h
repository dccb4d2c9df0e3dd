#pragma once
// Cleaner of the local K-line cache: removes the Real and Demo cache files
// that hold data older than 180 days.

#include <QString>

class CKDataFile {
public:
    void SetDirectory(const QString& directory);
    // Files under <directory>/Real and <directory>/Demo last written more
    // than 180 days ago; each deletion is logged with "OK" or "Fail".
    void DeleteOldKData();
    void Clear();

private:
    QString m_directory;
};
