#include "CloudLink.h"

#include "QVLSync.h"
#include "QVLSyncPageOpera.h"
#include "SystemUtils.h"
#include "XPageOpera.h"

namespace CloudLink {

namespace {
// The dialog page in its download-before-login form.
const QString kDownloadPage = QStringLiteral("syncdlg.html#restart=false");
} // namespace

int checkUserPassword(const QString& email, const QString& password)
{
    return QVLSync::checkUserPSWFromServer(email, password);
}

bool openDownloadDialog(const QString& email)
{
    QVLSync sync(email, SystemUtils::GetLocaleName(0), QVLSync::kDriveName);
    XPageOpera opener;
    QVLSyncPageOpera::showSyncDialog(opener, sync, kDownloadPage);
    return true;
}

} // namespace CloudLink
