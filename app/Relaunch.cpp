#include "app/Relaunch.h"

#include "support/SingleInstance.h"
#include "support/SystemUtils.h"

#include <QProcess>

namespace Relaunch {

bool finishRun(SingleInstance& lock, const QString& program)
{
    lock.release();
    if (!SystemUtils::IsRestartFlagSet()) {
        return false;
    }
    return QProcess::startDetached(program, {});
}

} // namespace Relaunch
