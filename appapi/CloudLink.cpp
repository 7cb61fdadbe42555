#include "CloudLink.h"

// Cloud sync is not linked into this layer yet: every call answers with its
// failure value until it is.

namespace CloudLink {

int checkUserPassword(const QString&, const QString&)
{
    return -1;
}

bool openDownloadDialog(const QString&)
{
    return false;
}

} // namespace CloudLink
