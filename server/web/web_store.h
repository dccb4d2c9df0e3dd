#pragma once
// What the dealer's web services keep in <data>/web.sqlite: the statistics
// and start-log sinks, device reports, web sessions and single-use tickets
// (as SHA-256 of the random value, with an expiry) and the answers an admin
// sets (version, live schedule).

#include <QString>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

struct sqlite3;

namespace dealer::web {

inline constexpr int64_t kStatisticsCap = 100000;

class WebStore {
public:
    WebStore() = default;
    ~WebStore();
    WebStore(const WebStore&) = delete;
    WebStore& operator=(const WebStore&) = delete;

    bool Open(const QString& path, QString* error);

    // sink: "statistics", "start_log" or "device"; the oldest rows go past the cap.
    bool AddRecord(const char* sink, const std::string& text, int64_t now);
    int64_t RecordCount(const char* sink);

    bool SetValue(const std::string& key, const std::string& value);
    std::optional<std::string> Value(const std::string& key);

    // kind "sid" or "ticket". Returns the new random value (hex), stored hashed.
    std::string IssueSecret(const char* kind, uint32_t accountId, int64_t expires);
    // The account of an unexpired secret; a ticket is used up by the lookup.
    std::optional<uint32_t> Redeem(const char* kind, const std::string& value, int64_t now);

private:
    bool Exec(const char* sql);
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
};

std::string RandomHex(int bytes);

}  // namespace dealer::web
