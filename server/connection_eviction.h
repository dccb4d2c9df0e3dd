#pragma once
// Which connection a full listener closes to let a newcomer in: the one that
// has made least progress, so a flood of connections that never get anywhere
// cannot keep clients that do use the dealer out.

#include <QtGlobal>

#include <limits>
#include <vector>

namespace dealer {

enum class ConnectionProgress {
    kHandshake,  // TLS not done yet
    kNoRequest,  // no login, or no whole request head yet
    kIdle,       // logged in (or kept alive) and waiting for its next request
    kBusy,       // a login being checked, a request under way: never closed to make room
};

struct ConnectionMark {
    ConnectionProgress progress = ConnectionProgress::kBusy;
    qint64 sinceMs = 0;  // steady clock: since it reached this stage, or since its last request
};

// Milliseconds of a steady clock, for `sinceMs`.
qint64 SteadyNowMs();

// Connections the system queues for a listener before it accepts them: a
// flood of connects from one peer must not fill the queue and so drop others
// before the listener gets to choose whom to keep.
inline constexpr int kListenBacklog = 1024;

inline constexpr qint64 kNeverQuiet = std::numeric_limits<qint64>::max();

// The index in `marks` to close, or -1: the earliest stage first and within
// it the longest there; an idle one only once quiet for `quietMs`.
int LeastProgress(const std::vector<ConnectionMark>& marks, qint64 nowMs, qint64 quietMs);

}  // namespace dealer
