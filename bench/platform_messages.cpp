// Window messages: posting and delivering 1,000,000 messages, from the UI
// thread and from 4 threads. Budget: under 1 s per million either way.
#include "platform/window_message.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <thread>
#include <vector>

namespace {

class Sink : public platform::MessageWindow<QObject> {
public:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        sum += m.lParam;
        return 0;
    }
    long long sum = 0;
};

constexpr int kMessages = 1'000'000;

void BM_PostAndDeliverMillion(benchmark::State& state)
{
    state.counters["budget_ms"] = 1000;
    const int threads = static_cast<int>(state.range(0));
    Sink sink;
    for (auto _ : state) {
        std::vector<std::thread> senders;
        for (int t = 0; t < threads; ++t)
            senders.emplace_back([&sink, threads] {
                for (int i = 0; i < kMessages / threads; ++i)
                    platform::PostWindowMessage(&sink, platform::msg::Notify, 1, 1);
            });
        for (auto& s : senders)
            s.join();
        QCoreApplication::sendPostedEvents();
    }
    benchmark::DoNotOptimize(sink.sum);
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_PostAndDeliverMillion)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SendMessage(benchmark::State& state)
{
    // As a posted message: a million in under a second.
    state.counters["budget_us"] = 1;
    Sink sink;
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::SendWindowMessage(&sink, platform::msg::Notify, 1, 1));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendMessage);

}  // namespace
