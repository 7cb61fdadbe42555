#include "vault/QVLWorkerThread.h"

#include <QCoreApplication>
#include <QThread>

QVLWorkerThread::QVLWorkerThread(Work work)
    : m_thread(QThread::create([this, work = std::move(work)] { work(m_cancelled); }))
{
    if (const QCoreApplication* app = QCoreApplication::instance()) {
        m_appGone = QObject::connect(app, &QObject::destroyed, [this] { stop(); });
    }
    m_thread->start();
}

QVLWorkerThread::~QVLWorkerThread()
{
    QObject::disconnect(m_appGone);
    stop();
}

void QVLWorkerThread::stop()
{
    m_cancelled.storeRelease(1);
    m_thread->wait();
}

bool QVLWorkerThread::isFinished() const
{
    return m_thread->isFinished();
}
