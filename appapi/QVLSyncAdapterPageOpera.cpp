#include "appapi/QVLSyncAdapterPageOpera.h"

#include "appapi/QVLSyncPageOpera.h"
#include "sync/QVLSync.h"

const QString QVLSyncAdapterPageOpera::kOperationName = QStringLiteral("QVLSyncAdapter");

QVLSyncAdapterPageOpera::QVLSyncAdapterPageOpera()
    : XPageOpera(nullptr, nullptr)
{
    setObjectName(kOperationName);
}

QVLSyncAdapterPageOpera::~QVLSyncAdapterPageOpera() = default;

void QVLSyncAdapterPageOpera::ShowSyncDialog()
{
    _ShowSyncDialog();
}

void QVLSyncAdapterPageOpera::_ShowSyncDialog()
{
    // Account, locale and store kind come from the open vault; the engine
    // lives until the dialog has closed.
    QVLSync sync;
    QVLSyncPageOpera::showSyncDialog(*this, sync, QVLSyncPageOpera::kDialogPage);
}
