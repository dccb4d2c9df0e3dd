#pragma once
// CDataBase: base of the observed singletons. Windows register; a notice posts
// WM_USER+1 (code in wParam, lParam as given) to each registered window in
// registration order. Destroyed windows are skipped and forgotten.

#include "platform/window_message.h"

#include <QPointer>

#include <mutex>
#include <vector>

class CDataBase {
public:
    CDataBase() = default;
    virtual ~CDataBase() = default;
    CDataBase(const CDataBase&) = delete;
    CDataBase& operator=(const CDataBase&) = delete;

    virtual bool Init() { return true; }
    virtual void Clear() {}

    void AddObserver(QObject* window);      // a window registered twice is notified once
    void RemoveObserver(QObject* window);
    void NotifyObservers(int code, platform::LPARAM lParam = 0);  // any thread
    int ObserverCount() const;

private:
    mutable std::mutex m_mutex;
    std::vector<QPointer<QObject>> m_observers;
};
