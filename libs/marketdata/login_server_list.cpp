#include "libs/marketdata/login_server_list.h"

#include "libs/protocol/market_records.h"

namespace marketdata {

using namespace protocol::market;

QByteArray BuildLoginServerList(bool demo, const std::vector<ServerEntry>& entries)
{
    QByteArray b(static_cast<qsizetype>(12 + entries.size() * kServerEntrySize), '\0');
    auto* p = reinterpret_cast<uint8_t*>(b.data());
    PutI32(p, 0, 2);
    PutI32(p, 4, demo ? 1 : 0);
    PutI32(p, 8, static_cast<int32_t>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        uint8_t* e = p + 12 + i * kServerEntrySize;
        PutI32(e, 0, entries[i].kind);
        PutText16(e, 4, kServerHostUnits, entries[i].host);  // too long: stays empty
        PutI32(e, 4 + 2 * kServerHostUnits, entries[i].port);
    }
    return b;
}

bool ParseLoginServerList(const QByteArray& block, bool* demo, std::vector<ServerEntry>* entries)
{
    if (block.size() < 12) return false;
    const auto* p = reinterpret_cast<const uint8_t*>(block.constData());
    const int32_t count = GetI32(p, 8);
    if (count < 0 || static_cast<uint32_t>(count) > kMaxServerEntries ||
        static_cast<std::size_t>(block.size()) != 12 + static_cast<std::size_t>(count) * kServerEntrySize)
        return false;
    *demo = GetI32(p, 4) != 0;
    entries->clear();
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* e = p + 12 + static_cast<std::size_t>(i) * kServerEntrySize;
        entries->push_back({GetI32(e, 0), GetText16(e, 4, kServerHostUnits), GetI32(e, 4 + 2 * kServerHostUnits)});
    }
    return true;
}

}  // namespace marketdata
