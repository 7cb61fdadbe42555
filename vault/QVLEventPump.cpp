#include "vault/QVLEventPump.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

thread_local quint32 QVLEventPump::s_ticks = 0;

namespace {

struct PumpState
{
    QElapsedTimer sinceLastPass;
    int intervalMs = 5;
    quint64 passes = 0;
};

PumpState& state()
{
    static PumpState s;
    return s;
}

} // namespace

void QVLEventPump::processNow()
{
    PumpState& s = state();
    ++s.passes;
    QCoreApplication::processEvents();
    s.sinceLastPass.start();
}

void QVLEventPump::check()
{
    // Work on another thread (the record list's reader) leaves the events
    // to the thread that runs them.
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        return;
    }
    PumpState& s = state();
    if (!s.sinceLastPass.isValid()) {
        s.sinceLastPass.start();
        return;
    }
    if (s.sinceLastPass.elapsed() >= s.intervalMs) {
        processNow();
    }
}

void QVLEventPump::setInterval(int msecs)
{
    state().intervalMs = qMax(0, msecs);
}

int QVLEventPump::interval()
{
    return state().intervalMs;
}

quint64 QVLEventPump::passes()
{
    return state().passes;
}
