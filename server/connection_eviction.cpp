/*
 * Ranks the connections of a full listener by stage, then by time, to name the one to close.
 */
#include "server/connection_eviction.h"

#include <chrono>

namespace dealer {

qint64 SteadyNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int LeastProgress(const std::vector<ConnectionMark>& marks, qint64 nowMs, qint64 quietMs)
{
    int best = -1;
    for (int i = 0; i < static_cast<int>(marks.size()); ++i) {
        const ConnectionMark& m = marks[i];
        if (m.progress == ConnectionProgress::kBusy) continue;
        if (m.progress == ConnectionProgress::kIdle && (quietMs == kNeverQuiet || nowMs - m.sinceMs < quietMs)) continue;
        // The enum's order is the ranking: a handshake since 900 goes before an idle login since
        // 100. On a full tie the lower index stays.
        if (best < 0 || m.progress < marks[best].progress ||
            (m.progress == marks[best].progress && m.sinceMs < marks[best].sinceMs))
            best = i;
    }
    return best;
}

}  // namespace dealer
