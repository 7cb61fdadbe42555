#include "vault/QVLClock.h"

#include <QDateTime>

std::function<qint64()>& QVLClock::source()
{
    static std::function<qint64()> s;
    return s;
}

qint64 QVLClock::currentMSecsSinceEpoch()
{
    const auto& s = source();
    return s ? s() : QDateTime::currentMSecsSinceEpoch();
}

uint QVLClock::currentSecsSinceEpoch()
{
    return static_cast<uint>(currentMSecsSinceEpoch() / 1000);
}

void QVLClock::setSource(std::function<qint64()> msecsSinceEpoch)
{
    source() = std::move(msecsSinceEpoch);
}
