/*
 * Keeps a list of windows and posts notices to them, with one mutex guarding both. Posting happens
 * with the mutex held, so a window being destroyed waits in RemoveObserver until the notice is
 * out. The mutex is not recursive: code run under it must not call back into these methods.
 */
#include "platform/observer_base.h"

#include <algorithm>

CDataBase::~CDataBase()
{
    std::lock_guard lock(m_mutex);
    // The connections capture this, so a window that outlives the store must not keep one.
    for (auto& o : m_observers)
        QObject::disconnect(o.onDestroyed);
    m_observers.clear();
}

void CDataBase::AddObserver(QObject* window)
{
    if (window == nullptr)
        return;
    std::lock_guard lock(m_mutex);
    const bool known = std::any_of(m_observers.begin(), m_observers.end(),
                                   [window](const Observer& o) { return o.window == window; });
    if (known)
        return;
    // Direct connection: runs on the destroying thread while the QObject part
    // of the window still exists, and waits for a notice in progress (the
    // mutex), so NotifyObservers never posts to freed memory.
    auto connection = QObject::connect(window, &QObject::destroyed, [this, window] { RemoveObserver(window); });
    m_observers.push_back({window, connection});
}

void CDataBase::RemoveObserver(QObject* window)
{
    std::lock_guard lock(m_mutex);
    const auto it = std::find_if(m_observers.begin(), m_observers.end(),
                                 [window](const Observer& o) { return o.window == window; });
    if (it == m_observers.end())
        return;
    // The destructor disconnects only windows still listed, so a removed one must lose its
    // connection here.
    QObject::disconnect(it->onDestroyed);
    m_observers.erase(it);
}

void CDataBase::NotifyObservers(int code, platform::LPARAM lParam)
{
    std::lock_guard lock(m_mutex);
    for (const auto& o : m_observers)
        platform::PostWindowMessage(o.window, platform::msg::Notify, static_cast<platform::WPARAM>(code), lParam);
}

void CDataBase::NotifyObserversWithPayload(
    int code, const std::function<std::unique_ptr<platform::MessagePayload>()>& makePayload)
{
    // makePayload runs under the lock, once per window, and so must not register, remove or notify
    // observers of this store.
    std::lock_guard lock(m_mutex);
    for (const auto& o : m_observers)
        platform::PostWindowMessage(o.window, platform::msg::Notify, static_cast<platform::WPARAM>(code), 0,
                                    makePayload());
}

void CDataBase::NotifyObserversRun(const std::vector<std::pair<int, platform::LPARAM>>& notices)
{
    if (notices.empty())
        return;
    std::vector<std::pair<platform::WPARAM, platform::LPARAM>> params;
    params.reserve(notices.size());
    for (const auto& [code, lParam] : notices)
        params.emplace_back(static_cast<platform::WPARAM>(code), lParam);
    // One lock spans the whole run, so notices this store posts from another thread cannot fall
    // between its entries.
    std::lock_guard lock(m_mutex);
    for (const auto& o : m_observers)
        platform::PostWindowMessages(o.window, platform::msg::Notify, params);
}

int CDataBase::ObserverCount() const
{
    // The count can be out of date once the lock is released.
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_observers.size());
}
