#pragma once
// The server lists a speed test measures, shared with the speed-test dialog
// so its rows and the results always name the same servers.
//
// Kind 1 (market-data servers): [stocksvr] count, IP<n>, port<n> of
// config/<demo|real>/kdatadown.ini.
// Kind 0 (trade servers): [QVGAMESVR] count, host<n>, port<n> of the user's
// config/<user>/rurid.ini when a valid user name is given, that file exists
// and index is 0; else of the environment's config/rurid<demo|real>.ini
// (index 1 is the backup test).
// Files are found through platform::ConfigPathForRead, so a list the login
// rewrote counts. Defaults: count 0, host "0.0.0.0" (cut at 259
// characters), port 0 (a non-numeric port reads 0); counts are capped.
#include <QString>

#include <vector>

struct SpeedTestServer {
    QString host;
    int port = 0;
    bool operator==(const SpeedTestServer&) const = default;
};

inline constexpr int kMaxSpeedTestServers = 256;
inline constexpr int kMaxSpeedTestHostChars = 259;

// The relative path of the file the list of that kind comes from.
QString SpeedTestServerFile(int kind, bool demo, const QString& userName, int index);
std::vector<SpeedTestServer> ReadSpeedTestServers(int kind, bool demo, const QString& userName, int index);

// False for an entry that is never connected to: host "0.0.0.0" or empty,
// port outside 1..65535.
bool IsProbeableServer(const SpeedTestServer& server);
