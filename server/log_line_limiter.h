#pragma once
// At most one log line per key (a connection and a kind of fault) and
// period; the next line written says how many were left out meanwhile, so a
// client repeating a fault cannot flood the log.

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace dealer {

class LogLineLimiter {
public:
    explicit LogLineLimiter(std::chrono::milliseconds period = std::chrono::seconds(1)) : period_(period) {}

    // True when the line may be written; `dropped` gets the lines of the key
    // left out since the last one written.
    bool Allow(const std::string& key, int* dropped);

private:
    struct Entry {
        std::chrono::steady_clock::time_point last;
        int dropped = 0;
    };
    std::chrono::milliseconds period_;
    std::mutex mutex_;
    std::map<std::string, Entry> entries_;
};

}  // namespace dealer
