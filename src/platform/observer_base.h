#pragma once
// CDataBase: base of the observed singletons. Windows register; a notice posts
// WM_USER+1 (code in wParam, lParam as given) to each registered window in
// registration order. A window is forgotten when it is destroyed (its
// destroyed() signal), so a notice from a worker thread never posts to a
// window that is being freed.

#include "platform/window_message.h"

#include <QObject>

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class CDataBase {
public:
    CDataBase() = default;
    virtual ~CDataBase();
    CDataBase(const CDataBase&) = delete;
    CDataBase& operator=(const CDataBase&) = delete;

    virtual bool Init() { return true; }
    virtual void Clear() {}

    void AddObserver(QObject* window);      // a window registered twice is notified once
    void RemoveObserver(QObject* window);
    void NotifyObservers(int code, platform::LPARAM lParam = 0);  // any thread
    // Each window gets its own payload from makePayload; a dropped message frees it.
    void NotifyObserversWithPayload(int code, const std::function<std::unique_ptr<platform::MessagePayload>()>& makePayload);
    // Many notices, as many NotifyObservers calls in a row would post them.
    void NotifyObserversRun(const std::vector<std::pair<int, platform::LPARAM>>& notices);
    int ObserverCount() const;

private:
    struct Observer {
        QObject* window = nullptr;
        QMetaObject::Connection onDestroyed;
    };
    mutable std::mutex m_mutex;
    std::vector<Observer> m_observers;
};
