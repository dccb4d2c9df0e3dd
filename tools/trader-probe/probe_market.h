#pragma once
// The market-data commands of trader-probe, through the terminal's own
// market-data libraries: quotes CODE..., bars CODE KIND COUNT, ticks CODE
// COUNT, trend CODE DAYS. The data is public: no account is needed.

#include <QString>
#include <QStringList>

namespace probe {

bool IsMarketCommand(const QString& command);
// Runs one command against the dealer whose ports.json lies in dealerDir;
// count > 0 ends `quotes` after that many quotes. Returns the exit code.
int RunMarketCommand(const QString& dealerDir, const QStringList& args, int count);

}  // namespace probe
