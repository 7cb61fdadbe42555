#include "appapi/QVLPageOpera.h"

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
    return m_data->checkPassword(strEmail, strPSW);
}

bool QVLPageOpera::createNewQVLData(QString strEmail, QString strPhone, QString strPSW)
{
    return m_data->createNewQVLData(strEmail, strPhone, strPSW);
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
