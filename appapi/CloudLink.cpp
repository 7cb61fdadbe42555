#include "appapi/CloudLink.h"

#include "appapi/QVLSyncPageOpera.h"
#include "appapi/XPageOpera.h"
#include "support/SystemUtils.h"
#include "sync/QVLSync.h"

namespace CloudLink {

namespace {
// The dialog page in its download-before-login form.
const QString kDownloadPage = QStringLiteral("syncdlg.html#restart=false");
} // namespace

int checkUserPassword(const QString& email, const QString& password)
{
    return QVLSync::checkUserPSWFromServer(email, password);
}

bool openDownloadDialog(const QString& email, const QString& password)
{
    QVLSync sync(email, SystemUtils::GetLocaleName(0), QVLSync::kDriveName);
    sync.setDownloadPassword(password);
    XPageOpera opener;
    QVLSyncPageOpera::showSyncDialog(opener, sync, kDownloadPage);
    return true;
}

} // namespace CloudLink
