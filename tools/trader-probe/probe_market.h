#pragma once
// The market-data commands of trader-probe, through the terminal's own
// market-data libraries: quotes CODE..., bars CODE KIND COUNT, ticks CODE
// COUNT, trend CODE DAYS. The data is public: no account is needed.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

#include "libs/protocol/market_records.h"

namespace probe {

bool IsMarketCommand(const QString& command);
// Runs one command against the dealer whose ports.json lies in dealerDir;
// count > 0 ends `quotes` after that many quotes. Returns the exit code.
int RunMarketCommand(const QString& dealerDir, const QStringList& args, int count);

struct FetchedBars {
    std::vector<QByteArray> blocks;  // bar blocks as they came, oldest first
    QString error;                   // empty when answered
};
// Asks the history server on loopback `port` for one bar request through the
// history library (its cache under cacheRoot) and waits for the whole answer:
// a block shorter than a full one, or a second of quiet after the last block.
// Blocks the calling thread; needs no event loop.
FetchedBars FetchBars(int port, const protocol::market::KLineRequest& request, const QString& cacheRoot,
                      int timeoutMs = 30000);

}  // namespace probe
