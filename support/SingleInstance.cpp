#include "support/SingleInstance.h"

#include "support/SystemUtils.h"

SingleInstance::SingleInstance(const QString& name)
{
    // A private folder only: a lock file planted in a shared one would keep
    // the program from starting.
    const QString folder = SystemUtils::GetRuntimePath();
    if (folder.isEmpty()) {
        return;
    }
    m_path = folder + name + QStringLiteral(".lock");
    m_lock = std::make_unique<QLockFile>(m_path);
    // Only a dead owner makes the lock stale, never its age.
    m_lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    release();
}

bool SingleInstance::tryAcquire()
{
    if (!m_held && m_lock) {
        m_held = m_lock->tryLock(0);
    }
    return m_held;
}

void SingleInstance::release()
{
    if (m_held) {
        m_lock->unlock();
        m_held = false;
    }
}
