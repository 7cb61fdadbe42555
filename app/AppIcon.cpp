#include "app/AppIcon.h"

#include "support/AppConstants.h"

namespace AppIcon {

QIcon programIcon()
{
    return QIcon::fromTheme(AppConstants::kAppId, QIcon(AppConstants::kLogoResource));
}

} // namespace AppIcon
