#include "app/AutoLockCountdown.h"

#include "vault/QVLClock.h"

#include <QTimer>

AutoLockCountdown::AutoLockCountdown(QObject* parent)
    : QObject(parent)
{
}

void AutoLockCountdown::setMinutes(int minutes)
{
    m_minutes = minutes;
    m_deactivatedAt = 0;
}

void AutoLockCountdown::deactivated()
{
    if (m_minutes <= 0 || m_deactivatedAt != 0) {
        return;
    }
    m_deactivatedAt = QVLClock::currentSecsSinceEpoch();
    QTimer::singleShot(kFirstCheckMs, this, &AutoLockCountdown::check);
}

void AutoLockCountdown::check()
{
    if (m_deactivatedAt == 0) {
        return;
    }
    const uint elapsed = QVLClock::currentSecsSinceEpoch() - m_deactivatedAt;
    if (elapsed < uint(m_minutes) * 60u) {
        QTimer::singleShot(kNextCheckMs, this, &AutoLockCountdown::check);
        return;
    }
    if (m_lockAllowed && !m_lockAllowed()) {
        QTimer::singleShot(kRetryMs, this, &AutoLockCountdown::check);
        return;
    }
    m_deactivatedAt = 0;
    emit lockDue();
}
