#pragma once

#include <QtGlobal>
#include <functional>

// The vault's view of the current time. Tests replace the source to move
// time forward without waiting.
class QVLClock
{
public:
    // Milliseconds since 1970-01-01 UTC.
    static qint64 currentMSecsSinceEpoch();
    // Seconds since 1970-01-01 UTC as an unsigned 32-bit number.
    static uint currentSecsSinceEpoch();

    // Replaces the time source; an empty function restores the system clock.
    static void setSource(std::function<qint64()> msecsSinceEpoch);

private:
    static std::function<qint64()>& source();
};
