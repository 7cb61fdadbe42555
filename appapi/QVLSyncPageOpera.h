#pragma once

#include "appapi/XPageOpera.h"

#include <QPointer>

class QVLSync;

// The sync dialog's script object "SyncObject": runs verify, download and
// upload on the sync engine it is bound to (not owned) and hands the engine's
// progress to the page unchanged. The page stays live during a transfer, so
// that its Cancel button can end it (CancelTransfer).
class QVLSyncPageOpera : public XPageOpera
{
    Q_OBJECT
public:
    explicit QVLSyncPageOpera(QVLSync* sync);
    ~QVLSyncPageOpera() override;

    static const QString kOperationName;
    static const QString kDialogPage;

    // Shows the sync dialog page from opener with a script object bound to
    // sync, and returns when the dialog has closed. sync must outlive the
    // call; the script object dies with the dialog.
    static void showSyncDialog(XPageOpera& opener, QVLSync& sync, const QString& page);

signals:
    void onOperProgress(int type, qint64 bytesCurrent, qint64 bytesTotal);

public slots:
    int VerifyWhickDataFileIsNewer();
    bool DownloadQVLDataFromSvr();
    bool UploadQVLDataToSvr();
    // 0 when the store answered the last request; other values mean the
    // cloud could not be asked (a verify result of 0 then says nothing).
    int LastOperResult();
    // The last download failed only because the cloud copy is a protected
    // vault that the key in use does not open: its master password is needed.
    bool DownloadNeedsPassword();
    // The master password the next download opens a protected copy with.
    void SetDownloadPassword(QString strPSW);
    // Ends the transfer under way (called from the page while a verify,
    // download or upload runs); that operation then fails.
    void CancelTransfer();
    // After a verify: whether the vault and the cloud copy both changed since
    // they were last synced, so that an upload or a download would lose the
    // other side's changes and a merge is the way that keeps them all.
    bool BothChanged();
    // Merges the cloud copy into the vault and uploads the result; the
    // engine's merge result (1 merged, 0 failed, -1 no cloud copy, -2 cloud
    // copy from a newer format, -3 different master passwords, -4 cloud copy
    // unreadable, -5 the vault changed meanwhile).
    int MergeQVLDataWithSvr();
    // What the last merge did, as a JSON object text (QVLMergeReport::toJson).
    QString MergeReport();
    // Where the cloud copy is kept, for the dialog to say: {"folder": path}
    // or {"endpoint": address, "bucket": name}; "" without a sync engine.
    QString CloudLocation();

private slots:
    void _operationProgress(int type, qint64 bytesCurrent, qint64 bytesTotal);

private:
    QPointer<QVLSync> m_sync;
};
