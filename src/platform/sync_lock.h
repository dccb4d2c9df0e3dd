#pragma once
// The lock classes of the stores and the log: a recursive critical section
// behind the CMySyncObject interface, and the scoped guard CMySingleLock.

#include <cstdint>
#include <mutex>

constexpr uint32_t INFINITE_WAIT = 0xFFFFFFFFu;

class CMySyncObject {
public:
    virtual ~CMySyncObject() = default;
    virtual bool Lock(uint32_t timeoutMs = INFINITE_WAIT) = 0;
    virtual bool Unlock() = 0;
};

// Recursive: the thread that holds it may take it again; each Lock needs its
// Unlock. The time-out is ignored (it always waits) and Lock returns true.
class CMyCriticalSection : public CMySyncObject {
public:
    bool Lock(uint32_t timeoutMs = INFINITE_WAIT) override;
    bool Unlock() override;

private:
    std::recursive_mutex m_mutex;
};

// Scoped guard: locks with an infinite wait when enabled, unlocks at scope end.
class CMySingleLock {
public:
    explicit CMySingleLock(CMySyncObject* object, bool lockNow = true);
    ~CMySingleLock();
    CMySingleLock(const CMySingleLock&) = delete;
    CMySingleLock& operator=(const CMySingleLock&) = delete;

    bool Lock(uint32_t timeoutMs = INFINITE_WAIT);
    void Unlock();
    bool IsLocked() const { return m_locked; }

private:
    bool m_enabled = false;
    bool m_locked = false;
    CMySyncObject* m_object = nullptr;
};
