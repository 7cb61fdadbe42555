#pragma once

#include "appapi/XPageOpera.h"

// The main page's way into cloud sync ("QVLSyncAdapter"): opens the sync
// dialog for the open vault's account.
class QVLSyncAdapterPageOpera : public XPageOpera
{
    Q_OBJECT
public:
    QVLSyncAdapterPageOpera();
    ~QVLSyncAdapterPageOpera() override;

    static const QString kOperationName;

public slots:
    // Returns when the dialog has closed.
    void ShowSyncDialog();

private slots:
    void _ShowSyncDialog();
};
