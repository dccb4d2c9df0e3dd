// Budget: a key press costs under 10 us from key code to command, so hot keys
// never lag behind typing even with the whole default table searched.
#include "app/config/config.h"
#include "app/gui/keyboard_dispatch.h"
#include "app/hotkeys/hot_key_table.h"

#include <benchmark/benchmark.h>

#include <array>

namespace {

struct Press {
    int key;
    KeyState state;
};

// A mix of presses: hot keys near the start and the end of the table, and
// keys without a hot key that search the whole table.
const std::array<Press, 6> kPresses = {{
    {vk::F4, {}},
    {vk::KeyA + 16, {true, false, false}},  // Ctrl+Q
    {vk::F10, {}},
    {vk::Key0 + 3, {}},
    {vk::KeyA, {false, true, false}},
    {vk::F1 + 4, {true, true, false}},
}};

void BM_KeyToCommand(benchmark::State& state)
{
    state.counters["budget_us"] = 10;
    HotKeyList table;
    LoadHotKeys(table, nullptr);
    size_t i = 0;
    int found = 0;
    for (auto _ : state) {
        const Press& p = kPresses[i++ % kPresses.size()];
        const QString name = FormatHotKeyName(p.key, p.state);
        const int function = FindHotKey(table, name);
        const HotKeyCommand command = HotKeyCommandFor(function);
        found += function != 0;
        benchmark::DoNotOptimize(command);
    }
    state.counters["hot_keys_found"] = benchmark::Counter(found, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_KeyToCommand);

}  // namespace

BENCHMARK_MAIN();
