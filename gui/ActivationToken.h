#pragma once

#include <QString>

// Lets the window system take the next activation of one of the program's
// windows as the user's own doing. A second start hands over the startup id
// of its launch (X11 startup notification, DESKTOP_STARTUP_ID), which carries
// the time of the user's action; window managers that prevent focus stealing
// then let the running program come to the front instead of only flashing.
namespace ActivationToken {

// The startup id this process was launched with ("" when none).
QString ownStartupId();
// Takes startupId (from a second start) for the next activation; nothing
// happens for an empty id or off X11.
void use(const QString& startupId);
// The user time in a startup id ("..._TIME<n>"), 0 when it has none.
unsigned long userTime(const QString& startupId);

} // namespace ActivationToken
