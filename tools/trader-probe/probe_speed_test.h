#pragma once
// The speed-test command of trader-probe: one test of the installation's
// demo server lists through the speed-test library, as the terminal runs it.
//   speedtest [market|trade]   both kinds without an argument
// One line per server, best first: "host:port delay lost/sent connected current".

#include <QString>
#include <QStringList>

namespace probe {

bool IsSpeedTestCommand(const QString& command);
// Returns the exit code.
int RunSpeedTestCommand(const QStringList& args);

}  // namespace probe
