#pragma once
// A served dealer at a fixed market-open time with one funded account, and
// the order loop the dealer benchmarks share.

#include <benchmark/benchmark.h>

#include "bench/served_dealer.h"
#include "tools/trader-probe/probe_client.h"

namespace bench {

class DealerOnThread {
public:
    explicit DealerOnThread(dealer::ScryptCost cost = dealer::kTestScryptCost, dealer::DealerLimits limits = {})
    {
        started_ = d_.Start(1e9, [] { return int64_t{1797386400}; }, cost, limits);  // a Wednesday, markets open
    }

    bool started() const { return started_; }
    const QString& error() const { return d_.error; }
    dealer::DealerCore& core() { return *d_.core; }
    dealer::DealerPorts ports() const { return d_.server->ports(); }
    QString certificate() const { return d_.certificate(); }
    QString account() const { return QString::number(d_.account); }
    QString password() const { return QString::fromUtf8(d_.password); }

private:
    ServedDealer d_;
    bool started_ = false;
};

// One market order of `code`, then its close, each iteration: a round trip with its commit.
inline void OrderRoundTrips(benchmark::State& state, probe::ProbeClient& client,
                            const QString& code = QStringLiteral("XAUUSD"))
{
    uint32_t open = 0;
    for (auto _ : state) {
        const auto a = open ? client.Close(open) : client.Buy(code, 0.01);
        if (!a || a->result != 0) {
            state.SkipWithError("an order failed");
            break;
        }
        open = open ? 0 : a->position.posid;
    }
}

}  // namespace bench
