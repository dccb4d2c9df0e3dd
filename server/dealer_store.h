#pragma once
// The dealer's SQLite database (<data>/dealer.db): WAL, synchronous=FULL, one
// writer thread. Each trade action hands one change set to Commit, which
// returns once its transaction is on disk, so an answer is never sent for
// anything a crash could lose.

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "server/dealer_records.h"
#include "server/price_engine.h"

struct sqlite3;

namespace dealer {

// A web-session token as kept: its SHA-256, never the token itself.
struct DealerWebToken {
    QByteArray hash;
    uint32_t accountId = 0;
    int64_t expires = 0;
};

struct DealerChangeSet {
    std::vector<DealerAccount> accounts;
    std::vector<DealerOrder> orders;
    std::vector<DealerPosition> positions;
    std::vector<DealerDeal> deals;
    std::map<std::string, std::vector<PricePoint>> pricePaths;  // empty vector removes
    std::map<std::string, int64_t> counters;
    std::vector<DealerWebToken> webTokens;
    int64_t webTokensExpiredAt = 0;   // tokens expiring before this go
    uint32_t webTokensRevokedOf = 0;  // every token of this account goes

    bool empty() const
    {
        return accounts.empty() && orders.empty() && positions.empty() && deals.empty() && pricePaths.empty() &&
               counters.empty() && webTokens.empty() && webTokensExpiredAt == 0 && webTokensRevokedOf == 0;
    }
};

struct DealerSnapshot {
    std::vector<DealerAccount> accounts;
    std::vector<DealerOrder> orders;        // every order still working
    std::vector<DealerPosition> positions;  // open ones
    std::vector<DealerDeal> deals;
    std::map<std::string, std::vector<PricePoint>> pricePaths;
    std::map<std::string, int64_t> counters;
    std::vector<DealerWebToken> webTokens;
};

class DealerStore {
public:
    DealerStore() = default;
    ~DealerStore();
    DealerStore(const DealerStore&) = delete;
    DealerStore& operator=(const DealerStore&) = delete;

    // Opens (creating) the database and reads what it holds into `loaded`,
    // then starts the writer thread.
    bool Open(const QString& path, DealerSnapshot* loaded, QString* error);
    void Close();

    // Writes the set in one transaction; true once committed.
    bool Commit(DealerChangeSet changes);
    // The same without waiting for the disk: the set outlives the process
    // being killed, only a crash of the system may lose it. For what such a
    // loss costs little (a web token: its owner logs in again).
    bool CommitUnsynced(DealerChangeSet changes);

    // Closed positions and deals of an account are read from the database.
    std::vector<DealerPosition> ClosedPositions(uint32_t accountId, int64_t from, int64_t to);

private:
    struct Job {
        std::function<bool(sqlite3*)> work;
        bool done = false;
        bool ok = false;
        bool unsynced = false;
    };
    void WriterLoop();
    bool RunJob(const std::function<bool(sqlite3*)>& work, bool unsynced = false);

    sqlite3* db_ = nullptr;
    std::thread writer_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::deque<Job*> queue_;
    bool stopping_ = false;
};

}  // namespace dealer
