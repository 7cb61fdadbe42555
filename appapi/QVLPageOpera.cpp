#include "appapi/QVLPageOpera.h"

#include "passtools/QVLSecretMemory.h"
#include "support/SystemUtils.h"
#include "sync/CloudDriveInfo.h"
#include "vault/QVLData.h"

QVLPageOpera::QVLPageOpera(QVLData* data, QWebView* view, XWebViewWindow* window)
    : XPageOpera(view, window)
    , m_data(data)
{
}

QVLPageOpera::~QVLPageOpera() = default;

bool QVLPageOpera::qvlDataFileExists()
{
    return SystemUtils::FileExists(m_data->dataFilePath());
}

bool QVLPageOpera::checkPassword(QString strEmail, QString strPSW)
{
    const bool ok = unlockVault(strEmail, strPSW) == QVLData::UnlockResult::Unlocked;
    QVLSecretMemory::wipe(strPSW);
    return ok;
}

QVLData::UnlockResult QVLPageOpera::unlockVault(const QString& email, const QString& password)
{
    return m_data->unlock(email, password, keyProgress());
}

bool QVLPageOpera::createNewQVLData(QString strEmail, QString strPhone, QString strPSW)
{
    if (strPSW.size() < QVLData::kMinMasterPasswordLength) {
        return false;
    }
    return m_data->createNewQVLData(strEmail, strPhone, strPSW);
}

bool QVLPageOpera::createProtectedQVLData(QString strEmail, QString strPhone, QString strPSW)
{
    const bool ok = strPSW.size() >= QVLData::kMinMasterPasswordLength
        && m_data->createProtectedQVLData(strEmail, strPhone, strPSW, keyProgress());
    QVLSecretMemory::wipe(strPSW);
    return ok;
}

QString QVLPageOpera::vaultFileKind(QString strFileName)
{
    const QVLData::FileKind kind = strFileName.isEmpty() ? m_data->fileKind() : QVLData::fileKind(strFileName);
    switch (kind) {
    case QVLData::FileKind::Standard:
        return QStringLiteral("standard");
    case QVLData::FileKind::Protected:
        return QStringLiteral("protected");
    case QVLData::FileKind::Missing:
        return QStringLiteral("missing");
    case QVLData::FileKind::Unknown:
        break;
    }
    return QStringLiteral("unknown");
}

int QVLPageOpera::recoverProtectedQVLData(QString strFileName, QString strEmail, QString strPSW)
{
    const int result = m_data->recoverDataFile(strFileName, strEmail, strPSW, keyProgress());
    QVLSecretMemory::wipe(strPSW);
    return result;
}

QString QVLPageOpera::setAsideQVLData()
{
    return m_data->setAsideDataFile();
}

namespace {

int changeCode(QVLData::ChangeResult result)
{
    switch (result) {
    case QVLData::ChangeResult::Done:
        return 1;
    case QVLData::ChangeResult::WrongPassword:
        return -1;
    case QVLData::ChangeResult::Failed:
        break;
    }
    return -2;
}

} // namespace

int QVLPageOpera::protectQVLData(QString strPSW)
{
    const int code = changeCode(m_data->protectVault(strPSW, keyProgress()));
    QVLSecretMemory::wipe(strPSW);
    return code;
}

int QVLPageOpera::unprotectQVLData(QString strPSW)
{
    const int code = changeCode(m_data->unprotectVault(strPSW, keyProgress()));
    QVLSecretMemory::wipe(strPSW);
    return code;
}

bool QVLPageOpera::checkValidataNum(QString strValidateNum)
{
    return m_data->checkValidateNum(strValidateNum);
}

QString QVLPageOpera::getRecoverUrl()
{
    return m_data->getRecoverUrl();
}

QString QVLPageOpera::getRecoverData(QString strEMail)
{
    return m_data->getRecoverData(strEMail);
}

QString QVLPageOpera::getAllPasswordData()
{
    return m_data->getAllPasswordData();
}

QString QVLPageOpera::getPasswordList()
{
    return m_data->getPasswordList();
}

QString QVLPageOpera::getPasswordListPart(bool first)
{
    return m_data->getPasswordListPart(first);
}

QString QVLPageOpera::getPasswordData(QString strDataID)
{
    return m_data->getPasswordData(strDataID);
}

QString QVLPageOpera::getAllLabelsData()
{
    return m_data->getAllLabelsData();
}

QString QVLPageOpera::getAllFields()
{
    return m_data->getAllFields();
}

int QVLPageOpera::addPasswordData(QString strDataJson)
{
    return m_data->addPasswordData(strDataJson);
}

bool QVLPageOpera::updatePasswordData(QString strDataJson)
{
    return m_data->updatePasswordData(strDataJson);
}

bool QVLPageOpera::deletePasswordData(QString strDataID)
{
    return m_data->deletePasswordData(strDataID);
}

bool QVLPageOpera::addFieldData(QString strDataJson)
{
    return m_data->addFieldData(strDataJson);
}

QString QVLPageOpera::openExistQVLData()
{
    return m_data->selectExistingDataFile();
}

int QVLPageOpera::recoverQVLData(QString strFileName)
{
    return m_data->recoverDataFile(strFileName);
}

QString QVLPageOpera::BackupQVLDFile()
{
    return m_data->backupDataFile();
}

QString QVLPageOpera::lastFileError()
{
    return m_data->lastFileError();
}

void QVLPageOpera::clearQVLData()
{
    m_data->clearDataFile();
}

int QVLPageOpera::addNewLabel(QString strDataJson)
{
    return m_data->addNewLabel(strDataJson);
}

bool QVLPageOpera::deleteLabel(QString strLabelID)
{
    return m_data->deleteLabel(strLabelID);
}

bool QVLPageOpera::renameLabel(QString strLabelID, QString strNewLabelName)
{
    return m_data->renameLabel(strLabelID, strNewLabelName);
}

bool QVLPageOpera::emptyTrash()
{
    return m_data->emptyTrash();
}

QString QVLPageOpera::getCloudDriveInfoValueByName(QString strName)
{
    return CloudDriveInfo::getCloudDriveInfoValueByName(*m_data, strName);
}
