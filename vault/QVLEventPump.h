#pragma once

#include <QtGlobal>

// Keeps the window responsive during long vault work (cipher blocks, record
// loops) without paying for an event-loop pass on every small step: tick()
// is cheap, and pending events are processed at most once per interval of
// work.
class QVLEventPump
{
public:
    // One small step of work is done.
    static inline void tick()
    {
        if ((++s_ticks & kTicksPerCheck) == 0) {
            check();
        }
    }

    // Processes pending events now.
    static void processNow();

    // Minimum time between two event-loop passes (milliseconds).
    static void setInterval(int msecs);
    static int interval();
    // How many event-loop passes ran so far (measurements and tests).
    static quint64 passes();

private:
    static void check();

    static constexpr quint32 kTicksPerCheck = 31; // look at the clock every 32 ticks
    static thread_local quint32 s_ticks;
};
