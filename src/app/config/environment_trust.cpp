/*
 * Finds the certificate file named in an environment's server ini and hands it to the shared HTTP
 * client, and works out from the real environment's trade list which environment applies by
 * default. It keeps no state of its own; each call reads the ini files again.
 */
#include "app/config/environment_trust.h"

#include "app/http/http_client.h"
#include "platform/app_paths.h"
#include "platform/profile_ini.h"

#include <QDir>

namespace {
constexpr int kMaxPathText = 260;

QString EnvironmentWord(bool demo) { return demo ? QStringLiteral("demo") : QStringLiteral("real"); }
}  // namespace

QString TrustedCaFileOf(bool demo)
{
    const QString serverIni = platform::ConfigPathForRead(QStringLiteral("config/rurid%1.ini").arg(EnvironmentWord(demo)));
    const QString file =
        platform::ReadProfileString(QStringLiteral("TLS"), QStringLiteral("cafile"), QString(), serverIni, kMaxPathText);
    // An empty value is returned before the path is completed, because callers take empty as the
    // system's store.
    if (file.isEmpty() || QDir::isAbsolutePath(file))
        return file;
    return platform::InstallPath(file);
}

bool DefaultEnvironmentIsDemo()
{
    // Read as the login reads the trade list: a missing count is one server.
    const QString realList = platform::ConfigPathForRead(QStringLiteral("config/%1/rurid.ini").arg(EnvironmentWord(false)));
    // Only a count that is present and zero or less selects demo.
    return platform::ReadProfileInt(QStringLiteral("QVTRADESVR"), QStringLiteral("count"), 1, realList) <= 0;
}

void ApplyEnvironmentTrust(bool demo) { GetHttpClient()->SetTrustedCaFile(TrustedCaFileOf(demo)); }
