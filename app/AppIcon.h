#pragma once

#include <QIcon>

// The program's icon for its windows and its tray entry.
namespace AppIcon {

// The icon theme's icon of the installed name (AppConstants::kAppId), so the
// desktop shows the same picture as in its menus and the tray can pass the
// name on; the compiled-in logo where the theme has none (a build folder, a
// prefix outside the theme's search path).
QIcon programIcon();

} // namespace AppIcon
