/*
 * Picks the ini file that lists the servers of one kind and reads it into host and port pairs.
 * ReadSpeedTestServers gets its path from SpeedTestServerFile, so both follow the same choice of
 * user or environment file. Incomplete entries are kept with defaults, and IsProbeableServer tells
 * which ones can be connected to.
 */
#include "libs/speedtest/speed_test_servers.h"

#include "libs/speedtest/speed_test.h"
#include "platform/app_paths.h"
#include "platform/profile_ini.h"

#include <QFileInfo>

#include <algorithm>

QString SpeedTestServerFile(int kind, bool demo, const QString& userName, int index)
{
    const QString environment = demo ? QStringLiteral("demo") : QStringLiteral("real");
    if (kind == kSpeedTestMarketServers)
        return QStringLiteral("config/%1/kdatadown.ini").arg(environment);
    // The user name names a folder: one that could leave config/ is no user.
    if (index == 0 && !userName.isEmpty() && platform::IsValidAccountName(userName)) {
        const QString user = QStringLiteral("config/%1/rurid.ini").arg(userName);
        // The check uses the resolved path, but the relative one is returned, because the reader
        // resolves it again.
        if (QFileInfo(platform::ConfigPathForRead(user)).isFile())
            return user;
    }
    return QStringLiteral("config/rurid%1.ini").arg(environment);
}

std::vector<SpeedTestServer> ReadSpeedTestServers(int kind, bool demo, const QString& userName, int index)
{
    std::vector<SpeedTestServer> servers;
    if (kind != kSpeedTestMarketServers && kind != kSpeedTestTradeServers)
        return servers;
    const QString file = platform::ConfigPathForRead(SpeedTestServerFile(kind, demo, userName, index));
    const bool market = kind == kSpeedTestMarketServers;
    const QString section = market ? QStringLiteral("stocksvr") : QStringLiteral("QVGAMESVR");
    const QString hostKey = market ? QStringLiteral("IP%1") : QStringLiteral("host%1");
    // Clamping also keeps the reserve below from turning a negative count into a huge size: -5
    // gives 0 entries, 300 gives 256.
    const int count =
        std::clamp(platform::ReadProfileCount(section, QStringLiteral("count"), 0, file), 0, kMaxSpeedTestServers);
    servers.reserve(count);
    for (int n = 1; n <= count; ++n) {
        SpeedTestServer s;
        s.host = platform::ReadProfileString(section, hostKey.arg(n), QStringLiteral("0.0.0.0"), file,
                                             kMaxSpeedTestHostChars + 1);
        s.port = platform::ReadProfileInt(section, QStringLiteral("port%1").arg(n), 0, file);
        // A missing entry still takes its place, so entry n is at position n - 1.
        servers.push_back(std::move(s));
    }
    return servers;
}

bool IsProbeableServer(const SpeedTestServer& server)
{
    return !server.host.isEmpty() && server.host != QLatin1String("0.0.0.0") && server.port >= 1 &&
           server.port <= 65535;
}
