#pragma once
// The login window's version information: downloads the dealer's version
// answer of the real environment's web API into its own answer file and
// reads it when the window is told the download has ended. UI thread.
#include "login/version_info_service.h"
#include "trade/hub/url_downloader.h"

class VersionInfoService : public IVersionInfoService {
public:
    // Nothing (logged) when the real environment names no web API.
    void RequestVersionInfo(QObject* window) override;
    bool ParseVersionInfo(int lParam, QString& version, QString& page, QString& url, int& force) override;

private:
    CUrlDownloader m_downloader;
};
