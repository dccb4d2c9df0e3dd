/*
 * Caches a handful of configuration values in atomics, so that readers need no lock once they are
 * loaded. The first getter call reads the configuration, and a reload or a test replaces the
 * values. Both ways end in Store, which runs under the load mutex.
 */
#include "data/data_settings.h"

#include "app/config/client_config.h"
#include "app/log/log_writer.h"

#include <atomic>
#include <mutex>

namespace {

std::mutex g_loadMutex;
std::atomic<bool> g_loaded{false};
std::atomic<int> g_foreignSpan{21600};
std::atomic<bool> g_uptrendOneDay{true};
std::atomic<bool> g_kline8Hour{true};
std::atomic<int64_t> g_companyMode{1};
std::atomic<int32_t> g_firstQueryId{3223601};

constexpr int kKline8HourSwitch = 6;     // index of "kline-8hour" among the feature switches
constexpr int kUptrendOneDaySwitch = 8;  // index of "uptrend-1day" among the feature switches

void Store(const DataSettings& s)
{
    g_foreignSpan.store(s.foreignTimeSpan, std::memory_order_relaxed);
    g_uptrendOneDay.store(s.uptrendOneDay, std::memory_order_relaxed);
    g_kline8Hour.store(s.kline8Hour, std::memory_order_relaxed);
    g_companyMode.store(s.companyMode, std::memory_order_relaxed);
    g_firstQueryId.store(s.firstQueryId, std::memory_order_relaxed);
    // Set last and with release order: a reader that sees true through its acquire load also sees
    // the values stored above, although those are relaxed.
    g_loaded.store(true, std::memory_order_release);
}

DataSettings ReadFromConfig()
{
    DataSettings s;
    CClientConfig* config = GetClientConfig();
    // In seconds, a day being 86400. A span outside the range is logged and s keeps its default.
    const int span = config->GetConfigInt(6);
    // A span of a day or more would move every time into another date.
    if (span > -86400 && span < 86400) {
        s.foreignTimeSpan = span;
    } else {
        WriteLog(1, "timespan-foreign %d out of range, using 21600", span);
    }
    s.uptrendOneDay = config->ReadFeatureSwitch(kUptrendOneDaySwitch);
    s.kline8Hour = config->ReadFeatureSwitch(kKline8HourSwitch);
    s.companyMode = static_cast<int64_t>(config->GetConfigInt(1));
    s.firstQueryId = config->GetConfigInt(7);
    return s;
}

void EnsureLoaded()
{
    if (g_loaded.load(std::memory_order_acquire))
        return;
    std::lock_guard lock(g_loadMutex);
    // Checked again under the mutex, because another thread may have finished loading while this
    // one waited.
    if (!g_loaded.load(std::memory_order_acquire))
        Store(ReadFromConfig());
}

}  // namespace

DataSettings GetDataSettings()
{
    EnsureLoaded();
    DataSettings s;
    s.foreignTimeSpan = g_foreignSpan.load(std::memory_order_relaxed);
    s.uptrendOneDay = g_uptrendOneDay.load(std::memory_order_relaxed);
    s.kline8Hour = g_kline8Hour.load(std::memory_order_relaxed);
    s.companyMode = g_companyMode.load(std::memory_order_relaxed);
    s.firstQueryId = g_firstQueryId.load(std::memory_order_relaxed);
    return s;
}

// Loads one atomic instead of filling the whole struct.
int GetForeignTimeSpanSetting()
{
    EnsureLoaded();
    return g_foreignSpan.load(std::memory_order_relaxed);
}

void ReloadDataSettings()
{
    // The configuration is read before the mutex is taken, so the lock covers only the storing.
    const DataSettings s = ReadFromConfig();
    std::lock_guard lock(g_loadMutex);
    Store(s);
}

void SetDataSettingsForTesting(const DataSettings& settings)
{
    std::lock_guard lock(g_loadMutex);
    // Store also marks the settings as loaded, so the getters return these values without reading
    // the configuration, until ReloadDataSettings replaces them.
    Store(settings);
}
