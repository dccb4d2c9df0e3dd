#pragma once
// One speed test of one server list: every probe of every server runs side
// by side on the thread the run lives on (up to maxParallelProbes at once),
// each a TCP connection with its own time-out. Destroying the run closes
// every socket it holds.
#include "libs/speedtest/speed_test.h"
#include "libs/speedtest/speed_test_servers.h"

#include <QObject>

#include <cstddef>
#include <functional>
#include <vector>

struct SpeedTestTimings {
    int probesPerServer = 3;
    int timeoutMs = 2000;
    int maxParallelProbes = 128;  // keeps a long list within the process's sockets
};

// Best first: answered before unanswered, then by delay, then by loss
// (lost/sent); ties keep their order.
void SortBestFirst(std::vector<ServerSpeedResult>& results);

class ServerProbe;

class ServerProbeRun : public QObject {
public:
    // kind: kSpeedTestTradeServers or kSpeedTestMarketServers. finished runs
    // on the run's thread once every probe has ended (within Start when no
    // server can be probed).
    ServerProbeRun(int kind, std::vector<SpeedTestServer> servers, SpeedTestTimings timings,
                   std::function<void()> finished);
    ~ServerProbeRun() override;

    void Start();
    bool IsFinished() const { return finished_; }
    // Best first; current is left 0.
    std::vector<ServerSpeedResult> Results() const;

private:
    friend class ServerProbe;
    struct Tally {
        uint32_t answered = 0;
        qint64 totalNs = 0;
        bool hello = false;
    };
    void StartMore();
    void ProbeEnded(ServerProbe* probe, bool answered, qint64 elapsedNs, bool hello);
    void CheckFinished();

    int kind_;
    std::vector<SpeedTestServer> servers_;
    SpeedTestTimings timings_;
    std::function<void()> onFinished_;
    std::vector<Tally> tallies_;
    std::vector<std::size_t> queue_;  // one entry per probe to make: the server's index
    std::size_t next_ = 0;
    int running_ = 0;
    bool started_ = false;
    bool finished_ = false;
};
