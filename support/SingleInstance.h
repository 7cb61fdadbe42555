#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

// The one-instance-per-user lock: a lock file in the user's private runtime
// folder (SystemUtils::GetRuntimePath), held from start until the event loop
// has ended. A lock left by a process that died is taken over. Without a
// private folder the lock cannot be taken.
class SingleInstance
{
public:
    explicit SingleInstance(const QString& name);
    ~SingleInstance();

    // True when this process now holds the lock (the first instance).
    bool tryAcquire();
    void release();
    bool isHeld() const { return m_held; }
    QString lockFilePath() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    bool m_held = false;
};
