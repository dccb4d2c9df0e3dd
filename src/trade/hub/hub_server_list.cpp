/*
 * Reads one ini section into a vector of hosts and picks the host a session starts from. A host's
 * number is its vector index plus one, so nothing is filtered or reordered here.
 */
#include "trade/hub/hub_server_list.h"

#include "platform/profile_ini.h"

namespace {

std::vector<HubHost> ReadHosts(const QString& file, const QString& section, bool sharedPortFallback)
{
    std::vector<HubHost> hosts;
    const int count = platform::ReadProfileInt(section, QStringLiteral("count"), 1, file);
    const int sharedPort = platform::ReadProfileInt(section, QStringLiteral("port"), 0, file);
    // A count above 1000 is cut off there, so a mistyped value cannot keep the loop running.
    for (int n = 1; n <= count && n <= 1000; ++n) {
        HubHost h;
        h.host = platform::ReadProfileString(section, QStringLiteral("host%1").arg(n), QStringLiteral("0.0.0.0"), file);
        const QString portKey = QStringLiteral("port%1").arg(n);
        const QString portText = platform::ReadProfileString(section, portKey, QString(), file);
        // The port is read as text first to tell a missing key from a written zero: with
        // port=9000, an explicit port2=0 stays 0, while an absent port2 becomes 9000.
        h.port = !portText.isEmpty() || !sharedPortFallback ? platform::ReadProfileInt(section, portKey, 0, file)
                                                            : sharedPort;
        hosts.push_back(h);
    }
    return hosts;
}

}  // namespace

std::vector<HubHost> ReadTradeHosts(const QString& file)
{
    return ReadHosts(file, QStringLiteral("QVGAMESVR"), false);
}

std::vector<HubHost> ReadMessageHosts(const QString& file)
{
    return ReadHosts(file, QStringLiteral("QVMARKETSVR"), true);
}

int ChooseStartServer(const std::vector<HubHost>& hosts, const QString& savedHost, int savedPort,
                      const std::function<int()>& random)
{
    if (hosts.empty())
        return 1;
    for (size_t i = 0; i < hosts.size(); ++i)
        if (hosts[i].host == savedHost && hosts[i].port == savedPort)
            return static_cast<int>(i) + 1;
    // The mask clears the sign bit, since a negative number would leave a negative remainder. With
    // 3 hosts, a random 7 gives 7 % 3 + 1 = 2.
    return (random() & 0x7fffffff) % static_cast<int>(hosts.size()) + 1;
}
