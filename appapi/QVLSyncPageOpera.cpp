#include "appapi/QVLSyncPageOpera.h"

#include "passtools/QVLSecretMemory.h"
#include "sync/CloudDriveBase.h"
#include "sync/QVLSync.h"

#include <QJsonDocument>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

const QString QVLSyncPageOpera::kOperationName = QStringLiteral("SyncObject");
const QString QVLSyncPageOpera::kDialogPage = QStringLiteral("syncdlg.html");

QVLSyncPageOpera::QVLSyncPageOpera(QVLSync* sync)
    : XPageOpera(nullptr, nullptr)
    , m_sync(sync)
{
    setObjectName(kOperationName);
    if (sync) {
        connect(sync, &QVLSync::onOperProgress, this, &QVLSyncPageOpera::_operationProgress);
        sync->setCancellable(true);
    }
}

QVLSyncPageOpera::~QVLSyncPageOpera() = default;

void QVLSyncPageOpera::showSyncDialog(XPageOpera& opener, QVLSync& sync, const QString& page)
{
    QPointer<QVLSyncPageOpera> op = new QVLSyncPageOpera(&sync);
    opener.ShowHtmlDialog(page, QString(), QString(), { op.data() });
    // The dialog deletes what it took over; an object it refused is still ours.
    delete op.data();
}

int QVLSyncPageOpera::VerifyWhickDataFileIsNewer()
{
    return m_sync ? m_sync->VerifyWhickDataFileIsNewer() : int(QVLSync::kNothingToDo);
}

bool QVLSyncPageOpera::DownloadQVLDataFromSvr()
{
    return m_sync && m_sync->DownloadQVLDataFromSvr();
}

bool QVLSyncPageOpera::UploadQVLDataToSvr()
{
    return m_sync && m_sync->UploadQVLDataToSvr();
}

int QVLSyncPageOpera::LastOperResult()
{
    return m_sync ? m_sync->lastOperResult() : int(CloudDriveBase::kOperNotConfigured);
}

bool QVLSyncPageOpera::DownloadNeedsPassword()
{
    return m_sync && m_sync->downloadNeedsPassword();
}

void QVLSyncPageOpera::SetDownloadPassword(QString strPSW)
{
    if (m_sync) {
        m_sync->setDownloadPassword(strPSW);
    }
    QVLSecretMemory::wipe(strPSW);
}

void QVLSyncPageOpera::CancelTransfer()
{
    if (m_sync) {
        m_sync->cancel();
    }
}

QString QVLSyncPageOpera::CloudLocation()
{
    if (!m_sync) {
        return QString();
    }
    const CloudSettings settings = m_sync->storeSettings();
    QJsonObject where;
    if (settings.useFolder()) {
        where.insert(QStringLiteral("folder"), QDir::toNativeSeparators(settings.folder()));
    } else {
        // The address without any user part: what the dialog shows is no secret.
        where.insert(QStringLiteral("endpoint"),
                     settings.endpoint().adjusted(QUrl::RemoveUserInfo).toString(QUrl::FullyDecoded));
        where.insert(QStringLiteral("bucket"), settings.bucket());
    }
    return QString::fromUtf8(QJsonDocument(where).toJson(QJsonDocument::Compact));
}

bool QVLSyncPageOpera::BothChanged()
{
    return m_sync && m_sync->bothChanged();
}

int QVLSyncPageOpera::MergeQVLDataWithSvr()
{
    return m_sync ? m_sync->MergeQVLDataWithSvr() : int(QVLSync::kMergeFailed);
}

QString QVLSyncPageOpera::MergeReport()
{
    const QVLMergeReport report = m_sync ? m_sync->mergeReport() : QVLMergeReport();
    return QString::fromUtf8(QJsonDocument(report.toJson()).toJson(QJsonDocument::Compact));
}

void QVLSyncPageOpera::_operationProgress(int type, qint64 bytesCurrent, qint64 bytesTotal)
{
    emit onOperProgress(type, bytesCurrent, bytesTotal);
}
