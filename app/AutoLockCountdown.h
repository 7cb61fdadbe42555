#pragma once

#include <QObject>

// The auto-lock countdown of the main window: the first loss of activation
// starts it; it fires once the set minutes have passed since then, checked
// one second after the start and every two seconds after that. Regaining
// activation does not stop it; setting the minutes again drops it.
class AutoLockCountdown : public QObject
{
    Q_OBJECT
public:
    explicit AutoLockCountdown(QObject* parent = nullptr);

    // Minutes of inactivity before the lock; 0 or less turns it off. Drops a
    // running countdown.
    void setMinutes(int minutes);
    int minutes() const { return m_minutes; }
    bool isCounting() const { return m_deactivatedAt != 0; }

    static constexpr int kFirstCheckMs = 1000;
    static constexpr int kNextCheckMs = 2000;

public slots:
    // The window lost activation.
    void deactivated();

signals:
    // The minutes have passed; the countdown is idle again.
    void lockDue();

private slots:
    void check();

private:
    int m_minutes = 0;
    uint m_deactivatedAt = 0;
};
