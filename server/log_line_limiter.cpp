/*
 * Passes the first line of a key and then at most one per period, counting the refused ones for
 * the next that passes.
 */
#include "server/log_line_limiter.h"

namespace dealer {

bool LogLineLimiter::Allow(const std::string& key, int* dropped)
{
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex_);
    // Keys of connections long gone leave once the table grows.
    if (entries_.size() > 4096)
        std::erase_if(entries_, [&](const auto& e) { return now - e.second.last >= period_ && e.second.dropped == 0; });
    auto [it, fresh] = entries_.try_emplace(key);
    Entry& e = it->second;
    // The time moves only when a line passes, so a steady flood still gets one through each
    // period.
    if (!fresh && now - e.last < period_) {
        ++e.dropped;
        return false;
    }
    *dropped = e.dropped;
    e.dropped = 0;
    e.last = now;
    return true;
}

}  // namespace dealer
