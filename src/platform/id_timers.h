#pragma once
// Timers by id in place of SetTimer/KillTimer/OnTimer: one IdTimers object per
// owner, created on the owner's thread. Set(id, ms) starts a repeating timer
// (setting an active id again re-arms it with the new interval), Kill(id)
// stops it, and the callback receives the id on every expiry.

#include <QObject>

#include <functional>
#include <map>
#include <memory>

class QTimer;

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
    std::function<void(int)> m_onTimer;
    std::map<int, std::unique_ptr<QTimer>> m_timers;
};

}  // namespace platform
