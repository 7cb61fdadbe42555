#include "sync/QVLSync.h"

#include "passtools/QVLSecretMemory.h"
#include "support/KAZLog.h"
#include "support/SystemUtils.h"
#include "sync/CloudDriveInfo.h"
#include "sync/KAZOSS.h"
#include "sync/MetaData.h"
#include "vault/QVLData.h"
#include "vault/QVLFileKey.h"

#include <QFile>
#include <cerrno>
#include <climits>
#include <cstdio>

const QString QVLSync::kDriveName = QStringLiteral("aliyuncs");
const QString QVLSync::kObjectSalt = QStringLiteral("qvl-cloud-01");

const QString QVLSync::kMetaLastModified = QStringLiteral("x-oss-meta-lastmodified");
const QString QVLSync::kMetaLastCount = QStringLiteral("x-oss-meta-lastcount");
const QString QVLSync::kMetaLastLanguage = QStringLiteral("x-oss-meta-lastlanguage");
const QString QVLSync::kMetaLastMd5 = QStringLiteral("x-oss-meta-lastmd5");
const QString QVLSync::kMetaMobile = QStringLiteral("x-oss-meta-mobile");
const QString QVLSync::kMetaMobileBc = QStringLiteral("x-oss-meta-mobile-bc");
const QString QVLSync::kMetaVersion = QStringLiteral("x-oss-meta-qvlenpver");
const QString QVLSync::kMetaProtect = QStringLiteral("x-oss-meta-qvlprotect");

namespace {

const QString kTempSuffix = QStringLiteral(".tmp");

} // namespace

QVLSync::QVLSync(QVLData* vault)
    : m_vault(vault ? vault : &QVLData::instance())
{
    useVaultCompressor();
    setParams(QString(), QString(), QString());
}

QVLSync::QVLSync(const QString& email, const QString& systemLocalName, const QString& cloudDriveName, QVLData* vault)
    : m_vault(vault ? vault : &QVLData::instance())
{
    useVaultCompressor();
    setParams(email, systemLocalName, cloudDriveName);
}

void QVLSync::useVaultCompressor()
{
    QVLData* vault = m_vault;
    m_compressor = [vault] { return vault->compressDatabase(); };
}

QVLSync::~QVLSync()
{
    delete m_client;
    QVLSecretMemory::wipe(m_downloadPassword);
}

void QVLSync::setDownloadPassword(const QString& password)
{
    QVLSecretMemory::wipe(m_downloadPassword);
    m_downloadPassword = password;
}

void QVLSync::setParams(const QString& email, const QString& systemLocalName, const QString& cloudDriveName)
{
    m_email = email.isEmpty() && vaultFileExists() ? m_vault->getEmail() : email;
    if (systemLocalName.isEmpty() && vaultFileExists()) {
        const QString info = m_vault->getCloudDriveInfo();
        if (CloudDriveInfo::parses(info)) {
            m_systemLocalName = CloudDriveInfo::valueByName(info, CloudDriveInfo::kSystemLocalName);
            m_cloudDriveName = CloudDriveInfo::valueByName(info, CloudDriveInfo::kCloudDriveName);
        }
    } else {
        m_systemLocalName = systemLocalName;
        m_cloudDriveName = cloudDriveName;
    }
    m_objectName = makeObjectName(m_email);
    if (driveEnabled()) {
        m_client = new KAZOSS(m_systemLocalName);
        connect(m_client, &CloudDriveBase::operationProgress, this, &QVLSync::_operationProgress);
    }
}

QString QVLSync::makeObjectName(const QString& email)
{
    // The address's UTF-8 bytes, lower-cased byte by byte as Latin-1, so that
    // addresses differing in case share one object.
    const QByteArray lowered = QString::fromLatin1(email.toUtf8()).toLower().toLatin1();
    return SystemUtils::Md5Hex(SystemUtils::Md5HexBytes(lowered) + SystemUtils::Md5Hex(kObjectSalt));
}

bool QVLSync::vaultFileExists() const
{
    // Opening a connection on a missing vault would leave an empty file in
    // its place; a computer without a vault has nothing local to read.
    return SystemUtils::FileExists(m_vault->dataFilePath());
}

bool QVLSync::driveEnabled() const
{
    return m_cloudDriveName.toLower() == kDriveName;
}

void QVLSync::_operationProgress(int type, qint64 bytesCurrent, qint64 bytesTotal)
{
    emit onOperProgress(type, bytesCurrent, bytesTotal);
}

bool QVLSync::getMetaData(MetaData& meta)
{
    if (!m_client) {
        return false;
    }
    bool foreign = m_systemLocalName.toLower() == QLatin1String("zh-cn");
    m_client->setHostIsForeign(foreign);
    m_client->GetObjectMetaInfoFromSvr(m_objectName, meta);
    if (m_client->getOperResult() != CloudDriveBase::kOperOk) {
        foreign = !foreign;
        m_client->setHostIsForeign(foreign);
        m_client->GetObjectMetaInfoFromSvr(m_objectName, meta);
    }
    return m_client->getOperResult() == CloudDriveBase::kOperOk;
}

CloudSettings QVLSync::storeSettings() const
{
    const bool foreign = m_client ? m_client->hostIsForeign() : m_systemLocalName.toLower() == QLatin1String("zh-cn");
    return CloudSettings::read(foreign);
}

int QVLSync::lastOperResult() const
{
    return m_client ? m_client->getOperResult() : int(CloudDriveBase::kOperNotConfigured);
}

int QVLSync::localCounter()
{
    return CloudDriveInfo::getCloudDriveInfoValueByName(*m_vault, CloudDriveInfo::kCounter).toInt();
}

int QVLSync::VerifyWhickDataFileIsNewer()
{
    m_verifyResult = kNothingToDo;
    if (!m_client) {
        return m_verifyResult;
    }
    const bool haveVault = vaultFileExists();
    const int local = haveVault ? localCounter() : 0;
    emit onOperProgress(kProgressVerifyStart, -1, -1);

    double remoteVersion = 0.0;
    if (driveEnabled()) {
        MetaData meta;
        getMetaData(meta);
        m_counter = meta.get_User_MetaData_KeyValue(kMetaLastCount, QStringLiteral("0")).toInt();
        m_remoteLastModified = meta.get_User_MetaData_KeyValue(kMetaLastModified, QString()).toLongLong();
        const QString remoteLanguage = meta.get_User_MetaData_KeyValue(kMetaLastLanguage, QString());
        remoteVersion = meta.get_User_MetaData_KeyValue(kMetaVersion, QStringLiteral("0.0")).toDouble();
        if (!remoteLanguage.isEmpty() && remoteLanguage.toLower() != m_systemLocalName.toLower()) {
            m_systemLocalName = remoteLanguage;
        }
        m_counterFromCloud = true;
    }

    const int result = m_client->getOperResult();
    if (result != CloudDriveBase::kOperOk) {
        m_verifyResult = result >= 400 ? kLocalNewer : kNothingToDo;
        return m_verifyResult;
    }
    if (remoteVersion != 0.0 && remoteVersion > kVaultFormatVersion) {
        m_verifyResult = kCloudFormatTooNew;
        return m_verifyResult;
    }
    if (m_counter > local) {
        m_verifyResult = kCloudNewer;
    } else if (m_counter < local) {
        m_verifyResult = kLocalNewer;
    } else {
        const qulonglong localTime = haveVault ? m_vault->getLastModifyTime().toULongLong() : 0;
        const bool localLater = m_remoteLastModified < 0 ? true : localTime > qulonglong(m_remoteLastModified);
        m_verifyResult = localLater ? kLocalNewer : kNothingToDo;
    }
    return m_verifyResult;
}

bool QVLSync::replaceVaultFile(const QString& downloaded, std::unique_ptr<QVLFileKey> key)
{
    const QString vaultPath = m_vault->dataFilePath();
    m_vault->closeDatabase();
    // rename() swaps the file in one step: the old vault stays in place
    // until the new one is there, and stays when the rename fails.
    const bool renamed
        = std::rename(QFile::encodeName(downloaded).constData(), QFile::encodeName(vaultPath).constData()) == 0;
    if (!renamed) {
        KAZ_LOG_DEBUG("downloaded vault could not take the vault's place");
        QFile::remove(downloaded);
    } else {
        // The vault opens the new file under the key it was checked with.
        m_vault->setFileKey(std::move(key));
    }
    if (vaultFileExists()) {
        m_vault->openDatabase();
    }
    return renamed;
}

std::unique_ptr<QVLFileKey> QVLSync::keyForDownload(const QString& downloaded, bool* opens)
{
    *opens = true;
    if (QVLData::testDataFile(downloaded)) {
        return nullptr;
    }
    // The copy of a protected vault: the key in use (the same password on
    // both sides), else the key of the password given for the download.
    std::unique_ptr<QVLFileKey> key = m_vault->fileKeyCopy();
    if (key && QVLConnection::testDataFile(downloaded, key.get())) {
        return key;
    }
    if (!m_downloadPassword.isEmpty() && QVLData::fileKind(downloaded) == QVLData::FileKind::Protected) {
        key = QVLFileKey::deriveWaiting(m_email, m_downloadPassword);
        if (key && QVLConnection::testDataFile(downloaded, key.get())) {
            return key;
        }
    }
    *opens = false;
    return nullptr;
}

bool QVLSync::DownloadQVLDataFromSvr()
{
    m_downloadResult = false;
    m_downloadNeedsPassword = false;
    if (!driveEnabled() || !m_client) {
        return m_downloadResult;
    }
    const QString temp = m_vault->dataFilePath() + kTempSuffix;
    MetaData meta;
    m_client->GetFileObjectFromSvr(m_objectName, temp, meta);
    if (m_client->getOperResult() != CloudDriveBase::kOperOk) {
        return m_downloadResult;
    }
    const QString expected = meta.get_User_MetaData_KeyValue(kMetaLastMd5, QString()).toLower();
    if (expected.isEmpty() || SystemUtils::FileMd5(temp).toLower() != expected) {
        KAZ_LOG_DEBUG("downloaded vault fails its MD5 check");
        QFile::remove(temp);
        return m_downloadResult;
    }
    // A file that matches its recorded MD5 but does not open as a vault
    // would still cost the user the local one: a standard copy must open
    // under the vault key, a protected one under its file key.
    bool opens = false;
    std::unique_ptr<QVLFileKey> key = keyForDownload(temp, &opens);
    if (!opens) {
        KAZ_LOG_DEBUG("downloaded file does not open as a vault");
        m_downloadNeedsPassword = QVLData::fileKind(temp) == QVLData::FileKind::Protected;
        QFile::remove(temp);
        return m_downloadResult;
    }
    m_downloadResult = replaceVaultFile(temp, std::move(key));
    if (m_downloadResult) {
        m_vault->reloadPasswordKey();
    }
    return m_downloadResult;
}

bool QVLSync::UploadQVLDataToSvr()
{
    m_uploadResult = false;
    if (!driveEnabled() || !m_client) {
        return m_uploadResult;
    }
    emit onOperProgress(kProgressUploadStart, -1, -1);
    if (!vaultFileExists()) {
        return m_uploadResult;
    }

    // Without a verify on this object, count on from the vault's own counter.
    if (!m_counterFromCloud) {
        m_counter = localCounter();
    }
    if (m_counter == INT_MAX) {
        return m_uploadResult;
    }
    m_counter += 1;
    if (!m_vault->setCloudDriveInfoValue(CloudDriveInfo::kCounter, QString::number(m_counter))) {
        KAZ_LOG_DEBUG("counter could not be stored in the vault");
        return m_uploadResult;
    }
    if (m_compressor) {
        m_compressor();
    }

    const QString vaultPath = m_vault->dataFilePath();
    const QString lastModified = m_vault->getLastModifyTime();
    const QString md5 = SystemUtils::FileMd5(vaultPath);

    m_client->ClearUserMetaData();
    m_client->set_User_MetaData_KeyValue(kMetaLastModified, lastModified);
    m_client->set_User_MetaData_KeyValue(kMetaLastCount, QString::number(m_counter));
    m_client->set_User_MetaData_KeyValue(kMetaLastLanguage, m_systemLocalName.toLower());
    m_client->set_User_MetaData_KeyValue(kMetaLastMd5, md5);
    if (m_vault->isProtected()) {
        // Nothing here lets a guess be checked faster than a key derivation.
        m_client->set_User_MetaData_KeyValue(kMetaMobile, m_vault->cloudVerifier());
        m_client->set_User_MetaData_KeyValue(kMetaMobileBc, m_vault->getLastCloudVerifier());
    } else {
        m_client->set_User_MetaData_KeyValue(kMetaMobile, m_vault->getVerifyCode());
        m_client->set_User_MetaData_KeyValue(kMetaMobileBc, m_vault->getLastVerifyCode());
    }
    m_client->set_User_MetaData_KeyValue(kMetaVersion, QString::number(kVaultFormatVersion, 'f', 6));
    if (m_vault->isProtected()) {
        m_client->set_User_MetaData_KeyValue(kMetaProtect, QStringLiteral("1"));
    }
    m_client->PutFileObjectToSvr(m_objectName, vaultPath);
    m_uploadResult = m_client->getOperResult() == CloudDriveBase::kOperOk;
    return m_uploadResult;
}

int QVLSync::checkUserPSWFromServer(const QString& strEmail, const QString& strPSW)
{
    QVLSync sync(strEmail, SystemUtils::GetLocaleName(0), kDriveName);
    MetaData meta;
    if (!sync.getMetaData(meta)) {
        return -1;
    }
    QString code;
    if (meta.get_User_MetaData_KeyValue(kMetaProtect, QString()) == QLatin1String("1")) {
        const std::unique_ptr<QVLFileKey> key = QVLFileKey::deriveWaiting(strEmail, strPSW);
        if (!key) {
            return -1;
        }
        code = key->cloudVerifier();
    } else {
        code = QVLData::makeVerifyCode(strEmail, strPSW).toLower();
    }
    // An empty value on the cloud (no previous password) matches nothing.
    const QString current = meta.get_User_MetaData_KeyValue(kMetaMobile, QString()).toLower();
    const QString previous = meta.get_User_MetaData_KeyValue(kMetaMobileBc, QString()).toLower();
    if (!current.isEmpty() && code == current) {
        return 0;
    }
    if (!previous.isEmpty() && code == previous) {
        return 1;
    }
    return -1;
}
