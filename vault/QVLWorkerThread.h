#pragma once

#include <QAtomicInt>
#include <QMetaObject>

#include <functional>
#include <memory>

class QThread;

// Runs one piece of vault work on a thread of its own (the record list's
// reader, the health check in the background). stop(), going away and the
// application's end, whichever comes first, ask the work to stop (it looks
// at the flag it is given now and then: non-zero means stop) and wait for
// it: the thread never outlives what Qt tears down after the application.
class QVLWorkerThread
{
public:
    using Work = std::function<void(const QAtomicInt& cancelled)>;
    explicit QVLWorkerThread(Work work);
    ~QVLWorkerThread();

    QVLWorkerThread(const QVLWorkerThread&) = delete;
    QVLWorkerThread& operator=(const QVLWorkerThread&) = delete;

    // Asks the work to stop and waits until it has.
    void stop();
    bool isFinished() const;

private:
    QAtomicInt m_cancelled;
    std::unique_ptr<QThread> m_thread;
    QMetaObject::Connection m_appGone;
};
