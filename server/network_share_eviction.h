#pragma once
// Which connection a full listener closes for a newcomer, by shares of its
// room: one of the network (address prefix) holding most, and within that
// network one of the address holding most. A flood from one address or one
// network then only ever replaces its own connections, and a newcomer from
// a network holding less always gets in.

#include <QString>

#include <vector>

#include "server/connection_eviction.h"

namespace dealer {

struct PeerConnectionMark {
    ConnectionMark mark;
    bool working = false;  // an answer being made for it: closed last
    QString network;       // its address prefix
    QString address;
};

// The index in `marks` to close for a newcomer from `network` and `address`,
// or -1 to refuse it. Of the network holding most, if `lead` or more above
// the newcomer's (else of the newcomer's network the address holding most,
// if `lead` or more above the newcomer's address), the least useful goes:
// one without a login for `quietMs`, else the one quiet longest, else a
// newer one without a login, else one with work under way. A newcomer whose
// network (address) holds none takes from any that holds one. Else the
// newcomer's own address gives up the one LeastProgress names.
// With a lead of 2 a place only moves where it evens the shares out: where
// a newcomer costs a handshake, holders one apart that come straight back
// when closed would otherwise take each other's places for ever.
// What a network (address) must hold to give a place up to a newcomer
// whose own holds `own`.
inline std::size_t LeastToGiveUp(std::size_t own, std::size_t lead)
{
    return own == 0 ? 1 : own + (lead > 0 ? lead : 1);
}

int NetworkShareVictim(const std::vector<PeerConnectionMark>& marks, const QString& network, const QString& address,
                       qint64 nowMs, qint64 quietMs, std::size_t lead = 1);

}  // namespace dealer
