#pragma once
// What the login window's version check and start log compute: the version
// number of a version text, the checked command line of the updater, and
// the start-log report. Model code; SendStartLog blocks (worker threads).
#include <QString>
#include <QStringList>

#include <optional>
#include <string>

namespace updatecheck {

// ((a * 65536) + (b mod 65536)) * 100 + c of "a.b.c" in unsigned arithmetic
// (parts are their leading integers); "a.b" gives ((a * 65536) + b) * 100,
// a text without a dot 0.
uint32_t VersionTextToNumber(const QString& version);

// The version text of the last version answer (UI thread).
QString& ServerVersionText();

// The updater's arguments for a checked version (digits, at most three
// parts) and an https address with a host; nullopt otherwise.
struct UpdaterLaunch {
    int languageIndex = 0;
    QString version;
    QString url;
    QString restartExe;  // the file name of the running executable
    QString comment;     // the release-notes page's path
};
std::optional<QStringList> UpdaterArguments(const UpdaterLaunch& launch);

// The updater program next to the executable.
QString UpdaterProgram();

// The start-log address ([log] Url of config/ziver.ini + "/public/app/startLog";
// empty when no base is configured) and its JSON body: the installation's
// version "%d%d%d" of [Version] and the campaign values of the query of
// [URL] RegReal of the real environment's server file.
struct StartLogReport {
    std::string url;
    std::string body;
};
StartLogReport ReadStartLogReport();
std::string BuildStartLogBody(const QString& version, const QString& regRealLink);

// One POST of the report (JSON, cookie jar); a failure is logged as
// "CBehaviorStats curl error(%d)". The curl result. Blocks.
int SendStartLog(const StartLogReport& report);

}  // namespace updatecheck
