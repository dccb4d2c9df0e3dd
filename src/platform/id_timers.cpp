#include "platform/id_timers.h"

#include <QTimerEvent>

#include <algorithm>

namespace platform {

namespace {
constexpr int kMinimumIntervalMs = 10;
}

// A plain QObject that turns Qt timer events into callbacks by id. It lives
// apart from IdTimers so that a callback that destroys the IdTimers object
// does not free the object whose timerEvent is still on the stack.
class IdTimers::Host final : public QObject {
public:
    explicit Host(IdTimers* owner) : m_owner(owner) {}
    IdTimers* m_owner;

protected:
    void timerEvent(QTimerEvent* event) override
    {
        if (m_owner != nullptr)
            m_owner->Fire(event->timerId());
    }
};

IdTimers::IdTimers(std::function<void(int id)> onTimer) : m_onTimer(std::move(onTimer)), m_host(new Host(this)) {}

IdTimers::~IdTimers()
{
    KillAll();
    m_host->m_owner = nullptr;
    if (m_dispatchDepth > 0)
        m_host->deleteLater();  // its timerEvent is still running below us
    else
        delete m_host;
}

void IdTimers::Set(int id, int intervalMs)
{
    Kill(id);
    const int qtId = m_host->startTimer(std::max(intervalMs, kMinimumIntervalMs));
    if (qtId != 0)
        m_timers[id] = qtId;
}

bool IdTimers::Kill(int id)
{
    const auto it = m_timers.find(id);
    if (it == m_timers.end())
        return false;
    m_host->killTimer(it->second);
    m_timers.erase(it);
    return true;
}

void IdTimers::KillAll()
{
    for (const auto& [id, qtId] : m_timers)
        m_host->killTimer(qtId);
    m_timers.clear();
}

bool IdTimers::IsActive(int id) const
{
    return m_timers.count(id) != 0;
}

void IdTimers::Fire(int qtTimerId)
{
    int id = 0;
    bool found = false;
    for (const auto& [ourId, qtId] : m_timers) {
        if (qtId == qtTimerId) {
            id = ourId;
            found = true;
            break;
        }
    }
    if (!found || !m_onTimer)
        return;
    // Copy the callback: it may destroy this object.
    const auto callback = m_onTimer;
    Host* host = m_host;
    ++m_dispatchDepth;
    callback(id);
    if (host->m_owner == this)
        --m_dispatchDepth;
}

}  // namespace platform
