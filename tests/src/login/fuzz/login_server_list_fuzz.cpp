// A server-list answer applied to a temporary data directory: whatever the
// bytes, every file written is a whole ini file whose server sections the
// readers take in.
#include "login/server_list_answer.h"

#include "platform/app_paths.h"
#include "platform/profile_ini.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Stands for the installed list: one old server, plus a URL entry whose value x must still be
// there after a rewrite.
const char kShippedServerList[] = "[QVGAMESVR]\ncount=1\nhost1=old\nport1=1\n[URL]\nRegReal=x\n";

QTemporaryDir& FuzzServerListDirs()
{
    static QTemporaryDir dir;
    // Both statics are set up once per process, the directory first because the lambda writes into
    // it; every later input reuses the same installation.
    static const bool ready = [] {
        QDir(dir.path()).mkpath("install/config/real");
        QFile f(dir.path() + "/install/config/ruridreal.ini");
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(kShippedServerList);
        f.close();
        platform::SetInstallDirForTesting(dir.path() + "/install/");
        platform::SetDataDirForTesting(dir.path() + "/data/");
        return true;
    }();
    if (!ready)
        std::abort();
    return dir;
}

// The section's count and its numbered keys as a reader finds them.
void CheckServerListSection(const QString& file, const char* section, const char* hostKey)
{
    if (!QFile::exists(file))
        return;
    // The default of -1 makes a missing count fail the range check just as a count of 0 does.
    const int count = platform::ReadProfileInt(section, "count", -1, file);
    if (count < 1 || count > serverlist::kMaxServersPerList)
        std::abort();
    // Keys are numbered from 1, so a count of 2 with the key name IP demands IP1, port1, IP2 and
    // port2.
    for (int n = 1; n <= count; ++n) {
        const QString host = platform::ReadProfileString(section, QString("%1%2").arg(hostKey).arg(n), QString(), file);
        if (!serverlist::IsServerHost(host) ||
            platform::ReadProfileString(section, QString("port%1").arg(n), QString(), file).isEmpty())
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QTemporaryDir& dir = FuzzServerListDirs();
    // Files and cached profile values both go before each input; otherwise the checks below could
    // read what an earlier input wrote.
    QDir(dir.path() + "/data").removeRecursively();
    platform::ClearProfileCache();
    const int result =
        serverlist::ApplyServerList(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), {});
    // Relies on kWritten being the lowest result code and kNotWritten the highest.
    if (result < serverlist::kWritten || result > serverlist::kNotWritten)
        std::abort();
    const QString written = dir.path() + "/data/config/";
    CheckServerListSection(written + "ruridreal.ini", "QVGAMESVR", "host");
    CheckServerListSection(written + "real/kdatadown.ini", "stocksvr", "IP");
    // A rewritten list has to carry over the shipped URL section.
    if (QFile::exists(written + "ruridreal.ini") &&
        platform::ReadProfileString("URL", "RegReal", QString(), written + "ruridreal.ini") != "x")
        std::abort();
    return 0;
}
