#include "gui/ActivationToken.h"

#include <QRegularExpression>
#include <QX11Info>

namespace ActivationToken {

QString ownStartupId()
{
    return QString::fromLocal8Bit(qgetenv("DESKTOP_STARTUP_ID"));
}

unsigned long userTime(const QString& startupId)
{
    static const QRegularExpression time(QStringLiteral("_TIME(\\d+)$"));
    const QRegularExpressionMatch m = time.match(startupId);
    return m.hasMatch() ? m.captured(1).toULong() : 0;
}

void use(const QString& startupId)
{
    if (startupId.isEmpty() || !QX11Info::isPlatformX11()) {
        return;
    }
    // The id also ends the launch feedback (the busy cursor) of the second start.
    QX11Info::setNextStartupId(startupId.toUtf8());
    if (const unsigned long t = userTime(startupId)) {
        QX11Info::setAppTime(t);
        QX11Info::setAppUserTime(t);
    }
}

} // namespace ActivationToken
