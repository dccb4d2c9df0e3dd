#pragma once
// The server-list block handed to Init: int32 2, int32 demo flag, int32
// count, then count entries of 2056 bytes {int32 kind, host as UTF-16 in
// 1024 units NUL-terminated, int32 port}. A host of 1024 units or more is
// left empty.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace marketdata {

struct ServerEntry {
    int32_t kind = 1;
    QString host;
    int32_t port = 0;
    bool operator==(const ServerEntry&) const = default;
};

inline constexpr std::size_t kServerEntrySize = 2056;
inline constexpr std::size_t kServerHostUnits = 1024;
inline constexpr uint32_t kMaxServerEntries = 256;

QByteArray BuildLoginServerList(bool demo, const std::vector<ServerEntry>& entries);
// False for a block that is not one whole list.
bool ParseLoginServerList(const QByteArray& block, bool* demo, std::vector<ServerEntry>* entries);

}  // namespace marketdata
