#include "gui/Translucency.h"

#include <QGuiApplication>
#include <QX11Info>

namespace {
int g_forced = -1;
}

namespace Translucency {

bool available()
{
    if (g_forced >= 0) {
        return g_forced == 1;
    }
    if (QX11Info::isPlatformX11()) {
        return QX11Info::isCompositingManagerRunning();
    }
    return true;
}

void force(int available)
{
    g_forced = available < 0 ? -1 : (available ? 1 : 0);
}

} // namespace Translucency
