#include "libs/marketdata/login_server_list.h"

#include "libs/protocol/fixed_layout.h"

namespace marketdata {

namespace {
using namespace protocol::layout;

struct ServerList {
    bool demo = false;
    std::vector<ServerEntry> entries;
};

// A host too long for its field is written empty, the entry still sent.
using ServerEntryLayout = Fixed<kServerEntrySize, Num<&ServerEntry::kind, 0>,
                                Tolerant<Text16<&ServerEntry::host, 4, kServerHostUnits>>,
                                Num<&ServerEntry::port, 4 + 2 * kServerHostUnits>>;
// The leading 2 is written and never checked.
using ServerListLayout = Block<Fixed<12, Const<0, int32_t, 2, false>, Flag<&ServerList::demo, 4, int32_t>>, 8,
                               int32_t, &ServerList::entries, ServerEntryLayout, kMaxServerEntries>;
}  // namespace

QByteArray BuildLoginServerList(bool demo, const std::vector<ServerEntry>& entries)
{
    return ServerListLayout::encode(ServerList{demo, entries});
}

bool ParseLoginServerList(const QByteArray& block, bool* demo, std::vector<ServerEntry>* entries)
{
    ServerList list;
    if (!ServerListLayout::decode(block, list)) return false;
    *demo = list.demo;
    *entries = std::move(list.entries);
    return true;
}

}  // namespace marketdata
