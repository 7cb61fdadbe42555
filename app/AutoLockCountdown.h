#pragma once

#include <QObject>
#include <functional>

// The auto-lock countdown of the main window: the first loss of activation
// starts it; it fires once the set minutes have passed since then, checked
// one second after the start and every two seconds after that. Regaining
// activation does not stop it; setting the minutes again drops it. When the
// time has come but the lock may not happen yet (see setLockAllowed), it is
// tried again every kRetryMs until it may.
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
    // Whether the lock may happen now; while this says no, a due lock waits.
    // The main window says no while a page call is under way, so that the
    // page never receives decrypted data after it was locked.
    void setLockAllowed(std::function<bool()> allowed) { m_lockAllowed = std::move(allowed); }

    static constexpr int kFirstCheckMs = 1000;
    static constexpr int kNextCheckMs = 2000;
    static constexpr int kRetryMs = 200;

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
    std::function<bool()> m_lockAllowed;
};
