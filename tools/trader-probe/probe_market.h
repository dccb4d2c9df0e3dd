#pragma once
// The market-data commands of trader-probe, through the terminal's own
// market-data libraries: quotes CODE..., bars CODE KIND COUNT, ticks CODE
// COUNT, trend CODE DAYS. The data is public: no account is needed.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

#include "libs/marketdata/kdata_interface.h"
#include "libs/protocol/market_records.h"

namespace probe {

// A market-data callback with every slot ignored: the commands and the
// tests that drive the libraries override the slots they read.
class QuietCallBack : public marketdata::IKDataCallBack {
public:
    int OnServerState(marketdata::RecordView) override { return 0; }
    int OnNotifyMarket(marketdata::RecordView) override { return 0; }
    int OnMarket(marketdata::RecordView, int) override { return 0; }
    int OnKLine(marketdata::RecordView) override { return 0; }
    int OnPriPriceFeed(marketdata::RecordView) override { return 0; }
    int OnTick(marketdata::RecordView) override { return 0; }
    int OnFinance(marketdata::RecordView) override { return 0; }
    int OnDict(marketdata::RecordView) override { return 0; }
    int OnUptrend(marketdata::RecordView) override { return 0; }
    int OnServerTime(marketdata::RecordView) override { return 0; }
    int OnBourseInfo(marketdata::RecordView) override { return 0; }
    int OnBuySell(marketdata::RecordView) override { return 0; }
    int OnSnapShotMarket(marketdata::RecordView) override { return 0; }
    int OnLoginState(marketdata::RecordView) override { return 0; }
    int OnSpreadInfo(marketdata::RecordView) override { return 0; }
    int OnNotifyMarketState(marketdata::RecordView) override { return 0; }
    int OnNotifySnapshot(marketdata::RecordView) override { return 0; }
    int OnPastDictNotify(marketdata::RecordView) override { return 0; }
    int OnNominalPrice(marketdata::RecordView) override { return 0; }
    int OnFairPrice(marketdata::RecordView) override { return 0; }
    int OnJiesuanPrice(marketdata::RecordView) override { return 0; }
    int OnDataSrcState(marketdata::RecordView) override { return 0; }
    int OnNetFlow(marketdata::RecordView) override { return 0; }
    int OnPackageNum(marketdata::RecordView) override { return 0; }
    int OnSessionInfo(marketdata::RecordView) override { return 0; }
};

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
