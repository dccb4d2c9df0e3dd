/*
 * Forwards locking to a recursive mutex, and a scoped guard releases on destruction what it still
 * holds.
 */
#include "platform/sync_lock.h"

bool CMyCriticalSection::Lock(uint32_t /*timeoutMs*/)
{
    m_mutex.lock();
    return true;
}

bool CMyCriticalSection::Unlock()
{
    m_mutex.unlock();
    return true;
}

CMySingleLock::CMySingleLock(CMySyncObject* object, bool lockNow) : m_enabled(object != nullptr), m_object(object)
{
    if (lockNow)
        Lock();
}

CMySingleLock::~CMySingleLock()
{
    Unlock();
}

bool CMySingleLock::Lock(uint32_t timeoutMs)
{
    // A second Lock on a held guard returns true without locking again; a null object gives false.
    if (!m_enabled || m_locked)
        return m_locked;
    m_locked = m_object->Lock(timeoutMs);
    return m_locked;
}

void CMySingleLock::Unlock()
{
    if (m_enabled && m_locked) {
        m_object->Unlock();
        m_locked = false;
    }
}
