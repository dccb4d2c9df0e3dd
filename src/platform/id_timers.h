#pragma once
// Timers by id in place of SetTimer/KillTimer/OnTimer: one IdTimers object per
// owner, created on the owner's thread. Set(id, ms) starts a repeating timer
// (setting an active id again re-arms it with the new interval; intervals
// under 10 ms count as 10 ms), Kill(id) stops it, and the callback receives
// the id on every expiry, on the owner's thread. Set and Kill are called on
// that thread too. The callback may Set or Kill any id, and may even destroy
// the IdTimers object.

#include <QObject>

#include <functional>
#include <map>

namespace platform {

class IdTimers {
public:
    explicit IdTimers(std::function<void(int id)> onTimer);
    ~IdTimers();
    IdTimers(const IdTimers&) = delete;
    IdTimers& operator=(const IdTimers&) = delete;

    void Set(int id, int intervalMs);
    bool Kill(int id);  // false when the id was not active
    void KillAll();
    bool IsActive(int id) const;

private:
    class Host;
    friend class Host;
    void Fire(int qtTimerId);

    std::function<void(int)> m_onTimer;
    Host* m_host = nullptr;       // receives the Qt timer events; freed late while a callback runs
    std::map<int, int> m_timers;  // our id -> Qt timer id
    int m_dispatchDepth = 0;      // > 0 while a callback runs (nested event loops nest it)
};

}  // namespace platform
