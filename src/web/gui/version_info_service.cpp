#include "web/gui/version_info_service.h"

#include "app/config/config.h"
#include "app/log/log_writer.h"
#include "web/version_notice.h"

#include <QFile>

void VersionInfoService::RequestVersionInfo(QObject* window)
{
    QString link, companyId;
    ReadRealNewsLink(link, companyId);
    if (link.isEmpty()) {
        WriteLog(1, "Version check skipped: the real environment names no web API.");
        return;
    }
    const QString url = versionnotice::VersionQueryUrl(link, companyId);
    const QString file = versionnotice::VersionAnswerFile();
    // A failed download leaves the file alone: an answer of an earlier run must not be read as this one's.
    QFile::remove(file);
    m_downloader.Start(url, file, versionnotice::kVersionRequestType, window);
}

bool VersionInfoService::ParseVersionInfo(int lParam, QString& version, QString& page, QString& url, int& force)
{
    return versionnotice::ParseVersionInfo(lParam, version, page, url, force);
}
