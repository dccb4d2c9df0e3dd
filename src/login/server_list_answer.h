#pragma once
// The server lists a server-list service sends for the user: an XML answer
// (root `Result` with `Code`, children `Server` with `Ip`, `Port`, `Type`)
// split into the trade servers (list A, `Type` "QVGAMESVR") and every other
// server (list B, the market-data servers), written as the server sections
// the readers take them from:
//   list A: [QVGAMESVR] count, host<n>, port<n> of the user's
//           config/<user>/rurid.ini (with the create-folders flag), else of
//           the environment's config/rurid<demo|real>.ini;
//   list B: [stocksvr] count, IP<n>, port<n> of config/<demo|real>/kdatadown.ini.
// Each file is the data copy (started from the installed one), written once
// atomically with only those sections replaced. Model code, any thread.
#include <QByteArray>
#include <QString>

#include <vector>

namespace serverlist {

// Results of ApplyServerList.
enum Result : int {
    kWritten = 0,
    kUnknownUser = 1,    // "AMS_NOT_FOUND_USER"
    kErrorCode = 2,      // another code than "AMS_OK"
    kNoTradeServers = 3,  // not a well-formed UTF-8 answer, no `Result` element, or list A empty
    kNoOtherServers = 4,  // list B empty
    kNotWritten = 5,     // a file could not be written (each file stays whole)
};

inline constexpr qsizetype kMaxAnswerBytes = 1024 * 1024;
inline constexpr int kMaxServersPerList = 256;
inline constexpr int kMaxHostChars = 259;

struct Server {
    QString host;
    int port = 0;  // the leading integer of `Port`, 0 when not a number
    bool operator==(const Server&) const = default;
};

struct Answer {
    int result = kNoTradeServers;  // 0 when both lists have servers
    std::vector<Server> tradeServers;  // list A, document order
    std::vector<Server> otherServers;  // list B, document order
};

// Parses the UTF-8 answer. Servers whose host is not a host name or an IP
// literal (at most kMaxHostChars, no blanks or control characters) are
// dropped with a log line; each list keeps its first kMaxServersPerList.
Answer ParseAnswer(const QByteArray& utf8);

// A host as the server sections may hold it.
bool IsServerHost(const QString& host);

struct Target {
    bool createFolders = false;  // the user's own list
    QString userName;            // names config/<user>/ with createFolders
    bool demo = false;           // the environment's files
    qint64 nowSeconds = 0;       // [LastDownTime] Time with createFolders
};

// Parses and writes (see above). With createFolders the folders
// config/<user>, /real and /demo are made owner-only under the data
// directory; a user name that is no valid account name writes nothing
// (kNotWritten). Blocks on the disk.
int ApplyServerList(const QByteArray& utf8, const Target& target);

// The files written, relative to the data directory.
QString TradeListFile(const Target& target);
QString OtherListFile(const Target& target);

}  // namespace serverlist
