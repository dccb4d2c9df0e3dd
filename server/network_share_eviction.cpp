/*
 * Picks which connection to give up for a newcomer, from a snapshot of marks; the closing is left
 * to the caller. NetworkShareVictim tries three stages and stops at the first that names an index:
 * a network holding more, then an address holding more within the newcomer's network, then the
 * newcomer's own address. Chooser ranks connections and walks groups by size. It works on indexes
 * throughout, so a result is a position in the caller's vector.
 */
#include "server/network_share_eviction.h"

#include <algorithm>
#include <map>

namespace dealer {

namespace {

class Chooser {
public:
    Chooser(const std::vector<PeerConnectionMark>& marks, qint64 nowMs, qint64 graceMs)
        : marks_(marks), nowMs_(nowMs), graceMs_(graceMs)
    {
    }

    // Lower goes first; -1 never.
    int Uselessness(int i) const
    {
        const PeerConnectionMark& m = marks_[i];
        // Age equal to the grace is no longer young: with graceMs 5000, a handshake 4999 ms old
        // ranks 3 and one 5000 ms old ranks 0.
        const bool young = nowMs_ - m.mark.sinceMs < graceMs_;
        switch (m.mark.progress) {
        case ConnectionProgress::kHandshake: return young ? 3 : 0;
        case ConnectionProgress::kNoRequest: return young ? 3 : 1;
        case ConnectionProgress::kIdle: return m.working ? 4 : 2;
        case ConnectionProgress::kBusy: break;
        }
        return -1;
    }

    // Whether `i` goes before `j` (-1: none yet).
    bool Before(int i, int j) const
    {
        if (i < 0) return false;
        if (j < 0) return true;
        const int a = Uselessness(i), b = Uselessness(j);
        // At equal rank the older one goes; at equal age too, the strict comparison keeps the one
        // found first.
        return a != b ? a < b : marks_[i].mark.sinceMs < marks_[j].mark.sinceMs;
    }

    int LeastUseful(const std::vector<int>& among) const
    {
        int best = -1;
        // Before alone would sort -1 ahead of every real rank, so busy connections have to be
        // dropped here.
        for (int i : among)
            if (Uselessness(i) >= 0 && Before(i, best)) best = i;
        return best;
    }

    // `among` grouped by `key`, the groups holding at least `least` taken
    // most first, groups holding as many together: what `pick` names of the
    // first such tier that names any, the least useful of the tier.
    template <class Key, class Pick>
    int ByShares(const std::vector<int>& among, Key key, std::size_t least, Pick pick) const
    {
        std::map<QString, std::vector<int>> byKey;
        for (int i : among) byKey[key(marks_[i])].push_back(i);
        std::vector<const std::vector<int>*> groups;
        for (const auto& [k, group] : byKey)
            if (group.size() >= least) groups.push_back(&group);
        std::sort(groups.begin(), groups.end(), [](const auto* a, const auto* b) { return a->size() > b->size(); });
        for (std::size_t tier = 0; tier < groups.size();) {
            int best = -1;
            std::size_t next = tier;
            // Sizes 5, 5, 3 make two tiers: both groups of five compete, and the group of three is
            // asked only if neither of them names one.
            for (; next < groups.size() && groups[next]->size() == groups[tier]->size(); ++next)
                if (const int i = pick(*groups[next]); Before(i, best)) best = i;
            if (best >= 0) return best;
            tier = next;
        }
        return -1;
    }

private:
    const std::vector<PeerConnectionMark>& marks_;
    qint64 nowMs_;
    qint64 graceMs_;
};

const QString& NetworkOf(const PeerConnectionMark& m) { return m.network; }
const QString& AddressOf(const PeerConnectionMark& m) { return m.address; }

}  // namespace

int NetworkShareVictim(const std::vector<PeerConnectionMark>& marks, const QString& network, const QString& address,
                       qint64 nowMs, qint64 quietMs, std::size_t lead)
{
    std::vector<int> all, ownNetwork, ownAddress;
    for (int i = 0; i < static_cast<int>(marks.size()); ++i) {
        all.push_back(i);
        if (marks[i].network != network) continue;
        ownNetwork.push_back(i);
        if (marks[i].address == address) ownAddress.push_back(i);
    }
    // A connection has `quietMs` to log in before it counts as one that never does.
    const Chooser choose(marks, nowMs, quietMs);
    const auto leastUseful = [&](const std::vector<int>& among) { return choose.LeastUseful(among); };
    // With a lead of 2, a newcomer's network holding 3 takes only from networks holding 5 or more.
    const auto least = [lead](std::size_t own) { return LeastToGiveUp(own, lead); };
    const int ofLarger = choose.ByShares(all, NetworkOf, least(ownNetwork.size()), [&](const std::vector<int>& ofNetwork) {
        return choose.ByShares(ofNetwork, AddressOf, 1, leastUseful);
    });
    if (ofLarger >= 0) return ofLarger;
    const int ofLargerAddress = choose.ByShares(ownNetwork, AddressOf, least(ownAddress.size()), leastUseful);
    if (ofLargerAddress >= 0) return ofLargerAddress;
    std::vector<ConnectionMark> own;
    // Filled in the order of ownAddress, so the position LeastProgress returns maps back to an
    // index in marks.
    for (int i : ownAddress) own.push_back(marks[i].working ? ConnectionMark{} : marks[i].mark);
    const int i = LeastProgress(own, nowMs, quietMs);
    return i < 0 ? -1 : ownAddress[i];
}

}  // namespace dealer
