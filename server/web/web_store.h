#pragma once
// What the dealer's web services keep in <data>/web.sqlite: the statistics
// and start-log sinks, device reports, web sessions and single-use tickets
// (as SHA-256 of the random value, with an expiry), the answers an admin
// sets (version, live schedule) and the phone identities of the
// configuration centre with the accounts linked to them, and the notices and
// private messages of the message centre.

#include <QString>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <QByteArray>

struct sqlite3;

namespace dealer::web {

inline constexpr int64_t kStatisticsCap = 100000;

enum class LinkKind : int { kReal = 0, kDemo = 1 };

struct AccountLink {
    uint32_t accountId = 0;
    LinkKind kind = LinkKind::kDemo;
};

// A customer known by a mobile phone: its own password (a hash only) and the
// accounts bound to it, at most one of each kind.
struct PhoneIdentity {
    std::string uuid;
    std::string phone;  // without the country prefix
    QByteArray passwordHash;
    std::vector<AccountLink> links;
};

enum class LinkResult { kLinked, kAccountTaken, kKindTaken, kFailed };

inline constexpr int kPrivateMessageColumn = 9;
inline constexpr int kPrivateMessageSubcolumn = 99;  // "my messages"

// A notice (account 0, for every terminal of its company and language) or a
// private message of one account. Content is HTML; times in ms since 1970.
struct WebMessage {
    int64_t dataId = 0;
    int64_t companyId = 1;
    std::string lang;
    int column = 0;
    int subcolumn = 0;
    std::string title;
    std::string content;
    std::string url;
    int64_t createdMs = 0;
    int64_t updatedMs = 0;
    bool valid = true;
    bool deleted = false;
    uint32_t account = 0;
};

// Which notices a query asks for: each field set narrows the list.
struct NoticeFilter {
    std::optional<int64_t> companyId;
    std::optional<std::string> lang;
    std::optional<int64_t> column;
    std::optional<int64_t> dataId;
};

struct MessageOrder {
    bool byCreated = false;  // else by update time
    bool ascending = false;
};

class WebStore {
public:
    WebStore() = default;
    ~WebStore();
    WebStore(const WebStore&) = delete;
    WebStore& operator=(const WebStore&) = delete;

    bool Open(const QString& path, QString* error);

    // Bounds of the records of every sink together: their text in bytes, and
    // their age (older rows go as new ones come).
    void SetRecordQuota(int64_t bytes, int64_t maxAgeSeconds);
    enum class AddResult { kStored, kQuotaFull, kFailed };
    // sink: "statistics", "start_log" or "device"; the oldest rows go past the cap.
    AddResult AddRecord(const char* sink, const std::string& text, int64_t now);
    int64_t RecordCount(const char* sink);
    // The text of the sink's newest record.
    std::optional<std::string> LastRecord(const char* sink);
    int64_t RecordBytes();

    bool SetValue(const std::string& key, const std::string& value);
    std::optional<std::string> Value(const std::string& key);
    // The value, removed in the same step (a scripted answer is served once).
    std::optional<std::string> TakeValue(const std::string& key);

    // kind "sid" or "ticket". Returns the new random value (hex), stored hashed.
    std::string IssueSecret(const char* kind, uint32_t accountId, int64_t expires);
    // The account of an unexpired secret; a ticket is used up by the lookup.
    std::optional<uint32_t> Redeem(const char* kind, const std::string& value, int64_t now);
    // Every session id, ticket and page session of an account.
    bool RevokeAccountSecrets(uint32_t accountId);

    // Phone identities.
    std::optional<PhoneIdentity> IdentityByPhone(const std::string& phone);
    std::optional<PhoneIdentity> IdentityByUuid(const std::string& uuid);
    std::optional<PhoneIdentity> IdentityOfAccount(uint32_t accountId);
    bool AddIdentity(const PhoneIdentity& identity);
    LinkResult Link(const std::string& uuid, uint32_t accountId, LinkKind kind);

    // Notices and private messages. AddMessage returns the new data id, 0 on failure.
    int64_t AddMessage(const WebMessage& message);
    // A stored notice or message that is not deleted.
    std::optional<WebMessage> MessageById(int64_t dataId);
    // Title, content, url, validity and update time of a row not deleted; false when none was changed.
    bool UpdateMessage(const WebMessage& message);
    // Marks a row deleted as of nowMs; false when none was.
    bool DeleteMessage(int64_t dataId, int64_t nowMs);
    // Deleted rows are never listed.
    std::vector<WebMessage> Notices(const NoticeFilter& filter, MessageOrder order, int limit, int64_t skip);
    std::vector<WebMessage> AccountMessages(uint32_t account, std::optional<int64_t> dataId, MessageOrder order,
                                            int limit, int64_t skip);

private:
    bool Exec(const char* sql);
    std::optional<PhoneIdentity> IdentityWhere(const char* sql, const std::string& value);
    int64_t SumRecordBytesLocked();
    // A value bound to one "?" of a query.
    using SqlValue = std::variant<int64_t, std::string>;
    std::vector<WebMessage> MessagesWhere(const std::string& where, const std::vector<SqlValue>& values,
                                          MessageOrder order, int limit, int64_t skip);

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    int64_t recordQuotaBytes_ = INT64_MAX;
    int64_t recordMaxAgeSeconds_ = INT64_MAX / 2;
    int64_t recordBytes_ = -1;  // -1: not summed yet
};

std::string RandomHex(int bytes);

}  // namespace dealer::web
