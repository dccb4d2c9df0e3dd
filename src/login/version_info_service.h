#pragma once
// The version information the login window checks the client against: the
// web subsystem downloads the dealer's version answer and reads it, and
// registers itself here at start-up. Without a registered service the
// version check is skipped. UI thread.
class QObject;
class QString;

class IVersionInfoService {
public:
    virtual ~IVersionInfoService() = default;
    // Starts the download; `window` gets WM_USER+200 with lParam 102 once it
    // has ended (and may get lParam 0 before that).
    virtual void RequestVersionInfo(QObject* window) = 0;
    // Reads the downloaded answer of request type lParam: false (force 0)
    // unless it is a version answer. `comment` becomes the path of the
    // release-notes page written in the data folder.
    virtual bool ParseVersionInfo(int lParam, QString& version, QString& comment, QString& url, int& force) = 0;
};

// Not owned; null until registered.
inline IVersionInfoService*& VersionInfoServiceSlot()
{
    static IVersionInfoService* service = nullptr;
    return service;
}
inline IVersionInfoService* GetVersionInfoService() { return VersionInfoServiceSlot(); }
inline void RegisterVersionInfoService(IVersionInfoService* service) { VersionInfoServiceSlot() = service; }
